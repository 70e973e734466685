// The layout windows in the program as it is joined together, against the
// local report server with the sample school: the administrator makes a
// normal layout in the editor (subjects dragged from the tree, texts set in
// the section dialogs, sections moved, copied, pasted, unticked and deleted)
// and sends it; clones, hides, tidies, deletes, imports and exports layouts
// from the Layouts window; a teacher who is not the administrator is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "admin/program/admin_signed_in.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_fixture.h"
#include "app/startup_resources.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/resource_store.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/custom_surface_art.h"
#include "layouts/custom_surface_editor.h"
#include "layouts/grid_drawing.h"
#include "layouts/grid_layout_editor.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/layout_events.h"
#include "layouts/layout_lists.h"
#include "layouts/surface_events.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

namespace fs = std::filesystem;
using namespace layouts;
// Named here: other test files of this program see the main window's copies of these ids.
using layouts::kLayoutsList;
using layouts::kLayoutsWindow;
using mainwindow_test::MessageShown;

std::string E(std::string_view text) { return core::EncodeServerValue(text); }

class LayoutWindows : public admin_test::AdminSignedInTest {
 protected:
  // The documentation's picture shows the program's icons.
  void BeforeStart() override { LoadIconsForPictures(); }
  void SetUp() override {
    AdminSignedInTest::SetUp();
    plat::PostMenuEvent(mainwindow::ids::kMainWindow, mainwindow::ids::kMenuLayouts);
    RunWaitingEvents();
    ASSERT_TRUE(plat::IsWindow(kLayoutsWindow));
  }

  // Acts as the user, then lets the loop handle what that raised.
  void ClickItem(int gadget, int item, bool control = false) {
    ASSERT_TRUE(plat::test::ClickGadgetItem(gadget, item, control)) << gadget << " " << item;
    RunWaitingEvents();
  }
  void DoubleClickItem(int gadget, int item) {
    ASSERT_TRUE(plat::test::DoubleClickGadgetItem(gadget, item));
    RunWaitingEvents();
  }
  static int ItemWithText(int gadget, std::string_view text) {
    for (int i = 0; i < plat::CountGadgetItems(gadget); ++i)
      if (plat::GetGadgetItemText(gadget, i, 0) == text) return i;
    return -1;
  }
  static std::vector<std::string> ListNames() {
    std::vector<std::string> names;
    for (int i = 0; i < plat::CountGadgetItems(kLayoutsList); ++i) names.push_back(plat::GetGadgetItemText(kLayoutsList, i));
    return names;
  }
  static bool Listed(std::string_view name) { return ItemWithText(kLayoutsList, name) >= 0; }
  const core::LayoutRecord* LayoutNamed(std::string_view name) const {
    return core::LayoutList.FindKeep([&](const core::LayoutRecord& l) { return l.name == name; });
  }
  // Drags the subject shown as `text` from the tree onto the section list;
  // the subject's id.
  std::string DragSubject(std::string_view text) {
    const int item = ItemWithText(kLayoutEditSubjects, text);
    EXPECT_GE(item, 0) << text;
    const std::string id = std::to_string(plat::GetGadgetItemData(kLayoutEditSubjects, item));
    ClickItem(kLayoutEditSubjects, item);
    EXPECT_TRUE(plat::test::DropPrivate(kLayoutEditSections, kSubjectDragType, kLayoutEditSubjects));
    RunWaitingEvents();
    return id;
  }
  // Types into a field, replacing what it holds.
  void Type(int gadget, std::string_view text) {
    plat::SetGadgetText(gadget, "");
    ASSERT_TRUE(plat::test::TypeText(gadget, text));
    RunWaitingEvents();
  }
};

