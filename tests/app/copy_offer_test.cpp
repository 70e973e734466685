// The offer to copy the program to a better place, and its window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/brand.h"
#include "app/copy_offer.h"
#include "app/copy_program_window.h"
#include "app/data_folder_choice.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "files/connection_settings.h"
#include "kit/help_links.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/startup_state.h"
#include "platform/test_driver.h"
#include "platform/ui_fixture.h"
#include "platform/window.h"
#include "startup_fixture.h"

namespace {

namespace fs = std::filesystem;
using mainwindow::CopyChoice;
using mainwindow::InstallKinds;
using mainwindow_test::MessageShown;
using mainwindow_test::ReadBytes;
using mainwindow_test::TempFolder;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;
namespace ids = mainwindow::ids;

TEST(CopyOfferTest, WhenTheOfferIsMade) {
  TempFolder root;
  // Two leading spaces and a second line show that the phrase is found without being the whole
  // file or its first character.
  WriteBytes(root / "pack/ReadMe.txt", "  Veltrano welcome pack\r\nInstructions...\r\n");
  WriteBytes(root / "empty/ReadMe.txt", "");
  WriteBytes(root / "other/ReadMe.txt", "Holiday photos\r\n");
  struct Case {
    std::int32_t kind;
    fs::path folder;
    const char* heading;  // nullptr: no offer
  } cases[] = {
      {InstallKinds::kCdrom, root / "cd", "Running from a CDROM..."},
      {InstallKinds::kMemoryStick, root / "pack", "Running from welcome pack..."},
      {InstallKinds::kMemoryStick, root / "empty", nullptr},
      {InstallKinds::kMemoryStick, root / "other", nullptr},
      {InstallKinds::kOrdinary, "/home/t/Downloads", "Running from download folder..."},
      {InstallKinds::kOrdinary, "/home/t/Downloads/apps", nullptr},
      {InstallKinds::kOrdinary, "/home/t/Downloads old", nullptr},
      {InstallKinds::kOrdinary, "/home/t/.cache/INetCache/x", "Running from download folder..."},
      {InstallKinds::kOrdinary, "/opt/veltrano", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    // A result that tests false means no offer, so rows without a heading check for that and not
    // for an empty text.
    const auto heading = mainwindow::CopyOfferHeading(c.kind, c.folder);
    if (c.heading == nullptr) {
      EXPECT_FALSE(heading);
    } else {
      EXPECT_EQ(heading, c.heading);
    }
  }
}

class CopyOfferRunTest : public UiTest {
 protected:
  // The code under test reads its state from globals, so each one is set again here before every
  // test. The title is assigned after the brand, so "corvinel" stands whatever ApplyBrand sets. It
  // differs from the file name "veltrano", which lets the tests show that a copy is named after
  // the title and not after its source.
  void SetUp() override {
    UiTest::SetUp();
    mainwindow::ResetStartUpState();
    mainwindow::ApplyBrand(mainwindow::ProgramMode::kSecondBrand);
    core::ProgramTitle = "corvinel";
    // The default settings let the offer be made, and the zeroed change mark lets a test see that
    // a run has set it.
    core::Connection = core::ConnectionSettingsValues{};
    core::ConnectionSettingsChanged = 0;
    WriteBytes(root_ / "Downloads/veltrano", "the program");
    mainwindow::ProgramFilePath = root_ / "Downloads/veltrano";
    mainwindow::ProgramFolder = root_ / "Downloads";
  }
  // The brand outlives the fixture, so the main one is put back for whichever test runs next in
  // this process.
  void TearDown() override {
    mainwindow::ApplyBrand(mainwindow::ProgramMode::kMainBrand);
    UiTest::TearDown();
  }

  // Stands in for the user and the system. The choice is captured by value, but the callbacks read
  // the fixture through this when called, so a test can set sticks_ or folderAnswer_ beforehand,
  // and the services must not outlive the fixture.
  mainwindow::CopyOfferServices Services(std::int32_t choice) {
    mainwindow::CopyOfferServices services;
    // Every question leaves one heading, so the size of headings_ tells how often the user was
    // asked.
    services.chooseCopy = [this, choice](std::string_view heading) {
      headings_.emplace_back(heading);
      return choice;
    };
    // The path is returned whether or not the folder exists; a test that doesn't create it gets a
    // failing copy.
    services.desktopFolder = [this] { return root_ / "Desktop"; };
    services.removableRoots = [this] { return sticks_; };
    services.askFolder = [this](std::string_view title, std::string_view) {
      asked_ = title;
      return folderAnswer_;
    };
    // Reports success without launching anything; the order of started_ is the order of the
    // starts.
    services.startProgram = [this](const fs::path& program) {
      started_.push_back(program);
      return true;
    };
    return services;
  }

  TempFolder root_;
  std::vector<std::string> headings_;
  std::vector<fs::path> sticks_;
  std::vector<fs::path> started_;
  std::string asked_;
  // Empty, as it is by default, it acts as a cancelled folder requester.
  std::string folderAnswer_;
};

TEST_F(CopyOfferRunTest, CopiesToTheDesktopUnderTheBrandsNameAndStartsTheCopy) {
  fs::create_directories(root_ / "Desktop");
  EXPECT_TRUE(mainwindow::OfferProgramCopy(Services(CopyChoice::kDesktop)));
  EXPECT_EQ(headings_, std::vector<std::string>{"Running from download folder..."});
  EXPECT_EQ(ReadBytes(root_ / "Desktop/corvinel"), "the program");
  // Masking with owner_exec leaves none when the bit is missing, and without that bit the system
  // would refuse to run the copy.
  EXPECT_NE(fs::status(root_ / "Desktop/corvinel").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(started_, std::vector<fs::path>{root_ / "Desktop/corvinel"});
}

TEST_F(CopyOfferRunTest, AFailedCopyAsksWhetherToOfferAgain) {
  // No desktop folder: the copy fails; No stops the offers.
  UserScript script;
  script.Then(MessageShown, [] { plat::test::ClickGadget(core::ids::kMessageNoButton); });
  // The script has to be running before the offer is made, because the message is answered while
  // OfferProgramCopy is still at work.
  script.Start();
  core::BuildRequesterWindow(-1);
  EXPECT_FALSE(mainwindow::OfferProgramCopy(Services(CopyChoice::kDesktop)));
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(started_.empty());
  // Answering No clears the setting and marks the settings as changed. The second call then
  // returns false before it reaches chooseCopy, which is why headings_ still holds one entry.
  EXPECT_EQ(core::Connection.MoveProgramOffer, 0);
  EXPECT_NE(core::ConnectionSettingsChanged, 0);
  // No more offers.
  EXPECT_FALSE(mainwindow::OfferProgramCopy(Services(CopyChoice::kDesktop)));
  EXPECT_EQ(headings_.size(), 1u);
}

TEST_F(CopyOfferRunTest, CopiesToEveryMemoryStickAndStartsTheFirst) {
  for (const char* stick : {"media/A", "media/B", "media/PACK"}) fs::create_directories(root_ / stick);
  WriteBytes(root_ / "media/PACK/ReadMe.txt", "Veltrano welcome pack\r\n");
  // The order matters: media/A comes first, so its copy is the one expected to start, although
  // media/B gets a copy too.
  sticks_ = {root_ / "media/A", root_ / "media/B", root_ / "media/PACK"};
  EXPECT_TRUE(mainwindow::OfferProgramCopy(Services(CopyChoice::kMemoryStick)));
  EXPECT_TRUE(fs::exists(root_ / "media/A/corvinel"));
  EXPECT_TRUE(fs::exists(root_ / "media/B/corvinel"));
  EXPECT_FALSE(fs::exists(root_ / "media/PACK/corvinel"));  // never the welcome pack itself
  EXPECT_EQ(started_, std::vector<fs::path>{root_ / "media/A/corvinel"});
}

// The four runs share one fixture. A cancelled requester and the continue choice both leave
// MoveProgramOffer at 0, so it is set back to 1 before each further run; otherwise the call would
// return false without asking.
TEST_F(CopyOfferRunTest, ChoosingAFolderContinuingOrClosing) {
  // A folder requester that is cancelled stops the offers without asking.
  EXPECT_FALSE(mainwindow::OfferProgramCopy(Services(CopyChoice::kFolder)));
  EXPECT_EQ(asked_, "Run corvinel from...");
  EXPECT_EQ(core::Connection.MoveProgramOffer, 0);

  core::Connection.MoveProgramOffer = 1;
  fs::create_directories(root_ / "Apps");
  folderAnswer_ = (root_ / "Apps").string();
  EXPECT_TRUE(mainwindow::OfferProgramCopy(Services(CopyChoice::kFolder)));
  // The list is not cleared between the runs, so a single entry also shows that the cancelled run
  // started nothing.
  EXPECT_EQ(started_, std::vector<fs::path>{root_ / "Apps/corvinel"});

  core::Connection.MoveProgramOffer = 1;
  EXPECT_FALSE(mainwindow::OfferProgramCopy(Services(CopyChoice::kContinue)));
  EXPECT_EQ(core::Connection.MoveProgramOffer, 0);

  core::Connection.MoveProgramOffer = 1;
  EXPECT_TRUE(mainwindow::OfferProgramCopy(Services(CopyChoice::kClosed)));  // closing ends the program
}

// ---- The window ----------------------------------------------------------------------

class CopyProgramWindowTest : public UiTest {};

TEST_F(CopyProgramWindowTest, ContinueCaption) {
  EXPECT_EQ(mainwindow::ContinueRunningCaption("Running from a CDROM..."), "Continue running from CD-ROM...");
  EXPECT_EQ(mainwindow::ContinueRunningCaption("Running from Welcome pack..."),
            "Continue running from Welcome Pack...");
  EXPECT_EQ(mainwindow::ContinueRunningCaption("Running from download folder..."),
            "Continue running from Downloads folder...");
}

TEST_F(CopyProgramWindowTest, HelpLeavesTheWindowOpen) {
  std::vector<std::string> opened;
  core::SetShellOpener([&](std::string_view target) {
    opened.emplace_back(target);
    return true;
  });
  // The window can exist while still hidden, so a click waits until it both exists and is visible.
  auto shown = [] { return plat::IsWindow(ids::kCopyProgramWindow) && !plat::IsWindowHidden(ids::kCopyProgramWindow); };
  UserScript script;
  // The second step waits for the help target and for the window to be still shown, then ends the
  // call with Continue. A help button that closed the window would leave this step waiting.
  script.Then(shown, [] { plat::test::ClickGadget(ids::kCopyHelpButton); })
      .Then([&] { return !opened.empty() && shown(); }, [] { plat::test::ClickGadget(ids::kCopyContinueButton); });
  script.Start();
  EXPECT_EQ(mainwindow::OpenCopyProgramWindow("Running from a CDROM..."), CopyChoice::kContinue);
  // The opener refers to the local list, so it is removed before that list goes out of scope.
  core::SetShellOpener(nullptr);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("Run_Menu"), std::string::npos) << opened[0];
}

TEST_F(CopyProgramWindowTest, ReturnsTheChoice) {
  struct Case {
    int gadget;  // -1: close the window
    std::int32_t result;
  } cases[] = {{ids::kCopyToDesktopButton, CopyChoice::kDesktop},
               {ids::kCopyToStickButton, CopyChoice::kMemoryStick},
               {ids::kCopyBrowseButton, CopyChoice::kFolder},
               {ids::kCopyContinueButton, CopyChoice::kContinue},
               {-1, CopyChoice::kClosed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gadget);
    UserScript script;
    auto shown = [] {
      return plat::IsWindow(ids::kCopyProgramWindow) && !plat::IsWindowHidden(ids::kCopyProgramWindow);
    };
    // The case is copied into the step, which runs later, from inside OpenCopyProgramWindow. A
    // negative gadget uses the close box instead of a button.
    script.Then(shown, [c] {
      if (c.gadget < 0) {
        plat::test::CloseWindowBox(ids::kCopyProgramWindow);
      } else {
        plat::test::ClickGadget(c.gadget);
      }
    });
    script.Start();
    EXPECT_EQ(mainwindow::OpenCopyProgramWindow("Running from download folder..."), c.result);
    // Each pass opens a window under the same id, so the one before must be gone, or the next
    // script could act on a leftover.
    EXPECT_FALSE(plat::IsWindow(ids::kCopyProgramWindow));  // freed
  }
}

}  // namespace
