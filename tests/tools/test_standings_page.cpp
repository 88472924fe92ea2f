// The standings page as a browser shows it: rendered by a real headless browser
// (Debian's chromium-headless-shell), both tables read back from the rendered
// document, and the file checked by tidy.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "door_calls.h"
#include "support/door_process.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

// The rows of the table with the given id in a document, each as its cells' text.
Table TableIn(const std::string& dom, const std::string& id) {
  Table rows;
  std::smatch table;
  if (!std::regex_search(dom, table, std::regex("<table id=\"" + id + "\"[^>]*>([\\s\\S]*?)</table>"))) return rows;
  std::string body = table[1];
  std::regex row("<tr>([\\s\\S]*?)</tr>");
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

class StandingsPage : public ::testing::Test {
 protected:
  StandingsPage() {
    WriteText(dir.Path() + "/ZORBELL.CFG", ".\r\nThe <Dice> & Bones BBS\r\n0\r\nNONE\r\nNONE\r\nZORBUL.HTM\r\n");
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
  TempDirectory profile;
  PipedRun browser = RunProgramWithPipes(
      "chromium-headless-shell", {"--no-sandbox", "--disable-gpu", "--user-data-dir=" + profile.Path(),
                                  "--window-size=390,844", "--dump-dom", "file://" + page});
  ASSERT_EQ(browser.status, 0) << "chromium-headless-shell (scripts/lib.sh installs it): " << browser.err;
  const std::string& dom = browser.out;
  const std::vector<std::string> header = {"Rank", "Name", "Won", "Lost", "Tied", "Win %", "High score"};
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
  EXPECT_EQ(dom.find("<script>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(dom, std::regex("Written <time>\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d</time>")));
}

TEST_F(StandingsPage, TidyFindsNoErrorsOrWarnings) {
  PipedRun tidy = RunProgramWithPipes("tidy", {"-errors", "-q", page});
  EXPECT_EQ(tidy.status, 0) << "tidy (scripts/lib.sh installs it): " << tidy.err;
  EXPECT_EQ(tidy.err, "");
}

TEST_F(StandingsPage, IsSelfContained) {
  std::string html = ReadText(page);
  for (const char* outside : {"<script", "<link", "src=", "http:", "https:", "@import", "url("})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">", 0), 0u);
}

}  // namespace