TEST_F(LayoutWindows, ANormalLayoutIsMadeInTheEditorAndSent) {
  Click(kLayoutsAdd);
  ASSERT_TRUE(Shown(kLayoutEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kLayoutEditWindow].caption, "Add Layout");
  EXPECT_EQ(plat::test::GadgetItems(kLayoutEditSections), (std::vector<std::string>{"Frontpage\n2500\n"}));
  EXPECT_EQ(plat::GetGadgetState(kLayoutEditSquareBorder), 1);
  EXPECT_EQ(ItemWithText(kLayoutEditSubjects, "Grid 1"), -1);
  Type(kLayoutEditName, "Year 9 (new)");

  // Three subjects dragged from the tree: each goes before the selected row.
  const std::string english = DragSubject("English");
  const std::string maths = DragSubject("Mathematics");
  const std::string sci = DragSubject("Science");
  const std::string m = "S," + maths;
  const std::string en = "S," + english;
  EXPECT_EQ(EditedSectionList, "F,,2500,1:S," + sci + ":" + m + ":" + en);
  EXPECT_EQ(ItemWithText(kLayoutEditSubjects, "English"), -1);
  // A drop with no subject chosen in the tree adds nothing.
  plat::SetGadgetState(kLayoutEditSubjects, -1);
  ASSERT_TRUE(plat::test::DropPrivate(kLayoutEditSections, kSubjectDragType, kLayoutEditSubjects));
  RunWaitingEvents();
  EXPECT_EQ(plat::CountGadgetItems(kLayoutEditSections), 4);

  // Science's texts in window 34: heights are checked before Ok.
  DoubleClickItem(kLayoutEditSections, 1);
  ASSERT_TRUE(Shown(layouts::kSubjectTextsWindow));
  EXPECT_EQ(core::WindowBannerTable[layouts::kSubjectTextsWindow].caption, "Edit subject pre, report and post text");
  Type(kSubjectTextsReportText, "[forename] works hard.");
  Type(kSubjectTextsMinHeight, "60");
  Type(kSubjectTextsMaxHeight, "50");
  Click(kSubjectTextsOk);
  EXPECT_TRUE(messages_.Saw("The minimum height should not be above the maximum height."));
  EXPECT_TRUE(Shown(layouts::kSubjectTextsWindow));
  EXPECT_EQ(EditedSectionList, "F,,2500,1:S," + sci + ":" + m + ":" + en);
  Type(kSubjectTextsMinHeight, "20x");
  Click(kSubjectTextsOk);
  EXPECT_TRUE(Shown(layouts::kSubjectTextsWindow));
  Type(kSubjectTextsMinHeight, "20");
  Click(kSubjectTextsOk);
  EXPECT_FALSE(Shown(layouts::kSubjectTextsWindow));
  const std::string science = "S," + sci + ",," + E("[forename] works hard.") + ",,20,50,0,0";
  EXPECT_EQ(EditedSectionList, "F,,2500,1:" + science + ":" + m + ":" + en);

  // A pre text in window 35 after English (the current row).
  ClickItem(kLayoutEditSections, 3);
  Click(kLayoutEditPre);
  ASSERT_TRUE(Shown(layouts::kSubjectSectionWindow));
  EXPECT_EQ(core::WindowBannerTable[layouts::kSubjectSectionWindow].caption, "Add Pre Text");
  ClickItem(kSubjectSectionSubject, ItemWithText(kSubjectSectionSubject, "* English"));
  EXPECT_EQ(plat::GetGadgetText(kSubjectSectionBank), "English");
  Type(kSubjectSectionText, "Next year:");
  Click(kSubjectSectionOk);
  const std::string pre = "<," + english + "," + E("Next year:");
  EXPECT_EQ(EditedSectionList, "F,,2500,1:" + science + ":" + m + ":" + en + ":" + pre);
  Click(kLayoutEditBreak);
  EXPECT_EQ(EditedSectionList, "F,,2500,1:" + science + ":" + m + ":" + en + ":" + pre + ":B");
  Click(kLayoutEditRoundBorder);
  EXPECT_EQ(EditedLayoutBorder, 2);
  EXPECT_EQ(plat::GetGadgetState(kLayoutEditSquareBorder), 0);

  // The picture of the editor for the documentation (written to the folder
  // VELTRANO_SCREENSHOT_DIR names, when it is set).
  const char* pictures = std::getenv("VELTRANO_SCREENSHOT_DIR");
  const fs::path picture = (pictures != nullptr ? fs::path(pictures) : data_.path()) / "layout-editor.png";
  EXPECT_TRUE(plat::test::RenderWindowToPng(kLayoutEditWindow, picture.string()));

  // Up with the first row selected moves nothing; rows 2 and 3 move up
  // together and stay selected.
  ClickItem(kLayoutEditSections, 0);
  Click(kLayoutEditUp);
  EXPECT_EQ(EditedSectionList, "F,,2500,1:" + science + ":" + m + ":" + en + ":" + pre + ":B");
  ClickItem(kLayoutEditSections, 2);
  ClickItem(kLayoutEditSections, 3, true);
  Click(kLayoutEditUp);
  EXPECT_EQ(EditedSectionList, "F,,2500,1:" + m + ":" + en + ":" + science + ":" + pre + ":B");
  EXPECT_EQ(core::GadgetCheckedMask(kLayoutEditSections), " ..   ");
  // Down with the last row selected moves nothing.
  ClickItem(kLayoutEditSections, 5);
  Click(kLayoutEditDown);
  EXPECT_EQ(EditedSectionList, "F,,2500,1:" + m + ":" + en + ":" + science + ":" + pre + ":B");
  // Copy the break, paste it before the front page's successor.
  Click(kLayoutEditCopy);
  EXPECT_EQ(mainwindow::NormalSectionClipboard, "B");
  ClickItem(kLayoutEditSections, 1);
  Click(kLayoutEditPaste);
  EXPECT_EQ(EditedSectionList, "F,,2500,1:B:" + m + ":" + en + ":" + science + ":" + pre + ":B");
  // Unticking switches a section off; Delete removes the selected rows.
  ASSERT_TRUE(plat::test::ToggleGadgetItemCheck(kLayoutEditSections, 2));
  RunWaitingEvents();
  EXPECT_EQ(EditedSectionList, "F,,2500,1:B:*" + m + ":" + en + ":" + science + ":" + pre + ":B");
  ClickItem(kLayoutEditSections, 1);
  ClickItem(kLayoutEditSections, 6, true);
  Click(kLayoutEditDelete);
  EXPECT_EQ(EditedSectionList, "F,,2500,1:*" + m + ":" + en + ":" + science + ":" + pre);

  // Ok sends the layout; "add another?" is answered No.
  messages_.Answer(core::ids::kMessageNoButton);
  Click(kLayoutEditOk);
  ASSERT_EQ(Sent("uploadprofile").size(), 1u);
  EXPECT_FALSE(Shown(kLayoutEditWindow));
  EXPECT_TRUE(messages_.Saw("Do you want to add another?"));
  const core::LayoutRecord* made = LayoutNamed("Year 9 new");
  ASSERT_NE(made, nullptr);  // the brackets are not kept
  EXPECT_EQ(made->sectionlist, "2F,,2500,1:*" + m + ":" + en + ":" + science + ":" + pre);
  EXPECT_TRUE(Listed("Year 9 new"));
}

TEST_F(LayoutWindows, CloneTidyHideUnhideAndDelete) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Standard report"));
  Click(kLayoutsClone);
  ASSERT_TRUE(Shown(kLayoutEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kLayoutEditWindow].caption, "Clone Layout");
  EXPECT_EQ(plat::GetGadgetText(kLayoutEditName), "Standard report clone");
  Click(kLayoutEditOk);
  EXPECT_FALSE(messages_.Saw("Do you want to add another?"));
  ASSERT_TRUE(Listed("Standard report clone"));
  const core::LayoutRecord* clone = LayoutNamed("Standard report clone");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->sectionlist, LayoutNamed("Standard report")->sectionlist);
  const std::int32_t cloneId = clone->id;

  // Tidy hides the layouts no visible form and no pupil uses: only the
  // clone, as every other layout is some form's.
  const std::size_t uploads = Sent("uploadprofile").size();
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutsTidy);
  EXPECT_EQ(Sent("uploadprofile").size(), uploads + 1);
  EXPECT_NE(LayoutNamed("!Standard report clone"), nullptr);
  EXPECT_FALSE(Listed("Standard report clone"));
  Click(kLayoutsUnhide);
  const int hidden = ItemWithText(kLayoutsList, "Standard report clone");
  ASSERT_GE(hidden, 0);
  EXPECT_EQ(plat::GetGadgetItemColour(kLayoutsList, hidden, plat::ColourKind::kFront), plat::RGB(160, 0, 0));
  Click(kLayoutsUnhide);

  // Delete answered "hide instead": a refused hide is told in one message.
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Year 7 interim (advanced)"));
  server_.AddFault("uploadprofile", reportserver::Fault::Status(503));
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutsDelete);
  EXPECT_TRUE(messages_.Saw("Unable to hide 1 layout."));
  EXPECT_TRUE(Listed("Year 7 interim (advanced)"));
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Year 7 interim (advanced)"));
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutsDelete);
  EXPECT_FALSE(Listed("Year 7 interim (advanced)"));
  EXPECT_NE(LayoutNamed("!Year 7 interim (advanced)"), nullptr);

  // A layout a document of the other report period uses is not deleted.
  server_.EditRecord("documents", 1, {{"profile_id", 3}});
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Landscape tracker"));
  messages_.Answer(core::ids::kMessageNoButton);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutsDelete);
  EXPECT_TRUE(messages_.Saw("Documents exist that uses it, delete these first!"));
  EXPECT_TRUE(Sent("deleteprofile").empty());
  EXPECT_FALSE(Sent("getdocuments").empty());
  // When the documents cannot be asked for, nothing is deleted either.
  server_.AddFault("getdocuments", reportserver::Fault::Status(503).Always());
  Click(kLayoutsUnhide);
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Standard report clone"));
  messages_.Answer(core::ids::kMessageNoButton);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutsDelete);
  EXPECT_TRUE(Sent("deleteprofile").empty());
  EXPECT_TRUE(messages_.Saw("could not be asked whether documents use it"));
  // The hidden clone is deleted once the server answers.
  server_.ClearFaults();
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Standard report clone"));
  messages_.Answer(core::ids::kMessageNoButton);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutsDelete);
  ASSERT_EQ(Sent("deleteprofile").size(), 1u);
  EXPECT_EQ(core::LayoutList.FindKeep([&](const core::LayoutRecord& l) { return l.id == cloneId; }), nullptr);
  EXPECT_TRUE(messages_.Saw("delete 1 layout?"));
}

