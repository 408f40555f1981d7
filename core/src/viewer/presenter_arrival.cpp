// The viewer's ways in besides typing and the clipboard: a text or file
// given at the start, handed over by a second start, or dropped on the
// window. Each fills the fields as a paste does, or says in the status line
// that nothing was found.
#include "tarni/viewer/presenter.h"

namespace tarni::viewer {

void ViewerPresenter::ShowNote(const char* note) {
  // A status still waiting for the installed bases keeps waiting: when they
  // arrive, the fields' own status replaces the note.
  view_.SetStatusColour(StatusColour::Neutral);
  view_.SetStatusCaption(note);
}

bool ViewerPresenter::OpenText(const std::vector<std::string>& texts) {
  if (Busy()) return false;
  const auto position = FindPositionIn(texts);
  if (!position) {
    ShowNote(kNoPositionNote);
    return false;
  }
  FillPosition(*position);
  return true;
}

bool ViewerPresenter::OpenFiles(const DroppedFiles& files, AnsiDecoder ansi) {
  if (Busy()) return false;
  if (files.count != 1) {
    ShowNote(kSeveralFilesNote);
    return false;
  }
  if (!files.bytes) {
    ShowNote(kUnreadableFileNote);
    return false;
  }
  const FileText text = DecodeFileText(*files.bytes, ansi);
  if (text.encoding == FileEncoding::Binary) {
    ShowNote(kNoPositionNote);
    return false;
  }
  return OpenText({text.text});
}

}  // namespace tarni::viewer
