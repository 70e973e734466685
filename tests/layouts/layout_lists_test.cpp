// The rows the layout lists show: the Layouts window's row of a layout, and
// the rows of a normal and an advanced layout's sections in the editors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records.h"
#include "layouts/layout_editors.h"
#include "layouts/layout_lists.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "layouts/ids.h"

namespace layouts {
namespace {

// Compares the rows and colours made for the layout lists with expected text, and checks how the
// layout and subject pickers keep or change their choice. A row is one string with a line feed
// between columns, and subject ids in a section are looked up in the global core::SubjectList that
// this fixture fills. Pickers builds on it with a layout list and a window of gadgets, whose items
// carry the ids as item data.
class LayoutRows : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SubjectList.Clear();
    // The three cover a plain name, a name with a '>' part, and a negative id, which is valid.
    for (const auto& [id, name] : {std::pair{12, "English"}, {13, "Literacy>Reading"}, {-4, "Science"}}) {
      core::SubjectRecord subject;
      subject.id = id;
      subject.name = name;
      core::SubjectList.Add(subject);
    }
  }
  void TearDown() override { core::SubjectList.Clear(); }
};

TEST_F(LayoutRows, TheLayoutsListShowsCountsKindAndOrientation) {
  struct Case {
    core::LayoutRecord layout;
    std::string start;  // the row's first four columns
    int colour;
  };
  const auto layout = [](std::string name, int orientation, std::string sections, int advanced) {
    core::LayoutRecord record;
    record.name = std::move(name);
    record.orientation = orientation;
    record.sectionlist = std::move(sections);
    record.advanced = advanced;
    return record;
  };
  // A normal list begins with the border digit, so "1" alone has no sections and shows dashes,
  // while in an advanced list "1:2" is two sections. Switched-off sections count as well: "1B:*B"
  // gives 2. Unknown kinds and orientations show dashes and take the normal colour. A leading '!'
  // is dropped from the name, and its red wins over the advanced green.
  const Case cases[] = {
      {layout("Border only", 0, "1", 0), "Border only\n- - -\nNormal\nPortrait\n", plat::RGB(32, 48, 112)},
      {layout("Front", 0, "1F,,2500,1", 0), "Front\n1\nNormal\nPortrait\n", plat::RGB(32, 48, 112)},
      {layout("Tracker", 1, "1:2", 1), "Tracker\n2\nAdvanced\nLandscape\n", plat::RGB(32, 112, 48)},
      {layout("Empty", 0, " ", 1), "Empty\n- - -\nAdvanced\n", plat::RGB(32, 112, 48)},
      {layout("Odd", 3, "1B:*B", 2), "Odd\n2\n- - -\n- - -\n", plat::RGB(32, 48, 112)},
      {layout("!Old", 0, "1B", 1), "Old\n1\nAdvanced\n", plat::RGB(160, 0, 0)},
  };
  for (const Case& c : cases) {
    // Searching backwards from position 0 can only match at the start, so the columns after the
    // expected ones are left unchecked.
    EXPECT_EQ(LayoutsListRow(c.layout).rfind(c.start, 0), 0u) << LayoutsListRow(c.layout);
    EXPECT_EQ(LayoutsListColour(c.layout), c.colour) << c.layout.name;
  }
}

TEST_F(LayoutRows, SectionRowsOfBothEditors) {
  struct Case {
    std::string section;
    std::string row;
    std::int32_t type;
  };
  // The last four fields of S are two pairs of lower and upper limits: "0,5,10,0" shows as 0/5 and
  // 10/0, and a pair of zeros as dashes. Fields left off the end count as zero, as "S,13" shows. A
  // '>' in the subject's name changes the type from 0 to 5, and the '*' in front of a section
  // changes neither row nor type.
  const Case normal[] = {
      {"F,,2500,1", "Frontpage\n2500\n", 11},
      {"S,12,,,,0,0,0,0", "English\n- - -\n- - -", 0},
      {"*S,12,,,,0,5,10,0", "English\n0/5\n10/0", 0},
      {"S,13", "Literacy>Reading\n- - -\n- - -", 5},
      {"G,12,,0,", "Grid: * English\n\n", 12},
      {"<,-4,", "Science\n\n", 9},
      {">,99,", "Deleted subject\n\n", 10},
      {"S,99,,,,0,0,0,0", "Deleted subject\n- - -\n- - -", 0},
      {"G,99,,0,", "Grid: Deleted subject\n\n", 12},
      {"S,0", "- - -\n- - -\n- - -", 0},
      {"B", "Break\n\n", 8},
      {"Q,1", "- - -\n\n", 4},
  };
  for (const Case& c : normal) {
    EXPECT_EQ(NormalSectionRow(c.section), c.row) << c.section;
    EXPECT_EQ(NormalSectionType(c.section), c.type) << c.section;
  }
  // The second field is the border where the type has one: 0 None, 1 Square, 2 Round, and dashes
  // for an unknown 7. Only the part of a name after '>' is shown, so subject 13 reads "Reading".
  // An unknown type such as 15 gives an empty row.
  const Case advanced[] = {
      {"0,1,13", "Title\nReading\nSquare\n\n", 0},
      {"1", "Header\n\n- - -\n\n", 1},
      {"6,2,12,0,0,,0,0", "Report Text\nEnglish\nRound\n- - -\n- - -", 6},
      {"*6,7,12,-3,9,,0,90", "Report Text\nEnglish\n- - -\n-3/9\n0/90", 6},
      {"11,0,900,", "Custom Surface\n\nNone\n900\n", 11},
      {"12,1,12,0,,", "Grid\nEnglish\nSquare\n0\n", 12},
      {"6,2,99,0,0,,0,0", "Report Text\nDeleted subject\nRound\n- - -\n- - -", 6},
      {"12,1,0,0,,", "Grid\n- - -\nSquare\n0\n", 12},
      {"15,1", "", 0},
  };
  for (const Case& c : advanced) EXPECT_EQ(AdvancedSectionRow(c.section), c.row) << c.section;
}

