#pragma once
// The log-in the benchmarks that run the program make before they time
// anything: the log-in's windows stand aside (nothing is asked on the way
// in) and `login` signs in to `account` with `password` through the
// program's own log-in steps.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "server/list_downloads.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/ui_hooks.h"

namespace bench {

inline bool SignInQuietly(const std::string& account, const std::string& login, const std::string& password,
                          std::function<void(int)> waitWhileProcessingEvents = [](int) {
                            std::this_thread::yield();
                          }) {
  server::ServerUiHooks hooks;
  hooks.showProgressStep = [](std::string_view, int, bool) {};
  hooks.setWaitWindowVisible = [](bool) {};
  hooks.setWaitWindowBanner = [](std::string_view, int) {};
  hooks.enableWaitCancel = [] {};
  hooks.waitWhileProcessingEvents = std::move(waitWhileProcessingEvents);
  hooks.showWarningMessage = [](std::string_view) {};
  hooks.showClickOkMessage = [](std::string_view, int) {};
  hooks.showErrorWithDetail = [](std::string_view, std::string_view) {};
  hooks.askYesNo = [](std::string_view) { return false; };
  hooks.askContactDetails = [](std::string_view, int, int, std::string_view, std::string_view) {
    return server::ContactFieldsAnswer{};
  };
  hooks.openUrlWithFallback = [](std::string_view, std::string_view) {};
  server::UiHooks() = hooks;
  server::InstallLoginSteps();
  server::LoginWindow().accountText = account;
  server::LoginWindow().password = password;
  core::LoginUserList.Clear();
  core::LoginUserRecord user;
  user.login = login;
  core::LoginUserList.Add(user);
  return server::LogInAndDownloadAll() == server::LoginOutcome::kCompleted;
}

// The signed-in account's folders, with the first-run notices seen and
// saving left to the program's timer, as a teacher's settings would be;
// the statement banks live in `statements`.
inline void UseAccountQuietly(const std::string& account, const std::string& login,
                              const std::filesystem::path& statements) {
  core::SetUpAccountFolders(account, login);
  core::Settings.SeenTermsFlag = 1;
  core::Settings.SeenNewsletterFlag = 1;
  core::Settings.AutoSaveChoice = 2;
  core::StatementsFolder = statements;
}

}  // namespace bench
