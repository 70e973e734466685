// Line layout of the renderer: words, line ends, tabs, wrapping, styles,
// colours, fonts, raw text, alignment, right-to-left text, height limits and
// the rest text, word counts.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "render_support.h"

namespace layouts::test {
namespace {

class RichTextLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDefaultFonts();
    SetStudent("Tom", core::GenderBoy);
    lh_ = ReportLineHeight();
    ASSERT_GT(lh_, 30);
  }
  std::int32_t Lines(double n) const { return static_cast<std::int32_t>(std::lround(n * lh_)); }

  double lh_ = 0;
};

constexpr const char* kParagraph =
    "Tom has worked hard this term and his written work shows real care. He reads widely, asks good "
    "questions in class and helps others when they are stuck. His homework is always handed in on time "
    "and his presentation has improved. Next term he should aim to check his answers more carefully and "
    "to take part more in group discussions, where his ideas would be valued by everyone. In science he "
    "has planned and carried out careful experiments, and his notes on the topic of forces were among the "
    "best in the year group.";

TEST_F(RichTextLayout, EmptyTextEndsWhereItStarts) {
  writing::WriterBox box = ReportBox();
  const LaidOut top = Measure(box, "");
  EXPECT_EQ(top.result, Lines(1));  // the first line's height is added with yIsTop
  ASSERT_EQ(top.areas.size(), 1u);  // only the end of the text
  EXPECT_EQ(top.areas[0].character_position, 0);
  EXPECT_EQ(top.areas[0].x1, 100);
  EXPECT_EQ(top.areas[0].x2, 1900);

  const LaidOut bottom = Measure(box, "", {.y = 50, .yIsTop = 0});
  EXPECT_EQ(bottom.result, 50);
  EXPECT_DOUBLE_EQ(box.line_height, lh_);
}

TEST_F(RichTextLayout, LineEndsBreakOnceAndAtOnce) {
  writing::WriterBox box = ReportBox();
  EXPECT_EQ(Measure(box, "a\r\nb").result, Lines(2));
  EXPECT_EQ(Measure(box, "a\nb").result, Lines(2));
  EXPECT_EQ(Measure(box, "abc").result, Lines(1));
  EXPECT_EQ(Measure(box, "abc\n").result, Lines(2));
  EXPECT_EQ(Measure(box, "\n\n").result, Lines(3));

  const LaidOut text = Measure(box, "ab\ncd");
  EXPECT_EQ(text.Text(), "ab\ncd");
  const std::vector<DrawnWordArea> c = text.At(3);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].x1, 100);  // the line after an LF starts at left
  EXPECT_EQ(c[0].y2, Lines(2));
}

TEST_F(RichTextLayout, TabsReachTheNextStopOf128Units) {
  writing::WriterBox box = ReportBox();
  const LaidOut tabs = Measure(box, "\t\tX");
  ASSERT_GE(tabs.areas.size(), 3u);
  EXPECT_EQ(tabs.areas[0].character, "\t");
  EXPECT_EQ(tabs.areas[0].x1, 100);
  EXPECT_EQ(tabs.areas[0].x2, 228);
  EXPECT_EQ(tabs.areas[1].x1, 228);
  EXPECT_EQ(tabs.areas[1].x2, 356);
  EXPECT_EQ(tabs.At(2).at(0).x1, 356);
}

TEST_F(RichTextLayout, TagsWithoutHandlerAreShownAsWritten) {
  writing::WriterBox box = ReportBox();
  EXPECT_EQ(Measure(box, "[l]x[/l] [alias] [he/she/they] [zz,1]").Text(), "[l]x[/l] [alias] [he/she/they] [zz,1]");

  // "[a" is no tag: its "]" comes after the next "["; "[b]" is one.
  const LaidOut nested = Measure(box, "[a[b]c");
  EXPECT_EQ(nested.Text(), "[ac");
  EXPECT_EQ(box.final_style, 1);

  // A "]" after the next LF (and no "[" after it) makes no tag.
  EXPECT_EQ(Measure(box, "[x\n]").Text(), "[x\n]");
  EXPECT_EQ(Measure(box, "[open").Text(), "[open");
}

