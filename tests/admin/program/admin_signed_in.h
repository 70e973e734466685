#pragma once
// The main window after the sample school's administrator signed in (see
// SignedInTest), with every message answered as it shows (messages_) and the
// administration windows driven as the user drives them (Driving). A fixture
// adds what is its own: its windows' tear-down, its own helpers, and with
// SignInAsTheTutor() the form tutor in place of the administrator.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "admin/images_requester.h"
#include "admin/program/admin_driving.h"
#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/startup_resources.h"
#include "core/resource_store.h"
#include "platform/test_driver.h"

namespace admin_test {

class AdminSignedInTest : public mainwindow_test::SignedInTest, protected Driving {
 protected:
  AdminSignedInTest() {
    login_ = server_test::kAdmin;
    password_ = server_test::kAdminPassword;
  }
  void SetUp() override {
    SignedInTest::SetUp();
    BeforeStart();
    if (HasFatalFailure()) return;
    Start();
    messages_.Start();
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    admin::ImagesRequesterWindow = 0;
    SignedInTest::TearDown();
  }

  // What a fixture does after the log-in, before the start-up's end.
  virtual void BeforeStart() {}

  // For BeforeStart() of a fixture whose windows the documentation's pictures
  // show (VELTRANO_SCREENSHOT_DIR set): the program's icons and fonts.
  static void LoadIconsForPictures() {
    if (std::getenv("VELTRANO_SCREENSHOT_DIR") == nullptr) return;
    ASSERT_FALSE(mainwindow::LoadIconImages(core::ProgramResourceStore(), false));
    ASSERT_FALSE(mainwindow::LoadInterfaceFonts());
  }

  // For a fixture's constructor.
  void SignInAsTheTutor() {
    login_ = server_test::kTutor;
    password_ = server_test::kTutorPassword;
  }

  // The requests of the command in the local report server's log.
  std::vector<reportserver::LoggedRequest> Sent(std::string_view command) const {
    return server_.RequestsFor(std::string(command));
  }

  mainwindow_test::Messages messages_;
};

}  // namespace admin_test
