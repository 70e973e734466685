#pragma once
// The main window after a real log-in of the sample school's tutor to the
// local report server, with the program's composition (WireProgram): no
// window left over at the start and the end, every handler of the main loop
// gone at the end, and the start-up's end run by Start().

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "admin/images_window.h"
#include "app/run_main_window.h"
#include "app/shutdown.h"
#include "app/wiring.h"
#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/toolbars.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/menu.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/list_fixture.h"
#include "writing/writer_box.h"

namespace mainwindow_test {

class SignedInTest : public server_test::ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    SignIn();
  }
  void TearDown() override {
    SignOut();
    ListsTest::TearDown();
  }

  // The program signed in as login_ to account_ with password_, its main
  // window built as the program builds it (Start() opens it).
  void SignIn() {
    LogInAs(login_, password_);
    // The teacher's own folder in this test's data folder, as the start-up
    // makes it (the unsent texts, the settings).
    core::SetUpAccountFolders(account_, login_);
    core::Settings.SeenTermsFlag = 1;
    core::Settings.SeenNewsletterFlag = 1;
    core::Settings.AutoSaveChoice = 2;
    core::StatementsFolder = data_.path() / "statements";
    std::filesystem::create_directories(core::StatementsFolder);
    mainwindow::ClearLoopHandlers();
    // The main window as the program builds it, with the program's services.
    mainwindow::WireProgram();
    mainwindow::QuitRequested = 0;
    mainwindow::ExitWithoutSaving = 0;
    mainwindow::ShownAutoSaveText.clear();
    mainwindow::ShownConnectionState = -2;
    mainwindow::AdminMessageShown = 0;
    plat::test::ClearRequesterLog();
    mainwindow::ToolbarPaintedWidth = mainwindow::ToolbarPaintedHeight = 0;
  }
  // The program's end: every window, menu and handler gone.
  void SignOut() {
    admin::EndListedPictures();
    mainwindow::ClearToolbars();
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 17, 19})
      if (plat::IsMenu(m)) plat::FreeMenu(m);
    for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    plat::test::ClearRequesterAnswers();
    mainwindow::ClearLoopHandlers();
    mainwindow::Services() = {};
    core::SelectionHooks = {};
    core::StudentArrayCount = 0;
    core::CurrentStudentId = 0;
  }
  // The program ends and starts again, signed in as another teacher or to
  // another account (of the server the connection settings point at).
  void SignInAgain(std::string account, std::string login, std::string password) {
    SignOut();
    StartOfProgram();
    StartOfListsRun();
    account_ = std::move(account);
    login_ = std::move(login);
    password_ = std::move(password);
    SignIn();
  }

  // The teacher signed in: the form tutor unless a fixture names another.
  std::string login_ = server_test::kTutor;
  std::string password_ = server_test::kTutorPassword;

  void Start() {
    ASSERT_TRUE(mainwindow::BuildMainWindowForUser());
    ASSERT_TRUE(mainwindow::FinishMainWindowStartUp());
  }

  // One pass of the loop for every event that is waiting.
  static void RunWaitingEvents() {
    for (const plat::Event& e : plat::test::TakeAllEvents()) mainwindow::DispatchEvent(e);
  }

  // The user selects the field's text and types over it.
  static void TypeOver(int gadget, std::string_view text) {
    ASSERT_TRUE(plat::test::TypeText(gadget, ""));
    const int window = plat::GadgetWindow(gadget);
    ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kEnd));
    ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kHome, plat::Modifier::kShift));
    ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kBack));
    if (!text.empty()) {
      ASSERT_TRUE(plat::test::TypeText(gadget, text));
    }
    RunWaitingEvents();
    ASSERT_EQ(plat::GetGadgetText(gadget), text);
  }

  // Lets the main window's drawing timer run until every box of the report
  // on screen is drawn.
  static void DrawReport() {
    const auto drawn = [] {
      for (const writing::WriterBox& box : writing::WriterBoxList)
        if (box.canvas != 0 && box.drawn == 0) return false;
      return !writing::WriterBoxList.empty();
    };
    for (int i = 0; i < 1000 && !drawn(); ++i) {
      plat::test::Pump(10);
      RunWaitingEvents();
    }
    ASSERT_TRUE(drawn());
  }
};

}  // namespace mainwindow_test