TEST_F(LayoutWindows, ConvertingToAdvancedKeepsTheOrientation) {
  server_.EditRecord("profiles", 1, {{"orientation", 1}});
  Click(kLayoutsRefresh);
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Standard report"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kLayoutEditWindow));
  EXPECT_EQ(plat::GetGadgetState(kLayoutEditOrientation), 1);
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutEditAdvanced);
  EXPECT_FALSE(Shown(kLayoutEditWindow));
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  EXPECT_EQ(core::WindowBannerTable[kAdvancedEditWindow].caption, "Edit Advanced Layout");
  EXPECT_EQ(plat::GetGadgetState(kAdvancedEditOrientation), 1);
  EXPECT_EQ(plat::GetGadgetData(kAdvancedEditName), 1);
  EXPECT_EQ(EditedSectionList.rfind("1:11,0,2500", 0), 0u);
  EXPECT_EQ(plat::GetGadgetItemText(kAdvancedEditSections, 1, 0), "Custom Surface");

  // Section types dragged from the advanced editor's tree: nothing without a
  // chosen type; a Page Gap goes to the end when no row is selected; a
  // Subject Start is set in window 31, which shows only its border.
  const std::string before = EditedSectionList;
  plat::SetGadgetState(kAdvancedEditTypes, -1);
  ASSERT_TRUE(plat::test::DropPrivate(kAdvancedEditSections, kSectionTypeDragType, kAdvancedEditTypes));
  RunWaitingEvents();
  EXPECT_EQ(EditedSectionList, before);
  plat::SetGadgetState(kAdvancedEditSections, -1);
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Page Gap"));
  ASSERT_TRUE(plat::test::DropPrivate(kAdvancedEditSections, kSectionTypeDragType, kAdvancedEditTypes));
  RunWaitingEvents();
  EXPECT_EQ(EditedSectionList, before + ":8");
  const int rows = plat::CountGadgetItems(kAdvancedEditSections);
  EXPECT_EQ(plat::GetGadgetState(kAdvancedEditSections), rows - 1);
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Subject Start"));
  ASSERT_TRUE(plat::test::DropPrivate(kAdvancedEditSections, kSectionTypeDragType, kAdvancedEditTypes));
  RunWaitingEvents();
  ASSERT_TRUE(Shown(layouts::kSectionEditWindow));
  EXPECT_EQ(core::WindowBannerTable[layouts::kSectionEditWindow].caption, "Add Subject Start");
  EXPECT_EQ(plat::WindowWidth(layouts::kSectionEditWindow), 286);
  EXPECT_FALSE(plat::test::IsGadgetShown(kSectionEditSubject));
  ClickItem(kSectionEditBorder, 2);
  Click(kSectionEditOk);
  EXPECT_FALSE(Shown(layouts::kSectionEditWindow));
  EXPECT_EQ(EditedSectionList, before + ":3,2:8");
  EXPECT_EQ(plat::GetGadgetItemText(kAdvancedEditTypes, plat::GetGadgetState(kAdvancedEditTypes)), "Title");

  // While window 30 is open, window 29 cannot be opened from another window.
  layouts::OpenLayoutEditWindow(core::LoginUsername, core::LoginPassword, -1, 0, mainwindow::ids::kMainWindow, 0);
  EXPECT_TRUE(messages_.Saw("Cannot open window as it's already in use."));
  EXPECT_FALSE(Shown(kLayoutEditWindow));
}

TEST_F(LayoutWindows, ATemplateReplacesATextOnlyWhenTheUserAgrees) {
  Click(kLayoutsAdd);
  Click(kLayoutEditPost);
  ASSERT_TRUE(Shown(layouts::kSubjectSectionWindow));
  Type(kSubjectSectionText, "Kept");
  messages_.Answer(core::ids::kMessageNoButton);
  ClickItem(kSubjectSectionTemplates, 1);
  EXPECT_TRUE(messages_.Saw("load this template, it will replace what you have now."));
  EXPECT_EQ(plat::GetGadgetText(kSubjectSectionText), "Kept");
  EXPECT_EQ(plat::GetGadgetState(kSubjectSectionTemplates), 0);
  messages_.Answer(core::ids::kMessageYesButton);
  ClickItem(kSubjectSectionTemplates, 1);
  EXPECT_NE(plat::GetGadgetText(kSubjectSectionText), "Kept");
  EXPECT_FALSE(plat::GetGadgetText(kSubjectSectionText).empty());
  Click(kSubjectSectionCancel);
  EXPECT_EQ(EditedSectionList, std::string(layouts::kNewFrontPage));
}

