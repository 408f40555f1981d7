// The uninstaller's flow.
#include "tarni/uninstaller/presenter.h"

#include <charconv>

#include "tarni/deployment/layout.h"
#include "tarni/paths.h"

namespace tarni::uninstaller {

using deployment::InstalledItem;
using deployment::ItemKind;

std::string ViewerRunningMessage(const std::vector<std::string>& paths) {
  std::string text = "Программа TarniGPS открыта:\n";
  for (const std::string& path : paths) text += path + "\n";
  text += paths.size() > 1 ? "Закройте их и повторите попытку." : "Закройте её и повторите попытку.";
  return text;
}

std::string RemovedKeepingMessage(const std::vector<std::string>& kept) {
  std::string text = std::string(kRemovedText) + "\nЭти файлы изменены после установки, они оставлены на месте:";
  for (const std::string& path : kept) text += "\n" + path;
  return text;
}

std::string RemovedMessage(const std::vector<std::string>& kept, const std::vector<std::string>& atRestart) {
  std::string text = kept.empty() ? std::string(kRemovedText) : RemovedKeepingMessage(kept);
  if (!atRestart.empty()) {
    text += "\nЭти файлы открыты в другой программе, они будут удалены при следующем запуске Windows:";
    for (const std::string& path : atRestart) text += "\n" + path;
  }
  return text;
}

std::string NotRemovedMessage(const std::vector<Failure>& failures) {
  std::string text;
  for (const Failure& failure : failures) {
    const bool key = failure.path.rfind("HKLM\\", 0) == 0;
    text += (key ? "Не удалось удалить раздел реестра \"" : "Не удалось удалить файл \"") + failure.path + "\".";
    if (!failure.reason.empty()) text += " " + failure.reason;
    text += "\n";
  }
  return text +
         "Программа TarniGPS удалена не полностью. Закройте программы, которые могут использовать эти файлы, "
         "и запустите удаление ещё раз.";
}

std::string EntryNotRemovedMessage(const std::string& reason) {
  std::string text = "Не удалось удалить программу TarniGPS из списка установленных программ.";
  if (!reason.empty()) text += " " + reason;
  return text;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool andFolder = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "/S" and "/quiet", in any case.
    const std::optional<deployment::Switch> read = deployment::ReadSwitch(argument);
    if (argument[0] == '/' && read && !read->value && (read->name == "s" || read->name == "quiet")) {
      line.silent = true;
    } else if (argument == kAndFolderSwitch) {
      andFolder = true;
    } else if (argument == kFinishSwitch && i + 2 < arguments.size()) {
      const std::string& handle = arguments[i + 1];
      CommandLine::Finish finish;
      const auto [end, error] = std::from_chars(handle.data(), handle.data() + handle.size(), finish.waitFor);
      finish.original = arguments[i + 2];
      i += 2;
      if (error == std::errc() && end == handle.data() + handle.size() && finish.waitFor != 0 &&
          !finish.original.empty())
        line.finish = std::move(finish);
    }
  }
  if (line.finish) line.finish->andFolder = andFolder;
  return line;
}

UninstallPresenter::UninstallPresenter(UninstallView& view, UninstallPlatform& platform, bool silent)
    : view_(view), platform_(platform), silent_(silent) {}

bool UninstallPresenter::ViewersClosed(const std::vector<InstalledItem>& items) {
  for (;;) {
    std::vector<std::string> running;
    for (const std::string& program : platform_.RunningPrograms())
      for (const InstalledItem& item : items)
        if (item.kind == ItemKind::File && SamePath(FileNamePart(item.path), deployment::kViewerExecutable) &&
            SamePath(program, item.path)) {
          running.push_back(item.path);
          break;
        }
    if (running.empty()) return true;
    if (silent_ || !view_.AskRetry(ViewerRunningMessage(running))) return false;
  }
}

