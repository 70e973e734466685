// What the renderer adds in the report editor: marks on pronouns, names,
// quick-replace and misspelt words, the caret and its scrolling, the
// selection, and the word areas a click is placed by.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/font.h"
#include "render_support.h"
#include "writing/spelling.h"

namespace layouts::test {
namespace {

constexpr plat::Colour kMarkRed = plat::RGB(160, 0, 0);
constexpr plat::Colour kMarkBlue = plat::RGB(16, 96, 175);

class RichTextEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDefaultFonts();
    SetStudent("Tom", core::GenderBoy);
    core::SchoolDetails.dumb = 0;
    lh_ = ReportLineHeight();
    editor_.EditorDrawingMode = 1;
    editor_.ShowQuickReplace = 0;
    editor_.ShowSpellingErrors = 0;
  }
  void TearDown() override { writing::ResetSpellingState(); }

  // Draws the text at scale 1 on a surface of 2000 x 400 and counts the
  // pixels of a colour in each character's area.
  struct Drawn {
    LaidOut laid;
    std::vector<int> counts;  // by area
  };
  Drawn Draw(writing::WriterBox& box, const std::string& text, plat::Colour colour, RichTextContext context) {
    Surface surface(2000, 400);
    Drawn d;
    d.laid = LayOut(box, text, {.draw = 1}, context);
    for (const DrawnWordArea& a : d.laid.areas) d.counts.push_back(surface.Count(colour, a.x1, a.y1, a.x2, a.y2));
    return d;
  }
  // Pixels of the colour within the areas of character positions [from, to).
  static int In(const Drawn& d, std::int32_t from, std::int32_t to) {
    int n = 0;
    for (std::size_t i = 0; i < d.laid.areas.size(); ++i) {
      const DrawnWordArea& a = d.laid.areas[i];
      if (!a.character.empty() && a.character_position >= from && a.character_position < to) n += d.counts[i];
    }
    return n;
  }

  double lh_ = 0;
  RichTextContext editor_;
};

TEST_F(RichTextEditor, TypedPronounsAndNamesAreMarkedInTheEditorOnly) {
  writing::WriterBox box = ReportBox();
  const Drawn marked = Draw(box, "Yes, she said Tom", kMarkRed, editor_);
  EXPECT_EQ(In(marked, 0, 4), 0);  // "Yes,"
  EXPECT_GT(In(marked, 5, 8), 5);  // "she"
  EXPECT_EQ(In(marked, 9, 13), 0);
  EXPECT_GT(In(marked, 14, 17), 5);  // the student's name

  EXPECT_EQ(In(Draw(box, "Yes, she said Tom", kMarkRed, {}), 0, 17), 0);  // output
  core::SchoolDetails.dumb = 1;
  EXPECT_EQ(In(Draw(box, "Yes, she said Tom", kMarkRed, editor_), 0, 17), 0);
  core::SchoolDetails.dumb = 0;
  box.locked = 1;
  EXPECT_EQ(In(Draw(box, "Yes, she said Tom", kMarkRed, editor_), 0, 17), 0);
  writing::WriterBox preText = ReportBox("", writing::BoxPreText);
  EXPECT_EQ(In(Draw(preText, "Yes, she said Tom", kMarkRed, editor_), 0, 17), 0);
}

TEST_F(RichTextEditor, AWordAfterABracketIsTestedByItself) {
  writing::WriterBox box = ReportBox();
  const Drawn split = Draw(box, "and (she", kMarkRed, editor_);
  EXPECT_EQ(In(split, 3, 5), 0);   // the blank and "(" stay plain
  EXPECT_GT(In(split, 5, 8), 5);   // "she" is marked
  const Drawn whole = Draw(box, "(she", kMarkRed, editor_);
  EXPECT_EQ(In(whole, 0, 4), 0);   // at the start the word stays whole and plain
}

TEST_F(RichTextEditor, QuickReplaceAndSpellingMarks) {
  writing::WriterBox box = ReportBox();
  RichTextContext quick = editor_;
  quick.ShowQuickReplace = 1;
  EXPECT_GT(In(Draw(box, "an amazing year", kMarkBlue, quick), 3, 10), 5);

  // A tiny dictionary: "good" and "work".
  std::vector<std::uint8_t> block = {1, 'g', 'o', 'o', 'd', 1, 'w', 'o', 'r', 'k', 0};
  writing::PrepareDictionaryThread(block);
  ASSERT_TRUE(writing::DictionaryReady());
  RichTextContext spelling = editor_;
  spelling.ShowSpellingErrors = 1;
  const Drawn checked = Draw(box, "Good wrok", kMarkRed, spelling);
  EXPECT_EQ(In(checked, 0, 4), 0);  // known in lower case
  EXPECT_GT(In(checked, 5, 9), 5);  // misspelt
}