TEST_F(LayoutWindows, ExportAndImportAFile) {
  const fs::path folder = data_.path() / "exports";
  fs::create_directories(folder);
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Year 7 full report"));
  plat::test::AnswerNextSaveFile((folder / "year7").string());
  const mode_t mask = ::umask(022);
  Click(kLayoutsExport);
  ::umask(mask);
  ASSERT_TRUE(fs::exists(folder / "year7.pfl"));
  EXPECT_TRUE(messages_.Saw("Layout exported."));
  // The file in the chosen folder follows the user's file-creation mask.
  EXPECT_EQ(fs::status(folder / "year7.pfl").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  std::ifstream in(folder / "year7.pfl", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string file = text.str();
  EXPECT_EQ(file.rfind("\xEF\xBB\xBF\r\n[Settings]\r\n", 0), 0u);

  // The same file under another name with a subject the school lacks.
  const std::string original = LayoutNamed("Year 7 full report")->sectionlist;
  file.replace(file.find("Name = Year 7 full report"), 25, "Name = Imported: Year 7!");
  file.replace(file.find("Name = Music"), 12, "Name = Astronomy");
  const fs::path imported = folder / "imported.PFL";
  std::ofstream(imported, std::ios::binary) << file;
  plat::test::AnswerNextOpenFile(imported.string());
  Click(kLayoutsImport);
  EXPECT_TRUE(messages_.Saw("Completed importing layout."));
  ASSERT_EQ(Sent("uploadsubject").size(), 1u);
  const core::LayoutRecord* layout = LayoutNamed("Imported Year 7");
  ASSERT_NE(layout, nullptr);
  EXPECT_TRUE(Listed("Imported Year 7"));
  const core::SubjectRecord* astronomy =
      core::SubjectList.FindKeep([](const core::SubjectRecord& s) { return s.name == "Astronomy"; });
  ASSERT_NE(astronomy, nullptr);
  // The same sections, Music's taken by the new subject; switched-off ones left out.
  EXPECT_NE(layout->sectionlist.find("S," + std::to_string(astronomy->id) + ","), std::string::npos);
  EXPECT_EQ(layout->sectionlist.front(), original.front());

  // The exported file again replaces the layout of its name, without a
  // new subject; a languages subject is sent with its language and country.
  plat::test::AnswerNextOpenFile((folder / "year7.pfl").string());
  Click(kLayoutsImport);
  ASSERT_EQ(Sent("uploadprofile").size(), 2u);
  EXPECT_TRUE(Sent("uploadprofile")[1].body.contains("old"));
  EXPECT_EQ(Sent("uploadprofile")[1].body.value("name", ""), "Year 7 full report");
  EXPECT_EQ(Sent("uploadsubject").size(), 1u);
  std::ofstream(folder / "esperanto.pfl", std::ios::binary)
      << "[Settings]\r\nName = Esperanto\r\nNoSubjects = 1\r\n[Subject1]\r\nName = Esperanto\r\nBank = languages\r\n"
         "Language = Esperanto\r\nCountry = Everywhere\r\n[Section1]\r\nType = S\r\nSubject = 1\r\n";
  plat::test::AnswerNextOpenFile((folder / "esperanto.pfl").string());
  Click(kLayoutsImport);
  ASSERT_EQ(Sent("uploadsubject").size(), 2u);
  EXPECT_EQ(Sent("uploadsubject")[1].body.value("bank", ""), "languages,Esperanto,Everywhere");
  EXPECT_TRUE(Listed("Esperanto"));

  // A file that is no layout file.
  std::ofstream(folder / "notes.pfl") << "Just some notes";
  plat::test::AnswerNextOpenFile((folder / "notes").string());
  Click(kLayoutsImport);
  EXPECT_TRUE(messages_.Saw("Problem importing layout.\r\rNot a valid layout file!"));
  // A subject number beyond 32 bits is damage, not subject 1: the file is
  // refused before its new subject is sent.
  messages_.texts.clear();
  std::ofstream(folder / "damaged.pfl", std::ios::binary)
      << "[Settings]\r\nName = Damaged\r\nNoSubjects = 1\r\n[Subject1]\r\nName = Geology\r\n"
         "[Section1]\r\nType = S\r\nSubject = 4294967297\r\n";
  plat::test::AnswerNextOpenFile((folder / "damaged.pfl").string());
  Click(kLayoutsImport);
  EXPECT_TRUE(messages_.Saw("Problem importing layout.\r\rNot a valid layout file!"));
  EXPECT_EQ(Sent("uploadsubject").size(), 2u);
  EXPECT_FALSE(Listed("Damaged"));
}

// The advanced layout editor on the sample school's "Landscape tracker":
// whole subjects selected, borders set, sections added from the palette by
// Add and by drag, a custom surface drawn with the mouse, and the layout
// saved and reopened with the same sections.
TEST_F(LayoutWindows, AnAdvancedLayoutIsEditedFromThePaletteAndSaved) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Landscape tracker"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  const std::string original = "1:3,1:0,1,4:6,1,4,0,0,,0,0:7,1:3,1:0,1,5:6,1,5,0,0,,0,0:7,1:2";
  ASSERT_EQ(EditedSectionList, original);
  EXPECT_EQ(plat::GetGadgetState(kAdvancedEditTypes), -1);

  // Subject on the second subject's title: its start to its end, no more.
  Click(kAdvancedEditSubject);
  EXPECT_TRUE(messages_.Saw("You should select part of a subject first."));
  ClickItem(kAdvancedEditSections, 6);
  Click(kAdvancedEditSubject);
  EXPECT_EQ(core::GadgetCheckedMask(kAdvancedEditSections), "     .... ");
  // The round border on those four: only their second fields change.
  Click(kAdvancedEditRoundBorder);
  const std::string second = "3,2:0,2,5:6,2,5,0,0,,0,0:7,2";
  EXPECT_EQ(EditedSectionList, "1:3,1:0,1,4:6,1,4,0,0,,0,0:7,1:" + second + ":2");
  EXPECT_EQ(core::GadgetCheckedMask(kAdvancedEditSections), "     .... ");
  // The header keeps its bare type; a switched-off report text keeps its "*".
  ASSERT_TRUE(plat::test::ToggleGadgetItemCheck(kAdvancedEditSections, 3));
  RunWaitingEvents();
  ClickItem(kAdvancedEditSections, 0);
  ClickItem(kAdvancedEditSections, 3, true);
  Click(kAdvancedEditNoBorder);
  EXPECT_EQ(EditedSectionList, "1:3,1:0,1,4:*6,0,4,0,0,,0,0:7,1:" + second + ":2");
  // On a line outside any subject it stops at the header and footer.
  ClickItem(kAdvancedEditSections, 9);
  Click(kAdvancedEditSubject);
  EXPECT_EQ(core::GadgetCheckedMask(kAdvancedEditSections), "         .");

  // Add with no palette line: the nothing-selected warning, nothing added.
  Click(kAdvancedEditAdd);
  EXPECT_TRUE(messages_.Saw("Nothing selected!"));
  EXPECT_EQ(plat::CountGadgetItems(kAdvancedEditSections), 10);
  // A page gap by Add goes in after the current line (the footer).
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Page Gap"));
  Click(kAdvancedEditAdd);
  EXPECT_EQ(plat::CountGadgetItems(kAdvancedEditSections), 11);
  // A header dragged onto the list goes in before the selected line.
  ClickItem(kAdvancedEditSections, 10);
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Header"));
  ASSERT_TRUE(plat::test::DropPrivate(kAdvancedEditSections, kSectionTypeDragType, kAdvancedEditTypes));
  RunWaitingEvents();
  const std::string body = "1:3,1:0,1,4:*6,0,4,0,0,,0,0:7,1:" + second + ":2";
  EXPECT_EQ(EditedSectionList, body + ":1:8");

  // A custom surface by Add at the very start: its editor opens for a new
  // surface with the border and without the break.
  ClickItem(kAdvancedEditSections, 0);
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Custom Surface"));
  Click(kAdvancedEditAdd);
  ASSERT_TRUE(Shown(kSurfaceWindow));
  EXPECT_EQ(core::WindowBannerTable[kSurfaceWindow].caption, "Add Custom Surface");
  // The toolbar on the banner is above it, to be clicked.
  for (int gadget : {kSurfaceHelp, kSurfaceTemplates, kSurfaceDelete, kSurfaceOk, kSurfaceCancel})
    EXPECT_TRUE(plat::test::IsGadgetClickable(gadget)) << gadget;
  EXPECT_TRUE(plat::test::IsGadgetShown(kSurfaceBorder));
  EXPECT_FALSE(plat::test::IsGadgetShown(kSurfaceBreak));
  EXPECT_EQ(plat::GetGadgetText(kSurfaceHeight), "2500");
  // At scale 1 a canvas dot is a layout unit.
  plat::test::ChangeGadgetState(kSurfaceScale, 1);
  RunWaitingEvents();
  EXPECT_EQ(plat::GadgetWidth(kSurfaceCanvas), layouts::DesignerPageWidth);
  // Box, then a press on the preview: the box is line 1 and is dragged.
  Click(kSurfaceBox);
  ASSERT_TRUE(plat::test::DragOnCanvas(kSurfaceCanvas, 600, 400, 700, 450));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetState(kSurfaceBox), 0);
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText), "Box 700,450,850,450,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n");
  // Its right edge (x 700 + 425 = 1125) dragged 40 to the right.
  ASSERT_TRUE(plat::test::DragOnCanvas(kSurfaceCanvas, 1120, 450, 1160, 450));
  RunWaitingEvents();
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText), "Box 720,450,890,450,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n");
  const char* pictures = std::getenv("VELTRANO_SCREENSHOT_DIR");
  const fs::path folder = pictures != nullptr ? fs::path(pictures) : data_.path();
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSurfaceScale, 0));
  RunWaitingEvents();
  EXPECT_TRUE(plat::test::RenderWindowToPng(kSurfaceWindow, (folder / "custom-surface-editor.png").string()));
  plat::SetGadgetText(kSurfaceHeight, "900");
  plat::SetGadgetState(kSurfaceBorder, 1);
  Click(kSurfaceOk);
  EXPECT_FALSE(Shown(kSurfaceWindow));
  const std::string surface = "11,1,900," + E("Box 720,450,890,450,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n");
  EXPECT_EQ(EditedSectionList, "1:" + surface + body.substr(1) + ":1:8");
  // The palette moves on to the footer.
  EXPECT_EQ(plat::GetGadgetItemText(kAdvancedEditTypes, plat::GetGadgetState(kAdvancedEditTypes)), "Footer");

  // The pictures of the two editors for the documentation.
  EXPECT_TRUE(plat::test::RenderWindowToPng(kAdvancedEditWindow, (folder / "advanced-layout-editor.png").string()));

  // Copying here leaves the normal editor's clipboard alone.
  mainwindow::NormalSectionClipboard = "B";
  ClickItem(kAdvancedEditSections, 1);
  Click(kAdvancedEditCopy);
  EXPECT_EQ(mainwindow::AdvancedSectionClipboard, surface);
  EXPECT_EQ(mainwindow::NormalSectionClipboard, "B");

  // Ok sends the changes; the layout reopens with the same sections.
  const std::string saved = EditedSectionList;
  Click(kAdvancedEditOk);
  EXPECT_FALSE(Shown(kAdvancedEditWindow));
  ASSERT_EQ(Sent("uploadprofile").size(), 1u);
  const core::LayoutRecord* layout = LayoutNamed("Landscape tracker");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->sectionlist, saved);
  EXPECT_EQ(layout->advanced, 1);
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Landscape tracker"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  EXPECT_EQ(EditedSectionList, saved);
  // The surface opens for editing with what was saved.
  DoubleClickItem(kAdvancedEditSections, 1);
  ASSERT_TRUE(Shown(kSurfaceWindow));
  EXPECT_EQ(core::WindowBannerTable[kSurfaceWindow].caption, "Edit Custom Surface");
  EXPECT_EQ(plat::GetGadgetText(kSurfaceHeight), "900");
  EXPECT_EQ(plat::GetGadgetState(kSurfaceBorder), 1);
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText), "Box 720,450,890,450,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n");
  Click(kSurfaceCancel);
  EXPECT_FALSE(Shown(kSurfaceWindow));
  Click(kAdvancedEditCancel);
  EXPECT_EQ(Sent("uploadprofile").size(), 1u);
}

