/*
 * Checks the record list container and the rules that go with the records, such as splitting text
 * members, building keys and resetting school defaults. RecordList keeps a current element beside
 * its records, and adding, walking, finding, removing and sorting treat it differently. The list
 * tests therefore usually set a position, act, and then check the position as well as the records.
 * The rule tests pass small inputs through free functions and compare the fields or texts that
 * come back.
 */
#include "core/records.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace core {
namespace {

// Adding makes the new record current, so the tests that use this helper set the position
// themselves before relying on it.
RecordList<FormRecord> Forms(std::initializer_list<std::pair<int, const char*>> rows) {
  RecordList<FormRecord> list;
  for (const auto& [id, name] : rows) {
    FormRecord f;
    f.id = id;
    f.name = name;
    list.Add(f);
  }
  return list;
}

StudentRecord Student(int id, const char* surname = "") {
  StudentRecord s;
  s.id = id;
  s.surname = surname;
  return s;
}

// Captures id by value, so the returned predicate stays valid after this function has ended.
auto HasId(int id) {
  return [id](const FormRecord& f) { return f.id == id; };
}

TEST(RecordListTest, AddMakesTheNewRecordCurrent) {
  RecordList<FormRecord> list;
  EXPECT_EQ(list.Current(), nullptr);
  list.Add();
  list.Current()->id = 1;
  list.Add().id = 2;
  ASSERT_NE(list.Current(), nullptr);
  EXPECT_EQ(list.Current()->id, 2);
  list.Clear();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.Current(), nullptr);
}

TEST(RecordListTest, WalkingMovesTheCurrentElementIteratingDoesNot) {
  auto list = Forms({{1, "1A"}, {2, "2B"}, {3, "3C"}});
  list.SetCurrentIndex(1);
  int sum = 0;
  for (const FormRecord& f : list) sum += f.id;
  EXPECT_EQ(sum, 6);
  EXPECT_EQ(list.CurrentIndex(), 1u);

  EXPECT_EQ(list.SelectFirst()->id, 1);
  EXPECT_EQ(list.SelectNext()->id, 2);
  EXPECT_EQ(list.SelectNext()->id, 3);
  EXPECT_EQ(list.SelectNext(), nullptr);  // stays on the last record
  EXPECT_EQ(list.Current()->id, 3);

  list.SetCurrentIndex(std::nullopt);
  EXPECT_EQ(list.SelectNext()->id, 1);  // from no current element to the first
  list.SetCurrentIndex(7);
  EXPECT_EQ(list.Current(), nullptr);
}

TEST(RecordListTest, FindKeepLeavesThePositionAlone) {
  auto list = Forms({{1, "1A"}, {2, "2B"}, {3, "3C"}});
  list.SetCurrentIndex(0);
  EXPECT_EQ(list.FindKeep(HasId(3))->name, "3C");
  EXPECT_EQ(list.FindKeep(HasId(9)), nullptr);
  EXPECT_EQ(list.CurrentIndex(), 0u);
}

TEST(RecordListTest, FindLeaveAtHitMovesToTheHitOrTheLastRecord) {
  auto list = Forms({{1, "1A"}, {2, "2B"}, {3, "3C"}});
  list.SetCurrentIndex(0);
  EXPECT_EQ(list.FindLeaveAtHit(HasId(2))->id, 2);
  EXPECT_EQ(list.CurrentIndex(), 1u);
  EXPECT_EQ(list.FindLeaveAtHit(HasId(9)), nullptr);
  EXPECT_EQ(list.CurrentIndex(), 2u);  // a miss ends on the last record

  RecordList<FormRecord> empty;
  // An empty list has no last record to stop on, so a miss leaves it without a current element.
  EXPECT_EQ(empty.FindLeaveAtHit(HasId(1)), nullptr);
  EXPECT_FALSE(empty.CurrentIndex().has_value());
}

