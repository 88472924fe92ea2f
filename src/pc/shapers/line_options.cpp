// The table of line options and the stack they make.
#include "pc/shapers/line_options.h"

#include <algorithm>

#include "pc/shapers/rlogin_shaper.h"
#include "pc/shapers/telnet_shaper.h"
#include "pc/shapers/utf8_shaper.h"

namespace pc {
namespace {

template <typename Shaper>
std::unique_ptr<LineShaper> Make() {
  return std::make_unique<Shaper>();
}

}  // namespace

// rlogin's handshake comes first on the connection, telnet must see the bytes
// as they travel on it, UTF-8 the caller's characters: door -> utf8 -> telnet ->
// rlogin -> endpoint, and back.
const std::vector<LineOptionEntry>& LineOptionTable() {
  static const std::vector<LineOptionEntry> table = {
      {"rlogin", "an rlogin connection from a board (a door server)", Make<RloginShaper>},
      {"telnet", "the line is a raw telnet connection: speak telnet with it", Make<TelnetShaper>},
      {"utf8", "the caller's terminal is UTF-8: send CP437 as UTF-8", Make<Utf8Shaper>},
  };
  return table;
}

const LineOptionEntry* FindLineOption(const std::string& name) {
  for (const LineOptionEntry& entry : LineOptionTable()) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

bool LineOptions::Has(const std::string& name) const {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::unique_ptr<LineStack> WrapLine(std::unique_ptr<Line> endpoint, const LineOptions& options) {
  std::vector<std::unique_ptr<LineShaper>> shapers;
  for (const LineOptionEntry& entry : LineOptionTable()) {
    if (options.Has(entry.name)) shapers.push_back(entry.make());
  }
  std::vector<std::string> names;
  for (const LineOptionEntry& entry : LineOptionTable()) {
    if (options.Has(entry.name)) names.emplace_back(entry.name);
  }
  auto stack = std::make_unique<LineStack>(std::move(endpoint), std::move(shapers));
  stack->NameShapers(std::move(names));
  return stack;
}

// The usage lines of the line options, in the table's order.
std::string LineOptionUsage() {
  std::string usage;
  for (const LineOptionEntry& entry : LineOptionTable()) {
    std::string item = std::string(",") + entry.name;
    usage += "  " + item + std::string(item.size() < 16 ? 16 - item.size() : 1, ' ') + entry.help + "\n";
  }
  return usage;
}

}  // namespace pc
