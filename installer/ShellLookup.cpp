// Shell location lookup: reads the shell class's local-server registration.
#include "ShellLookup.h"

#include "tarni/win/system.h"
#include "tarni/win/text.h"

namespace tarni::installer {
namespace {

// One value as text; REG_EXPAND_SZ comes back expanded.
RegistryText ReadText(HKEY key, const wchar_t* name) {
  std::wstring text;
  const LSTATUS status = win::ReadRegistryText(key, nullptr, name, RRF_RT_REG_SZ, text);
  if (status == ERROR_SUCCESS) return {ValueKind::Text, win::Narrow(text)};
  if (status == ERROR_UNSUPPORTED_TYPE) return {ValueKind::Other, {}};
  // Every other failure counts as a missing value, an access error included.
  return {ValueKind::Missing, {}};
}

bool IsExistingFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Gathers two separate facts about the process, whether its token is elevated and whether it acts
// as an administrator, and leaves the choice of root to ClassesRootFor. A query that fails counts
// as no.
ClassesRoot ClassesRootForThisProcess() {
  bool elevated = false;
  win::UniqueHandle token;
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) {
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    elevated = GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof elevation, &size) &&
               elevation.TokenIsElevated;
  }
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  BOOL administrator = FALSE;
  // With a null token the check covers the caller's own token and counts only enabled groups, so
  // an administrator running without elevation is not a member here.
  if (CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sidSize) &&
      !CheckTokenMembership(nullptr, sid, &administrator))
    administrator = FALSE;
  return ClassesRootFor(elevated, administrator);
}

win::UniqueKey OpenServerKey(ClassesRoot root, REGSAM view) {
  // HKEY_CLASSES_ROOT lays the user's own classes over the machine's; under HKEY_LOCAL_MACHINE the
  // user's entries play no part.
  const HKEY base = root == ClassesRoot::Machine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
  win::UniqueKey key;
  if (RegOpenKeyExW(base, win::Widen(ServerKeyPath(root)).c_str(), 0, KEY_READ | view, key.put()) !=
      ERROR_SUCCESS)
    key.reset();
  return key;
}

LookupResult LookUpShell() {
  return LookUpShell(ClassesRootForThisProcess());
}

LookupResult LookUpShell(ClassesRoot root) {
  const FileExists exists = [](const std::string& path) { return IsExistingFile(win::Widen(path)); };
  // Only NotInstalled moves the search on. Any other outcome in the 32-bit view, even one that is
  // no success, is returned without opening the 64-bit view.
  for (const REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
    const win::UniqueKey key = OpenServerKey(root, view);
    if (!key) continue;
    // The null name reads the key's default value.
    LookupResult result =
        ResolveServerPath(ReadText(key.get(), L"ServerExecutable"), ReadText(key.get(), nullptr), exists);
    if (result.outcome != LookupOutcome::NotInstalled) return result;
  }
  return {};
}

}  // namespace tarni::installer
