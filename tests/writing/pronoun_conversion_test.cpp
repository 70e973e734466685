// Typed words and pasted texts turned into placeholders for any student.
#include "writing/pronoun_conversion.h"

#include <gtest/gtest.h>

#include "core/personal_settings.h"
#include "core/records.h"

namespace writing {
namespace {

class PronounConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    core::CurrentStudentForename = "Samantha";
    core::CurrentStudentKnownAs = "Sam";
    core::CurrentStudentSurname = "Jones";
    core::CurrentStudentGender = core::GenderGirl;
    core::SchoolDetails.dumb = 0;
    core::Settings.ShowCommands = 0;
  }
  void TearDown() override {
    core::SchoolDetails.dumb = 0;
    core::Settings.ShowCommands = 0;
  }
};

TEST_F(PronounConversion, TypedWords) {
  struct Case {
    std::int32_t gender;
    const char* word;
    const char* next;
    std::int32_t start;
    const char* placeholder;
  };
  const Case cases[] = {
      // A girl known as Sam (forename Samantha).
      {1, "she", " ", 4, "[=he/she]"},
      {1, "she", " ", 0, "[=He/She]"},
      {1, "She", ".", 4, "[=He/She]"},
      {1, "her", " ", 4, "[=his/her]"},
      {1, "her", " ", 0, "[=His/Her]"},
      {1, "her", ".", 4, "[=him/her]"},
      {1, "her", "", 0, "[=him/her]"},
      {1, "Her", ",", 4, "[=His/Her]"},
      {1, "hers", "!", 4, "[=his/hers]"},
      {1, "herself", "\n", 4, "[=himself/herself]"},
      {1, "girl", "\t", 4, "[=boy/girl]"},
      {1, "he", " ", 4, "he"},  // only the student's own gender
      {1, "SHE", " ", 4, "SHE"},
      {1, "Sam's", " ", 4, "[*his/her]"},
      {1, "Sam'", " ", 0, "[*His/Her]"},
      {1, "SAM'S", " ", 4, "[*his/her]"},
      {1, "Samantha's", ";", 4, "[*his/her]"},
      {1, "Sams", " ", 4, "[*his/hers]"},
      {1, "SAMANTHAS", " ", 0, "[*his/hers]"},
      {1, "Sam", " ", 4, "[*he/she]"},
      {1, "Sam", ":", 0, "[*He/She]"},
      {1, "Samantha", "?", 0, "[forename]"},
      // Only a word written as a name, with a capital first letter, is one.
      {1, "sam", ":", 0, "sam"},
      {1, "sam'", " ", 0, "sam'"},
      {1, "samantha's", " ", 4, "samantha's"},
      {1, "sams", " ", 4, "sams"},
      {1, "samantha", " ", 4, "samantha"},
      {1, "sAM", " ", 4, "sAM"},
      {1, "she", "1", 4, "she"},  // not followed by a word break
      {1, "she", "[", 4, "she"},
      {1, "Sam", "é", 4, "Sam"},
      {9, "she", "\"", 4, "she"},  // a code other than 1 and 2 converts a boy's words
      {9, "he", "\"", 4, "[=he/she]"},
      // A non-binary student.
      {2, "their", " ", 4, "[=his/her]"},
      {2, "their", " ", 0, "[=His/Her]"},
      {2, "their", ".", 4, "their"},
      {2, "Their", ".", 4, "[=His/Her]"},
      {2, "theirs", " ", 4, "[=his/hers]"},
      {2, "them", " ", 4, "[=him/her]"},
      {2, "they", " ", 0, "[=He/She]"},
      {2, "They", " ", 4, "[=He/She]"},
      {2, "themself", " ", 4, "[=himself/herself]"},
      {2, "boy", " ", 4, "[=boy/girl]"},
      {2, "girl", " ", 4, "[=boy/girl]"},
      {2, "she", " ", 4, "she"},
      // A boy.
      {0, "he", " ", 4, "[=he/she]"},
      {0, "he", " ", 0, "[=He/She]"},
      {0, "He", " ", 4, "[=He/She]"},
      {0, "his", " ", 4, "[=his/her]"},
      {0, "his", " ", 0, "[=His/Her]"},
      {0, "his", ".", 4, "[=his/hers]"},
      {0, "His", " ", 4, "[=His/Her]"},
      {0, "him", " ", 4, "[=him/her]"},
      {0, "himself", " ", 4, "[=himself/herself]"},
      {0, "boy", " ", 4, "[=boy/girl]"},
      {0, "girl", " ", 4, "girl"},
      {0, "", " ", 4, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordToPronounPlaceholder(c.word, c.next, c.gender, c.start), c.placeholder)
        << c.gender << " '" << c.word << "' '" << c.next << "' " << c.start;
  }

  core::SchoolDetails.dumb = 1;
  EXPECT_EQ(WordToPronounPlaceholder("she", " ", 1, 4), "she");
  EXPECT_EQ(WordToPronounPlaceholder("Sam", " ", 1, 4), "Sam");
}

