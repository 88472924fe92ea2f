// Bytes through the shapers, read ahead of the UART, and the carrier watch.
#include "pc/shapers/line_stack.h"

#include <algorithm>

#include "pc/shapers/line_options.h"

namespace pc {
namespace {

constexpr int kReadChunk = 4096;
// Raw bytes taken from the endpoint in one read-ahead: a flood of bytes the
// shapers swallow (an endless subnegotiation) cannot hold the door in one poll.
constexpr size_t kMostRawPerReadAhead = 64 * 1024;

}  // namespace

LineStack::LineStack(std::unique_ptr<Line> endpoint, std::vector<std::unique_ptr<LineShaper>> shapers)
    : endpoint_(std::move(endpoint)), shapers_(std::move(shapers)) {
  for (size_t i = 0; i < shapers_.size(); ++i) {
    std::vector<uint8_t> opening;
    shapers_[i]->Open(opening);
    if (opening.empty()) continue;
    SendBelow(i, opening);
    endpoint_->Flush();
  }
}

int LineStack::ReadAvailable(uint8_t* buffer, int max) {
  if (max <= 0 || !CarrierDetect()) return 0;
  int n = static_cast<int>(std::min(inbound_.size(), static_cast<size_t>(max)));
  std::copy(inbound_.begin(), inbound_.begin() + n, buffer);
  inbound_.erase(inbound_.begin(), inbound_.begin() + n);
  return n;
}

// The door's bytes pass the shapers from the door's side down to the endpoint.
void LineStack::WriteRun(const uint8_t* bytes, size_t count) {
  if (watch_.HungUpBySignal()) return;  // the caller is gone: there is nowhere to send them
  if (shapers_.empty()) {
    endpoint_->WriteRun(bytes, count);
    return;
  }
  outgoing_.assign(bytes, bytes + count);
  SendBelow(shapers_.size(), outgoing_);
}

void LineStack::Flush() {
  if (!watch_.HungUpBySignal()) endpoint_->Flush();
}

// Takes what has arrived first, so that a hang-up behind it shows now.
bool LineStack::CarrierDetect() {
  ReadAhead();
  bool up = !watch_.HungUpBySignal() && endpoint_->CarrierDetect();
  if (!up) DropCarrier();
  lost_ = !up;
  return up;
}

LineFacts LineStack::Facts() const {
  LineFacts merged = endpoint_->Facts();
  for (const auto& shaper : shapers_) {
    for (const auto& [name, value] : shaper->Facts()) merged[name] = value;
  }
  return merged;
}

namespace {

// Where an option stands in the table; the table's size for none.
size_t TablePlace(const std::string& name) {
  const std::vector<LineOptionEntry>& table = LineOptionTable();
  for (size_t i = 0; i < table.size(); ++i)
    if (name == table[i].name) return i;
  return table.size();
}

}  // namespace

bool LineStack::TakeLineOption(const std::string& name) {
  const LineOptionEntry* entry = FindLineOption(name);
  if (!entry) return false;
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return true;
  names_.resize(shapers_.size());
  size_t at = 0;
  while (at < names_.size() && TablePlace(names_[at]) < TablePlace(name)) ++at;
  shapers_.insert(shapers_.begin() + static_cast<std::ptrdiff_t>(at), entry->make());
  names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(at), name);
  std::vector<uint8_t> opening;
  shapers_[at]->Open(opening);
  if (!opening.empty()) {
    SendBelow(at, opening);
    endpoint_->Flush();
  }
  return true;
}

void LineStack::ReadAhead() {
  uint8_t raw[kReadChunk];
  size_t taken = 0;
  while (taken < kMostRawPerReadAhead) {
    int n = endpoint_->ReadAvailable(raw, kReadChunk);
    if (n <= 0) return;
    taken += static_cast<size_t>(n);
    Shape(raw, static_cast<size_t>(n));
  }
}

// The endpoint's bytes pass the shapers from the endpoint's side up to the door;
// what a shaper must answer goes back down through the shapers beneath it and
// out at once, even while the door only reads.
void LineStack::Shape(const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> passing(bytes, bytes + count);
  for (size_t i = 0; i < shapers_.size() && !passing.empty(); ++i) {
    std::vector<uint8_t> toDoor, toFar;
    shapers_[i]->Receive(passing.data(), passing.size(), toDoor, toFar);
    if (!toFar.empty()) {
      SendBelow(i, toFar);
      endpoint_->Flush();
    }
    passing = std::move(toDoor);
  }
  size_t room = kReadAheadBytes - std::min(inbound_.size(), kReadAheadBytes);
  inbound_.insert(inbound_.end(), passing.begin(), passing.begin() + std::min(room, passing.size()));
}

// Sends bytes that leave shaper number `shaper` (shapers_.size() for the door)
// through every shaper nearer the endpoint, then to the endpoint. The buffers
// change places on the way, so both keep their room for the next byte.
void LineStack::SendBelow(size_t shaper, std::vector<uint8_t>& bytes) {
  for (size_t i = shaper; i-- > 0;) {
    sending_.clear();
    for (uint8_t b : bytes) shapers_[i]->Send(b, sending_);
    bytes.swap(sending_);
  }
  endpoint_->WriteRun(bytes.data(), bytes.size());
}

void LineStack::DropCarrier() { inbound_.clear(); }

}  // namespace pc
