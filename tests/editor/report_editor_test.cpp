// The report editor: the layout of the strip of page-wide canvases (heights,
// pages, header and footer texts, zoom, group writing), and a student's
// report opened in the program as it is joined together, against the local
// report server with the sample school.
#include "editor/report_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/run_main_window.h"
#include "app/signed_in_fixture.h"
#include "app/temp_folder.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/unicode_text.h"
#include "layouts/fonts.h"
#include "layouts/rich_text.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/list_fixture.h"
#include "server/list_hooks.h"
#include "writing/editing_commands.h"
#include "writing/editor_hooks.h"
#include "writing/placeholders.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;
using writing::WriterBox;

// ---------------------------------------------------------------------------
// The layout of the editor's strip.

class EditorLayout : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(layouts::LoadInterfaceFonts());
    core::SchoolDetails = core::SchoolDetailsRecord{};
    ASSERT_TRUE(layouts::LoadSchoolFonts());
    core::SchoolDetails.top = 200;
    core::SchoolDetails.bottom = 300;
    core::SchoolDetails.fheader = "front header";
    core::SchoolDetails.ffooter = "front footer";
    core::SchoolDetails.oheader = "odd header";
    core::SchoolDetails.ofooter = "odd footer";
    core::SchoolDetails.eheader = "even header";
    core::SchoolDetails.efooter = "even footer";
    core::Settings = core::PersonalSettings{};
    core::GroupWritingMode = 0;
    core::CurrentUserGroups.clear();
    writing::PageWidth = 2100;
    writing::PageHeight = 2970;
    writing::WriterBoxList.Clear();
    MainWindowSetup setup;
    setup.programTitle = "Veltrano";
    setup.conditions.programTitle = "Veltrano";
    ASSERT_TRUE(BuildMainWindow(setup));
    plat::HideWindow(kMainWindow, false);
    // Two sizes: the size handler acts on a size it has not handled before.
    for (int width : {1399, 1400}) {
      plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, width, 900);
      plat::test::Pump(20);
      HandleMainWindowSize();
    }
    SetStartingSplitterPositions();
    plat::test::Pump(20);
    ASSERT_GT(plat::GadgetWidth(kEditorSide), 600);
  }
  void TearDown() override {
    layouts::WaitForDrawingThreads();
    ClearToolbars();
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 17, 19}) plat::FreeMenu(m);
    plat::FreeWindow(kMainWindow);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    core::GroupWritingMode = 0;
  }

  static WriterBox& Add(std::int32_t type, std::string text = {}) {
    WriterBox box;
    box.type = type;
    box.text = std::move(text);
    if (type == writing::BoxHeader) box.height = box.max_height = core::SchoolDetails.top;
    if (type == writing::BoxFooter) box.height = box.max_height = core::SchoolDetails.bottom;
    if (type == writing::BoxPageGap) box.height = box.max_height = writing::PageGapHeight;
    return writing::WriterBoxList.Add(std::move(box));
  }

  // Three pages: a front page and two more.
  static void ThreePages() {
    using namespace writing;
    for (int page = 0; page < 3; ++page) {
      if (page > 0) Add(BoxPageGap);
      Add(BoxHeader);
      Add(BoxTitle, "Title");
      WriterBox& text = Add(BoxReportText, "One line.");
      text.min_height = -3;
      Add(BoxFooter);
    }
  }
};

