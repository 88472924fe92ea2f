// A serial port's line as one endpoint and its shapers. The endpoint (a
// descriptor, a serial device, a socket the door connected) owns every system
// call and every buffer; the shapers only transform bytes. This class is the
// only composition of the two. What the host loop needs (what the line holds,
// pushing it out, which descriptors to wait on, whether it is the controlling
// terminal) it asks Endpoint() itself, so no such answer passes through a
// forwarder; the UART's side (bytes, carrier, CTS, speed, modem control) is
// this class's. Watch() says whether SIGHUP is this line's hang-up.
//
// The stack reads ahead of the UART's pacing, holding at most kReadAheadBytes of
// the door's bytes (beyond that a flooding caller loses bytes, as on a wire), so
// a hang-up behind queued bytes shows at once: from then on the carrier is down
// and the queued bytes are dropped, never played as keys.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/line/line.h"
#include "pc/line/line_shaper.h"
#include "pc/line/watched_line.h"

namespace pc {

class LineStack final : public Line {
 public:
  static constexpr size_t kReadAheadBytes = 64 * 1024;

  // shapers[0] sits next to the endpoint, the last one next to the door. Each
  // shaper's opening bytes go out at once.
  LineStack(std::unique_ptr<Line> endpoint, std::vector<std::unique_ptr<LineShaper>> shapers);

  int ReadAvailable(uint8_t* buffer, int max) override;
  void Write(uint8_t byte) override { WriteRun(&byte, 1); }
  void WriteRun(const uint8_t* bytes, size_t count) override;
  void Flush() override;
  bool CarrierDetect() override;
  // A read looks at the carrier first (CarrierDetect): what it found stands.
  bool CarrierAsJustSeen() override { return CarrierAsLastSeen(); }
  // The carrier as the last look found it, without a new look.
  bool CarrierAsLastSeen() const { return !lost_ && !watch_.HungUpBySignal(); }
  bool ClearToSend() override { return endpoint_->ClearToSend(); }
  void SetSpeed(int baud) override { endpoint_->SetSpeed(baud); }
  void SetModemControl(bool dtr, bool rts) override { endpoint_->SetModemControl(dtr, rts); }
  void Release() override { endpoint_->Release(); }
  bool HoldsInput() const override { return !inbound_.empty(); }
  LineFacts Facts() const override;
  // Stacks the option's shaper at its place in the table's order; one that is
  // on already stays as it is.
  bool TakeLineOption(const std::string& name) override;

  // The line options the shapers stand for, one name each, in their order.
  void NameShapers(std::vector<std::string> names) { names_ = std::move(names); }

  // Whether the stack takes more bytes from the endpoint: while the caller is
  // there. The host waits on the descriptor only then.
  bool WantsInput() const { return !lost_; }

  Line& Endpoint() { return *endpoint_; }
  const Line& Endpoint() const { return *endpoint_; }
  WatchedLine& Watch() { return watch_; }
  const WatchedLine& Watch() const { return watch_; }

 private:
  void ReadAhead();
  void Shape(const uint8_t* bytes, size_t count);
  void SendBelow(size_t shaper, std::vector<uint8_t>& bytes);
  void DropCarrier();

  std::unique_ptr<Line> endpoint_;
  std::vector<std::unique_ptr<LineShaper>> shapers_;
  std::vector<std::string> names_;  // the option of each shaper, when named
  WatchedLine watch_;
  std::deque<uint8_t> inbound_;  // the door's bytes, read ahead of the UART
  bool lost_ = false;
  std::vector<uint8_t> sending_;
  std::vector<uint8_t> outgoing_;  // the door's bytes on their way down, their room kept
};

}  // namespace pc
