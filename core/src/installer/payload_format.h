// The payload reserve's text, shared by its reader (payload.cpp) and its
// writer (payload_seal.cpp, which only the sealing step links).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tarni/installer/payload.h"

namespace tarni::installer::payload_format {

inline constexpr std::string_view kEnd = "end";

inline bool IsHexDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

inline std::optional<std::uint64_t> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

inline std::string Header(std::size_t size) {
  return std::string(kPayloadHeaderWords) + " " + std::to_string(size) + "\n";
}

// The reserve's size as its header at the start of `bytes` states it.
inline std::optional<std::size_t> HeaderSize(std::string_view bytes) {
  const std::string words = std::string(kPayloadHeaderWords) + " ";
  if (bytes.substr(0, words.size()) != words) return std::nullopt;
  const std::size_t end = bytes.find('\n', words.size());
  if (end == std::string_view::npos || end - words.size() > 6) return std::nullopt;
  const auto size = Decimal(bytes.substr(words.size(), end - words.size()));
  if (!size || *size <= end) return std::nullopt;
  return static_cast<std::size_t>(*size);
}

}  // namespace tarni::installer::payload_format
