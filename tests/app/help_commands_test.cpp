// The Help menu in the program as it is joined together, signed in as the
// sample school's form tutor: each item opens its address with the system
// shell (recorded here in place of the shell), the second brand's status
// page falls back to the main brand's, the support request carries who is
// asking, on which program and how to call back, URL-encoded, and the
// referral scheme opens the referral window.
#include "app/help_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/message_answers.h"
#include "app/signed_in_fixture.h"
#include "app/user_actions.h"
#include "core/program_values.h"
#include "core/records.h"
#include "editor/editor_driving.h"
#include "kit/help_links.h"
#include "mainwindow/ids.h"
#include "platform/test_driver.h"
#include "server/ids.h"

namespace {

using mainwindow_test::DispatchWaitingEvents;
namespace ids = mainwindow::ids;

// Undoes the percent escapes of a link ("+" stays).
std::string DecodedLink(const std::string& link) {
  std::string text;
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (link[i] == '%' && i + 2 < link.size()) {
      text += static_cast<char>(std::stoi(link.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      text += link[i];
    }
  }
  return text;
}

class HelpCommandsTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    core::SetUrlReachabilityProbe([this](std::string_view address) {
      return std::string(address).find(down_) == 0 && !down_.empty() ? -1 : 1;
    });
    core::SetShellOpener([this](std::string_view target) {
      opened_.emplace_back(target);
      return true;
    });
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    core::SetUrlReachabilityProbe({});
    core::SetShellOpener({});
    core::MainBrandActive = 1;
    core::SecondBrandActive = 0;
    SignedInTest::TearDown();
  }
  // The teacher chooses an item of the Help menu: the address opened.
  std::string Opened(int item) {
    opened_.clear();
    EXPECT_TRUE(plat::test::ChooseMenuItem(ids::kHelpMenu, item, ids::kMainWindow)) << item;
    DispatchWaitingEvents();
    return opened_.empty() ? std::string() : opened_.back();
  }
  std::vector<std::string> opened_;
  std::string down_;  // an address that does not answer
  mainwindow_test::Messages messages_;
};

TEST_F(HelpCommandsTest, EachLinkOfTheHelpMenuOpensItsAddress) {
  Start();
  struct Case {
    int item;
    std::string address;
  };
  const Case cases[] = {
      {ids::kMenuInstructions, "https://help.veltrano.com"},
      {ids::kMenuServerStatus, "https://status.veltrano.net/"},
      {ids::kMenuSupportMessage, "https://m.me/veltrano"},
      {ids::kMenuReview, "https://www.trustpilot.com/review/veltrano.net"},
      {ids::kMenuCompetitions, "https://www.veltrano.net/competition"},
      {ids::kMenuFacebookPage, "https://www.facebook.com/veltrano"},
      {ids::kMenuFacebookWrite, "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fwww.veltrano.net%2F"},
      {ids::kMenuTwitterFeed, "https://twitter.com/veltrano"},
  };
  for (const Case& c : cases) EXPECT_EQ(Opened(c.item), c.address) << c.item;
  const std::string tweet = Opened(ids::kMenuTwitterWrite);
  EXPECT_EQ(tweet.rfind("https://twitter.com/intent/tweet?status=Our+school+writes+its+reports+with+Veltrano", 0), 0u)
      << tweet;
  EXPECT_NE(tweet.find("&url=https%3A%2F%2Fwww.veltrano.net%2F&via=veltrano"), std::string::npos) << tweet;
}

TEST_F(HelpCommandsTest, TheSecondBrandsPagesAndItsStatusPageFallBack) {
  core::MainBrandActive = 0;
  core::SecondBrandActive = 1;
  Start();
  EXPECT_EQ(Opened(ids::kMenuServerStatus), "https://status.corvinel.net/");
  down_ = "https://status.corvinel.net/";
  EXPECT_EQ(Opened(ids::kMenuServerStatus), "https://status.veltrano.net/");
  EXPECT_EQ(Opened(ids::kMenuFacebookPage), "https://www.facebook.com/corvinel");
  // Its own support address.
  EXPECT_EQ(mainwindow::SupportMessageLink("", "", false).rfind("mailto:support@corvinel.net?subject=", 0), 0u);
}