TEST_F(RichTextLayout, StyleTagsSetAndClearTheirBits) {
  struct Case {
    const char* text;
    std::int32_t style;
  };
  const Case cases[] = {
      {"[b]x", 1},        {"[b]x[/b]", 0},  {"[B][i]x", 3},         {"[u][s]x", 12},
      {"[/b]x", 0},       {"[i]a[b]b[/i]", 1},  {"[font,3][b]x", 0},  // slots from 81 on have no styles
  };
  for (const Case& c : cases) {
    writing::WriterBox box = ReportBox();
    Measure(box, c.text);
    EXPECT_EQ(box.final_style, c.style) << c.text;
  }

  // Bold text is wider; the width of a single line is the x it reaches.
  writing::WriterBox box = ReportBox();
  const std::int32_t plain = Measure(box, "Hello", {.singleLine = 1}).result;
  const std::int32_t bold = Measure(box, "[b]Hello", {.singleLine = 1}).result;
  EXPECT_GT(plain, 100);
  EXPECT_GT(bold, plain);
}

TEST_F(RichTextLayout, FontTagsChangeTheLineAndDropStylesForOneWord) {
  writing::WriterBox box = ReportBox();
  const std::int32_t large = Measure(box, "[font,9]x").result;  // custom font 9: Arial 28 bold
  EXPECT_GT(large, Lines(2));
  // [/font] keeps the font and the line height.
  EXPECT_EQ(Measure(box, "[font,9]x[/font]y").result, large);

  // With bold on, the first word after [font,header] is plain, the next bold.
  const LaidOut words = Measure(box, "[b][font,header]Hello Hello");
  const auto wordWidth = [&](std::int32_t from) {
    std::int32_t width = 0;
    for (std::int32_t p = from; p < from + 5; ++p) width += words.At(p).at(0).x2 - words.At(p).at(0).x1;
    return width;
  };
  EXPECT_EQ(words.At(16).at(0).character, "H");
  EXPECT_EQ(words.At(22).at(0).character, "H");
  EXPECT_LT(wordWidth(16), wordWidth(22));
}

TEST_F(RichTextLayout, WrapsWordsBetweenTheMargins) {
  writing::WriterBox box = ReportBox();
  const LaidOut text = Measure(box, kParagraph);
  const std::vector<std::int32_t> bottoms = text.LineBottoms();
  ASSERT_GE(bottoms.size(), 4u);
  EXPECT_EQ(text.result, bottoms.back());
  for (std::int32_t bottom : bottoms) {
    const DrawnWordArea* first = nullptr;
    for (const DrawnWordArea& a : text.areas) {
      if (a.y2 == bottom && !a.character.empty() && (first == nullptr || a.x1 < first->x1)) first = &a;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x1, 100);
    EXPECT_NE(first->character, " ") << "a line starts with a blank";
  }
  for (const DrawnWordArea& a : text.areas) {
    if (a.character.empty() || a.character == " ") continue;  // fillers reach right + 1
    EXPECT_LE(a.x2, 1902) << a.character;
  }
}

TEST_F(RichTextLayout, AWordWiderThanTheColumnRunsPastTheRightEdge) {
  writing::WriterBox box = ReportBox();
  const std::string word(200, 'W');
  const LaidOut text = Measure(box, word + " end");
  EXPECT_EQ(text.At(0).at(0).x1, 100);
  EXPECT_GT(text.At(199).at(0).x2, 1900);
  EXPECT_EQ(text.At(201).at(0).x1, 100);  // the next word starts a new line
}

