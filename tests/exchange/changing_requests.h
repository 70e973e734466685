#pragma once
// The requests of a local report server's log that change the school's
// records: every command but those that only read.

#include <string>
#include <string_view>
#include <vector>

#include "support/report_server.h"

namespace exchange_test {

inline bool ChangesRecords(std::string_view command) {
  for (std::string_view reading : {"validate", "version", "subscribe", "downloaddocument", "downloadimage",
                                   "allowbackup", "getusernames"})
    if (command == reading) return false;
  return !command.starts_with("get");
}

// The commands of the requests that change records, in the order sent.
inline std::vector<std::string> ChangingRequests(const std::vector<reportserver::LoggedRequest>& requests) {
  std::vector<std::string> commands;
  for (const reportserver::LoggedRequest& request : requests)
    if (ChangesRecords(request.command)) commands.push_back(request.command);
  return commands;
}

}  // namespace exchange_test