TEST_F(HelpCommandsTest, TheSupportRequestSaysWhoAsksOnWhatAndHowToCallBack) {
  core::ProgramVersion = "9.5.53";
  core::SchoolDetails.telephone = "  01632 960 100 ";
  Start();
  const std::string link = Opened(ids::kMenuSupportEmail);
  ASSERT_EQ(link.rfind("mailto:support@veltrano.net?subject=Please%20can%20you%20help%20me%3F&body=My%20name%20is%20",
                       0),
            0u)
      << link;
  EXPECT_EQ(link.find_first_of(" \r\n'"), std::string::npos) << link;
  const std::string body = DecodedLink(link.substr(link.find("&body=") + 6));
  EXPECT_EQ(body.rfind("My name is Helen Wright.\r\n\r\nI'm using Veltrano ", 0), 0u) << body;
  EXPECT_NE(body.find(" compiled "), std::string::npos) << body;
  EXPECT_NE(body.find("'" + core::AccountCode + "'"), std::string::npos) << body;
  EXPECT_NE(body.find("My username is 'hwright'."), std::string::npos) << body;
  EXPECT_NE(body.find("reached on 01632 960 100 (landline only).\r\n\r\nI require help with...\r\n\r\n"),
            std::string::npos)
      << body;
  // By chat: the same text after the support desk's chat link.
  const std::string chat = Opened(ids::kMenuWhatsAppSupport);
  EXPECT_EQ(chat.rfind("https://wa.me/441632960418?text=My%20name%20is%20Helen%20Wright.", 0), 0u) << chat;

  // Without a login or an account (the log-in window before anything was
  // typed), and for a login nobody has.
  core::SchoolDetails.telephone.clear();
  const std::string bare = DecodedLink(mainwindow::SupportMessageLink("", "", false));
  EXPECT_NE(bare.find("&body=I'm using Veltrano"), std::string::npos) << bare;
  EXPECT_EQ(bare.substr(bare.size() - 26), "I require help with...\r\n\r\n");
  const std::string stranger = DecodedLink(mainwindow::SupportMessageLink("brookfield", "nobody", false));
  EXPECT_NE(stranger.find("My name is ..........................................."), std::string::npos);
  EXPECT_NE(stranger.find("reached on .........................................."), std::string::npos);
}

TEST_F(HelpCommandsTest, TheReferralSchemeOpensTheReferralWindowAndCtrlLTheLegalNotice) {
  Start();
  messages_.Start();
  EXPECT_TRUE(plat::test::ChooseMenuItem(ids::kHelpMenu, ids::kMenuReferral, ids::kMainWindow));
  DispatchWaitingEvents();
  EXPECT_TRUE(mainwindow_test::user::Shown(server::kReferralWindow));
  opened_.clear();
  mainwindow_test::user::Click(server::kReferralHelpButton);
  EXPECT_EQ(opened_, (std::vector<std::string>{"https://help.veltrano.com"}));
  mainwindow_test::user::Click(server::kReferralRefreshButton);
  EXPECT_EQ(server_.RequestsFor("getreferrals").size(), 2u);  // on opening, then Refresh

  ASSERT_TRUE(plat::test::PressKey(ids::kMainWindow, 'L', plat::Modifier::kControl));
  DispatchWaitingEvents();
  plat::test::Pump(200);
  EXPECT_TRUE(messages_.Saw("Legal notice")) << ::testing::PrintToString(messages_.texts);
}

// Without a browser (the offscreen display opens no address, as a desktop
// without one), each link says which address it could not open, for the
// teacher to open it herself: Help's instructions, the review page and the
// referral window's Help.
class LinksWithoutABrowserTest : public mainwindow_test::SignedInTest {
 protected:
  void SetUp() override {
    SignedInTest::SetUp();
    // No network here: every page counts as answering.
    core::SetUrlReachabilityProbe([](std::string_view) { return 1; });
  }
  void TearDown() override {
    plat::test::CancelRunLater();
    core::SetUrlReachabilityProbe({});
    SignedInTest::TearDown();
  }
  mainwindow_test::Messages messages_;
};

TEST_F(LinksWithoutABrowserTest, EachLinkNamesTheAddressItCouldNotOpen) {
  Start();
  messages_.Start();
  const std::string kFailure = "Unable to perform action.  Please check your system.\r\rThe address to open is:\r\r";
  const auto shown = [this](std::size_t before) {
    for (int i = 0; i < 100 && messages_.texts.size() == before; ++i) plat::test::Pump(20);
    return messages_.texts.size() > before ? messages_.texts.back() : std::string("(no message)");
  };
  std::size_t before = messages_.texts.size();
  ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kHelpMenu, ids::kMenuInstructions, ids::kMainWindow));
  DispatchWaitingEvents();
  EXPECT_EQ(shown(before), kFailure + "https://help.veltrano.com");

  before = messages_.texts.size();
  ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kHelpMenu, ids::kMenuReview, ids::kMainWindow));
  DispatchWaitingEvents();
  EXPECT_EQ(shown(before), kFailure + "https://www.trustpilot.com/review/veltrano.net");

  ASSERT_TRUE(plat::test::ChooseMenuItem(ids::kHelpMenu, ids::kMenuReferral, ids::kMainWindow));
  DispatchWaitingEvents();
  ASSERT_TRUE(mainwindow_test::user::Shown(server::kReferralWindow));
  before = messages_.texts.size();
  mainwindow_test::user::Click(server::kReferralHelpButton);
  EXPECT_EQ(shown(before), kFailure + "https://help.veltrano.com");
}

}  // namespace
