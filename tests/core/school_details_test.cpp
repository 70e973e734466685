#include "core/school_details.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/builtin_tables.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/subject_list.h"
#include "school_state.h"

namespace core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

std::string Enc(std::string_view text) { return EncodeServerValue(text); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

class SchoolDetailsReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetSchoolState();
    SchoolDetailsUndecodable.clear();
    ClearValueKeys();
    SetServerEncryption(true);
    dir_ = fs::temp_directory_path() /
           ("school_details_test_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    ClearValueKeys();
    SetServerEncryption(true);
  }
  fs::path dir_;
};

TEST_F(SchoolDetailsReaderTest, StatusOnlyResetsTheDefaultsAndKeepsTheRest) {
  SchoolDetails.name = "Hill School";
  SchoolDetails.address = "1 Hill Road";
  SchoolDetails.report = 12;
  SchoolDetails.top = 1;
  SchoolDetails.oheader = "x";
  SchoolDetails.fonts[school_font::reportf].spec = "Times,12";
  SchoolDetails.pupil = 0;
  SchoolDetails.class_ = 0;
  SchoolDetails.translate = 3;
  SchoolDetails.gdprdate = 1000;
  SchoolDetails.gdprname = "A|B";
  SchoolDetails.openaikey = "key";
  SchoolDetails.encrypt2 = 0;
  SchoolListStamps.students = "2025-01-01 10:00:00";
  AiActionTable[0] = {1, "kept"};
  GradeScaleTable[0] = {1, "kept", "A,B"};

  ASSERT_TRUE(ReadSchoolDetails(json::parse(R"({"status":"ok"})"), {}));
  const SchoolDetailsRecord fresh;
  EXPECT_EQ(SchoolDetails.name, "Hill School");
  EXPECT_EQ(SchoolDetails.address, "1 Hill Road");
  EXPECT_EQ(SchoolDetails.report, 12);
  EXPECT_EQ(SchoolListStamps.students, "2025-01-01 10:00:00");
  EXPECT_EQ(SchoolDetails.top, 200);
  EXPECT_EQ(SchoolDetails.bottom, 200);
  EXPECT_EQ(SchoolDetails.header, 50);
  EXPECT_EQ(SchoolDetails.left, 100);
  EXPECT_EQ(SchoolDetails.oheader, "[r][school]");
  EXPECT_EQ(SchoolDetails.ofooter, "[forename] [surname][r][pageno,Page ]");
  EXPECT_EQ(SchoolDetails.fheader, "");
  for (int i = 0; i < SchoolFontCount; ++i) {
    EXPECT_EQ(SchoolDetails.fonts[i].spec, SchoolFontKeys[i].defaultSpec) << SchoolFontKeys[i].key;
  }
  EXPECT_EQ(SchoolDetails.fonts[school_font::signaturef].spec, "Lucida Handwriting,12,,#101040");
  EXPECT_EQ(SchoolDetails.pupil, 1);
  EXPECT_EQ(SchoolDetails.class_, 1);
  EXPECT_EQ(SchoolDetails.translate, 0);
  EXPECT_EQ(SchoolDetails.gdprdate, 0);
  EXPECT_EQ(SchoolDetails.gdprname, "");
  EXPECT_EQ(SchoolDetails.openaikey, "");
  EXPECT_EQ(SchoolDetails.encrypt2, 1);
  EXPECT_TRUE(ServerEncryption());
  EXPECT_EQ(SchoolDetails.boxc, 0x404040);
  EXPECT_EQ(SchoolDetails.boxb, 0xFFFFFF);
  EXPECT_EQ(SchoolDetails.bullet, 14);
  EXPECT_EQ(SchoolDetails.subbreaks, 1);
  EXPECT_EQ(SchoolDetails.studentedit, 1);
  EXPECT_EQ(AiActionTable[0].name, "kept");
  EXPECT_EQ(GradeScaleTable[0].title, "kept");
}