TEST_F(EditorLayout, PagesHeadersAndFootersFollowTheSchoolsTexts) {
  using namespace writing;
  ThreePages();
  EXPECT_EQ(LayoutReportEditor(1), 2);  // three footers
  std::vector<std::string> texts;
  std::vector<std::int32_t> pages;
  for (const WriterBox& box : WriterBoxList) {
    if (box.type == BoxHeader || box.type == BoxFooter) texts.push_back(box.text);
    pages.push_back(box.page);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"front header", "front footer", "odd header", "odd footer", "even header",
                                             "even footer"}));
  EXPECT_EQ(pages, (std::vector<std::int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2}));
  const WriterBox& title = WriterBoxList[1];
  const WriterBox& text = WriterBoxList[2];
  const WriterBox& footer = WriterBoxList[3];
  EXPECT_EQ(title.page_y, 200);
  // Three lines at the least: the minimum counts lines.
  EXPECT_EQ(text.height, static_cast<std::int32_t>(std::lround(3 * text.line_height)));
  EXPECT_EQ(text.page_y, 200 + title.height);
  // The footer fills the rest of its page.
  EXPECT_EQ(footer.height, 2970 - 200 - title.height - text.height);
  EXPECT_EQ(footer.page_y, 2970 - footer.height);
  // The canvases touch, page after page, each box as wide as the page.
  double scale = title.scale;
  EXPECT_DOUBLE_EQ(scale, EditorScale(0, plat::GadgetWidth(kEditorArea)));
  for (std::size_t i = 1; i < WriterBoxList.size(); ++i) {
    const WriterBox& box = WriterBoxList[i];
    const WriterBox& before = WriterBoxList[i - 1];
    EXPECT_NEAR(box.canvas_y, before.canvas_y + before.height * scale, 1.0) << i;
    EXPECT_EQ(box.canvas_width, static_cast<std::int32_t>(std::lround(2100 * scale)));
    EXPECT_TRUE(plat::IsGadget(box.canvas));
  }
  EXPECT_TRUE(plat::IsGadgetHidden(WriterBoxList[4].canvas));  // the page gap
  // The size of the editor did not change: nothing is laid out again.
  EXPECT_EQ(LayoutReportEditor(0), -1);
  // Without footers there is no page.
  WriterBoxList.Clear();
  Add(BoxTitle, "Alone");
  EXPECT_EQ(LayoutReportEditor(1), -1);
}

TEST_F(EditorLayout, ZoomChoicesAndDefaultHeights) {
  using namespace writing;
  const double scales[] = {2.0, 1.75, 1.5, 1.25, 1.0, 0.75, 0.5, 0.25};
  for (int setting = 1; setting <= 8; ++setting) EXPECT_DOUBLE_EQ(EditorScale(setting, 500), scales[setting - 1]);
  EXPECT_DOUBLE_EQ(EditorScale(0, 75 + 1050), 0.5);
  EXPECT_DOUBLE_EQ(EditorScale(0, 75), 1.0);  // exactly 0
  EXPECT_LT(EditorScale(9, 50), 0);           // narrower than 75 pixels

  Add(BoxHeader);
  Add(BoxBlankLine);
  Add(BoxSubHeading, "A sub-heading");
  Add(BoxReportText, "Text");
  WriterBox& skipped = Add(BoxBlankLine);
  skipped.skip = 1;
  Add(BoxFooter);
  core::Settings.RenderScaleSetting = 7;
  LayoutReportEditor(1);
  const WriterBox& blank = WriterBoxList[1];
  EXPECT_EQ(blank.height, 25);
  EXPECT_EQ(blank.max_height, 25);
  EXPECT_EQ(blank.canvas_height, 13);  // 25 units at half size
  EXPECT_EQ(WriterBoxList[2].max_height, 200);
  EXPECT_EQ(WriterBoxList[3].max_height, 0);  // a report text keeps no maximum
  EXPECT_EQ(WriterBoxList[4].height, 0);
  EXPECT_EQ(WriterBoxList[4].canvas_height, 0);
  EXPECT_EQ(WriterBoxList[0].canvas_width, 1050);
  // The scroll area's inner size holds the whole strip.
  EXPECT_EQ(plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kInnerWidth), 1100);
}

// A bigger window gives the editor a bigger area and wider pages.
TEST_F(EditorLayout, AWindowResizeLaysTheEditorOutAgain) {
  using namespace writing;
  Services().layoutReportEditor = [](int force) { LayoutReportEditor(force); };
  Add(BoxHeader);
  Add(BoxFooter);
  LayoutReportEditor(1);
  const std::int32_t before = WriterBoxList[0].canvas_width;
  const int areaBefore = plat::GadgetWidth(kEditorArea);
  plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 1800, 1000);
  plat::test::Pump(20);
  HandleWindowSize(kMainWindow);
  EXPECT_GT(plat::GadgetWidth(kEditorArea), areaBefore);
  EXPECT_GT(WriterBoxList[0].canvas_width, before);
  Services() = {};
}

TEST_F(EditorLayout, ABoxPastTheBottomMarginKnowsTheRoomLeft) {
  using namespace writing;
  Add(BoxHeader);
  WriterBox& tall = Add(BoxReportText, "Tall");
  tall.min_height = 2600;
  Add(BoxFooter);
  LayoutReportEditor(1);
  EXPECT_EQ(WriterBoxList[1].page_room, 2970 - 300 - 200);
  // Its page is full: the footer takes the bottom margin.
  EXPECT_EQ(WriterBoxList[2].height, 300);
  EXPECT_EQ(WriterBoxList[0].page_room, -1);
}

