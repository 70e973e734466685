// The statements of the statement panel in the words of the pupil whose
// report is open.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mainwindow/ids.h"
#include "mainwindow/statement_panel.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "program_fixture.h"
#include "writing/statement_banks.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ClickPupil;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;

// The tutor opens Amelia's report and browses the English bank's
// curriculum statements: every statement reads for Amelia, its name
// placeholders as well as its pronouns.
TEST_F(ProgramTest, TheStatementListReadsForThePupilInEveryPlaceholder) {
  std::vector<std::string> shown;
  const auto englishItem = [] {
    const std::vector<std::string> banks = plat::test::GadgetItems(ids::kBankCombo);
    for (std::size_t i = 0; i < banks.size(); ++i)
      if (banks[i] == "English") return static_cast<int>(i);
    return -1;
  };
  UserScript script;
  script.Then(MainWindowIdle, [] { ClickPupil(1); })  // Amelia Hartley
      .Then([] { return ReportShown(1); },
            [&] {
              ASSERT_GE(englishItem(), 0);
              ASSERT_TRUE(plat::test::ClickGadgetItem(ids::kBankCombo, englishItem()));
            })
      .Then([&] { return MainWindowIdle() && plat::GetGadgetState(ids::kBankCombo) == englishItem(); },
            [] {
              if (plat::GetGadgetState(ids::kCurriculumToggle) == 0)
                ASSERT_TRUE(plat::test::ClickGadget(ids::kCurriculumToggle));
            })
      .Then([] { return MainWindowIdle() && plat::GetGadgetState(ids::kCurriculumToggle) != 0; },
            [&] {
              for (std::int32_t i = 0; i < writing::FoundStatements.count; ++i)
                if (writing::FoundStatements.rows[static_cast<std::size_t>(i)].heading == 0)
                  shown.push_back(mainwindow::StatementShown(i));
              plat::test::CloseWindowBox(ids::kMainWindow);
            });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  ASSERT_FALSE(shown.empty());
  bool named = false;
  bool pronoun = false;
  for (const std::string& text : shown) {
    EXPECT_EQ(text.find('['), std::string::npos) << text;
    named |= text.starts_with("Amelia reads widely and with real enjoyment, choosing challenging books for herself.");
    pronoun |= text.starts_with("She reads aloud fluently");
  }
  EXPECT_TRUE(named) << testing::PrintToString(shown);
  EXPECT_TRUE(pronoun) << testing::PrintToString(shown);
}

}  // namespace
