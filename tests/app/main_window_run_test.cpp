// The main window after a real log-in to the local report server with the
// sample school: the report periods, forms and students it shows, the form
// switch, the list's clicks, menus, shortcuts and toolbar clicks reaching the
// dispatch, the status bar's countdown and connection indicator, an orderly
// quit, a second start that finds the stored settings, and a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/run_main_window.h"
#include "app/shutdown.h"
#include "app/wiring.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/text_util.h"
#include "editor/editor_driving.h"
#include "files/pending_saves.h"
#include "icon_mapping.h"
#include "layouts/fonts.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/list_fixture.h"
#include "signed_in_fixture.h"

namespace {

using namespace mainwindow;
using namespace mainwindow::ids;

class MainWindowRunTest : public mainwindow_test::SignedInTest {
 protected:
  static std::vector<std::string> ListedNames() {
    std::vector<std::string> names;
    for (int i = 0; i < core::StudentArrayCount; ++i) names.push_back(core::StudentArray[std::size_t(i)].displayName);
    return names;
  }

  // The canvas y of the middle of the row of student index i.
  static int RowY(int i) {
    return mainwindow::StudentListHeader + kStudentRowHeight * i + kStudentRowHeight / 2;
  }

  void ClickRow(int i, int modifiers = 0) {
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, plat::test::MouseAction::kMove, 60, RowY(i), modifiers));
    RunWaitingEvents();
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, plat::test::MouseAction::kLeftDown, 60, RowY(i), modifiers));
    ASSERT_TRUE(plat::test::CanvasMouse(kStudentListCanvas, plat::test::MouseAction::kLeftUp, 60, RowY(i), modifiers));
    RunWaitingEvents();
  }

  static std::string Marks() {
    std::string marks;
    for (int i = 0; i < core::StudentArrayCount; ++i)
      marks += core::StudentArray[std::size_t(i)].selected != 0 ? 'x' : '.';
    return marks;
  }
};

TEST_F(MainWindowRunTest, ShowsTheSchoolsPeriodsFormsAndStudentsAndSwitchingTheFormRebuildsTheList) {
  Start();
  EXPECT_EQ(plat::test::GadgetItems(kReportCombo),
            (std::vector<std::string>{"Autumn interim 2024", "Summer report 2025"}));
  EXPECT_EQ(plat::GetGadgetText(kReportCombo), "Summer report 2025");
  EXPECT_EQ(plat::test::GadgetItems(kFormCombo), (std::vector<std::string>{"All forms", "7A", "7B"}));
  EXPECT_EQ(plat::GetGadgetText(kFormCombo), "7A");  // the teacher's own form
  EXPECT_EQ(core::StudentArrayCount, 8);
  const std::vector<std::string> sevenA = ListedNames();
  EXPECT_NE(core::CurrentStudentId, 0);

  ASSERT_TRUE(plat::test::ChangeGadgetState(kFormCombo, 2));
  RunWaitingEvents();
  EXPECT_EQ(core::StudentArrayCount, 7);
  EXPECT_NE(ListedNames(), sevenA);
  ASSERT_TRUE(plat::test::ChangeGadgetState(kFormCombo, 0));
  RunWaitingEvents();
  EXPECT_EQ(core::StudentArrayCount, 15);

  // A past period is read-only and lists "All forms".
  ASSERT_TRUE(plat::test::ChangeGadgetState(kReportCombo, 0));
  RunWaitingEvents();
  EXPECT_EQ(core::CurrentReportId, 1);
  EXPECT_TRUE(plat::IsGadgetDisabled(kEditAttendanceButton));
  EXPECT_EQ(plat::GetGadgetText(kFormCombo), "All forms");
  ASSERT_TRUE(plat::test::ChangeGadgetState(kReportCombo, 1));
  RunWaitingEvents();
  EXPECT_FALSE(plat::IsGadgetDisabled(kEditAttendanceButton));
  EXPECT_EQ(plat::GetGadgetText(kFormCombo), "7A");
}

