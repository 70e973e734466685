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

// A leading ";" marker is dropped and "grid" gets a capital, dotted short names are written out
// whatever their letter case or last dot, and blanks around a bank are trimmed. A bank of
// "LANGUAGES" alone is completed with English and United Kingdom, while one that already names its
// language stays as it is. Some names, such as "Humanities KS3", are replaced and lose their bank.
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
  // The new ids are far from the old ones, so a rewritten field is easy to tell from one left
  // alone. The negative id -3 maps to itself, which keeps it from being counted as unknown.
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
  // Which field holds the subject depends on the section. In a normal list it is the second field
  // of the S and G sections; in an advanced list it is the third field for 0, 5, 6 and 12 and the
  // fourth for 9 and 10, while 7 and 3 hold none. Rewriting also tidies: "s" becomes "S", the
  // blank before "*S" and the last ":" go, and "*6,r,1" is filled up with commas to eight fields.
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
    // Each case starts with an empty list, so the ids reported belong to that case alone. They are
    // reported as written, including the blank in " 6".
    std::vector<std::string> unmapped;
    EXPECT_EQ(exchange::RewriteSectionList(c.list, c.advanced, subjects, &unmapped), c.want) << c.list;
    EXPECT_EQ(unmapped, c.unmapped) << c.list;
  }
}

// Both a number and its text find the new id, but the text must be the bare number: "12 " finds
// nothing.
TEST(GdprImportMaps, AnIdNotImportedHasNoNewId) {
  ImportIdMap map;
  map.Set(12, 512);
  EXPECT_EQ(map.Find(12), 512);
  EXPECT_EQ(map.Find("12"), 512);
  EXPECT_FALSE(map.Find("12 "));
  EXPECT_FALSE(map.Find(13));
  EXPECT_EQ(map.Size(), 1u);  // looking up adds nothing
}

// The name is enciphered with the account's key and read back with the import key alone. The two
// are given as "brookfield" and "  Brookfield ", so blanks at the ends and letter case must not
// change the key.
TEST(GdprImportUsers, EncipheredValuesReadWithTheKeyOfTheFilesName) {
  core::SetServerEncryption(true);
  core::SetAccountKey("brookfield");
  const std::string fullname = core::EncodeServerValue("Patricia Morgan, head teacher", true);
  // The leading "~" shows that the value really was enciphered; with plain text the decoding below
  // would prove nothing.
  ASSERT_EQ(fullname.front(), '~');
  // Without this the account's key would still be set and could decode the name in place of the
  // import key.
  core::ClearValueKeys();
  core::SetImportKey("  Brookfield ");
  // The list and its members are named in mixed letter case, ids come as text and as numbers, and
  // the last element is no object and is skipped.
  const json root = {{"status", "ok"},
                     {"USERS",
                      {{{"id", "2"}, {"login", "pmorgan"}, {"FullName", fullname}, {"access", "*|8B"},
                        {"weblastlogin", "2023-12-31 10:00:00"}},
                       {{"id", 3}, {"login", "dokafor"}, {"access", "7A"}, {"weblastlogin", "2024-05-01 09:00:00"}},
                       {{"id", 4}, {"login", "nobody"}, {"weblastlogin", ""}},
                       "not a user"}}};
  std::vector<core::UserRecord> users = exchange::ReadImportUsers(root);
  // The keys are shared state, so they are cleared before the first ASSERT, which could leave the
  // test early. The records already hold decoded text and need them no more.
  core::ClearValueKeys();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].fullname, "Patricia Morgan, head teacher");
  // The access text is split at "|": "*|8B" gives "*" now and "8B" for the past. A text without a
  // bar, such as "7A", gives "*" as past access.
  EXPECT_EQ(users[0].access, "*");
  EXPECT_EQ(users[0].pastAccess, "8B");
  EXPECT_EQ(users[1].pastAccess, "*");
  // The latest login comes first, so 2024-05-01 stands before 2023-12-31, and a user who has no
  // login time comes last.
  exchange::SortByLastLogin(users);
  EXPECT_EQ(users[0].login, "dokafor");
  EXPECT_EQ(users[1].login, "pmorgan");
  EXPECT_EQ(users[2].login, "nobody");
}

