// Words typed into a report text in the program as it ships, for a pupil
// whose names are also words: a word becomes a name placeholder only when it
// is written as a name, with a capital first letter; pronouns convert as
// ever. What reached the local report server is the witness.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "program_fixture.h"
#include "support/protocol_values.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ActiveText;
using mainwindow_test::ClickFirstEditableTitle;
using mainwindow_test::ClickPupil;
using mainwindow_test::ClickSaveButton;
using mainwindow_test::Editing;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;

constexpr long long kGrace = 8;  // Grace O'Donnell, a girl of 7A

class NameWords : public mainwindow_test::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Grace is known as Hope: her forename and her known-as name are words.
    ASSERT_TRUE(server_->EditRecord("students", kGrace, {{"knownas", "Hope"}}));
  }
  void TearDown() override {
    server_->EditRecord("students", kGrace, {{"knownas", "Grace"}});
    ProgramTest::TearDown();
  }
};

TEST_F(NameWords, AWordIsANameOnlyWhenWrittenAsOne) {
  struct Row {
    const char* typed;
    const char* stored;
  };
  const Row rows[] = {
      {"grace", "grace"},       {"Grace", "[forename]"},        {"GRACE", "[forename]"},
      {"hope", "hope"},         {"Hope", "[*he/she]"},          {"HOPE", "[*he/she]"},
      {"grace's", "grace's"},   {"Grace's", "[*his/her]"},      {"hope's", "hope's"},
      {"Hope's", "[*his/her]"}, {"hope'", "hope'"},             {"Hope'", "[*his/her]"},
      {"graces", "graces"},     {"Graces", "[*his/hers]"},      {"hopes", "hopes"},
      {"Hopes", "[*his/hers]"}, {"she", "[=he/she]"},           {"said", "said"},
      {"her.", "[=him/her]."},  // a sentence starts after it
      {"Hope", "[*he/she]"},    {"said", "said"},               {"grace.", "grace."},
      {"Grace", "[forename]"},  {"will", "will"},               {"hope", "hope"},
  };
  std::string typed;
  std::string expected;
  for (const Row& row : rows) {
    typed += std::string(" ") + row.typed;
    expected += std::string(" ") + row.stored;
  }
  typed += ".";
  expected += ".";

  std::string before;
  std::string shown;
  UserScript script;
  script.Then(MainWindowIdle, [] { ClickPupil(kGrace); })
      .Then([] { return ReportShown(kGrace); }, ClickFirstEditableTitle)
      .Then(Editing,
            [&] {
              before = ActiveText();
              ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, typed));
            })
      .Then(Editing,
            [&] {
              shown = ActiveText();
              ClickSaveButton();
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);

  EXPECT_EQ(shown, before + expected);
  std::vector<std::string> sent;
  for (const auto& request : server_->RequestsFor("saveparagraph"))
    if (request.body.value("student", "") == std::to_string(kGrace))
      sent.push_back(reportserver::DecodeServerValue(request.body.value("body", "")).value_or("?"));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.front(), before + expected);
}

}  // namespace