TEST_F(PronounConversion, AnEmptyNameNamesNothing) {
  core::CurrentStudentKnownAs.clear();
  core::CurrentStudentForename.clear();
  for (const char* word : {"s", "'", "'s", "x"}) EXPECT_EQ(WordToPronounPlaceholder(word, " ", 1, 4), word);
}

TEST_F(PronounConversion, ConvertWordAtCursor) {
  struct Case {
    std::int32_t gender;
    const char* text;
    std::int32_t caret;
    const char* converted;
    std::int32_t selection;  // both ends afterwards
  };
  const Case cases[] = {
      {1, "and she went", 7, "and [=he/she] went", 13},
      {1, "and she went", 5, "and [=he/she] went", 13},  // the caret inside the word
      {1, "she", 3, "[=He/She]", 9},                      // at the very start of the text
      {1, "and she", 7, "and [=he/she]", 13},             // the caret at the end of the text
      {1, "and she", 6, "and she", 6},                    // the word runs on to the end
      {1, "Sam's dog", 3, "[*His/Her] dog", 10},
      {1, "she1 her]", 3, "she1 her]", 3},
      {1, "get her.", 7, "get [=him/her].", 14},
      {1, "to her\n", 6, "to [=him/her]\n", 13},
      {2, "with their work", 10, "with [=his/her] work", 15},
      {0, "his.", 3, "[=his/hers].", 11},
      {0, "cat sat", 3, "cat sat", 3},
      {0, "", 0, "", 0},
  };
  for (const Case& c : cases) {
    core::CurrentStudentGender = c.gender;
    std::string text = c.text;
    std::int32_t caret = c.caret;
    std::int32_t start = 0;
    std::int32_t end = static_cast<std::int32_t>(text.size());
    const bool converted = ConvertWordAtCursor({text, caret, start, end, 0});
    EXPECT_EQ(converted, std::string(c.text) != c.converted) << c.text;
    EXPECT_EQ(text, c.converted) << c.text;
    EXPECT_EQ(caret, c.caret) << c.text;  // the caret keeps its place
    EXPECT_EQ(start, c.selection) << c.text;
    EXPECT_EQ(end, c.selection) << c.text;
  }
}

