// The handler that ends a program when an exception escapes everything.
//
// The three programs catch every error at their window procedures and entry
// points; this handler runs only if one still escapes. libstdc++'s default
// handler prints the exception's demangled type on the standard error stream
// (which a windowed program does not have) and then aborts; linking it pulls
// the whole C++ demangler into the executable (about 45 KiB). This one aborts
// at once, so the program ends exactly as before, without the demangler.
//
// It must be linked as an object file, not from an archive: the linker then
// takes this definition instead of the library's (target tarni_terminate).
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
