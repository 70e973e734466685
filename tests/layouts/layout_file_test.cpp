// Layout definition files: what the reader builds from a file's groups and
// keys, what the writer puts in a file, and the predefined layouts of the
// packed store, each of which exports and re-imports to the same layout.
#include "layouts/layout_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/resource_store.h"
#include "core/server_value.h"

namespace layouts {
namespace {

// Reads layout definition text into a section list, writes section lists back to text, and checks
// that the two directions agree. In a list ':' parts the sections and ',' their fields; a normal
// layout puts its border digit in front of the first section, while an advanced one gives borders
// per section. Texts are stored encoded, which E does for the expected values. The reader hands
// the file's subjects to a callback that sets their ids, either by position (ByNumber) or by
// MatchLayoutSubject, which searches the global core::SubjectList.
std::string E(std::string_view text) { return core::EncodeServerValue(text); }

// Every subject number of the file is matched to 100 + its number.
void ByNumber(std::vector<LayoutFileSubject>& subjects) {
  // The vector counts from 0 and the groups from 1, so [Subject1] is element 0 and gets id 101,
  // the number seen in the expected lists.
  for (std::size_t i = 0; i < subjects.size(); ++i) subjects[i].id = 100 + static_cast<std::int32_t>(i) + 1;
}

// Files are written with CR LF; the reader takes any line end.
std::string File(std::string_view body) { return "\xEF\xBB\xBF\r\n[Settings]\r\n" + std::string(body); }

// The subject list is global, so it is emptied on both sides of a test; a subject left behind
// could otherwise be matched by the next one.
class LayoutFiles : public ::testing::Test {
 protected:
  void SetUp() override { core::SubjectList.Clear(); }
  void TearDown() override { core::SubjectList.Clear(); }
  // The default language and country are the ones for which the writer test expects no Country
  // line.
  static void AddSubject(std::int32_t id, std::string name, std::string bank, std::string language = "English",
                         std::string country = "United Kingdom") {
    core::SubjectRecord subject;
    subject.id = id;
    subject.name = std::move(name);
    subject.bank = std::move(bank);
    subject.language = std::move(language);
    subject.country = std::move(country);
    core::SubjectList.Add(subject);
  }
};

TEST_F(LayoutFiles, TheReaderBuildsEachSectionFromItsGroup) {
  // List and error are both compared in each case: a refused file must also leave the list empty,
  // and an accepted one must leave the message empty.
  struct Case {
    const char* what;
    std::string file;
    std::string list;   // the section list built
    std::string error;  // or the reader's message
  };
  // In the glued case Border = 2 gives "2", then type F, the encoded "a;b", height 2500 and break
  // 1, then ":B"; a tab starts the remark that is cut off, while the ';' inside the text stays.
  // The number 4294967297 is 2^32 + 1, which cut to 32 bits would pass as subject 1, so the file
  // is refused instead. Ids are settled as each section is completed: in the last case the two
  // sections ahead of [Subject1] carry 0 and the one after it carries 101.
  const Case cases[] = {
      {"no settings group", "[Section1]\nType=B\n", "", std::string(kNotLayoutFile)},
      {"a settings group without keys still gives the border digit", "[Settings]\n[Section1]\nType=B\n", "0B", ""},
      {"settings only", File("Advanced = 0\r\nName = X\r\nBorder = 1\r\n"), "", std::string(kNoSectionsToImport)},
      {"the border digit glued to the first section",
       File("Border = 2\t; Round\r\n\r\n[Section1]\r\nType = F\t; Front Page\r\nText = a;b\r\nHeight = 2500\r\nBreak = 1\r\n"
            "\r\n[Section2]\r\nType = B\t; Break\r\n"),
       "2F," + E("a;b") + ",2500,1:B", ""},
      {"two groups of one number form one section; the file's order is kept",
       File("Border = 1\n[Section5]\nType = B\n[Section5]\n[Section2]\nType = F\nHeight = 7\n"), "1B:F,,7,0", ""},
      {"a Type 's' reads as S; 'S ;' keeps its blank and builds nothing",
       File("NoSubjects = 1\n[Subject1]\nName = English\n[Section1]\nType = s\nSubject = 1\tEnglish\n"
            "[Section2]\nType = S ;comment\nSubject = 1\n"),
       "0S,101,,,,0,0,0,0", ""},
      {"'§±' in a text is a line break; ';' and '=' stay",
       File("[Section1]\nType = <\nText = one§±two; x = y\n"), "0<,0," + E("one\r\ntwo; x = y"), ""},
      {"no NoSubjects: every section gets subject id 0",
       File("[Subject1]\nName = English\n[Section1]\nType = S\nSubject = 1\nMinHeight = -4\tlines\n"),
       "0S,0,,,,-4,0,0,0", ""},
      {"comments, lines without '=', keys after a blank, CR line ends",
       File("; comment\rBorder = 1\r just words\r Name = ignored\r[Section1]\r;Type = F\rType = B\r"), "1B", ""},
      {"advanced: a Type that is no number is a Title; the first section without a Border takes the settings'",
       File("Advanced = 1\nBorder = 2\nNoSubjects = 1\n[Subject1]\nName = E\n[Section1]\nType = x\nSubject = 1\n"
            "[Section2]\nType = 7\n[Section3]\nType = 3\nBorder = 1\n[Section4]\nType = 13\n"),
       "0,2,101:7,0:3,1", ""},
      {"advanced: every type's fields",
       File("Advanced = 1\nNoSubjects = 1\n[Subject1]\nName = E\n"
            "[Section1]\nType = 1\n[Section2]\nType = 6\nBorder = 1\nText = T\nMinHeight = 1\nMaxHeight = 2\n"
            "MinWords = 3\nMaxWords = 4\nSubject = 1\n[Section3]\nType = 9\nBorder = 2\nText = P\nSubject = 1\n"
            "[Section4]\nType = 11\nBorder = 0\nHeight = 900\nText = A\n[Section5]\nType = 12\nBorder = 1\n"
            "Subject = 1\nHeight = 0\nGrid = G\nText = C\n"),
       "1:6,1,101,1,2," + E("T") + ",3,4:9,2," + E("P") + ",101:11,0,900," + E("A") + ":12,1,101,0," + E("G") + "," +
           E("C"),
       ""},
      {"a number beyond 32 bits refuses the file: not subject 1",
       File("NoSubjects = 1\n[Subject1]\nName = E\n[Section1]\nType = S\nSubject = 4294967297\n"), "",
       std::string(kNotLayoutFile)},
      {"a group's number beyond 32 bits", File("NoSubjects = 1\n[Subject4294967297]\nName = E\n[Section1]\nType = B\n"),
       "", std::string(kNotLayoutFile)},
      {"an advanced type beyond 32 bits", File("Advanced = 1\n[Section1]\nType = 4294967297\t; Header\n"), "",
       std::string(kNotLayoutFile)},
      {"a height below the int32 range", File("[Section1]\nType = F\nHeight = -2147483649\n"), "",
       std::string(kNotLayoutFile)},
      {"sections completed before the subject groups carry id 0",
       File("NoSubjects = 1\n[Section1]\nType = <\nSubject = 1\n[Section2]\nType = >\nSubject = 1\n"
            "[Subject1]\nName = E\n[Section3]\nType = S\nSubject = 1\n"),
       "0<,0:>,101:S,101,,,,0,0,0,0", ""},
  };
  for (const Case& c : cases) {
    const ReadLayout read = ReadLayoutDefinition(c.file, ByNumber);
    EXPECT_EQ(read.error, c.error) << c.what;
    EXPECT_EQ(read.sectionList, c.list) << c.what;
  }
}

// Matching may add subjects on the server: a file that is refused never
// gets that far, even when what refuses it comes after its subject groups.
TEST_F(LayoutFiles, TheSubjectsOfARefusedFileAreNeverMatched) {
  // The subject group comes first, so a reader that matched subjects as it met them would already
  // have called back before reaching the bad section.
  const std::string subjects = "NoSubjects = 1\n[Subject1]\nName = Astronomy\n";
  // The first file fails on a number too big for 32 bits, the second on a Type that yields no
  // section.
  for (const std::string& file : {File(subjects + "[Section1]\nType = S\nSubject = 1\nMaxWords = 99999999999\n"),
                                   File(subjects + "[Section1]\nType = *\n")}) {
    int matched = 0;
    // The callback only counts its calls and leaves the subjects alone.
    const ReadLayout read = ReadLayoutDefinition(file, [&](std::vector<LayoutFileSubject>&) { ++matched; });
    EXPECT_FALSE(read.error.empty()) << file;
    EXPECT_EQ(matched, 0) << file;
  }
}

TEST_F(LayoutFiles, SubjectGroupsTakeNameBankAndLanguageInAnyOrder) {
  std::vector<LayoutFileSubject> seen;
  // The callback's only job here is to copy the subjects out, as the result itself is checked for
  // nothing but its error.
  const ReadLayout read = ReadLayoutDefinition(
      File("NoSubjects = 3\n[Subject1]\nBank = Languages\nName = French\nCountry = France\n"
           "[Subject2]\nName = Art\nBank = \n[Subject3]\nName = PE\n[Section1]\nType = B\n"),
      [&](std::vector<LayoutFileSubject>& subjects) { seen = subjects; });
  ASSERT_TRUE(read.error.empty());
  // This must stop the test on failure, since the elements are indexed directly below.
  ASSERT_EQ(seen.size(), 3u);
  // Bank stood before Name in the file, and the later Name must not replace it.
  EXPECT_EQ(seen[0].bank, "Languages");
  // No language key is in the group; the reader fills the value in from what the group does give.
  EXPECT_EQ(seen[0].language, "French");
  EXPECT_EQ(seen[0].country, "France");
  EXPECT_EQ(seen[1].bank, "");  // an empty Bank after the Name empties it
  // Without a Bank line the name serves as the bank.
  EXPECT_EQ(seen[2].bank, "PE");
}

TEST_F(LayoutFiles, SubjectsMatchByNameAndBankIncludingHiddenOnes) {
  AddSubject(-3, "English", "English");
  AddSubject(7, "!Drama", "Arts");
  AddSubject(8, "Drama", "Theatre");
  // Blanks and case are ignored on both name and bank. Ids can be negative, so only 0 means that
  // nothing matched.
  EXPECT_EQ(MatchLayoutSubject({" english ", "ENGLISH", "", ""}), -3);
  // The leading '!' of a hidden subject is left out of the comparison, and the bank decides
  // between the two Dramas.
  EXPECT_EQ(MatchLayoutSubject({"Drama", "arts", "", ""}), 7);
  EXPECT_EQ(MatchLayoutSubject({"Drama", "Theatre", "", ""}), 8);
  // A matching name alone is not enough.
  EXPECT_EQ(MatchLayoutSubject({"Drama", "Music", "", ""}), 0);
}

TEST_F(LayoutFiles, TheWriterKeepsTheFormatAndEveryValueOnItsLine) {
  // The order matters: the expected file lists its subject groups in the order of this list, not
  // in the order of their numbers.
  AddSubject(4, "Maths", "Mathematics");
  AddSubject(3, "!English", "English");
  AddSubject(9, "French", "languages", "French", "France");
  core::LayoutRecord layout;
  // The line break must not reach the file as such, or the rest of the name would be read as a
  // second Name key.
  layout.name = "!Old\r\nName = injected";
  layout.sectionlist = "5F," + E("logo c,300") + ",0,1:*S,4,,,,0,0,0,0:S,3,," + E(" starts; with = blank") +
                       ",,0,-3,0,90:X:G,4,,0,:<,9," + E("a\r\nb") + ":B";
  const std::string file = WriteLayoutDefinition(layout);
  // Subjects are numbered by first use in the sections that are switched on: English 1, Maths 2,
  // French 3. A Bank line appears only where the bank differs from the name, so English has none.
  // The last text literal is split before "b" because b is a hex digit and would be taken into the
  // \xB1 escape.
  const std::string expected =
      "\xEF\xBB\xBF\r\n[Settings]\r\nAdvanced = 0\r\nOrientation = 0\r\nName = !Old\xC2\xA7\xC2\xB1Name = injected\r\n"
      "NoSubjects = 3\r\nNoSections = 6\r\nBorder = 5\t; Unknown!\r\n"
      "\r\n[Subject2]\r\nName = Maths\r\nBank = Mathematics\r\n"
      "\r\n[Subject1]\r\nName = English\r\n"
      "\r\n[Subject3]\r\nName = French\r\nBank = languages\r\nCountry = France\r\n"
      "\r\n[Section1]\r\nType = F\t; Front Page\r\nText = logo c,300\r\nBreak = 1\r\n"
      "\r\n[Section2]\r\nType = S\t; Subject\r\nText =  starts; with = blank\r\nMaxHeight = -3\r\nMaxWords = 90\r\n"
      "Subject = 1\t; * !English\r\n"
      "\r\n[Section4]\r\nType = G\t; Grid\r\nHeight = 0\r\nSubject = 2\t; * Maths\r\n"
      "\r\n[Section5]\r\nType = <\t; Pre Text\r\nText = a\xC2\xA7\xC2\xB1" "b\r\nSubject = 3\t; * French\r\n"
      "\r\n[Section6]\r\nType = B\t; Break\r\n";
  EXPECT_EQ(file, expected);

  // Read back: the unknown border, the texts and the subjects as written.
  const ReadLayout read = ReadLayoutDefinition(file, [](std::vector<LayoutFileSubject>& s) {
    // The file says "English" while the list has "!English"; matching past the mark brings back id
    // 3.
    for (LayoutFileSubject& subject : s) subject.id = MatchLayoutSubject(subject);
  });
  // The line break mark is turned back in section texts, but in the name it stays as written.
  EXPECT_EQ(read.name, "!Old\xC2\xA7\xC2\xB1Name = injected");
  // The switched-off section and "X" are gone for good, and G has lost its empty last field. The
  // rest comes back unchanged.
  EXPECT_EQ(read.sectionList, "5F," + E("logo c,300") + ",0,1:S,3,," + E(" starts; with = blank") + ",,0,-3,0,90:G,4,,0:<,9," +
                                  E("a\r\nb") + ":B");
}

TEST_F(LayoutFiles, AnAdvancedLayoutWritesItsTypesAndBorders) {
  AddSubject(5, "Science", "Science");
  core::LayoutRecord layout;
  layout.advanced = 1;
  layout.orientation = 1;
  layout.name = "Tracker";
  // This list has no border digit in front: the leading "1" is a whole section of type 1.
  layout.sectionlist = "1:11,0,0," + E("box 1,2") + ":3,1:0,2,5:6,1,5,0,0,,0,0:12,1,5,0,,:7,1:2:14";
  const std::string file = WriteLayoutDefinition(layout);
  // A zero height is left out for type 11, whereas the type 12 section checked below does write
  // Height = 0.
  EXPECT_NE(file.find("[Section2]\r\nType = 11\t; Custom Surface\r\nBorder = 0\t; None\r\nText = box 1,2\r\n\r\n"),
            std::string::npos);
  // Type 2 gets no Border line. Type 14 is exported with an unknown label, and the reader drops it
  // again.
  EXPECT_NE(file.find("[Section8]\r\nType = 2\t; Footer\r\n\r\n[Section9]\r\nType = 14\t; Unknown!\r\n"),
            std::string::npos);
  EXPECT_NE(file.find("Type = 12\t; Grid\r\nBorder = 1\t; Square\r\nHeight = 0\r\nSubject = 1\t; * Science"),
            std::string::npos);
  EXPECT_EQ(file.find("Border = 1\t; Square\r\n\r\n[Subject1]"), std::string::npos);  // no Border in Settings
  // Every section with a subject uses id 5, so the file holds one subject group and s[0] is all
  // there is to set.
  const ReadLayout read = ReadLayoutDefinition(file, [](std::vector<LayoutFileSubject>& s) { s[0].id = 5; });
  // Type 14 is missing here, and the two empty fields at the end of type 12 are not rebuilt.
  EXPECT_EQ(read.sectionList, "1:11,0,0," + E("box 1,2") + ":3,1:0,2,5:6,1,5,0,0,,0,0:12,1,5,0:7,1:2");
  EXPECT_EQ(read.orientation, 1);
}

TEST_F(LayoutFiles, AllSwitchedOffExportsNoSectionsAndDoesNotImport) {
  core::LayoutRecord layout;
  layout.name = "Off";
  // The border digit comes before the '*' that switches off the first section.
  layout.sectionlist = "1*F,,2500,1:*B";
  const std::string file = WriteLayoutDefinition(layout);
  EXPECT_NE(file.find("NoSubjects = 0\r\nNoSections = 0\r\n"), std::string::npos);
  // The number is left out of the search, so a section group of whatever number would be found.
  EXPECT_EQ(file.find("[Section"), std::string::npos);
  EXPECT_EQ(ReadLayoutDefinition(file, ByNumber).error, kNoSectionsToImport);
}

TEST_F(LayoutFiles, FilesThatCannotBeImportedSayWhy) {
  // The process id keeps test runs at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("pfl-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "empty.pfl").close();
  std::ofstream(folder / "big.pfl").close();
  // Resizing gives the file its length without writing the content, one byte past the largest size
  // allowed.
  std::filesystem::resize_file(folder / "big.pfl", kMaxLayoutFileSize + 1);
  // The unnamed stream is destroyed at the end of the statement, so the text is on file before it
  // is loaded.
  std::ofstream(folder / "notes.pfl") << "no groups at all";
  EXPECT_EQ(LoadLayoutFileForImport(folder / "missing.pfl", "a", "u", "p"), kCannotOpenFile);
  EXPECT_EQ(LoadLayoutFileForImport(folder / "empty.pfl", "a", "u", "p"), kFileEmpty);
  EXPECT_EQ(LoadLayoutFileForImport(folder / "big.pfl", "a", "u", "p"), kFileTooBig);
  EXPECT_EQ(LoadLayoutFileForImport(folder / "notes.pfl", "a", "u", "p"), kNotLayoutFile);
  std::filesystem::remove_all(folder);
}

TEST_F(LayoutFiles, EveryPredefinedLayoutExportsAndReimportsToTheSameLayout) {
  // Each pair holds the expected advanced flag and orientation, so {1, 1} is an advanced layout in
  // landscape.
  const std::map<std::string, std::pair<int, int>> predefined = {
      {"alt EYFS", {1, 0}},        {"alt KS2", {1, 0}}, {"EYFS", {0, 0}},
      {"EYFS with Separate Tables", {1, 0}}, {"EYFS with Tables", {1, 0}}, {"KS1", {0, 0}},
      {"KS1 with Tables", {1, 0}}, {"KS2", {0, 0}},     {"KS2 Booklet", {1, 1}},
      {"Welsh Foundation", {0, 0}}, {"Welsh KS2", {0, 0}}};
  for (const auto& [name, kind] : predefined) {
    const auto bytes = core::LoadPackEntry(core::ProgramResourceStore(), "Layouts\\" + name + ".pfl");
    // The bytes are dereferenced next, so a missing entry has to end the test.
    ASSERT_TRUE(bytes) << name;
    const std::string text(bytes->begin(), bytes->end());
    // Ids start at 200 again for each layout, so subjects left from the one before could match by
    // name and bring back a wrong id.
    core::SubjectList.Clear();
    // The importing school gets each subject of the file as its own.
    const ReadLayout first = ReadLayoutDefinition(text, [](std::vector<LayoutFileSubject>& subjects) {
      for (std::size_t i = 0; i < subjects.size(); ++i) {
        // The id is set before the subject is added, so that the list holds the very id the
        // section list will carry and the second reading can find it again.
        subjects[i].id = 200 + static_cast<std::int32_t>(i);
        AddSubject(subjects[i].id, subjects[i].name, subjects[i].bank);
      }
    });
    ASSERT_TRUE(first.error.empty()) << name << ": " << first.error;
    EXPECT_EQ(first.name, name);
    EXPECT_EQ(first.advanced, kind.first) << name;
    EXPECT_EQ(first.orientation, kind.second) << name;

    core::LayoutRecord layout{.id = 1, .name = first.name, .orientation = first.orientation,
                              .sectionlist = first.sectionList, .updated_on = {}, .advanced = first.advanced,
                              .created_on = {}};
    // Two readings are compared, not the file texts, so remarks and spacing may differ. A subject
    // whose name or bank was lost on the way would match nothing, get id 0 and show up in the
    // list.
    const ReadLayout again = ReadLayoutDefinition(WriteLayoutDefinition(layout), [](std::vector<LayoutFileSubject>& s) {
      for (LayoutFileSubject& subject : s) subject.id = MatchLayoutSubject(subject);
    });
    EXPECT_EQ(again.sectionList, first.sectionList) << name;
    EXPECT_EQ(again.advanced, first.advanced) << name;
    EXPECT_EQ(again.orientation, first.orientation) << name;
  }
}

}  // namespace
}  // namespace layouts
