// The carrier watch of a line stack: whether the process's SIGHUP is this
// line's hang-up. It is when the line is the controlling terminal or there is
// no sysop terminal for the signal to belong to (the host environment decides);
// otherwise SIGHUP says the sysop's terminal went away.
#pragma once

namespace pc {

class WatchedLine {
 public:
  // Whether SIGHUP is this line's hang-up (the default) or someone else's.
  void SetHangupSignalDropsCarrier(bool drops) { hangupDropsCarrier_ = drops; }
  bool HangupSignalDropsCarrier() const { return hangupDropsCarrier_; }

  // True once the process has had SIGHUP and that signal is this line's hang-up.
  bool HungUpBySignal() const;

 private:
  bool hangupDropsCarrier_ = true;
};

}  // namespace pc
