// The readers of the list replies: reply objects in, records out.

#include <gtest/gtest.h>

#include <string>

#include "core/records.h"
#include "core/server_value.h"
#include "core/subject_list.h"
#include "core/unicode_text.h"
#include "server/list_readers.h"
#include "server/school_lists.h"

namespace {

using server::Json;

// Takes the reply as text, so that a test can tell the number 12 from the string "12" and can pass
// null or a bare value. Text that is not JSON throws, which fails the test.
Json Parse(std::string_view text) { return Json::parse(text); }

// Puts text into the encoding in which names, e-mail addresses and the teachers' free texts
// travel. Members such as dob, upn, login and access are given in plain form in these tests.
std::string Enc(std::string_view text) { return core::EncodeServerValue(text, false); }

// The readers fill process-wide lists and settings instead of returning them, so a test calls a
// reader and then looks into core. What one test reads would still be there for the next without
// the reset in SetUp.
class ListReadersTest : public ::testing::Test {
 protected:
  // Notes about undecodable fields are kept under the name of their list, apart from the records,
  // and are cleared by that name. The user id goes back to 0 so that no teacher of an earlier test
  // still counts as signed in.
  void SetUp() override {
    server_test::ClearSchoolLists();
    core::CurrentUserId = 0;
    server::ClearUndecodedFields("users");
    server::ClearUndecodedFields("students");
  }
};

TEST_F(ListReadersTest, NumbersReadFromTheirValueText) {
  struct Case {
    const char* value;
    std::int32_t expected;
  };
  // Reading takes the leading whole number: blanks in front are skipped and it stops at the first
  // character that does not fit, so "-7abc" gives -7, 12.9 gives 12 and "abc" gives 0. Larger
  // values keep their low 32 bits: 4294967295 becomes -1, 4294967296 becomes 0 and -2147483649
  // wraps round to 2147483647.
  const Case cases[] = {
      {"12", 12},           {"\"12\"", 12},          {"\"-7abc\"", -7},       {"\"abc\"", 0},
      {"null", 0},          {"true", 1},             {"false", 0},            {"12.9", 12},
      {"\" 42\"", 42},      {"4294967295", -1},      {"\"4294967296\"", 0},  {"-2147483649", 2147483647},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::ReplyInt32(Parse(c.value)), c.expected) << c.value;
  }
  // Null reads as empty text and a bare number as its digits, so a caller need not ask for the
  // type of a member first.
  EXPECT_EQ(server::ReplyText(Parse("null")), "");
  EXPECT_EQ(server::ReplyText(Parse("7")), "7");
  EXPECT_EQ(server::ReplyText(Parse("\"x\"")), "x");
}

TEST_F(ListReadersTest, StudentMembersAreReadByKeyInAnyCaseAndOrder) {
  // Numbers come both bare and quoted, and image_id comes as null, which must read as 0. Members
  // without a field, such as created_on and something_new, are passed over, so a server that sends
  // more than before does not upset the reader.
  const Json element = {{"EMAIL", Enc("sam@example.org")},
                        {"surname", Enc("O'Donnell")},
                        {"Forename", Enc("Grace")},
                        {"knownas", Enc("Gracie")},
                        {"dob", "2012-03-04 00:00:00"},
                        {"gender", "2"},
                        {"form_id", 3},
                        {"profile_id", "0"},
                        {"year_id", 10},
                        {"image_id", nullptr},
                        {"copies", "1"},
                        {"upn", "A123"},
                        {"id", "17"},
                        {"edited_id", 5},
                        {"deleted_id", 0},
                        {"created_on", "ignored"},
                        {"customer_id", 4172},
                        {"something_new", "ignored"}};
  const core::StudentRecord s = server::ReadStudentElement(element);
  EXPECT_EQ(s.id, 17);
  EXPECT_EQ(s.upn, "A123");
  EXPECT_EQ(s.forename, "Grace");
  EXPECT_EQ(s.surname, "O'Donnell");
  EXPECT_EQ(s.knownas, "Gracie");
  EXPECT_EQ(s.email, "sam@example.org");
  // The time of day after the date is dropped.
  EXPECT_EQ(s.dob, core::MakeDate(2012, 3, 4));
  EXPECT_EQ(s.gender, 2);
  EXPECT_EQ(s.form_id, 3);
  EXPECT_EQ(s.year_id, 10);
  EXPECT_EQ(s.image_id, 0);
  EXPECT_EQ(s.copies, 1);
  EXPECT_EQ(s.edited_id, 5);
}