// A style over part of a word leaves the word's spelling mark as for the
// text without it: a right word split by a tag is not marked, a wrong one is
// marked on both sides of the tag.
TEST_F(RichTextEditor, AStyleInsideAWordLeavesItsSpellingMark) {
  writing::WriterBox box = ReportBox();
  std::vector<std::uint8_t> block = {1, 'r', 'e', 's', 'e', 'a', 'r', 'c', 'h', 'e', 'd', 1, 't', 'h', 'e', 0};
  writing::PrepareDictionaryThread(block);
  ASSERT_TRUE(writing::DictionaryReady());
  RichTextContext spelling = editor_;
  spelling.ShowSpellingErrors = 1;
  // "res[s]earched th[/s]e": 0-2 "res", 6-13 "earched", 14-15 "th", 20-21 "e".
  const Drawn right = Draw(box, "res[s]earched th[/s]e", kMarkRed, spelling);
  EXPECT_EQ(In(right, 0, 21), 0);
  // "res[b]aerched": both parts of the wrong word are marked.
  const Drawn wrong = Draw(box, "res[b]aerched the", kMarkRed, spelling);
  EXPECT_GT(In(wrong, 0, 3), 5);
  EXPECT_GT(In(wrong, 6, 13), 5);
  EXPECT_EQ(In(wrong, 14, 17), 0);
  // Several tags in a row inside a word, and a quote against a styled word.
  EXPECT_EQ(In(Draw(box, "res[b][red]earched[/red][/b] the", kMarkRed, spelling), 0, 30), 0);
  EXPECT_EQ(In(Draw(box, "'[b]the[/b]' (\"[i]the[/i]\")", kMarkRed, spelling), 0, 27), 0);
  // A picture between the letters makes two words.
  const Drawn picture = Draw(box, "res[smile]earched", kMarkRed, spelling);
  EXPECT_GT(In(picture, 0, 3), 5);
}

TEST_F(RichTextEditor, TheCaretStandsAtItsCharacter) {
  writing::WriterBox box = ReportBox();
  // The columns where the drawing with the caret differs from one without.
  const auto caretColumns = [&](const std::string& text, std::int32_t caret, RichTextContext context) {
    box.caret = caret;
    std::vector<plat::Colour> without;
    {
      box.active = 0;
      Surface surface(2000, 100);
      LayOut(box, text, {.draw = 1}, context);
      for (int x = 0; x < 2000; ++x) without.push_back(surface.At(x, static_cast<int>(lh_ / 2)));
    }
    box.active = 1;
    Surface surface(2000, 100);
    LayOut(box, text, {.draw = 1}, context);
    std::vector<int> columns;
    for (int x = 0; x < 2000; ++x) {
      if (surface.At(x, static_cast<int>(lh_ / 2)) != without[static_cast<std::size_t>(x)]) columns.push_back(x);
    }
    return columns;
  };
  EXPECT_EQ(caretColumns("", 0, editor_), (std::vector<int>{99, 100, 101}));
  EXPECT_TRUE(caretColumns("", 0, {}).empty());  // not in output

  writing::WriterBox measure = ReportBox();
  const LaidOut hello = Measure(measure, "Hello");
  const std::vector<int> end = caretColumns("Hello", 5, editor_);
  ASSERT_FALSE(end.empty());
  EXPECT_NEAR(end.front(), hello.At(4).at(0).x2 - 1, 2);
  const std::vector<int> inside = caretColumns("Hello", 2, editor_);
  ASSERT_FALSE(inside.empty());
  EXPECT_NEAR(inside.front(), hello.At(2).at(0).x1 - 1, 2);
}

TEST_F(RichTextEditor, TheCaretAsksTheEditorToScroll) {
  struct Case {
    double scroll;
    std::optional<std::int32_t> target;
  };
  // The caret line's top is at 1000 in the scroll area (canvas at 1000, the
  // first line's top at 0); the area is 500 high.
  const Case cases[] = {{0, 600}, {2000, 900}, {700, std::nullopt}};
  for (const Case& c : cases) {
    writing::WriterBox box = ReportBox();
    box.active = 1;
    box.reveal_caret = 1;
    RichTextContext context = editor_;
    context.scrollArea = EditorScrollArea{1000, 500, c.scroll};
    Surface surface(100, 100);
    EXPECT_EQ(LayOut(box, "", {.draw = 1}, context).scrollTarget, c.target) << c.scroll;
    EXPECT_EQ(box.reveal_caret, 0);
  }
}

