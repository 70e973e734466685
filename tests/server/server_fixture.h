#pragma once
// A test of the server client against the local report server: a fresh data
// folder, the connection settings pointing at the server and trusting its
// certificate authority, the window hooks recording what the user would see
// and answering questions from a queue, and every global of the log-in at
// its start value.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "core/builtin_secrets.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/temp_folder.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "files/offline_cache.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/request.h"
#include "server/ui_hooks.h"
#include "support/report_server.h"

namespace server_test {

// The seed school's teachers (tests/data/school/README.md).
inline constexpr const char* kAccount = "brookfield";
inline constexpr const char* kAdminPassword = "Brookfield#Office1";
inline constexpr const char* kDeputy = "dokafor";
inline constexpr const char* kDeputyPassword = "O'Kafor maths 7";
inline constexpr const char* kTutor = "hwright";
inline constexpr const char* kTutorPassword = "Bl\xC3\xA5" "b\xC3\xA6r-7A";

// What the window hooks were asked to show, and the answers they give.
struct UiRecord {
  std::vector<std::string> warnings;
  std::vector<std::string> clickOk;
  std::vector<std::string> errors;   // message + " | " + detail
  std::vector<std::string> questions;
  std::vector<std::string> progress;  // the texts of ShowProgressStep, "" for the end of a run
  std::vector<std::string> contactForms;
  std::vector<std::string> openedUrls;
  std::vector<std::string> banners;
  std::deque<bool> yesNo;                              // answers; No when empty
  std::deque<server::ContactFieldsAnswer> contacts;    // answers; closed when empty
  std::function<void(int)> duringWait;                 // runs in every wait step
};

class ServerClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    core::Connection = core::ConnectionSettingsValues{};
    core::Connection.ProxyEnabled = 0;
    // The authority stays when the server stops, as a real one's would.
    options_.cert_dir = data_ / "certificates";
    ASSERT_TRUE(StartServer());
    core::ProxySettingsFile = data_ / "proxy.txt";
    StartOfProgram();
  }

  void TearDown() override {
    // The offline copies still on their way are written before the test's data folder goes.
    core::FinishOfflineCopies();
    server::UiHooks() = server::ServerUiHooks{};
    server::LoginStepsInForce() = server::LoginSteps{};
    server_.Stop();
  }

  // Every global of the log-in at the value a new start of the program
  // gives it, and the window hooks recording again.
  void StartOfProgram() {
    core::Settings = core::PersonalSettings{};
    core::SettingsFilePath = data_ / "personal.txt";
    core::ProgramTitle = "Veltrano";
    core::ProgramVersion = "2025.0300";
    core::MainBrandActive = 1;
    core::SecondBrandActive = 0;
    core::OfflineMode.store(0);
    core::ServerUnreachable.store(0);
    core::LoginUserList.Clear();
    core::UserList.Clear();
    core::UserIsAdministrator = 0;
    core::CurrentUserId = 0;
    core::AccountCode.clear();
    core::LoginUsername.clear();
    core::LoginPassword.clear();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
    server::ServerChoice.store(0);
    server::RequestAbortFlag.store(0);
    server::LastServerError.clear();
    server::LoginAttemptCount = 0;
    server::LoginCompleted = 0;
    server::UpdateOnExit = 0;
    server::BetasAllowed = 0;
    server::LatestVersionText.clear();
    server::GdprContactDate = core::MakeDate(2024, 9, 2);
    server::RememberedAccountList.clear();
    server::LoginWindow() = server::LoginWindowState{};
    server::LoginStepsInForce() = server::LoginSteps{};
    InstallRecordingHooks();
  }

  // (Re)starts the server with options_ and points the connection settings at it.
  bool StartServer() {
    server_.Stop();
    if (!server_.Start(options_)) return false;
    core::Connection.ServerAddress = server_.BaseUrl();
    core::Connection.CaFile = server_.CaFile().string();
    return true;
  }

  void InstallRecordingHooks() {
    server::ServerUiHooks hooks;
    UiRecord& r = ui_;
    hooks.showProgressStep = [&r](std::string_view text, int, bool) { r.progress.emplace_back(text); };
    hooks.setWaitWindowVisible = [](bool) {};
    hooks.setWaitWindowBanner = [&r](std::string_view caption, int) { r.banners.emplace_back(caption); };
    hooks.enableWaitCancel = [] {};
    hooks.waitWhileProcessingEvents = [&r](int ms) {
      if (r.duringWait) r.duringWait(ms);
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    hooks.showWarningMessage = [&r](std::string_view m) { r.warnings.emplace_back(m); };
    hooks.showClickOkMessage = [&r](std::string_view m, int) { r.clickOk.emplace_back(m); };
    hooks.showErrorWithDetail = [&r](std::string_view m, std::string_view d) {
      r.errors.push_back(std::string(m) + " | " + std::string(d));
    };
    hooks.askYesNo = [&r](std::string_view m) {
      r.questions.emplace_back(m);
      if (r.yesNo.empty()) return false;
      const bool answer = r.yesNo.front();
      r.yesNo.pop_front();
      return answer;
    };
    hooks.askContactDetails = [&r](std::string_view m, int, int, std::string_view, std::string_view) {
      r.contactForms.emplace_back(m);
      if (r.contacts.empty()) return server::ContactFieldsAnswer{};
      server::ContactFieldsAnswer answer = r.contacts.front();
      r.contacts.pop_front();
      return answer;
    };
    hooks.openUrlWithFallback = [&r](std::string_view url, std::string_view) { r.openedUrls.emplace_back(url); };
    server::UiHooks() = hooks;
  }

  // Fills the log-in window's entries as the user would: the account code,
  // the user picked from the account's list, the password.
  void EnterLogin(const std::string& account, const std::string& login, const std::string& password) {
    server::LoginWindowState& window = server::LoginWindow();
    window.accountText = account;
    window.password = password;
    core::LoginUserList.Clear();
    core::LoginUserRecord user;
    user.login = login;
    user.fullname = login + " (full name)";
    core::LoginUserList.Add(user);
  }

  server::LoginOutcome LogIn(const std::string& login, const std::string& password) {
    EnterLogin(account_, login, password);
    return server::LogInAndDownloadAll();
  }

  std::filesystem::path SchoolFolder() const { return data_ / account_; }

  core_test::TempFolder data_;
  // The account signed in to (a fixture serving another account sets both).
  std::string account_ = kAccount;
  reportserver::ServerOptions options_ = reportserver::SeedSchoolOptions();
  reportserver::ReportServer server_;
  UiRecord ui_;
};

// The headers a request arrived with, by name (any case).
inline std::string Header(const reportserver::LoggedRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (core::ToLowerText(key) == core::ToLowerText(name)) return value;
  }
  return {};
}

}  // namespace server_test
