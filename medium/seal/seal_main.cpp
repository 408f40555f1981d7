// Writes the payload list of an install medium's folder into its
// Installer.exe, before the program is signed:
//
//   seal-medium FOLDER
#include <cstdio>

#include "seal_folder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: seal-medium FOLDER\n");
    return 2;
  }
  std::string error;
  const auto list = tarni::medium::ListPayload(argv[1], error);
  if (!list) {
    std::fprintf(stderr, "seal-medium: %s\n", error.c_str());
    return 1;
  }
  if (const auto refused = tarni::medium::SealMedium(argv[1])) {
    std::fprintf(stderr, "seal-medium: %s\n", refused->c_str());
    return 1;
  }
  std::printf("seal-medium: the payload list of %s (%zu files) is in its Installer.exe\n", argv[1], list->size());
  for (const auto& file : *list)
    std::printf("  %s %llu %s\n", file.sha256.c_str(), static_cast<unsigned long long>(file.size), file.name.c_str());
  return 0;
}
