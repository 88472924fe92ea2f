// The call log's lines, built from the session and written in one append each,
// so that nodes ending at once never mix their lines.
#include "door/call_log.h"

#include <cstdio>
#include <vector>

#include "door/time_of_day.h"
#include "door/session.h"
#include "pc/services/clock.h"
#include "pc/services/dosfile.h"
#include "pc/services/line_facts.h"
#include "pc/services/machine_settings.h"
#include "pc/services/program.h"
#include "pc/services/sysop_notes.h"
#include "pc/shapers/utf8_codec.h"
#include "text/control_marks.h"

namespace {

constexpr int kCallersPort = 0;  // COM1

std::string callEnd;
std::string failure, failureCause;
std::vector<std::string> outcomes;
bool logged = false;
bool endLineWritten = false;
bool failureNoted = false;  // the sysop hears once of a log that cannot be written

std::string LogPath() { return pc::MachineSetting("log"); }

// A text of the door's own (code page 437) as UTF-8, control characters as "?".
std::string Cp437Field(const std::string& text) {
  std::string out = pc::ShownUtf8OfCp437(text);
  return out.empty() ? "-" : out;
}

// A control character (a tab or a line end too) would break the line into
// fields or lines that are not there: it is written as "?".
std::string HostField(const std::string& text) { return text.empty() ? "-" : text::ControlsAsQuestionMarks(text); }

std::string UtcTimeText() {
  pc::DosDateTime now = pc::DosUtcNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return text;
}

// The far side of the caller's line (a socket's peer), when it has one.
std::string CallerAddress() {
  pc::LineFacts facts = pc::SerialLineFacts(kCallersPort);
  auto it = facts.find("peer.address");
  return it == facts.end() ? "" : it->second;
}

// The fields every line starts with: time, node, board, event, caller, address.
std::string LineStart(const std::string& event) {
  return UtcTimeText() + "\t" + std::to_string(DoorSession.NodeNumber) + "\t" + HostField(DoorSession.BoardTag) +
         "\t" + event + "\t" + Cp437Field(DoorSession.FullName) + "\t" + HostField(CallerAddress());
}

std::string Fields(const std::vector<std::string>& fields) {
  std::string text;
  for (const std::string& field : fields) text += "\t" + HostField(field);
  return text + "\n";
}

std::string OutcomesText() {
  std::string text;
  for (const std::string& outcome : outcomes) text += (text.empty() ? "" : ",") + outcome;
  return text;
}

int SecondsUsed() {
  if (DoorSession.StartTime == 0) return 0;
  return SecondsSince(DoorSession.StartTime);
}

std::string HowEnded(int status) {
  if (status == pc::kTerminatedStatus) return "SIGTERM";
  if (!callEnd.empty()) return callEnd;
  return status == 0 ? "left" : "ended with status " + std::to_string(status);
}

// Lines under a log line, each indented by two blanks.
std::string Indented(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + text::ControlsAsQuestionMarks(line) + "\n";
  return text;
}

// The local screen under the line, for an end the sysop should read about.
std::string ReportLines(int status) {
  if (status == 0 || status == pc::kTerminatedStatus) return "";
  return Indented(pc::LocalScreenLines());
}

std::string Wiring() { return pc::MachineSetting("wiring"); }

std::string CallLine(int status) {
  return LineStart("call") + Fields({Wiring(), std::to_string(DoorSession.ConnectSpeed),
                                     std::to_string(outcomes.size()), OutcomesText(), std::to_string(SecondsUsed()),
                                     HowEnded(status)});
}

std::string FailedLine(const std::string& message, const std::string& cause) {
  return LineStart("failed") + Fields({message, cause});
}

// The one place the log is written: the text appended whole, in one write;
// false when it could not be, which is only noted for the sysop (once).
bool AppendToLog(const std::string& text) {
  std::string path = LogPath();
  if (path.empty()) return false;
  try {
    pc::HostFileAppend(path, text);
    return true;
  } catch (const pc::RuntimeError& error) {
    if (failureNoted) return false;
    failureNoted = true;
    std::string why = error.detail.empty() ? "error " + std::to_string(error.number) : error.detail;
    pc::NoteForSysop("the call log " + path + " could not be written: " + why);
    return false;
  }
}

// An end line, once per call.
void AppendEndLine(const std::string& text) {
  if (logged || LogPath().empty()) return;
  logged = true;
  endLineWritten = AppendToLog(text);
}

void LogAtExit(int status) { LogCallEnd(status); }

}  // namespace

void StartCallLog() { pc::SetExitHandler(LogAtExit); }

void LogCallStart() {
  AppendToLog(LineStart("start") + Fields({Wiring(), std::to_string(DoorSession.ConnectSpeed)}));
}

void NoteCallEnd(const std::string& how) { callEnd = how; }

void NoteStartFailure(const std::string& message, const std::string& cause) {
  failure = message;
  failureCause = cause;
}

void NoteGamePlayed(const std::string& result, int callerTotal, int computerTotal) {
  outcomes.push_back(result + " " + std::to_string(callerTotal) + "-" + std::to_string(computerTotal));
}

void LogCallEnd(int status) {
  if (logged || LogPath().empty()) return;
  bool startUpFailure = !failure.empty() && status != pc::kTerminatedStatus;
  AppendEndLine((startUpFailure ? FailedLine(failure, failureCause) : CallLine(status)) + ReportLines(status));
}

void LogRefusal(const std::string& why) { AppendEndLine(LineStart("refused") + Fields({why})); }

void LogStartFailure(const std::string& message, const std::string& cause, const std::vector<std::string>& report) {
  AppendEndLine(FailedLine(message, cause) + Indented(report));
}

void LogFailureReport(const std::string& how, const std::vector<std::string>& lines) {
  NoteCallEnd(how);
  AppendEndLine(CallLine(1) + Indented(lines));
}

bool CallLineWritten() { return endLineWritten; }

void LogSysopAttached() { AppendToLog(LineStart("attach") + Fields({"console"})); }

void LogSysopDetached() { AppendToLog(LineStart("detach") + Fields({"console"})); }

void LogSysopKey(const std::string& key) { AppendToLog(LineStart("sysop-key") + Fields({key})); }

void LogNote(const std::string& what) { AppendToLog(LineStart("note") + Fields({what})); }

void ResetCallLog() {
  callEnd.clear();
  failure.clear();
  failureCause.clear();
  outcomes.clear();
  logged = false;
  endLineWritten = false;
  failureNoted = false;
}