TEST(RecordListTest, KeepPositionRestoresTheRememberedRecord) {
  auto list = Forms({{1, "1A"}, {2, "2B"}, {3, "3C"}});
  list.SetCurrentIndex(1);
  {
    // The position is restored when keep is destroyed at the closing brace. The inner scope is
    // needed so that the check after it sees the restored position, and keep must stay a named
    // variable to live that long.
    auto keep = list.KeepPosition();
    list.FindLeaveAtHit(HasId(3));
    list.SelectFirst();
  }
  EXPECT_EQ(list.Current()->id, 2);

  {
    auto keep = list.KeepPosition();
    // Index 1 is the remembered id 2. Remove alone would make the record before it current, but
    // restoring a record that is gone leaves no current element.
    list.Remove(1);  // the remembered record goes away
  }
  EXPECT_EQ(list.Current(), nullptr);

  list.SetCurrentIndex(std::nullopt);
  {
    auto keep = list.KeepPosition();
    list.SelectFirst();
  }
  EXPECT_EQ(list.Current(), nullptr);
}

// Index 2 is id 3. Removing id 1 shifts it to index 1, and removing id 4 behind it changes
// nothing. Removing id 3 itself makes id 2 current, and removing id 2, which has no record before
// it, leaves none.
TEST(RecordListTest, RemoveKeepsTheCurrentElementSensible) {
  auto list = Forms({{1, "1A"}, {2, "2B"}, {3, "3C"}, {4, "4D"}});
  list.SetCurrentIndex(2);
  list.Remove(0);  // before the current one
  EXPECT_EQ(list.Current()->id, 3);
  list.Remove(2);  // after it
  EXPECT_EQ(list.Current()->id, 3);
  list.Remove(1);  // the current one: the record before becomes current
  EXPECT_EQ(list.Current()->id, 2);
  list.Remove(0);
  EXPECT_EQ(list.Current(), nullptr);
  EXPECT_TRUE(list.empty());
  list.Remove(5);  // nothing to remove
}

TEST(RecordListTest, SortIsStableAndKeepsTheCurrentRecord) {
  auto list = Forms({{1, "b"}, {2, "a"}, {3, "b"}, {4, "a"}});
  list.SetCurrentIndex(2);  // id 3
  list.Sort([](const FormRecord& x, const FormRecord& y) { return x.name < y.name; });
  std::vector<int> ids;
  for (const auto& f : list) ids.push_back(f.id);
  // Equal names keep their earlier order: 2 before 4 for "a", then 1 before 3 for "b". The current
  // record, id 3, moves from index 2 to 3 and stays current.
  EXPECT_EQ(ids, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(list.Current()->id, 3);
  EXPECT_EQ(list.IndexOf(list.Current()), 3u);
}

TEST(RecordListTest, WeakReferencesFollowTheRecordUntilItGoes) {
  RecordList<StudentRecord> list;
  list.Add(Student(10, "Zeta"));
  list.Add(Student(11, "Alpha"));
  StudentRecord entry = list[0];
  entry.listRecord = list.WeakRef(0);
  for (int i = 0; i < 100; ++i) list.Add(Student(100 + i));  // the list grows
  // The 100 added students have empty surnames and sort first, so "Zeta" moves from index 0 to
  // 101. The link has to survive both the growth and this move.
  list.Sort([](const StudentRecord& a, const StudentRecord& b) { return a.surname < b.surname; });
  auto linked = entry.listRecord.lock();
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->id, 10);
  linked->documentState = 3;  // a change through the link reaches the list record
  EXPECT_EQ(list.FindKeep([](const StudentRecord& s) { return s.id == 10; })->documentState, 3);
  // linked shares ownership of the record, so it must be released before Clear; otherwise the
  // record would live on and the reference would not have expired.
  linked.reset();
  list.Clear();
  EXPECT_TRUE(entry.listRecord.expired());
  EXPECT_TRUE(list.WeakRef(0).expired());
}

TEST(RecordRulesTest, GenderCodesOutsideTheRangeReadAsGirl) {
  const std::pair<int, int> cases[] = {{-1, 1}, {0, 0}, {1, 1}, {2, 2}, {3, 1}, {5, 1}, {7, 1}};
  for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseGenderCode(in), out) << in;
}

