// The start's text, the hand-over of a second start, and drops.
#include "Arrivals.h"

#include <shellapi.h>

#include <atomic>
#include <cwchar>
#include <utility>

#include "MainUnit.h"
#include "tarni/win/handles.h"
#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::viewer {

namespace {

// A hand-over taken by WM_COPYDATA is shown after the sender has its answer.
constexpr UINT WM_APP_HANDED_OVER = WM_APP + 20;
// How long a second start waits for the running window's answer.
constexpr UINT kHandOverWaitMs = 5000;
// A given file is read: its number is the wParam.
constexpr UINT WM_APP_FILE_READ = WM_APP + 21;
// The time of a file's read runs out.
constexpr UINT_PTR kFileReadTimer = 21;

std::wstring ProcessImage(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The user a process runs as, as a SID's bytes.
std::string ProcessUser(HANDLE process) {
  win::UniqueHandle token;
  HANDLE raw = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &raw)) return {};
  token.reset(raw);
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof buffer, &size)) return {};
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  if (!IsValidSid(sid)) return {};
  return std::string(static_cast<const char*>(sid), GetLengthSid(sid));
}

// What is known of the viewer that owns this window.
RunningViewer Examine(HWND window, DWORD& processId) {
  RunningViewer running;
  running.found = true;
  processId = 0;
  GetWindowThreadProcessId(window, &processId);
  DWORD ownSession = 0, theirSession = 0;
  if (!processId || processId == GetCurrentProcessId()) return running;
  if (!ProcessIdToSessionId(GetCurrentProcessId(), &ownSession) || !ProcessIdToSessionId(processId, &theirSession) ||
      ownSession != theirSession)
    return running;
  const win::UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return running;
  running.sameProgram = SamePath(ProcessImage(process.get()), win::ModulePath());
  const std::string theirs = ProcessUser(process.get());
  running.sameUser = !theirs.empty() && theirs == ProcessUser(GetCurrentProcess());
  return running;
}

// UTF-16 text of at most `units` units from global memory, up to its end.
std::wstring GlobalText(HGLOBAL memory, std::size_t units) {
  const SIZE_T bytes = GlobalSize(memory);
  const auto* text = static_cast<const wchar_t*>(GlobalLock(memory));
  if (!text) return {};
  const std::size_t length = wcsnlen(text, std::min<std::size_t>(units, bytes / sizeof(wchar_t)));
  std::wstring copy(text, length);
  GlobalUnlock(memory);
  return copy;
}

std::string GlobalAnsiText(HGLOBAL memory, std::size_t bytes) {
  const auto* text = static_cast<const char*>(GlobalLock(memory));
  if (!text) return {};
  const std::size_t length = strnlen(text, std::min<std::size_t>(bytes, GlobalSize(memory)));
  std::string copy(text, length);
  GlobalUnlock(memory);
  return copy;
}

GivenFiles FilesOf(HDROP drop) {
  GivenFiles files;
  files.count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  if (files.count != 1) return files;
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  // A name that cannot be had stays empty, and no empty name is read.
  if (DragQueryFileW(drop, 0, path.data(), length + 1) != length) return files;
  path.resize(length);
  files.path = std::move(path);
  return files;
}

