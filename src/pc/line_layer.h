// A line that shapes the bytes of another line it owns: it forwards everything
// it does not change (carrier, CTS, speed, modem control, the descriptor to wait
// on, release) to the line beneath it.
#pragma once

#include <memory>
#include <utility>

#include "pc/line.h"

namespace pc {

class LineLayer : public Line {
 public:
  explicit LineLayer(std::unique_ptr<Line> inner) : inner_(std::move(inner)) {}

  int ReadAvailable(uint8_t* buffer, int max) override { return inner_->ReadAvailable(buffer, max); }
  void Write(uint8_t byte) override { inner_->Write(byte); }
  void Flush() override { inner_->Flush(); }
  bool CarrierDetect() override { return inner_->CarrierDetect(); }
  bool ClearToSend() override { return inner_->ClearToSend(); }
  void SetSpeed(int baud) override { inner_->SetSpeed(baud); }
  void SetModemControl(bool dtr, bool rts) override { inner_->SetModemControl(dtr, rts); }
  int WaitDescriptor() const override { return inner_->WaitDescriptor(); }
  void Release() override { inner_->Release(); }
  LineFacts Facts() const override { return inner_->Facts(); }

 protected:
  Line& Inner() { return *inner_; }

  // Sends bytes down in order.
  void WriteAll(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) inner_->Write(bytes[i]);
  }

 private:
  std::unique_ptr<Line> inner_;
};

}  // namespace pc