// The front page of a normal layout in the custom surface editor: cursor
// shapes over a box's edges, moves and resizes that keep a "c" x and the
// 30-unit minimum, a circle grabbed at its corner, a text edited through the
// text input window, Up, Down, Delete, a template after its question, and Ok
// writing the front page back.
TEST_F(LayoutWindows, AFrontPageIsDrawnWithTheMouse) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Year 7 full report"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kLayoutEditWindow));
  const std::string rest = EditedSectionList.substr(EditedSectionList.find(':'));
  DoubleClickItem(kLayoutEditSections, 0);
  ASSERT_TRUE(Shown(kSurfaceWindow));
  EXPECT_EQ(core::WindowBannerTable[kSurfaceWindow].caption, "Edit Custom Surface");
  EXPECT_TRUE(plat::test::IsGadgetShown(kSurfaceBreak));
  EXPECT_FALSE(plat::test::IsGadgetShown(kSurfaceBorder));
  EXPECT_EQ(plat::GetGadgetState(kSurfaceBreak), 1);
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText).rfind("; the front page of the Year 7 report", 0), 0u);

  plat::SetGadgetText(kSurfaceText, "box 500,500,200,100\nframe c,1200,400,200\ncircle 1500,500,100\n"
                                    "text 1000,1500,c:Line one|Line two");
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSurfaceScale, 1));
  RunWaitingEvents();
  auto mouse = [&](plat::test::MouseAction action, int x, int y) {
    ASSERT_TRUE(plat::test::CanvasMouse(kSurfaceCanvas, action, x, y));
    RunWaitingEvents();
  };
  auto drag = [&](int x0, int y0, int x1, int y1) {
    ASSERT_TRUE(plat::test::DragOnCanvas(kSurfaceCanvas, x0, y0, x1, y1));
    RunWaitingEvents();
  };
  auto line = [](int n) {
    const std::string text = plat::GetGadgetText(kSurfaceText);
    std::size_t start = 0;
    for (int i = 1; i < n; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  // The five cursor shapes over the box (x 400 to 600, y 450 to 550).
  const struct {
    int x, y;
    plat::Cursor cursor;
  } hovers[] = {{595, 500, plat::Cursor::kLeftRight},       {500, 455, plat::Cursor::kUpDown},
                {595, 545, plat::Cursor::kLeftUpRightDown}, {405, 545, plat::Cursor::kLeftDownRightUp},
                {500, 500, plat::Cursor::kDefault}};
  for (const auto& hover : hovers) {
    mouse(plat::test::MouseAction::kMove, hover.x, hover.y);
    EXPECT_EQ(plat::test::MouseCursorOf(kSurfaceCanvas), static_cast<int>(hover.cursor)) << hover.x << "," << hover.y;
  }
  // The box's bottom edge dragged far up stops at 30 high (each of the four
  // steps of the drag is rounded).
  drag(500, 545, 500, 300);
  EXPECT_EQ(line(1), "Box 500,379,200,30");
  // The centred frame (x 850 to 1250) moves only up and down, and widens on
  // both sides from its right edge.
  drag(1050, 1200, 1150, 1250);
  EXPECT_EQ(line(2), "Frame c,1250,400,200");
  drag(1245, 1250, 1265, 1250);
  EXPECT_EQ(line(2), "Frame c,1250,440,200");
  // The circle grabbed at its corner grows sideways only, by half the
  // movement as its size is a radius (2.5 a step, each step rounded).
  drag(1595, 595, 1615, 615);
  EXPECT_EQ(line(3), "Circle 1512,500,112");

  // A double click on the text edits it in the text input window.
  std::function<void()> answer = [&] {
    if (plat::IsWindow(core::ids::kTextInputWindow) && !plat::IsWindowHidden(core::ids::kTextInputWindow)) {
      EXPECT_EQ(plat::GetGadgetText(core::ids::kTextInputEditor), "Line one\nLine two");
      plat::SetGadgetText(core::ids::kTextInputEditor, "First\nSecond");
      plat::test::ClickGadget(core::ids::kTextInputOkButton);
      return;
    }
    plat::test::RunLater(20, answer);
  };
  plat::test::RunLater(20, answer);
  for (int y = 1500; y > 1380 && line(4).rfind("Text", 0) != 0; y -= 20)
    mouse(plat::test::MouseAction::kLeftDoubleClick, 1000, y);
  EXPECT_EQ(line(4), "Text 1000,1500,c:First|Second");

  // Up, Down and Delete on the selected circle (line 3).
  mouse(plat::test::MouseAction::kLeftDown, 1510, 500);
  mouse(plat::test::MouseAction::kLeftUp, 1510, 500);
  ASSERT_EQ(mainwindow::SurfaceSelectedObject, 3);
  Click(kSurfaceUp);
  EXPECT_EQ(line(2), "Circle 1512,500,112");
  Click(kSurfaceDown);
  Click(kSurfaceDown);
  EXPECT_EQ(line(4), "Circle 1512,500,112");
  Click(kSurfaceDown);  // the last line goes no lower
  EXPECT_EQ(mainwindow::SurfaceSelectedObject, 4);
  Click(kSurfaceDelete);
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText),
            "Box 500,379,200,30\nFrame c,1250,440,200\nText 1000,1500,c:First|Second\n");
  EXPECT_EQ(mainwindow::SurfaceSelectedObject, 0);
  Click(kSurfaceDelete);  // nothing selected: nothing goes
  EXPECT_EQ(line(1), "Box 500,379,200,30");

  // A template asks before it replaces the text; No keeps it.
  const int classic = ItemWithText(kSurfaceTemplates, "Classic");
  messages_.Answer(core::ids::kMessageNoButton);
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSurfaceTemplates, classic));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw("load this template, it will replace what you have now (you may have to adjust the "
                            "custom fonts and/or margins)"));
  EXPECT_EQ(line(1), "Box 500,379,200,30");
  EXPECT_EQ(plat::GetGadgetState(kSurfaceTemplates), 0);
  plat::SetGadgetState(kSurfaceBreak, 0);
  messages_.Answer(core::ids::kMessageYesButton);
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSurfaceTemplates, classic));
  RunWaitingEvents();
  const std::string art = layouts::LayoutTemplateList()[0].artText;
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText), art);
  EXPECT_EQ(plat::GetGadgetState(kSurfaceBreak), 1);

  // Ok writes the front page back in its place.
  plat::SetGadgetText(kSurfaceHeight, "2400");
  Click(kSurfaceOk);
  EXPECT_FALSE(Shown(kSurfaceWindow));
  EXPECT_EQ(EditedSectionList, "F," + E(art) + ",2400,1" + rest);
  Click(kLayoutEditCancel);
}

