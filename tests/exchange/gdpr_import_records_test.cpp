// What the GDPR import reads from a data file before sending anything: the
// records decoded with the file's key, the subject and layout rules, the
// id maps.
#include "exchange/gdpr_import_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/server_value.h"

namespace {

using exchange::ImportIdMap;
using nlohmann::json;

TEST(GdprImportSubjects, NamesAndBanksFollowTheImportsRules) {
  struct Case {
    const char* name;
    const char* bank;
    const char* wantName;
    const char* wantBankText;
  };
  const Case cases[] = {
      {"; grid Science", "Science", "Grid Science", "Science"},
      {";GRIDmaths", "", "Gridmaths", ""},
      {"P.E.", "PE", "Physical Education", "PE"},
      {"r.e", "Religious Education and Philosophy", "Religious Education", "Religious Education"},
      {"D.T.", "", "Design Technology", ""},
      {"French", "languages,French,France", "French", "languages,French,France"},
      {"Welsh", "LANGUAGES", "Welsh", "LANGUAGES,English,United Kingdom"},
      {"Art & Design", "Art", "Art and Design", ""},
      {"Acknowledgement slip", "Pastoral", "Acknowledgement/Return Slip", ""},
      {"Humanities KS3", "Humanities", "Humanities", ""},
      {"History", "  History ", "History", "History"},
  };
  for (const Case& c : cases) {
    const exchange::ImportSubject s = exchange::NormaliseImportSubject(c.name, c.bank, 4, 0);
    EXPECT_EQ(s.record.name, c.wantName) << c.name;
    EXPECT_EQ(exchange::ImportSubjectBankText(s.record), c.wantBankText) << c.name;
  }
}

TEST(GdprImportLayouts, SubjectIdsInSectionListsAreRewrittenAndUnknownOnesBecomeZero) {
  ImportIdMap subjects;
  subjects.Set(1, 501);
  subjects.Set(6, 506);
  subjects.Set(-3, -3);
  struct Case {
    const char* list;
    int advanced;
    const char* want;
    std::vector<std::string> unmapped;
  };
  const Case cases[] = {
      {"1F,,2500,1:s,1,,,,0,0,0,0: *S,6,a,b,c,d,e,f,g:G,1,x,y,z:<,0,t:B:", 0,
       "1F,,2500,1:S,501,,,,0,0,0,0:*S,506,a,b,c,d,e,f,g:G,501,x,y,z:<,0,t:B", {}},
      {"2S,99,,,,0,0,0,0:S,-3,,,,0,0,0,0", 0, "2S,0,,,,0,0,0,0:S,-3,,,,0,0,0,0", {"99"}},
      {"0,t,1:5,h,6:6,r,1,a,b,c,d,e:9,p,q,6:10,p,q,1:12,g,6,x,y,z:7,1:3", 1,
       "0,t,501:5,h,506:6,r,501,a,b,c,d,e:9,p,q,506:10,p,q,501:12,g,506,x,y,z:7,1:3", {}},
      {"*6,r,1", 1, "*6,r,501,,,,,", {}},
      {"12,g, 6,x,y,z", 1, "12,g,0,x,y,z", {" 6"}},  // a field with a blank is not an id
      // A normal list with a border digit other than 0 or 1 that an advanced
      // flag of 98 or more made advanced: sections without a number stay whole.
      {"2F,,1200,0:S,1,,,,-6,0,0,120:B:6,r,1", 1, "2F,,1200,0:S,1,,,,-6,0,0,120:B:6,r,501,,,,,", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> unmapped;
    EXPECT_EQ(exchange::RewriteSectionList(c.list, c.advanced, subjects, &unmapped), c.want) << c.list;
    EXPECT_EQ(unmapped, c.unmapped) << c.list;
  }
}

TEST(GdprImportMaps, AnIdNotImportedHasNoNewId) {
  ImportIdMap map;
  map.Set(12, 512);
  EXPECT_EQ(map.Find(12), 512);
  EXPECT_EQ(map.Find("12"), 512);
  EXPECT_FALSE(map.Find("12 "));
  EXPECT_FALSE(map.Find(13));
  EXPECT_EQ(map.Size(), 1u);  // looking up adds nothing
}

TEST(GdprImportUsers, EncipheredValuesReadWithTheKeyOfTheFilesName) {
  core::SetServerEncryption(true);
  core::SetAccountKey("brookfield");
  const std::string fullname = core::EncodeServerValue("Patricia Morgan, head teacher", true);
  ASSERT_EQ(fullname.front(), '~');
  core::ClearValueKeys();
  core::SetImportKey("  Brookfield ");
  const json root = {{"status", "ok"},
                     {"USERS",
                      {{{"id", "2"}, {"login", "pmorgan"}, {"FullName", fullname}, {"access", "*|8B"},
                        {"weblastlogin", "2023-12-31 10:00:00"}},
                       {{"id", 3}, {"login", "dokafor"}, {"access", "7A"}, {"weblastlogin", "2024-05-01 09:00:00"}},
                       {{"id", 4}, {"login", "nobody"}, {"weblastlogin", ""}},
                       "not a user"}}};
  std::vector<core::UserRecord> users = exchange::ReadImportUsers(root);
  core::ClearValueKeys();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].fullname, "Patricia Morgan, head teacher");
  EXPECT_EQ(users[0].access, "*");
  EXPECT_EQ(users[0].pastAccess, "8B");
  EXPECT_EQ(users[1].pastAccess, "*");
  exchange::SortByLastLogin(users);
  EXPECT_EQ(users[0].login, "dokafor");
  EXPECT_EQ(users[1].login, "pmorgan");
  EXPECT_EQ(users[2].login, "nobody");
}