TEST_F(RichTextEditor, ASelectionOverThreeLinesIsPaintedLineByLine) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  writing::WriterBox measure = ReportBox();
  const LaidOut laid = Measure(measure, text);
  const std::vector<std::int32_t> bottoms = laid.LineBottoms();
  ASSERT_GE(bottoms.size(), 3u);
  // Start in the middle of line 1, end in the middle of line 3.
  std::vector<const DrawnWordArea*> line1, line3;
  for (const DrawnWordArea& a : laid.areas) {
    if (a.character.empty() || a.character == " ") continue;
    if (a.y2 == bottoms[0]) line1.push_back(&a);
    if (a.y2 == bottoms[2]) line3.push_back(&a);
  }
  const DrawnWordArea& start = *line1[line1.size() / 2];
  const DrawnWordArea& end = *line3[line3.size() / 2];

  writing::WriterBox box = ReportBox();
  box.active = 1;
  box.selection_start = end.character_position;  // either order
  box.selection_end = start.character_position;
  Surface surface(2000, 400);
  LayOut(box, text, {.draw = 1}, editor_);
  const auto selected = [&](int x0, int x1, std::int32_t bottom) {
    int n = 0;
    const int y = static_cast<int>(bottom - lh_ / 2);
    for (int x = x0; x < x1; ++x) {
      const plat::Colour c = surface.At(x, y);
      n += plat::Blue(c) >= 250 && plat::Red(c) > 140 && plat::Red(c) < 180;
    }
    return n;
  };
  EXPECT_EQ(selected(100, start.x1 - 3, bottoms[0]), 0);
  EXPECT_GT(selected(start.x1, start.x1 + 200, bottoms[0]), 50);
  EXPECT_GT(selected(100, 300, bottoms[1]), 100);   // the whole second line
  EXPECT_GT(selected(1500, 1800, bottoms[1]), 100);
  EXPECT_GT(selected(100, 300, bottoms[2]), 100);
  EXPECT_EQ(selected(end.x2 + 3, 1900, bottoms[2]), 0);
}

TEST_F(RichTextEditor, WordAreasFollowTheLaidOutText) {
  writing::WriterBox box = ReportBox();
  const LaidOut two = Measure(box, "ab\ncd");
  // a, b, the line end, the break after it (holding no point), c, d, the end.
  ASSERT_EQ(two.areas.size(), 7u);
  EXPECT_EQ(two.areas[2].character, "\n");
  EXPECT_EQ(two.areas[2].x1, two.areas[1].x2);
  EXPECT_EQ(two.areas[2].x2, 1900);
  EXPECT_EQ(two.areas[3].character, "");
  EXPECT_EQ(two.areas[3].x1, 1901);
  EXPECT_EQ(two.areas[3].word_position, 2);
  EXPECT_EQ(two.areas[6].character_position, 5);
  EXPECT_EQ(two.areas[6].y1, std::lround(lh_));
  EXPECT_EQ(two.areas[0].y1, 0);
  EXPECT_EQ(two.areas[0].y2, std::lround(lh_));

  // A placeholder's areas carry the tag; a click finds the character of a
  // right-aligned line.
  const LaidOut placed = Measure(box, "Name [forename][r]Right");
  EXPECT_EQ(placed.At(5).at(0).word, "[forename]");
  const DrawnWordArea r = placed.At(18).at(0);
  const int x = (r.x1 + r.x2) / 2;
  const int y = (r.y1 + r.y2) / 2;
  const DrawnWordArea* hit = nullptr;
  for (const DrawnWordArea& a : placed.areas) {
    if (x >= a.x1 && x < a.x2 && y >= a.y1 && y < a.y2) {
      hit = &a;
      break;
    }
  }
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->character, "R");
  EXPECT_EQ(hit->character_position, 18);
}

// Widths are remembered by the font they were measured in: a slot loaded
// with another face or style measures afresh, and the first font, loaded
// again, measures as before.
TEST_F(RichTextEditor, WordAreasFollowAFontLoadedAgain) {
  writing::WriterBox box = ReportBox();
  const std::string text = "Wide margins make the words wander";
  const auto ends = [&] {
    std::vector<int> x;
    for (const DrawnWordArea& a : Measure(box, text).areas) x.push_back(a.x2);
    return x;
  };
  const std::vector<int> first = ends();
  const std::string face = plat::FontFace(kReportFontSlot);
  const double points = plat::FontPoints(kReportFontSlot);
  const unsigned style = plat::FontStyleOf(kReportFontSlot);
  for (const auto& [otherFace, otherStyle] : {std::pair<std::string, unsigned>{face, style | plat::kFontBold},
                                              std::pair<std::string, unsigned>{"Courier New", style}}) {
    SCOPED_TRACE(otherFace);
    ASSERT_TRUE(plat::LoadFont(kReportFontSlot, otherFace, points, otherStyle).loaded);
    EXPECT_NE(ends(), first);
    ASSERT_TRUE(plat::LoadFont(kReportFontSlot, face, points, style).loaded);
    EXPECT_EQ(ends(), first);
  }
}

}  // namespace
}  // namespace layouts::test
