// Renders the message window and a window with a banner to PNG files in the
// build folder (screens/), for a reader who would rather look than read; the
// pictures under docs/ are made this way.

#include <filesystem>
#include <string>

#include "core/resource_store.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit_fixture.h"
#include "platform/image.h"
#include "platform/window.h"

using namespace core;

namespace {

std::filesystem::path ScreenFolder() {
  std::filesystem::path folder = std::filesystem::path(VELTRANO_BINARY_DIR) / "screens";
  // A folder that already exists is no error, so the test can run again in the same build folder.
  std::filesystem::create_directories(folder);
  return folder;
}

// The program's own icons from its packed resources.
void LoadIconsFromResources() {
  struct Icon {
    int n;
    const char* name;
  };
  for (const Icon& icon : {Icon{0, "shaded"}, Icon{11, "m_error"}, Icon{12, "o_error"}, Icon{13, "m_warning"},
                           Icon{14, "o_warning"}, Icon{15, "m_information"}, Icon{16, "o_information"},
                           Icon{17, "m_question"}, Icon{18, "o_question"}, Icon{53, "ok"}, Icon{54, "cancel"},
                           Icon{64, "help"}, Icon{76, "comment"}, Icon{79, "internet"}}) {
    const auto bytes = core::LoadPackEntry(core::ProgramResourceStore(), "icons\\" + std::string(icon.name) + ".png");
    // Leaves only this helper, which must return void for it; the line below needs the bytes to be
    // there.
    ASSERT_TRUE(bytes.has_value()) << icon.name;
    // The view only points into the loaded bytes, which therefore have to live until the decoding
    // is done. Success is the icon's own number coming back.
    EXPECT_EQ(plat::DecodeImage(icon.n, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())),
              icon.n);
  }
}

}  // namespace

TEST_F(KitTest, RendersTheMessageWindowAndABannerWindow) {
  LoadIconsFromResources();
  const std::filesystem::path folder = ScreenFolder();

  BuildRequesterWindow(ids::kMainWindow);
  // The escape \x1b ends at the Y only because Y is no hex digit. A sentence starting with a
  // letter from A to F would be read as part of the escape.
  const std::string text =
      "*Save changes?\x1bYou have changed the report of Ann Smith in 7B.\r\r"
      " ~red Changes that are not saved are lost when the program ends. ~black \r\r"
      "~small ~grey The report stays on this computer until it has been sent.";
  const std::string message = (folder / "message-window.png").string();
  // ShowMessageWindow does not return until it is answered, so the picture is scheduled
  // beforehand, and it is taken before the click that closes the window.
  kit_test::WhenShown(ids::kRequesterWindow, [&] {
    EXPECT_TRUE(plat::test::RenderWindowToPng(ids::kRequesterWindow, message));
    EXPECT_TRUE(plat::test::ClickGadget(ids::kMessageCancelButton));
  });
  EXPECT_EQ(ShowMessageWindow(text, MessageFlags::kYesNoCancel | MessageFlags::kQuestion), MessageAnswer::kCancel);

  BuildInternetAccessWindow();
  // Three steps bring the counter to 3/11. The bar is set after them, because the first step of a
  // run puts it back to 0.
  ShowProgressStep("Logging in", 11, true);
  ShowProgressStep("Downloading latest teacher list");
  ShowProgressStep("Downloading latest [student] list");
  SetProgressBar(27);
  const std::string banner = (folder / "banner-window.png").string();
  EXPECT_TRUE(plat::test::RenderWindowToPng(ids::kInternetAccessWindow, banner));
  ShowProgressStep("");

  // Both files are read back, so a picture that cannot be decoded fails the test.
  for (const std::string& file : {message, banner}) {
    const int image = plat::LoadImage(plat::kNewImage, file);
    EXPECT_NE(image, plat::kNoImage) << file;
    plat::FreeImage(image);
  }
}
