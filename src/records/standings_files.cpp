// The standings files of a call, from one read of its score file.
#include "records/standings_files.h"

#include "records/board_files.h"
#include "records/bulletins.h"
#include "records/standings_model.h"
#include "records/standings_page.h"

namespace {

bool Named(const std::string& path) { return path != kNoStandingsFile; }

}  // namespace

StandingsPaths BoardStandingsPaths(const std::string& boardDirectory) {
  return {BoardPlainBulletin(boardDirectory), BoardAnsiBulletin(boardDirectory), BoardStandingsPage(boardDirectory)};
}

void WriteStandingsFiles(const ScoreFile& file, const StandingsPaths& paths, const std::string& boardName) {
  if (!Named(paths.PlainBulletin) && !Named(paths.AnsiBulletin) && !Named(paths.StandingsPage)) return;
  Standings standings = Standings::Load(file);
  if (Named(paths.PlainBulletin)) WritePlainBulletin(paths.PlainBulletin, standings);
  if (Named(paths.AnsiBulletin)) WriteAnsiBulletin(paths.AnsiBulletin, standings);
  if (Named(paths.StandingsPage)) WriteStandingsPage(paths.StandingsPage, boardName, standings);
}
