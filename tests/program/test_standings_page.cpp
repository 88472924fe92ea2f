// The standings page as a browser shows it: rendered by a real headless browser
// (Debian's chromium-headless-shell), both tables read back from the rendered
// document, and the file checked by tidy.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "door_calls.h"
#include "support/door_process.h"
#include "support/installed_programs.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// The rows of the table with the given id in a document, each as its cells' text.
Table TableIn(const std::string& dom, const std::string& id) {
  Table rows;
  std::smatch table;
  // The lazy [\s\S]*? stops at the first closing tag and, unlike a dot, runs across line breaks.
  // The id must be the tag's first attribute. When nothing matches, the result is an empty table,
  // which no expected table equals.
  if (!std::regex_search(dom, table, std::regex("<table id=\"" + id + "\"[^>]*>([\\s\\S]*?)</table>"))) return rows;
  // A named copy, because the regex iterators below point into the string they search and into the
  // regex, so both must outlive the loop.
  std::string body = table[1];
  std::regex row("<tr>([\\s\\S]*?)</tr>");
  // Header cells count too, so row 0 of a result is the header. This pattern would also match a
  // <thead> tag, which is why it is applied only to the inside of a row.
  std::regex cell("<t[dh][^>]*>([\\s\\S]*?)</t[dh]>");
  for (auto r = std::sregex_iterator(body.begin(), body.end(), row); r != std::sregex_iterator(); ++r) {
    std::string cells = (*r)[1];
    std::vector<std::string> texts;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c)
      texts.push_back((*c)[1]);
    rows.push_back(texts);
  }
  return rows;
}

// Each test gets a fresh directory with a configuration and three players, from which the program
// writes the page before the test body starts. A failed run is recorded with EXPECT, since ASSERT
// cannot be used in a constructor, so the body still runs.
class StandingsPage : public ::testing::Test {
 protected:
  StandingsPage() {
    WriteText(dir.Path() + "/ZORBELL.CFG", ".\r\nThe <Dice> & Bones BBS\r\n0\r\nNONE\r\nNONE\r\nZORBUL.HTM\r\n");
    // Wins, losses, ties and high score are chosen so that the two lists come out in opposite
    // orders. The names carry markup, an ampersand and the CP437 byte 0x90 (É), to test escaping
    // and conversion to UTF-8.
    WriteText(dir.Path() + "/ZORSCORE.DAT",
              ScoreRecord("JOHN DOE", 3, 1, 0, 250) + ScoreRecord("<script>x</script>", 1, 2, 1, 310) +
                  ScoreRecord("JOS\x90 & CO", 5, 0, 0, 100));
    PipedRun run = RunWithPipes({"scores", "--dir", dir.Path(), "bulletins"});
    EXPECT_EQ(run.status, 0) << run.err;
    page = dir.Path() + "/ZORBUL.HTM";
  }

  TempDirectory dir;
  std::string page;
};

