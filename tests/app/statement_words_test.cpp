// The statements of the statement panel in the words of the pupil whose
// report is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/student_array.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "editor/report_editor_events.h"
#include "layouts/rich_text.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/statement_panel.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "program_fixture.h"
#include "writing/editing_commands.h"
#include "writing/statement_banks.h"
#include "writing/writer_box.h"

namespace {

namespace ids = mainwindow::ids;
using mainwindow_test::ClickFirstEditableTitle;
using mainwindow_test::ClickPupil;
using mainwindow_test::Editing;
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
    pronoun |= text.starts_with("She can read aloud fluently");
  }
  EXPECT_TRUE(named) << testing::PrintToString(shown);
  EXPECT_TRUE(pronoun) << testing::PrintToString(shown);
}

// The statement of FoundStatements that starts so; -1 when none.
std::int32_t StatementStarting(const std::string& start) {
  for (std::int32_t i = 0; i < writing::FoundStatements.count; ++i) {
    const writing::FoundStatement& row = writing::FoundStatements.rows[static_cast<std::size_t>(i)];
    if (row.heading == 0 && row.text.starts_with(start)) return i;
  }
  return -1;
}

// A double-click on a statement of the list, which puts it in.
void DoubleClickStatement(std::int32_t index) {
  int y = -1;
  for (int at = 0; at < plat::GadgetHeight(ids::kStatementsCanvas) && y < 0; ++at)
    if (mainwindow::DrawStatementList(0, at) == index) y = at;
  ASSERT_GE(y, 0) << "the statement is not in sight";
  ASSERT_TRUE(plat::test::CanvasMouse(ids::kStatementsCanvas, plat::test::MouseAction::kLeftDoubleClick, 40, y));
}

// The characters the active report box draws, blanks left out.
std::string DrawnCharacters() {
  writing::WriterBox* box = mainwindow::ActiveWriterBox();
  if (box == nullptr) return "?";
  mainwindow::RecordBoxCells(*box);
  std::string drawn;
  for (const layouts::DrawnWordArea& area : layouts::DrawnWordAreaList)
    if (area.character != " ") drawn += area.character;
  return drawn;
}

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The tutor opens the report of a pupil whose English is empty and clicks
// its title: the statement list reads each statement as the box will show
// it once put in. The first name placeholder or pronoun group names the
// pupil, the later ones are pronouns ("supports his ideas", never "supports
// Rahim ideas"), and "[himself/herself]" is never the name. A double-click
// puts the statement in, and the box shows what the list showed.
TEST_F(ProgramTest, TheStatementListReadsAsTheStatementPutInAnEmptyText) {
  struct Pupil {
    std::int32_t id;
    std::vector<std::string> expected;  // the list's texts of the three statements below
  };
  const std::vector<Pupil> pupils = {
      {4,  // Rahim Chowdhury, he
       {"Rahim reads widely and with real enjoyment, choosing challenging books for himself.",
        "Rahim can read aloud fluently and with expression, bringing characters to life.",
        "Rahim draws careful inferences from a text and supports his ideas with well-chosen quotations."}},
      {7,  // Sasha Delacroix, they
       {"Sasha reads widely and with real enjoyment, choosing challenging books for themself.",
        "Sasha can read aloud fluently and with expression, bringing characters to life.",
        "Sasha draws careful inferences from a text and supports their ideas with well-chosen quotations."}},
  };
  const std::vector<std::string> starts = {"[forename] reads widely", "[He/She] can read aloud",
                                           "[forename] draws careful inferences"};
  const auto englishItem = [] {
    const std::vector<std::string> banks = plat::test::GadgetItems(ids::kBankCombo);
    for (std::size_t i = 0; i < banks.size(); ++i)
      if (banks[i] == "English") return static_cast<int>(i);
    return -1;
  };
  std::vector<std::vector<std::string>> shown(pupils.size());
  std::vector<std::string> textBefore(pupils.size(), "?");
  std::vector<int> emptyFlag(pupils.size(), -1);
  std::vector<std::string> drawnAfter(pupils.size());
  std::vector<std::string> textAfter(pupils.size());
  UserScript script;
  script.Then(MainWindowIdle, [&] {
    ASSERT_GE(englishItem(), 0);
    ASSERT_TRUE(plat::test::ClickGadgetItem(ids::kBankCombo, englishItem()));
  });
  script.Then([&] { return MainWindowIdle() && plat::GetGadgetState(ids::kBankCombo) == englishItem(); },
              [] {
                if (plat::GetGadgetState(ids::kCurriculumToggle) == 0)
                  ASSERT_TRUE(plat::test::ClickGadget(ids::kCurriculumToggle));
              });
  for (std::size_t p = 0; p < pupils.size(); ++p) {
    const std::int32_t id = pupils[p].id;
    script.Then([] { return MainWindowIdle() && plat::GetGadgetState(ids::kCurriculumToggle) != 0; },
                [id] { ClickPupil(id); })
        .Then([id] { return ReportShown(id); }, ClickFirstEditableTitle)
        .Then(Editing,
              [&, p] {
                textBefore[p] = mainwindow::ActiveWriterBox()->text;
                emptyFlag[p] = writing::CaretInEmptyText;
                for (const std::string& start : starts) shown[p].push_back(mainwindow::StatementShown(StatementStarting(start)));
                // A double-click on the last of them puts it in.
                DoubleClickStatement(StatementStarting(starts.back()));
              })
        .Then([&, p] { return Editing() && mainwindow::ActiveWriterBox()->text != textBefore[p]; },
              [&, p] {
                textAfter[p] = mainwindow::ActiveWriterBox()->text;
                drawnAfter[p] = DrawnCharacters();
              });
  }
  script.Then(MainWindowIdle, [] { plat::test::CloseWindowBox(ids::kMainWindow); });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  for (std::size_t p = 0; p < pupils.size(); ++p) {
    SCOPED_TRACE(pupils[p].id);
    EXPECT_EQ(textBefore[p], "");
    EXPECT_EQ(emptyFlag[p], 1);
    EXPECT_EQ(shown[p], pupils[p].expected);
    EXPECT_TRUE(textAfter[p].starts_with(starts.back())) << textAfter[p];
    ASSERT_EQ(shown[p].size(), starts.size());
    EXPECT_EQ(drawnAfter[p], WithoutBlanks(shown[p].back()));
  }
}


