// Reading a port's line facts from the installed machine.
#include "pc/services/line_facts.h"

#include "pc/hardware/board.h"

namespace pc {

LineFacts SerialLineFacts(int port) {
  if (port < 0 || port >= kComPorts) return {};
  Line* line = Board::Current().LineAt(static_cast<ComPort>(port));
  return line ? line->Facts() : LineFacts{};
}

std::string SerialLineError(int port) {
  if (port < 0 || port >= kComPorts) return "";
  return Board::Current().LineError(static_cast<ComPort>(port));
}

bool SerialLineHungUp() { return Board::Current().AnyCarrierWentDown(); }

bool TurnOnLineOption(int port, const std::string& option) {
  if (port < 0 || port >= kComPorts) return false;
  Line* line = Board::Current().LineAt(static_cast<ComPort>(port));
  return line && line->TakeLineOption(option);
}

}  // namespace pc
