// The test program's import entries led through recorders; see call_log.h.
#include "call_log.h"

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "tarni/win/handles.h"
#include "tarni/win/text.h"

namespace tarni::test {
namespace {

using tarni::win::Narrow;

// One imported function to redirect. The constructor of CallLog fills entries and *original, and
// the destructor uses both to undo the change.
struct Patch {
  const char* dll;
  const char* name;
  void* hook;
  // Points at the real... variable that the hook calls through, so the table row and the hook must
  // name the same variable.
  void** original;
  // When true, a program that does not import the function makes patched() false; otherwise the
  // row is just skipped.
  bool required;
  std::vector<ULONG_PTR*> entries;  // the import entries changed
};

// A slim lock: taking it never opens or closes a handle, which would come
// back through the recorders.
SRWLOCK logLock = SRWLOCK_INIT;
// Holds logLock for a scope. The lock is not recursive, so Add and HandleName, which take it
// themselves, must not be called while a Locked is alive. It cannot be copied, since a copy would
// release the lock twice.
struct Locked {
  Locked() { AcquireSRWLockExclusive(&logLock); }
  ~Locked() { ReleaseSRWLockExclusive(&logLock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};
std::vector<std::string> lines;
// Names of the handles opened through the recorders and not yet closed through them. Windows
// reuses handle values, so a name must go when its handle is closed, or a later handle would be
// logged under it.
std::map<HANDLE, std::string> handleNames;
// When not 0, the recorder of SetSecurityInfo returns this error instead of calling the real
// function.
DWORD failSetSecurityInfo = 0;
// True while a CallLog owns the patches; Add drops lines at other times.
bool active = false;

// The addresses found in the import entries before they were changed. The recorders must call
// through these: a direct call to the same function from this program would go through the changed
// entry and back into the recorder.
void* realCreateFileW = nullptr;
void* realSetSecurityInfo = nullptr;
void* realSetNamedSecurityInfoW = nullptr;
void* realCloseHandle = nullptr;
void* realMoveFileExW = nullptr;
void* realCreateDirectoryW = nullptr;
void* realCreateProcessW = nullptr;
void* realUpdateProcThreadAttribute = nullptr;
void* realSetFileInformationByHandle = nullptr;
void* realCoInitializeEx = nullptr;
void* realCoInitializeSecurity = nullptr;
void* realCoCreateInstance = nullptr;
void* realNtCreateFile = nullptr;
void* realNtSetInformationFile = nullptr;

// The addresses are kept as void* so that one table can hold them all. Each recorder passes
// decltype(&Function), which brings back the exact signature and calling convention.
template <class F>
F Real(void* pointer) {
  return reinterpret_cast<F>(pointer);
}

void Add(std::string line) {
  const Locked lock;
  if (active) lines.push_back(std::move(line));
}

// Eight digits, the prefix and the terminator need 11 characters, so 16 are enough for any DWORD.
// There is no padding: 0 gives "0x0".
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
  return text;
}

std::string Text(const wchar_t* text) { return text ? Narrow(text) : std::string("(null)"); }

// Gives "#<name>" for a handle opened through the recorders and "?" for any other. It takes the
// lock, so call it without holding one.
std::string HandleName(HANDLE handle) {
  const Locked lock;
  const auto found = handleNames.find(handle);
  return found == handleNames.end() ? std::string("?") : "#" + found->second;
}

// ConvertSidToStringSidW allocates the string with LocalAlloc and leaves freeing it to the caller,
// hence the LocalMemory holder.
std::string SidText(PSID sid) {
  tarni::win::LocalMemory<wchar_t*> text;
  if (!ConvertSidToStringSidW(sid, text.put())) return "?";
  return Narrow(text.get());
}

// " <sid>:<mask>[:inherited]" for each allowing entry, " deny <sid>:<mask>"
// for each denying one.
std::string AceText(PACL dacl) {
  std::string text;
  ACL_SIZE_INFORMATION size{};
  // A null list and an empty one differ: null gives " (no list)", while a list without entries
  // gives an empty text.
  if (!dacl || !GetAclInformation(dacl, &size, sizeof size, AclSizeInformation)) return " (no list)";
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* entry = nullptr;
    if (!GetAce(dacl, i, &entry)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(entry);
    if (header->AceType == ACCESS_ALLOWED_ACE_TYPE || header->AceType == ACCESS_DENIED_ACE_TYPE) {
      // Allowing and denying entries have the same layout, so one cast serves both. SidStart is
      // the first part of the SID stored in place, which is why its address is passed on.
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      text += header->AceType == ACCESS_DENIED_ACE_TYPE ? " deny " : " ";
      text += SidText(&ace->SidStart) + ":" + Hex(ace->Mask);
      if (header->AceFlags & INHERITED_ACE) text += ":inherited";
    } else {
      text += " other";
    }
  }
  return text;
}

HANDLE WINAPI RecordCreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE model) {
  // The real call comes first because its handle is needed for the name table and its outcome for
  // the line.
  const HANDLE handle = Real<decltype(&CreateFileW)>(realCreateFileW)(path, access, share, security, disposition,
                                                                       flags, model);
  // Taking the lock, converting text and building the line may change the last error, so the
  // caller's value is saved here and put back before returning.
  const DWORD error = GetLastError();
  const std::string name = Text(path);
  if (handle != INVALID_HANDLE_VALUE) {
    const Locked lock;
    handleNames[handle] = name;
  }
  Add("CreateFileW " + name + " access=" + Hex(access) + " share=" + Hex(share) +
      " disposition=" + std::to_string(disposition) + " -> " +
      (handle == INVALID_HANDLE_VALUE ? std::string("failed") : "#" + name) + " flags=" + Hex(flags));
  SetLastError(error);
  return handle;
}

DWORD WINAPI RecordSetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                                   PSID group, PACL dacl, PACL sacl) {
  // The line is added even when the call is then made to fail, so a test sees the attempt. With
  // FailSetSecurityInfo(5) the caller gets 5 as the return value, which is where SetSecurityInfo
  // reports errors, and the object is left unchanged.
  Add("SetSecurityInfo " + HandleName(handle) + " info=" + Hex(info) + AceText(dacl));
  if (failSetSecurityInfo) return failSetSecurityInfo;
  return Real<decltype(&SetSecurityInfo)>(realSetSecurityInfo)(handle, type, info, owner, group, dacl, sacl);
}

DWORD WINAPI RecordSetNamedSecurityInfoW(LPWSTR name, SE_OBJECT_TYPE type, SECURITY_INFORMATION info, PSID owner,
                                         PSID group, PACL dacl, PACL sacl) {
  Add("SetNamedSecurityInfoW " + Text(name) + " info=" + Hex(info));
  return Real<decltype(&SetNamedSecurityInfoW)>(realSetNamedSecurityInfoW)(name, type, info, owner, group, dacl,
                                                                            sacl);
}

// Only handles with a recorded name are logged; others, such as process handles, are closed
// without a line.
BOOL WINAPI RecordCloseHandle(HANDLE handle) {
  std::string name;
  {
    // The name is removed before the real close. Once closed, the value can be given to another
    // thread's new file, and removing it afterwards could erase that file's name. The scope ends
    // before Add, which takes the lock again.
    const Locked lock;
    const auto found = handleNames.find(handle);
    if (found != handleNames.end()) {
      name = found->second;
      handleNames.erase(found);
    }
  }
  if (!name.empty()) Add("CloseHandle #" + name);
  return Real<decltype(&CloseHandle)>(realCloseHandle)(handle);
}

BOOL WINAPI RecordMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  // Logged before the real call, so that nothing here disturbs the last error it leaves for the
  // caller. The line therefore tells of the attempt, not of its result.
  Add("MoveFileExW " + Text(from) + " -> " + Text(to));
  return Real<decltype(&MoveFileExW)>(realMoveFileExW)(from, to, flags);
}

