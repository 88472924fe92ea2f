// A caller on a UTF-8 terminal: the title bar, the Top 5 lists and the board go
// through the UTF-8 line layer and show on his screen as on the sysop's.
#include <memory>
#include <string>

#include "game/screen.h"
#include "pc/shapers/line_options.h"
#include "pc/machine/machine.h"
#include "game/standings_screens.h"
#include "records_fixture.h"
#include "support/caller_screen.h"

namespace {

// Lends the test machine's caller line to a layer without handing it over.
class BorrowedLine : public pc::Line {
 public:
  explicit BorrowedLine(pc::Line& line) : line_(line) {}
  int ReadAvailable(uint8_t* buffer, int max) override { return line_.ReadAvailable(buffer, max); }
  void Write(uint8_t byte) override { line_.Write(byte); }
  bool CarrierDetect() override { return line_.CarrierDetect(); }
  bool ClearToSend() override { return line_.ClearToSend(); }

 private:
  pc::Line& line_;
};

class Utf8CallerTest : public RecordsTest {
 protected:
  Utf8CallerTest() : pcMachine(*pc::Machine::Installed()), callerLine(pcMachine.LineAt(pc::kCom1)) {
    pc::LineOptions options{{"utf8"}};
    layered = pc::WrapLine(std::make_unique<BorrowedLine>(*callerLine), options);
    pcMachine.AttachLine(pc::kCom1, layered.get());
  }
  ~Utf8CallerTest() override { pcMachine.AttachLine(pc::kCom1, callerLine); }

  // Every row of the output window reads the same on the caller's screen as on the sysop's.
  void ExpectCallerSeesTheLocalScreen() {
    CallerScreen screen;
    screen.FeedUtf8(machine.CallerReceived());
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen.Row(row), machine.Row(row)) << "row " << row;
  }

  pc::Machine& pcMachine;
  pc::Line* callerLine;
  std::unique_ptr<pc::Line> layered;
};

TEST_F(Utf8CallerTest, TitleBarTop5AndBoardShowAsTheSysopSeesThem) {
  StartRemote();
  WriteScoreFile(RecordBytes("ANN", 5, 1, 0, 400) + RecordBytes("JOHN DOE", 0, 3, 0, 60));
  machine.CallerTypes(" ", 1);
  ASSERT_FALSE(RunDoor([] {
    DrawTitleBar();
    ShowTop5();
  }));
  EXPECT_NE(machine.CallerReceived().find("░░░░░░░░░░▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓"), std::string::npos);
  ExpectCallerSeesTheLocalScreen();

  ASSERT_FALSE(RunDoor([] { DrawBoard(); }));
  EXPECT_NE(machine.CallerReceived().find("┌───────"), std::string::npos);
  ExpectCallerSeesTheLocalScreen();
}

}  // namespace
