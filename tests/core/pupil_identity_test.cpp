/*
 * Checks how pupils of an imported file are recognised among those an account holds. Names are
 * first reduced to keys that ignore case, accents, blanks and joining marks; two records are then
 * compared by those keys, the date of birth and the UPN; at last a whole file is assigned to a
 * whole account, where one conflict can leave out several pupils. Each stage rests on the one
 * before, so a failure in the name tests is the first to look at. The seeded tests set random
 * names against a plain expected key, and the index against a comparison with every pupil.
 */
#include "core/pupil_identity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Kind = core::PupilMatch::Kind;
// Stands for no index, both where no pupil of the account and where no other pupil of the file is
// named.
constexpr std::size_t kNo = core::PupilMatch::kNoPupil;

// An empty string or a date of 0 means that the field is not known, which the rules treat
// otherwise than a field that differs.
core::StudentRecord Pupil(const char* upn, const char* forename, const char* knownas, const char* surname,
                          core::DateValue dob) {
  core::StudentRecord s;
  s.upn = upn;
  s.forename = forename;
  s.knownas = knownas;
  s.surname = surname;
  s.dob = dob;
  return s;
}

TEST(PupilIdentity, NamesAreComparedAsPeopleWriteThem) {
  // The blank in front, the no-break space in the middle and the tab at the end all go, and the
  // letters become lower case.
  EXPECT_EQ(core::PersonNameKey(" Mary\xC2\xA0" "Ann\t"), "maryann");
  EXPECT_EQ(core::PersonNameKey("Zo\xC3\xAB"), "zoe");             // precomposed ë
  EXPECT_EQ(core::PersonNameKey("Zoe\xCC\x88"), "zoe");            // e and a combining diaeresis
  EXPECT_EQ(core::PersonNameKey("\xC5\x81UKASZ"), "lukasz");       // Ł
  EXPECT_EQ(core::PersonNameKey("SZAB\xC3\x93"), "szabo");         // Ó
  EXPECT_EQ(core::PersonNameKey("\xC5\xBDi\xC5\xBE" "ek"), "zizek");  // Ž, ž
  // One name however it is written: each row's spellings give one key.
  const std::vector<std::vector<std::string>> rows = {
      {"Nguy\xE1\xBB\x85n", "Nguye\xCC\x82\xCC\x83n", "NGUY\xE1\xBB\x84N", "Nguyen"},  // ễ, e ̂ ̃, Ễ
      {"Th\xE1\xBA\xA3o", "Tha\xCC\x89o", "Thao"},                                       // ả, a ̉
      {"\xC4\x90\xE1\xBA\xB7ng", "Da\xCC\x86\xCC\xA3ng", "Dang"},                          // Đặng
      {"Ren\xC3\xA9" "e", "Rene\xCC\x81" "e", "RENEE"},                                  // é, e ́
      {"\xC7\x8D" "da", "A\xCC\x8C" "da", "Ada"},                                        // Ǎ (Latin Extended-B)
      {"Mary-Ann", "Mary Ann", "Maryann", "Mary\xE2\x80\x90" "Ann", "Mary \xE2\x80\x93 Ann"},  // hyphen, dash
      {"O\xE2\x80\x99" "Donnell", "O'Donnell", "O\xCA\xBC" "Donnell", "ODonnell", "o donnell"},  // ’ ' ʼ
      {"\xC3\x86" "thelflaed", "Aethelfl\xC3\xA6" "d", "aethelflaed"},                   // Æ, æ
      {"Stra\xC3\x9F" "er", "Strasser", "STRA\xE1\xBA\x9E" "ER"},                        // ß, ẞ
      {"S\xC3\xB8ren", "S\xC3\x98REN", "Soren"},                                         // ø, Ø
      {"\xC5\x92" "dipe", "oedipe"},                                                     // Œ
      {"\xC3\x9Eora", "Thora"},                                                          // Þ
  };
  // Each spelling is held against the last of its row, which makes the whole row equal to one
  // another. This says nothing about what the key looks like; the fixed keys above do that, and
  // the unequal pairs below catch a key that drops too much.
  for (const std::vector<std::string>& row : rows)
    for (const std::string& spelling : row) EXPECT_EQ(core::PersonNameKey(spelling), core::PersonNameKey(row.back())) << spelling;
  // Letters are not taken for others.
  EXPECT_NE(core::PersonNameKey("Ana"), core::PersonNameKey("Anna"));
  // One differing vowel at the end is enough to keep two names apart.
  EXPECT_NE(core::PersonNameKey("Lea"), core::PersonNameKey("Leo"));
  // Cyrillic letters become lower case but stay Cyrillic; they are neither dropped nor turned into
  // Latin ones.
  EXPECT_EQ(core::PersonNameKey("\xD0\x94\xD0\x98\xD0\x9C\xD0\x90"), "\xD0\xB4\xD0\xB8\xD0\xBC\xD0\xB0");  // ДИМА
}

