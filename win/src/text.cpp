// UTF-8 <-> UTF-16 conversion and system error texts.
#include "tarni/win/text.h"

#include <windows.h>

#include "tarni/win/handles.h"

namespace tarni::win {

// Converts by calling the system twice, first for the length and then for the text. Empty input
// returns early because the system calls reject a length of zero. Lengths are passed explicitly,
// so the input needs no null at its end and the result counts none.
std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

std::wstring SystemErrorText(unsigned long code) {
  // FormatMessageW allocates the text itself and stores its address here, hence the cast of a
  // pointer to a pointer.
  LocalMemory<wchar_t*> buffer;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.put()), 0, nullptr);
  // Without a message the buffer stays null and the text is empty.
  std::wstring text(buffer ? buffer.get() : L"", buffer ? n : 0);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.pop_back();
  return text;
}

}  // namespace tarni::win