// A name typed in single quotes keeps its quotes: the apostrophe after it
// closes the quoted phrase, while one after a name outside quotes is the
// possessive. The caret leaves the word after the character that ends it
// ("|" marks where it stood; it is taken out of the text).
TEST_F(PronounConversion, TypedNamesInQuotes) {
  struct Case {
    const char* text;
    const char* converted;
  };
  const Case cases[] = {
      {"wrote 'Well done, Sam'| on", "wrote 'Well done, [*he/she]' on"},
      {"wrote 'Well done, Sam'|.", "wrote 'Well done, [*he/she]'."},
      {"wrote 'Well done, Samantha'| on", "wrote 'Well done, [forename]' on"},
      {"a note 'for Sam'|, then", "a note 'for [*he/she]', then"},
      {"called 'Sam'| by all", "called '[*he/she]' by all"},
      {"'Sam'| is", "'[*He/She]' is"},
      {"'Sam|' is", "'[*He/She]' is"},  // the caret before the closing quote
      {"'Sam's| poem' won", "'[*His/Her] poem' won"},
      {"read 'Sam's| poem' aloud", "read '[*his/her] poem' aloud"},
      {"and 'she| said", "and '[=he/she] said"},
      // Outside quotes the apostrophe is the possessive.
      {"read Sam'| book", "read [*his/her] book"},
      {"Sam'| book", "[*His/Her] book"},
      {"'Good work,' and Sam'| book", "'Good work,' and [*his/her] book"},
      {"'Good work' and Sam'| book", "'Good work' and [*his/her] book"},
      {"don't take Sam'| pen", "don't take [*his/her] pen"},
      // Quotes around a name typed before it, its placeholder now.
      {"wrote 'Well done, [*he/she]' to Sam'| dad", "wrote 'Well done, [*he/she]' to [*his/her] dad"},
      {"said '[forename]' to Sam'| dad", "said '[forename]' to [*his/her] dad"},
      {"said '[forename] and Sam'| to", "said '[forename] and [*he/she]' to"},
      // Lower-case words in quotes stay words.
      {"said 'sam'| once", "said 'sam' once"},
      {"said 'grace'| once", "said 'grace' once"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    const std::size_t bar = text.find('|');
    ASSERT_NE(bar, std::string::npos) << c.text;
    text.erase(bar, 1);
    const std::string typed = text;
    std::int32_t caret = static_cast<std::int32_t>(bar);
    std::int32_t start = caret;
    std::int32_t end = caret;
    EXPECT_EQ(ConvertWordAtCursor({text, caret, start, end, 0}), typed != c.converted) << c.text;
    EXPECT_EQ(text, c.converted) << c.text;
    EXPECT_EQ(start, end) << c.text;
  }
  // A pasted text reads the same.
  EXPECT_EQ(TemplatiseText("The teacher wrote 'Well done, Sam' on the poem.", 0),
            "The teacher wrote 'Well done, [*He/She]' on the poem.  ");
}

TEST_F(PronounConversion, CaretStaysInsideAShorterPlaceholder) {
  core::CurrentStudentForename = "Maximiliana";
  core::CurrentStudentKnownAs = "Max";
  std::string text = "Maximiliana";
  std::int32_t caret = 11;
  std::int32_t start = 11;
  std::int32_t end = 11;
  ASSERT_TRUE(ConvertWordAtCursor({text, caret, start, end, 0}));
  EXPECT_EQ(text, "[forename]");
  EXPECT_EQ(caret, 10);
  EXPECT_EQ(start, 10);
}

TEST_F(PronounConversion, NothingConvertsWhenSwitchedOff) {
  const auto unchanged = [](std::int32_t locked) {
    std::string text = "and she went";
    std::int32_t caret = 7;
    std::int32_t start = 2;
    std::int32_t end = 9;
    EXPECT_FALSE(ConvertWordAtCursor({text, caret, start, end, locked}));
    EXPECT_EQ(text, "and she went");
    EXPECT_EQ(caret, 7);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 9);
  };
  unchanged(1);
  core::Settings.ShowCommands = 1;
  unchanged(0);
  core::Settings.ShowCommands = 0;
  core::SchoolDetails.dumb = 1;
  std::string text = "and she went";
  std::int32_t caret = 7;
  std::int32_t start = 7;
  std::int32_t end = 7;
  EXPECT_FALSE(ConvertWordAtCursor({text, caret, start, end, 0}));
  EXPECT_EQ(text, "and she went");
}