BOOL WINAPI RecordCreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  std::string line = "CreateDirectoryW " + Text(path);
  // Describes the security asked for, not what the folder ends up with: owner if given,
  // "protected" if entries of the parent are kept out, then the access list.
  if (security && security->lpSecurityDescriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorDacl(security->lpSecurityDescriptor, &present, &dacl, &defaulted);
    GetSecurityDescriptorControl(security->lpSecurityDescriptor, &control, &revision);
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    // The call succeeds with a null owner when the descriptor names none, so both are checked.
    if (GetSecurityDescriptorOwner(security->lpSecurityDescriptor, &owner, &ownerDefaulted) && owner)
      line += " owner=" + SidText(owner);
    line += (control & SE_DACL_PROTECTED) ? " protected" : " inherits";
    line += present ? AceText(dacl) : " (no list)";
  } else {
    line += " no-security";
  }
  Add(line);
  return Real<decltype(&CreateDirectoryW)>(realCreateDirectoryW)(path, security);
}

BOOL WINAPI RecordCreateProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                                 LPSECURITY_ATTRIBUTES threadSecurity, BOOL inherit, DWORD flags, LPVOID environment,
                                 LPCWSTR folder, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
  // The command line is copied into the log before the call because CreateProcessW may modify that
  // buffer.
  std::string line = "CreateProcessW " + Text(application) + " | " + Text(commandLine) + " | " + Text(folder);
  if (inherit) line += " | inherits";
  if (flags & EXTENDED_STARTUPINFO_PRESENT) line += " | extended";
  Add(line);
  return Real<decltype(&CreateProcessW)>(realCreateProcessW)(application, commandLine, processSecurity,
                                                             threadSecurity, inherit, flags, environment, folder,
                                                             startup, info);
}

