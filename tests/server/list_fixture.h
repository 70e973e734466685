#pragma once
// The list downloads against the local report server: the server client's
// fixture with the downloads installed in the log-in, every list emptied as
// at the start of a run, and the commands of the list downloads picked out
// of the server's request log.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/prefs_file.h"
#include "core/records.h"
#include "server/image_list.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/server_fixture.h"
#include "server/server_globals.h"
#include "server/school_lists.h"

namespace server_test {

inline constexpr const char* kAdmin = "brookfield";
inline constexpr const char* kBrennan = "tbrennan";
inline constexpr const char* kBrennanPassword = "history-is-now";

class ListsTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    StartOfListsRun();
  }

  // The log-in's steps with the list downloads, and every list empty.
  void StartOfListsRun() {
    server::InstallLoginSteps();
    server::ListHooks() = server::ServerListHooks{};
    server::ListHooks().fillLayoutCombos = [this] { ++layoutCombosFilled_; };
    StartOfRun();
  }

  void TearDown() override {
    server::ListHooks() = server::ServerListHooks{};
    ServerClientTest::TearDown();
  }

  // Everything a new run of the program starts without.
  void StartOfRun() {
    ClearSchoolLists();
    core::CurrentReportId = 0;
    core::CurrentUserId = 0;
    core::OfflineMode.store(0);
    server::LoginCompleted = 0;
    server::LastServerError.clear();
  }

  // Logs in as a user of the sample school and checks that it worked.
  void LogInAs(const std::string& login, const std::string& password) {
    ASSERT_EQ(LogIn(login, password), server::LoginOutcome::kCompleted) << server::LastServerError;
  }

  // The list commands the server received, in order.
  std::vector<std::string> ListCommands() const {
    static const std::set<std::string, std::less<>> lists = {
        "getdetails", "getusers",   "getpackages", "getforms",  "getprofiles", "getstudents",
        "getsubjects", "getreports", "getdocuments", "getimages", "getstatus"};
    std::vector<std::string> commands;
    for (const auto& request : server_.Requests()) {
      if (lists.contains(request.command)) commands.push_back(request.command);
    }
    return commands;
  }

  const core::StudentRecord* Student(std::int32_t id) const {
    return core::StudentList.FindKeep([id](const core::StudentRecord& s) { return s.id == id; });
  }

  std::string SyncStamp(const std::string& key) const {
    return core::PrefsFile::Load(SchoolFolder() / "local.txt").Text("Sync", key);
  }

  int layoutCombosFilled_ = 0;
};

}  // namespace server_test