// Keys typed on the keyboard: letters, capitals with Shift, spaces.
void TypeKeys(std::string_view text) {
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') plat::test::PressKeyboardKey(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z') plat::test::PressKeyboardKey(c, plat::Modifier::kShift);
    else if (c == ' ') plat::test::PressKeyboardKey(plat::Key::kSpace);
  }
}

// Rahim's empty English: the teacher types a few words that do not name him,
// so a statement put in next still names him ("Rahim can read aloud"), and
// the list shows it so; once it is in, the list reads "He can read aloud";
// after Return, on a new line, "Rahim can read aloud" again, as the box
// will.
TEST_F(ProgramTest, TheStatementListReadsFromWhereTheCaretStands) {
  constexpr std::int32_t kRahim = 4;
  const std::string start = "[He/She] can read aloud";
  const auto statementShown = [&start] {
    const std::int32_t index = StatementStarting(start);
    return index >= 0 ? mainwindow::StatementShown(index) : std::string("?");
  };
  std::string afterWords;
  std::string drawn;
  std::string afterStatement;
  std::string onNewLine;
  std::string textBefore;
  UserScript script;
  script.Then(MainWindowIdle, [] {
    const std::vector<std::string> banks = plat::test::GadgetItems(ids::kBankCombo);
    const auto english = std::find(banks.begin(), banks.end(), "English");
    ASSERT_NE(english, banks.end());
    ASSERT_TRUE(plat::test::ClickGadgetItem(ids::kBankCombo, static_cast<int>(english - banks.begin())));
  });
  script
      .Then(MainWindowIdle,
            [] {
              if (plat::GetGadgetState(ids::kCurriculumToggle) == 0)
                ASSERT_TRUE(plat::test::ClickGadget(ids::kCurriculumToggle));
            })
      .Then([] { return MainWindowIdle() && plat::GetGadgetState(ids::kCurriculumToggle) != 0; },
            [] { ClickPupil(kRahim); })
      .Then([] { return ReportShown(kRahim); }, ClickFirstEditableTitle)
      .Then(Editing, [] { TypeKeys("A good year "); })
      .Then(Editing,
            [&] {
              afterWords = statementShown();
              textBefore = mainwindow::ActiveWriterBox()->text;
              DoubleClickStatement(StatementStarting(start));
            })
      .Then([&] { return Editing() && mainwindow::ActiveWriterBox()->text != textBefore; },
            [&] {
              drawn = DrawnCharacters();
              afterStatement = statementShown();
              plat::test::PressKeyboardKey(plat::Key::kReturn);
            })
      .Then(Editing,
            [&] {
              onNewLine = statementShown();
              plat::test::CloseWindowBox(ids::kMainWindow);
            });
  RunScript(script);
  ASSERT_TRUE(script.Finished());
  const std::string named = "Rahim can read aloud fluently and with expression, bringing characters to life.";
  EXPECT_EQ(afterWords, named);
  EXPECT_NE(drawn.find(WithoutBlanks(named)), std::string::npos) << drawn;
  EXPECT_EQ(afterStatement, "He can read aloud fluently and with expression, bringing characters to life.");
  EXPECT_EQ(onNewLine, named);
}