int UninstallPresenter::Run() {
  const std::optional<std::vector<std::string>> record = platform_.ReadRecord();
  if (!record) {
    if (!silent_) view_.ShowMessage(kNotInstalledText, MessageIcon::Information);
    return kNotInstalled;
  }
  if (!silent_ && !view_.AskYesNo(kConfirmText)) return kDeclined;
  const std::vector<InstalledItem> items = deployment::ParseRecord(*record);
  if (!ViewersClosed(items)) return silent_ ? kViewerRunning : kDeclined;

  const std::string own = platform_.OwnPath();
  bool ownRecorded = false, ownFolderRecorded = false;
  std::vector<std::string> kept, atRestart;
  std::vector<Failure> failures;
  const auto remove = [&](OpenItem& opened, const std::string& path) {
    if (auto error = opened.Remove()) failures.push_back({path, std::move(*error)});
  };

  // Windows stops offering the viewer for files and links first; then the
  // files, the shortcut and the folders they leave empty go. Each file is
  // opened once; what is checked and what is removed is what that opening
  // holds.
  for (const InstalledItem& item : items) {
    std::optional<std::string> error;
    if (item.kind == ItemKind::RegistryKey)
      error = platform_.RemoveRegistryKey(item.path, item.target);
    else if (item.kind == ItemKind::RegistryValue)
      error = platform_.RemoveRegistryValue(item.path, item.target);
    if (error) failures.push_back({item.path, std::move(*error)});
  }
  for (const InstalledItem& item : items) {
    if (item.kind != ItemKind::File && item.kind != ItemKind::Rewritten) continue;
    if (SamePath(item.path, own)) {
      ownRecorded = true;  // goes last, once the program has ended
      continue;
    }
    Opened opened = platform_.Open(item.path);
    switch (opened.kind) {
      case Opened::Kind::Missing:
        break;
      case Opened::Kind::Refused:
        kept.push_back(item.path);
        break;
      case Opened::Kind::InUse:
        // The viewer and the plug-in rewrite the handoff file, and anyone
        // may hold it open: it goes at the restart rather than keep the
        // entry for ever. A copy in use is named, so the user can close it.
        if (item.kind == ItemKind::Rewritten) {
          if (auto error = platform_.RemoveAtRestart(item.path))
            failures.push_back({item.path, std::move(*error)});
          else
            atRestart.push_back(item.path);
        } else {
          failures.push_back({item.path, std::move(opened.error)});
        }
        break;
      case Opened::Kind::Failed:
        failures.push_back({item.path, std::move(opened.error)});
        break;
      case Opened::Kind::Open:
        // The handoff file's content is anyone's: never read, removed
        // whatever it holds.
        if (item.kind == ItemKind::Rewritten) {
          remove(*opened.item, item.path);
          break;
        }
        // The length first: a file of another length is changed, whatever
        // it holds, and is not read.
        const FileState size = opened.item->Size();
        if (size.kind == FileState::Kind::Unreadable) {
          failures.push_back({item.path, size.error});
          break;
        }
        if (size.kind != FileState::Kind::Present || size.size != item.size) {
          kept.push_back(item.path);
          break;
        }
        const FileState state = opened.item->Content();
        if (state.kind == FileState::Kind::Unreadable)
          failures.push_back({item.path, state.error});
        else if (state.kind != FileState::Kind::Present || state.size != item.size || state.sha256 != item.sha256)
          kept.push_back(item.path);
        else
          remove(*opened.item, item.path);
        break;
    }
  }
  for (const InstalledItem& item : items) {
    if (item.kind != ItemKind::Shortcut) continue;
    Opened opened = platform_.Open(item.path);
    if (opened.kind == Opened::Kind::Refused) {
      kept.push_back(item.path);
      continue;
    }
    if (opened.kind != Opened::Kind::Open) continue;
    const std::optional<std::string> target = opened.item->ShortcutTarget();
    // Pointed elsewhere since, it is the user's own.
    if (target && SamePath(*target, item.target)) remove(*opened.item, item.path);
  }
  const std::string ownFolder = FolderPart(own);
  for (const InstalledItem& item : items) {
    if (item.kind != ItemKind::Folder) continue;
    if (ownRecorded && SamePath(item.path, ownFolder))
      ownFolderRecorded = true;  // not empty while the uninstaller runs from it
    else
      platform_.RemoveFolderIfEmpty(item.path);
  }
  // A folder that still holds a file left for the restart goes after it
  // then, if it is empty by then.
  for (const InstalledItem& item : items) {
    if (item.kind != ItemKind::Folder) continue;
    for (const std::string& path : atRestart)
      if (SamePath(FolderPart(path), item.path)) {
        platform_.RemoveAtRestart(item.path);
        break;
      }
  }

  // Whatever could not be removed keeps the entry, and the uninstaller with
  // it, so that the user can try again.
  if (!failures.empty()) {
    if (!silent_) view_.ShowMessage(NotRemovedMessage(failures), MessageIcon::Error);
    return kNotAllRemoved;
  }
  if (const std::optional<std::string> error = platform_.RemoveEntry()) {
    if (!silent_) view_.ShowMessage(EntryNotRemovedMessage(*error), MessageIcon::Error);
    return kNotAllRemoved;
  }
  if (ownRecorded) platform_.RemoveSelfAfterExit(ownFolderRecorded);
  if (!silent_)
    view_.ShowMessage(RemovedMessage(kept, atRestart), kept.empty() ? MessageIcon::Information : MessageIcon::Warning);
  return atRestart.empty() ? kRemoved : kRemovedAtRestart;
}

}  // namespace tarni::uninstaller
