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

  // What the report showed before and after the typing, and the texts of
  // Grace's report the local report server was sent.
  struct Typed {
    std::string before;
    std::string shown;
    std::vector<std::string> sent;
  };
  // The teacher chooses Grace, clicks into her first report text, types
  // the text at its end and saves.
  Typed TypeIntoTheReport(const std::string& typed) {
    Typed result;
    UserScript script;
    script.Then(MainWindowIdle, [] { ClickPupil(kGrace); })
        .Then([] { return ReportShown(kGrace); }, ClickFirstEditableTitle)
        .Then(Editing,
              [&] {
                result.before = ActiveText();
                ASSERT_TRUE(plat::test::TypeText(mainwindow::ActiveWriterBox()->canvas, typed));
              })
        .Then(Editing,
              [&] {
                result.shown = ActiveText();
                ClickSaveButton();
              })
        .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
    RunScript(script);
    for (const auto& request : server_->RequestsFor("saveparagraph"))
      if (request.body.value("student", "") == std::to_string(kGrace))
        result.sent.push_back(reportserver::DecodeServerValue(request.body.value("body", "")).value_or("?"));
    return result;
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

  const Typed result = TypeIntoTheReport(typed);
  EXPECT_EQ(result.shown, result.before + expected);
  ASSERT_FALSE(result.sent.empty());
  EXPECT_EQ(result.sent.front(), result.before + expected);
}

// A name that closes a phrase in single quotes keeps the quote: it is no
// possessive. Outside quotes the apostrophe still is one.
TEST_F(NameWords, ANameClosingAQuoteKeepsItsQuote) {
  const std::string typed = " wrote 'Well done, Hope' and 'Grace' on Hope' poem.";
  const std::string expected = " wrote 'Well done, [*he/she]' and '[forename]' on [*his/her] poem.";
  const Typed result = TypeIntoTheReport(typed);
  EXPECT_EQ(result.shown, result.before + expected);
  ASSERT_FALSE(result.sent.empty());
  EXPECT_EQ(result.sent.front(), result.before + expected);
}

}  // namespace
