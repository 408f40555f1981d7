// Stand-in for the maker's map plug-in library Markolin.dll, put on an
// install medium built without the publisher's parts so that the medium is
// complete and the deployment can copy it. It exports nothing and does
// nothing: the map shell cannot use it as a plug-in.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
