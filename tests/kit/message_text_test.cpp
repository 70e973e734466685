/*
 * Checks how a message's text is split, which kind its flags give, and how its formatted body is
 * drawn. The splitting tests compare returned strings and use no fixture. The drawing tests run on
 * KitTest: Drawn paints a body into an off-screen picture, and the tests look for coloured pixels
 * in bands of rows, measured with LineHeight, to learn where each line and colour ended up.
 */
#include "kit/message_text.h"

#include <string>

#include "kit_fixture.h"
#include "platform/draw.h"
#include "platform/image.h"

using namespace core;
using kit_test::Rgb;

namespace {

constexpr plat::Colour kMessageRed = plat::RGB(160, 0, 0);
constexpr plat::Colour kBlack = plat::RGB(0, 0, 0);

// Draws a body on a white picture the size of the message canvas.
class Drawn {
 public:
  // The text starts at row 8 and column 4, which is why the tests read their bands from row 8
  // down. The default width leaves the same 4 pixels free on the right: 4 + 724 + 4 = 732.
  explicit Drawn(std::string_view body, int width = 724) {
    image_ = plat::CreateImage(plat::kNewImage, 732, 300, 24, plat::kWhite);
    if (plat::StartDrawing(plat::ImageOutput(image_))) {
      height_ = DrawFormattedMessageText(8, 4, width, body, true);
      plat::StopDrawing();
    }
  }
  ~Drawn() { plat::FreeImage(image_); }
  int height() const { return height_; }
  // The leftmost pixel of a colour in a band of rows, or -1.
  int LeftmostOf(plat::Colour colour, int top, int bottom) const {
    // Columns are the outer loop, so the first hit is the leftmost. Only the exact colour counts,
    // not the blended pixels at the edge of a letter.
    for (int x = 0; x < 732; ++x)
      for (int y = top; y < bottom; ++y)
        if (Rgb(plat::ImagePixel(image_, x, y)) == colour) return x;
    return -1;
  }
  int RightmostInk(int top, int bottom) const {
    for (int x = 731; x >= 0; --x)
      for (int y = top; y < bottom; ++y)
        if (Rgb(plat::ImagePixel(image_, x, y)) != plat::RGB(255, 255, 255)) return x;
    return -1;
  }

 private:
  int image_ = plat::kNoImage;
  int height_ = 0;
};

int LineHeight(int font) {
  // Text is measured on a drawing output, so a picture of one pixel will do.
  const int image = plat::CreateImage(plat::kNewImage, 1, 1, 24, plat::kWhite);
  int h = 0;
  if (plat::StartDrawing(plat::ImageOutput(image))) {
    plat::DrawingFont(font);
    h = plat::TextHeight("|");
    plat::StopDrawing();
  }
  plat::FreeImage(image);
  return h;
}

}  // namespace

TEST(MessageText, SplitsStarTitleBodyAndThirdPart) {
  struct Case {
    std::string text;
    bool box;
    bool titled;
    std::string title, body, extra;
  };
  // The literals are cut after the escape because a hex escape takes every hex digit that follows,
  // and the B of Body is one. Three separators are too many for title, body and extra, so that
  // text stays whole as the body.
  for (const Case& c : {Case{"Body only", false, false, "", "Body only", ""},
                        Case{"*Title\x1b" "Body", true, true, "Title", "Body", ""},
                        Case{"Title\x1b" "Body\x1b" "Extra", false, true, "Title", "Body", "Extra"},
                        Case{"A\x1b" "B\x1b" "C\x1b" "D", false, false, "", "A\x1b" "B\x1b" "C\x1b" "D", ""},
                        Case{"*", true, false, "", "", ""}}) {
    const MessageParts p = SplitMessageText(c.text);
    EXPECT_EQ(p.dontShowAgainBox, c.box) << c.text;
    EXPECT_EQ(p.hasTitle, c.titled) << c.text;
    EXPECT_EQ(p.title, c.title);
    EXPECT_EQ(p.body, c.body);
    EXPECT_EQ(p.extra, c.extra);
  }
  EXPECT_EQ(SplitMessageText("*Title\x1b" "Body", true).title, "*Title");
}

TEST(MessageText, NextWordTakesControlCharactersAloneAndRunsUpToABreak) {
  struct Case {
    std::string text;
    std::string word;
  };
  // One leading space belongs to the word, so the second of two spaces already ends it.
  for (const Case& c : {Case{"hello world", "hello"}, Case{" world again", " world"}, Case{"\rnext", "\r"},
                        Case{"[b]bold text", "[b]bold"}, Case{"a[b]", "a"}, Case{"  two", " "}, Case{"", ""},
                        Case{"caf\xc3\xa9 au lait", "caf\xc3\xa9"}})
    EXPECT_EQ(NextWord(c.text), c.word) << c.text;
  // With true it takes a single character, here the two bytes of the first letter.
  EXPECT_EQ(NextWord("\xc3\xa9t\xc3\xa9", true), "\xc3\xa9");
}

