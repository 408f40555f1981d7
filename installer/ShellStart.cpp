// Start through the desktop's shell: IShellWindows gives the desktop's
// window, its browser gives the active view, whose background object leads
// to the shell's IShellDispatch2, and its ShellExecute runs inside the
// desktop's process.
#include "ShellStart.h"

#include <windows.h>
#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "tarni/installer/package_run.h"
#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

using Microsoft::WRL::ComPtr;

// A VARIANT that holds a copy of a text and frees it.
class TextVariant {
 public:
  explicit TextVariant(const std::wstring& text) {
    VariantInit(&value_);
    value_.vt = VT_BSTR;
    value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  ~TextVariant() { VariantClear(&value_); }
  TextVariant(const TextVariant&) = delete;
  TextVariant& operator=(const TextVariant&) = delete;
  // A shallow copy that shares the string with this object. The receiver must not clear it, and
  // this object must outlive the call it is passed to.
  VARIANT get() const { return value_; }

 private:
  VARIANT value_;
};

// Null when any step fails. COM must already be initialised on the calling thread.
ComPtr<IShellDispatch2> DesktopShellDispatch() {
  ComPtr<IShellWindows> windows;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&windows)))) return nullptr;
  VARIANT desktop;
  VariantInit(&desktop);
  desktop.vt = VT_I4;
  desktop.lVal = CSIDL_DESKTOP;
  VARIANT empty;
  VariantInit(&empty);
  long window = 0;
  ComPtr<IDispatch> found;
  // Compared with S_OK itself, because S_FALSE would also pass as a success.
  if (windows->FindWindowSW(&desktop, &empty, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, &found) != S_OK || !found)
    return nullptr;
  ComPtr<IServiceProvider> services;
  ComPtr<IShellBrowser> browser;
  ComPtr<IShellView> view;
  ComPtr<IDispatch> background;
  ComPtr<IShellFolderViewDual> folderView;
  ComPtr<IDispatch> application;
  ComPtr<IShellDispatch2> shell;
  // Each step uses the pointer that the one before it filled in, so the order is fixed and the
  // first failure ends the chain. The null tests catch a call that reports success but hands back
  // nothing.
  if (FAILED(found.As(&services)) ||
      FAILED(services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser))) ||
      FAILED(browser->QueryActiveShellView(&view)) || !view ||
      FAILED(view->GetItemObject(SVGIO_BACKGROUND, IID_PPV_ARGS(&background))) || !background ||
      FAILED(background.As(&folderView)) || FAILED(folderView->get_Application(&application)) || !application ||
      FAILED(application.As(&shell)))
    return nullptr;
  return shell;
}

}  // namespace

// The return value and `started` answer different questions: with a shell that turns the request
// down, this returns true and leaves `started` false.
bool StartThroughDesktopShell(const std::wstring& executable, const std::wstring& folder, bool& started) {
  started = false;
  const ComPtr<IShellDispatch2> shell = DesktopShellDispatch();
  if (!shell) return false;
  const win::UniqueBstr file(executable.c_str());
  VARIANT arguments;
  VariantInit(&arguments);  // none
  // Named objects, not temporaries inside helper calls, so that both strings live until
  // ShellExecute has returned.
  const TextVariant directory(folder);
  const TextVariant operation(L"open");
  VARIANT show;
  VariantInit(&show);
  show.vt = VT_I4;
  show.lVal = SW_SHOWNORMAL;
  started = SUCCEEDED(shell->ShellExecute(file.get(), arguments, directory.get(), operation.get(), show));
  return true;
}

bool StartAsDesktopUser(const std::wstring& executable) {
  const std::wstring folder = win::Widen(FolderPart(win::Narrow(executable)));
  bool started = false;
  // The left side must run first, as it sets `started`. A shell that was reached but refused gives
  // true and then false, so the result is false, the same as with no shell at all.
  return StartThroughDesktopShell(executable, folder, started) && started;
}

}  // namespace tarni::installer