TEST_F(StandingsPage, AHeadlessBrowserRendersBothTablesOnAPhoneSizedScreen) {
  SKIP_UNLESS_INSTALLED("chromium-headless-shell", "chromium-headless-shell");
  // A profile of its own keeps the browser from sharing state with another run.
  TempDirectory profile;
  PipedRun browser = RunProgramWithPipes(
      "chromium-headless-shell", {"--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.Path(),
                                  "--window-size=390,844", "--dump-dom", "file://" + page});
  ASSERT_EQ(browser.status, 0) << "chromium-headless-shell (scripts/lib.sh installs it): " << browser.err;
  const std::string& dom = browser.out;
  const std::vector<std::string> header = {"Rank", "Name", "Won", "Lost", "Tied", "Win %", "High score"};
  // The percentage is wins over all games, ties included: 1 of 1+2+1 gives .250, 3 of 4 gives
  // .750. The entities stay in the expected text because the browser escapes them again when it
  // writes the document out.
  const Table byScore = {header,
                         {"1", "&lt;script&gt;x&lt;/script&gt;", "1", "2", "1", ".250", "310"},
                         {"2", "JOHN DOE", "3", "1", "0", ".750", "250"},
                         {"3", "JOSÉ &amp; CO", "5", "0", "0", "1.000", "100"}};
  const Table byPct = {header,
                       {"1", "JOSÉ &amp; CO", "5", "0", "0", "1.000", "100"},
                       {"2", "JOHN DOE", "3", "1", "0", ".750", "250"},
                       {"3", "&lt;script&gt;x&lt;/script&gt;", "1", "2", "1", ".250", "310"}};
  EXPECT_EQ(TableIn(dom, "hiscores"), byScore) << dom;
  EXPECT_EQ(TableIn(dom, "percentages"), byPct) << dom;
  EXPECT_NE(dom.find("The &lt;Dice&gt; &amp; Bones BBS"), std::string::npos);
  EXPECT_NE(dom.find("name=\"viewport\" content=\"width=device-width, initial-scale=1\""), std::string::npos);
  // Had the player's name gone out unescaped, the browser would have made a real script element of
  // it and the dump would show its tag.
  EXPECT_EQ(dom.find("<script>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(dom, std::regex("Written <time>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d UTC</time>")))
      << "the time of writing names its zone (the test runs in UTC)";
}

// What the browser lays out at a phone's 360 px: measured by a script added to a
// copy of the page (the page itself has none).
std::string LayoutAt360(const std::string& page, const std::string& dir) {
  std::string html = ReadText(page);
  // The script reports through a <pre> added to the document, so that --dump-dom prints its
  // findings. A cell counts as cut if it ends more than half a pixel past the window's right edge
  // or its content is wider than itself.
  const std::string measure =
      "<script>window.onload=function(){var w=document.documentElement.clientWidth,r=[];"
      "r.push('page '+(document.documentElement.scrollWidth<=w?'fits':'overflows'));"
      "document.querySelectorAll('td').forEach(function(c){var b=c.getBoundingClientRect();"
      "if(b.right>w+0.5||c.scrollWidth>c.clientWidth)r.push('cut: '+c.textContent);});"
      "var p=document.createElement('pre');p.id='layout';p.textContent=r.join('\\n');"
      "document.body.appendChild(p);};</script>";
  // It goes in before the closing body tag; a page without that tag makes insert throw
  // std::out_of_range.
  html.insert(html.find("</body>"), measure);
  WriteText(dir + "/measured.html", html);
  TempDirectory profile;
  PipedRun browser = RunProgramWithPipes(
      "chromium-headless-shell", {"--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.Path(),
                                  "--window-size=360,800", "--dump-dom", "file://" + dir + "/measured.html"});
  EXPECT_EQ(browser.status, 0) << browser.err;
  std::smatch layout;
  // An empty result means the script left no report, and it cannot pass for "page fits".
  if (!std::regex_search(browser.out, layout, std::regex("<pre id=\"layout\">([\\s\\S]*?)</pre>"))) return "";
  return layout[1];
}

TEST(StandingsPageOnAPhone, LongNamesWrapAndEveryNumberStaysVisibleAt360Pixels) {
  SKIP_UNLESS_INSTALLED("chromium-headless-shell", "chromium-headless-shell");
  TempDirectory dir;
  WriteText(dir.Path() + "/ZORBELL.CFG", ".\r\nA Board\r\n0\r\nNONE\r\nNONE\r\nZORBUL.HTM\r\n");
  // The widest case: long names, one of them without a space or hyphen to break at, beside numbers
  // of four and five digits.
  WriteText(dir.Path() + "/ZORSCORE.DAT", ScoreRecord("MAXIMILIAN ALEXANDER-SMYT", 32000, 12000, 9999, 9999) +
                                              ScoreRecord("WWWWWWWWWWWWWWWWWWWWWWWWW", 1234, 5678, 910, 8888) +
                                              ScoreRecord("SHORT", 1, 0, 0, 10));
  ASSERT_EQ(RunWithPipes({"scores", "--dir", dir.Path(), "bulletins"}).status, 0);
  // Comparing the whole report also rules out any "cut:" line after the first.
  EXPECT_EQ(LayoutAt360(dir.Path() + "/ZORBUL.HTM", dir.Path()), "page fits");
}

// Ties count as games played: 3 wins in 3+0+2 games give .600, behind 3 in 4 at .750. Leaving ties
// out would give 1.000 and put TIES A LOT first, as would ordering by high score. The file is read
// directly, so no browser is needed.
TEST(StandingsPageOnAPhone, ItsWinPercentageIsTheRatioItsListIsOrderedBy) {
  TempDirectory dir;
  WriteText(dir.Path() + "/ZORBELL.CFG", ".\r\nA Board\r\n0\r\nNONE\r\nNONE\r\nZORBUL.HTM\r\n");
  WriteText(dir.Path() + "/ZORSCORE.DAT", ScoreRecord("TIES A LOT", 3, 0, 2, 100) +
                                              ScoreRecord("LOSES ONCE", 3, 1, 0, 90) +
                                              ScoreRecord("HALF", 1, 1, 0, 80));
  ASSERT_EQ(RunWithPipes({"scores", "--dir", dir.Path(), "bulletins"}).status, 0);
  Table byPct = TableIn(ReadText(dir.Path() + "/ZORBUL.HTM"), "percentages");
  // The header and three players; ASSERT, because the lines below index into the rows.
  ASSERT_EQ(byPct.size(), 4u);
  EXPECT_EQ(byPct[1][1], "LOSES ONCE");
  EXPECT_EQ(byPct[1][5], ".750");
  EXPECT_EQ(byPct[2][1], "TIES A LOT");
  EXPECT_EQ(byPct[2][5], ".600") << "the door's screens show 1.000 here";
  EXPECT_EQ(byPct[3][5], ".500");
}

TEST_F(StandingsPage, TidyFindsNoErrorsOrWarnings) {
  SKIP_UNLESS_INSTALLED("tidy", "tidy");
  PipedRun tidy = RunProgramWithPipes("tidy", {"-errors", "-q", page});
  // tidy exits with 1 for warnings and 2 for errors, so 0 means neither.
  EXPECT_EQ(tidy.status, 0) << "tidy (scripts/lib.sh installs it): " << tidy.err;
  EXPECT_EQ(tidy.err, "");
}

TEST_F(StandingsPage, IsSelfContained) {
  std::string html = ReadText(page);
  // A plain search of the whole file, so these strings may not appear even in visible text. The
  // player named with a script tag does not trip it, because his "<" is written as an entity.
  for (const char* outside : {"<script", "<link", "src=", "http:", "https:", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  // rfind from position 0 tests only the start of the file: nothing, not even a blank line, may
  // precede the doctype.
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
}

}  // namespace
