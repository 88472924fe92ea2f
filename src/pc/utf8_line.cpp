// UTF-8 over a line.
#include "pc/utf8_line.h"

#include <algorithm>

namespace pc {

// Hands over what an earlier read left first, then decodes as many raw bytes as
// there is room for. A broken sequence can make one raw byte give two, so at
// most one byte is kept for the next call.
int Utf8Line::ReadAvailable(uint8_t* buffer, int max) {
  int n = TakeReady(buffer, max);
  if (n >= max) return n;
  raw_.resize(static_cast<size_t>(max - n));
  int got = Inner().ReadAvailable(raw_.data(), max - n);
  for (int i = 0; i < got; ++i) decoder_.Take(raw_[i], ready_);
  return n + TakeReady(buffer + n, max - n);
}

void Utf8Line::Write(uint8_t byte) {
  encoded_.clear();
  AppendUtf8OfCp437(byte, encoded_);
  WriteAll(encoded_.data(), encoded_.size());
}

int Utf8Line::TakeReady(uint8_t* buffer, int max) {
  int n = std::min(static_cast<int>(ready_.size()), std::max(max, 0));
  std::copy(ready_.begin(), ready_.begin() + n, buffer);
  ready_.erase(ready_.begin(), ready_.begin() + n);
  return n;
}

}  // namespace pc
