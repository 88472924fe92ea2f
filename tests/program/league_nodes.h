// A league on one machine for the tools' tests: a hub (the coordinator too) and
// member boards in directories of their own, their file boxes joined as binkd
// would join them (or left for binkd to carry).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/door_process.h"
#include "support/temp_directory.h"

class LeagueNodes {
 public:
  // With direct boxes, a member's outbox is the hub's inbox of it and the other
  // way round; without, each side has boxes of its own for a mailer to carry.
  LeagueNodes(const std::vector<std::string>& tags, bool directBoxes = true);

  std::string Hub() const { return root.Path() + "/hub"; }
  std::string Board(const std::string& tag) const { return root.Path() + "/" + tag; }
  std::string Root() const { return root.Path(); }
  // The member's own boxes, as its ZORLEAG.CFG names them.
  std::string Outbox(const std::string& tag) const;
  std::string Inbox(const std::string& tag) const;
  // The hub's boxes of a member's link.
  std::string HubIn(const std::string& tag) const { return Hub() + "/boxes/" + tag + "/in"; }
  std::string HubOut(const std::string& tag) const { return Hub() + "/boxes/" + tag + "/out"; }
  std::string PublicKey(const std::string& tag) const { return keys_.at(tag); }
  std::string CoordinatorKey() const { return coordinator_; }

  // A board of its own directory: its key, its place in the hub's registry
  // (unsigned until "registry sign"), its ZORLEAG.CFG.
  void AddBoard(const std::string& tag, const std::string& address);
  // A door server Root()/name whose boards are members through one link (the
  // boxes given): ZORHOST.CFG, the screens, each board's key in BOARDS/TAG/ and
  // its place in the registry (unsigned), and the README's ZORLEAG.CFG of a door
  // server with this league's key, boards and boxes. Returns its directory.
  std::string AddServer(const std::string& name, const std::vector<std::string>& boards, const std::string& address,
                        const std::string& outbox, const std::string& inbox);

  // zorbella league --dir DIR --log DIR/league.log ARGS.
  PipedRun League(const std::string& dir, std::vector<std::string> args) const;
  // Every board sends, the hub relays, every board tosses.
  void Round();
  // The digest of a node's league (zorbella league status --json).
  std::string Digest(const std::string& dir) const;

  TempDirectory root;
  std::vector<std::string> tags;

 private:
  bool direct_;
  std::string coordinator_;
  std::map<std::string, std::string> keys_;
};

// The public key in hex that keygen printed.
std::string PrintedKey(const std::string& keygenOutput);

// One call on the door in doorDir through the real door on a pty: a whole game,
// then the league's Top 5 asked for and left. Returns the door's exit status (-1
// when the call could not be played); seen gets what the caller saw.
int PlayALeagueCall(const std::string& doorDir, const std::string& nodeDir, std::string& seen);

// One call on a door server in dir (its ZORHOST.CFG there) over a socket pair,
// as rlogin hands it over: the caller of the board tag plays a whole game, then
// asks for the league's Top 5 and leaves it. Returns the door's exit status (-1
// when the call could not be played); seen gets what the caller saw.
int PlayALeagueCallOnServer(const std::string& dir, const std::string& tag, const std::string& name, std::string& seen);
