// The call log's lines, built from the session and written in one append each,
// so that nodes ending at once never mix their lines.
#include "door/call_log.h"

#include <cstdio>
#include <vector>

#include "door/time_of_day.h"
#include "door/session.h"
#include "pc/services/clock.h"
#include "pc/shapers/utf8_codec.h"
#include "pc/services/dosfile.h"
#include "pc/services/machine_settings.h"
#include "pc/services/program.h"
#include "pc/services/sysop_notes.h"

namespace {


std::string callEnd;
std::vector<std::string> outcomes;
bool logged = false;
bool callLineWritten = false;

std::string LogPath() { return pc::MachineSetting("log"); }

// A control character (a tab or a line end too) would break the line into
// fields or lines that are not there: it is written as "?".
std::string Printable(const std::string& text) {
  std::string out;
  for (char ch : text) out += static_cast<unsigned char>(ch) < 32 || ch == 127 ? '?' : ch;
  return out;
}

// A text of the door's own (code page 437) as UTF-8, control characters as "?".
std::string Cp437Field(const std::string& text) {
  std::string out = pc::ShownUtf8OfCp437(text);
  return out.empty() ? "-" : out;
}

std::string HostField(const std::string& text) { return text.empty() ? "-" : Printable(text); }

std::string UtcTimeText() {
  pc::DosDateTime now = pc::DosUtcNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return text;
}

// The fields every line starts with: time, node, board tag and caller.
std::string LineStart() {
  std::string board = DoorSession.BoardTag.empty() ? "-" : Printable(DoorSession.BoardTag);
  return UtcTimeText() + "\t" + std::to_string(DoorSession.NodeNumber) + "\t" + board + "\t" +
         Cp437Field(DoorSession.FullName);
}

std::string OutcomesText() {
  std::string text;
  for (const std::string& outcome : outcomes) text += (text.empty() ? "" : ",") + outcome;
  return text.empty() ? "-" : text;
}

int MinutesUsed() {
  if (DoorSession.StartTime == 0) return 0;
  return SecondsSince(DoorSession.StartTime) / 60;
}

std::string HowEnded(int status) {
  if (status == pc::kTerminatedStatus) return "SIGTERM";
  if (!callEnd.empty()) return callEnd;
  return status == 0 ? "left" : "ended with status " + std::to_string(status);
}

// The local screen under the line, for an end the sysop should read about.
std::string ReportLines(int status) {
  if (status == 0 || status == pc::kTerminatedStatus) return "";
  std::string text;
  for (const std::string& line : pc::LocalScreenLines()) text += "  " + Printable(line) + "\n";
  return text;
}

std::string CallLine(int status) {
  return LineStart() + "\t" + HostField(pc::MachineSetting("wiring")) + "\t" +
         std::to_string(DoorSession.ConnectSpeed) + "\t" + std::to_string(outcomes.size()) + "\t" +
         OutcomesText() + "\t" + std::to_string(MinutesUsed()) + "\t" + Printable(HowEnded(status)) + "\n";
}

// Appends the text to the log; false when it could not, which is only noted
// for the sysop.
bool Append(const std::string& text) {
  std::string path = LogPath();
  try {
    pc::HostFileAppend(path, text);
    return true;
  } catch (const pc::RuntimeError& error) {
    std::string why = error.detail.empty() ? "error " + std::to_string(error.number) : error.detail;
    pc::NoteForSysop("the call log " + path + " could not be written: " + why);
    return false;
  }
}

void LogAtExit(int status) { LogCallEnd(status); }

}  // namespace

void StartCallLog() { pc::SetExitHandler(LogAtExit); }

void NoteCallEnd(const std::string& how) { callEnd = how; }

void NoteGamePlayed(const std::string& result, int callerTotal, int computerTotal) {
  outcomes.push_back(result + " " + std::to_string(callerTotal) + "-" + std::to_string(computerTotal));
}

void LogCallEnd(int status) {
  if (logged || LogPath().empty()) return;
  logged = true;
  callLineWritten = Append(CallLine(status) + ReportLines(status));
}

void LogRefusal(const std::string& why) {
  NoteCallEnd("refused: " + why);
  LogCallEnd(0);
}

void LogFailureReport(const std::string& how, const std::vector<std::string>& lines) {
  if (logged || LogPath().empty()) return;
  logged = true;
  NoteCallEnd(how);
  std::string text = CallLine(1);
  for (const std::string& line : lines) text += "  " + Printable(line) + "\n";
  callLineWritten = Append(text);
}

bool CallLineWritten() { return callLineWritten; }

void LogEvent(const std::string& what) {
  if (LogPath().empty()) return;
  Append(LineStart() + "\t" + Printable(what) + "\n");
}

void ResetCallLog() {
  callEnd.clear();
  outcomes.clear();
  logged = false;
  callLineWritten = false;
}
