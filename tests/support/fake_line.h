// FakeLine: a pc::Line endpoint for testing line stacks. The test queues what the caller
// sends as chunks (each read hands over at most one chunk, as one read() would),
// and reads back every byte written, with a mark where each Flush came.
//
// Example:
//   auto fake = std::make_unique<FakeLine>();
//   FakeLine& caller = *fake;
//   caller.Arrive("y\r");
//   auto line = pc::WrapLine(std::move(fake), pc::LineOptions{{"telnet"}});
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "pc/line/line.h"

class FakeLine : public pc::Line {
 public:
  // Bytes that arrive in one piece.
  void Arrive(std::string_view chunk) { chunks_.emplace_back(chunk); }

  int ReadAvailable(uint8_t* buffer, int max) override {
    if (chunks_.empty() || max <= 0) return 0;
    std::string& chunk = chunks_.front();
    int n = std::min(max, static_cast<int>(chunk.size()));
    std::copy(chunk.begin(), chunk.begin() + n, buffer);
    chunk.erase(0, n);
    if (chunk.empty()) chunks_.pop_front();
    return n;
  }
  void Write(uint8_t byte) override {
    sent.push_back(static_cast<char>(byte));
    unflushed.push_back(static_cast<char>(byte));
  }
  void Flush() override {
    ++flushes;
    unflushed.clear();
  }
  bool CarrierDetect() override { return carrier; }
  bool ClearToSend() override { return clearToSend; }
  void SetSpeed(int baud) override { speed = baud; }
  void SetModemControl(bool dtr, bool rts) override {
    dtrOn = dtr;
    rtsOn = rts;
  }
  int WaitDescriptor() const override { return descriptor; }
  void Release() override { ++releases; }

  bool Drained() const { return chunks_.empty(); }

  std::string sent;       // every byte written, in order
  std::string unflushed;  // bytes written since the last Flush
  int flushes = 0;
  bool carrier = true;
  bool clearToSend = true;
  int speed = 0;
  bool dtrOn = false;
  bool rtsOn = false;
  int descriptor = 7;
  int releases = 0;

 private:
  std::deque<std::string> chunks_;
};
