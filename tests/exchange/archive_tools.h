#pragma once
// The standard archive tools (unzip, bsdtar) run on a written GDPR data file:
// what a command printed and whether it ended with status 0.

#include <string>
#include <vector>

#include "support/command_output.h"

namespace exchange_test {

struct ToolRun {
  std::string output;
  bool ok = false;
};

inline ToolRun RunTool(const std::string& command) {
  std::string out = reportserver::CommandOutput(command + "; echo \"[rc=$?]\"");
  const std::size_t mark = out.rfind("[rc=");
  ToolRun run;
  run.ok = mark != std::string::npos && out.compare(mark, 6, "[rc=0]") == 0;
  run.output = out.substr(0, mark);
  return run;
}

// The entry names bsdtar lists, in the archive's order.
inline std::vector<std::string> ArchiveEntryNames(const std::string& file) {
  std::vector<std::string> names;
  const std::string list = RunTool("bsdtar -tf '" + file + "'").output;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t nl = list.find('\n', start);
    names.push_back(list.substr(start, nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (!names.empty() && names.back().empty()) names.pop_back();
  return names;
}

}  // namespace exchange_test