TEST_F(ListReadersTest, GenderOutsideTheCodesReadsAsOne) {
  // The codes 0, 1 and 2 are kept, and other numbers, here 5 and -1, fall back to 1. "girl" gives
  // 0 because it is first read as a number: without digits that is 0, which is itself one of the
  // codes.
  const std::pair<Json, std::int32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 1}, {-1, 1}, {"girl", 0}};
  for (const auto& [gender, expected] : cases) {
    EXPECT_EQ(server::ReadStudentElement(Json{{"gender", gender}}).gender, expected) << gender;
  }
}

TEST_F(ListReadersTest, AnUndecodableMemberReadsEmptyAndIsNoted) {
  // Student 4 has one bad and one good member, which shows that the note belongs to a single field
  // and not to the whole record. The text "null" of student 6 does not count as undecodable.
  const Json reply = {{"students",
                       {{{"id", 4}, {"forename", "~AAAA"}, {"surname", Enc("Szabó")}},
                        {{"id", 5}, {"forename", "!!not base64!!"}},
                        {{"id", 6}, {"forename", "null"}}}}};
  ASSERT_EQ(server::ReadStudentList(reply), 3);
  EXPECT_EQ(core::StudentList[0].forename, "");
  EXPECT_EQ(core::StudentList[0].surname, "Szabó");
  // A note is found by list name, record id as text and member name. The bad forename itself reads
  // as empty text, so the note is what tells it from a forename that is really blank.
  EXPECT_TRUE(server::IsUndecodedField("students", "4", "forename"));
  EXPECT_FALSE(server::IsUndecodedField("students", "4", "surname"));
  EXPECT_TRUE(server::IsUndecodedField("students", "5", "forename"));
  EXPECT_FALSE(server::IsUndecodedField("students", "6", "forename"));
  // A new read forgets what the last one noted.
  ASSERT_EQ(server::ReadStudentList(Json{{"students", Json::array()}}), 0);
  EXPECT_FALSE(server::IsUndecodedField("students", "4", "forename"));
}

TEST_F(ListReadersTest, AReplyWithoutTheListKeepsTheList) {
  core::FormRecord held;
  held.id = 9;
  held.name = "9Z";
  core::FormList.Add(held);
  // In these replies the member is missing, is an object or a string, or the reply is no object at
  // all. The reader then returns no value and leaves 9Z in place. An empty array is a different
  // answer: it is a list with nothing in it and returns 0.
  for (const char* text : {R"({"status":"ok"})", R"({"forms":{"id":1}})", R"({"forms":"none"})", R"([1,2])",
                           R"("forms")"}) {
    EXPECT_FALSE(server::ReadFormList(Parse(text)).has_value()) << text;
    ASSERT_EQ(core::FormList.size(), 1u) << text;
  }
  // Elements that are not objects are skipped and not counted.
  EXPECT_EQ(server::ReadFormList(Parse(R"({"FORMS":[1,"x",null,{"id":3,"name":"7C"}]})")), 1);
  ASSERT_EQ(core::FormList.size(), 1u);
  EXPECT_EQ(core::FormList[0].name, "7C");
}

