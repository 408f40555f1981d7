// The viewer's registration for .gpx and .kml files and geo: links in the
// registry: written by the deployment, removed by the uninstaller.
#pragma once
#include <windows.h>

#include <string>

#include "tarni/deployment/registration.h"

namespace tarni::setup {

// Whether HKEY_CLASSES_ROOT (the machine's classes merged with the user's)
// has a key for the scheme.
bool SchemeRegistered(const std::string& scheme);

// Creates or opens the key under HKLM and writes its values; the system
// error code of the first failure, ERROR_SUCCESS when all went in.
LSTATUS WriteRegistryKey(const deployment::RegistryWrite& write);

// Removes a recorded key ("HKLM\<key>") with everything in it; with a
// command, only while the key's shell\open\command still holds it. A key
// that is gone, or that another program has taken over, counts as removed.
LSTATUS RemoveRegistryKey(const std::string& recordedKey, const std::string& command);

// Removes the value from a recorded key, then the key and the one above it
// when nothing is left in them. A value that is gone counts as removed.
LSTATUS RemoveRegistryValue(const std::string& recordedKey, const std::string& name);

}  // namespace tarni::setup