// Greek and Cyrillic names as schools write them: in capitals (where the
// final sigma is a sigma), with their accents precomposed or decomposed,
// or without them; "ё" as "е" and "й" as "и", as a name is often written
// either way. Letters that carry no mark stay apart.
TEST(PupilIdentity, GreekAndCyrillicNamesAreComparedAsPeopleWriteThem) {
  // Each row begins with the name as usually written, marks included, and the other entries vary
  // its case, its accents and how these are encoded.
  const std::vector<std::vector<std::string>> rows = {
      {"Ζωή", "ΖΩΉ", "ΖΩΗ", "Ζωη\xCC\x81", "ζωη"},                        // tonos, decomposed
      {"Νικόλαος", "ΝΙΚΌΛΑΟΣ", "ΝΙΚΟΛΑΟΣ", "Νικολαος"},                 // final sigma, capitals
      {"Παπαδοπούλου", "ΠΑΠΑΔΟΠΟΎΛΟΥ", "Παπαδοπουλου"},
      {"Ευδοξία", "ΕΥΔΟΞΊΑ", "Ευδοξι\xCC\x81" "α", "ευδοξια"},
      {"Ϊάσων", "Ι\xCC\x88" "άσων", "Ιάσων", "ιασων"},                        // dialytika
      {"Προϋπολογισμός", "ΠΡΟΫΠΟΛΟΓΙΣΜΌΣ", "Προυπολογισμος"},
      {"Ἀθηνᾶ", "ἈΘΗΝᾹ", "Α\xCC\x93θηνα\xCD\x82", "Αθηνά", "ΑΘΗΝΑ"},              // polytonic
      {"Алёна", "АЛЁНА", "Алена", "Але\xCC\x88на", "АЛЕНА"},                // ё, е ̈
      {"Фёдоров", "ФЁДОРОВ", "Федоров"},
      {"Андрей", "АНДРЕЙ", "Андреи\xCC\x86", "андреи"},                      // й, и ̆
      {"Олексій-Їжак", "ОЛЕКСІЙ ЇЖАК", "Олексіи\xCC\x86 І\xCC\x88жак", "олексіиіжак"},  // Ukrainian ї
      {"Ўрунбой", "ЎРУНБОЙ", "У\xCC\x86рунбои\xCC\x86", "урунбои"},                  // Uzbek ў
      {"Ѓорѓи", "ЃОРЃИ", "Г\xCC\x81орг\xCC\x81и", "горги"},                        // Macedonian ѓ
  };
  // The first spelling is the measure here, and both are printed on a failure, since two spellings
  // can look alike on the screen and still differ in their bytes.
  for (const std::vector<std::string>& row : rows)
    for (const std::string& spelling : row)
      EXPECT_EQ(core::PersonNameKey(spelling), core::PersonNameKey(row.front())) << spelling << " / " << row.front();
  // Letters of their own, and another vowel, are not taken for others.
  EXPECT_NE(core::PersonNameKey("Ґалина"), core::PersonNameKey("Галина"));
  EXPECT_NE(core::PersonNameKey("Єва"), core::PersonNameKey("Ева"));
  // The accent alone would not part these two; the last vowel does.
  EXPECT_NE(core::PersonNameKey("Ελένη"), core::PersonNameKey("Ελενα"));
  // The letter before the last may lose its mark, but the last letter is another one, so the names
  // stay two.
  EXPECT_NE(core::PersonNameKey("Юлия"), core::PersonNameKey("Юлиа"));
  // Two records of one child, her name written once with its marks and
  // once in capitals without them, are one child.
  const core::PupilLikeness l =
      core::ComparePupils(core::KeysOf(Pupil("", "Αθηνά", "", "Παπαδοπούλου", 40000)),
                          core::KeysOf(Pupil("", "ΑΘΗΝΑ", "", "ΠΑΠΑΔΟΠΟΥΛΟΥ", 40000)));
  // Forename, surname and date of birth all agree once the names are keys. Neither record has a
  // UPN, and a field missing on both sides does not count against them.
  EXPECT_TRUE(l.SameChild());
  EXPECT_FALSE(l.differs);
}

