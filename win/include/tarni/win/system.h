// Small questions the programs ask of Windows: where the running program
// lies, the system's folders, and what text a registry value holds; and
// where DLLs may come from. Texts whose length is not known beforehand are
// read with one helper that grows the buffer (FillGrowing).
#pragma once
#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace tarni::win {

// "Size then fill": `fill(buffer, capacity)` writes a text of at most
// `capacity` characters, its terminating null included, and returns how
// many characters the whole text needs with its null (more than `capacity`
// when the buffer was too small), or 0 when the call failed. The buffer
// grows to what the call asked for until the text fits (a text that grows
// between the calls is asked for again, a few times at most). The text
// without its null; nothing when the call failed.
template <typename Fill>
std::optional<std::wstring> FillGrowing(Fill fill, std::size_t capacity = MAX_PATH) {
  std::wstring buffer;
  for (int attempt = 0; attempt < 8; ++attempt) {
    buffer.assign(capacity, L'\0');
    const std::size_t needed = fill(buffer.data(), capacity);
    if (needed == 0) return std::nullopt;
    if (needed <= capacity) {
      buffer.resize(needed - 1);
      return buffer;
    }
    capacity = needed;
  }
  return std::nullopt;
}

// The full path of a module of this process (null: the running
// executable); empty when Windows cannot name it.
std::wstring ModulePath(HMODULE module = nullptr);

// Folder of the running executable, ending with a path separator; empty when
// Windows cannot name it.
std::wstring ExeFolder();

// The system's folder for temporary files as it names it (normally ending
// with a backslash); empty when it cannot be had in MAX_PATH characters,
// the most the system gives.
std::wstring TempFolder();

// The system folder (System32) and the Windows folder, without a trailing
// separator; empty when Windows cannot name them.
std::wstring SystemFolder();
std::wstring WindowsFolder();

// Reads a text value with RegGetValueW, which always terminates the text;
// `flags` choose the accepted types (RRF_RT_*) and whether REG_EXPAND_SZ is
// expanded. Returns the RegGetValueW status (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_UNSUPPORTED_TYPE, ...); `text` is set only on success. With
// `whole`, the text keeps every character the value holds (a list's nulls
// included); otherwise it ends at its first null.
LSTATUS ReadRegistryText(HKEY key, const wchar_t* subKey, const wchar_t* name, DWORD flags, std::wstring& text,
                         bool whole = false);

// The path the system gives an open file or folder (GetFinalPathNameByHandleW,
// normalised, with its drive letter), without the "\\?\" it puts in front
// ("\\?\UNC\server\share" as "\\server\share"); empty when it cannot say.
std::wstring FinalPathOf(HANDLE item);

// For a program started from a medium, a download or the temporary-files
// folder, with administrator rights: DLLs are loaded from the system folder
// only, never from beside the executable or the current folder. Where
// SetDefaultDllDirectories is missing, the delay-loaded DLLs are still
// loaded by their full path in the system folder (LoadSystemLibrary),
// as they are everywhere once this has run.
void RestrictDllSearchToSystem();

// Loads the DLL of this bare file name from the system folder by its full
// path, its own imports never from the program's folder; null (with the
// system error code) when it is not there or the name is a path.
HMODULE LoadSystemLibrary(const char* name);

}  // namespace tarni::win
