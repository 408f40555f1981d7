// The machine as the viewer's operations use it: folders, files, the
// registry, process start, the shell's "open" verb and the locale.
#pragma once
#include <windows.h>

#include "tarni/viewer/presenter.h"

namespace tarni::viewer {

class WinPlatform : public tarni::viewer::ViewerPlatform {
 public:
  // The window that owns what the shell opens.
  void SetOwner(HWND owner) { owner_ = owner; }

  std::string ExeFolder() const override;
  std::string TempFolder() const override;
  bool WriteWholeFile(const std::string& path, std::string_view bytes) override;
  bool RewriteFile(const std::string& path, std::string_view bytes) override;
  std::string ReadUserRegistryText(const std::string& key, const std::string& value) const override;
  bool WriteUserRegistryText(const std::string& key, const std::string& value, const std::string& text) override;
  bool StartProcess(const std::string& commandLine) override;
  bool ShellOpen(const std::string& target) override;
  std::string DecimalSeparator() const override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace tarni::viewer