TEST_F(SchoolDetailsReaderTest, ReadsMembersAndVariables) {
  ordered_json reply;
  reply["status"] = "ok";
  reply["name"] = Enc("Llanfair Primary");
  reply["address"] = Enc("1 Church St\rLlanfair");
  reply["telephone"] = Enc("01234 567890");
  reply["website"] = Enc("https://llanfair.example");
  reply["email"] = Enc("office@llanfair.example");
  reply["sessions"] = "1";
  reply["report"] = 42;
  reply["headteacher"] = "7";
  reply["deputyhead"] = " 8x";
  reply["encrypt"] = 1;
  reply["encrypt2"] = "0";
  reply["image"] = 300;
  reply["alert"] = Enc("Reports due Friday");
  reply["banks"] = Enc("Bank|note");
  reply["gdprbackup"] = "2024-03-01 09:30:00";
  reply["gdprdate"] = "not a date";
  reply["gdprname"] = Enc("Ann Lee|Head");
  reply["vsubjects"] = Enc("3\tMovement\tPE");
  reply["forms"] = "2025-02-01 08:00:00";
  reply["images"] = 17;
  reply["unknown"] = "ignored";
  reply["variables"] =
      "top=150\r\n  BOTTOM  =  180  \r\nleft = $20\rright=%101\rpupil=0\rclass=0\rtranslate=2\r"
      "oheader = [l][school] \rsmtpserver=" + Enc("smtp.example") + "\rsmtpport=587\rsmtpssl=2\r"
      "customf=Verdana,22,b\rgradesf=Arial,8,,#102030\rno equals sign\rnosuchkey=1\r"
      "openaikey=" + Enc(Enc("sk-secret")) + "\ropenaiorg=" + Enc("org-1") + "\r=7";
  ASSERT_TRUE(ReadSchoolDetails(reply, {}));

  EXPECT_EQ(SchoolDetails.name, "Llanfair Primary");
  EXPECT_EQ(SchoolDetails.address, "1 Church St\rLlanfair");
  EXPECT_EQ(SchoolDetails.telephone, "01234 567890");
  EXPECT_EQ(SchoolDetails.website, "https://llanfair.example");
  EXPECT_EQ(SchoolDetails.email, "office@llanfair.example");
  EXPECT_EQ(SchoolDetails.sessions, 1);
  EXPECT_EQ(SchoolDetails.report, 42);
  EXPECT_EQ(SchoolDetails.headteacher, 7);
  EXPECT_EQ(SchoolDetails.deputyhead, 8);
  EXPECT_EQ(SchoolDetails.encrypt, 1);
  EXPECT_EQ(SchoolDetails.encrypt2, 0);
  EXPECT_FALSE(ServerEncryption());
  EXPECT_EQ(SchoolDetails.image, 300);
  EXPECT_EQ(SchoolDetails.alert, "Reports due Friday");
  EXPECT_EQ(SchoolDetails.banks, "Bank|note");
  EXPECT_EQ(SchoolDetails.gdprbackup, MakeDate(2024, 3, 1, 9, 30, 0));
  EXPECT_EQ(SchoolDetails.gdprdate, 0);
  EXPECT_EQ(SchoolDetails.gdprname, "Ann Lee|Head");
  EXPECT_EQ(SchoolDetails.vsubjects, "3\tMovement\tPE");
  EXPECT_EQ(SchoolListStamps.forms, "2025-02-01 08:00:00");
  EXPECT_EQ(SchoolListStamps.images, "17");
  EXPECT_EQ(SchoolDetails.top, 150);
  EXPECT_EQ(SchoolDetails.bottom, 180);
  EXPECT_EQ(SchoolDetails.left, 32);
  EXPECT_EQ(SchoolDetails.right, 5);
  EXPECT_EQ(SchoolDetails.pupil, 0);
  EXPECT_EQ(SchoolDetails.class_, 0);
  EXPECT_EQ(SchoolDetails.translate, 2);
  EXPECT_EQ(SchoolDetails.oheader, "[l][school]");
  EXPECT_EQ(SchoolDetails.smtpserver, "smtp.example");
  EXPECT_EQ(SchoolDetails.smtpport, 587);
  EXPECT_EQ(SchoolDetails.smtpssl, 2);
  EXPECT_EQ(SchoolDetails.fonts[school_font::custom0f].spec, "Verdana,22,b");
  EXPECT_EQ(SchoolDetails.fonts[school_font::gradesf].spec, "Arial,8,,#102030");
  EXPECT_EQ(SchoolDetails.openaikey, Enc("sk-secret"));  // kept encoded once
  EXPECT_EQ(SchoolDetails.openaiorg, "org-1");
  EXPECT_TRUE(SchoolDetailsUndecodable.empty());
}

TEST_F(SchoolDetailsReaderTest, VsubjectsRenameTheBuiltInSubjects) {
  AppendTemplateSubjects();
  ReadSchoolDetails(json{{"vsubjects", Enc("3\tMovement\tPE")}}, {});
  const SubjectRecord* s = SubjectList.FindKeep([](const SubjectRecord& r) { return r.id == -3; });
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "Movement");
  // An empty override text is not taken; the default (none) undoes the rename.
  ReadSchoolDetails(json{{"vsubjects", ""}}, {});
  EXPECT_NE(s->name, "Movement");
}