BOOL WINAPI RecordUpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST list, DWORD flags, DWORD_PTR attribute,
                                            PVOID value, SIZE_T size, PVOID previous, PSIZE_T returned) {
  // For a handle list the size in bytes is turned into a count: 24 bytes are 3 handles in a 64-bit
  // program. Other attributes are logged by their number.
  if (attribute == PROC_THREAD_ATTRIBUTE_HANDLE_LIST)
    Add("UpdateProcThreadAttribute handle-list " + std::to_string(size / sizeof(HANDLE)));
  else
    Add("UpdateProcThreadAttribute " + Hex(static_cast<DWORD>(attribute)));
  return Real<decltype(&UpdateProcThreadAttribute)>(realUpdateProcThreadAttribute)(list, flags, attribute, value,
                                                                                   size, previous, returned);
}

BOOL WINAPI RecordSetFileInformationByHandle(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                             DWORD size) {
  std::string line = "SetFileInformationByHandle " + HandleName(handle);
  // The class decides what the buffer holds, so it is read only for the two classes handled here;
  // another class is logged by number.
  if (kind == FileDispositionInfo)
    line += std::string(" delete=") + (static_cast<FILE_DISPOSITION_INFO*>(information)->DeleteFile ? "1" : "0");
  else if (kind == FileBasicInfo)
    line += " attributes=" + Hex(static_cast<FILE_BASIC_INFO*>(information)->FileAttributes);
  else
    line += " class=" + std::to_string(static_cast<int>(kind));
  Add(line);
  return Real<decltype(&SetFileInformationByHandle)>(realSetFileInformationByHandle)(handle, kind, information, size);
}

// Length counts bytes and the buffer need not be terminated, so the text is cut by length: 14
// bytes give 7 characters.
std::string Text(const UNICODE_STRING* text) {
  if (!text || !text->Buffer) return "(null)";
  return Narrow(std::wstring(text->Buffer, text->Length / sizeof(wchar_t)));
}

// A file made or opened relative to a folder's handle is named by that
// folder's name and its own ("#<folder>\<name>").
std::string RelativeName(HANDLE root, const std::string& name) {
  if (!root) return name;
  // With a root logged as "#C:\Data" and the name "a.txt", the mark is dropped and a backslash
  // added, giving "C:\Data\a.txt". A root that ends in a backslash gets no second one, and an
  // unknown root gives "?\a.txt".
  std::string folder = HandleName(root);
  if (folder.size() > 1 && folder[0] == '#') folder.erase(0, 1);
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + name;
}

NTSTATUS NTAPI RecordNtCreateFile(PHANDLE file, ACCESS_MASK access, POBJECT_ATTRIBUTES attributes,
                                  PIO_STATUS_BLOCK io, PLARGE_INTEGER allocation, ULONG fileAttributes, ULONG share,
                                  ULONG disposition, ULONG options, PVOID ea, ULONG eaLength) {
  const NTSTATUS status = Real<decltype(&NtCreateFile)>(realNtCreateFile)(
      file, access, attributes, io, allocation, fileAttributes, share, disposition, options, ea, eaLength);
  const HANDLE root = attributes ? attributes->RootDirectory : nullptr;
  const std::string name = Text(attributes ? attributes->ObjectName : nullptr);
  const std::string full = RelativeName(root, name);
  // Statuses from 0 up are successes, and only then is *file read. The full name is stored, so a
  // file opened relative to this handle gets its whole path too.
  if (status >= 0) {
    const Locked lock;
    handleNames[*file] = full;
  }
  Add("NtCreateFile " + (root ? HandleName(root) + " " : std::string()) + name + " access=" + Hex(access) +
      " share=" + Hex(share) + " disposition=" + std::to_string(disposition) + " -> " +
      (status >= 0 ? "#" + full : std::string("failed")) + " options=" + Hex(options));
  return status;
}

