// The sample school's "Standard report" as a newcomer first sees it: the
// administrator chooses the form 8A, whose pupils have that layout this
// period, clicks a pupil and opens Print > Preview. The first page is the
// report's front page with the school's name, the pupil's name and the
// report period on it, not a blank sheet before the report.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "mainwindow/ids.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "program_fixture.h"

namespace {

using mainwindow_test::ClickPupil;
using mainwindow_test::MainWindowIdle;
using mainwindow_test::ProgramTest;
using mainwindow_test::ReportShown;
using mainwindow_test::UserScript;
using mainwindow_test::WriteBytes;

// Ruby Ashworth of 8A.
constexpr std::int32_t kRuby = 16;

// The pixels of a page image that are not near white: its text, lines and
// pictures.
int InkedPixels(int image) {
  const std::vector<std::uint8_t> rgba = plat::ReadImagePixels(image);
  int inked = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i] + rgba[i + 1] + rgba[i + 2] < 3 * 200) ++inked;
  return inked;
}

bool PreviewShown() {
  return plat::IsWindow(layouts::kPreviewWindow) && !plat::IsWindowHidden(layouts::kPreviewWindow) &&
         !layouts::PageImageList.empty();
}

bool Listed(std::int32_t studentId) {
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[static_cast<std::size_t>(i)].id == studentId) return true;
  return false;
}

TEST_F(ProgramTest, TheStandardReportOpensWithAFrontPageThatSaysWhoseReportItIs) {
  WriteBytes(AccountFolder("brookfield") / "personal.txt",
             "\xEF\xBB\xBF\r\n[Settings]\r\nSeenTerms = 1\r\nSeenNewsletter = 1\r\n");
  std::vector<int> inked;  // per page of the preview
  UserScript script;
  script
      .Then([] { return ReportShown(); },
            [] {
              const std::vector<std::string> forms = plat::test::GadgetItems(mainwindow::ids::kFormCombo);
              int item = -1;
              for (std::size_t i = 0; i < forms.size(); ++i)
                if (forms[i] == "8A") item = static_cast<int>(i);
              ASSERT_GE(item, 0);
              ASSERT_TRUE(plat::test::ChangeGadgetState(mainwindow::ids::kFormCombo, item));
            })
      .Then([] { return MainWindowIdle() && Listed(kRuby); }, [] { ClickPupil(kRuby); })
      .Then([] { return ReportShown(kRuby); },
            [] {
              ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kPrintMenu, mainwindow::ids::kMenuPreview,
                                                     mainwindow::ids::kMainWindow));
            })
      .Then(PreviewShown,
            [&] {
              for (int page : layouts::PageImageList) inked.push_back(InkedPixels(page));
              ASSERT_TRUE(plat::test::ClickGadget(layouts::kPreviewExitButton));
            })
      .Then(MainWindowIdle, [] { plat::test::CloseWindowBox(mainwindow::ids::kMainWindow); });
  RunScript(script, "brookfield", "Brookfield#Office1");
  ASSERT_GE(inked.size(), 2u);
  // The front page carries the logo and three lines of text; a page of the
  // report beside it shows what a page with content gives.
  EXPECT_GT(inked[0], 2000) << ::testing::PrintToString(inked);
  EXPECT_GT(inked[1], 2000) << ::testing::PrintToString(inked);
}

}  // namespace
