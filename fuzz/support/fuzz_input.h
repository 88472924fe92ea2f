// The container of a fuzz input that lays out several files or streams: the
// parts are separated by a line "=====ZPART=====" (the LF before it belongs to
// the separator, so a part that should end with LF has one more). A missing part
// is empty. Seeds and crash files stay plain text that can be read and edited.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzz {

inline constexpr std::string_view kPartSeparator = "\n=====ZPART=====\n";

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size);
  // Part i (0-based), empty when the input has fewer parts.
  std::string_view Part(size_t i) const;

 private:
  std::vector<std::string_view> parts_;
};

}  // namespace fuzz
