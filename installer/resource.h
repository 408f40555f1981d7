// Resource identifiers of Installer.exe.
#pragma once

#define IDI_INSTALLER 1  // the program's icon: a globe under a magnifying glass
#define IDI_BROWSE 2     // the browse button's picture: an open folder with a bent arrow
// The medium's payload list: a reserve of fixed size that the sealing step
// fills when the medium is assembled (tarni/installer/payload.h).
#define IDR_PAYLOAD_LIST 100