TEST_F(SchoolDetailsReaderTest, LegacyAddressAndContactMembers) {
  // 'address2' with one "\" gives two lines and 'postcode' a third.
  ReadSchoolDetails(ordered_json{{"address2", "1 Hill Road\\Townsville"}, {"postcode", "AB1 2CD"}}, {});
  EXPECT_EQ(SchoolDetails.address, "1 Hill Road\rTownsville\rAB1 2CD");

  // A decoded 'address' that came first wins over the legacy members.
  ReadSchoolDetails(ordered_json{{"address", Enc("New Address")}, {"address2", "Old\\Address"}, {"postcode", "X"}},
                    {});
  EXPECT_EQ(SchoolDetails.address, "New Address");

  // An empty 'address' does not count.
  ReadSchoolDetails(ordered_json{{"address", ""}, {"address2", "Old\\Address"}}, {});
  EXPECT_EQ(SchoolDetails.address, "Old\rAddress");

  // In the reply's order: an 'address' after 'address2' replaces it.
  ReadSchoolDetails(ordered_json{{"address2", "Old"}, {"address", Enc("Newer")}}, {});
  EXPECT_EQ(SchoolDetails.address, "Newer");

  SchoolDetails.name.clear();
  SchoolDetails.telephone = "kept";
  ReadSchoolDetails(json{{"name2", "Old Name"}, {"telephone2", "999"}, {"email2", "a@b"}}, {});
  EXPECT_EQ(SchoolDetails.name, "Old Name");
  EXPECT_EQ(SchoolDetails.telephone, "kept");
  EXPECT_EQ(SchoolDetails.email, "a@b");
}

TEST_F(SchoolDetailsReaderTest, AiActions) {
  // Every line empty: the built-in actions, enabled; the rest disabled and empty.
  AiActionTable[20] = {1, "stale"};
  ReadSchoolDetails(json{{"actions", Enc("\r\r\r")}}, {});
  for (std::size_t i = 0; i < BuiltinAiActions.size(); ++i) {
    EXPECT_EQ(AiActionTable[i].enabled, 1);
    EXPECT_EQ(AiActionTable[i].name, BuiltinAiActions[i]);
  }
  for (int i = 16; i < AiActionCount; ++i) {
    EXPECT_EQ(AiActionTable[i].enabled, 0);
    EXPECT_EQ(AiActionTable[i].name, "");
  }
  EXPECT_EQ(AiActionTable[0].name, "using different words");
  EXPECT_EQ(AiActionTable[15].name, "less formal");

  ReadSchoolDetails(json{{"actions", Enc("1more polite\r\r0as a limerick\r\n1in French")}}, {});
  EXPECT_EQ(AiActionTable[0].enabled, 1);
  EXPECT_EQ(AiActionTable[0].name, "more polite");
  EXPECT_EQ(AiActionTable[1].enabled, 0);
  EXPECT_EQ(AiActionTable[1].name, "");
  EXPECT_EQ(AiActionTable[2].enabled, 0);
  EXPECT_EQ(AiActionTable[2].name, "as a limerick");
  EXPECT_EQ(AiActionTable[3].name, "in French");  // a CR LF line end reads like CR
  EXPECT_EQ(AiActionTable[4].name, "");

  // More than 23 lines: the rest are passed over.
  std::string many;
  for (int i = 0; i < 30; ++i) many += "1action " + std::to_string(i) + "\r";
  ReadSchoolDetails(json{{"actions", Enc(many)}}, {});
  EXPECT_EQ(AiActionTable[22].name, "action 22");
}

TEST_F(SchoolDetailsReaderTest, GradeScales) {
  GradeScaleTable[1] = {1, "untouched", "x"};
  ReadSchoolDetails(json{{"grades", "1Effort=A,B,C\r\r0=1,2,3\r1no title\r1=\r"}}, {});
  EXPECT_EQ(GradeScaleTable[0].enabled, 1);
  EXPECT_EQ(GradeScaleTable[0].title, "Effort");
  EXPECT_EQ(GradeScaleTable[0].grades, "A,B,C");
  EXPECT_EQ(GradeScaleTable[1].title, "untouched");  // an empty line leaves its entry
  EXPECT_EQ(GradeScaleTable[2].enabled, 0);
  EXPECT_EQ(GradeScaleTable[2].title, "");
  EXPECT_EQ(GradeScaleTable[2].grades, "1,2,3");
  EXPECT_EQ(GradeScaleTable[3].title, "");
  EXPECT_EQ(GradeScaleTable[3].grades, "no title");
  EXPECT_EQ(GradeScaleTable[4].enabled, 1);
  EXPECT_EQ(GradeScaleTable[4].grades, "");
}