// Seeded: a name of Latin, Greek and Cyrillic letters with accents,
// written each way a school's lists write it (precomposed or decomposed, in
// either case, its parts joined by nothing, a blank, a hyphen or an
// apostrophe of any kind), is one name; its key is the name's plain
// letters.
TEST(PupilIdentity, EachSpellingOfANameIsOneName) {
  // One accented letter in the three ways it may be written, with the plain letter that all three
  // must leave in the key. The decomposed form is given in lower case only, so a capital is always
  // written precomposed.
  struct Letter {
    const char* precomposed;  // lower case
    const char* upper;
    const char* decomposed;   // the base letter and its marks
    const char* plain;
  };
  const Letter letters[] = {
      {"\xC3\xA9", "\xC3\x89", "e\xCC\x81", "e"},          {"\xC3\xB1", "\xC3\x91", "n\xCC\x83", "n"},
      {"\xC3\xB6", "\xC3\x96", "o\xCC\x88", "o"},          {"\xC4\x8D", "\xC4\x8C", "c\xCC\x8C", "c"},
      {"\xC5\x9F", "\xC5\x9E", "s\xCC\xA7", "s"},          {"\xC4\x83", "\xC4\x82", "a\xCC\x86", "a"},
      {"\xC6\xA1", "\xC6\xA0", "o\xCC\x9B", "o"},          {"\xC6\xB0", "\xC6\xAF", "u\xCC\x9B", "u"},
      {"\xE1\xBA\xA1", "\xE1\xBA\xA0", "a\xCC\xA3", "a"},  {"\xE1\xBB\x87", "\xE1\xBB\x86", "e\xCC\xA3\xCC\x82", "e"},
      {"\xE1\xBB\xB3", "\xE1\xBB\xB2", "y\xCC\x80", "y"},  {"\xC7\xA7", "\xC7\xA6", "g\xCC\x8C", "g"},
      {"\xC8\x99", "\xC8\x98", "s\xCC\xA6", "s"},          {"\xC8\x9B", "\xC8\x9A", "t\xCC\xA6", "t"},
      {"\xC5\xBA", "\xC5\xB9", "z\xCC\x81", "z"},          {"\xC3\xBC", "\xC3\x9C", "u\xCC\x88", "u"},
      // Greek (tonos, dialytika, a breathing) and Cyrillic (ё, й, ї, ў).
      {"\xCE\xAC", "\xCE\x86", "\xCE\xB1\xCC\x81", "\xCE\xB1"},  {"\xCE\xAE", "\xCE\x89", "\xCE\xB7\xCC\x81", "\xCE\xB7"},
      {"\xCF\x8A", "\xCE\xAA", "\xCE\xB9\xCC\x88", "\xCE\xB9"},  {"\xCF\x8E", "\xCE\x8F", "\xCF\x89\xCC\x81", "\xCF\x89"},
      {"\xE1\xBC\x80", "\xE1\xBC\x88", "\xCE\xB1\xCC\x93", "\xCE\xB1"},
      {"\xD1\x91", "\xD0\x81", "\xD0\xB5\xCC\x88", "\xD0\xB5"},  {"\xD0\xB9", "\xD0\x99", "\xD0\xB8\xCC\x86", "\xD0\xB8"},
      {"\xD1\x97", "\xD0\x87", "\xD1\x96\xCC\x88", "\xD1\x96"},  {"\xD1\x9E", "\xD0\x8E", "\xD1\x83\xCC\x86", "\xD1\x83"},
  };
  // What may stand between two parts of a name. None of these may leave a trace in the key, so the
  // expected key simply sets the parts end to end.
  const char* joins[] = {"", " ", "-", "\xE2\x80\x90", "'", "\xE2\x80\x99", "\xC2\xA0"};
  // Letters without marks, mixed in so that accented ones meet plain neighbours. They have to be
  // lower case ASCII, as capitals are made from them by subtracting 32.
  const std::string plainLetters = "bdhklmnprt";
  unsigned seed = 80;
  // The environment can give another seed, to try other names or to repeat a failure, whose
  // message prints the seed and the round.
  if (const char* one = std::getenv("VELTRANO_NAME_SEED")) seed = static_cast<unsigned>(std::stoul(one));
  std::mt19937 rng(seed);
  // Gives 0 to n - 1, both included, so n must be at least 1; with 0 the upper bound would wrap
  // round.
  const auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int round = 0; round < 300; ++round) {
    // Two or three parts, each of plain letters and accented ones.
    std::vector<std::vector<int>> parts(2 + pick(2));  // -1 - k: plain letter k; else an accented letter
    // Each part gets two to six letters. A plain letter k is stored as -1 - k, so the first of
    // them is -1 and cannot be taken for accented letter 0.
    for (auto& part : parts)
      for (std::size_t n = 2 + pick(5); n > 0; --n)
        part.push_back(pick(2) == 0 ? -1 - static_cast<int>(pick(plainLetters.size()))
                                    : static_cast<int>(pick(std::size(letters))));
    // The expected key is built from the letters chosen, not by the code under test, and serves
    // all four spellings of the round.
    std::string plain;
    for (const auto& part : parts)
      for (const int l : part) plain += l < 0 ? std::string(1, plainLetters[static_cast<std::size_t>(-1 - l)]) : letters[l].plain;
    // The letters stay the same from one spelling to the next; only the joins, the case and the
    // encoding are drawn again.
    for (int way = 0; way < 4; ++way) {
      std::string written;
      for (std::size_t p = 0; p < parts.size(); ++p) {
        if (p > 0) written += joins[pick(std::size(joins))];
        for (const int l : parts[p]) {
          // Drawn for each letter by itself, so capitals turn up in the middle of a name too.
          const bool upper = pick(3) == 0;
          if (l < 0) {
            const char c = plainLetters[static_cast<std::size_t>(-1 - l)];
            // In ASCII a capital lies 32 below its small letter: 'b' is 98 and 'B' is 66.
            written += upper ? static_cast<char>(c - 32) : c;
          } else {
            // A third of the letters are capitals and the rest are split evenly, so each of the
            // three forms comes up about a third of the time.
            written += upper ? letters[l].upper : pick(2) == 0 ? letters[l].precomposed : letters[l].decomposed;
          }
        }
      }
      ASSERT_EQ(core::PersonNameKey(written), plain) << "seed " << seed << " round " << round << ": " << written;
    }
  }
}

