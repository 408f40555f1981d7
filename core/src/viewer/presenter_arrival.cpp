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
  awaitedRead_.reset();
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

std::optional<unsigned> ViewerPresenter::OpenFile(std::size_t count, const std::string& path, bool atStart) {
  if (Busy()) return std::nullopt;
  awaitedRead_.reset();
  if (count != 1) {
    ShowNote(kSeveralFilesNote);
    return std::nullopt;
  }
  if (!IsDiskFilePath(path)) {
    ShowNote(kUnreadableFileNote);
    return std::nullopt;
  }
  awaitedRead_ = FileRead{++lastRead_, path, atStart};
  return lastRead_;
}

bool ViewerPresenter::FileArrived(unsigned read, const FileContent& content, AnsiDecoder ansi) {
  if (!awaitedRead_ || awaitedRead_->number != read) return false;
  const FileRead awaited = std::move(*awaitedRead_);
  awaitedRead_.reset();
  // A start's path that names nothing on the disk was meant as a text.
  if (!content.exists && awaited.atStart) return OpenText({awaited.path});
  return OpenFiles({1, content.exists ? content.bytes : std::nullopt}, ansi);
}

void ViewerPresenter::FileReadTimedOut(unsigned read) {
  if (!awaitedRead_ || awaitedRead_->number != read) return;
  awaitedRead_.reset();
  ShowNote(kUnreadableFileNote);
}

}  // namespace tarni::viewer
