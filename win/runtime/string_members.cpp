// The members of std::string that the C++ library's own objects call, made
// here so that the linker does not take the library's string-inst.o.
//
// The library's exception classes (std::logic_error and the others, which
// every program links through operator new and std::vector) keep their
// messages in the library's own string types, and its objects call a few
// out-of-line members of std::string and of the old copy-on-write string.
// The library holds those members in two objects, each with every member of
// its string type (string-inst.o here, cow-string-inst.o for the old string
// in cow_string_members.cpp). On i686 the linker cannot drop an unused
// function of an object it takes: the DWARF unwind tables (.eh_frame) are
// kept whole and point at every function of their object. Taking the two
// objects put about 60 KiB of string code into each program that nothing
// calls (and, through the old string, std::random_device).
//
// These are the same members, instantiated from the same headers: explicit
// instantiations of single members, emitted as COMDAT like the library's, so
// the program behaves exactly as with the library's copies. If a later
// library calls a member that is not here, the linker takes the library's
// object again: the program is larger, never wrong. The list is the one the
// linker asks for (the map's "Archive member included" lines say which object
// was taken and why); docs/PERFORMANCE.md, section 4, has the figures.
//
// Linked as an object file into the three programs (target
// tarni_string_members), so that these definitions come before the library.
#include <string>

template std::string::pointer std::string::_M_create(size_type&, size_type);
template void std::string::_M_assign(const std::string&);