NTSTATUS NTAPI RecordNtSetInformationFile(HANDLE handle, PIO_STATUS_BLOCK io, PVOID information, ULONG size,
                                          FILE_INFORMATION_CLASS kind) {
  std::string line = "NtSetInformationFile " + HandleName(handle);
  if (kind == FileRenameInformation) {
    // The new name lies at the end of the structure with its length in bytes and no promised
    // terminator, hence the division. "(no root)" marks a rename whose target is not relative to a
    // folder handle.
    const auto* rename = static_cast<const FILE_RENAME_INFORMATION*>(information);
    const std::string name = Narrow(std::wstring(rename->FileName, rename->FileNameLength / sizeof(wchar_t)));
    line += " rename " + (rename->RootDirectory ? HandleName(rename->RootDirectory) + " " : std::string("(no root) ")) +
            name + " replace=" + (rename->ReplaceIfExists ? "1" : "0");
  } else {
    line += " class=" + std::to_string(static_cast<int>(kind));
  }
  Add(line);
  return Real<decltype(&NtSetInformationFile)>(realNtSetInformationFile)(handle, io, information, size, kind);
}

HRESULT WINAPI RecordCoInitializeEx(LPVOID reserved, DWORD model) {
  Add("CoInitializeEx " + Hex(model));
  return Real<decltype(&CoInitializeEx)>(realCoInitializeEx)(reserved, model);
}

HRESULT WINAPI RecordCoInitializeSecurity(PSECURITY_DESCRIPTOR descriptor, LONG services,
                                          SOLE_AUTHENTICATION_SERVICE* authentication, void* reserved1,
                                          DWORD authenticationLevel, DWORD impersonationLevel, void* list,
                                          DWORD capabilities, void* reserved3) {
  Add("CoInitializeSecurity authentication=" + std::to_string(authenticationLevel) +
      " impersonation=" + std::to_string(impersonationLevel) + " capabilities=" + Hex(capabilities) +
      (descriptor ? " descriptor" : " default-access"));
  return Real<decltype(&CoInitializeSecurity)>(realCoInitializeSecurity)(
      descriptor, services, authentication, reserved1, authenticationLevel, impersonationLevel, list, capabilities,
      reserved3);
}

HRESULT WINAPI RecordCoCreateInstance(REFCLSID id, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  // A GUID in braces takes 38 characters and a terminator, so 64 are enough.
  wchar_t text[64] = L"";
  StringFromGUID2(id, text, 64);
  Add("CoCreateInstance " + Narrow(text));
  return Real<decltype(&CoCreateInstance)>(realCoCreateInstance)(id, outer, context, iid, object);
}

// To record another function, add its real... pointer, a recorder with the same signature and a
// row here. The function name must match the import exactly, while case does not matter in the DLL
// name.
Patch patches[] = {
    {"kernel32.dll", "CreateFileW", reinterpret_cast<void*>(&RecordCreateFileW), &realCreateFileW, true, {}},
    {"advapi32.dll", "SetSecurityInfo", reinterpret_cast<void*>(&RecordSetSecurityInfo), &realSetSecurityInfo, true, {}},
    {"advapi32.dll", "SetNamedSecurityInfoW", reinterpret_cast<void*>(&RecordSetNamedSecurityInfoW),
     &realSetNamedSecurityInfoW, false, {}},
    {"kernel32.dll", "CloseHandle", reinterpret_cast<void*>(&RecordCloseHandle), &realCloseHandle, true, {}},
    {"kernel32.dll", "MoveFileExW", reinterpret_cast<void*>(&RecordMoveFileExW), &realMoveFileExW, true, {}},
    {"kernel32.dll", "CreateDirectoryW", reinterpret_cast<void*>(&RecordCreateDirectoryW), &realCreateDirectoryW,
     true, {}},
    {"kernel32.dll", "CreateProcessW", reinterpret_cast<void*>(&RecordCreateProcessW), &realCreateProcessW, true, {}},
    {"kernel32.dll", "UpdateProcThreadAttribute", reinterpret_cast<void*>(&RecordUpdateProcThreadAttribute),
     &realUpdateProcThreadAttribute, false, {}},
    {"kernel32.dll", "SetFileInformationByHandle", reinterpret_cast<void*>(&RecordSetFileInformationByHandle),
     &realSetFileInformationByHandle, false, {}},
    {"ole32.dll", "CoInitializeEx", reinterpret_cast<void*>(&RecordCoInitializeEx), &realCoInitializeEx, false, {}},
    {"ole32.dll", "CoInitializeSecurity", reinterpret_cast<void*>(&RecordCoInitializeSecurity),
     &realCoInitializeSecurity, false, {}},
    {"ole32.dll", "CoCreateInstance", reinterpret_cast<void*>(&RecordCoCreateInstance), &realCoCreateInstance, false,
     {}},
    {"ntdll.dll", "NtCreateFile", reinterpret_cast<void*>(&RecordNtCreateFile), &realNtCreateFile, false, {}},
    {"ntdll.dll", "NtSetInformationFile", reinterpret_cast<void*>(&RecordNtSetInformationFile),
     &realNtSetInformationFile, false, {}},
};

