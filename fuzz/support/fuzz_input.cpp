#include "support/fuzz_input.h"

namespace fuzz {

FuzzInput::FuzzInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  for (;;) {
    size_t at = rest.find(kPartSeparator);
    if (at == std::string_view::npos) break;
    parts_.push_back(rest.substr(0, at));
    rest.remove_prefix(at + kPartSeparator.size());
  }
  parts_.push_back(rest);
}

std::string_view FuzzInput::Part(size_t i) const { return i < parts_.size() ? parts_[i] : std::string_view(); }

}  // namespace fuzz
