// The shipped welcome and rules screens, shown as the session flow shows them:
// the welcome leaves the title panel's places free, the rules fit between the
// title bar and the press-any-key line without scrolling.
#include <gtest/gtest.h>

#include <string>

#include "door/console/output.h"
#include "door/session.h"
#include "door/show_file.h"
#include "game/screen.h"
#include "game_fixture.h"
#include "support/text_files.h"

namespace {

std::string Shipped(const std::string& name) { return ReadText(std::string(ZORBELLA_SCREENS) + "/" + name); }

class ScreenFiles : public GameFixture, public ::testing::WithParamInterface<bool> {
 protected:
  ScreenFiles() {
    for (const char* name : {"ZORWELC", "ZORWELCG", "INSTRUC", "INSTRUCG"}) {
      std::string bytes = Shipped(name);
      EXPECT_FALSE(bytes.empty()) << name;
      machine.WriteFile(name, bytes);
    }
    DoorSession.AnsiMode = GetParam() ? 1 : 0;
  }
};

TEST_P(ScreenFiles, TheWelcomeLeavesTheTitlePanelFree) {
  EXPECT_FALSE(RunDoor([] {
    DoorCls();
    ShowFile("ZORWELC");
  }));
  EXPECT_NE(machine.Row(5).find('\xdb'), std::string::npos) << "the name in block letters";
  EXPECT_EQ(At(16, 19, 60), std::string(60, ' '));
  for (int row = 17; row <= 18; ++row) {
    EXPECT_EQ(At(row, 5, 33), std::string(33, ' ')) << row;
    EXPECT_EQ(At(row, 43, 33), std::string(33, ' ')) << row;
  }
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_LE(row, 22);
  EXPECT_EQ(machine.Row(22), std::string(80, ' '));
}

TEST_P(ScreenFiles, TheRulesFitUnderTheTitleBarAndCoverTheFirstVisitNotice) {
  EXPECT_FALSE(RunDoor([] {
    DoorCls();
    DrawTitleBar();
    DoorPrintAt(3, 1, "This is your first visit to ZORBELLA!!!");
    DoorLocate(2, 1);
    ShowFile("INSTRUC");
  }));
  EXPECT_EQ(At(1, 35, 10), " ZORBELLA ");
  EXPECT_EQ(machine.Row(3).find("first visit"), std::string::npos);
  std::string all;
  for (int r = 1; r <= 23; ++r) all += machine.Row(r);
  for (const char* word : {"BUST", "BONUS", "DOUBLE", "CHANGE", "Y roll again", "N stop", "D double",
                           "C dice colours", "R redraw", "Q quit"}) {
    EXPECT_NE(all.find(word), std::string::npos) << word;
  }
  int row = 0, col = 0;
  machine.Cursor(row, col);
  EXPECT_LE(row, 22) << "no room left for the press-any-key line";
}

INSTANTIATE_TEST_SUITE_P(PlainAndColour, ScreenFiles, ::testing::Bool());

}  // namespace
