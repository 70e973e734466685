/*
 * Checks which address a help topic or link finally opens, with the network and the shell replaced
 * by fakes. HelpLinksTest puts in a probe that looks each address up in a table and logs it, and
 * an opener that logs its target and reports the success or failure the test chose. A test fills
 * the table, makes the call and compares the logs. Another reads the message shown when the shell
 * fails, and the last one runs on the bare KitTest fixture, without putting in a probe.
 */
#include "kit/help_links.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kit_fixture.h"
#include "platform/requester.h"

using namespace core;

namespace {

const std::string kMain(kMainHelpSite);
const std::string kSecond(kSecondHelpSite);

}  // namespace

class HelpLinksTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    // A verdict of 1 means the address answers, -1 that it does not, and 0 that no request could
    // be made. Only -1 sends the code under test on to another address.
    SetUrlReachabilityProbe([this](std::string_view address) {
      probed.emplace_back(address);
      const auto it = answers.find(std::string(address));
      return it != answers.end() ? it->second : -1;  // anything unknown: 404 or offline
    });
    SetShellOpener([this](std::string_view target) {
      opened.emplace_back(target);
      return shellWorks;
    });
  }

  std::map<std::string, int> answers;
  std::vector<std::string> probed;
  std::vector<std::string> opened;
  bool shellWorks = true;
};

TEST_F(HelpLinksTest, HelpTopicsFallBackToAPageThatAnswers) {
  struct Case {
    const char* name;
    bool secondBrand;
    std::map<std::string, int> answers;
    std::string topic;
    std::string opened;
    int probes;
  };
  // Under the second brand, "Using_Veltrano" is first asked for at kSecond and gets -1, then at
  // kMain under the name "Using_Corvinel", which gives 1 and is opened after two probes. The home
  // page taken as a last resort is not probed, so a missing main brand topic costs one probe and a
  // missing second brand topic two.
  const std::vector<Case> cases = {
      {"home page", false, {{kMain, 1}}, "", kMain, 1},
      {"topic answers", false, {{kMain + "/Emailing_reports", 1}}, "Emailing_reports", kMain + "/Emailing_reports", 1},
      {"topic 404 opens the home page untested", false, {}, "Emailing_reports", kMain, 1},
      {"no request could be made: opened all the same", false, {{kMain + "/AI_Copy", 0}}, "AI_Copy",
       kMain + "/AI_Copy", 1},
      {"second brand page answers", true, {{kSecond + "/Run_Menu", 1}}, "Run_Menu", kSecond + "/Run_Menu", 1},
      {"second brand falls back to the main brand's page", true, {{kMain + "/Using_Corvinel", 1}},
       "Using_Veltrano", kMain + "/Using_Corvinel", 2},
      {"neither answers: the second brand's home page", true, {}, "Login_options", kSecond, 2},
      {"main brand's request cannot be made: unchanged", true, {{kMain + "/Login_options", 0}}, "Login_options",
       kSecond + "/Login_options", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SecondBrandActive = c.secondBrand ? 1 : 0;
    answers = c.answers;
    // Both logs are compared whole, so entries left from the case before would fail this one.
    probed.clear();
    opened.clear();
    OpenHelpTopic(c.topic);
    EXPECT_EQ(opened, std::vector<std::string>{c.opened});
    EXPECT_EQ(static_cast<int>(probed.size()), c.probes);
  }
}

TEST_F(HelpLinksTest, FallbackOnlyWhenTheAddressDoesNotAnswer) {
  answers = {{"https://store.example/app", 1}, {"https://store.example/gone", -1}, {"https://x.example/", 0}};
  OpenUrlWithFallback("https://store.example/app", "https://fallback.example/");
  OpenUrlWithFallback("https://store.example/gone", "https://fallback.example/");
  OpenUrlWithFallback("https://x.example/", "https://fallback.example/");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/app", "https://fallback.example/",
                                              "https://x.example/"}));

  // The shell gets the whole address as one target, whatever it holds.
  const std::string odd = "https://store.example/find?q=a b&x=\"1\";rm -rf ~";
  // The "gone" address still has its -1 from the table above, so it is the fallback that reaches
  // the shell.
  opened.clear();
  OpenUrlWithFallback("https://store.example/gone", odd);
  EXPECT_EQ(opened, std::vector<std::string>{odd});

  probed.clear();
  opened.clear();
  OpenUrlWithFallback("/home/teacher/Documents/report.pdf");  // no fallback: no test
  // An empty address is dropped without reaching the shell; the single entry expected below
  // belongs to the file path.
  OpenUrlWithFallback("");
  EXPECT_TRUE(probed.empty());
  EXPECT_EQ(opened, std::vector<std::string>{"/home/teacher/Documents/report.pdf"});
}

// A shell failure names what could not be opened, for the user to open it
// another way: the address tried (the fallback when the first one did not
// answer), or the file's path.
TEST_F(HelpLinksTest, ShellFailureIsReportedWithWhatCouldNotBeOpened) {
  shellWorks = false;
  const std::string kFailure = "Unable to perform action.  Please check your system.\r\r";
  const std::string file = (std::filesystem::path(::testing::TempDir()) / "help_links_test.pdf").string();
  { std::ofstream(file) << "%PDF-1.4"; }
  // The only address that answers here: "gone.example" gets the probe's default of -1, so the
  // message must name its fallback, while the third case must never get as far as "other.example".
  answers["https://status.example/"] = 1;
  struct Case {
    std::string address, fallback, shown;
  };
  const Case cases[] = {
      {"https://help.veltrano.com", "", kFailure + "The address to open is:\r\rhttps://help.veltrano.com"},
      {"https://gone.example/", "https://status.example/", kFailure + "The address to open is:\r\rhttps://status.example/"},
      {"https://status.example/", "https://other.example/", kFailure + "The address to open is:\r\rhttps://status.example/"},
      {file, "", kFailure + "The file or folder to open is:\r\r" + file},
  };
  for (const Case& c : cases) {
    plat::test::ClearRequesterLog();
    // The answer has to be waiting before the call, because the message is shown and answered
    // inside it.
    plat::test::AnswerNextMessage(plat::kAnswerOk);
    OpenUrlWithFallback(c.address, c.fallback);
    const auto log = plat::test::RequesterLog();
    ASSERT_EQ(log.size(), 1u) << c.address;
    EXPECT_EQ(log[0].title, "Veltrano");
    // Before the message window exists, the system's box shows it, with its own line breaks.
    std::string shown = c.shown;
    std::replace(shown.begin(), shown.end(), '\r', '\n');
    EXPECT_EQ(log[0].text, shown);
  }
  std::filesystem::remove(file);
}

TEST_F(KitTest, WithoutAProbeEveryAddressOpensAsItIs) {
  std::vector<std::string> opened;
  SetShellOpener([&](std::string_view target) {
    opened.emplace_back(target);
    return true;
  });
  // Without a probe the verdict is 0, the same as for a request that could not be made, so neither
  // call below turns to a fallback.
  EXPECT_EQ(IsUrlReachable("https://help.veltrano.com/Run_Menu"), 0);
  OpenHelpTopic("Run_Menu");
  OpenUrlWithFallback("https://a.example/", "https://b.example/");
  EXPECT_EQ(opened, (std::vector<std::string>{kMain + "/Run_Menu", "https://a.example/"}));
}
