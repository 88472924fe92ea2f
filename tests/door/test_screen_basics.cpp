// The screen basics of the door's console: numbers cut to their cells, whole rows
// cleared and the one-key answer.
#include <gtest/gtest.h>

#include <string>

#include "door/console/output.h"
#include "door/console/screen_basics.h"
#include "support/door_fixture.h"

namespace {

class ScreenBasicsTest : public DoorFixture {
 protected:
  ScreenBasicsTest() { StartLocal(); }

  std::string At(int row, int col, int length) const { return machine.Text(row, col, length); }
};

TEST(RightNum, AlignsRightAndKeepsTheLastDigits) {
  struct Case { int16_t value, width; const char* text; };
  for (Case c : {Case{5, 3, "  5"}, Case{0, 4, "   0"}, Case{250, 2, "50"}, Case{1234, 3, "234"},
                 Case{32767, 4, "2767"}, Case{-5, 3, " -5"}, Case{-123, 3, "123"}, Case{42, 0, ""}}) {
    EXPECT_EQ(RightNum(c.value, c.width), c.text) << c.value << " in " << c.width;
  }
}

TEST_F(ScreenBasicsTest, ClearRowsClearsWholeRows) {
  RunDoor([] {
    for (int16_t row = 2; row <= 5; ++row) DoorPrintAt(row, 1, std::string(79, 'q'));
    ClearRows(3, 4);
  });
  EXPECT_EQ(At(2, 1, 3), "qqq");
  EXPECT_EQ(machine.Row(3), std::string(80, ' '));
  EXPECT_EQ(machine.Row(4), std::string(80, ' '));
  EXPECT_EQ(At(5, 1, 3), "qqq");
}

TEST_F(ScreenBasicsTest, GetKeyReturnsOneUpperCaseLetterOrNothing) {
  machine.TypeKeys("y\r");
  machine.TypeKeys("\r");
  std::string first, second;
  RunDoor([&] {
    first = GetKey();
    second = GetKey();
  });
  EXPECT_EQ(first, "Y");
  EXPECT_EQ(second, "");
}

TEST_F(ScreenBasicsTest, GetKeyIgnoresWhatTheCallerTypedBeforeTheQuestion) {
  StartRemote();
  machine.CallerTypes("nnn\r");
  std::string answer;
  RunDoor([] { DoorPrintAt(17, 7, "drawing the screen"); });
  machine.CallerTypes("y\r", 1);
  RunDoor([&] { answer = GetKey(); });
  EXPECT_EQ(answer, "Y");
}

}  // namespace
