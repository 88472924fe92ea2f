// The BIOS keyboard buffer: keys waiting to be read, oldest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc {

class KeyBuffer {
 public:
  // The BIOS buffer holds 15 keys; a key pressed beyond that is lost (with a beep
  // on a real PC), so the machine only takes keys from its sources while there is room.
  static constexpr size_t kCapacity = 15;

  bool HasRoom() const { return keys_.size() < kCapacity; }
  bool Empty() const { return keys_.empty(); }
  size_t Size() const { return keys_.size(); }
  void Push(uint16_t key) {
    if (HasRoom()) keys_.push_back(key);
  }
  uint16_t Front() const { return keys_.empty() ? 0 : keys_.front(); }
  uint16_t Pop() {
    uint16_t key = Front();
    if (!keys_.empty()) keys_.pop_front();
    return key;
  }
  void Clear() { keys_.clear(); }

 private:
  std::deque<uint16_t> keys_;
};

}  // namespace pc