// A front page whose art ends its lines with CR LF keeps them through the
// editor, whose text box shows them as LF (a template's LF art stays LF:
// AFrontPageIsDrawnWithTheMouse).
TEST_F(LayoutWindows, AFrontPageKeepsItsLineEnds) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Standard report"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kLayoutEditWindow));
  const auto art = [] { return core::DecodeServerValue(core::GetTextField(EditedSectionList, 2, ",")); };
  const std::string before = art();
  ASSERT_NE(before.find("\r\n"), std::string::npos);
  DoubleClickItem(kLayoutEditSections, 0);
  ASSERT_TRUE(Shown(kSurfaceWindow));
  EXPECT_EQ(plat::GetGadgetText(kSurfaceText).find('\r'), std::string::npos);
  Click(kSurfaceOk);
  EXPECT_FALSE(Shown(kSurfaceWindow));
  EXPECT_EQ(art(), before);
  Click(kLayoutEditCancel);
}

// The grid editor from the advanced editor's palette: a template, the
// colours (Cancel keeps the old one), "Calc height", and Ok writing the grid
// section that the layout then holds.
TEST_F(LayoutWindows, AGridIsSetUpInItsEditor) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Landscape tracker"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  const std::string original = EditedSectionList;
  ClickItem(kAdvancedEditSections, 9);
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Grid"));
  Click(kAdvancedEditAdd);
  ASSERT_TRUE(Shown(kGridWindow));
  EXPECT_EQ(core::WindowBannerTable[kGridWindow].caption, "Add Grid Layout");
  EXPECT_TRUE(plat::test::IsGadgetShown(kGridBorder));
  for (int gadget : {kGridHelp, kGridCalcHeight, kGridTemplates, kGridOk, kGridCancel})
    EXPECT_TRUE(plat::test::IsGadgetClickable(gadget)) << gadget;
  // A new grid's defaults.
  EXPECT_EQ(plat::GetGadgetData(kGridHeight), 250);
  EXPECT_EQ(layouts::GridSpecificationFromGadgets(), "0,5,4,10,10,3,0,EEEEEE,FFFFFF,0");

  // A template into the empty editor asks nothing and measures the grid.
  const int item = ItemWithText(kGridTemplates, "Behaviour for learning");
  ASSERT_GT(item, 0);
  ASSERT_TRUE(plat::test::ChangeGadgetState(kGridTemplates, item));
  RunWaitingEvents();
  EXPECT_FALSE(messages_.Saw("Are you sure"));
  EXPECT_EQ(plat::GetGadgetState(kGridTemplates), 0);
  EXPECT_EQ(layouts::GridSpecificationFromGadgets(), "1,5,5,10,10,3,0,EEEEEE,FFFFFF,0");
  const std::int64_t measured = plat::GetGadgetData(kGridHeight);
  EXPECT_GT(measured, 250);
  EXPECT_EQ(plat::GetGadgetText(kGridHeight), std::to_string(measured));
  // At scale 1 a canvas dot is a layout unit: the canvas is the page by the height.
  ASSERT_TRUE(plat::test::ChangeGadgetState(kGridScale, 1));
  RunWaitingEvents();
  EXPECT_EQ(plat::GadgetWidth(kGridCanvas), layouts::DesignerPageWidth);
  EXPECT_EQ(plat::GadgetHeight(kGridCanvas), measured);
  // A second template asks first; No keeps everything.
  messages_.Answer(core::ids::kMessageNoButton);
  ASSERT_TRUE(plat::test::ChangeGadgetState(kGridTemplates, ItemWithText(kGridTemplates, "Outcomes - EYFS")));
  RunWaitingEvents();
  EXPECT_TRUE(messages_.Saw("Are you sure you want to"));
  EXPECT_EQ(layouts::GridSpecificationFromGadgets(), "1,5,5,10,10,3,0,EEEEEE,FFFFFF,0");

  // Colours: a chosen one is written in upper-case hexadecimal with red in
  // the low byte; the chooser's Cancel keeps the old colour.
  plat::test::AnswerNextColour(plat::RGB(0x0A, 0xBC, 0x01));
  Click(kGridLineColour);
  plat::test::AnswerNextColour(-1);
  Click(kGridCellColour);
  EXPECT_EQ(layouts::GridSpecificationFromGadgets(), "1,5,5,10,10,3,1BC0A,EEEEEE,FFFFFF,0");

  // Clicks on the cells of the preview (at scale 1 a dot is a layout unit)
  // move the row's mark like radio buttons; a click on the label changes
  // nothing.
  const std::string cells = layouts::GridTemplateList()[23].cellText;
  ASSERT_EQ(layouts::GridTemplateList()[23].name, "Behaviour for learning");
  auto clickCell = [&](int column, int row) {
    // A point of that cell, found by hit-testing the preview.
    for (int x = 0; x < layouts::DesignerPageWidth; x += 25) {
      for (int y = 0; y < measured; y += 8) {
        layouts::DrawGridLayoutPreview(0, x, y);
        if (layouts::GridHitColumn != column || layouts::GridHitRow != row) continue;
        ASSERT_TRUE(plat::test::CanvasMouse(kGridCanvas, plat::test::MouseAction::kLeftDown, x, y));
        ASSERT_TRUE(plat::test::CanvasMouse(kGridCanvas, plat::test::MouseAction::kLeftUp, x, y));
        RunWaitingEvents();
        return;
      }
    }
    FAIL() << "no cell " << column << "," << row;
  };
  auto secondRow = [] {
    const std::string text = layouts::GridCellTextOfEditor();
    const std::size_t start = text.find('\r') + 1;
    return text.substr(start, text.find('\r', start) - start);
  };
  ASSERT_TRUE(plat::test::ChangeGadgetState(kGridScale, 1));
  RunWaitingEvents();
  EXPECT_EQ(secondRow(), "Effort in Class\t~!7\t=!6\t~!8\t~!9");
  clickCell(4, 2);
  EXPECT_EQ(secondRow(), "Effort in Class\t~!7\t~!6\t=!8\t~!9");
  clickCell(3, 2);
  EXPECT_EQ(secondRow(), "Effort in Class\t~!7\t=!6\t~!8\t~!9");
  clickCell(1, 2);
  std::string unchanged;
  for (char c : cells)
    if (c != '\n') unchanged += c;
  EXPECT_EQ(layouts::GridCellTextOfEditor(), unchanged);

  // The picture of the editor for the documentation.
  const char* pictures = std::getenv("VELTRANO_SCREENSHOT_DIR");
  const fs::path folder = pictures != nullptr ? fs::path(pictures) : data_.path();
  ASSERT_TRUE(plat::test::ChangeGadgetState(kGridScale, 0));
  RunWaitingEvents();
  EXPECT_TRUE(plat::test::RenderWindowToPng(kGridWindow, (folder / "grid-editor.png").string()));

  // Ok: the grid goes in after the footer.
  Click(kGridOk);
  EXPECT_FALSE(Shown(kGridWindow));
  const std::string grid = "12,0,0," + std::to_string(measured) + "," + E("1,5,5,10,10,3,1BC0A,EEEEEE,FFFFFF,0") +
                           "," + E(cells);
  EXPECT_EQ(EditedSectionList, original + ":" + grid);
  EXPECT_EQ(plat::GetGadgetItemText(kAdvancedEditTypes, plat::GetGadgetState(kAdvancedEditTypes)), "Subject Start");
  // Edit opens it again with the same settings.
  DoubleClickItem(kAdvancedEditSections, 10);
  ASSERT_TRUE(Shown(kGridWindow));
  EXPECT_EQ(core::WindowBannerTable[kGridWindow].caption, "Edit Grid Layout");
  EXPECT_EQ(layouts::GridSpecificationFromGadgets(), "1,5,5,10,10,3,1BC0A,EEEEEE,FFFFFF,0");
  EXPECT_EQ(layouts::GridCellTextOfEditor().find('\n'), std::string::npos);
  Click(kGridCancel);
  EXPECT_EQ(EditedSectionList, original + ":" + grid);
}