TEST_F(RichTextLayout, HeightLimitLeavesTheRestForTheNextPage) {
  writing::WriterBox whole = ReportBox();
  const LaidOut all = Measure(whole, kParagraph);
  const std::vector<std::int32_t> bottoms = all.LineBottoms();
  ASSERT_GE(bottoms.size(), 4u);
  // The first character of the third line.
  std::int32_t third = -1;
  for (const DrawnWordArea& a : all.areas) {
    if (a.y2 == bottoms[2] && !a.character.empty() && (third < 0 || a.character_position < third)) {
      third = a.character_position;
    }
  }
  ASSERT_GT(third, 0);

  writing::WriterBox box = ReportBox();
  box.height_limit = static_cast<std::int32_t>(2.5 * lh_);
  const LaidOut part = Measure(box, kParagraph);
  EXPECT_EQ(part.result, Lines(2));
  EXPECT_EQ(box.rest_text, std::string(kParagraph).substr(static_cast<std::size_t>(third)));

  // The continuation goes on from there: two lines here and the rest there
  // make the lines of the whole text.
  writing::WriterBox next = ReportBox(box.rest_text, writing::BoxContinuation);
  next.initial_style = box.final_style;
  next.initial_name_count = box.final_name_count;
  const LaidOut rest = Measure(next, next.text);
  EXPECT_EQ(rest.LineBottoms().size() + 2, bottoms.size());
  EXPECT_TRUE(next.rest_text.empty());
}

TEST_F(RichTextLayout, TheRestTextCarriesTheStyleAndStartsAtTheLineEnd) {
  // Bold runs across the break: the continuation starts bold.
  const std::string bold = std::string("[b]") + kParagraph + "[/b]";
  writing::WriterBox box = ReportBox();
  box.height_limit = static_cast<std::int32_t>(2.5 * lh_);
  Measure(box, bold);
  EXPECT_FALSE(box.rest_text.empty());
  EXPECT_EQ(box.final_style, 1);

  // An LF that ends the last line that fits begins the rest.
  writing::WriterBox lines = ReportBox();
  lines.height_limit = static_cast<std::int32_t>(2.5 * lh_);
  Measure(lines, "line one\nline two\nline three");
  EXPECT_EQ(lines.rest_text, "\nline three");

  // Without a limit there is no rest.
  writing::WriterBox free = ReportBox();
  free.rest_text = "old";
  Measure(free, kParagraph);
  EXPECT_TRUE(free.rest_text.empty());
}

TEST_F(RichTextLayout, SingleLineModeStopsAtTheFirstBreak) {
  writing::WriterBox box = ReportBox();
  const LaidOut full = Measure(box, "abc def");
  const std::int32_t end = full.At(6).at(0).x2;
  for (const char* text : {"abc def\nxyz", "abc def[r]xyz", "abc def[c]xyz", "abc def[/c]xyz"}) {
    EXPECT_NEAR(Measure(box, text, {.singleLine = 1}).result, end, 2) << text;
  }
  // A word that does not fit stops the line before it.
  const std::int32_t narrow = Measure(box, "abc def", {.right = 200, .singleLine = 1}).result;
  EXPECT_NEAR(narrow, full.At(2).at(0).x2, 2);
}

TEST_F(RichTextLayout, AlignmentTagsPlaceTheRestOfTheLine) {
  writing::WriterBox box = ReportBox();
  const LaidOut right = Measure(box, "Tom Smith[r]Page 1\nnext");
  EXPECT_NEAR(right.At(17).at(0).x2, 1900, 3);  // the "1"
  EXPECT_EQ(right.At(17).size(), 1u);           // the measuring pass records no areas
  EXPECT_EQ(right.At(19).at(0).x1, 100);        // "next"

  const LaidOut centred = Measure(box, "[c]Centred");
  const std::int32_t before = centred.At(3).at(0).x1 - 100;
  const std::int32_t after = 1900 - centred.At(9).at(0).x2;
  EXPECT_NEAR(before, after, 3);

  // In bold the rest is measured bold, so it ends at the margin.
  const LaidOut bold = Measure(box, "[b]Name[r]Right side");
  EXPECT_NEAR(bold.At(19).at(0).x2, 1900, 3);
}

