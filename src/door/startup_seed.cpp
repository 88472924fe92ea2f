// The seeding function handed down by the game, kept until the door starts.
#include "door/startup_seed.h"

namespace {

void (*startupSeed)() = nullptr;

}  // namespace

void HandStartupSeeding(void (*seed)()) { startupSeed = seed; }

void SeedAtStartup() {
  if (startupSeed != nullptr) startupSeed();
}