TEST_F(ListReadersTest, TeachersAreSortedAndTheSignedInTeacherSetsTheSettings) {
  // This must be set before the read: the reader looks for this id among the teachers and copies
  // that teacher's members into the settings of the signed-in user.
  core::CurrentUserId = 3;
  const Json reply = {{"status", "ok"},
                      {"users",
                       {{{"id", 5}, {"login", "tbrennan"}, {"fullname", Enc("tom Brennan")}, {"access", "8B|8B"}},
                        {{"id", 3},
                         {"login", "dokafor"},
                         {"fullname", Enc("Daniel Okafor")},
                         {"access", "*"},
                         {"subjects", "Mathematics,Science"},
                         {"students", "3"},
                         {"form_id", 2},
                         {"censor", 1},
                         {"favourites", Enc("T\tGeneral")},
                         {"spelling", Enc("Okafor\r")},
                         {"groups", Enc("Set 1,4,5|")}},
                        {{"id", 2}, {"login", "pmorgan"}, {"fullname", Enc("Patricia Morgan")}}}}};
  ASSERT_EQ(server::ReadUserList(reply), 3);
  ASSERT_EQ(core::UserList.size(), 3u);
  // The order is by full name, not by id or place in the reply: the ids 5, 3, 2 end up as 3, 2, 5.
  EXPECT_EQ(core::UserList[0].fullname, "Daniel Okafor");
  EXPECT_EQ(core::UserList[1].fullname, "Patricia Morgan");
  EXPECT_EQ(core::UserList[2].fullname, "tom Brennan");
  // The member holds the present and the past access with a bar between them, so "8B|8B" fills
  // both fields. The "*" of teacher 3 has no bar and serves for both.
  EXPECT_EQ(core::UserList[2].access, "8B");
  EXPECT_EQ(core::UserList[2].pastAccess, "8B");
  EXPECT_EQ(core::CurrentUserAccess, "*");
  EXPECT_EQ(core::CurrentUserPastAccess, "*");
  EXPECT_EQ(core::UserSubjectsText, "Mathematics,Science");
  EXPECT_EQ(core::CurrentUserStudentRights, 3);
  EXPECT_EQ(core::CurrentUserFormId, 2);
  EXPECT_EQ(core::CurrentUserCensor, 1);
  EXPECT_EQ(core::CurrentUserFullName, "Daniel Okafor");
  EXPECT_EQ(core::FavouritesText, "T\tGeneral");
  // Favourites, spelling words and groups are each held twice, as the text in use and as the text
  // downloaded. The two must be equal straight after a read.
  EXPECT_EQ(core::DownloadedFavouritesText, "T\tGeneral");
  EXPECT_EQ(core::UserWordsText, "Okafor\r");
  EXPECT_EQ(core::DownloadedUserWordsText, "Okafor\r");
  EXPECT_EQ(core::CurrentUserGroups, "Set 1,4,5|");
  EXPECT_EQ(core::DownloadedUserGroups, "Set 1,4,5|");

  // A signed-in teacher missing from the reply leaves the settings as they were.
  core::CurrentUserId = 99;
  ASSERT_EQ(server::ReadUserList(Json{{"users", {{{"id", 1}, {"login", "x"}}}}}), 1);
  EXPECT_EQ(core::CurrentUserFullName, "Daniel Okafor");
}

TEST_F(ListReadersTest, StudentsAndReportPeriodsKeepTheReplyOrder) {
  // Unlike teachers, layouts and subjects, these lists are not sorted: 9, 2, 5 stays 9, 2, 5.
  ASSERT_EQ(server::ReadStudentList(Parse(R"({"students":[{"id":9},{"id":2},{"id":5}]})")), 3);
  EXPECT_EQ(core::StudentList[0].id, 9);
  EXPECT_EQ(core::StudentList[2].id, 5);
  ASSERT_EQ(server::ReadReportList(Parse(
                R"({"reports":[{"id":2,"name":"Summer","documents":"2025-01-02 03:04:05","layout_id":"0"},)"
                R"({"id":1,"name":"!Autumn","layout_id":2,"deleted_id":0}]})")),
            2);
  EXPECT_EQ(core::ReportList[0].id, 2);
  // The stamp stays text as it was sent and is not turned into a date.
  EXPECT_EQ(core::ReportList[0].documents, "2025-01-02 03:04:05");
  EXPECT_EQ(core::ReportList[1].name, "!Autumn");
  EXPECT_EQ(core::ReportList[1].layout_id, core::SeasonWinter);
}

TEST_F(ListReadersTest, AdvancedFlagOfLayouts) {
  struct Case {
    Json element;
    std::int32_t expected;
  };
  // The values 98 and 99 are replaced by one worked out from the first section of the list. An F
  // in either letter case gives 0 when it has no number before it or one of 0 to 2, with or
  // without a star; "3F" gives 1, and so do an S in front and an empty list. In "1s,4:f" the F
  // comes too late to count. Values such as 0 and 2 are kept, and a missing member reads as 1 even
  // with "0f".
  const Case cases[] = {
      {{{"advanced", 99}, {"sectionlist", "1*F,3:S,2"}}, 0},
      {{{"advanced", "98"}, {"sectionlist", "0f,1"}}, 0},
      {{{"advanced", 99}, {"sectionlist", "f,1:s"}}, 0},
      // Round borders.
      {{{"advanced", 99}, {"sectionlist", "2F,,1200,0:S,1,,,,-6,0,0,120:B"}}, 0},
      {{{"advanced", 99}, {"sectionlist", "2*f,,1200,0:S,1"}}, 0},
      {{{"advanced", 99}, {"sectionlist", "3F,,1200,0"}}, 1},
      {{{"advanced", 99}, {"sectionlist", "2:S,1"}}, 1},
      {{{"advanced", 99}, {"sectionlist", "1s,4:f"}}, 1},
      {{{"advanced", 99}, {"sectionlist", ""}}, 1},
      {{{"advanced", 2}, {"sectionlist", "0f"}}, 2},
      {{{"advanced", 0}}, 0},
      {{{"sectionlist", "0f"}}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::ReadLayoutElement(c.element).advanced, c.expected) << c.element.dump();
  }
}