TEST_F(RichTextLayout, RightToLeftTextRunsFromTheRightAndEnds) {
  writing::WriterBox box = ReportBox();
  const LaidOut two = Measure(box, "[r,reverse]one two");
  ASSERT_GE(two.areas.size(), 6u);
  EXPECT_EQ(two.areas[0].character, "o");
  EXPECT_EQ(two.areas[3].character, "t");
  EXPECT_GT(two.areas[0].x1, two.areas[3].x1);  // the first word stands right of the second
  EXPECT_LE(two.areas[2].x2, 1902);

  // Punctuation-only words and long runs come to an end within the column.
  std::string latin = "[r,reverse]";
  for (int i = 0; i < 40; ++i) latin += "words run right to left, ending with marks!? !!! ,.:?! ";
  const LaidOut text = Measure(box, latin + "[/r] done");
  ASSERT_GT(text.LineBottoms().size(), 3u);
  for (const DrawnWordArea& a : text.areas) {
    if (a.character.empty() || a.character == " ") continue;
    EXPECT_GE(a.x1, 99);
    EXPECT_LE(a.x2, 1902);
  }
  // Arabic text with its comma and question mark.
  std::string arabic = "[r,reverse]";
  for (int i = 0; i < 40; ++i) arabic += "مرحبا بالعالم، كيف حالك؟ ";
  const LaidOut rtl = Measure(box, arabic);
  EXPECT_GT(rtl.result, Lines(3));
  // Wrapping at a blank starts the next line at the right edge: every line
  // holds words, none is left empty.
  const std::vector<std::int32_t> bottoms = rtl.LineBottoms();
  ASSERT_GT(bottoms.size(), 3u);
  EXPECT_EQ(bottoms.back(), rtl.result);
  for (std::size_t i = 1; i < bottoms.size(); ++i) EXPECT_NEAR(bottoms[i] - bottoms[i - 1], lh_, 1) << i;
}

TEST_F(RichTextLayout, RawTextIsOneParagraphWithoutTags) {
  writing::WriterBox box = ReportBox();
  Measure(box, "[raw][b]bold?[/raw]");
  EXPECT_EQ(box.final_style, 0);  // the tag inside was not interpreted
  Measure(box, "[raw]a [b]b");    // no [/raw]: the rest of the text is raw
  EXPECT_EQ(box.final_style, 0);
  Measure(box, "[RAW]a[/Raw][b]b");
  EXPECT_EQ(box.final_style, 1);

  std::string many;
  for (int i = 0; i < 8; ++i) many += std::string(kParagraph) + " ";
  const std::int32_t tall = Measure(box, "[raw]" + many + "[/raw]").result;
  EXPECT_GT(tall, Lines(10));

  writing::WriterBox limited = ReportBox();
  limited.height_limit = static_cast<std::int32_t>(2.5 * lh_);
  Measure(limited, "First line\n[raw]" + many + "[/raw]after");
  EXPECT_EQ(limited.rest_text, "[raw]" + many + "[/raw]after");
}

TEST_F(RichTextLayout, WordsAreCountedWhenMeasuring) {
  writing::WriterBox box = ReportBox();
  Measure(box, "Hello, world! 42 -- [b]ok[/b] [forename]");
  EXPECT_EQ(box.words, 5);  // "--" has no letter or digit; tags lay out empty pieces

  box.words = 99;
  Measure(box, "one two", {.singleLine = 1});
  EXPECT_EQ(box.words, 99);  // not in single-line mode
  Surface surface(100, 100);
  LayOut(box, "one two", {.draw = 1});
  EXPECT_EQ(box.words, 99);  // nor when drawing
}

// A style, colour or font over part of a word leaves the word whole: the
// count is that of the text without the tags. Any other break stays one.
TEST_F(RichTextLayout, AStyleInsideAWordLeavesOneWord) {
  const std::pair<const char*, int> cases[] = {
      {"Isla researched the Tudors with great care and real enthusiasm.", 10},
      {"Isla res[s]earched th[/s]e Tudors with great care and real enthusiasm.", 10},
      {"[b]Is[/b]la [i]r[/i]e[u]s[/u]earched [red]t[/red]he [font,header]Tud[/font]ors.", 4},
      {"a[b] [/b]b c[b]\n[/b]d e[b]\td", 6},  // blanks, tabs and line ends between still part
      {"Isla[smile]Jones and [forename]'s", 5},  // a picture or value is no style
  };
  for (const auto& [text, words] : cases) {
    writing::WriterBox box = ReportBox();
    Measure(box, text);
    EXPECT_EQ(box.words, words) << text;
  }
  // A word split by a style at a wrap: the piece on the next line is the
  // same word.
  writing::WriterBox narrow = ReportBox();
  std::string longText;
  for (int i = 0; i < 40; ++i) longText += "wo[b]rd[/b] ";
  Measure(narrow, longText, {.right = 400});
  EXPECT_EQ(narrow.words, 40);
}