// The titles of the open report each followed by a report text the tutor
// may change, with that text.
std::vector<std::pair<writing::WriterBox*, writing::WriterBox*>> EditableSubjects() {
  std::vector<std::pair<writing::WriterBox*, writing::WriterBox*>> subjects;
  writing::WriterBox* heading = nullptr;
  for (writing::WriterBox& box : writing::WriterBoxList) {
    if (box.type == writing::BoxTitle) heading = &box;
    if (box.type == writing::BoxReportText && box.locked == 0 && heading != nullptr) {
      subjects.emplace_back(heading, &box);
      heading = nullptr;
    }
    if (box.type == writing::BoxSubjectEnd) heading = nullptr;
  }
  return subjects;
}

// The bank the statement panel shows and the subject bank of the box the caret is in.
std::pair<std::string, std::string> PanelAndCaretBanks() {
  const writing::WriterBox* box = mainwindow::ActiveWriterBox();
  return {core::ToLowerText(plat::GetGadgetText(ids::kBankCombo)),
          box != nullptr ? core::ToLowerText(box->subject_title) : std::string("(no caret)")};
}

// The tutor leaves the caret in a subject with the panel on another bank
// (chosen in its combo) and ends the program. After the restart the caret
// is back in that subject and the panel shows that subject's bank, and so
// it does after another pupil is chosen: a double click never puts another
// subject's statement in. Each subject of the first pupil's report in turn.
TEST_F(ProgramTest, AfterARestartThePanelShowsTheBankOfTheSubjectTheCaretIsIn) {
  std::size_t subjects = 1;
  for (std::size_t s = 0; s < subjects; ++s) {
    SCOPED_TRACE("subject " + std::to_string(s));
    std::string subjectBank;
    {
      UserScript first;
      first.Then([] { return ReportShown(); },
                 [&] {
                   const auto found = EditableSubjects();
                   subjects = found.size();
                   ASSERT_LT(s, found.size());
                   subjectBank = core::ToLowerText(found[s].second->subject_title);
                   ASSERT_TRUE(plat::test::ClickGadget(found[s].first->canvas));
                 })
          .Then([&] { return Editing() && PanelAndCaretBanks().second == subjectBank; },
                [&] {
                  // Another bank chosen in the combo: the one the program remembers.
                  const std::vector<std::string> banks = plat::test::GadgetItems(ids::kBankCombo);
                  for (std::size_t i = 1; i < banks.size(); ++i)
                    if (core::ToLowerText(banks[i]) != subjectBank) {
                      ASSERT_TRUE(plat::test::ClickGadgetItem(ids::kBankCombo, static_cast<int>(i)));
                      return;
                    }
                  FAIL() << "no other bank";
                })
          .Then([&] { return MainWindowIdle() && PanelAndCaretBanks().first != subjectBank; },
                [] { plat::test::CloseWindowBox(ids::kMainWindow); });
      RunScript(first);
      ASSERT_TRUE(first.Finished());
    }
    ForgetRun();
    std::pair<std::string, std::string> atStart;
    std::pair<std::string, std::string> afterChoice;
    UserScript second;
    std::int32_t other = 0;
    std::string otherBank;
    // The caret goes to the subject last used once the loop has run.
    second.Then([] { return ReportShown() && Editing() && mainwindow::ShowSubjectWhenIdle == 0; },
                [&] {
                  atStart = PanelAndCaretBanks();
                  for (int i = 0; i < core::StudentArrayCount && other == 0; ++i)
                    if (core::StudentArray[static_cast<std::size_t>(i)].id != core::CurrentStudentId)
                      other = core::StudentArray[static_cast<std::size_t>(i)].id;
                  ClickPupil(other);
                })
        // Another pupil: a click in the same subject (or her first one).
        .Then([&] { return ReportShown(other); },
              [&] {
                const auto found = EditableSubjects();
                ASSERT_FALSE(found.empty());
                auto chosen = found.front();
                for (const auto& subject : found)
                  if (core::ToLowerText(subject.second->subject_title) == subjectBank) chosen = subject;
                otherBank = core::ToLowerText(chosen.second->subject_title);
                ASSERT_TRUE(plat::test::ClickGadget(chosen.first->canvas));
              })
        .Then([&] { return Editing() && PanelAndCaretBanks().second == otherBank; },
              [&] {
                afterChoice = PanelAndCaretBanks();
                plat::test::CloseWindowBox(ids::kMainWindow);
              });
    RunScript(second);
    ASSERT_TRUE(second.Finished());
    ForgetRun();
    EXPECT_EQ(atStart.second, subjectBank);
    EXPECT_EQ(atStart.first, atStart.second);
    EXPECT_EQ(afterChoice.first, afterChoice.second);
  }
  EXPECT_GE(subjects, 3u);
}
}  // namespace
