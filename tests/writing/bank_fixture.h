#pragma once
// A teacher's statements folder and settings file in a fresh temporary
// folder, a packed store of banks made by the test, the messages the
// statement search shows, and the bank and search state reset around each
// test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/temp_folder.h"
#include "packres/pack_writer.h"
#include "server/ui_hooks.h"
#include "writing/statement_banks.h"

namespace writing_test {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// A packed store holding "subjects\<name>.txt" for each (name, text).
inline std::vector<std::uint8_t> BankStore(const std::vector<std::pair<std::string, std::string>>& banks) {
  std::vector<std::uint8_t> store;
  packres::BeginPackStore(store);
  for (const auto& [name, text] : banks)
    EXPECT_TRUE(packres::AppendPackEntry(store, "subjects\\" + name + ".txt", Bytes(text), 9));
  return store;
}

// A catalogue record for a bank of the given file name (display name alike).
inline writing::BankRecord Bank(std::string name, std::int32_t type = 0, std::int32_t sole = 1) {
  writing::BankRecord bank;
  bank.name = name;
  bank.sortName = name;
  bank.fileName = std::move(name);
  bank.bankType = type;
  bank.soleVariant = sole;
  return bank;
}

class BankTest : public testing::Test {
 protected:
  void SetUp() override {
    core::StatementsFolder = folder_ / "statements";
    std::filesystem::create_directories(core::StatementsFolder);
    core::SettingsFilePath = folder_ / "personal.txt";
    core::Settings = core::PersonalSettings{};
    core::FavouritesText.clear();
    core::SchoolDetails = core::SchoolDetailsRecord{};
    core::SubjectList.Clear();
    core::CurrentSubjectName.clear();
    writing::ResetStatementSearchState();
    writing::ResetBankList();
    writing::StatementBankList.clear();
    writing::PanelHooks() = writing::StatementPanelHooks{};
    writing::PanelHooks().layoutStatementPanel = [this] { ++layouts_; };
    writing::PanelHooks().rememberSearch = [this](const std::string& text) { remembered_.push_back(text); };
    server::UiHooks().showWarningMessage = [this](std::string_view m) { warnings_.emplace_back(m); };
    server::UiHooks().showClickOkMessage = [this](std::string_view m, int) { notes_.emplace_back(m); };
    core::SetFileFailureHandler([this](const std::string& m) { failures_.push_back(m); });
  }
  void TearDown() override {
    writing::BankStoreOverride.reset();
    writing::PanelHooks() = writing::StatementPanelHooks{};
    server::UiHooks() = server::ServerUiHooks{};
    core::SetFileFailureHandler(nullptr);
    core::StatementsFolder.clear();
    core::SettingsFilePath.clear();
    core::FavouritesText.clear();
  }

  void UseStore(const std::vector<std::pair<std::string, std::string>>& banks) {
    store_ = BankStore(banks);
    writing::BankStoreOverride = core::PackedResourceStore(store_);
  }
  void WriteStatementsFile(const std::string& name, std::string_view bytes) {
    std::ofstream(core::StatementsFolder / name, std::ios::binary) << bytes;
  }
  // The banks the school uses, by name.
  void SchoolBanks(const std::vector<std::string>& names) {
    writing::StatementBankList.clear();
    for (const auto& name : names) writing::StatementBankList.push_back({name, {}, 0});
  }
  // The texts of the rows found, in order.
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (std::int32_t i = 0; i < writing::FoundStatements.count; ++i)
      rows.push_back(writing::FoundStatements.rows[static_cast<std::size_t>(i)].text);
    return rows;
  }

  core_test::TempFolder folder_;
  std::vector<std::uint8_t> store_;
  int layouts_ = 0;
  std::vector<std::string> remembered_, warnings_, notes_, failures_;
};

}  // namespace writing_test