// The layout pickers of the form and student editors and the subject
// pickers of the layout dialogs, in a window of their own.
class Pickers : public LayoutRows {
 protected:
  void SetUp() override {
    // The base fixture's subjects are needed here too, for the subject pickers.
    LayoutRows::SetUp();
    core::LayoutList.Clear();
    // The layout marked '!' is hidden and should not turn up in the pickers.
    for (const auto& [id, name] : {std::pair{5, "Standard"}, {7, "Interim"}, {8, "!Old"}}) {
      core::LayoutRecord layout;
      layout.id = id;
      layout.name = name;
      core::LayoutList.Add(layout);
    }
    window_ = plat::OpenWindow(plat::kAnyNumber, 0, 0, 400, 300, "Pickers", plat::WindowFlag::kHidden);
    // The fill functions reach their gadgets by these fixed numbers, so all of them are made even
    // though a test reads only some.
    for (int gadget : {kFormSummerLayoutCombo, kFormSpringLayoutCombo, kFormWinterLayoutCombo, kStudentLayoutCombo,
                       kSectionEditSubject, kSubjectTextsSubject, kSubjectSectionSubject, kGridEditSubject})
      plat::ComboBoxGadget(gadget, 0, 0, 100, 25);
    plat::StringGadget(kSubjectTextsBank, 0, 30, 100, 25, "");
  }
  void TearDown() override {
    plat::FreeWindow(window_);
    core::LayoutList.Clear();
    LayoutRows::TearDown();
  }
  // Gives the id stored with the selected item, not its position, so checks do not depend on the
  // order of the items.
  static std::int64_t Chosen(int gadget) { return plat::GetGadgetItemData(gadget, plat::GetGadgetState(gadget)); }
  int window_ = -1;
};

TEST_F(Pickers, OneLayoutPickerIsSetAndTheOthersKeepTheirChoice) {
  // With -1 as the gadget the choice goes to every picker.
  FillLayoutCombos(5, -1);
  EXPECT_EQ(plat::test::GadgetItems(kFormSummerLayoutCombo), (std::vector<std::string>{"- - -", "Standard", "Interim"}));
  // The student picker words its first item differently from the dashes of the form pickers.
  EXPECT_EQ(plat::GetGadgetItemText(kStudentLayoutCombo, 0).rfind("Use ", 0), 0u);
  FillLayoutCombos(7, kFormSpringLayoutCombo);
  EXPECT_EQ(Chosen(kFormSummerLayoutCombo), 5);
  EXPECT_EQ(Chosen(kFormSpringLayoutCombo), 7);
  EXPECT_EQ(Chosen(kStudentLayoutCombo), 5);
  // A chosen layout that becomes hidden falls back to the first item.
  core::LayoutList[1].name = "!Interim";
  // With -1 for both, the pickers are refilled and each looks for its earlier choice: 7 is no
  // longer listed, 5 still is.
  FillLayoutCombos(-1, -1);
  EXPECT_EQ(plat::GetGadgetState(kFormSpringLayoutCombo), 0);
  EXPECT_EQ(Chosen(kFormWinterLayoutCombo), 5);
}

TEST_F(Pickers, OneSubjectPickerIsSetAndTheOthersKeepTheirChoice) {
  RefreshSubjectCombos(12, -1, false);
  EXPECT_EQ(Chosen(kSectionEditSubject), 12);
  // A negative id is a real choice here, and only the named picker takes it.
  RefreshSubjectCombos(-4, kSubjectTextsSubject, true);
  EXPECT_EQ(plat::GetGadgetItemText(kSubjectTextsSubject, 0), "- - -");
  EXPECT_EQ(Chosen(kSubjectTextsSubject), -4);
  // The other pickers still hold 12 from the first call.
  EXPECT_EQ(Chosen(kSectionEditSubject), 12);
  EXPECT_EQ(Chosen(kGridEditSubject), 12);
}

}  // namespace
}  // namespace layouts
