// Handing a port its handle through the installed receiver.
#include "pc/services/line_handle.h"

namespace pc {
namespace {

LineHandleReceiver* installed = nullptr;

}  // namespace

void InstallLineHandleReceiver(LineHandleReceiver* receiver) { installed = receiver; }

bool SerialLineAwaitsHandle(int port) { return installed && installed->AwaitsHandle(port); }

bool HandSerialLineHandle(int port, int32_t handle, std::string& error) {
  if (!SerialLineAwaitsHandle(port)) {
    error = "the port takes no handle";
    return false;
  }
  return installed->TakeHandle(port, handle, error);
}

}  // namespace pc
