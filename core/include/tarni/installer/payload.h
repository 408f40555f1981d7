// The payload list: the names, sizes and SHA-256 digests of every file of
// the install medium that the setup program may use (the shell package, the
// city packages beside it, everything in ZERIrededez\), written into
// Installer.exe when the medium is assembled (before it is signed), and the
// checks of a file against it. A file not on the list, or different from it,
// is never copied, run or recorded.
//
// Where it lives: Installer.exe carries a reserved RCDATA resource of fixed
// size that begins with a header line, "TarniGPS payload list <size>". A
// plain build leaves the rest blank (spaces): it has no list. The sealing
// step (medium/seal, `scripts/medium --seal`) finds the header in the file
// and overwrites the reserve in place with the list, the file's size
// unchanged:
//
//   TarniGPS payload list 6144
//   <sha256, 64 lowercase hex digits> <size in bytes> <name>
//   ...
//   end
//   <spaces up to the reserve's size>
//
// Names are relative to the medium's folder, with backslashes, UTF-8
// ("data\2GISShell-3.0.2.msi", "2GISData_Omsk-1.msi", "ZERIrededez\Lokamir.exe").
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarni::installer {

struct PayloadFile {
  std::string name;
  std::uint64_t size = 0;
  std::string sha256;  // 64 lowercase hexadecimal digits

  bool operator==(const PayloadFile&) const = default;
};
using PayloadList = std::vector<PayloadFile>;

// The reserve's size in the program (the header included) and its header's
// first words; the resource's identifier is in installer/resource.h.
inline constexpr std::size_t kPayloadReserveSize = 6144;
inline constexpr const char* kPayloadHeaderWords = "TarniGPS payload list";
// The names of the shell package and of the deployment's sources on the list.
inline constexpr const char* kPayloadShellPackage = "data\\2GISShell-3.0.2.msi";
inline constexpr const char* kPayloadSourceFolder = "ZERIrededez\\";

// Whether a file of the medium, named relative to its folder, is payload:
// data\2GISShell-3.0.2.msi, a 2GISData_*.msi beside the installer, a file
// directly inside ZERIrededez\. Letters' case does not matter.
bool IsPayloadName(std::string_view relative);

// The reserve as the program carries it: the header, then the list (when
// given) and "end", then spaces up to `size`. Nothing when the list does not
// fit, or a name cannot stand in a line (empty, a line break).
std::optional<std::string> PayloadReserve(const std::optional<PayloadList>& list,
                                          std::size_t size = kPayloadReserveSize);
// The list in a reserve's bytes; nothing when it holds none (a plain build)
// or is not a reserve as PayloadReserve writes it.
std::optional<PayloadList> ReadPayloadReserve(std::string_view reserve);

// Writes the list into an executable's bytes, over its one reserve; the
// reason when it cannot (no reserve, more than one, too small for the list).
std::optional<std::string> SealExecutable(std::string& executable, const PayloadList& list);

// The entry of that name (case does not matter), or none.
const PayloadFile* FindPayloadFile(const PayloadList& list, std::string_view name);

// How a file compares with its entry.
enum class PayloadVerdict { Listed, NotListed, Changed, Missing };
PayloadVerdict CheckPayloadFile(const PayloadFile* listed, std::uint64_t size, std::string_view sha256);

// The medium's file that a city's package pattern ("2GISData_Kazan*.msi")
// names on the list: the first in the list's order (the sealing step writes
// names sorted), never a file the list does not name.
const PayloadFile* ListedCityPackage(const PayloadList& list, std::string_view pattern);
// Whether a file name matches a package pattern ('*' any run of
// characters; case does not matter).
bool MatchesPackagePattern(std::string_view name, std::string_view pattern);

// The installer carries no list (a plain build, not assembled into a medium).
inline constexpr const char* kMediumIncompleteText =
    "Установочный диск неполон: в программе установки нет списка его файлов. Соберите диск заново.";
// "Файл "<path>" ..." and why it is not used: not on the medium's list,
// changed since the medium was made, or missing from it.
std::string PayloadRefusedMessage(std::string_view path, PayloadVerdict verdict);
// A deployment refused before its first write: the reason and "Ничего не записано.".
std::string DeploymentRefusedMessage(std::string_view reason);
// A city whose package is refused: "База города <caption> не установлена. " and the reason.
std::string CityRefusedMessage(std::string_view caption, std::string_view reason);

}  // namespace tarni::installer