TEST(MessageText, KindsAndButtonsFromFlags) {
  EXPECT_EQ(MessageKindOfFlags(16), MessageKind::kError);
  EXPECT_EQ(MessageKindOfFlags(32 + 4), MessageKind::kQuestion);
  EXPECT_EQ(MessageKindOfFlags(48), MessageKind::kWarning);
  // 80 is 64 + 16 and 112 is 64 + 48, so testing the 16 or the 32 bit alone would give the wrong
  // kind.
  for (int flags : {0, 64, 80, 96, 112}) EXPECT_EQ(MessageKindOfFlags(flags), MessageKind::kInformation) << flags;
  EXPECT_EQ(MessageKindDetails(MessageKind::kWarning).caption, "Warning");
  EXPECT_EQ(MessageKindDetails(MessageKind::kWarning).icon, 28748);
  EXPECT_EQ(MessageKindDetails(MessageKind::kInformation).icon, 32844);
  EXPECT_EQ(MessageKindDetails(MessageKind::kError).icon, 24652);
  EXPECT_EQ(MessageKindDetails(MessageKind::kQuestion).icon, 36940);
}

TEST_F(KitTest, CodedLinesChangeColourAndFont) {
  const int lh = LineHeight(ids::kFontMessageText);
  // The code with its spaces is taken whole: the second line starts at the
  // margin, in red, and the first stays black.
  Drawn coded("First line ~red \rSecond line");
  Drawn plain("First line\rSecond line");
  EXPECT_EQ(coded.height(), 2 * lh);
  EXPECT_GE(coded.LeftmostOf(kBlack, 8, 8 + lh), 4);
  EXPECT_EQ(coded.LeftmostOf(kMessageRed, 8, 8 + lh), -1);
  // A space of the code left in the text would push the red line to the right of the plain one.
  EXPECT_EQ(coded.LeftmostOf(kMessageRed, 8 + lh, 8 + 2 * lh), plain.LeftmostOf(kBlack, 8 + lh, 8 + 2 * lh));
  EXPECT_EQ(coded.LeftmostOf(kBlack, 8 + lh, 8 + 2 * lh), -1);

  // Every call starts black again.
  Drawn again("Black");
  EXPECT_NE(again.LeftmostOf(kBlack, 8, 8 + lh), -1);

  Drawn colours("~green Green ~grey Grey ~black Black");
  EXPECT_NE(colours.LeftmostOf(plat::RGB(0, 160, 0), 8, 8 + lh), -1);
  EXPECT_NE(colours.LeftmostOf(plat::RGB(64, 64, 64), 8, 8 + lh), -1);
}

TEST_F(KitTest, SmallTextShortensItsLinesAndTabsMoveThePen) {
  const int normal = LineHeight(ids::kFontMessageText);
  const int small = LineHeight(ids::kFontMessageSmall);
  // The sums below tell the two fonts apart only if their heights differ.
  ASSERT_LT(small, normal);
  EXPECT_EQ(Drawn("Normal ~small \rSmall").height(), normal + small);
  // The first line counts at the starting font's height.
  EXPECT_EQ(Drawn("~small Small ~normal \rNormal").height(), 2 * normal);
  // Subtracting the two left edges cancels the margin and the blank beside the letter, which
  // leaves the tab's 30 pixels.
  EXPECT_EQ(Drawn("\tX").LeftmostOf(kBlack, 0, 40) - Drawn("X").LeftmostOf(kBlack, 0, 40), 30);
  // A line feed alone breaks the line too.
  EXPECT_EQ(Drawn("One\nTwo").height(), 2 * normal);
}

TEST_F(KitTest, WordsWrapAtTheRightEdge) {
  const int lh = LineHeight(ids::kFontMessageText);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "word ";
  Drawn wrapped(text, 300);
  EXPECT_GT(wrapped.height(), lh);
  EXPECT_LE(wrapped.RightmostInk(8, 8 + wrapped.height()), 300);
  // A word longer than a line is drawn whole, past the edge, on its own line.
  Drawn long_word(std::string(80, 'W'), 300);
  EXPECT_EQ(long_word.height(), lh);
  EXPECT_GT(long_word.RightmostInk(8, 8 + lh), 300);
  // The height stops at 8000.
  std::string many;
  // The picture is only 300 rows high, so the cap shows in the returned height alone.
  for (int i = 0; i < 2000; ++i) many += "x\r";
  Drawn tall(many);
  EXPECT_EQ(tall.height(), 8000);
}