TEST_F(MainWindowRunTest, ClicksOnTheListChooseAndMarkStudents) {
  Start();
  ASSERT_GE(core::StudentArrayCount, 6);
  ClickRow(2);
  EXPECT_EQ(core::CurrentStudentId, core::StudentArray[2].id);
  EXPECT_EQ(Marks(), "..x.....");
  ClickRow(4, plat::Modifier::kControl);
  EXPECT_EQ(core::CurrentStudentId, core::StudentArray[2].id);
  EXPECT_EQ(Marks(), "..x.x...");
  ClickRow(5, plat::Modifier::kShift);  // from the current one to the clicked one, both included
  EXPECT_EQ(Marks(), "..xxxx..");
  EXPECT_EQ(core::CurrentStudentId, core::StudentArray[2].id);
  ClickRow(0, plat::Modifier::kShift);
  EXPECT_EQ(Marks(), "xx......");

  // The right button opens the list's menu with the sort items.
  ASSERT_TRUE(plat::test::RightClickGadget(kStudentListCanvas));
  RunWaitingEvents();
  bool sortItem = false;
  for (const auto& item : plat::test::MenuItems(kStudentListMenu)) sortItem |= item.item == kMenuSortSurname;
  EXPECT_TRUE(sortItem);
}

TEST_F(MainWindowRunTest, MenuItemsShortcutsAndToolbarClicksReachTheDispatch) {
  Start();
  std::vector<int> menus;
  SetMenuHandler(1, 700, [&] { menus.push_back(CurrentEventMenu); });
  ASSERT_TRUE(plat::test::ChooseMenuItem(kPrintMenu, kMenuPreview, kMainWindow));
  ASSERT_TRUE(plat::test::PressKey(kMainWindow, 'Z', plat::Modifier::kControl));
  ASSERT_TRUE(plat::test::PressKey(kMainWindow, plat::Key::kF1));
  RunWaitingEvents();
  // A click on the main toolbar's "Save" button posts menu event 141.
  PaintMainToolbar(0, true);
  const Toolbar& bar = MainToolbarButtons;
  int saveX = -1;
  for (const ToolbarButton& b : bar.buttons)
    if (b.name == "Save") saveX = (b.left + b.right) / 2;
  ASSERT_GT(saveX, 0);
  const int y = plat::GadgetHeight(kMainToolbar) / 2;
  ASSERT_TRUE(plat::test::CanvasMouse(kMainToolbar, plat::test::MouseAction::kMove, saveX, y));
  ASSERT_TRUE(plat::test::CanvasMouse(kMainToolbar, plat::test::MouseAction::kLeftDown, saveX, y));
  ASSERT_TRUE(plat::test::CanvasMouse(kMainToolbar, plat::test::MouseAction::kLeftUp, saveX, y));
  RunWaitingEvents();
  RunWaitingEvents();  // the posted menu event
  EXPECT_EQ(menus, (std::vector<int>{kMenuPreview, kMenuUndo, kMenuInstructions, kMenuSave}));
}

TEST_F(MainWindowRunTest, StatusBarShowsTheCountdownAndTheConnection) {
  Start();
  DoIdleWork();
  const std::string countdown = plat::test::StatusBarFieldText(kMainStatusBar, kStatusAutoSave);
  EXPECT_TRUE(countdown.starts_with("Auto save: 29 mins") || countdown.starts_with("Auto save: 30 mins")) << countdown;
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusConnectionText), "Server 1");
  core::OfflineMode.store(1);
  DoIdleWork();
  EXPECT_EQ(plat::test::StatusBarFieldText(kMainStatusBar, kStatusConnectionText), "Offline");
  core::OfflineMode.store(0);
  server::ServerChoice.store(0);

  // The countdown is due: the main loop saves and starts it again.
  int saves = 0;
  Services().saveParagraphsToServer = [&](bool) {
    ++saves;
    return true;
  };
  NextAutoSaveTime = core::NowDateValue() - 5;
  plat::ActivateWindow(kMainWindow);
  DoIdleWork();
  if (plat::ActiveWindow() == kMainWindow) {
    EXPECT_EQ(saves, 1);
    EXPECT_GT(NextAutoSaveTime, core::NowDateValue() + 1700);
  }
}