TEST_F(PronounConversion, TemplatiseText) {
  core::CurrentStudentForename = "Sam";
  core::CurrentStudentKnownAs = "Sam";
  struct Case {
    const char* text;
    std::int32_t nameAsPronoun;
    const char* templated;
  };
  const Case cases[] = {
      {"Sam and her dog went home", 0, "[*He/She] and [his/her] dog went home.  "},
      {"He/She did well.  she tried hard", 0, "[He/She] did well.  [He/She] tried hard.  "},
      {".", 0, ""},
      {"", 0, ""},
      {" \n  \r\n", 0, ""},
      // Before the surname the name stays a name.
      {"Sam Jones works hard", 1, "[*He/She] [surname] works hard.  "},
      {"Jones and Sam", 0, "[surname] and [*He/She].  "},
      // The last word is converted like the others.
      {"I like her", 0, "I like [him/her].  "},
      {"the book is his", 0, "The book is [his/hers].  "},
      {"that pen is his, not hers", 0, "That pen is [his/hers], not [his/hers].  "},
      {"give it to her. her bag", 0, "Give it to [him/her].  [His/Her] bag.  "},
      {"his/her work and him/her", 0, "[his/her] work and [him/her].  "},
      {"she/he and boy/girl and herself", 0, "[he/she] and [boy/girl] and [himself/herself].  "},
      {"he he", 0, "[He/She] [he/she].  "},
      // Spacing and punctuation; numbers keep their "." and ",".
      {"good work ,well done .next time!", 0, "Good work, well done.  next time!  "},
      {"He scored 3.5 out of 1,000 points", 0, "[He/She] scored 3.5 out of 1,000 points.  "},
      {"Really?!", 0, "Really?!  "},
      // Tags stay as they stand and are word boundaries; so are line breaks.
      {"[b]she[/b] tried. [i]he[/i] won", 0, "[b][He/She][/b] tried.  [i][He/She][/i] won.  "},
      {"[pageno,Page ,roman] her work , [image,a.b,50%]", 0, "[pageno,Page ,roman] [His/Her] work, [image,a.b,50%].  "},
      {"She was ill.\nshe is better", 0, "[He/She] was ill.\n[He/She] is better.  "},
      {"[?check her work] fine", 0, "[?check her work] fine.  "},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplatiseText(c.text, c.nameAsPronoun), c.templated) << c.text;

  core::SchoolDetails.dumb = 1;
  EXPECT_EQ(TemplatiseText("she went", 0), "she went");
}

// An answer of the AI service about a pupil (a made-up one in group
// writing): every form of the pupil's names turns into a placeholder, so
// that no word of them reaches another pupil's report.
TEST_F(PronounConversion, TemplatiseTextTurnsBackEveryFormOfThePupilsNames) {
  core::CurrentStudentForename = "Alex";
  core::CurrentStudentKnownAs = "Alex";
  core::CurrentStudentSurname = "Taylor";
  core::CurrentStudentGender = core::GenderBoy;
  struct Case {
    const char* text;
    std::int32_t nameAsPronoun;
    const char* templated;
  };
  const Case cases[] = {
      {"Alex's story was good", 1, "[His/Her] story was good.  "},
      {"ALEX'S story was good", 1, "[His/Her] story was good.  "},
      {"alex's story was good", 1, "[His/Her] story was good.  "},
      {"Alex' story was good", 1, "[His/Her] story was good.  "},
      {"Alex\xE2\x80\x99s story was good", 1, "[His/Her] story was good.  "},
      {"Alex's story was good", 0, "[*His/Her] story was good.  "},
      // Inside a sentence the possessive takes the small letter.
      {"We enjoyed Alex's story. Alex's drawing was neat", 1,
       "We enjoyed [his/her] story.  [His/Her] drawing was neat.  "},
      {"We enjoyed ALEX' story", 0, "We enjoyed [*his/her] story.  "},
      // The surname keeps its apostrophe.
      {"Taylor's story was good", 1, "[surname]'s story was good.  "},
      {"Alex Taylor's story", 1, "[*He/She] [surname]'s story.  "},
      {"TAYLOR\xE2\x80\x99S work", 1, "[surname]\xE2\x80\x99S work.  "},
      {"ALEX did well, alex tried hard", 1, "[He/She] did well, [He/She] tried hard.  "},
      // Quotes and brackets around a name, and other endings after an
      // apostrophe.
      {"\"Alex\" wrote (Alex Taylor) well", 1, "\"[He/She]\" wrote ([*He/She] [surname]) well.  "},
      {"The class said 'Alex' often", 1, "The class said '[He/She]' often.  "},
      {"Alex'll read more", 1, "[He/She]'ll read more.  "},
      // Words that only begin or end like a name stay.
      {"Alexander met Alexa, Taylors and McAlex", 1, "Alexander met Alexa, Taylors and McAlex.  "},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplatiseText(c.text, c.nameAsPronoun), c.templated) << c.text;
}

