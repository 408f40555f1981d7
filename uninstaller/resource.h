// Resource identifiers of Uninstall.exe.
#pragma once
#define IDI_UNINSTALL 1
