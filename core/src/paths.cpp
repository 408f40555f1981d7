// Windows paths as texts.
#include "tarni/paths.h"

#include <algorithm>

namespace tarni {
namespace {

// Folds A to Z only; bytes of other letters stay as they are, so SamePath compares Cyrillic names
// with regard to case.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string FileNamePart(std::string_view path) {
  // The colon counts too, so "C:a.txt" gives "a.txt". A path ending in a separator gives an empty
  // name.
  const std::size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Keeps the separator, so this and FileNamePart joined give the path back.
std::string FolderPart(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

// Compares texts only: a slash and a backslash differ.
bool SamePath(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace tarni
