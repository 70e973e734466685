// The request wait on the window kit's own wait window, as the program runs
// it: the window's Cancel button, clicked as a user would, stops a slow
// request on every transport; the next request gives the button back; the
// progress bar moves while a request runs.

#include <gtest/gtest.h>

#include <chrono>

#include "kit/progress_window.h"
#include "platform/gadget.h"
#include "platform/status_bar.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/request.h"
#include "server/server_fixture.h"

namespace {

using server_test::ServerClientTest;

class RequestWaitTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    server::UiHooks() = server::ServerUiHooks{};  // the kit's windows and event wait
    core::BuildInternetAccessWindow();
    ASSERT_TRUE(plat::IsWindow(server::kInternetAccessWindow));
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    plat::FreeWindow(server::kInternetAccessWindow);
    plat::test::TakeAllEvents();
    ServerClientTest::TearDown();
  }
};

// Clicks the wait window's Cancel button once the server holds the request.
void ClickCancelOnceReceived(const reportserver::ReportServer& server, std::string_view command, bool& clicked) {
  plat::test::RunLater(20, [&server, command, &clicked] {
    if (server.RequestsFor(command).empty()) return ClickCancelOnceReceived(server, command, clicked);
    clicked = plat::test::ClickGadget(server::kWaitCancelButton);
  });
}

TEST_F(RequestWaitTest, TheWaitWindowsCancelStopsASlowRequest) {
  for (const int mode : {server::kConnectionDirect, server::kConnectionCurl, server::kConnectionSystem}) {
    SCOPED_TRACE(mode);
    core::Connection.ConnectionMode = mode;
    server_.ClearRequests();
    server_.AddFault("getforms", reportserver::Fault::Delay(30000));
    core::ShowProgressStep("Downloading latest [form] list", 1, true);
    bool clicked = false;
    ClickCancelOnceReceived(server_, "getforms", clicked);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "getforms",
                                        server::RequestMembers::object(), server::kWaitWindowStatusBar),
              0);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(clicked);
    EXPECT_LT(seconds, 8);  // far less than the server's delay
    EXPECT_EQ(server::LastServerError, "Request aborted.");
    EXPECT_EQ(server_.RequestsFor("getforms").size(), 1u);  // no further attempt
    EXPECT_EQ(plat::GetGadgetText(core::ids::kProgressStepText), "Cancelling, please wait...");
    EXPECT_TRUE(plat::IsGadgetDisabled(server::kWaitCancelButton));

    core::ShowProgressStep("", 0);
    server_.ClearFaults();
  }
}

TEST_F(RequestWaitTest, TheNextRequestGivesTheCancelButtonBackAndMovesTheBar) {
  core::ShowProgressStep("Downloading latest [form] list", 1, true);
  core::CancelServerWait();
  ASSERT_TRUE(plat::IsGadgetDisabled(server::kWaitCancelButton));
  server_.AddFault("getforms", reportserver::Fault::Delay(600));
  EXPECT_EQ(server::SendServerRequest(server_test::kDeputy, server_test::kDeputyPassword, "getforms",
                                      server::RequestMembers::object(), server::kWaitWindowStatusBar),
            1)
      << server::LastServerError;
  EXPECT_FALSE(plat::IsGadgetDisabled(server::kWaitCancelButton));
  EXPECT_EQ(server::RequestAbortFlag.load(), 0);
  EXPECT_GT(plat::test::StatusBarFieldProgress(server::kWaitWindowStatusBar, 0), 0);
}

}  // namespace