FORMATETC Format(CLIPFORMAT format) { return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

// The window's drop target: asks Arrivals whether a drop is taken now and
// hands it the data object's content.
class DropTarget final : public IDropTarget {
 public:
  DropTarget(Arrivals& arrivals, HWND window) : arrivals_(arrivals), window_(window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDropTarget) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    droppable_ = data && CanDrop(data);
    return Answer(effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override { return Answer(effect); }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    droppable_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    droppable_ = false;
    if (!effect) return E_INVALIDARG;
    const bool taken = data && arrivals_.Accepting(window_);
    *effect = DROPEFFECT_NONE;
    if (!taken) return S_OK;
    try {
      if (const auto content = ReadDataObject(data)) {
        *effect = DROPEFFECT_COPY;
        arrivals_.Drop(window_, *content);
      }
    } catch (const std::exception& error) {
      ShowErrorBox(window_, win::Widen(error.what()));
    }
    return S_OK;
  }

 private:
  HRESULT Answer(DWORD* effect) const {
    if (!effect) return E_INVALIDARG;
    // Copied, never moved: the source keeps its text or file.
    *effect =
        droppable_ && arrivals_.Accepting(window_) && (*effect & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }

  std::atomic<ULONG> references_{1};
  Arrivals& arrivals_;
  HWND window_;
  bool droppable_ = false;
};

}  // namespace

StartRequest ReadStartRequest(std::wstring_view commandLine) {
  StartRequest request;
  const StartInput input = ReadStartInput(win::Narrow(commandLine));
  switch (input.kind) {
    case StartInput::Kind::None:
      return request;
    case StartInput::Kind::Text:
      request.texts = input.texts;
      break;
    case StartInput::Kind::File:
      request.file = win::Widen(input.path);
      break;
  }
  request.given = true;
  return request;
}

std::optional<std::string> PositionToHandOver(StartRequest& request) {
  std::vector<std::string> texts = request.texts;
  if (request.file) {
    if (!request.fileRead) {
      request.fileContent = FileRead::ReadWithin(*request.file, kFileReadLimitMs);
      request.fileRead = true;
    }
    const std::optional<FileContent>& content = request.fileContent;
    if (content && !content->exists) {
      // No such file: a path is the text it is.
      texts = {win::Narrow(*request.file)};
    } else if (content && content->bytes) {
      const FileText text = DecodeFileText(*content->bytes, AnsiToUtf8);
      if (text.encoding != FileEncoding::Binary) texts = {text.text};
    }
  }
  for (const std::string& text : texts)
    if (FindPosition(text)) return text;
  return std::nullopt;
}

bool HandOverToRunningViewer(const std::function<std::optional<std::string>()>& positionText) {
  std::optional<std::optional<std::string>> asked;
  for (HWND window = FindWindowExW(nullptr, nullptr, kWindowClass, nullptr); window;
       window = FindWindowExW(nullptr, window, kWindowClass, nullptr)) {
    DWORD processId = 0;
    const RunningViewer running = Examine(window, processId);
    if (!ShouldHandOver(true, running)) continue;
    if (!asked) asked = positionText();
    if (!ShouldHandOver(asked->has_value(), running)) return false;
    std::wstring text = win::Widen(**asked);
    if (text.size() > kHandOverUnits) text.resize(kHandOverUnits);
    // The running viewer may bring itself to the front: this start is what
    // the user just did.
    AllowSetForegroundWindow(processId);
    COPYDATASTRUCT data{};
    data.dwData = kHandOverTag;
    data.cbData = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    data.lpData = text.data();
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                            kHandOverWaitMs, &answer) &&
        HandOverTaken(static_cast<std::intptr_t>(answer)))
      return true;
  }
  return false;
}

std::string AnsiToUtf8(std::string_view bytes) {
  if (bytes.empty()) return {};
  const int units = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), units);
  return win::Narrow(wide);
}

bool CanDrop(IDataObject* data) {
  for (CLIPFORMAT format : {CLIPFORMAT(CF_HDROP), CLIPFORMAT(CF_UNICODETEXT), CLIPFORMAT(CF_TEXT)}) {
    FORMATETC wanted = Format(format);
    if (data->QueryGetData(&wanted) == S_OK) return true;
  }
  return false;
}

std::optional<DropContent> ReadDataObject(IDataObject* data) {
  // Files first: a file dragged from a folder also carries its name as text.
  for (CLIPFORMAT format : {CLIPFORMAT(CF_HDROP), CLIPFORMAT(CF_UNICODETEXT), CLIPFORMAT(CF_TEXT)}) {
    FORMATETC wanted = Format(format);
    STGMEDIUM medium{};
    if (data->GetData(&wanted, &medium) != S_OK) continue;
    DropContent content;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
      if (format == CF_HDROP)
        content.files = FilesOf(static_cast<HDROP>(medium.hGlobal));
      else if (format == CF_UNICODETEXT)
        content.text = win::Narrow(GlobalText(medium.hGlobal, kHandOverUnits));
      else
        content.text = AnsiToUtf8(GlobalAnsiText(medium.hGlobal, kPositionSearchBytes));
    }
    ReleaseStgMedium(&medium);
    if (content.files || content.text) return content;
  }
  return std::nullopt;
}

