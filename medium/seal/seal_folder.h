// The sealing step: the payload list of an install medium's folder, written
// into its Installer.exe (tarni/installer/payload.h). The host tool
// seal-medium (scripts/medium --seal, the medium's assembly) and the tests'
// fixture, which makes media under Wine, run this same code.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "tarni/installer/payload.h"

namespace tarni::medium {

// Every payload file of the medium in `folder` (data\2GISShell-3.0.2.msi,
// the 2GISData_*.msi beside the installer, the files directly inside
// ZERIrededez\), sorted by name, with its size and SHA-256; nothing, with
// the reason in `error`, when a file cannot be read.
std::optional<installer::PayloadList> ListPayload(const std::filesystem::path& folder, std::string& error);

// Writes the list of the folder's payload into folder/Installer.exe, in
// place (the file keeps its size). Nothing when done, else the reason. A
// program that already holds that very list is not written again.
std::optional<std::string> SealMedium(const std::filesystem::path& folder);

}  // namespace tarni::medium
