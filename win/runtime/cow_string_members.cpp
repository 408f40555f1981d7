// The members of the old copy-on-write std::string that the C++ library's
// exception classes call (std::logic_error and the others keep their
// messages in it), made here so that the linker does not take the library's
// cow-string-inst.o with every member of that string: see
// string_members.cpp.
//
// This file alone is compiled for the old string ABI, where std::string is
// the copy-on-write string; nothing else of the programs uses it.
#define _GLIBCXX_USE_CXX11_ABI 0
#include <string>

template char* std::string::_S_construct(size_type, char, const std::allocator<char>&);
template std::string::_Rep* std::string::_Rep::_S_create(size_type, size_type, const std::allocator<char>&);
template char* std::string::_Rep::_M_clone(const std::allocator<char>&, size_type);
template void std::string::_Rep::_M_dispose(const std::allocator<char>&);
template void std::string::_Rep::_M_destroy(const std::allocator<char>&);
template std::string& std::string::assign(const std::string&);
template void std::string::swap(std::string&);
