// A line layer that runs a pure byte shaper over the line it owns: incoming
// bytes go through the shaper's Receive, the door's bytes through its Send, and
// the shaper's facts are added to those of the line beneath. (A stop-gap that
// lets a LineShaper sit among the hand-written layers; a composed line that
// stacks shapers itself makes it unneeded.)
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "pc/line_layer.h"
#include "pc/line_shaper.h"

namespace pc {

class ShaperLayer : public LineLayer {
 public:
  // Sends the shaper's opening bytes on the inner line straight away.
  ShaperLayer(std::unique_ptr<Line> inner, std::unique_ptr<LineShaper> shaper)
      : LineLayer(std::move(inner)), shaper_(std::move(shaper)), beneath_(&Inner()) {
    std::vector<uint8_t> opening;
    shaper_->Open(opening);
    SendNow(opening);
  }

  // Hands over what an earlier read left first, then shapes raw bytes no more
  // than there is room for at a time. Bytes the shaper keeps to itself (a
  // handshake) do not count, so those are read on until the door gets some or
  // the line has no more for now.
  int ReadAvailable(uint8_t* buffer, int max) override {
    if (max <= 0) return 0;
    for (int round = 0; ready_.empty() && round < kMostRawReads; ++round) {
      raw_.resize(static_cast<size_t>(max));
      int n = Inner().ReadAvailable(raw_.data(), max);
      if (n <= 0) break;
      std::vector<uint8_t> toFar;
      shaper_->Receive(raw_.data(), static_cast<size_t>(n), ready_, toFar);
      SendNow(toFar);
      if (n < max) break;
    }
    int taken = std::min(max, static_cast<int>(ready_.size()));
    std::copy(ready_.begin(), ready_.begin() + taken, buffer);
    ready_.erase(ready_.begin(), ready_.begin() + taken);
    return taken;
  }

  void Write(uint8_t byte) override {
    std::vector<uint8_t> toFar;
    shaper_->Send(byte, toFar);
    WriteAll(toFar.data(), toFar.size());
  }

  // What the host loop asks of the line's output goes to the line beneath, so
  // that bytes held there go out while the door waits.
  void PushOut() override { beneath_->PushOut(); }
  bool HoldsOutput() const override { return beneath_->HoldsOutput(); }
  int OutputDescriptor() const override { return beneath_->OutputDescriptor(); }
  bool IsControllingTerminal() const override { return beneath_->IsControllingTerminal(); }

  LineFacts Facts() const override {
    LineFacts facts = LineLayer::Facts();
    for (const auto& [name, value] : shaper_->Facts()) facts[name] = value;
    return facts;
  }

 private:
  // Answers the shaper gives go out at once, even while the door only reads.
  void SendNow(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    WriteAll(bytes.data(), bytes.size());
    Inner().Flush();
  }

  static constexpr int kMostRawReads = 64;

  std::unique_ptr<LineShaper> shaper_;
  Line* beneath_;
  std::vector<uint8_t> raw_;
  std::vector<uint8_t> ready_;
};

}  // namespace pc