TEST_F(EditorLayout, GroupWritingShowsItsBarsAndCountsNoPage) {
  using namespace writing;
  core::GroupWritingMode = 1;
  core::CurrentUserGroups = "Owls,1|Hawks,2|Eagles|Doves|";
  Add(BoxHeader, "ignored");
  Add(BoxReportText, "Text");
  Add(BoxFooter);
  EXPECT_EQ(LayoutReportEditor(1), -1);
  EXPECT_EQ(WriterBoxList[0].height, 30);
  EXPECT_EQ(WriterBoxList[0].text, "");
  EXPECT_EQ(WriterBoxList[2].height, 30);
  for (int i = 0; i < kGroupSlotCount; ++i) EXPECT_EQ(plat::IsGadgetHidden(kFirstGroupSlotButton + i), i >= 4) << i;
  const int width = plat::GadgetWidth(kEditorSide);
  EXPECT_EQ(plat::GadgetY(kEditorArea), 2 * kToolbarHeight);
  EXPECT_EQ(plat::GadgetX(kGroupExitButton), width - 188);
  EXPECT_EQ(plat::GadgetWidth(kGroupBar), width);
  core::GroupWritingMode = 0;
  LayoutReportEditor(1);
  EXPECT_EQ(plat::GadgetWidth(kGroupBar), 0);
  EXPECT_EQ(plat::GadgetY(kEditorArea), kToolbarHeight);
}

// ---------------------------------------------------------------------------
// A student's report in the program as it is joined together.

class ReportEditorRunTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    // The program's composition (WireProgram), with the server client's
    // messages recorded instead of shown.
    SignedInTest::SetUp();
    InstallRecordingHooks();
    writing::LastLoadedStudentId = -1;
    core::ParagraphMap.clear();
  }
  void TearDown() override {
    layouts::WaitForDrawingThreads();
    writing::EditorHooks() = {};
    server::ListHooks() = {};
    SignedInTest::TearDown();
  }

  static int RowOf(std::int32_t studentId) {
    for (int i = 0; i < core::StudentArrayCount; ++i) {
      if (core::StudentArray[std::size_t(i)].id == studentId) return i;
    }
    return -1;
  }

  static void Choose(std::int32_t studentId) {
    const int row = RowOf(studentId);
    ASSERT_GE(row, 0);
    SelectStudentsByClick(studentId, false, false);
    LoadCurrentStudentDocument(false);
  }

  std::size_t DownloadsOf(std::int32_t studentId) const {
    std::size_t n = 0;
    for (const auto& request : server_.RequestsFor("downloaddocument"))
      n += request.body.value("student", "") == std::to_string(studentId) ? 1 : 0;
    return n;
  }

  static std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const WriterBox& box : writing::WriterBoxList) texts.push_back(std::to_string(box.type) + ":" + box.text);
    return texts;
  }

  static void DrawEverything() {
    for (int step = 0; step < 100; ++step) {
      bool done = true;
      for (const WriterBox& box : writing::WriterBoxList) done = done && box.drawn != 0;
      if (done) return;
      HandleMainWindowTimer(kRenderTimer);
    }
    ADD_FAILURE() << "boxes left undrawn";
  }
};

