// I/O ports: IN and OUT dispatched to the machine's devices.
#include "pc/hardware/ports.h"

#include "pc/hardware/board.h"

namespace pc {

uint8_t inp(uint16_t port) {
  Board& board = Board::Current();
  board.Enter(true);
  return board.In(port);
}

void outp(uint16_t port, uint8_t value) {
  Board& board = Board::Current();
  board.Enter(false);
  board.NoteActivity();
  board.Out(port, value);
}

}  // namespace pc