TEST_F(SchoolDetailsReaderTest, MalformedMembersDoNotCrash) {
  const char* replies[] = {
      R"({"variables":17,"actions":{"a":1},"grades":[1,2],"name":null,"address":[],"report":"abc",)"
      R"("gdprbackup":{},"forms":null,"address2":5,"postcode":true,"status":false})",
      R"({"variables":"=\r==\r top\r=5\rtop=","actions":"!!!","grades":"\r\r\r1","vsubjects":"~QUJD"})",
      R"({"name":"~AAAAAAAAAAAAAAAAAAAAAA","report":99999999999999999999,"top":1.5e300,"image":-7.9})",
      R"({"VARIABLES":"TOP=12","Report":"5"})",
  };
  for (const char* text : replies) {
    EXPECT_TRUE(ReadSchoolDetails(json::parse(text), dir_ / "getdetails.json")) << text;
    EXPECT_TRUE(ReadSchoolDetails(ordered_json::parse(text), {})) << text;
  }
  // Member names are compared in lower case.
  EXPECT_EQ(SchoolDetails.top, 12);
  EXPECT_EQ(SchoolDetails.report, 5);
}

TEST_F(SchoolDetailsReaderTest, UndecodableFieldsAreMarked) {
  SchoolDetails.smtpuser = "old";
  ReadSchoolDetails(json{{"address", "~YWJj"},
                         {"variables", "smtpuser=YW*j\rsmtpfrom=" + Enc("me@x")},
                         {"actions", "YW*j"}},
                    {});
  EXPECT_EQ(SchoolDetails.address, "");
  EXPECT_EQ(SchoolDetails.smtpuser, "");
  EXPECT_EQ(SchoolDetails.smtpfrom, "me@x");
  EXPECT_EQ(SchoolDetailsUndecodable, (std::set<std::string, std::less<>>{"actions", "address", "smtpuser"}));
  // A later value that decodes clears the mark.
  ReadSchoolDetails(json{{"address", Enc("Here")}}, {});
  EXPECT_EQ(SchoolDetailsUndecodable, (std::set<std::string, std::less<>>{"actions", "smtpuser"}));
}

TEST_F(SchoolDetailsReaderTest, ImportedDetailsUseTheImportKeyForModeFields) {
  SetAccountKey("SCHOOL1");
  SetImportKey("other-school");
  // An enciphered value of the data file's school: the account key cannot read it.
  SetAccountKey("other-school");
  const std::string address = EncodeServerValue("12 Long Street, Somewhere", true);
  const std::string name = address;
  SetAccountKey("SCHOOL1");
  ASSERT_EQ(address.front(), '~');
  ReadSchoolDetails(json{{"address", address}, {"name", name}}, {});
  EXPECT_EQ(SchoolDetails.address, "12 Long Street, Somewhere");
  EXPECT_EQ(SchoolDetails.name, "");  // 'name' is always read with the account key
  EXPECT_TRUE(SchoolDetailsUndecodable.contains("name"));
}

TEST_F(SchoolDetailsReaderTest, RootThatIsNotAnObject) {
  SchoolDetails.top = 1;
  const fs::path cache = dir_ / "getdetails.json";
  EXPECT_FALSE(ReadSchoolDetails(json::parse("[1,2]"), cache));
  EXPECT_EQ(SchoolDetails.top, 1);  // nothing read
  EXPECT_TRUE(fs::exists(cache));   // but the reply is kept
}

TEST_F(SchoolDetailsReaderTest, CacheCopyIsWrittenOnlyForAnOkReply) {
  const fs::path cache = dir_ / "getdetails.json";
  {
    std::ofstream out(cache);
    out << "previous";
  }
  ReadSchoolDetails(json{{"status", "Refused"}, {"top", 1}}, cache);
  EXPECT_EQ(ReadFile(cache), "previous");

  ordered_json reply{{"status", "OK"}, {"name", Enc("Hill")}, {"address", Enc("Road")}};
  ReadSchoolDetails(reply, cache);
  EXPECT_EQ(ReadFile(cache), reply.dump(2));
  EXPECT_EQ(ordered_json::parse(ReadFile(cache)), reply);
  const fs::perms perms = fs::status(cache).permissions();
  EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);

  // A reply without a status is kept too; an import never writes.
  ReadSchoolDetails(json{{"top", 3}}, cache);
  EXPECT_EQ(json::parse(ReadFile(cache)), (json{{"top", 3}}));
  ReadSchoolDetails(json{{"top", 4}}, {});
  EXPECT_EQ(json::parse(ReadFile(cache)), (json{{"top", 3}}));
}

