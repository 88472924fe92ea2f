// The console a door without a terminal serves on a Unix socket: one sysop
// attached with the door's keyboard, any number watching, and short list
// requests. Screens go out when video memory changed (as the local draw is
// coalesced); the attached sysop's keys go into the keyboard buffer as if typed
// at the PC; F5 runs the shell on the attached terminal through a pty. With
// nobody connected it costs only the listening descriptor in the poll set.
#pragma once

#include <poll.h>

#include <cstddef>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "pc/services/console_service.h"
#include "pc/host/console_wire.h"
#include "pc/host/program_words.h"
#include "pc/hardware/key_buffer.h"
#include "pc/hardware/video_memory.h"

namespace pc {

class ConsoleServer {
 public:
  // Serves node's console in directory (see host_console_directory.h); nullptr
  // with the reason when it cannot. video is the screen it shows; words name the
  // program to a sysop whose attach command speaks another wire version.
  static std::unique_ptr<ConsoleServer> Start(const std::string& directory, int node,
                                              const VideoMemory& video, const ProgramWords& words,
                                              std::string& reason);
  ~ConsoleServer();
  ConsoleServer(const ConsoleServer&) = delete;
  ConsoleServer& operator=(const ConsoleServer&) = delete;

  const std::string& SocketPath() const { return path_; }

  // The descriptors to sleep on, appended to fds; TakePollResults gets back the
  // same entries after the poll.
  void AddToPoll(std::vector<pollfd>& fds) const;
  void TakePollResults(const pollfd* fds, size_t count);

  // At pump points: takes new connections and what the sysops sent, puts the
  // attached sysop's keys into keys while it has room, and sends what waits.
  void Feed(KeyBuffer& keys);

  // The screen changed: every viewer gets it (the latest one only, when a viewer
  // has not taken the one before yet).
  void ShowScreen();

  bool Attached() const;

  // The door's latest facts about the call; a list waiting for them is answered.
  void SetCallFacts(const ConsoleCallFacts& facts);
  // A list waits for the door's next facts: a sleep ends within kListingWaitMs,
  // when it is answered with the facts there are.
  bool ListingWaits() const;
  static constexpr int kListingWaitMs = 100;
  std::vector<ConsoleEvent> TakeEvents();

  // Runs the sysop's shell on the attached terminal and waits until it ends, or
  // until the sysop detaches (the shell is then hung up).
  void RunShell();

 private:
  struct Client {
    int fd = -1;
    bool greeted = false;
    ConsoleRole role = ConsoleRole::kList;
    std::string in;
    std::string out;
    bool frameWanted = false;
    bool listingWanted = false;  // a list asked, answered with the door's next facts
    std::chrono::steady_clock::time_point listingAsked{};
    bool closing = false;  // dropped once its output is sent
    bool gone = false;
  };

  ConsoleServer(int listener, std::string path, int node, const VideoMemory& video, const ProgramWords& words);

  void Accept();
  bool PeerMayAttach(int fd) const;
  void Refuse(Client& client, const std::string& why);
  void Read(Client& client);
  void Handle(Client& client, WireType type, const std::string& payload);
  void Greet(Client& client, const std::string& payload);
  void TakeKey(const std::string& payload);
  // Keeps the attached terminal's size from a window-size message.
  void TakeWindowSize(const std::string& payload);
  void PushKeys(KeyBuffer& keys);
  void Flush(Client& client);
  void FlushAll();
  void Drop(Client& client);
  void Note(ConsoleEventKind kind);
  void RemoveGone();
  std::string Frame() const;
  std::string ListingMessage() const;
  // Answers the lists asked before `asked` (every one: the facts are fresh).
  void AnswerListings(std::chrono::steady_clock::time_point asked);
  Client* Console() const;

  int listener_;
  std::string path_;
  int node_;
  const VideoMemory& video_;
  ProgramWords words_;
  bool listenerReady_ = false;
  std::vector<std::unique_ptr<Client>> clients_;
  std::deque<uint16_t> keys_;  // from the attached sysop, not yet in the keyboard buffer
  std::vector<ConsoleEvent> events_;
  ConsoleCallFacts facts_;
  unsigned short rows_ = 25, cols_ = 80;  // the attached terminal's size
};

}  // namespace pc
