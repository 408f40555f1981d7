// The payload list from the program's own resource; files read through
// their handle and compared with it.
#include "Payload.h"

#include <string_view>

#include "resource.h"
#include "tarni/installer/deployment.h"
#include "tarni/win/text.h"

namespace tarni::installer {

namespace {

std::optional<PayloadList> ReadOwnPayloadList() {
  // The program's own image, mapped since its start: no one can change it
  // while it runs.
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_PAYLOAD_LIST), RT_RCDATA);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  return ReadPayloadReserve(std::string_view(static_cast<const char*>(bytes), SizeofResource(nullptr, found)));
}

}  // namespace

const std::optional<PayloadList>& OwnPayloadList() {
  static const std::optional<PayloadList> list = ReadOwnPayloadList();
  return list;
}

std::optional<std::string> PayloadRefusal(HANDLE file, const std::wstring& path, const PayloadFile& listed) {
  setup::FileDigest digest;
  DWORD error = 0;
  if (!setup::DigestOfOpenFile(file, digest, error))
    return CannotReadMessage(win::Narrow(path), win::Narrow(win::SystemErrorText(error)));
  if (CheckPayloadFile(&listed, digest.size, digest.sha256) == PayloadVerdict::Listed) return std::nullopt;
  return PayloadRefusedMessage(win::Narrow(path), PayloadVerdict::Changed);
}

}  // namespace tarni::installer
