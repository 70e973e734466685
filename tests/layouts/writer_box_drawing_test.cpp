// Drawing writer boxes: what measuring and drawing give, the editor's state
// strip, the grey of a past report period, the boxes one drawing step takes
// on threads and directly, pixel-identical canvases either way, and a box
// whose drawing thread outlives the release of its report.
#include "layouts/writer_box_drawing.h"
#include "layouts/page_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/window.h"
#include "render_support.h"
#include "support/held_until.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace layouts {
namespace {

using writing::WriterBox;

constexpr int kWindow = 990;
constexpr double kScale = 0.4;

class BoxDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadDefaultFonts();
    test::SetStudent("Thomas", core::GenderBoy);
    core::Settings = core::PersonalSettings{};
    core::Settings.RenderThreadCount = 4;
    core::SchoolDetails.report = core::CurrentReportId = 2;
    writing::PageWidth = 2100;
    writing::PageHeight = 2970;
    writing::WriterBoxList.Clear();
    EditorDrawingMode = 1;
    ASSERT_GE(plat::OpenWindow(kWindow, 0, 0, 900, 1200, "Boxes", plat::WindowFlag::kHidden), 0);
  }
  void TearDown() override {
    DrawingThreadGate = nullptr;
    WaitForDrawingThreads();
    plat::FreeWindow(kWindow);
    plat::test::ClearRequesterAnswers();
    core::Settings = core::PersonalSettings{};
    core::SchoolDetails = core::SchoolDetailsRecord{};
    test::LoadDefaultFonts();
  }

  // A box of the editor with its canvas at the editor's scale.
  static WriterBox& AddBox(std::int32_t type, std::int32_t height, std::string text = {}) {
    WriterBox box;
    box.type = type;
    box.height = height;
    box.text = std::move(text);
    box.border = type == writing::BoxHeader || type == writing::BoxFooter ? 0 : 1;
    box.scale = kScale;
    box.canvas_width = static_cast<std::int32_t>(2100 * kScale);
    box.canvas_height = static_cast<std::int32_t>(height * kScale);
    plat::UseGadgetList(kWindow);
    box.canvas = plat::CanvasGadget(plat::kAnyNumber, 0, 0, box.canvas_width, box.canvas_height);
    return writing::WriterBoxList.Add(std::move(box));
  }

  static void AddReport() {
    using namespace writing;
    AddBox(BoxHeader, 200, "[r][school]");
    AddBox(BoxSubjectStart, 40);
    AddBox(BoxTitle, 80, "English");
    WriterBox& text = AddBox(BoxReportText, 400, "[forename] reads [b]widely[/b] and [he/she] writes with flair.");
    text.min_words = 10;
    text.max_words = 100;
    text.words = 12;
    WriterBox& grid = AddBox(BoxGrid, 300, "A\t=B/C\r!8\t^f00x");
    grid.grid_spec = "1,2,2,10,10";
    AddBox(BoxCustomSurface, 500, "box c,250,400,200,$20,$40,$80,$ff,8,0,0,0,$ff\ntext c,300,c,title:[forename]");
    AddBox(BoxSubjectEnd, 40);
    AddBox(BoxPageGap, 80);
    AddBox(BoxFooter, 300, "[forename][r]Page");
  }

  static void DrawAll() {
    for (int step = 0; step < 50; ++step) {
      bool done = true;
      for (const WriterBox& box : writing::WriterBoxList) done = done && box.drawn != 0;
      if (done) return;
      DrawWriterBoxesThreaded();
    }
    ADD_FAILURE() << "boxes left undrawn";
  }

  static std::vector<std::vector<std::uint8_t>> Canvases() {
    std::vector<std::vector<std::uint8_t>> pixels;
    for (const WriterBox& box : writing::WriterBoxList) {
      const int image = plat::GrabCanvasImage(box.canvas, plat::kNewImage, 0, 0, box.canvas_width, box.canvas_height);
      pixels.push_back(plat::ReadImagePixels(image));
      plat::FreeImage(image);
    }
    return pixels;
  }

  static std::vector<std::int32_t> Drawn() {
    std::vector<std::int32_t> drawn;
    for (const WriterBox& box : writing::WriterBoxList) drawn.push_back(box.drawn);
    return drawn;
  }
};