// A style that begins after an opening quote or bracket starts the word it
// is over: that word is counted, as it is without the style.
TEST_F(RichTextLayout, AStyledWordAfterAnOpeningQuoteOrBracketIsCounted) {
  const std::pair<const char*, int> cases[] = {
      {"She read \"Holes\" this term.", 5},
      {"She read \"[i]Holes[/i]\" this term.", 5},
      {"Good work ([b]see below[/b]).", 4},
      {"She read '[i]Holes[/i]' this term.", 5},
      {"She didn'[i]t[/i] go, [b]it[/b]'s [red]true[/red].", 5},
      {"It was [b]good[/b]. [font,header]Very[/font] good.", 5},
      {"res[b][red]earch[/red][/b]ed \"[i]well[/i]\"", 2},
      {"Year[b]7[/b] and 10[b]th[/b]", 3},
  };
  for (const auto& [text, words] : cases) {
    writing::WriterBox box = ReportBox();
    Measure(box, text);
    EXPECT_EQ(box.words, words) << text;
  }
}

TEST_F(RichTextLayout, SkippedBoxesAndTitles) {
  writing::WriterBox skipped = ReportBox();
  skipped.skip = 1;
  skipped.initial_style = 1;
  skipped.words = 7;
  EXPECT_EQ(Measure(skipped, kParagraph, {.y = 12.6, .yIsTop = 1}).result, 13);
  EXPECT_EQ(skipped.final_style, 0);
  EXPECT_EQ(skipped.words, 0);

  writing::WriterBox title = ReportBox("", writing::BoxTitle);
  EXPECT_EQ(Measure(title, "!Maths").Text(), "Maths");
  writing::WriterBox report = ReportBox();
  EXPECT_EQ(Measure(report, "!Maths").Text(), "!Maths");
}

TEST_F(RichTextLayout, LockedBoxesAreDimmedOrBarred) {
  writing::WriterBox box = ReportBox();
  box.locked = 1;
  {
    Surface surface(600, 80);
    LayOut(box, "Hello World", {.draw = 1, .left = 10, .right = 590});
    EXPECT_GT(surface.Count(plat::RGB(155, 155, 155)), 20);
    int darkest = 255;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 600; ++x) darkest = std::min(darkest, plat::Red(surface.At(x, y)));
    }
    EXPECT_EQ(darkest, 155);
  }
  {
    Surface surface(600, 80);
    RichTextContext censor;
    censor.CurrentUserCensor = 1;
    LayOut(box, "Hello World", {.draw = 1, .left = 10, .right = 590}, censor);
    // Solid bars the height of the line: no letter shows on them.
    EXPECT_GT(surface.Count(plat::RGB(205, 205, 205)), static_cast<int>(100 * (lh_ - 2)));
    int darkest = 255;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 600; ++x) darkest = std::min(darkest, plat::Red(surface.At(x, y)));
    }
    EXPECT_EQ(darkest, 205);
  }
}

TEST_F(RichTextLayout, ColourTagsColourTheWordsUntilClosed) {
  writing::WriterBox box = ReportBox();
  Surface surface(900, 80);
  const LaidOut text = LayOut(box, "[red]Red[/red] Black [blue]Blue[/green] Black", {.draw = 1, .left = 10, .right = 890});
  const auto count = [&](std::int32_t position, plat::Colour rgb) {
    const DrawnWordArea a = text.At(position).at(0);
    return surface.Count(rgb, a.x1, a.y1, a.x2, a.y2);
  };
  EXPECT_GT(count(5, plat::RGB(168, 0, 0)), 5);    // "R"
  EXPECT_GT(count(15, plat::RGB(0, 0, 0)), 5);     // "B" of the first "Black"
  EXPECT_GT(count(27, plat::RGB(0, 64, 128)), 5);  // "B" of "Blue"
  EXPECT_GT(count(40, plat::RGB(0, 0, 0)), 5);     // any closing tag ends any colour
  EXPECT_EQ(count(40, plat::RGB(0, 64, 128)), 0);
}

