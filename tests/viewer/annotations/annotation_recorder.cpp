// Stands in for Windows' accessibility annotation service (the class that
// oleacc registers for IAccPropServices), which Wine 8 has only as a stub
// that keeps nothing: registered in its place for one test, it writes each
// annotation the viewer makes to the file that the variable
// TARNI_ANNOTATION_LOG of the viewer's environment names, one line each,
// "<control id>\t<name|shortcut|clear>\t<text>" in UTF-8, so the test can
// see what a screen reader would be told on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <oleacc.h>

#include <atomic>
#include <string>

namespace {

// Counts the live Services objects: the constructor adds one, the destructor takes one away, and
// DllCanUnloadNow reads the result. It is atomic because COM objects may be created and released
// on different threads.
std::atomic<long> g_objects{0};

// Null and empty text both give an empty string. The length -1 makes the first call count the
// terminating null too, so the string is made one shorter: L"С" measures 3 and yields 2 bytes. The
// second call is given the full size and puts its null where the string keeps its own terminator.
std::string Utf8(const wchar_t* text) {
  if (!text) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

void Record(HWND hwnd, const char* what, const std::string& text) {
  wchar_t path[MAX_PATH] = {};
  // Without the variable nothing is recorded, yet the calling methods still report success.
  if (!GetEnvironmentVariableW(L"TARNI_ANNOTATION_LOG", path, MAX_PATH)) return;
  const std::string line = std::to_string(GetDlgCtrlID(hwnd)) + "\t" + what + "\t" + text + "\n";
  // Append access without general write access puts each line at the end of the file. The file is
  // created by the first record, and the sharing flags let others read or write it meanwhile.
  // Opening and closing it for each record leaves no handle held between calls.
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

// Keeps no annotations itself: the two methods that the log needs pass their data straight to
// Record, and the other setters, clearers and identity-string methods answer E_NOTIMPL.
class Services final : public IAccPropServices {
 public:
  Services() { ++g_objects; }
  ~Services() { --g_objects; }

  HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAccPropServices) {
      *out = static_cast<IAccPropServices*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG WINAPI AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG WINAPI Release() override {
    // The count is copied to a local because references_ no longer exists after the delete.
    const long left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT WINAPI SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndProp(HWND, DWORD, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property, LPCWSTR text) override {
    // Accepts only annotations on the control's client object itself, not on a child element;
    // anything else is refused before a line is written.
    if (object != static_cast<DWORD>(OBJID_CLIENT) || child != CHILDID_SELF) return E_INVALIDARG;
    if (property == PROPID_ACC_NAME) {
      Record(hwnd, "name", Utf8(text));
    } else if (property == PROPID_ACC_KEYBOARDSHORTCUT) {
      Record(hwnd, "shortcut", Utf8(text));
    } else {
      // Properties besides the name and shortcut still leave a line, so they show up in the log.
      Record(hwnd, "other", Utf8(text));
    }
    return S_OK;
  }
  HRESULT WINAPI SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD, DWORD, const MSAAPROPID* properties, int count) override {
    std::string names;
    // Several properties cleared in one call share one line: a name and a shortcut give
    // "name,shortcut".
    for (int i = 0; i < count; ++i) {
      if (!names.empty()) names += ",";
      names += properties[i] == PROPID_ACC_NAME               ? "name"
               : properties[i] == PROPID_ACC_KEYBOARDSHORTCUT ? "shortcut"
                                                              : "other";
    }
    Record(hwnd, "clear", names);
    return S_OK;
  }
  HRESULT WINAPI ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT WINAPI SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*, AnnoScope) override {
    return E_NOTIMPL;
  }
  HRESULT WINAPI ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return E_NOTIMPL; }
  HRESULT WINAPI ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override { return E_NOTIMPL; }
  HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override { return E_NOTIMPL; }

 private:
  // Starts at 1 for the creator's own reference, which CreateInstance gives up.
  std::atomic<long> references_{1};
};

class Factory final : public IClassFactory {
 public:
  HRESULT WINAPI QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object that is never deleted, so its counts are constants and its
  // QueryInterface need not call AddRef.
  ULONG WINAPI AddRef() override { return 2; }
  ULONG WINAPI Release() override { return 1; }
  HRESULT WINAPI CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* services = new Services();
    const HRESULT result = services->QueryInterface(riid, out);
    // Drops the creator's reference. After a successful query the count goes from 2 to 1 and the
    // caller owns the object; after a failed one it goes from 1 to 0 and the object is deleted
    // here.
    services->Release();
    return result;
  }
  HRESULT WINAPI LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

// COM's way in: it hands out the shared factory for this one class, and the factory's
// CreateInstance then makes the Services objects.
extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (clsid != CLSID_AccPropServices) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, out);
}

// S_FALSE keeps the library loaded while a Services object lives, since its methods' code is in
// it.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
