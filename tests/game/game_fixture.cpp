#include "game_fixture.h"

#include "door/session.h"
#include "game/random_draw.h"
#include "game/round.h"
#include "game/turns.h"
#include "game/zorbella.h"
#include "pc/services/program.h"

namespace {

std::deque<int> script;
std::vector<std::pair<int, int>> asked;

int16_t ScriptedDraw(int16_t lo, int16_t hi) {
  asked.emplace_back(lo, hi);
  if (script.empty()) {
    ADD_FAILURE() << "no scripted draw left for GetRand(" << lo << ", " << hi << ")";
    pc::EndProgram(99);
  }
  int value = script.front();
  script.pop_front();
  EXPECT_GE(value, lo) << "scripted draw outside GetRand(" << lo << ", " << hi << ")";
  EXPECT_LE(value, hi) << "scripted draw outside GetRand(" << lo << ", " << hi << ")";
  return static_cast<int16_t>(value);
}

}  // namespace

GameFixture::GameFixture() {
  ResetGameState();
  script.clear();
  asked.clear();
  GetRandSource = ScriptedDraw;
  StartLocal();
  DoorSession.MinutesLeft = 60;
  displayName = "Test Caller";
}

bool GameFixture::PlayTurnOfCaller(int16_t round) {
  GameState.round = round;
  bool played = false;
  EXPECT_FALSE(RunDoor([&] { played = PlayCallerTurn(); })) << "the caller's turn ended the program";
  return played;
}

void GameFixture::PlayTurnOfComputer(int16_t round) {
  GameState.round = round;
  GameState.row = static_cast<int16_t>(round + 4);
  EXPECT_FALSE(RunDoor([] { PlayComputerTurn(); })) << "High Roller's turn ended the program";
}

GameFixture::~GameFixture() { GetRandSource = nullptr; }

void GameFixture::Roll(int die1, int die2) {
  script.push_back(die1);
  script.push_back(die2);
}

void GameFixture::Draw(int value) { script.push_back(value); }

const std::vector<std::pair<int, int>>& GameFixture::DrawsAsked() const { return asked; }

bool GameFixture::ScriptUsedUp() const { return script.empty(); }

void GameFixture::Answer(const std::string& answers, double at) {
  for (char ch : answers) machine.TypeKeys(std::string(1, ch) + "\r", at);
}