TEST(RecordRulesTest, SubjectBankMember) {
  struct Case {
    const char* member;
    const char* bank;
    const char* language;
    const char* country;
  };
  // "Languages" matches in any letter case and keeps its spelling. Its second and third parts set
  // language and country, a missing or empty part falls back to the default, and a fourth is
  // ignored. Text starting with "Religious Education" is cut to those words, and whatever follows
  // is dropped.
  const Case cases[] = {
      {"Languages,French,France", "Languages", "French", "France"},
      {"languages,Spanish,Spain,Mexico", "languages", "Spanish", "Spain"},
      {"Languages", "Languages", "English", "United Kingdom"},
      {"Languages,,Wales", "Languages", "English", "Wales"},
      {"Religious Education and Philosophy", "Religious Education", "English", "United Kingdom"},
      {"RELIGIOUS EDUCATION,x,y", "RELIGIOUS EDUCATION", "English", "United Kingdom"},
      {"  Mathematics  ", "Mathematics", "English", "United Kingdom"},
      {"Foundation - Literacy", "Foundation - Literacy", "English", "United Kingdom"},
      {"   ", "", "English", "United Kingdom"},
      {"", "", "English", "United Kingdom"},
  };
  for (const Case& c : cases) {
    SubjectRecord s;
    s.language = "Welsh";  // a previous value does not survive
    s.country = "Wales";
    ReadSubjectBankMember(s, c.member);
    EXPECT_EQ(s.bank, c.bank) << c.member;
    EXPECT_EQ(s.language, c.language) << c.member;
    EXPECT_EQ(s.country, c.country) << c.member;
  }
}

TEST(RecordRulesTest, UserAccessMember) {
  struct Case {
    const char* member;
    const char* access;
    const char* past;
  };
  // Without a bar the past access becomes "*", while a bar with nothing after it gives an empty
  // text. Anything from a second bar on is dropped, so "a|b|c" yields "a" and "b".
  const Case cases[] = {
      {"1A,2B|3C", "1A,2B", "3C"}, {"1A,2B", "1A,2B", "*"}, {"", "", "*"},
      {"|", "", ""},               {"a|b|c", "a", "b"},     {"|past", "", "past"},
  };
  for (const Case& c : cases) {
    UserRecord u;
    SplitUserAccessMember(u, c.member);
    EXPECT_EQ(u.access, c.access) << c.member;
    EXPECT_EQ(u.pastAccess, c.past) << c.member;
  }
}

TEST(RecordRulesTest, SubjectPlaceholderInAnyLetterCase) {
  // Only the complete placeholder in brackets is replaced; "[subj]" and the unclosed "[subject"
  // stay as they are.
  const std::string original = "In [Subject] and [SUBJECT], [subject] work; [subj] [subject";
  ParagraphRecord p;
  p.original = original;
  p.body = FillSubjectPlaceholder(p.original, "* Maths");
  EXPECT_EQ(p.body, "In * Maths and * Maths, * Maths work; [subj] [subject");
  EXPECT_EQ(p.original, original);  // the downloaded text keeps its placeholder
  EXPECT_EQ(FillSubjectPlaceholder("[subject][subject]", ""), "");
  EXPECT_EQ(FillSubjectPlaceholder("", "Art"), "");
}

TEST(RecordRulesTest, KeysNamesAndSeasons) {
  EXPECT_EQ(DocumentKey(12, 345), "12_345");
  EXPECT_EQ(DocumentKey(0, 7), "0_7");
  EXPECT_TRUE(IsHiddenName("!Old form"));
  EXPECT_FALSE(IsHiddenName("Form !1"));
  EXPECT_FALSE(IsHiddenName(""));

  FormRecord f;
  f.profile_id = 10;
  f.profile1_id = 11;
  f.profile2_id = 12;
  EXPECT_EQ(FormLayoutIdForSeason(f, SeasonSummer), 10);
  EXPECT_EQ(FormLayoutIdForSeason(f, SeasonSpring), 11);
  EXPECT_EQ(FormLayoutIdForSeason(f, SeasonWinter), 12);
  // A season outside the three known ones falls back to profile_id, here 10.
  EXPECT_EQ(FormLayoutIdForSeason(f, 7), 10);
}

