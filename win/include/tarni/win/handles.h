// RAII owners for Windows handles and COM objects. Non-copyable, movable.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

namespace tarni::win {

template <class T>
constexpr bool IsNonNull(T value) {
  return value != nullptr;
}

// An owner of one resource, freed with Free. Holds says which values are
// resources: a value that is none (by default null; for kernel handles also
// INVALID_HANDLE_VALUE, which creation calls return on failure) is never
// kept, so get() gives either a resource or null, and a failed creation
// handed to the owner reads as empty everywhere, not only through bool.
template <class T, auto Free, auto Holds = &IsNonNull<T>>
class UniqueOwner {
 public:
  UniqueOwner() = default;
  explicit UniqueOwner(T value) : value_(Kept(value)) {}
  ~UniqueOwner() { reset(); }
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  UniqueOwner(UniqueOwner&& o) noexcept : value_(o.release()) {}
  UniqueOwner& operator=(UniqueOwner&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  T get() const { return Kept(value_); }
  // For an out-parameter: whatever the call writes is read through get().
  T* put() { reset(); return &value_; }
  explicit operator bool() const { return Holds(value_); }
  void reset(T value = nullptr) {
    if (Holds(value_)) Free(value_);
    value_ = Kept(value);
  }
  T release() { return Kept(std::exchange(value_, nullptr)); }

 private:
  static T Kept(T value) { return Holds(value) ? value : nullptr; }

  T value_ = nullptr;
};

inline bool IsOpenHandle(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

// A kernel handle closed with CloseHandle. Made from what CreateFileW,
// CreateEventW, OpenProcess, CreateToolhelp32Snapshot and the like return:
// their failure value, null or INVALID_HANDLE_VALUE, is kept as empty.
using UniqueHandle = UniqueOwner<HANDLE, &CloseHandle, &IsOpenHandle>;

// A file search from FindFirstFileW, closed with FindClose; a failed search
// (INVALID_HANDLE_VALUE) is empty.
using UniqueFind = UniqueOwner<HANDLE, &FindClose, &IsOpenHandle>;

// A registry key closed with RegCloseKey.
using UniqueKey = UniqueOwner<HKEY, &RegCloseKey>;

// Memory that a system call allocated for its caller: LocalFree for
// FormatMessageW's buffer, security descriptors and access lists;
// CoTaskMemFree for the shell's item lists and COM's out-texts. T is the
// pointer type the call hands out.
template <class T>
using LocalMemory = UniqueOwner<T, &LocalFree>;
template <class T>
using TaskMemory = UniqueOwner<T, &CoTaskMemFree>;

template <class T>
void DeleteOne(T* object) {
  delete object;
}

// An object of our own that something outside C++ holds on to for a while,
// such as a control's state between its subclassing and WM_NCDESTROY: the
// pointer is handed out with get() and the object freed with its owner.
template <class T>
using Owned = UniqueOwner<T*, &DeleteOne<T>>;

// A BSTR freed with SysFreeString. Made from a text it holds a copy of it
// (never a BSTR adopted by mistake: there is no constructor taking one).
class UniqueBstr : public UniqueOwner<BSTR, &SysFreeString> {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(const wchar_t* text) : UniqueOwner(SysAllocString(text)) {}
  // The text; a null BSTR is the empty text.
  std::wstring_view view() const {
    return get() ? std::wstring_view(get(), SysStringLen(get())) : std::wstring_view();
  }
};

// CoInitializeEx balanced by CoUninitialize only when it succeeded.
class ComApartment {
 public:
  explicit ComApartment(DWORD model = COINIT_APARTMENTTHREADED) : hr_(CoInitializeEx(nullptr, model)) {}
  ~ComApartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

}  // namespace tarni::win