TEST_F(ReportEditorRunTest, ChoosingAStudentShowsTheReport) {
  using namespace writing;
  Start();
  Choose(1);  // Amelia Hartley, 7A: the full report layout
  Choose(3);
  Choose(1);
  EXPECT_EQ(DownloadsOf(1), 1u);
  EXPECT_EQ(core::CurrentStudentId, 1);
  ASSERT_FALSE(WriterBoxList.empty());

  std::vector<std::string> titles;
  const WriterBox* tutor = nullptr;
  const WriterBox* grid = nullptr;
  const WriterBox* front = nullptr;
  const WriterBox* reading = nullptr;
  for (const WriterBox& box : WriterBoxList) {
    if (box.type == BoxTitle || box.type == BoxSubHeading) titles.push_back(box.text);
    if (box.type == BoxReportText && box.subject == 13) tutor = &box;
    if (box.type == BoxReportText && box.subject == 12) reading = &box;
    if (box.type == BoxGrid) grid = &box;
    if (box.type == BoxCustomSurface) front = &box;
    // Geography's report text is switched off by its ";": its pre text stays.
    EXPECT_FALSE(box.type == BoxReportText && box.subject == 5);
    // Art is switched off, subject 99 no longer exists.
    EXPECT_NE(box.subject, 7);
    EXPECT_NE(box.subject, 99);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"English", "Reading", "Science", "History", "French", "Geography",
                                              "Mathematics", "Music", "Physical Education", "Religious Education",
                                              "Computing"}));
  ASSERT_NE(tutor, nullptr);  // a ";" subject: its text, no title
  EXPECT_NE(tutor->text.find("[$,form]"), std::string::npos);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(reading->text.find("[?"), std::string::npos);  // review markers removed
  ASSERT_NE(grid, nullptr);
  EXPECT_NE(grid->text.find("=Good"), std::string::npos);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->page, 0);

  // The student's values and pictures.
  EXPECT_EQ(core::CurrentStudentForename, "Amelia");
  EXPECT_EQ(writing::ClassTeacherName, "Helen Wright");
  EXPECT_EQ(writing::HeadTeacherName, "Patricia Morgan");
  for (int picture : {writing::StudentPortraitImage, writing::HeadSignatureImage}) {
    EXPECT_NE(picture, 0);
    EXPECT_TRUE(plat::IsImage(picture));
  }
  EXPECT_EQ(ui_.warnings, std::vector<std::string>{});  // every picture could be made
  EXPECT_EQ(writing::SessionsWord, "sessions");
  EXPECT_EQ(writing::CurrentStudentAttendance.total, 372);

  DrawEverything();
  for (const WriterBox& box : WriterBoxList) EXPECT_EQ(box.drawn, 1);
}

TEST_F(ReportEditorRunTest, APendingChangeWinsAndTheOfflineFilesStandInForTheServer) {
  using namespace writing;
  Start();
  Choose(1);
  const std::vector<std::string> online = BoxTexts();

  // Without the server the offline files give the same boxes.
  core::ParagraphMap.clear();
  for (auto& [key, document] : core::DocumentMap) document.downloadStamp = 0;
  server_.Stop();
  LoadCurrentStudentDocument(true);
  EXPECT_FALSE(server::LastServerError.empty());
  EXPECT_EQ(BoxTexts(), online);
  ASSERT_TRUE(StartServer());

  core::PendingSaveRecord pending;
  pending.report = 2;
  pending.student = 1;
  pending.subject = 1;
  pending.user = core::CurrentUserId;
  pending.text = "A change not sent yet.";
  core::PendingSaveList.Add(pending);
  LoadCurrentStudentDocument(true);
  bool found = false;
  for (const WriterBox& box : WriterBoxList)
    found |= box.type == BoxReportText && box.subject == 1 && box.text == "A change not sent yet.";
  EXPECT_TRUE(found);
  core::PendingSaveList.Clear();
}

TEST_F(ReportEditorRunTest, TheEditingCommandsDrawTheEditedBoxAndScrollToItsSubject) {
  using namespace writing;
  Start();
  // The size handling lays the panels out only when the size differs from
  // the last one it saw, which may be an earlier test's window.
  plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::WindowWidth(kMainWindow) + 1,
                     plat::kLeaveUnchanged);
  HandleMainWindowSize();
  Choose(1);
  DrawEverything();
  const std::int32_t index = ActivateNextReportBox(0);
  ASSERT_GE(index, 0);
  WriterBox& box = WriterBoxList[static_cast<std::size_t>(index)];
  EXPECT_EQ(ActiveReportBox(), &box);
  EXPECT_EQ(core::CurrentSubjectId, box.subject);

  // A typed pronoun of the student's gender becomes its placeholder; the box
  // is drawn again with its word areas and asks for the next drawing step.
  const std::string before = box.text;
  const std::string pronoun = core::ToLowerText(PronounWord(core::CurrentStudentGender));
  layouts::DrawnWordAreaList.clear();
  InsertTextAtCaret(" " + pronoun);
  ConvertWordAtCursor();
  EXPECT_EQ(box.text, before + " [=he/she]");
  EXPECT_FALSE(layouts::DrawnWordAreaList.empty());
  EXPECT_EQ(box.drawn, 0);
  DrawEverything();

  // The report editor's scroll to a subject goes to its title and edits its
  // first box that may be edited.
  box.active = 0;
  plat::SetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY, 0);
  ASSERT_TRUE(EditorHooks().scrollToSubject);
  EditorHooks().scrollToSubject(box.heading);
  EXPECT_EQ(ActiveReportBox(), &box);
  const WriterBox* title = nullptr;
  for (const WriterBox& b : WriterBoxList) {
    if (b.type == BoxTitle && b.text == box.heading && title == nullptr) title = &b;
  }
  ASSERT_NE(title, nullptr);
  if (title->canvas_y > 30) EXPECT_GT(plat::GetGadgetAttribute(kEditorArea, plat::GadgetAttribute::kScrollY), 0);
}