// Import entries may lie in read-only memory, so the page is made writable for the store and then
// given its former protection back.
void Write(ULONG_PTR* entry, ULONG_PTR value) {
  DWORD old = 0;
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old);
  *entry = value;
  VirtualProtect(entry, sizeof *entry, old, &old);
}

// The program's import entries for `patch`, by the names it imports.
std::vector<ULONG_PTR*> ImportEntries(const Patch& patch) {
  std::vector<ULONG_PTR*> entries;
  // A null name means the program's own module, so only its imports are searched; calls made
  // inside other DLLs keep their own entries and are not recorded. The offsets in the headers are
  // relative to this base.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!imports.VirtualAddress) return entries;
  for (auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       descriptor->Name; ++descriptor) {
    if (_stricmp(reinterpret_cast<const char*>(base + descriptor->Name), patch.dll) != 0) continue;
    // Two parallel tables: the first keeps the imported names, the second holds the addresses the
    // loader filled in. They are walked in step so that a matching name leads to the entry to
    // change.
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk : descriptor->FirstThunk));
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      // An import by ordinal has no name to compare.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), patch.name) == 0)
        entries.push_back(reinterpret_cast<ULONG_PTR*>(&addresses->u1.Function));
    }
  }
  return entries;
}

}  // namespace

// Claims the log, redirects the imports, then starts with empty records. An object made while
// another is active changes nothing and does not become the owner, so its destructor leaves the
// first one's patches alone.
CallLog::CallLog() {
  {
    const Locked lock;
    if (active) return;  // one at a time: a second would record into the first
    active = owner_ = true;
  }
  patched_ = true;
  for (Patch& patch : patches) {
    patch.entries = ImportEntries(patch);
    // With no entries there is nothing to change or restore, so the destructor passes over such a
    // row.
    if (patch.entries.empty()) {
      if (patch.required) patched_ = false;
      continue;
    }
    *patch.original = reinterpret_cast<void*>(*patch.entries.front());
    // The original address is stored before this loop, since another thread can enter the recorder
    // as soon as an entry is written.
    for (ULONG_PTR* entry : patch.entries) Write(entry, reinterpret_cast<ULONG_PTR>(patch.hook));
  }
  // The clearing comes after the patching, so calls logged while the entries were being changed
  // are dropped.
  const Locked lock;
  lines.clear();
  handleNames.clear();
  failSetSecurityInfo = 0;
}

// Puts the saved addresses back before turning the log off. The lines are kept until the next
// owner clears them.
CallLog::~CallLog() {
  if (!owner_) return;
  for (Patch& patch : patches) {
    for (ULONG_PTR* entry : patch.entries) Write(entry, reinterpret_cast<ULONG_PTR>(*patch.original));
    patch.entries.clear();
  }
  const Locked lock;
  failSetSecurityInfo = 0;
  active = false;
}

bool CallLog::patched() const { return patched_; }

// Returns a copy made under the lock, so the caller can go through it while further calls are
// recorded.
std::vector<std::string> CallLog::Lines() const {
  const Locked lock;
  return lines;
}

// Stays in force for every later SetSecurityInfo call of the program until 0 is passed or the
// owning CallLog ends.
void CallLog::FailSetSecurityInfo(DWORD error) { failSetSecurityInfo = error; }

}  // namespace tarni::test