TEST_F(MainWindowRunTest, ClosingTheWindowQuitsInOrderAndASecondStartRestoresTheSettings) {
  Start();
  core::CurrentSubjectName = "History";
  plat::test::Pump(50);
  RunWaitingEvents();  // the window's own size events first
  ASSERT_TRUE(plat::test::ChangeGadgetState(kToolbarSplitter, 80));
  RunWaitingEvents();
  HandleMainWindowTimer(kToolbarTimer);  // the toolbar timer follows the strip's height
  EXPECT_EQ(plat::GetGadgetState(kToolbarSplitter), 80);
  EXPECT_EQ(core::Settings.ToolbarHeightSetting, 80);
  ASSERT_TRUE(plat::test::CloseWindowBox(kMainWindow));
  RunWaitingEvents();
  ASSERT_EQ(QuitRequested, 1);
  const std::size_t requestsBefore = server_.Requests().size();
  ShutDown();
  EXPECT_EQ(server_.Requests().size(), requestsBefore);  // nothing changed: nothing sent

  // The next run reads what the shutdown stored.
  core::Settings = core::PersonalSettings{};
  core::LoadSettings();
  EXPECT_EQ(core::Settings.LastSubjectText, "History");
  EXPECT_EQ(core::Settings.ToolbarHeightSetting, 80);
  for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
  ClearToolbars();
  ClearLoopHandlers();
  core::Settings.SeenTermsFlag = 1;
  core::Settings.SeenNewsletterFlag = 1;
  Start();
  EXPECT_EQ(plat::GetGadgetState(kToolbarSplitter), 80);
  EXPECT_EQ(core::CurrentSubjectName, "History");
}

TEST_F(MainWindowRunTest, ChangedGroupsAreSentAtShutdownAndExitWithoutSavingKeepsEarlierUnsentTexts) {
  core::PendingSaveRecord earlier;
  earlier.report = 2;
  earlier.student = 7;
  earlier.subject = 3;
  // Queued by another teacher on this computer: the final save leaves it
  // for that teacher.
  earlier.user = core::CurrentUserId + 1;
  earlier.text = "Written in an earlier run.";
  // The earlier run left it in the stack, which the start reads.
  core::PendingSaveList.Add(earlier);
  core::StorePendingSaves();
  core::PendingSaveList.Clear();
  Start();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  core::CurrentUserGroups = "Readers,1,2|";
  // The earlier text is still unsent: the shutdown warns about it (after the
  // groups were sent with the progress window).
  bool warned = false;
  std::function<void()> answer = [&] {
    if (plat::IsWindow(core::ids::kRequesterWindow) && !plat::IsWindowHidden(core::ids::kRequesterWindow)) {
      warned = true;
      plat::test::ClickGadget(core::ids::kMessageOkButton);
    } else {
      plat::test::RunLater(50, answer);
    }
  };
  plat::test::RunLater(50, answer);
  ShutDown();
  plat::test::CancelRunLater();
  EXPECT_TRUE(warned);
  bool sentGroups = false;
  for (const auto& request : server_.Requests()) sentGroups |= request.command == "updateuser";
  EXPECT_TRUE(sentGroups);
  EXPECT_EQ(core::DownloadedUserGroups, "Readers,1,2|");

  // "Exit without saving": this run's change to the same paragraph is
  // dropped, the earlier text stays for the next run.
  core::PendingSaveList.Clear();
  core::PendingSaveRecord later = earlier;
  later.text = "Changed in this run.";
  core::PendingSaveList.Add(later);
  core::PendingSaveRecord newOne = earlier;
  newOne.subject = 4;
  core::PendingSaveList.Add(newOne);
  ExitWithoutSaving = 1;
  ShutDown();
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "Written in an earlier run.");
}

TEST_F(MainWindowRunTest, Picture) {
  mainwindow_test::LoadIconList();
  layouts::LoadInterfaceFonts();
  Start();
  plat::SetWindowMaximized(kMainWindow, false);
  plat::ResizeWindow(kMainWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, 1280, 800);
  plat::test::Pump(50);
  RunWaitingEvents();
  HandleMainWindowSize();
  plat::SetGadgetState(kPanelsSplitter, 800 - 290 - 66);
  plat::SetGadgetState(kSidesSplitter, 840);
  HandleToolbarAreaResize();
  LayoutStudentPanel(DrawStudentList);
  LayoutStatementSearchPanel();
  PaintMainToolbar(0, true);
  PaintStudentToolbar(0, true);
  PaintEditorToolbar(0, true);
  DoIdleWork();
  HandleMainWindowTimer(kSecondTimer);
  ClickRow(1);
  ClickRow(3, plat::Modifier::kControl);
  const std::string out = std::string(VELTRANO_BINARY_DIR) + "/main-window.png";
  ASSERT_TRUE(plat::test::RenderWindowToPng(kMainWindow, out));
  EXPECT_GT(std::filesystem::file_size(out), 10000u);
}

}  // namespace
