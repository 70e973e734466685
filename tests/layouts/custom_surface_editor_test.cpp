// The custom surface editor's line editing: object lines taken apart and
// rebuilt, moved and resized by mouse movements, and the new objects of the
// kind buttons.
#include "layouts/custom_surface_editor.h"

#include <gtest/gtest.h>

#include "layouts/custom_surface_art.h"
#include "layouts/ids.h"

namespace layouts {
namespace {

TEST(SurfaceObjectLine, IsTakenApartAndRebuilt) {
  struct Case {
    const char* line;
    const char* rebuilt;
  };
  const Case cases[] = {
      // Kind lower-cased then capitalised, fields lower-cased and trimmed, text kept.
      {"  box 100, 200 ,850,450", "Box 100,200,850,450"},
      {"TEXT C,300,C:[school] Report", "Text c,300,c:[school] Report"},
      {"text c,300,c:a:b", "Text c,300,c:a:b"},
      {"logo c,900,,900", "Logo c,900,,900"},
      // A line without a space is all kind, its case kept.
      {"Frame", "Frame"},
      {"image :pic.png", "Image :pic.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(WriteSurfaceObject(ReadSurfaceObject(c.line)), c.rebuilt) << c.line;
  const SurfaceObject text = ReadSurfaceObject("text c,1600,c,1:School Report");
  EXPECT_EQ(text.kind, "text");
  EXPECT_EQ(text.fields, (std::vector<std::string>{"c", "1600", "c", "1"}));
  EXPECT_EQ(text.text, "School Report");
}

TEST(SurfaceObjectDrag, MovesAndResizesAsTheMouseGoes) {
  struct Case {
    const char* line;
    std::int32_t edges;
    double dx, dy;
    const char* after;
  };
  // Scale 0.5 dots per unit: one dot is two layout units.
  const Case cases[] = {
      {"box 1000,500,850,450", 0, 10, -5, "Box 1020,490,850,450"},
      // "c", "l" and "r" x stay when moving sideways.
      {"frame c,500,700,300", 0, 10, 5, "Frame c,510,700,300"},
      {"logo r,900,,900", 0, 10, 0, "Logo r,900,,900"},
      // Right edge: the width grows, the centre follows half way.
      {"box 1000,500,850,450", 1, 10, 0, "Box 1010,500,870,450"},
      // Left edge: dragging right narrows.
      {"box 1000,500,850,450", 2, 10, 0, "Box 1010,500,830,450"},
      // A centred object grows on both sides; its x stays "c".
      {"frame c,500,700,300", 1, 10, 0, "Frame c,500,740,300"},
      // Never below 30.
      {"box 1000,500,40,450", 1, -100, 0, "Box 900,500,30,450"},
      {"box 1000,500,850,40", 4, 0, -100, "Box 1000,400,850,30"},
      // Top edge: dragging down lowers the height.
      {"box 1000,500,850,450", 8, 0, 10, "Box 1000,510,850,430"},
      // A circle's size is a radius: half the movement; a corner resizes it
      // horizontally only.
      {"circle 500,500,250", 1, 20, 0, "Circle 520,500,270"},
      {"circle 500,500,250", 5, 20, 20, "Circle 520,500,270"},
      {"circle 500,500,250", 4, 0, 20, "Circle 500,520,270"},
      // No width field: nothing to resize.
      {"logo 500,900", 1, 20, 0, "Logo 500,900"},
  };
  for (const Case& c : cases) {
    SurfaceObject object = ReadSurfaceObject(c.line);
    DragSurfaceObject(object, c.edges, c.dx, c.dy, 0.5);
    EXPECT_EQ(WriteSurfaceObject(object), c.after) << c.line << " edges " << c.edges;
  }
}

TEST(SurfaceNewObjects, EachKindButtonMakesItsLine) {
  EXPECT_EQ(NewSurfaceObjectLine(kSurfaceBox, 100.4, 200.6), "box 100,201,850,450,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n");
  EXPECT_EQ(NewSurfaceObjectLine(kSurfaceTextObject, 10, 20),
            "text 10,20,c:The quick brown fox jumps over the lazy dog.\n");
  EXPECT_EQ(NewSurfaceObjectLine(kSurfaceImage, 1, 2), "image 1,2:image.png\n");
  EXPECT_EQ(NewSurfaceObjectLine(kSurfaceLogo, 1, 2), "logo 1,2\n");
  EXPECT_EQ(NewSurfaceObjectLine(kSurfacePortrait, 1, 2), "portrait 1,2,500,700\n");
  EXPECT_EQ(NewSurfaceObjectLine(kSurfaceCircle, 1, 2), "circle 1,2,250,$20,$40,$80,$40,8,$10,$20,$a0,$e0\n");
  EXPECT_EQ(SurfaceTextLines("a\r\nb\rc\nd"), "a\nb\nc\nd");
}

TEST(SurfaceTemplates, TheThreeBuiltInOnesReadAsArt) {
  const std::vector<SurfaceTemplate>& templates = LayoutTemplateList();
  ASSERT_EQ(templates.size(), 3u);
  EXPECT_EQ(templates[1].name, "Classic with information text");
  for (const SurfaceTemplate& t : templates) {
    EXPECT_EQ(t.height, 2500);
    EXPECT_EQ(t.pageBreak, 1);
    EXPECT_FALSE(ReadArtText(t.artText).empty());
  }
  EXPECT_EQ(ReadArtText(templates[1].artText).size(), 6u);
  EXPECT_EQ(ReadArtText(templates[2].artText).size(), 6u);
}

}  // namespace
}  // namespace layouts
