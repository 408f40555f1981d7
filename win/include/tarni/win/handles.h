// RAII owners for Windows handles and COM objects. Non-copyable, movable.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

namespace tarni::win {

// A kernel handle closed with CloseHandle; both null and INVALID_HANDLE_VALUE
// count as empty.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, nullptr));
    return *this;
  }
  HANDLE get() const { return h_; }
  explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
  void reset(HANDLE h = nullptr) {
    if (*this) CloseHandle(h_);
    h_ = h;
  }
  HANDLE release() { return std::exchange(h_, nullptr); }

 private:
  HANDLE h_ = nullptr;
};

// An owner of one resource that is empty when null and freed with Free.
template <class T, auto Free>
class UniqueOwner {
 public:
  UniqueOwner() = default;
  explicit UniqueOwner(T value) : value_(value) {}
  ~UniqueOwner() { reset(); }
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  UniqueOwner(UniqueOwner&& o) noexcept : value_(std::exchange(o.value_, nullptr)) {}
  UniqueOwner& operator=(UniqueOwner&& o) noexcept {
    if (this != &o) reset(std::exchange(o.value_, nullptr));
    return *this;
  }
  T get() const { return value_; }
  T* put() { reset(); return &value_; }
  explicit operator bool() const { return value_ != nullptr; }
  void reset(T value = nullptr) {
    if (value_) Free(value_);
    value_ = value;
  }
  T release() { return std::exchange(value_, nullptr); }

 private:
  T value_ = nullptr;
};

// A registry key closed with RegCloseKey.
using UniqueKey = UniqueOwner<HKEY, &RegCloseKey>;

// A BSTR freed with SysFreeString.
class UniqueBstr {
 public:
  UniqueBstr() = default;
  explicit UniqueBstr(const wchar_t* text) : s_(SysAllocString(text)) {}
  ~UniqueBstr() { reset(); }
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  UniqueBstr(UniqueBstr&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  UniqueBstr& operator=(UniqueBstr&& o) noexcept {
    if (this != &o) reset(std::exchange(o.s_, nullptr));
    return *this;
  }
  BSTR get() const { return s_; }
  BSTR* put() { reset(); return &s_; }
  void reset(BSTR s = nullptr) {
    if (s_) SysFreeString(s_);
    s_ = s;
  }
  // The text; a null BSTR is the empty text.
  std::wstring_view view() const { return s_ ? std::wstring_view(s_, SysStringLen(s_)) : std::wstring_view(); }

 private:
  BSTR s_ = nullptr;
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
