/*
 * Tests rendering to PNG files and the services the system offers: computer facts, clipboard,
 * opening documents and programs, and touch and slate screens. The rendering test builds a hidden
 * window, writes it and single gadgets to files, and checks those by their header or by loading
 * them back. The other tests check return values, many of them refusals that must come back as
 * false or zero.
 */
#include <filesystem>
#include <fstream>

#include "platform/draw.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/status_bar.h"
#include "platform/system.h"
#include "platform/windows_services.h"
#include "ui_fixture.h"

using namespace plat;

namespace {
constexpr int kRenderWin = 21;

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]; };
  return {be(16), be(20)};
}
}  // namespace

TEST_F(UiTest, RendersAWindowToPng) {
  OpenWindow(kRenderWin, 0, 0, 420, 260, "Images", WindowFlag::kHidden);
  TextGadget(kAnyNumber, 10, 14, 90, 25, "Name:", GadgetFlag::kRight);
  StringGadget(kAnyNumber, 104, 10, 200, 25, "school logo");
  // kAnyNumber lets the call pick the gadget's number, so the returned one must be kept for the
  // later calls on this list.
  const int list = ListIconGadget(kAnyNumber, 10, 45, 400, 120, "Image", 200, GadgetFlag::kFullRowSelect);
  AddGadgetColumn(list, -1, "Size", 100);
  AddGadgetItem(list, -1, "logo.png\n12 KB");
  AddGadgetItem(list, -1, "signature.jpg\n40 KB");
  SetGadgetItemColour(list, 1, ColourKind::kFront, RgbColour(200, 0, 0));
  ButtonGadget(kAnyNumber, 320, 175, 90, 25, "Ok");
  CreateStatusBar(kAnyNumber, kRenderWin);
  const int bar = CreateStatusBar(8, kRenderWin);
  AddStatusBarField(bar, 150);
  AddStatusBarField(bar, kStatusFieldRest);
  SetStatusBarText(bar, 0, "2 images");
  SetStatusBarProgress(bar, 1, 60);

  const std::string path = std::string(VELTRANO_BINARY_DIR) + "/platform_render_window.png";
  // Without this, a picture from an earlier run could satisfy the size check.
  std::filesystem::remove(path);
  ASSERT_TRUE(test::RenderWindowToPng(kRenderWin, path));
  EXPECT_EQ(PngSize(path), std::make_pair(420, 260));
  EXPECT_TRUE(IsWindowHidden(kRenderWin));  // rendering does not show it

  const std::string gadgetPath = std::string(VELTRANO_BINARY_DIR) + "/platform_render_list.png";
  ASSERT_TRUE(test::RenderGadgetToPng(list, gadgetPath));
  EXPECT_EQ(PngSize(gadgetPath), std::make_pair(400, 120));
  // An unknown window number must be reported as a failure.
  EXPECT_FALSE(test::RenderWindowToPng(999, path));

  // A canvas renders what was drawn on it, also in a hidden window.
  const int canvas = CanvasGadget(kAnyNumber, 10, 175, 60, 30);
  ASSERT_TRUE(StartDrawing(CanvasOutput(canvas)));
  Box(0, 0, 60, 30, RGB(200, 30, 40));
  StopDrawing();
  const std::string canvasPath = std::string(VELTRANO_BINARY_DIR) + "/platform_render_canvas.png";
  ASSERT_TRUE(test::RenderGadgetToPng(canvas, canvasPath));
  const int shot = LoadImage(kNewImage, canvasPath);
  ASSERT_NE(shot, kNoImage);
  EXPECT_EQ(ImageWidth(shot), 60);
  // The mask drops the top eight bits, so only red, green and blue are compared. The point (30,
  // 15) is the middle of the 60 by 30 canvas.
  EXPECT_EQ(ImagePixel(shot, 30, 15) & 0xFFFFFF, RGB(200, 30, 40));
  FreeImage(shot);
}

TEST_F(UiTest, ComputerFacts) {
  EXPECT_GE(ProcessorCount(), 1);
  EXPECT_GT(LogicalDpi(), 0);
  auto screens = Screens();
  // ASSERT, not EXPECT: screens[0] below must exist.
  ASSERT_FALSE(screens.empty());
  EXPECT_GT(screens[0].width, 0);
  for (auto kind : {UserFolderKind::kDocuments, UserFolderKind::kAppData, UserFolderKind::kHome,
                    UserFolderKind::kTemp, UserFolderKind::kDesktop}) {
    const std::string folder = UserFolder(kind);
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // Folders come without a closing slash, so that callers can add "/name"; only the root folder
    // "/" itself may end in one.
    EXPECT_TRUE(folder.size() == 1 || folder.back() != '/') << folder;
  }
  EXPECT_FALSE(ProgramFilePath().empty());
  EXPECT_FALSE(OsVersionName().empty());
  RemovableDrives();  // may be empty; must not fail
}

TEST_F(UiTest, ClipboardText) {
  // The é and the dash take several bytes each in UTF-8, so the comparison also catches a
  // clipboard that loses the encoding.
  SetClipboardText("Café – report");
  EXPECT_EQ(GetClipboardText(), "Café – report");
  EXPECT_FALSE(SetClipboardImage(12345));  // no such image
}

TEST_F(UiTest, ShellRefusesWhatItCannotOpen) {
  EXPECT_FALSE(OpenDocument("/no/such/file.pdf"));
  EXPECT_FALSE(OpenUrl("not a url"));
  EXPECT_FALSE(RunProgram("/no/such/program", {"--x"}));
}

TEST_F(UiTest, WindowsOnlyServicesAreNotAvailable) {
  // The window exists, so the refusals below cannot come from a wrong window number.
  OpenWindow(kRenderWin, 0, 0, 100, 100, "t", WindowFlag::kHidden);
  EXPECT_FALSE(TouchInputAvailable());
  EXPECT_FALSE(RegisterTouchWindow(kRenderWin));
  EXPECT_FALSE(TabletModeActive());
  EXPECT_FALSE(SlateScreenAvailable());
  EXPECT_FALSE(OpenSlateScreen(kRenderWin, 800, 600));
  EXPECT_FALSE(SlateScreenOpen());
  EXPECT_FALSE(CreateSlateSprite(0, 20, 20));
  EXPECT_FALSE(IsSlateSprite(0));
  EXPECT_FALSE(StartDrawing(SlateSpriteOutput(0)));
  // The refused StartDrawing must leave no drawing open.
  EXPECT_FALSE(IsDrawing());
  EXPECT_EQ(SlateScreenWidth(), 0);
  EXPECT_FALSE(OnScreenKeyboardAvailable());
  EXPECT_FALSE(ShowOnScreenKeyboard());
}