TEST_F(BoxDrawing, ThreadedAndDirectDrawingGiveTheSameCanvases) {
  AddReport();
  core::Settings.ShowVerticalRuler = 1;
  core::Settings.ShowHorizontalRuler = 1;
  core::Settings.RenderThreadedEnabled = 0;
  DrawAll();
  const auto direct = Canvases();
  writing::ClearAllDrawnFlags();
  for (const WriterBox& box : writing::WriterBoxList) {
    if (plat::StartDrawing(plat::CanvasOutput(box.canvas))) {
      plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), plat::kBlack);
      plat::StopDrawing();
    }
  }
  core::Settings.RenderThreadedEnabled = 1;
  DrawAll();
  const auto threaded = Canvases();
  ASSERT_EQ(direct.size(), threaded.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    ASSERT_FALSE(direct[i].empty());
    if (writing::WriterBoxList[i].type == writing::BoxPageGap) continue;  // never drawn
    EXPECT_TRUE(direct[i] == threaded[i]) << "box " << i;
  }
}

// One step draws at most RenderThreadCount counted boxes: on threads blank
// lines, subject starts and ends, page gaps, headers and footers do not
// count; drawn directly headers and footers do.
TEST_F(BoxDrawing, OneStepTakesTheCountedBoxes) {
  using namespace writing;
  const auto build = [] {
    WaitForDrawingThreads();
    AddBox(BoxHeader, 200);
    AddBox(BoxSubjectStart, 40);
    for (int i = 0; i < 5; ++i) AddBox(BoxReportText, 100, "Text " + std::to_string(i));
    AddBox(BoxFooter, 200);
  };
  build();
  core::Settings.RenderThreadedEnabled = 1;
  DrawWriterBoxesThreaded();
  EXPECT_EQ(Drawn(), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 1, 0, 0}));
  build();
  core::Settings.RenderThreadedEnabled = 0;
  DrawWriterBoxesThreaded();
  EXPECT_EQ(Drawn(), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST_F(BoxDrawing, MeasuringAndDrawingResults) {
  using namespace writing;
  // A box left out of the printed report is only marked drawn.
  WriterBox skipped;
  skipped.type = BoxReportText;
  skipped.skip = 1;
  skipped.text = "Text";
  EXPECT_EQ(DrawWriterBox(skipped, 1), 0);
  EXPECT_EQ(skipped.drawn, 1);
  // A custom surface is never measured: its height stands.
  WriterBox surface;
  surface.type = BoxCustomSurface;
  surface.height = 777;
  EXPECT_EQ(DrawWriterBox(surface, 0), 777);
  WriterBox flat;
  flat.type = BoxTitle;
  EXPECT_GT(DrawWriterBox(flat, 0), 0);
  EXPECT_EQ(flat.height, 1);
  // Measuring and drawing give the same height.
  WriterBox& text = AddBox(BoxReportText, 500, "[forename] has worked hard. [b]Well done![/b]\nA new line.");
  const std::int32_t measured = DrawWriterBox(text, 0);
  EXPECT_EQ(text.measured, measured);
  EXPECT_EQ(DrawWriterBox(text, 1), measured);
  EXPECT_EQ(text.drawn, 1);
  // Output images are PrintablePageWidth dots wide whatever the scale.
  EditorDrawingMode = 0;
  PrintablePageWidth = 700;
  EXPECT_EQ(DrawWriterBox(text, 1), measured);
  EXPECT_EQ(plat::ImageWidth(text.box_image), 700);
  EXPECT_EQ(plat::ImageHeight(text.box_image), 167);  // 500 units at a third
  EditorDrawingMode = 1;
}

// The strip shows the state the text stands for; drawing leaves the box's
// own state, which only the teacher's commands change, as it was.
TEST_F(BoxDrawing, TheStateStripFollowsTheText) {
  using namespace writing;
  struct Case {
    std::string text;
    std::int32_t state;
    plat::Colour shown;
  };
  const plat::Colour started = plat::RGB(255, 128, 128);
  const plat::Colour written = plat::RGB(255, 208, 112);
  const plat::Colour finished = plat::RGB(64, 160, 64);
  const Case cases[] = {
      {"", 2, started}, {"Default", 2, started}, {"Changed", 1, written}, {"Changed", 0, written}, {"", 3, finished}};
  for (const Case& c : cases) {
    WriterBox& box = AddBox(BoxReportText, 200, c.text);
    box.default_copy = "Default";
    box.state = c.state;
    DrawWriterBox(box, 1);
    EXPECT_EQ(box.state, c.state) << c.text;
    const int image = plat::GrabCanvasImage(box.canvas, plat::kNewImage, 0, 0, box.canvas_width, box.canvas_height);
    EXPECT_EQ(plat::ImagePixel(image, static_cast<int>(13 * kScale), 40) & 0xFFFFFFu, c.shown)
        << c.text << " " << c.state;
    plat::FreeImage(image);
  }
}

// In the editor a past report period shows its subject boxes in grey.
TEST_F(BoxDrawing, APastPeriodDrawsGrey) {
  using namespace writing;
  core::SchoolDetails.boxc = 0x0000FF;  // red
  core::SchoolDetails.boxw = 10;
  core::SchoolDetails.left = 100;
  WriterBox& box = AddBox(BoxBlankLine, 200);
  const auto borderPixel = [&box] {
    const int image = plat::GrabCanvasImage(box.canvas, plat::kNewImage, 0, 0, box.canvas_width, box.canvas_height);
    const plat::Colour colour = plat::ImagePixel(image, static_cast<int>(105 * kScale), 40) & 0xFFFFFFu;
    plat::FreeImage(image);
    return colour;
  };
  DrawWriterBox(box, 1);
  EXPECT_EQ(borderPixel(), plat::RGB(255, 0, 0));
  core::CurrentReportId = 1;
  DrawWriterBox(box, 1);
  EXPECT_EQ(borderPixel(), plat::RGB(64, 64, 64));
}

// The output's picture of a box with a border: its background between the
// page margins, white outside them, for a coloured and a white background
// (a white one on a picture already cleared to white is not painted again).
TEST_F(BoxDrawing, AnOutputBoxShowsItsBackgroundBetweenTheMargins) {
  using namespace writing;
  EditorDrawingMode = 0;
  PrintablePageWidth = 1050;
  core::SchoolDetails.left = 200;
  core::SchoolDetails.right = 200;
  for (const std::int32_t background : {0xC0FFFF /* pale yellow */, 0xFFFFFF}) {
    core::SchoolDetails.boxb = background;
    writing::WriterBoxList.Clear();
    WriterBox box;
    box.type = BoxBlankLine;
    box.height = 200;
    box.border = 1;
    WriterBox& added = writing::WriterBoxList.Add(std::move(box));
    ASSERT_EQ(DrawAllWriterBoxes(), 0);
    ASSERT_NE(added.box_image, 0);
    // Output dots are half the page's: the margin ends at 100, the border
    // (3) and its gap (20) lie inside it.
    const plat::Colour inside = background == 0xFFFFFF ? plat::RGB(255, 255, 255) : plat::RGB(255, 255, 192);
    EXPECT_EQ(plat::ImagePixel(added.box_image, 525, 50) & 0xFFFFFFu, inside) << std::hex << background;
    EXPECT_EQ(plat::ImagePixel(added.box_image, 20, 50) & 0xFFFFFFu, plat::RGB(255, 255, 255));
    ReleaseOutputImages();
  }
  EditorDrawingMode = 1;
}

// A drawing thread that is held up past both time-outs: its box is never
// released while it draws, the next report starts with an empty list, and
// the box's canvas goes once the thread has ended.
TEST_F(BoxDrawing, AHeldUpThreadNeverDrawsIntoAReleasedBox) {
  using namespace writing;
  DrawingStepTimeoutMs = 1000;
  DrawingReleaseTimeoutMs = 1000;
  std::atomic<bool> release{false};
  std::atomic<int> held{0};
  DrawingThreadGate = [&](const WriterBox& box) {
    if (box.type != BoxTitle) return;
    ++held;
    reportserver::HoldUntilReleased(release, "the held drawing");
  };
  AddBox(BoxHeader, 200);
  const int titleCanvas = AddBox(BoxTitle, 100, "Held up").canvas;
  AddBox(BoxReportText, 100, "Drawn");
  core::Settings.RenderThreadedEnabled = 1;
  plat::test::AnswerNextMessage(plat::kAnswerNo);
  DrawWriterBoxesThreaded();
  EXPECT_EQ(held.load(), 1);
  EXPECT_EQ(core::Settings.RenderThreadedEnabled, 1);  // "No" keeps threaded drawing
  EXPECT_EQ(Drawn(), (std::vector<std::int32_t>{1, 0, 1}));
  DrawWriterBoxesThreaded();  // the busy box is passed over
  EXPECT_EQ(held.load(), 1);

  plat::test::AnswerNextMessage(plat::kAnswerNo);
  WaitForDrawingThreads();
  EXPECT_TRUE(WriterBoxList.empty());
  EXPECT_EQ(BoxesAwaitingRelease(), 1u);
  EXPECT_TRUE(plat::IsGadget(titleCanvas));

  release = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (BoxesAwaitingRelease() != 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DrawWriterBoxesThreaded();
  }
  EXPECT_EQ(BoxesAwaitingRelease(), 0u);
  EXPECT_FALSE(plat::IsGadget(titleCanvas));
  const auto log = plat::test::RequesterLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].title, "Drawing timeout for 1 thread:");
  DrawingStepTimeoutMs = 10000;
  DrawingReleaseTimeoutMs = 5000;
}

}  // namespace
}  // namespace layouts