// A grid kept without a height (as the sample interim layout's Science grid)
// opens at the height it needs, drawn, and "Calc height" measures it again.
TEST_F(LayoutWindows, AGridWithoutAHeightIsMeasuredWhenOpened) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Year 7 interim (advanced)"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  int row = -1;
  for (int i = 0; i < plat::CountGadgetItems(kAdvancedEditSections); ++i)
    if (plat::GetGadgetItemData(kAdvancedEditSections, i) == 12) row = i;
  ASSERT_GE(row, 0);
  DoubleClickItem(kAdvancedEditSections, row);
  ASSERT_TRUE(Shown(kGridWindow));
  const std::int64_t height = plat::GetGadgetData(kGridHeight);
  EXPECT_GT(height, 0);
  EXPECT_EQ(plat::GetGadgetText(kGridHeight), std::to_string(height));
  EXPECT_GT(plat::GadgetHeight(kGridCanvas), 1);
  plat::SetGadgetData(kGridHeight, 0);
  Click(kGridCalcHeight);
  EXPECT_EQ(plat::GetGadgetData(kGridHeight), height);
  Click(kGridCancel);
}

// A grid made in the grid editor and sent with its layout reaches the report:
// after the layouts come again from the server, a pupil of the form that uses
// the layout gets a writer box with the grid's subject, specification and
// cells, drawn in the cell colour chosen in the editor.
TEST_F(LayoutWindows, ASavedGridIsShownInTheReport) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Landscape tracker"));  // 8B's summer layout
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  // After the first subject's end.
  ClickItem(kAdvancedEditSections, 4);
  ClickItem(kAdvancedEditTypes, ItemWithText(kAdvancedEditTypes, "Grid"));
  Click(kAdvancedEditAdd);
  ASSERT_TRUE(Shown(kGridWindow));
  ASSERT_TRUE(plat::test::ChangeGadgetState(kGridTemplates, ItemWithText(kGridTemplates, "Behaviour for learning")));
  RunWaitingEvents();
  // The school's Music ("*"), not the statement bank of that name.
  const int music = ItemWithText(kGridEditSubject, "* Music");
  ASSERT_GE(music, 0);
  plat::SetGadgetState(kGridEditSubject, music);
  // A cell colour no other part of the report uses: red 0x30, green 0xA0, blue 0xF0.
  plat::test::AnswerNextColour(plat::RGB(0x30, 0xA0, 0xF0));
  Click(kGridCellColour);
  const std::string spec = layouts::GridSpecificationFromGadgets();
  EXPECT_EQ(spec, "1,5,5,10,10,3,0,EEEEEE,F0A030,0");
  const std::int64_t height = plat::GetGadgetData(kGridHeight);
  Click(kGridOk);
  ASSERT_FALSE(Shown(kGridWindow));
  const std::string saved = EditedSectionList;
  Click(kAdvancedEditOk);
  ASSERT_FALSE(Shown(kAdvancedEditWindow));
  ASSERT_EQ(Sent("uploadprofile").size(), 1u);

  // The layouts as the server now has them.
  core::LayoutList.Clear();
  ASSERT_GT(server::DownloadProfiles(server_test::kAccount, login_, password_, 0, 1), 0);
  const core::LayoutRecord* layout = LayoutNamed("Landscape tracker");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->sectionlist, saved);

  // Pupil 24 of 8B.
  const int form = ItemWithText(mainwindow::ids::kFormCombo, "8B");
  ASSERT_GE(form, 0);
  ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kFormCombo, form));
  RunWaitingEvents();
  mainwindow::SelectStudentsByClick(24, false, false);
  mainwindow::LoadCurrentStudentDocument(false);
  ASSERT_EQ(core::CurrentStudentId, 24);
  auto gridBox = []() -> const writing::WriterBox* {
    for (const writing::WriterBox& box : writing::WriterBoxList)
      if (box.type == writing::BoxGrid) return &box;
    return nullptr;
  };
  const writing::WriterBox* grid = gridBox();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->subject, 8);
  EXPECT_EQ(grid->grid_spec, spec);
  EXPECT_EQ(grid->height, height);
  EXPECT_NE(grid->text.find("Effort in Class"), std::string::npos);

  // Drawn: the cells show the chosen colour.
  for (int step = 0; step < 100 && grid->drawn == 0; ++step)
    mainwindow::HandleMainWindowTimer(mainwindow::ids::kRenderTimer);
  ASSERT_NE(grid->drawn, 0);
  const int image = plat::GrabCanvasImage(grid->canvas, plat::kNewImage, 0, 0, grid->canvas_width, grid->canvas_height);
  const std::vector<std::uint8_t> pixels = plat::ReadImagePixels(image);
  plat::FreeImage(image);
  std::size_t cellPixels = 0;
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
    cellPixels += pixels[i] == 0x30 && pixels[i + 1] == 0xA0 && pixels[i + 2] == 0xF0 ? 1 : 0;
  // Most of the grid's body is cell background.
  EXPECT_GT(cellPixels, pixels.size() / 4 / 10);
  layouts::WaitForDrawingThreads();
}

