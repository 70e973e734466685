// The tag vocabulary of report texts and the operations that keep the tags
// of the report-text box being edited consistent.
#include "writing/text_tags.h"

#include <gtest/gtest.h>

namespace writing {
namespace {

// The fields of a report-text box that the operations work on.
struct Box {
  std::string text;
  std::int32_t caret = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t locked = 0;
  ReportTextView View() { return {text, caret, start, end, locked}; }
};

Box WithSelection(std::string text, std::int32_t start, std::int32_t end) {
  return Box{std::move(text), end, start, end};
}

TEST(TextTags, FieldsOfATag) {
  EXPECT_EQ(TagName(" Font , Header "), "font");
  EXPECT_EQ(TagField(" Font , Header ", 2), " Header ");
  EXPECT_EQ(TagFieldLower(" Font , Header ", 2), "header");
  EXPECT_EQ(TagField("pageno,Page ,roman", 2), "Page ");
  EXPECT_EQ(TagField("b", 2), "");
  EXPECT_EQ(TagFieldCount("b"), 1);
  EXPECT_EQ(TagFieldCount("bullet,"), 2);
  EXPECT_EQ(TagName("He/She"), "he/she");
}

TEST(TextTags, StyleAndColourTags) {
  EXPECT_EQ(StyleTagBit("b"), StyleBold);
  EXPECT_EQ(StyleTagBit("i"), StyleItalic);
  EXPECT_EQ(StyleTagBit("u"), StyleUnderline);
  EXPECT_EQ(StyleTagBit("s"), StyleStrikeOut);
  EXPECT_EQ(StyleTagBit("/b"), 0);
  EXPECT_EQ(StyleTagBit("bold"), 0);
  EXPECT_EQ(ColourTagColour("red"), 168);
  EXPECT_EQ(ColourTagColour("green"), 0 | 128 << 8 | 64 << 16);
  EXPECT_EQ(ColourTagColour("blue"), 0 | 64 << 8 | 128 << 16);
  EXPECT_EQ(ColourTagColour("purple"), 64 | 0 << 8 | 128 << 16);
  EXPECT_EQ(ColourTagColour("pink"), 240 | 64 << 8 | 128 << 16);
  EXPECT_EQ(ColourTagColour("black"), 0);
  EXPECT_EQ(ColourTagColour("orange"), std::nullopt);
}

TEST(TextTags, TagsAndGenderGroupsAreTold) {
  for (const char* tag : {"/b", "/", "b", "Font,a/b", "image,logos/crest.png,50%", "grid,1,2,a/b", "pageno+1,p/",
                          "GRADES,x/y", "signature,head"}) {
    EXPECT_TRUE(IsReportTextTag(tag)) << tag;
  }
  for (const char* group : {"he/she", "his/her/their", "boy/girl", "forename", "b/c", "=he/she", ""}) {
    EXPECT_FALSE(IsReportTextTag(group)) << group;
  }
}

TEST(TextTags, TidyFormattingTags) {
  struct Case {
    const char* text;
    const char* tidy;
  };
  const Case cases[] = {
      {"[b]Good[/b][b] work[/b]", "[b]Good work[/b]"},
      {"[B][b]x", "[b]x"},
      {"a[b] [/b]b", "a b"},
      {"[b][b][b]", "[b][b]"},  // one pass per rule
      {"[I][/i]x[/U][u]y[s] [/S]z", "xy z"},
      {"[/i][/I] [u][u]", "[/i] [u]"},
      {"[red][/red] [b]x[/i]", "[red][/red] [b]x[/i]"},  // colours and unmatched pairs stay
  };
  for (const Case& c : cases) {
    Box box{c.text};
    EXPECT_EQ(TidyFormattingTags(box.View()), std::string(c.text) != c.tidy) << c.text;
    EXPECT_EQ(box.text, c.tidy) << c.text;
  }
}

TEST(TextTags, StripAllFormattingTags) {
  Box box{"[RED]x[/Red] [b]y[/b] [font,3]z[/font] [I][/u][s]w[pink][he/she][smile,2]"};
  EXPECT_TRUE(StripAllFormattingTags(box.View()));
  EXPECT_EQ(box.text, "x y [font,3]z[/font] w[he/she][smile,2]");
  EXPECT_FALSE(StripAllFormattingTags(box.View()));
}

TEST(TextTags, CaretAndSelectionStayWithTheirCharacters) {
  // "[b]Good[/b][b] work[/b]" with "work" selected: the tags before it go.
  Box box = WithSelection("[b]Good[/b][b] work[/b]", 15, 19);
  ASSERT_TRUE(TidyFormattingTags(box.View()));
  EXPECT_EQ(box.text.substr(static_cast<std::size_t>(box.start), 4), "work");
  EXPECT_EQ(box.end - box.start, 4);
  EXPECT_EQ(box.caret, box.end);

  // A caret inside a removed tag goes to where the tag was; one past the
  // end of the text reads as the end.
  Box stripped{"ab[b]cd[/b]", 3, 9, 100};
  ASSERT_TRUE(StripAllFormattingTags(stripped.View()));
  EXPECT_EQ(stripped.text, "abcd");
  EXPECT_EQ(stripped.caret, 2);
  EXPECT_EQ(stripped.start, 4);
  EXPECT_EQ(stripped.end, 4);

  // Characters, not bytes.
  Box accented = WithSelection("é[b][b]ü", 7, 7);
  ASSERT_TRUE(TidyFormattingTags(accented.View()));
  EXPECT_EQ(accented.text, "é[b]ü");
  EXPECT_EQ(accented.caret, 4);
}

TEST(TextTags, BoldToggleOverTheSelection) {
  struct Case {
    const char* text;
    std::int32_t start;
    std::int32_t end;
    const char* inserted;
    const char* tidied;
  };
  const Case cases[] = {
      // Open before and closed after: the selection loses the style.
      {"[b]Good[/b]", 3, 7, "[/b]Good[b]", "Good"},
      // Open before, never closed: the style ends before the selection.
      {"[b]Good work", 8, 12, "[/b]work", "[b]Good [/b]work"},
      // Not open: the selection gets the style; its own bold tags go.
      {"Good [b]work[/b] done", 0, 21, "[b]Good work done[/b]", "[b]Good work done[/b]"},
      {"Good work", 5, 9, "[b]work[/b]", "Good [b]work[/b]"},
  };
  for (const Case& c : cases) {
    Box box = WithSelection(c.text, c.end, c.start);  // selected from right to left
    const std::string inserted = StyleToggleText(box.View(), "b");
    EXPECT_EQ(inserted, c.inserted) << c.text;
    ASSERT_TRUE(ReplaceSelectionText(box.View(), inserted));
    TidyFormattingTags(box.View());
    EXPECT_EQ(box.text, c.tidied) << c.text;
    EXPECT_LE(box.caret, static_cast<std::int32_t>(box.text.size()));
  }
  Box italic = WithSelection("[i]x[/i]", 3, 4);
  EXPECT_EQ(StyleToggleText(italic.View(), "i"), "[/i]x[i]");
}

TEST(TextTags, ExpandSelectionToTags) {
  struct Case {
    const char* text;
    std::int32_t start;
    std::int32_t end;
    std::int32_t expandedStart;
    std::int32_t expandedEnd;
  };
  const Case cases[] = {
      {"a [he/she] b", 5, 5, 2, 10},   // caret inside a group: the whole group
      {"a [he/she] b", 10, 4, 2, 10},  // a backward selection comes back in order
      {"a [he/she] b", 2, 10, 2, 10},  // begins before "[", ends after "]": unchanged
      {"[b]x[/b]", 3, 4, 3, 4},        // between tags: unchanged
      {"[b]x[/b]", 1, 6, 0, 8},        // both ends inside tags
      {"x]y[z", 2, 2, 2, 2},           // a "]" before and a "[" after stop the search
      {"[abc", 4, 4, 0, 4},            // at the end of the text
  };
  for (const Case& c : cases) {
    Box box = WithSelection(c.text, c.start, c.end);
    box.caret = 1;
    ASSERT_TRUE(ExpandSelectionToTags(box.View()));
    EXPECT_EQ(box.start, c.expandedStart) << c.text << " " << c.start << ".." << c.end;
    EXPECT_EQ(box.end, c.expandedEnd) << c.text << " " << c.start << ".." << c.end;
    EXPECT_EQ(box.caret, 1);
  }
}

TEST(TextTags, FindTagAroundTheSelection) {
  struct Case {
    const char* text;
    std::int32_t start;
    std::int32_t end;
    std::int32_t before;  // "[b]" met before "[/b]" looking back
    std::int32_t after;   // "[/b]" met before "[b]" looking forward
  };
  const Case cases[] = {
      {"[b]abc", 6, 6, 1, 0},
      {"[b]a[/b]bc", 10, 10, 0, 0},
      {"abc[/b]", 0, 0, 0, 1},
      {"[B]abc[/B]", 4, 5, 1, 1},
      {"x[b]y[/b]z", 0, 10, 0, 0},  // nothing before the start, nothing after the end
      {"[/b]abc[b]", 5, 6, 0, 0},
  };
  for (const Case& c : cases) {
    Box box = WithSelection(c.text, c.start, c.end);
    EXPECT_EQ(FindTagBeforeSelection(box.View(), "[b]", "[/b]"), c.before) << c.text;
    EXPECT_EQ(FindTagAfterSelection(box.View(), "[/b]", "[b]"), c.after) << c.text;
  }
}

TEST(TextTags, ALockedBoxIsNeverChanged) {
  Box box{"[b][b]x[/b] [red]y[/red] [he/she]", 14, 14, 14, 1};
  const Box before = box;
  EXPECT_FALSE(TidyFormattingTags(box.View()));
  EXPECT_FALSE(StripAllFormattingTags(box.View()));
  EXPECT_FALSE(ExpandSelectionToTags(box.View()));
  EXPECT_FALSE(ReplaceSelectionText(box.View(), "z"));
  EXPECT_EQ(FindTagBeforeSelection(box.View(), "[b]", "[/b]"), 0);
  EXPECT_EQ(FindTagAfterSelection(box.View(), "[/red]", "[red]"), 0);
  EXPECT_EQ(box.text, before.text);
  EXPECT_EQ(box.start, before.start);
  EXPECT_EQ(box.end, before.end);
  EXPECT_EQ(box.caret, before.caret);
}

TEST(TextTags, ReplaceSelectionText) {
  Box box = WithSelection("a cat sat", 5, 2);
  ASSERT_TRUE(ReplaceSelectionText(box.View(), "dög"));
  EXPECT_EQ(box.text, "a dög sat");
  EXPECT_EQ(box.caret, 5);
  EXPECT_EQ(box.start, 5);
  EXPECT_EQ(box.end, 5);
  Box wild{"abc", -4, 99, -1};
  ASSERT_TRUE(ReplaceSelectionText(wild.View(), ""));
  EXPECT_EQ(wild.text, "");
  EXPECT_EQ(wild.caret, 0);
}

}  // namespace
}  // namespace writing