// The rule: nothing known on both sides against it, and the first name
// with one more of surname, date of birth and UPN.
TEST(PupilIdentity, TwoRecordsAreOneChildOnlyWhereNothingKnownSaysOtherwiseAndEnoughAgrees) {
  // A pair of records and whether they are one child. The text in what names the case when a check
  // fails.
  struct Case {
    const char* what;
    core::StudentRecord a, b;
    bool same;
  };
  // Amelia Hartley-Moss and Amelia Hartley share a forename and the date 100, which is enough, so
  // another surname is not held against them. Without a date or UPN only the forename is left, and
  // Amy Lee and Amy Lee-Smith stay two. Another known date or forename parts them even where the
  // UPN agrees. The known-as name counts only where a forename is missing. With no first name on
  // either side two other fields must agree: surname and date will do, the UPN alone will not.
  const Case cases[] = {
      {"the same names and date of birth", Pupil("", "Amy", "Amy", "Lee", 100), Pupil("", "Amy", "Amy", "Lee", 100),
       true},
      {"the same names, another date of birth: another child", Pupil("K1", "Amy", "Amy", "Lee", 100),
       Pupil("K1", "Amy", "Amy", "Lee", 200), false},
      {"the same names, no date of birth", Pupil("", "Amy", "Amy", "Lee", 0), Pupil("", "Amy", "Amy", "Lee", 0), true},
      {"another surname (married), the same forename and date of birth",
       Pupil("", "Amelia", "Amelia", "Hartley-Moss", 100), Pupil("", "Amelia", "Amelia", "Hartley", 100), true},
      {"another surname, no date of birth nor UPN", Pupil("", "Amy", "Amy", "Lee", 0),
       Pupil("", "Amy", "Amy", "Lee-Smith", 0), false},
      {"another surname, the same UPN", Pupil("K1", "Amy", "Amy", "Lee", 0), Pupil("k1 ", "Amy", "Amy", "Lee-Smith", 0),
       true},
      {"only a forename, and the UPN", Pupil("K1", "Tom", "", "", 0), Pupil("K1", "Tom", "Tom", "", 0), true},
      {"only a forename", Pupil("", "Tom", "", "", 0), Pupil("K1", "Tom", "Tom", "", 0), false},
      {"twins: another forename, the same surname, date of birth and UPN", Pupil("K1", "Tom", "Tom", "Lee", 100),
       Pupil("K1", "Sam", "Sam", "Lee", 100), false},
      {"letter case and blanks of every kind", Pupil("", "AMY\xC2\xA0", "", "\tlee", 100),
       Pupil("", " amy", "", "LEE\xE2\x80\x83", 100), true},
      {"a forename with and without its accent", Pupil("", "Zo\xC3\xAB", "Zoe", "Lee", 100),
       Pupil("", "Zoe", "Zoe", "Lee", 100), true},
      {"a double forename with and without its blank", Pupil("", "Mary Ann", "", "Lee", 0),
       Pupil("", "Maryann", "", "Lee", 0), true},
      {"known by one name, the forenames differ", Pupil("K1", "Alexander", "Alex", "Lee", 100),
       Pupil("K1", "Alexandra", "Alex", "Lee", 100), false},
      {"the same forename, known by other names", Pupil("", "Oliver", "Ollie", "Nwosu", 0),
       Pupil("", "Oliver", "Olly", "Nwosu", 0), true},
      {"one forename missing: the known-as name stands in", Pupil("", "", "Alex", "Lee", 0),
       Pupil("", "Alexander", "Alex", "Lee", 0), true},
      {"one forename missing, another known-as name", Pupil("K1", "", "Sandy", "Lee", 100),
       Pupil("K1", "Alexander", "Alex", "Lee", 100), false},
      {"a known-as name alone", Pupil("", "", "Alex", "", 0), Pupil("", "Alexander", "Alex", "Lee", 100), false},
      {"no forename nor known-as name on either side: her own record", Pupil("K1", "", "", "Lee", 100),
       Pupil("K1", "", "", "Lee", 100), true},
      {"no first name on either side, the surname and date of birth", Pupil("", "", "", "Lee", 100),
       Pupil("", " ", "", "LEE", 100), true},
      {"no first name on either side, the date of birth and UPN", Pupil("K1", "", "", "", 100),
       Pupil("K1", "", "", "Lee", 100), true},
      {"no first name on either side, the surname alone", Pupil("", "", "", "Lee", 0), Pupil("", "", "", "Lee", 100),
       false},
      {"no first name on either side, the UPN alone", Pupil("K1", "", "", "", 0), Pupil("K1", "", "", "Lee", 0), false},
      {"no first name on either side, another date of birth", Pupil("K1", "", "", "Lee", 100),
       Pupil("K1", "", "", "Lee", 200), false},
      {"no first name on one side only", Pupil("K1", "", "", "Lee", 100), Pupil("K1", "Amy", "Amy", "Lee", 100),
       false},
      {"a forename beyond Latin-1, precomposed and decomposed", Pupil("", "Th\xE1\xBA\xA3o", "", "Nguyen", 100),
       Pupil("", "Tha\xCC\x89o", "", "Nguy\xE1\xBB\x85n", 100), true},
      {"a forename with a hyphen, a blank or neither", Pupil("", "Mary-Ann", "", "O\xE2\x80\x99" "Donnell", 0),
       Pupil("", "Mary Ann", "", "O'Donnell", 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(core::SameChild(c.a, c.b), c.same);
    // The rule has no direction, so each pair is also asked the other way round; a missing field
    // filled in from one side only would show here.
    EXPECT_EQ(core::SameChild(c.b, c.a), c.same);
  }
}

// The file's pupils against the account's, as one whole: a pupil is the
// account's child only where the UPN and the child agree; every pupil a
// conflict touches is left out; a child the account holds is never new.
TEST(PupilIdentity, TheFileIsAssignedToTheAccountAsOneWhole) {
  // What is expected for one pupil of the file, at the same position as that pupil.
  struct Want {
    Kind kind;
    std::size_t account;  // index into the account's pupils, kNo for none
  };
  // The index means different things by kind. With kOthersUpn it is the pupil who holds the UPN,
  // who is not the child; with kUpnChanged and kUpnMoved it is the child herself, whose own UPN is
  // in question.
  struct Case {
    const char* what;
    std::vector<core::StudentRecord> file, account;
    std::vector<Want> want;  // one for each pupil of the file
  };
  // Makes namesakes: only the UPN and the date of birth can tell these records apart.
  const auto amelia = [](const char* upn, core::DateValue dob) { return Pupil(upn, "Amelia", "Amelia", "Hartley", dob); };
  // Swapped UPNs: the file's K5 born 100 meets the account's K5 born 200, so the UPN is another
  // child's and index 1, its holder, is named. In the case with an emptied date, the first pupil
  // would fit account pupil 1 by her UPN, but the file's second pupil, born 200, is that child too
  // and carries the UPN of pupil 0. The conflict reaches the first pupil, who is left out as
  // kInvolved with no index.
  const Case cases[] = {
      {"as the account holds them; a UPN the account lacks on its pupil is taken",
       {amelia("K1", 100), Pupil("K2", "Bo", "Bo", "Ng", 0), Pupil("K3", "Cy", "Cy", "Ash", 300)},
       {amelia("K1", 100), Pupil("K2", "BO", "Bo", " Ng", 0), Pupil("", "Cy", "Cy", "Ash", 300)},
       {{Kind::kFound, 0}, {Kind::kFound, 1}, {Kind::kFound, 2}}},
      {"namesakes, their UPNs swapped", {amelia("K5", 100), amelia("K1", 200)}, {amelia("K1", 100), amelia("K5", 200)},
       {{Kind::kOthersUpn, 1}, {Kind::kOthersUpn, 0}}},
      {"namesakes, one given the other's UPN, the other left out", {amelia("K5", 100)},
       {amelia("K1", 100), amelia("K5", 200)}, {{Kind::kOthersUpn, 1}}},
      {"namesakes, one given the other's UPN, the other given a new one", {amelia("K5", 100), amelia("K9", 200)},
       {amelia("K1", 100), amelia("K5", 200)}, {{Kind::kOthersUpn, 1}, {Kind::kUpnChanged, 1}}},
      {"namesakes without dates of birth: the UPN tells them apart", {amelia("K1", 0), amelia("K5", 0)},
       {amelia("K1", 0), amelia("K5", 0)}, {{Kind::kFound, 0}, {Kind::kFound, 1}}},
      {"namesakes, one date of birth emptied and the UPNs swapped: nothing written",
       {amelia("K5", 0), amelia("K1", 200)}, {amelia("K1", 100), amelia("K5", 200)},
       {{Kind::kInvolved, kNo}, {Kind::kOthersUpn, 0}}},
      {"one forename and date of birth, other surnames, UPNs swapped: either",
       {amelia("K2", 100), Pupil("K1", "Amelia", "Amelia", "Stone", 100)},
       {amelia("K1", 100), Pupil("K2", "Amelia", "Amelia", "Stone", 100)},
       {{Kind::kEither, kNo}, {Kind::kEither, kNo}}},
      {"a brother and sister known as Alex, she without a forename, UPNs swapped",
       {Pupil("K2", "Alexander", "Alex", "Lee", 100), Pupil("K1", "", "Alex", "Lee", 300)},
       {Pupil("K1", "Alexander", "Alex", "Lee", 100), Pupil("K2", "", "Alex", "Lee", 300)},
       {{Kind::kOthersUpn, 1}, {Kind::kOthersUpn, 0}}},
      {"the account's pupil lost her UPN: the file's is hers", {amelia("K1", 100)},
       {Pupil("K2", "Bo", "Bo", "Ng", 0), amelia(" ", 100)}, {{Kind::kFound, 1}}},
      {"without UPN, another surname, known-as name or an accent: the same child",
       {Pupil("", "Amelia", "Amelia", "Hartley-Moss", 100), Pupil("", "Oliver", "Ollie", "Nwosu", 200),
        Pupil("", "Zo\xC3\xAB", "Zo\xC3\xAB", "Lee", 300)},
       {amelia("K1", 100), Pupil("K2", "Oliver", "Olly", "Nwosu", 200), Pupil("K3", "Zoe", "Zoe", "Lee", 300)},
       {{Kind::kFound, 0}, {Kind::kFound, 1}, {Kind::kFound, 2}}},
      {"a forename and the UPN, nothing else", {Pupil("K7", "Tom", "Tom", "", 0)}, {Pupil("K7", "Tom", "Tom", "", 0)},
       {{Kind::kFound, 0}}},
      {"without UPN, two pupils of the account could be the child", {amelia("", 100)},
       {amelia("K1", 100), amelia("K2", 100)}, {{Kind::kEither, kNo}}},
      {"two pupils of the file are the one child", {amelia("", 100), amelia("", 100)}, {amelia("K1", 100)},
       {{Kind::kSameChildTwice, 0}, {Kind::kSameChildTwice, 0}}},
      {"without UPN, the child whose UPN the file gives another", {amelia("", 100), Pupil("K1", "Bo", "Bo", "Ng", 0)},
       {amelia("K1", 100), Pupil("K2", "Bo", "Bo", "Ng", 0)}, {{Kind::kUpnMoved, 0}, {Kind::kOthersUpn, 0}}},
      {"a chain of three", {amelia("K2", 100), Pupil("K3", "Bo", "Bo", "Ng", 0), Pupil("K9", "Cy", "Cy", "Ash", 0)},
       {amelia("K1", 100), Pupil("K2", "Bo", "Bo", "Ng", 0), Pupil("K3", "Cy", "Cy", "Ash", 0)},
       {{Kind::kOthersUpn, 1}, {Kind::kOthersUpn, 2}, {Kind::kUpnChanged, 2}}},
      {"one UPN twice in the file", {amelia("K1", 100), Pupil("k1\xC2\xA0", "Bo", "Bo", "Ng", 0)},
       {amelia("K1", 100)}, {{Kind::kUpnTwiceInFile, kNo}, {Kind::kUpnTwiceInFile, kNo}}},
      {"one UPN twice in the account: the child's, or none", {Pupil("K1", "Amy", "Amy", "Lee", 0)},
       {Pupil("K1", "Bo", "Bo", "Ng", 0), Pupil("k1", "AMY", "Amy", " Lee", 0)}, {{Kind::kFound, 1}}},
      {"one UPN twice in the account, both the child", {Pupil("K1", "Amy", "Amy", "Lee", 0)},
       {Pupil("K1", "Amy", "Amy", "Lee", 0), Pupil("K1", "Amy", "Amy", "Lee", 0)},
       {{Kind::kUpnTwiceInAccount, kNo}}},
      {"a new child with a new UPN, and one without", {amelia("K9", 100), Pupil("", "Bo", "Bo", "Ng", 0)},
       {amelia("K1", 200)}, {{Kind::kNone, kNo}, {Kind::kNone, kNo}}},
      {"two account pupils differing only in the known-as name: either",
       {Pupil("", "Amelia", "Millie", "Hartley", 100)},
       {Pupil("K1", "Amelia", "Millie", "Hartley", 100), Pupil("K2", "Amelia", "Amelia", "Hartley", 100)},
       {{Kind::kEither, kNo}}},
      {"two account pupils, one agreeing in the known-as name, the other in the surname: the surname",
       {Pupil("", "Amelia", "Millie", "Hartley", 100)},
       {Pupil("K1", "Amelia", "Millie", "Stone", 100), Pupil("K2", "Amelia", "Amelia", "Hartley", 100)},
       {{Kind::kFound, 1}}},
      {"without a forename or known-as name, as the account holds her",
       {Pupil("K1", "", "", "Lee", 100), Pupil("", "", "", "Ng", 300)},
       {Pupil("K1", "", "", "Lee", 100), Pupil("K2", "", "", "Ng", 300)}, {{Kind::kFound, 0}, {Kind::kFound, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<const core::StudentRecord*> account;
    // The reference matters: the pointers must lead to the records of the case, which outlive the
    // call, and not to a copy that ends with each turn of the loop.
    for (const core::StudentRecord& a : c.account) account.push_back(&a);
    const std::vector<core::PupilMatch> matches = core::AssignPupils(c.file, account);
    // One match for each pupil of the file, in the file's order. The test stops here if the number
    // is wrong, as the loop below reads both lists by one index.
    ASSERT_EQ(matches.size(), c.want.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
      EXPECT_EQ(matches[i].kind, c.want[i].kind) << i;
      EXPECT_EQ(matches[i].account, c.want[i].account) << i;
      // In these cases every kind but kNone means that the account holds the child or the UPN,
      // even where no index is given, as with a UPN found twice. The next test has kinds for which
      // this does not hold.
      EXPECT_EQ(matches[i].accountHolds, matches[i].kind != Kind::kNone && !c.account.empty()) << i;
    }
  }
}

// A child new to the account listed twice in the file (written a little
// otherwise), or beside the pupil of the file he is: no pupil of them is
// added, each is left out naming the other. Children who are not one (twins,
// namesakes born apart) are each added.
TEST(PupilIdentity, OneChildTwiceInTheFileIsNeitherAddedTwiceNorGuessed) {
  // Here other is an index into the file, not into the account: the pupil whom the message to the
  // user can name beside this one.
  struct Want {
    Kind kind;
    std::size_t other;
    bool accountHolds;
  };
  struct Case {
    const char* what;
    std::vector<core::StudentRecord> file, account;
    std::vector<Want> want;
  };
  // Maya's two records with K8 and K9 are one child: forename and surname agree, one date is
  // missing, and differing UPNs do not part them. Of three records each names the first other one,
  // so the second and third both name 0. Amelia Hartley-Moss shares only a forename with the
  // account's pupil, whose date is missing, but forename and date with the file's first pupil. So
  // both are left out, and only the first is marked as held by the account.
  const Case cases[] = {
      {"one new child twice, another surname and no UPN",
       {Pupil("K9", "Maya", "Maya", "Okafor", 100), Pupil("", "Maya", "Maya", "Okafor-Ng", 100)},
       {Pupil("K1", "Bo", "Bo", "Ng", 0)},
       {{Kind::kSameChildTwice, 1, false}, {Kind::kSameChildTwice, 0, false}}},
      {"one new child twice, one without a date of birth, UPNs of their own",
       {Pupil("K8", "Maya", "Maya", "Okafor", 100), Pupil("K9", "MAYA", "", "Okafor", 0)},
       {},
       {{Kind::kSameChildTwice, 1, false}, {Kind::kSameChildTwice, 0, false}}},
      {"one new child three times",
       {Pupil("", "Maya", "Maya", "Okafor", 100), Pupil("", "Maya", "", "Okafor", 0),
        Pupil("", "Maya", "Maya", "Okafor", 0)},
       {},
       {{Kind::kSameChildTwice, 1, false}, {Kind::kSameChildTwice, 0, false}, {Kind::kSameChildTwice, 0, false}}},
      {"a new record of a child beside the one found in the account",
       {Pupil("K1", "Amelia", "Amelia", "Hartley", 100), Pupil("", "Amelia", "Amelia", "Hartley-Moss", 100)},
       {Pupil("K1", "Amelia", "Amelia", "Hartley", 0)},
       {{Kind::kSameChildTwice, 1, true}, {Kind::kSameChildTwice, 0, false}}},
      {"twins and namesakes born apart, all new",
       {Pupil("", "Tom", "Tom", "Lee", 100), Pupil("", "Sam", "Sam", "Lee", 100), Pupil("K7", "Amy", "Amy", "Ng", 100),
        Pupil("K8", "Amy", "Amy", "Ng", 200)},
       {Pupil("K1", "Bo", "Bo", "Ng", 0)},
       {{Kind::kNone, kNo, false}, {Kind::kNone, kNo, false}, {Kind::kNone, kNo, false}, {Kind::kNone, kNo, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two of the cases have an empty account, which must work like any other.
    std::vector<const core::StudentRecord*> account;
    for (const core::StudentRecord& a : c.account) account.push_back(&a);
    const std::vector<core::PupilMatch> matches = core::AssignPupils(c.file, account);
    ASSERT_EQ(matches.size(), c.want.size());
    for (std::size_t i = 0; i < matches.size(); ++i) {
      EXPECT_EQ(matches[i].kind, c.want[i].kind) << i;
      EXPECT_EQ(matches[i].other, c.want[i].other) << i;
      // No index is given even for the Amelia whose K1 the account does hold; that she is held
      // shows only in accountHolds.
      EXPECT_EQ(matches[i].account, kNo) << i;
      EXPECT_EQ(matches[i].accountHolds, c.want[i].accountHolds) << i;
    }
  }
}

// A pupil left out has his records compared, for the closing count, with
// the account's pupils that are he by the rule, never with another child
// because she holds his UPN.
TEST(PupilIdentity, APupilLeftOutIsComparedOnlyWithTheChildrenHeMayBe) {
  // Three pupils who each carry a UPN the account holds, and who all end up left out, each for
  // another reason.
  const std::vector<core::StudentRecord> file = {Pupil("K1", "Bo", "Bo", "Ng", 300),
                                                 Pupil("K5", "Amelia", "Amelia", "Hartley", 100),
                                                 Pupil("K6", "", "Milly", "Hartley", 200)};
  // The first two are namesakes, one without a date of birth, so both can be the file's Amelia:
  // pupil 0 by her date 100, pupil 1 by the UPN K5. The third has the same names but was born on
  // 200, which rules her out.
  const std::vector<core::StudentRecord> held = {Pupil("K1", "Amelia", "Amelia", "Hartley", 100),
                                                 Pupil("K5", "Amelia", "Amelia", "Hartley", 0),
                                                 Pupil("K6", "Amelia", "Millie", "Hartley", 200)};
  std::vector<const core::StudentRecord*> account;
  for (const core::StudentRecord& a : held) account.push_back(&a);
  const std::vector<core::PupilMatch> matches = core::AssignPupils(file, account);
  // The checks below read the matches by position, so a shorter list has to stop the test here.
  ASSERT_EQ(matches.size(), 3u);
  EXPECT_EQ(matches[0].kind, Kind::kOthersUpn);  // a new child given Amelia's UPN
  // Bo shares nothing but the UPN with pupil 0, and a UPN alone does not make him worth comparing
  // with her.
  EXPECT_EQ(matches[0].alike, std::vector<std::size_t>{});
  // Only that she is left out matters here, not which kind of conflict did it.
  EXPECT_TRUE(matches[1].LeftOut());
  EXPECT_EQ(matches[1].alike, (std::vector<std::size_t>{0, 1}));
  // Known by another name, nothing known against her: her UPN's holder.
  EXPECT_EQ(matches[2].kind, Kind::kOthersUpn);
  // Milly and Millie are different names, and with a forename missing SameChild would say no, as
  // it does for Sandy and Alex above. Surname, date of birth and UPN agree, though, so her records
  // are still worth comparing.
  EXPECT_EQ(matches[2].alike, std::vector<std::size_t>{2});
}

// Seeded: the index finds for a pupil what comparing him with each pupil
// of the list finds, over lists full of namesakes, twins, pupils with a
// field missing and names written another way.
TEST(PupilIdentity, TheIndexFindsWhatComparingWithEveryPupilFinds) {
  unsigned seed = 80;
  // Replaces the seed as in the name test, through a variable of its own, so that either test can
  // be repeated alone.
  if (const char* one = std::getenv("VELTRANO_INDEX_SEED")) seed = static_cast<unsigned>(std::stoul(one));
  std::mt19937 rng(seed);
  const auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  // The pools are small on purpose, so that chance meetings are common. They hold empty fields,
  // and spellings that share a key: Amelia with and without its accent, Mary-Ann with a hyphen or
  // a blank, "K1" and "k1 ".
  const char* forenames[] = {"", "Amy", "AMY", "Amelia", "Am\xC3\xA9lia", "Tom", "Mary-Ann", "Mary Ann"};
  const char* knownas[] = {"", "Amy", "Millie", "Tom", "Alex"};
  const char* surnames[] = {"", "Lee", "LEE", "O'Neil", "O\xE2\x80\x99Neil", "Ng"};
  const char* upns[] = {"", "K1", "k1 ", "K2", "K3"};
  const core::DateValue dobs[] = {0, 100, 200};
  // The order in which the arguments draw their numbers is left to the compiler, so a seed gives
  // the same pupils only in a build of the same kind.
  const auto random = [&] {
    return Pupil(upns[pick(std::size(upns))], forenames[pick(std::size(forenames))], knownas[pick(std::size(knownas))],
                 surnames[pick(std::size(surnames))], dobs[pick(std::size(dobs))]);
  };
  for (int round = 0; round < 200; ++round) {
    // From 1 to 30 pupils, so that lists of a single pupil are tried as well.
    std::vector<core::StudentRecord> list(1 + pick(30));
    for (core::StudentRecord& p : list) p = random();
    std::vector<const core::StudentRecord*> among;
    // The list is complete by now and does not grow again, which keeps these pointers good for as
    // long as the index is used.
    for (const core::StudentRecord& p : list) among.push_back(&p);
    // Built once for each list and asked ten times, so that an answer which upset the index would
    // spoil those after it.
    const core::PupilIndex index(among);
    for (int k = 0; k < 10; ++k) {
      // Drawn from the same pools but not from the list, so some pupils have many matches there
      // and others none.
      const core::StudentRecord pupil = random();
      const core::PupilKeys keys = core::KeysOf(pupil);
      // The slow answer, with positions in rising order. The comparison covers order as well, so
      // the index must also give them rising and each once.
      std::vector<std::size_t> alike;
      for (std::size_t i = 0; i < list.size(); ++i)
        if (core::SameChild(pupil, list[i])) alike.push_back(i);
      ASSERT_EQ(index.Alike(keys), alike) << "seed " << seed << " round " << round;
      // Asked with the UPN counting and without it, as an index that finds candidates through the
      // UPN could be right in one and wrong in the other. The measure is the function that goes
      // through the whole list.
      for (const bool upnCounts : {true, false})
        ASSERT_EQ(index.MostLikely(keys, upnCounts), core::MostLikelyPupils(pupil, among, upnCounts))
            << "seed " << seed << " round " << round;
    }
  }
}

}  // namespace