// A name in typographic single quotes, as AI answers often write it, is a
// name in quotes, not a possessive.
TEST_F(PronounConversion, TemplatiseTextTakesANameInTypographicQuotesForTheName) {
  core::CurrentStudentForename = "Alex";
  core::CurrentStudentKnownAs = "Alex";
  core::CurrentStudentSurname = "Taylor";
  core::CurrentStudentGender = core::GenderBoy;
  EXPECT_EQ(TemplatiseText("The class said \xE2\x80\x98" "Alex\xE2\x80\x99 often", 1),
            "The class said \xE2\x80\x98[He/She]\xE2\x80\x99 often.  ");
  // Double quotes, the surname, and a possessive inside quotes.
  struct Case {
    const char* text;
    const char* templated;
  };
  const Case cases[] = {
      {"The class said \xE2\x80\x9C" "Alex\xE2\x80\x9D often",
       "The class said \xE2\x80\x9C[He/She]\xE2\x80\x9D often.  "},
      {"The class said \xE2\x80\x98Taylor\xE2\x80\x99 often",
       "The class said \xE2\x80\x98[surname]\xE2\x80\x99 often.  "},
      {"We read \xE2\x80\x98" "Alex\xE2\x80\x99s poem\xE2\x80\x99 aloud",
       "We read \xE2\x80\x98[his/her] poem\xE2\x80\x99 aloud.  "},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplatiseText(c.text, 1), c.templated) << c.text;
}

// A surname or known-as name that is also a word of a placeholder ("He",
// "Her") leaves the placeholders an earlier name became whole.
TEST_F(PronounConversion, TemplatiseTextKeepsPlaceholdersWholeForASurnameLikeHeOrHer) {
  struct Case {
    const char* forename;
    const char* knownAs;
    const char* surname;
    const char* text;
    const char* templated;
  };
  const Case cases[] = {
      {"Wei", "Wei", "He", "Wei works hard", "[He/She] works hard.  "},
      {"Wei", "Wei", "He", "Wei He works hard", "[*He/She] [surname] works hard.  "},
      {"Mai", "Mai", "Her", "Mai's work is neat", "[His/Her] work is neat.  "},
      {"Mai", "Mai", "Her", "Ms Her said Mai's work is neat",
       "Ms [surname] said [his/her] work is neat.  "},
      {"Hui", "He", "Li", "Hui Li works hard. He Li reads", "[*He/She] [surname] works hard.  [*He/She] [surname] reads.  "},
      {"Hui", "He", "Li", "Hui's work", "[His/Her] work.  "},
      // A "[" without its "]" is text, and the name after it is found.
      {"Wei", "Wei", "He", "[Wei works hard", "[[He/She] works hard.  "},
  };
  for (const Case& c : cases) {
    core::CurrentStudentForename = c.forename;
    core::CurrentStudentKnownAs = c.knownAs;
    core::CurrentStudentSurname = c.surname;
    EXPECT_EQ(TemplatiseText(c.text, 1), c.templated) << c.text;
  }
}

