#include "admin/images_window.h"

#include <gtest/gtest.h>

#include "admin/images_window_events.h"

namespace {

TEST(ImageEditCanvas, EachKindHasItsCanvas) {
  struct Case {
    int kind, width, height;
    int canvasW, canvasH;
  };
  const Case cases[] = {
      {0, 3000, 2000, 1052, 701},  // eleven divisions by 1.1
      {0, 1024, 768, 931, 698},    // exactly the limit: divided once
      {0, 1023, 768, 1023, 768},   // below the limit: the picture's own size
      {0, 0, 0, 500, 400},         // no picture
      {7, 3000, 2000, 1052, 701},  // an unknown kind is shown as kind 0
      {1, 3000, 2000, 372, 344},
      {2, 10, 10, 466, 228},
      {3, 200, 400, 345, 423},
  };
  for (const Case& c : cases) {
    const admin::CanvasSize size = admin::ImageEditCanvasSize(c.kind, c.width, c.height);
    EXPECT_EQ(size.width, c.canvasW) << c.kind << " " << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.canvasH) << c.kind << " " << c.width << "x" << c.height;
  }
}

TEST(ImagesSaveAs, OffersTheNameAsPng) {
  EXPECT_EQ(mainwindow::SaveAsFileName("crest.jpg"), "crest.png");
  EXPECT_EQ(mainwindow::SaveAsFileName("crest."), "crest.png");
  EXPECT_EQ(mainwindow::SaveAsFileName(" School logo "), "School logo.png");
  EXPECT_EQ(mainwindow::SaveAsFileName("v1.2 crest.bmp"), "v1.2 crest.png");
}

}  // namespace