TEST_F(ListReadersTest, LayoutNamesLoseTheirHtmlEntitiesAndAreSorted) {
  // Entities are replaced in any letter case and in the section list as well as in the name. The
  // layout with id 2 comes second in the reply but first by name.
  ASSERT_EQ(server::ReadLayoutList(Parse(R"({"profiles":[)"
                                         R"({"id":3,"name":"landscape tracker","orientation":1},)"
                                         R"({"id":2,"name":"Interim &AMP; progress","sectionlist":"0f,a&lt;b"}]})")),
            2);
  EXPECT_EQ(core::LayoutList[0].name, "Interim & progress");
  EXPECT_EQ(core::LayoutList[0].sectionlist, "0f,a<b");
  EXPECT_EQ(core::LayoutList[1].orientation, 1);
}

TEST_F(ListReadersTest, SubjectsJoinTheBuiltInOnesInOneOrder) {
  // The result counts the four subjects of the reply, not the built-in ones added to them. The
  // last piece of text needs the delimiter j because (Catholic) followed by a quote would end a
  // plain raw string.
  ASSERT_EQ(server::ReadSubjectList(Parse(R"({"subjects":[)"
                                          R"({"id":21,"name":"zoology","bank":"  Science  "},)"
                                          R"({"id":22,"name":"Aardvark studies"},)"
                                          R"({"id":23,"name":"French","bank":"languages,French,France"},)"
                                          R"j({"id":24,"name":"RE","bank":"Religious Education (Catholic)"}]})j")),
            4);
  ASSERT_GT(core::SubjectList.size(), 4u);
  bool builtIn = false;
  // Neighbours are compared without regard to letter case, so "zoology" does not end up behind the
  // capitals for its small z. Equal names are allowed. Built-in subjects are known by their
  // negative ids.
  for (std::size_t i = 1; i < core::SubjectList.size(); ++i) {
    EXPECT_LE(core::ToLowerText(core::SubjectList[i - 1].name), core::ToLowerText(core::SubjectList[i].name));
    builtIn = builtIn || core::SubjectList[i].id < 0;
  }
  EXPECT_TRUE(builtIn);
  auto find = [](std::int32_t id) {
    return core::SubjectList.FindKeep([id](const core::SubjectRecord& s) { return s.id == id; });
  };
  // The bank member holds bank, language and country with commas between them. Blanks around the
  // bank are trimmed, a bank without a language gets English, and a missing bank leaves the
  // language empty too. A remark in brackets after the bank name is dropped.
  EXPECT_EQ(find(21)->bank, "Science");
  EXPECT_EQ(find(21)->language, "English");
  EXPECT_EQ(find(22)->bank, "");
  EXPECT_EQ(find(22)->language, "");
  EXPECT_EQ(find(23)->language, "French");
  EXPECT_EQ(find(23)->country, "France");
  EXPECT_EQ(find(24)->bank, "Religious Education");
}

TEST_F(ListReadersTest, DocumentMembersLeaveMissingFieldsAlone) {
  // This reader writes into a record the caller already has instead of making a new one. The reply
  // names neither attended nor app1, so the values set here must come through unchanged.
  core::DocumentRecord document;
  document.attended = 40;
  document.app1 = "kept";
  server::ReadDocumentMembers(Parse(R"({"id":"8","late":2,"app2":"B","customer_id":4172})"), document);
  EXPECT_EQ(document.id, 8);
  EXPECT_EQ(document.late, 2);
  EXPECT_EQ(document.attended, 40);
  EXPECT_EQ(document.app1, "kept");
  EXPECT_EQ(document.app2, "B");
}

}  // namespace
