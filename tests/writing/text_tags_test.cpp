// The tag vocabulary of report texts.
#include "writing/text_tags.h"

#include <gtest/gtest.h>

namespace writing {
namespace {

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

TEST(TextTags, LeadingWordLetters) {
  struct Case {
    const char* text;
    const char* letters;
  };
  const Case cases[] = {
      {"don't", "don't"},         {"pupils'", "pupils"},  {"rock-n_roll!", "rock-n_roll"},
      {"Zoë's,", "Zoë's"},        {"ÀLA carte", "ÀLA"},   {"123abc", ""},
      {"", ""},                   {"it`s.", "it`s"},      {"'", ""},
      {"naïve café", "naïve"},    {"ÿ", "ÿ"},             {"Ŵ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingWordLetters(c.text), c.letters) << c.text;
}

}  // namespace
}  // namespace writing
