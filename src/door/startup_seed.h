// The start-up seeding of the game's random generator, run by the door at the
// moment its session is known. The generator lives above the door, so the game
// hands its seeding function down before the door starts.
#pragma once

// The function the door runs to seed the generator (none: nothing is seeded).
void HandStartupSeeding(void (*seed)());

// Seeds the generator with the function handed down, if any.
void SeedAtStartup();
