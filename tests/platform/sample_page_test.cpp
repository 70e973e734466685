// Draws a small report-like page and keeps it as a PNG file in the build
// folder (platform_sample_page.png), for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "platform/draw.h"
#include "platform/font.h"
#include "platform/image.h"

namespace {

using plat::RGB;
using plat::RGBA;

TEST(SamplePage, RendersToPng) {
  ASSERT_TRUE(plat::LoadFont(90, "Arial", 30, plat::kFontHighQuality).loaded);
  ASSERT_TRUE(plat::LoadFont(91, "Times New Roman", 30, plat::kFontHighQuality | plat::kFontItalic).loaded);
  ASSERT_TRUE(plat::LoadFont(92, "Arial", 11, plat::kFontHighQuality | plat::kFontBold).loaded);
  ASSERT_TRUE(plat::LoadFont(93, "script", 30, plat::kFontHighQuality).loaded);

  // Half an A4 page in layout units (tenths of a millimetre): 1050 x 700.
  const int page = plat::CreateImage(plat::kNewImage, 525, 350, 24, plat::kWhite);
  ASSERT_TRUE(plat::StartDrawing(plat::ImageOutput(page)));
  plat::ScaleCoordinates(0.5, 0.5);

  // A title, a subject bar with round ends and a report paragraph.
  plat::VectorSourceColour(RGBA(0, 32, 80, 255));
  plat::VectorFont(90, 60);
  plat::MovePathCursor(60, 40);
  plat::DrawVectorText("End of Term Report");
  plat::VectorSourceColour(RGBA(64, 64, 64, 255));
  plat::AddPathCircle(80, 180, 23);
  plat::AddPathCircle(970, 180, 23);
  plat::FillPath();
  plat::AddPathBox(80, 157, 890, 46);
  plat::FillPath();
  plat::VectorSourceColour(RGBA(255, 255, 255, 255));
  plat::VectorFont(90, 39.99);
  plat::MovePathCursor(90, 160);
  plat::DrawVectorText("English");
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::VectorFont(91, 39.99);
  plat::MovePathCursor(80, 230);
  plat::DrawVectorParagraph(
      "Tom has worked hard this term. He reads widely and writes with growing confidence; "
      "his handwriting is neat and his spelling has improved.",
      880, 400, plat::TextAlign::kLeft);

  // A state strip with a gradient, outlined, and a grid of two rows.
  plat::VectorSourceGradient({1, 420, 25, 680, {{0, RGBA(255, 128, 128, 255)}, {0.5, RGBA(255, 128, 128, 255)},
                                                 {0.51, RGBA(64, 160, 64, 255)}, {1, RGBA(64, 160, 64, 255)}}});
  plat::AddPathBox(1, 420, 25, 260);
  plat::FillPath(true);
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::StrokePath(3);
  for (int row = 0; row <= 2; ++row) {
    plat::MovePathCursor(80, 450 + row * 60);
    plat::AddPathLine(680, 450 + row * 60);
    plat::StrokePath(2);
  }
  for (int col = 0; col <= 3; ++col) {
    plat::MovePathCursor(80 + col * 200, 450);
    plat::AddPathLine(80 + col * 200, 570);
    plat::StrokePath(2);
  }
  const char* cells[] = {"Effort", "Attainment", "Behaviour", "Good", "Excellent", "Good"};
  for (int i = 0; i < 6; ++i) {
    const double w = plat::VectorTextWidth(cells[i]);
    plat::MovePathCursor(80 + (i % 3) * 200 + (200 - w) / 2, 458 + (i / 3) * 60);
    plat::DrawVectorText(cells[i]);
  }
  // A signature over a line, and a rotated label down the right edge.
  plat::VectorFont(93, 50);
  plat::VectorSourceColour(RGBA(16, 16, 64, 255));
  plat::MovePathCursor(760, 590);
  plat::DrawVectorText("J. Smith");
  plat::MovePathCursor(740, 660);
  plat::AddPathLine(1000, 660);
  plat::VectorSourceColour(RGBA(0, 0, 0, 255));
  plat::StrokePath(2);
  plat::SaveVectorState();
  plat::RotateCoordinates(1010, 600, -90);
  plat::VectorFont(90, 30);
  plat::MovePathCursor(1010, 600);
  plat::DrawVectorText("ABOVE");
  plat::RestoreVectorState();
  // Raster work on top: a translucent selection and a raster caption.
  plat::SetDrawMode(plat::kDrawAlphaBlend);
  plat::Box(40, 114, 200, 22, RGBA(0, 128, 255, 96));
  plat::SetDrawMode(plat::kDrawTransparent);
  plat::DrawingFont(92);
  plat::DrawText(345, 330, "raster 11pt", RGB(160, 0, 0));
  plat::StopDrawing();

  const std::string path = std::string(VELTRANO_BINARY_DIR) + "/platform_sample_page.png";
  ASSERT_TRUE(plat::SaveImage(page, path, plat::ImageFormat::kPng));
  const int loaded = plat::LoadImage(plat::kNewImage, path);
  EXPECT_EQ(plat::ReadImagePixels(loaded), plat::ReadImagePixels(page));
  plat::FreeImage(loaded);
  plat::FreeImage(page);
  for (int slot = 90; slot <= 93; ++slot) plat::FreeFont(slot);
}

}  // namespace
