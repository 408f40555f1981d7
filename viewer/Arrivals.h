// The viewer's ways in besides typing and the clipboard: the text or file
// the start was given, the hand-over of a second start to the running
// window, and texts and files dropped on the window. What they give is read
// by the presenter as a paste is.
#pragma once
#include <windows.h>
// After windows.h, which they need.
#include <oleidl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileRead.h"
#include "tarni/viewer/presenter.h"

namespace tarni::viewer {

// What the command line gave the start.
struct StartRequest {
  bool given = false;              // anything after the program's name
  std::vector<std::string> texts;  // the texts to read
  // The one file it named (what "Open with" gives), read once the window
  // shows.
  std::optional<std::wstring> file;
  // Whether a second start already read the file to find a position to
  // hand over, and what it read (nothing when its time ran out): the window
  // of its own, should it open one, does not read it again.
  bool fileRead = false;
  std::optional<FileContent> fileContent;
};
// The start's command line, as it stands: nothing is read yet.
StartRequest ReadStartRequest(std::wstring_view commandLine);

// The first text of the start that holds a position: what a second start
// hands over. A file is read for it here, on a thread of its own that is
// waited for at most kFileReadLimitMs (the request keeps what was read).
std::optional<std::string> PositionToHandOver(StartRequest& request);

// Hands the position text to a running viewer of this user (the same
// program, the same user) and brings its window to the front; true when it
// took it. False when there is none, the start has no position to give
// (`positionText` is asked only once a window of ours is found), it is busy
// or it did not answer in time: the start then opens a window of its own.
bool HandOverToRunningViewer(const std::function<std::optional<std::string>()>& positionText);

// The system's ANSI code page to UTF-8.
std::string AnsiToUtf8(std::string_view bytes);

// Files a drop carries: how many, and the path of the one when there is
// exactly one.
struct GivenFiles {
  std::size_t count = 0;
  std::wstring path;
};

// What a data object carries (a drop): one file or several, or a text cut
// to the paste limit. Nothing when it carries none of these.
struct DropContent {
  std::optional<GivenFiles> files;
  std::optional<std::string> text;
};
std::optional<DropContent> ReadDataObject(IDataObject* data);
// Whether a data object carries something a drop can give.
bool CanDrop(IDataObject* data);

// The main window's side of all this: the start's text once the window is
// shown, WM_COPYDATA hand-overs, WM_DROPFILES and the OLE drop target.
class Arrivals {
 public:
  explicit Arrivals(ViewerPresenter& presenter) : presenter_(presenter) {}
  ~Arrivals();
  Arrivals(const Arrivals&) = delete;
  Arrivals& operator=(const Arrivals&) = delete;

  // The window is shown: the fields show what the start was given, a file
  // once it is read.
  void OpenAtStart(HWND window, const StartRequest& request);
  // Registers the window's drop target for texts and files dragged from
  // other programs; needs the thread in COM's single-threaded apartment.
  void AcceptDrops(HWND window);
  // The messages of hand-overs and drops; nothing for any other message.
  std::optional<LRESULT> Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // A drop, from the drop target or WM_DROPFILES: the presenter reads a
  // text, a file is read off the window's thread. False when it was not
  // taken.
  bool Drop(HWND window, const DropContent& content);
  // Whether a drop would be taken now.
  bool Accepting(HWND window) const;

 private:
  ViewerPresenter& presenter_;
  HWND registered_ = nullptr;  // the window whose drop target is registered
  bool oleEntered_ = false;
  // A hand-over taken, shown once the sender has its answer.
  std::optional<std::string> handedOver_;
  // A given file read off the window's thread, and the presenter's number
  // of that read.
  void StartFileRead(HWND window, std::optional<unsigned> number, const std::wstring& path);
  FileRead fileRead_;
  unsigned fileReadNumber_ = 0;
};

// The window's OLE drop target, for tests that feed it a data object as a
// drag would: DragEnter, DragOver and Drop as the system calls them.
IDropTarget* CreateDropTarget(Arrivals& arrivals, HWND window);

}  // namespace tarni::viewer
