// Resource identifiers of Installer.exe.
#pragma once

#define IDI_INSTALLER 1  // the program's icon: a globe under a magnifying glass
#define IDI_BROWSE 2     // the browse button's picture: an open folder with a bent arrow
