// Writing the payload list: the reserve's bytes and the sealing of an
// executable. Apart from the reader so that the program, which only reads
// its list, does not carry the writer.
#include "installer/payload_format.h"
#include "tarni/installer/payload.h"

namespace tarni::installer {

using namespace payload_format;

std::optional<std::string> PayloadReserve(const std::optional<PayloadList>& list, std::size_t size) {
  std::string reserve = Header(size);
  if (list) {
    for (const PayloadFile& file : *list) {
      if (file.name.empty() || file.name.find_first_of("\r\n") != std::string::npos || !IsHexDigest(file.sha256))
        return std::nullopt;
      reserve += file.sha256 + " " + std::to_string(file.size) + " " + file.name + "\n";
    }
    reserve += std::string(kEnd) + "\n";
  }
  if (reserve.size() > size) return std::nullopt;
  reserve.append(size - reserve.size(), ' ');
  return reserve;
}

std::optional<std::string> SealExecutable(std::string& executable, const PayloadList& list) {
  const std::string words = std::string(kPayloadHeaderWords) + " ";
  std::optional<std::size_t> found;
  for (std::size_t at = executable.find(words); at != std::string::npos; at = executable.find(words, at + 1)) {
    const std::string_view candidate = std::string_view(executable).substr(at);
    const auto size = HeaderSize(candidate);
    if (!size || *size > candidate.size()) continue;
    // A reserve, blank or sealed before: anything else that happens to
    // begin with the words is left alone.
    const std::string_view reserve = candidate.substr(0, *size);
    if (!ReadPayloadReserve(reserve) && reserve.find_first_not_of(' ', reserve.find('\n') + 1) != std::string::npos)
      continue;
    if (found) return "more than one payload reserve in the program";
    found = at;
  }
  if (!found) return "no payload reserve in the program (not the setup program, or a build without it)";
  const std::size_t size = *HeaderSize(std::string_view(executable).substr(*found));
  const std::optional<std::string> reserve = PayloadReserve(list, size);
  if (!reserve) return "the payload list does not fit into the program's reserve of " + std::to_string(size) + " bytes";
  executable.replace(*found, size, *reserve);
  return std::nullopt;
}

}  // namespace tarni::installer
