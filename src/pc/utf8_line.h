// A line to a caller whose terminal speaks UTF-8: the door's CP437 bytes go out
// as UTF-8, the caller's UTF-8 comes in as CP437 (see utf8_codec.h).
#pragma once

#include <vector>

#include "pc/line_layer.h"
#include "pc/utf8_codec.h"

namespace pc {

class Utf8Line : public LineLayer {
 public:
  explicit Utf8Line(std::unique_ptr<Line> inner) : LineLayer(std::move(inner)) {}

  int ReadAvailable(uint8_t* buffer, int max) override;
  void Write(uint8_t byte) override;

 private:
  int TakeReady(uint8_t* buffer, int max);

  Utf8Decoder decoder_;
  std::vector<uint8_t> raw_;
  std::vector<uint8_t> ready_;  // decoded bytes the last read had no room for (at most one)
  std::vector<uint8_t> encoded_;
};

}  // namespace pc
