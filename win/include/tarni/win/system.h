// Small questions the programs ask of Windows: where the running program
// lies, and what text a registry value holds; and where DLLs may come from.
#pragma once
#include <windows.h>

#include <string>

namespace tarni::win {

// Folder of the running executable, ending with a path separator; empty when
// Windows cannot name it.
std::wstring ExeFolder();

// The system's folder for temporary files as it names it (normally ending
// with a backslash); empty when it cannot be had in MAX_PATH characters.
std::wstring TempFolder();

// Reads a text value with RegGetValueW, which always terminates the text;
// `flags` choose the accepted types (RRF_RT_*) and whether REG_EXPAND_SZ is
// expanded. Returns the RegGetValueW status (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_UNSUPPORTED_TYPE, ...); `text` is set only on success.
LSTATUS ReadRegistryText(HKEY key, const wchar_t* subKey, const wchar_t* name, DWORD flags, std::wstring& text);

// For a program started from a medium, a download or the temporary-files
// folder, with administrator rights: DLLs are loaded from the system folder
// only, never from beside the executable or the current folder.
void RestrictDllSearchToSystem();

}  // namespace tarni::win