TEST_F(SchoolDetailsReaderTest, TheCopyLeavesTheAiKeyOutUnlessItIsKept) {
  const fs::path cache = dir_ / "getdetails.json";
  const std::string key = Enc(Enc("sk-secret"));
  struct Case {
    std::string variables;
    std::string copied;
    bool read = true;  // the reader takes the key for the run
  };
  const Case cases[] = {
      {"top=5\ropenaikey=" + key + "\rleft=7", "top=5\rleft=7"},
      {"openaikey=" + key + "\r\nleft=7\r\n", "left=7\r\n"},
      {"top=5\r OpenAIKey = " + key, "top=5\r"},
      // The reader takes "open\naikey" for the key as well.
      {"top=5\r\nopen\naikey=" + key + "\r\nopenaikey=" + key, "top=5\r\n"},
      {"top=5\ropenaikeys=x\ropenaikey\r", "top=5\ropenaikeys=x\ropenaikey\r"},
      // A text with LF alone as line ends keeps no key either.
      {"top=5\nopenaikey=" + key + "\nleft=7", "top=5\nleft=7", false},
      {"top=5\r\nx=1\n OpenAIKey=" + key + "\r\nleft=7\n", "top=5\r\nx=1\r\nleft=7\n", false},
  };
  for (const Case& c : cases) {
    const ordered_json reply{{"status", "ok"}, {"variables", c.variables}, {"name", Enc("Hill")}};
    ReadSchoolDetails(reply, cache);
    ordered_json expected = reply;
    expected["variables"] = c.copied;
    EXPECT_EQ(ReadFile(cache), expected.dump(2)) << c.variables;
    // The run keeps the key; the copy reads like the reply without it.
    const bool keyed = c.read && c.variables.find(key) != std::string::npos;
    EXPECT_EQ(SchoolDetails.openaikey, keyed ? Enc("sk-secret") : "") << c.variables;
    ReadSchoolDetails(ordered_json::parse(ReadFile(cache)), cache);
    EXPECT_EQ(SchoolDetails.openaikey, "") << c.variables;
    EXPECT_EQ(SchoolDetails.name, "Hill");
    EXPECT_EQ(ReadFile(cache), expected.dump(2)) << c.variables;
  }
  // The administrator's copy is the reply as it came.
  const ordered_json reply{{"status", "ok"}, {"VARIABLES", "openaikey=" + key + "\rtop=5"}};
  ReadSchoolDetails(reply, cache, AiKeyInCopy::kKept);
  EXPECT_EQ(ReadFile(cache), reply.dump(2));
  ReadSchoolDetails(reply, cache);
  EXPECT_EQ(ordered_json::parse(ReadFile(cache))["VARIABLES"], "top=5");
  // Members that are no text stay as they are.
  ReadSchoolDetails(json{{"variables", 17}}, cache);
  EXPECT_EQ(json::parse(ReadFile(cache)), (json{{"variables", 17}}));
}

TEST_F(SchoolDetailsReaderTest, FontColours) {
  struct Case {
    const char* spec;
    std::int32_t colour;
  };
  const Case cases[] = {
      {"Arial,8,,#002050", 0x502000},
      {"Courier New,,b,#a00000", 0x0000a0},
      {"Arial,10", 0},
      {"Arial,10,b, #FFFFFF ", 0xFFFFFF},
      {"Arial,10,b,102030", 0},
      {"Arial,10,b,#1", 0x01},
      {"Arial,10,b,#1g2233", 0x332201},
      {"Arial,10,b,#", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FontSpecColour(c.spec), c.colour) << c.spec;

  ConvertColourSettings();
  EXPECT_EQ(SchoolDetails.fonts[school_font::gradesf].colour, 0x502000);
  EXPECT_EQ(SchoolDetails.fonts[school_font::signaturef].colour, 0x401010);
  EXPECT_EQ(SchoolDetails.fonts[school_font::reportf].colour, 0);
}

}  // namespace
}  // namespace core