// A gender of 3 becomes 1, while "2" is accepted although it is text.
TEST(GdprImportStudents, GenderOutsideItsRangeIsOneAndTheSortTextIsKnownAsAndSurname) {
  const json root = {{"students",
                      {{{"id", 1}, {"upn", " K1 "}, {"knownas", core::EncodeServerValue("Sam")},
                        {"surname", core::EncodeServerValue("Young")}, {"gender", 3}},
                       {{"id", 2}, {"knownas", core::EncodeServerValue("amy")},
                        {"surname", core::EncodeServerValue("Zed")}, {"gender", "2"}}}}};
  std::vector<core::StudentRecord> students = exchange::ReadImportStudents(root);
  ASSERT_EQ(students.size(), 2u);
  EXPECT_EQ(students[0].upn, "K1");
  // Trimming a UPN also removes a tab and the no-break space, which is the two bytes C2 A0 in
  // UTF-8.
  EXPECT_EQ(exchange::ReadImportStudents(json{{"students", {{{"upn", "\tK1\xC2\xA0"}}}}})[0].upn, "K1");
  EXPECT_EQ(students[0].gender, 1);
  EXPECT_EQ(students[1].gender, 2);
  exchange::SortByKnownName(students);
  EXPECT_EQ(students[0].sortKey, "Sam Young");  // letter case counts: "S" before "a"
}

// The matcher gives the account's pupils of the assignment (core/pupil_identity.h)
// by address, and after sending finds the pupil a change went to by its id
// and an added pupil among the new ones by the person.
TEST(GdprImportStudents, TheMatcherNamesTheAccountsPupilsAndFindsWhatWasSent) {
  using Kind = exchange::StudentMatch::Kind;
  const auto pupil = [](std::int32_t id, const char* upn, const char* name, const char* surname,
                        core::DateValue dob) {
    core::StudentRecord s;
    s.id = id;
    s.upn = upn;
    s.knownas = s.forename = name;
    s.surname = surname;
    s.dob = dob;
    return s;
  };
  // Each pupil of the file stands for one outcome. Amelia's K5 belongs to Arjun in the account,
  // while she is there herself under K1; Bo is not there by UPN or by person; Cy has no UPN in the
  // file but agrees with 503 in name and date of birth.
  const std::vector<core::StudentRecord> file = {pupil(1, "K5", "Amelia", "Hartley", 100),
                                                 pupil(2, "K9", "Bo", "Ng", 200), pupil(3, "", "Cy", "Ash", 300)};
  std::vector<core::StudentRecord> account = {pupil(501, "K1", "Amelia", "Hartley", 100),
                                              pupil(515, "K5", "Arjun", "Mehta", 200),
                                              pupil(503, "K3", "Cy", "Ash", 300)};
  exchange::ImportStudentMatcher matcher(file);
  matcher.SetAccount(account);
  // Match takes the pupil's position in the file's list, not an id, and needs the account set
  // before it.
  const exchange::StudentMatch amelia = matcher.Match(0), bo = matcher.Match(1), cy = matcher.Match(2);
  EXPECT_EQ(amelia.kind, Kind::kOthersUpn);
  ASSERT_NE(amelia.account, nullptr);
  // For another pupil's UPN, account points to the holder of that UPN, and the person meant is
  // listed in alike.
  EXPECT_EQ(amelia.account->id, 515);
  ASSERT_EQ(amelia.alike.size(), 1u);
  EXPECT_EQ(amelia.alike.front()->id, 501);  // the child, whose records hers are compared with
  EXPECT_TRUE(amelia.LeftOut());
  EXPECT_EQ(bo.kind, Kind::kNone);
  EXPECT_EQ(bo.account, nullptr);
  EXPECT_FALSE(bo.accountHolds);
  EXPECT_EQ(cy.kind, Kind::kFound);
  ASSERT_NE(cy.account, nullptr);
  EXPECT_EQ(cy.account->id, 503);

  // These ids tell the old pupils from the new: after sending, only 520, 521 and 522 are not among
  // them.
  const std::vector<std::int32_t> before = {501, 515, 503};
  // Growing the vector can move its records, so the matches above are not read again after this.
  account.push_back(pupil(520, "K8", "Bo", "Ng", 0));    // another Bo, no date of birth
  account.push_back(pupil(521, "K9", "Bo", "Ng", 200));  // the one sent
  account.push_back(pupil(522, "", "Jonas", "", 0));     // sent with a forename alone
  matcher.SetSentAccount(account, before);
  // An id of 0 asks for an added pupil. Both new pupils are called Bo Ng, but only 521 has the UPN
  // K9 and the date of birth that were sent.
  const core::StudentRecord* added = matcher.Sent(file[1], 0);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->id, 521);
  const core::StudentRecord* changed = matcher.Sent(file[2], 503);
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->id, 503);
  // When an id is given, only that id counts: 999 finds nothing, although the account holds Cy as
  // 503.
  EXPECT_EQ(matcher.Sent(file[2], 999), nullptr);
  EXPECT_EQ(matcher.Sent(pupil(4, "K4", "Dee", "Ash", 0), 0), nullptr);
  // The forename alone is enough here, and its letter case does not matter, since the surname is
  // empty on both sides.
  const core::StudentRecord* jonas = matcher.Sent(pupil(5, "", "JONAS", "", 0), 0);
  ASSERT_NE(jonas, nullptr);
  EXPECT_EQ(jonas->id, 522);
}