TEST_F(RichTextLayout, MeasuringAndDrawingAgree) {
  const char* texts[] = {
      kParagraph,
      "[b]Bold[/b] and [i]italic[/i]\n\tTabbed [font,header]header[/font] [red]red[/red]\r\n[c]centred\n[r]right",
      "[raw,c]raw [b] text[/raw] after [r,reverse]reverse text here[/r] and [font,9]large words that wrap",
  };
  for (const char* text : texts) {
    writing::WriterBox measured = ReportBox();
    const LaidOut m = Measure(measured, text);
    writing::WriterBox drawn = ReportBox();
    Surface surface(1000, 600, 0.5);
    const LaidOut d = LayOut(drawn, text, {.draw = 1});
    EXPECT_EQ(m.result, d.result) << text;
    ASSERT_EQ(m.areas.size(), d.areas.size()) << text;
    for (std::size_t i = 0; i < m.areas.size(); ++i) {
      EXPECT_EQ(m.areas[i].x1, d.areas[i].x1);
      EXPECT_EQ(m.areas[i].y2, d.areas[i].y2);
    }
    EXPECT_EQ(measured.final_style, drawn.final_style);
  }
}

TEST_F(RichTextLayout, DrawingThreadsDrawAsOneThreadDoes) {
  // Each thread draws its own boxes into its own pictures at once.
  const std::vector<std::string> texts = {
      kParagraph,
      std::string("[b]Bold[/b] [He/She] [font,header]header[/font] [c]centred\n[r]right [i]italic[/i]"),
      std::string("[r,reverse]reverse text, with marks![/r] and [raw]raw [b] text[/raw] [grid,,,,2,2,a|b|c|d]"),
      std::string(kParagraph) + "\n\t" + kParagraph,
  };
  const auto draw = [&](const std::string& text, std::vector<std::uint8_t>& pixels, std::int32_t& result) {
    writing::WriterBox box = ReportBox();
    Surface surface(1000, 400, 0.5);
    result = LayOut(box, text, {.draw = 1}).result;
    surface.Finish();
    pixels = plat::ReadImagePixels(surface.image());
  };
  std::vector<std::vector<std::uint8_t>> alone(texts.size());
  std::vector<std::int32_t> aloneResults(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) draw(texts[i], alone[i], aloneResults[i]);

  constexpr int kThreads = 4;
  constexpr int kRounds = 5;
  std::vector<std::vector<std::vector<std::uint8_t>>> pixels(kThreads, std::vector<std::vector<std::uint8_t>>(texts.size()));
  std::vector<std::vector<std::int32_t>> results(kThreads, std::vector<std::int32_t>(texts.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
          const std::size_t k = (i + static_cast<std::size_t>(t)) % texts.size();
          draw(texts[k], pixels[static_cast<std::size_t>(t)][k], results[static_cast<std::size_t>(t)][k]);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(results[static_cast<std::size_t>(t)][i], aloneResults[i]) << "thread " << t << ", text " << i;
      EXPECT_TRUE(pixels[static_cast<std::size_t>(t)][i] == alone[i]) << "thread " << t << ", text " << i;
    }
  }
}

TEST(NextWordTest, SplitsAtBlanksBracketsAndControlCharacters) {
  struct Case {
    std::u32string text;
    std::u32string word;
  };
  const Case cases[] = {
      {U"hello world", U"hello"}, {U" world", U" world"},  {U"[b]bold", U"[b]bold"},
      {U"a[b]", U"a"},            {U"\tx", U"\t"},           {U"\r\n", U"\r"},
      {U"\n", U"\n"},             {U" [b]", U" "},           {U"  two", U" "},
      {U"", U""},                 {U"über café", U"über"},   {U"[[x", U"["},
  };
  for (const Case& c : cases) EXPECT_EQ(NextWord(c.text, 0), c.word);
  EXPECT_EQ(NextWord(U"hello", 1), U"h");
}

}  // namespace
}  // namespace layouts::test
