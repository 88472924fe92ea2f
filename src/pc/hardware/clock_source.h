// Where the PC's date and time come from: the host clock in real runs, a virtual
// clock that only moves when told to in tests.
#pragma once

#include <cstdint>

namespace pc {

class ClockSource {
 public:
  virtual ~ClockSource() = default;

  // Microseconds since 1970-01-01 00:00:00 UTC.
  virtual int64_t NowMicros() const = 0;

  // Seconds to add to universal time to get local time at the given moment.
  virtual int32_t LocalOffsetAt(int64_t micros) const = 0;
};

// The host's real-time clock and time zone.
class HostClock : public ClockSource {
 public:
  int64_t NowMicros() const override;
  int32_t LocalOffsetAt(int64_t micros) const override;
};

// A clock that stands still until advanced; its zone is a fixed offset.
class VirtualClock : public ClockSource {
 public:
  int64_t NowMicros() const override { return now_; }
  int32_t LocalOffsetAt(int64_t) const override { return offset_; }

  void Set(int64_t micros) { now_ = micros; }
  void Advance(int64_t micros) { now_ += micros; }
  void SetOffset(int32_t seconds) { offset_ = seconds; }

 private:
  int64_t now_ = 0;
  int32_t offset_ = 0;
};

// Microseconds since 1970 of a date and time given as universal time.
int64_t MicrosFromCivil(int year, int month, int day, int hour, int minute, int second);

}  // namespace pc