TEST(GdprImportStudents, GenderOutsideItsRangeIsOneAndTheSortTextIsKnownAsAndSurname) {
  const json root = {{"students",
                      {{{"id", 1}, {"upn", " K1 "}, {"knownas", core::EncodeServerValue("Sam")},
                        {"surname", core::EncodeServerValue("Young")}, {"gender", 3}},
                       {{"id", 2}, {"knownas", core::EncodeServerValue("amy")},
                        {"surname", core::EncodeServerValue("Zed")}, {"gender", "2"}}}}};
  std::vector<core::StudentRecord> students = exchange::ReadImportStudents(root);
  ASSERT_EQ(students.size(), 2u);
  EXPECT_EQ(students[0].upn, "K1");
  EXPECT_EQ(exchange::ReadImportStudents(json{{"students", {{{"upn", "\tK1\xC2\xA0"}}}}})[0].upn, "K1");
  EXPECT_EQ(students[0].gender, 1);
  EXPECT_EQ(students[1].gender, 2);
  exchange::SortByKnownName(students);
  EXPECT_EQ(students[0].sortKey, "Sam Young");  // letter case counts: "S" before "a"
}

// The account's pupil for each pupil of the file: only where the UPN and
// the person agree, never where the file gives the UPN to two pupils, never
// where a UPN (or its absence) would move one child onto another.
TEST(GdprImportStudents, APupilIsMatchedOnlyWhereTheUpnAndThePersonAgree) {
  using Kind = exchange::StudentMatch::Kind;
  const auto pupil = [](std::int32_t id, const char* upn, const char* knownas, const char* surname,
                        core::DateValue dob = 0) {
    core::StudentRecord s;
    s.id = id;
    s.upn = upn;
    s.knownas = s.forename = knownas;
    s.surname = surname;
    s.dob = dob;
    return s;
  };
  struct Want {
    Kind kind;
    std::int32_t account;  // the account pupil named, 0 for none
    bool accountHolds;
  };
  struct Case {
    const char* what;
    std::vector<core::StudentRecord> file, account;
    std::vector<Want> want;  // one for each pupil of the file
  };
  const Case cases[] = {
      {"the same names, or the date of birth with the forename: the same pupil (married, renamed)",
       {pupil(1, "K1", "Amelia", "Hartley-Moss", 100), pupil(2, "K2", "Bo", "Ng")},
       {pupil(501, "K1", "Amelia", "Hartley", 100), pupil(502, "K2", "BO", " Ng")},
       {{Kind::kFound, 501, true}, {Kind::kFound, 502, true}}},
      {"one name without the date of birth is not enough; no date agrees with no date; another forename "
       "with the surname and date of birth is another child",
       {pupil(1, "K1", "Amy", "Lee", 100), pupil(2, "K2", "Tom", "Ng"), pupil(3, "K3", "Cy", "Ash", 300)},
       {pupil(501, "K1", "Amy", "Lee-Smith", 200), pupil(502, "K2", "Sam", "Ng"),
        pupil(503, "K3", "Cyrus", "Ash", 300)},
       {{Kind::kOthersUpn, 501, true}, {Kind::kOthersUpn, 502, true}, {Kind::kOthersUpn, 503, true}}},
      {"letter case and blanks of every kind at the ends do not count",
       {pupil(1, "k1\xC2\xA0", "Amy", "Lee"), pupil(2, "\xE2\x80\x83K2", "Bo", "Ng")},
       {pupil(501, " K1\t", "Amy", "Lee"), pupil(502, "k2\r\n", "Bo", "Ng")},
       {{Kind::kFound, 501, true}, {Kind::kFound, 502, true}}},
      {"a UPN not in the account: a new pupil", {pupil(1, "K9", "Amy", "Lee")}, {pupil(501, "K1", "Bo", "Ng")},
       {{Kind::kNone, 0, false}}},
      {"a UPN not in the account for a pupil it holds under another (names and date of birth): left out",
       {pupil(1, "K 1", "Amy", "Lee", 100), pupil(2, "K8", "Bo", "Ng", 200)},
       {pupil(501, "K1", "Amy", "Lee", 100), pupil(502, "K2", "Bo", "Ng", 300)},
       {{Kind::kUpnChanged, 501, true}, {Kind::kNone, 0, false}}},
      {"two UPNs swapped: both left out, each for the other's UPN",
       {pupil(1, "K5", "Amelia", "Hartley", 100), pupil(15, "K1", "Arjun", "Mehta", 200)},
       {pupil(501, "K1", "Amelia", "Hartley", 100), pupil(515, "K5", "Arjun", "Mehta", 200)},
       {{Kind::kOthersUpn, 515, true}, {Kind::kOthersUpn, 501, true}}},
      {"another's UPN, the other not in the file: left out", {pupil(1, "K5", "Amelia", "Hartley", 100)},
       {pupil(501, "K1", "Amelia", "Hartley", 100), pupil(515, "K5", "Arjun", "Mehta", 200)},
       {{Kind::kOthersUpn, 515, true}}},
      {"another's UPN, the other with a new one: both left out",
       {pupil(1, "K5", "Amelia", "Hartley", 100), pupil(15, "K9", "Arjun", "Mehta", 200)},
       {pupil(501, "K1", "Amelia", "Hartley", 100), pupil(515, "K5", "Arjun", "Mehta", 200)},
       {{Kind::kOthersUpn, 515, true}, {Kind::kUpnMoved, 515, true}}},
      {"a chain of three: each left out",
       {pupil(1, "K2", "Amy", "Lee", 100), pupil(2, "K3", "Bo", "Ng", 200), pupil(3, "K9", "Cy", "Ash", 300)},
       {pupil(501, "K1", "Amy", "Lee", 100), pupil(502, "K2", "Bo", "Ng", 200), pupil(503, "K3", "Cy", "Ash", 300)},
       {{Kind::kOthersUpn, 502, true}, {Kind::kOthersUpn, 503, true}, {Kind::kUpnMoved, 503, true}}},
      {"one pupil given another's UPN, the other keeping it: neither matched",
       {pupil(1, "K5", "Amelia", "Hartley"), pupil(15, "K5", "Arjun", "Mehta")},
       {pupil(501, "K1", "Amelia", "Hartley"), pupil(515, "K5", "Arjun", "Mehta")},
       {{Kind::kUpnTwiceInFile, 0, true}, {Kind::kUpnTwiceInFile, 0, true}}},
      {"the file's one UPN twice, once with a no-break space, not in the account",
       {pupil(1, "K5", "Amelia", "Hartley"), pupil(2, "k5\xC2\xA0", "Ollie", "Nwosu"), pupil(3, "K6", "Isla", "K")},
       {pupil(506, "K6", "Isla", "K")},
       {{Kind::kUpnTwiceInFile, 0, false}, {Kind::kUpnTwiceInFile, 0, false}, {Kind::kFound, 506, true}}},
      {"the account's one UPN twice: the one of the same person",
       {pupil(1, "K1", "Amy", "Lee")}, {pupil(501, "K1", "Bo", "Ng"), pupil(502, "k1", "AMY", " Lee")},
       {{Kind::kFound, 502, true}}},
      {"the account's one UPN twice, neither the person", {pupil(1, "K1", "Amy", "Lee")},
       {pupil(501, "K1", "Bo", "Ng"), pupil(502, "K1", "Cy", "Ng")}, {{Kind::kUpnTwiceInAccount, 0, true}}},
      {"the account's one UPN twice, both the person", {pupil(1, "K1", "Amy", "Lee")},
       {pupil(501, "K1", "Amy", "Lee"), pupil(502, "K1", "Amy", "Lee")}, {{Kind::kUpnTwiceInAccount, 0, true}}},
      {"without UPN: the names and date of birth among all the account's pupils",
       {pupil(1, "", "Amy", "Lee", 100), pupil(2, "", "Amy", "Lee", 200), pupil(3, "\t", "Bo", "Ng", 300)},
       {pupil(500, "K1", "Amy", "Lee", 200), pupil(501, "\t", "amy", "LEE", 100), pupil(502, "K2", "Bo", "Ng", 300)},
       {{Kind::kFound, 501, true}, {Kind::kFound, 500, true}, {Kind::kFound, 502, true}}},
      {"without UPN, none of the names and date of birth: a new pupil", {pupil(1, "", "Amy", "Lee", 100)},
       {pupil(501, "K1", "Amy", "Lee", 200)}, {{Kind::kNone, 0, false}}},
      {"without UPN, the pupil whose UPN the file gives another: left out",
       {pupil(1, "", "Amy", "Lee", 100), pupil(2, "K1", "Bo", "Ng", 200)},
       {pupil(501, "K1", "Amy", "Lee", 100), pupil(502, "K2", "Bo", "Ng", 200)},
       {{Kind::kUpnMoved, 501, true}, {Kind::kOthersUpn, 501, true}}},
      {"without UPN, two of the names and date of birth", {pupil(1, "", "Amy", "Lee", 100)},
       {pupil(501, "K1", "Amy", "Lee", 100), pupil(502, "K2", "Amy", "Lee", 100)},
       {{Kind::kNamesTwiceInAccount, 0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange::ImportStudentMatcher matcher(c.file);
    matcher.SetAccount(c.account);
    ASSERT_EQ(c.want.size(), c.file.size());
    for (std::size_t i = 0; i < c.file.size(); ++i) {
      const exchange::StudentMatch match = matcher.Match(c.file[i]);
      EXPECT_EQ(match.kind, c.want[i].kind) << i;
      EXPECT_EQ(match.account != nullptr ? match.account->id : 0, c.want[i].account) << i;
      EXPECT_EQ(match.accountHolds, c.want[i].accountHolds) << i;
    }
  }
}

// Children of one family share a surname: twins their date of birth too,
// brother and sister at times the name they are known by. Neither is taken
// for the other when the file gives one of them the other's UPN.
TEST(GdprImportStudents, ChildrenOfOneFamilyAreNotTakenForEachOtherByASwappedUpn) {
  using Kind = exchange::StudentMatch::Kind;
  const auto pupil = [](std::int32_t id, const char* upn, const char* forename, const char* knownas,
                        core::DateValue dob) {
    core::StudentRecord s;
    s.id = id;
    s.upn = upn;
    s.forename = forename;
    s.knownas = knownas;
    s.surname = "Lee";
    s.dob = dob;
    return s;
  };
  struct Case {
    const char* what;
    std::vector<core::StudentRecord> file, account;
  };
  const Case cases[] = {
      {"twins' UPNs swapped",
       {pupil(1, "K2", "Tom", "Tom", 100), pupil(2, "K1", "Sam", "Sam", 100)},
       {pupil(501, "K1", "Tom", "Tom", 100), pupil(502, "K2", "Sam", "Sam", 100)}},
      {"one twin given the other's UPN, the other not in the file",
       {pupil(1, "K2", "Tom", "Tom", 100)},
       {pupil(501, "K1", "Tom", "Tom", 100), pupil(502, "K2", "Sam", "Sam", 100)}},
      {"brother and sister, both known as Alex, their UPNs swapped",
       {pupil(1, "K2", "Alexander", "Alex", 100), pupil(2, "K1", "Alexandra", "Alex", 300)},
       {pupil(501, "K1", "Alexander", "Alex", 100), pupil(502, "K2", "Alexandra", "Alex", 300)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange::ImportStudentMatcher matcher(c.file);
    matcher.SetAccount(c.account);
    for (const core::StudentRecord& file : c.file) {
      const exchange::StudentMatch match = matcher.Match(file);
      const bool takenForAnother = match.kind == Kind::kFound && match.account != nullptr &&
                                   match.account->forename != file.forename;
      EXPECT_FALSE(takenForAnother) << file.forename << " matched to "
                                    << (match.account != nullptr ? match.account->forename : "");
    }
  }
}

// The person rule itself: the legal forename with the surname or the date
// of birth; the known-as name only where a forename is missing.
TEST(GdprImportStudents, SamePersonTakesTheForenameWithTheSurnameOrTheDateOfBirth) {
  const auto pupil = [](const char* forename, const char* knownas, const char* surname, core::DateValue dob) {
    core::StudentRecord s;
    s.forename = forename;
    s.knownas = knownas;
    s.surname = surname;
    s.dob = dob;
    return s;
  };
  struct Case {
    const char* what;
    core::StudentRecord a, b;
    bool same;
  };
  const Case cases[] = {
      {"the same names, another date of birth", pupil("Amy", "Amy", "Lee", 100), pupil("Amy", "Amy", "Lee", 200),
       true},
      {"the same names, no date of birth", pupil("Amy", "Amy", "Lee", 0), pupil("Amy", "Amy", "Lee", 0), true},
      {"another surname, the same forename and date of birth", pupil("Amelia", "Amelia", "Hartley-Moss", 100),
       pupil("Amelia", "Amelia", "Hartley", 100), true},
      {"another surname, no date of birth", pupil("Amy", "Amy", "Lee", 0), pupil("Amy", "Amy", "Lee-Smith", 0),
       false},
      {"twins: another forename, the same surname and date of birth", pupil("Tom", "Tom", "Lee", 100),
       pupil("Sam", "Sam", "Lee", 100), false},
      {"letter case and blanks of every kind at the ends", pupil("AMY\xC2\xA0", "", "\tlee", 100),
       pupil(" amy", "", "LEE\xE2\x80\x83", 200), true},
      {"a forename written with an accent is another forename", pupil("Zo\xC3\xAB", "Zoe", "Lee", 100),
       pupil("Zoe", "Zoe", "Lee", 100), false},
      {"a surname written with an accent, the forename and date of birth the same",
       pupil("Maya", "Maya", "Szab\xC3\xB3", 100), pupil("Maya", "Maya", "Szabo", 100), true},
      {"known by one name, the forenames differ", pupil("Alexander", "Alex", "Lee", 100),
       pupil("Alexandra", "Alex", "Lee", 100), false},
      {"the same forename, known by other names", pupil("Oliver", "Ollie", "Nwosu", 0),
       pupil("Oliver", "Olly", "Nwosu", 0), true},
      {"one forename missing: the known-as names", pupil("", "Alex", "Lee", 0), pupil("Alexander", "Alex", "Lee", 0),
       true},
      {"one forename missing, another known-as name", pupil("", "Sandy", "Lee", 100),
       pupil("Alexander", "Alex", "Lee", 100), false},
      {"no forename nor known-as name", pupil("", "", "Lee", 100), pupil("", "", "Lee", 100), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(exchange::SamePerson(c.a, c.b), c.same);
    EXPECT_EQ(exchange::SamePerson(c.b, c.a), c.same);
  }
}

TEST(GdprImportTexts, AReportTextFileGivesItsIdsAsWrittenAndItsTextsDecoded) {
  const std::string file = "[x]\r\nreport = 2\r\nDocument = 31\r\nStudent = 1\r\nSubject = -3\r\nState = 2\r\n"
                           "Assesstext = " + core::EncodeServerValue("Good") + "\r\nWords = 3\r\nBody = " +
                           core::EncodeServerValue("Reads [?well] daily.") + "\r\nGrade = " +
                           core::EncodeServerValue("B") + "\r\nScaler = 4";
  const exchange::ImportParagraph p = exchange::ReadImportParagraph(file);
  EXPECT_EQ(p.report, "2");
  EXPECT_EQ(p.document, "31");
  EXPECT_EQ(p.subject, "-3");
  EXPECT_EQ(p.state, 2);
  EXPECT_EQ(p.assesstext, "Good");
  EXPECT_EQ(p.body, "Reads well daily.");
  EXPECT_EQ(p.grade, "B");
  EXPECT_EQ(p.scaler, 4);  // the last line, without its line end
}

}  // namespace