TEST_F(ReportEditorRunTest, TheWheelScrollsTheViewWithTheSliderAndShowsTheBoxesBelow) {
  using namespace writing;
  Start();
  Choose(1);
  DrawEverything();
  const int area = kEditorArea;
  const int shown = plat::GetGadgetAttribute(area, plat::GadgetAttribute::kVisibleHeight);
  ASSERT_GT(plat::GetGadgetAttribute(area, plat::GadgetAttribute::kInnerHeight), 3 * shown);
  plat::SetGadgetAttribute(area, plat::GadgetAttribute::kScrollY, 0);

  // Where the view shows a box's canvas, measured from the scroll area.
  const auto shownAt = [area](const WriterBox& box) { return plat::GadgetScreenY(box.canvas) - plat::GadgetScreenY(area); };
  const WriterBox& first = WriterBoxList[0];
  const int firstBefore = shownAt(first);

  // Turned towards the user a notch at a time, then back: at each step the
  // view has moved exactly as far as the slider.
  int turned = 0;
  for (const int notches : {-1, -3, -6, 2}) {
    ASSERT_TRUE(plat::test::CanvasWheel(first.canvas, 5, 5, notches));
    RunWaitingEvents();
    turned -= notches;
    const int slider = plat::GetGadgetAttribute(area, plat::GadgetAttribute::kScrollY);
    SCOPED_TRACE("after " + std::to_string(turned) + " notches");
    EXPECT_EQ(slider, turned * 50);
    EXPECT_EQ(shownAt(first), firstBefore - slider);
  }
  const int slider = plat::GetGadgetAttribute(area, plat::GadgetAttribute::kScrollY);
  ASSERT_GT(slider, shown);  // every box now in view was out of view at first

  // The drawing steps that follow leave the boxes now in view drawn, and the
  // view shows their drawing.
  DrawEverything();
  const mainwindow_test::TempFolder dir;
  ASSERT_TRUE(plat::test::RenderGadgetToPng(area, (dir / "view.png").string()));
  const int view = plat::LoadImage(plat::kNewImage, (dir / "view.png").string());
  ASSERT_NE(view, plat::kNoImage);
  int inView = 0;
  for (const WriterBox& box : WriterBoxList) {
    if (box.type == BoxPageGap || box.canvas_height < 4) continue;
    if (box.canvas_y + box.canvas_height <= slider || box.canvas_y >= slider + shown) continue;
    ++inView;
    EXPECT_EQ(box.drawn, 1);
    const std::string file = (dir / ("box" + std::to_string(inView) + ".png")).string();
    ASSERT_TRUE(plat::test::RenderGadgetToPng(box.canvas, file));
    const int drawing = plat::LoadImage(plat::kNewImage, file);
    ASSERT_NE(drawing, plat::kNoImage);
    // Each row of the box that the view shows matches the box's own drawing.
    const int dx = plat::GadgetScreenX(box.canvas) - plat::GadgetScreenX(area);
    const int dy = shownAt(box);
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < plat::ImageHeight(drawing); y += 3) {
      if (dy + y < 2 || dy + y >= shown) continue;
      for (int x = 0; x < plat::ImageWidth(drawing); x += 7) {
        if (dx + x < 2 || dx + x >= plat::ImageWidth(view) - 20) continue;
        ++compared;
        differing += (plat::ImagePixel(view, dx + x, dy + y) & 0xFFFFFF) != (plat::ImagePixel(drawing, x, y) & 0xFFFFFF);
      }
    }
    EXPECT_GT(compared, 0);
    EXPECT_EQ(differing, 0) << "box at " << box.canvas_y;
    plat::FreeImage(drawing);
  }
  EXPECT_GT(inView, 0);
  plat::FreeImage(view);
}

}  // namespace