// Children of one family share a surname: twins their date of birth too,
// brother and sister at times the name they are known by. Neither is taken
// for the other when the file gives one of them the other's UPN.
TEST(GdprImportStudents, ChildrenOfOneFamilyAreNotTakenForEachOtherByASwappedUpn) {
  using Kind = exchange::StudentMatch::Kind;
  // The surname is the same for all, and forename and known name are set apart, because the
  // brother and sister cases differ in the first and agree in the second.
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
  // In each case a UPN points to one child and the name to another. For the twins only the name
  // tells them apart. For the two called Alex it is the forename and date of birth, and in the
  // last case nothing but his forename against her empty one.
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
      {"brother and sister known as Alex, she without a forename, their UPNs swapped, no dates",
       {pupil(1, "K2", "Alexander", "Alex", 0), pupil(2, "K1", "", "Alex", 0)},
       {pupil(501, "K1", "Alexander", "Alex", 0), pupil(502, "K2", "", "Alex", 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    exchange::ImportStudentMatcher matcher(c.file);
    matcher.SetAccount(c.account);
    for (std::size_t i = 0; i < c.file.size(); ++i) {
      const exchange::StudentMatch match = matcher.Match(i);
      // Leaving the pupil out is the wanted result: a match to either child could write one
      // child's records to the other.
      EXPECT_TRUE(match.LeftOut()) << c.file[i].forename;
      EXPECT_NE(match.kind, Kind::kFound);
    }
  }
}

TEST(GdprImportTexts, AReportTextFileGivesItsIdsAsWrittenAndItsTextsDecoded) {
  // The section heading and the lower-case "report" do not disturb the reading. The ids stay text,
  // so that they can be looked up in the id maps later, while state and scaler become numbers.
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
  // Besides being decoded, the body loses the marks around a word: "[?well]" is read as "well".
  EXPECT_EQ(p.body, "Reads well daily.");
  EXPECT_EQ(p.grade, "B");
  EXPECT_EQ(p.scaler, 4);  // the last line, without its line end
}

}  // namespace
