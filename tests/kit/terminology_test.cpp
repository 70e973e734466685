// The school's own words for "[student]" and "[form]" in what the kit shows.
#include <string_view>
#include <vector>

#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "kit_fixture.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"

using namespace core;

namespace {

// The pixels of a banner's caption area.
std::vector<plat::Colour> BannerCaptionPixels(int window) {
  std::vector<plat::Colour> pixels;
  // An empty list means that drawing could not start. The test checks for it, since two empty
  // lists would compare as equal.
  if (!plat::StartDrawing(plat::CanvasOutput(WindowBannerTable[window].bannerCanvas))) return pixels;
  // The square at the left end, as wide as the banner is high, is left out, so that only the
  // caption is compared. Column 300 is still inside the window, which is 400 wide.
  for (int y = 0; y < kDefaultBannerHeight; ++y)
    for (int x = kDefaultBannerHeight; x < 300; ++x) pixels.push_back(plat::Point(x, y));
  plat::StopDrawing();
  return pixels;
}

}  // namespace

TEST_F(KitTest, WindowsShowTheSchoolsWords) {
  plat::OpenWindow(23, 0, 0, 400, 300, "Veltrano", plat::WindowFlag::kHidden);
  const int list = plat::ListViewGadget(plat::kAnyNumber, 0, 0, 200, 100);
  AddListItemWithIcon(list, -1, "All [forms]", ids::kImageOk, 0);
  // From here on "[forms]" becomes "forms" instead of "classes". The first entry keeps "All
  // classes", which shows that the word is put in when an entry is added and not when it is shown.
  SchoolDetails.class_ = 0;
  AddListItemWithIcon(list, -1, "All [forms]", ids::kImageOk, 0);
  EXPECT_EQ(plat::test::GadgetItems(list), (std::vector<std::string>{"All classes", "All forms"}));

  // A caption is matched to an icon before the words are put in; a button
  // without a face shows the words too.
  const int button = CreateImageButton(plat::kAnyNumber, 0, 120, 0, 25, "[Students]");
  EXPECT_EQ(plat::GetGadgetText(button), "Pupils");

  // The answer has to be waiting before the question is asked.
  plat::test::AnswerNextMessage(plat::kAnswerYes);
  AskYesNo("Delete the [student]'s report?");
  EXPECT_EQ(plat::test::RequesterLog().back().text, "Delete the pupil's report?");

  BuildInternetAccessWindow();
  // The "(s)" stands outside the brackets and stays as it is.
  ShowProgressStep("Updating [student](s) online", 1);
  EXPECT_EQ(plat::GetGadgetText(ids::kProgressStepText), "Updating pupil(s) online...");
  ShowProgressStep("");
}

TEST_F(KitTest, BannerCaptionsShowTheSchoolsWords) {
  constexpr int kWindow = 23;
  plat::OpenWindow(kWindow, 0, 0, 400, 300, "Veltrano", plat::WindowFlag::kHidden);
  WindowBannerEntry& banner = WindowBannerTable[kWindow];
  banner.icon = ids::kImageOk;
  const auto painted = [&](std::string_view caption) {
    banner.caption = caption;
    PaintWindowBanner(kWindow);
    return BannerCaptionPixels(kWindow);
  };
  const std::vector<plat::Colour> placeholder = painted("All [forms]");
  ASSERT_FALSE(placeholder.empty());
  // Equal pixels show that the word was replaced in the painting itself. The comparison after it
  // must differ, which rules out that the area read is simply blank.
  EXPECT_EQ(placeholder, painted("All classes"));
  EXPECT_NE(placeholder, painted("All forms"));
  // Holds the text of the last painting, so this depends on "All forms" being painted last.
  EXPECT_EQ(banner.paintedCaption, "All forms");
}