// A new record already holds the defaults. Each field is given a different value first, so the
// checks can tell the fields that SetSchoolDetailsDefaults resets, such as top going from 1 to
// 200, from those it keeps, such as name and the mail settings.
TEST(SchoolDetailsTest, DefaultsResetOnlyTheDefaultedFields) {
  SchoolDetailsRecord d;
  EXPECT_EQ(d.top, 200);
  EXPECT_EQ(d.fonts[school_font::signaturef].spec, "Lucida Handwriting,12,,#101040");

  d.name = "Hill School";
  d.report = 17;
  d.image = 4;
  d.smtpserver = "mail.example.org";
  d.SmtpPassword = "secret";
  d.headteacher = 3;
  d.top = 1;
  d.encrypt2 = 0;
  d.oheader = "x";
  d.gdprdate = 99;
  d.openaikey = "key";
  d.class_ = 0;
  d.fonts[school_font::custom0f] = {"Times,9", 255};
  SetSchoolDetailsDefaults(d);

  EXPECT_EQ(d.name, "Hill School");
  EXPECT_EQ(d.report, 17);
  EXPECT_EQ(d.image, 4);
  EXPECT_EQ(d.smtpserver, "mail.example.org");
  EXPECT_EQ(d.SmtpPassword, "secret");
  EXPECT_EQ(d.headteacher, 3);
  EXPECT_EQ(d.top, 200);
  EXPECT_EQ(d.encrypt2, 1);
  EXPECT_EQ(d.oheader, "[r][school]");
  EXPECT_EQ(d.ofooter, "[forename] [surname][r][pageno,Page ]");
  EXPECT_EQ(d.gdprdate, 0);
  EXPECT_EQ(d.openaikey, "");
  EXPECT_EQ(d.class_, 1);
  EXPECT_EQ(d.boxc, 0x404040);
  EXPECT_EQ(d.bullet, 14);
  EXPECT_EQ(d.fonts[school_font::custom0f].spec, "Arial,20,b");
}

TEST(SchoolDetailsTest, FontKeysInRecordOrder) {
  EXPECT_EQ(SchoolFontKeys[school_font::headerf].key, "headerf");
  EXPECT_EQ(SchoolFontKeys[school_font::gradesf].defaultSpec, "Arial,8,,#002050");
  EXPECT_EQ(SchoolFontKeys[school_font::custom0f].key, "custom0f");
  EXPECT_EQ(SchoolFontKeys[school_font::custom9f].defaultSpec, "Arial,28,b");
  EXPECT_EQ(SchoolFontKeys[school_font::commandf].defaultSpec, "Courier New,,b,#a00000");
  // The set drops repeated keys, so its size equals SchoolFontCount only when no key occurs twice.
  std::set<std::string_view> keys;
  for (const auto& k : SchoolFontKeys) keys.insert(k.key);
  EXPECT_EQ(keys.size(), static_cast<std::size_t>(SchoolFontCount));
}

TEST(ContainersTest, FixedSizesAndStartValues) {
  EXPECT_EQ(StudentArray.size(), 3001u);
  EXPECT_EQ(ImageTable.size(), 8001u);
  EXPECT_EQ(AiActionTable.size(), 23u);
  EXPECT_EQ(GradeScaleTable.size(), 49u);
  // The table has 8001 entries, so 8000 is the last valid index.
  EXPECT_EQ(ImageTable[8000].id, 0);  // a free entry
  // No fixture resets these globals here, so the checks hold only if nothing run earlier in the
  // same process has left them changed.
  EXPECT_EQ(StudentArrayCount, 0);
  EXPECT_EQ(CurrentReportId, 0);
  EXPECT_EQ(OfflineMode.load(), 0);
  EXPECT_EQ(SchoolDetails.pupil, 1);
}

}  // namespace
}  // namespace core