// Pupils whose names are also words: a real pupil's name is hers only where
// it is written as a name (a capital first letter), on every path that
// templates a whole text (paste from Word, AI Copy, the editor's AI
// commands, group writing) and in typing; the made-up pupil's names (the
// stand-in the AI service is told about) in any case. A name in quotes keeps
// them; "'s" after a name is the possessive only where it is one.
TEST_F(PronounConversion, NamesThatAreWordsAreNamesOnlyWhereWrittenAsNames) {
  struct Case {
    const char* forename;
    const char* knownAs;
    const char* surname;
    std::int32_t gender;
    const char* text;
    const char* templated;  // with the name as a pronoun
  };
  const Case cases[] = {
      {"Grace", "Grace", "Will", 1, "Grace moves with grace and poise. She said grace before lunch.",
       "[He/She] moves with grace and poise.  [He/She] said grace before lunch.  "},
      {"Grace", "Grace", "Will", 1, "she will read more and moves with grace",
       "[He/She] will read more and moves with grace.  "},
      {"Grace", "Grace", "Will", 1, "Grace Will will do well. Will's work is good",
       "[*He/She] [surname] will do well.  [surname]'s work is good.  "},
      {"William", "Will", "Hope", 0, "Will will hope for the best; we hope Will's been good",
       "[He/She] will hope for the best; we hope [He/She]'s been good.  "},
      {"Hope", "Hope", "May", 1, "we hope she may come. Hope may come in May",
       "We hope [he/she] may come.  [He/She] may come in [surname].  "},
      {"Rose", "Rose", "Bill", 1, "the sun rose. Rose paid the bill, not Bill's sister",
       "The sun rose.  [He/She] paid the bill, not [surname]'s sister.  "},
      {"Billy", "Bill", "Rose", 0, "the bill rose. Bill rose early",
       "The bill rose.  [He/She] rose early.  "},
      {"May", "May", "Grace", 1, "may I say she may do well with grace",
       "May I say [he/she] may do well with grace.  "},
      // "He" and "Her" as surnames and known-as names.
      {"Wei", "Wei", "He", 0, "he helps her friends", "[He/She] helps [his/her] friends.  "},
      {"Wei", "Wei", "He", 0, "Wei He helps. he is kind", "[*He/She] [surname] helps.  [He/She] is kind.  "},
      {"Mai", "Mai", "Her", 1, "her work is neat and we praised her.", "[His/Her] work is neat and we praised [him/her].  "},
      {"Mai", "Mai", "Her", 1, "Mai Her works hard", "[*He/She] [surname] works hard.  "},
      {"Hui", "He", "Li", 0, "he said he would", "[He/She] said [he/she] would.  "},
      {"Hui", "Her", "Li", 1, "we thanked her. Her Li reads", "We thanked [him/her].  [*He/She] [surname] reads.  "},
      // Quotes stay; "'s" for "is" or "has" is no possessive.
      {"Amelia", "Amelia", "Hartley", 1, "His teacher wrote 'Well done, Alex' on the poem.",
       "[His/Her] teacher wrote 'Well done, [He/She]' on the poem.  "},
      {"Amelia", "Amelia", "Hartley", 1, "Her teacher wrote 'Well done, Amelia' on it",
       "[His/Her] teacher wrote 'Well done, [He/She]' on it.  "},
      {"Amelia", "Amelia", "Hartley", 1, "Alex's made excellent progress", "[He/She]'s made excellent progress.  "},
      {"Amelia", "Amelia", "Hartley", 1, "Amelia's a keen reader. Amelia's reading is fluent",
       "[He/She]'s a keen reader.  [His/Her] reading is fluent.  "},
      {"James", "James", "Hartley", 0, "We enjoyed James' story", "We enjoyed [his/her] story.  "},
      // The made-up pupil in any case; a real pupil's name written small is a word.
      {"Amelia", "Amelia", "Hartley", 1, "alex and TAYLOR's idea; amelia", "[He/She] and [surname]'s idea; amelia.  "},
  };
  for (const Case& c : cases) {
    core::CurrentStudentForename = c.forename;
    core::CurrentStudentKnownAs = c.knownAs;
    core::CurrentStudentSurname = c.surname;
    core::CurrentStudentGender = c.gender;
    EXPECT_EQ(TemplatiseText(c.text, 1), c.templated) << c.forename << " " << c.surname << ": " << c.text;
  }
  // Typing: the word as written, the name only with its capital.
  struct Typed {
    const char* knownAs;
    const char* word;
    const char* placeholder;
  };
  const Typed typed[] = {{"Grace", "grace", "grace"}, {"Grace", "Grace", "[*he/she]"}, {"Will", "will", "will"},
                         {"Hope", "hope", "hope"},    {"May", "may", "may"},           {"Rose", "rose", "rose"},
                         {"Bill", "bill", "bill"},    {"Bill", "Bill's", "[*his/her]"}};
  for (const Typed& t : typed) {
    core::CurrentStudentForename = core::CurrentStudentKnownAs = t.knownAs;
    core::CurrentStudentGender = core::GenderGirl;
    EXPECT_EQ(WordToPronounPlaceholder(t.word, " ", core::GenderGirl, 4), t.placeholder) << t.knownAs << " " << t.word;
  }
  // What the AI service reads: her names, where written as names, as the
  // made-up pupil's, in each form; the words, pronouns and quotes as written.
  struct Sent {
    const char* forename;
    const char* knownAs;
    const char* surname;
    const char* text;
    const char* sent;
  };
  const Sent sent[] = {
      {"Grace", "Grace", "Will", "Grace Will will read with grace. Will's poem", "Alex Taylor will read with grace. Taylor's poem"},
      {"William", "Will", "Hope", "Will will hope; we hope William's been good", "Alex will hope; we hope Alex's been good"},
      {"Wei", "Wei", "He", "Wei He helps and he is kind", "Alex Taylor helps and he is kind"},
      {"Hui", "Her", "Li", "we thanked her. Her Li reads", "we thanked her. Alex Taylor reads"},
      {"Amelia", "Amelia", "Hartley", "Her teacher wrote 'Well done, Amelia' on it",
       "Her teacher wrote 'Well done, Alex' on it"},
      {"James", "James", "Hartley", "We enjoyed James' story and [forename]'s", "We enjoyed Alex's story and [forename]'s"},
  };
  for (const Sent& c : sent) {
    core::CurrentStudentForename = c.forename;
    core::CurrentStudentKnownAs = c.knownAs;
    core::CurrentStudentSurname = c.surname;
    EXPECT_EQ(CurrentPupilAsMadeUp(c.text), c.sent) << c.forename << " " << c.surname << ": " << c.text;
  }
}