Arrivals::~Arrivals() {
  if (registered_) RevokeDragDrop(registered_);
  if (oleEntered_) OleUninitialize();
}

void Arrivals::OpenAtStart(HWND window, const StartRequest& request) {
  if (!request.given) return;
  if (!request.file) {
    presenter_.OpenText(request.texts);
    return;
  }
  const std::optional<unsigned> number = presenter_.OpenFile(1, win::Narrow(*request.file), true);
  if (!number) return;  // refused: the presenter said so
  if (!request.fileRead) return StartFileRead(window, number, *request.file);
  // Read already, by a start that looked for a position to hand over.
  if (request.fileContent)
    presenter_.FileArrived(*number, *request.fileContent, AnsiToUtf8);
  else
    presenter_.FileReadTimedOut(*number);
}

void Arrivals::StartFileRead(HWND window, std::optional<unsigned> number, const std::wstring& path) {
  if (!number) return;  // refused, or several files: the presenter said so
  fileReadNumber_ = *number;
  if (!fileRead_.Start(path, *number, window, WM_APP_FILE_READ)) {
    presenter_.FileArrived(*number, {true, std::nullopt}, AnsiToUtf8);
    return;
  }
  SetTimer(window, kFileReadTimer, kFileReadLimitMs, nullptr);
}

void Arrivals::AcceptDrops(HWND window) {
  // OLE's drag and drop on top of the apartment the thread is already in.
  oleEntered_ = SUCCEEDED(OleInitialize(nullptr));
  if (!oleEntered_) return;
  IDropTarget* target = CreateDropTarget(*this, window);
  if (SUCCEEDED(RegisterDragDrop(window, target))) registered_ = window;
  target->Release();  // the system holds it while registered
}

bool Arrivals::Accepting(HWND window) const { return IsWindowEnabled(window) && !presenter_.Busy(); }

bool Arrivals::Drop(HWND window, const DropContent& content) {
  if (content.files) {
    const std::optional<unsigned> number =
        presenter_.OpenFile(content.files->count, win::Narrow(content.files->path), false);
    StartFileRead(window, number, content.files->path);
    return number.has_value();
  }
  if (content.text) return presenter_.OpenText({*content.text});
  return false;
}

std::optional<LRESULT> Arrivals::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (!data || !IsHandOver(data->dwData, data->cbData) || (data->cbData && !data->lpData) || !Accepting(window))
        return FALSE;
      const std::wstring text(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
      // Two starts in quick succession: the later text is the one shown.
      const bool posted = handedOver_.has_value();
      handedOver_ = win::Narrow(text.substr(0, wcsnlen(text.c_str(), text.size())));
      if (!posted) PostMessageW(window, WM_APP_HANDED_OVER, 0, 0);
      return kHandOverTaken;
    }
    case WM_APP_HANDED_OVER: {
      if (!handedOver_) return 0;
      const std::string text = std::move(*handedOver_);
      handedOver_.reset();
      if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
      SetForegroundWindow(window);
      presenter_.OpenText({text});
      return 0;
    }
    case WM_DROPFILES: {
      const auto drop = reinterpret_cast<HDROP>(wParam);
      if (Accepting(window)) Drop(window, {FilesOf(drop), std::nullopt});
      DragFinish(drop);
      return 0;
    }
    case WM_APP_FILE_READ: {
      const auto number = static_cast<unsigned>(wParam);
      if (const auto content = fileRead_.Take(number)) {
        KillTimer(window, kFileReadTimer);
        presenter_.FileArrived(number, *content, AnsiToUtf8);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam != kFileReadTimer) break;
      // A slow share or a read that does not return: given up.
      KillTimer(window, kFileReadTimer);
      fileRead_.Abandon();
      presenter_.FileReadTimedOut(fileReadNumber_);
      return 0;
    case WM_DESTROY:
      if (registered_) RevokeDragDrop(registered_);
      registered_ = nullptr;
      // Nothing of a read under way reaches the window from now on.
      fileRead_.Abandon();
      KillTimer(window, kFileReadTimer);
      break;
  }
  return std::nullopt;
}

IDropTarget* CreateDropTarget(Arrivals& arrivals, HWND window) { return new DropTarget(arrivals, window); }

}  // namespace tarni::viewer
