// The sealing step: list the medium's payload, write it into Installer.exe.
#include "seal_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "tarni/sha256.h"

namespace tarni::medium {
namespace {

namespace fs = std::filesystem;

// Copies the UTF-8 bytes as they are, so names and error texts don't depend on the system's code
// page.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Counts the size from the very bytes that are hashed, so both describe the same content. On
// failure `entry` is left unchanged.
bool Digest(const fs::path& file, installer::PayloadFile& entry) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  Sha256 hash;
  std::vector<char> buffer(64 * 1024);
  std::uint64_t size = 0;
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const std::streamsize got = in.gcount();
    // The last block is usually short and puts the stream in a failed state, so the count decides:
    // 100000 bytes arrive as 65536, then 34464.
    if (got <= 0) break;
    hash.Update(buffer.data(), static_cast<std::size_t>(got));
    size += static_cast<std::uint64_t>(got);
  }
  // Reaching the end sets the eof and fail bits too; only the bad bit means a read error.
  if (in.bad()) return false;
  entry.size = size;
  entry.sha256 = hash.FinishHex();
  return true;
}

}  // namespace

std::optional<installer::PayloadList> ListPayload(const fs::path& folder, std::string& error) {
  installer::PayloadList list;
  // The medium's top folder and the two folders the payload lives in.
  for (const char* sub : {"", "data", "ZERIrededez"}) {
    const fs::path where = *sub ? folder / sub : folder;
    std::error_code failed;
    // A folder that is absent adds no entries and is no error.
    if (!fs::is_directory(where, failed)) continue;
    for (const fs::directory_entry& item : fs::directory_iterator(where, failed)) {
      if (!item.is_regular_file(failed)) continue;
      // Joined with a backslash whatever the host's separator, giving for example
      // data\2GISShell-3.0.2.msi.
      const std::string name = (*sub ? std::string(sub) + "\\" : std::string()) + Utf8(item.path().filename());
      if (!installer::IsPayloadName(name)) continue;
      installer::PayloadFile entry{name, 0, {}};
      if (!Digest(item.path(), entry)) {
        error = "cannot read " + Utf8(item.path());
        return std::nullopt;
      }
      list.push_back(std::move(entry));
    }
    if (failed) {
      error = "cannot list " + Utf8(where) + ": " + failed.message();
      return std::nullopt;
    }
  }
  // Directory order is unspecified; sorting gives equal folders equal lists, which SealMedium's
  // comparison needs. The order is bytewise: "2GISData_" before "ZERIrededez\" before "data\".
  std::sort(list.begin(), list.end(),
            [](const installer::PayloadFile& a, const installer::PayloadFile& b) { return a.name < b.name; });
  return list;
}

std::optional<std::string> SealMedium(const fs::path& folder) {
  std::string error;
  const std::optional<installer::PayloadList> list = ListPayload(folder, error);
  if (!list) return error;
  const fs::path program = folder / "Installer.exe";
  std::string bytes;
  {
    std::ifstream in(program, std::ios::binary);
    if (!in) return "cannot read " + Utf8(program);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The list goes into a copy, so a refusal leaves the file on disk untouched.
  std::string sealed = bytes;
  if (std::optional<std::string> refused = installer::SealExecutable(sealed, *list))
    return Utf8(program) + ": " + *refused;
  if (sealed == bytes) return std::nullopt;  // already this list (and perhaps running)
  // Opening with `in` as well keeps the existing content; `out` alone would truncate the file.
  std::fstream out(program, std::ios::binary | std::ios::in | std::ios::out);
  if (!out) return "cannot write " + Utf8(program);
  out.write(sealed.data(), static_cast<std::streamsize>(sealed.size()));
  // Closing flushes what is still buffered, so the stream is checked once more afterwards.
  out.close();
  if (!out) return "cannot write " + Utf8(program);
  return std::nullopt;
}

}  // namespace tarni::medium