// The sample interim front page in the preview: its last line is an opaque
// box under the heading, drawn first, so the school's name is drawn over it;
// with the box moved to the first line, drawn last, on top, it hides the name.
TEST_F(LayoutWindows, ThePreviewDrawsTheFirstLineOnTop) {
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, "Year 7 interim (advanced)"));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  DoubleClickItem(kAdvancedEditSections, 1);
  ASSERT_TRUE(Shown(kSurfaceWindow));
  // At scale 1 a canvas dot is a layout unit.
  ASSERT_TRUE(plat::test::ChangeGadgetState(kSurfaceScale, 1));
  RunWaitingEvents();
  std::string art = SurfaceTextLines(plat::GetGadgetText(kSurfaceText));
  while (!art.empty() && art.back() == '\n') art.pop_back();
  const std::size_t lastStart = art.rfind('\n');
  ASSERT_NE(lastStart, std::string::npos);
  ASSERT_EQ(art.substr(lastStart + 1), "box c,450,1900,800,$e8,$f0,$fc,$ff,6,$18,$58,$bd,$ff");
  // The dots of the school's name (centred, bottom at 380) that are neither
  // the box's fill nor the page's white.
  auto inkedDots = [] {
    const int image = plat::GrabCanvasImage(kSurfaceCanvas, plat::kNewImage, 0, 0, DesignerPageWidth, 900);
    const std::vector<std::uint8_t> pixels = plat::ReadImagePixels(image);
    plat::FreeImage(image);
    int inked = 0;
    for (int y = 250; y < 380; ++y) {
      for (int x = 300; x < 1800; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * DesignerPageWidth + x) * 4;
        if (i + 2 >= pixels.size()) return -1;
        const bool fill = pixels[i] == 0xe8 && pixels[i + 1] == 0xf0 && pixels[i + 2] == 0xfc;
        const bool white = pixels[i] == 0xff && pixels[i + 1] == 0xff && pixels[i + 2] == 0xff;
        inked += fill || white ? 0 : 1;
      }
    }
    return inked;
  };
  EXPECT_GT(inkedDots(), 200);
  plat::SetGadgetText(kSurfaceText, art.substr(lastStart + 1) + "\n" + art.substr(0, lastStart));
  RedrawCustomSurfaceCanvas(0.0, 0.0, 0, 1);
  EXPECT_EQ(inkedDots(), 0);
  Click(kSurfaceCancel);
  Click(kAdvancedEditCancel);
}

// "Advanced" in the layout editor turns a normal layout into an advanced one
// that keeps its id.
TEST_F(LayoutWindows, AConvertedLayoutKeepsItsId) {
  const std::string name = "Standard report";
  const std::int32_t id = LayoutNamed(name)->id;
  const auto layoutsBefore = core::LayoutList.size();
  ClickItem(kLayoutsList, ItemWithText(kLayoutsList, name));
  Click(kLayoutsEdit);
  ASSERT_TRUE(Shown(kLayoutEditWindow));
  messages_.Answer(core::ids::kMessageYesButton);
  Click(kLayoutEditAdvanced);
  ASSERT_TRUE(Shown(kAdvancedEditWindow));
  EXPECT_FALSE(Shown(kLayoutEditWindow));
  const std::string converted = EditedSectionList;
  EXPECT_NE(converted.find("11,"), std::string::npos);
  Click(kAdvancedEditOk);
  EXPECT_FALSE(Shown(kAdvancedEditWindow));
  const core::LayoutRecord* layout = core::LayoutList.FindKeep([&](const core::LayoutRecord& l) { return l.id == id; });
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->advanced, 1);
  EXPECT_EQ(layout->name, core::KeepFileNameCharacters(name));
  EXPECT_EQ(layout->sectionlist, converted);
  EXPECT_EQ(core::LayoutList.size(), layoutsBefore);
}

TEST(SurfaceHeight, IsCheckedBeforeOk) {
  for (const char* good : {"1", "2500", "2970", " 900 "}) EXPECT_EQ(mainwindow::CheckSurfaceHeight(good), "") << good;
  for (const char* bad : {"", "0", "2971", "-5", "12x", "abc", "99999999999"})
    EXPECT_EQ(mainwindow::CheckSurfaceHeight(bad), "The height should be a whole number from 1 to 2970.") << bad;
}

TEST(SectionLimits, NumbersAreCheckedBeforeOk) {
  struct Case {
    const char* minHeight;
    const char* maxHeight;
    const char* minWords;
    const char* maxWords;
    bool accepted;
  };
  const Case cases[] = {
      {"0", "0", "0", "0", true},          {"", " ", "", "", true},        {"1", "2970", "0", "30000", true},
      {"-1", "-3", "0", "0", true},        {"-5", "200", "10", "0", true}, {"2971", "0", "0", "0", false},
      {"0", "-101", "0", "0", false},      {"60", "50", "0", "0", false},  {"-3", "-1", "0", "0", false},
      {"12abc", "0", "0", "0", false},     {"abc", "0", "0", "0", false},  {"0", "0", "90", "80", false},
      {"0", "0", "-1", "0", false},        {"0", "0", "0", "30001", false}, {"0", "0", "5x", "0", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mainwindow::CheckSectionLimits(c.minHeight, c.maxHeight, c.minWords, c.maxWords).empty(), c.accepted)
        << c.minHeight << " " << c.maxHeight << " " << c.minWords << " " << c.maxWords;
}

// The form tutor is not the school's administrator.
class LayoutWindowsForTeacher : public LayoutWindows {
 protected:
  LayoutWindowsForTeacher() { SignInAsTheTutor(); }
};

TEST_F(LayoutWindowsForTeacher, TheServerRefusesLayoutChangesAndTheWindowSaysSo) {
  Click(kLayoutsAdd);
  Type(kLayoutEditName, "Mine");
  Click(kLayoutEditOk);
  EXPECT_TRUE(messages_.Saw("Unable to add layout."));
  EXPECT_TRUE(Shown(kLayoutEditWindow));
  Click(kLayoutEditCancel);

  const fs::path file = data_.path() / "one.pfl";
  std::ofstream(file, std::ios::binary) << "[Settings]\r\nName = Mine\r\nNoSubjects = 1\r\n[Subject1]\r\nName = Astronomy\r\n"
                                           "[Section1]\r\nType = S\r\nSubject = 1\r\n";
  plat::test::AnswerNextOpenFile(file.string());
  Click(kLayoutsImport);
  EXPECT_TRUE(messages_.Saw("Problem importing layout.\r\rUnable to add subject \"Astronomy\"."));
  EXPECT_EQ(LayoutNamed("Mine"), nullptr);
}

}  // namespace
