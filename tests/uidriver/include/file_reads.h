// Reading back what a program under test left behind: a whole file, and the
// target and description of a shell link.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <iterator>
#include <optional>
#include <string>

#include "tarni/win/handles.h"

namespace tarni::uidriver {

// The whole content of a file, read while others may have it open; empty when
// it cannot be opened.
inline std::string ReadWholeFile(const std::wstring& path) {
  tarni::win::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::string content;
  char buffer[65536];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) content.append(buffer, read);
  return content;
}

struct Shortcut {
  std::wstring target, description;
};

// A shell link's target as stored (not resolved) and its description.
inline std::optional<Shortcut> ReadShortcut(const std::wstring& path) {
  using Microsoft::WRL::ComPtr;
  tarni::win::ComApartment apartment(COINIT_APARTMENTTHREADED);
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return std::nullopt;
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file)) || FAILED(file->Load(path.c_str(), STGM_READ))) return std::nullopt;
  Shortcut shortcut;
  wchar_t text[MAX_PATH * 2] = {};
  if (SUCCEEDED(link->GetPath(text, static_cast<int>(std::size(text)), nullptr, SLGP_RAWPATH))) shortcut.target = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetDescription(text, static_cast<int>(std::size(text))))) shortcut.description = text;
  return shortcut;
}

}  // namespace tarni::uidriver