// "'s" after a name before a word that can follow a possessive as well as
// "is" or "has" ("written work", "improved handwriting") is the possessive;
// a quoted phrase closed after its comma or full stop is closed for a
// possessive apostrophe after it.
TEST_F(PronounConversion, APossessiveStaysOneAfterAmbiguousWordsAndClosedQuotes) {
  core::CurrentStudentForename = "Grace";
  core::CurrentStudentKnownAs = "Grace";
  core::CurrentStudentSurname = "Hartley";
  core::CurrentStudentGender = core::GenderGirl;
  struct Case {
    const char* text;
    const char* templated;
  };
  const Case cases[] = {
      {"Grace's written work is neat", "[His/Her] written work is neat.  "},
      {"Grace's improved handwriting shows", "[His/Her] improved handwriting shows.  "},
      {"We marked Grace's completed homework", "We marked [his/her] completed homework.  "},
      {"'Well done,' said Grace's teacher", "'Well done,' said [his/her] teacher.  "},
      // And where they are "has".
      {"Grace's written a poem", "[He/She]'s written a poem.  "},
      {"Grace's improved greatly", "[He/She]'s improved greatly.  "},
      {"Grace's completed all her homework", "[He/She]'s completed all [his/her] homework.  "},
  };
  for (const Case& c : cases) EXPECT_EQ(TemplatiseText(c.text, 1), c.templated) << c.text;
  core::CurrentStudentForename = core::CurrentStudentKnownAs = "James";
  EXPECT_EQ(TemplatiseText("'Well done,' said James' teacher", 1), "'Well done,' said [his/her] teacher.  ");
}

TEST_F(PronounConversion, LeadingWord) {
  struct Case {
    const char* text;
    const char* word;
  };
  const Case cases[] = {
      {"don't,", "don't"},      {"rock'n'roll!", "rock'n'roll"}, {"Smiths'", "Smiths"}, {"(a", ""},
      {"pupils'", "pupils"},    {"rock-n_roll!", "rock-n_roll"}, {"Zoë's,", "Zoë's"},  {"ÀLA carte", "ÀLA"},
      {"123abc", ""},           {"", ""},                        {"it`s.", "it`s"},    {"'", ""},
      {"naïve café", "naïve"},  {"ÿ", "ÿ"},                      {"Ŵ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingWord(c.text), c.word) << c.text;
}

}  // namespace
}  // namespace writing
