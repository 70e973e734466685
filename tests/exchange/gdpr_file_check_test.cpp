// The GDPR data file judged whole before the import sends anything: damage
// refuses the file with the entry named; references that point at no record
// of the file are listed.
#include "exchange/gdpr_file_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/server_value.h"
#include "core/temp_folder.h"
#include "exchange/gdpr_zip_writer.h"

namespace {

using exchange::GdprArchive;

// A small school: one layout naming subject 6 and the built-in subject -3,
// one form on that layout, one pupil in it, one report period with its
// documents and one report text.
gdpr_test::GdprEntries SmallSchool() {
  return {
      {"getdetails.json", R"({"status":"ok","report":"4","headteacher":"1"})"},
      {"getusers.json", R"({"users":[{"id":"1","login":"brookfield","form_id":"3"}]})"},
      {"getforms.json", R"({"forms":[{"id":"3","name":"7A","profile_id":"2","next_id":"0"}]})"},
      {"getprofiles.json", R"({"profiles":[{"id":"2","name":"Standard","advanced":"0","sectionlist":"1S,6,a,b,c,d,e,f,g:S,-3,a,b,c,d,e,f,g"}]})"},
      {"getstudents.json", R"({"students":[{"id":"9","upn":"A1","form_id":"3","profile_id":"2"}]})"},
      {"getsubjects.json", R"({"subjects":[{"id":"6","name":"Maths","bank":"Mathematics"}]})"},
      {"getreports.json", R"({"reports":[{"id":"4","name":"Summer"}]})"},
      {"documents4.json", R"({"documents":[{"id":"11","student_id":"9","report_id":"4","form_id":"3"}]})"},
      {"paragraph20.txt", gdpr_test::ParagraphFileText({{"Report", "4"}, {"Document", "11"}, {"Student", "9"},
                                                        {"Subject", "6"}, {"Body", ""}})},
      {"getimages.json", R"({"images":[]})"},
  };
}

class GdprFileCheck : public ::testing::Test {
 protected:
  void SetUp() override { core::SetImportKey("brookfield"); }
  void TearDown() override { core::ClearImportKey(); }

  exchange::GdprFileCheck Check(const gdpr_test::GdprEntries& entries) {
    const std::filesystem::path path = folder_.path() / "brookfield.gdpr";
    EXPECT_TRUE(gdpr_test::WriteZip(path, entries));
    const auto archive = GdprArchive::OpenFile(path);
    EXPECT_TRUE(archive);
    return archive ? exchange::CheckGdprFile(*archive) : exchange::GdprFileCheck{};
  }
  static gdpr_test::GdprEntries With(gdpr_test::GdprEntries entries, const std::string& name, std::string bytes) {
    for (auto& entry : entries)
      if (entry.first == name) entry.second = std::move(bytes);
    return entries;
  }

  core_test::TempFolder folder_;
};

TEST_F(GdprFileCheck, ASoundFileIsNeitherRefusedNorListed) {
  const exchange::GdprFileCheck check = Check(SmallSchool());
  EXPECT_TRUE(check.refusals.empty()) << ::testing::PrintToString(check.refusals);
  EXPECT_TRUE(check.unresolved.empty()) << ::testing::PrintToString(check.unresolved);
}

TEST_F(GdprFileCheck, AnEntryThatDoesNotParseRefusesTheFileByItsName) {
  struct Case {
    const char* entry;
    const char* bytes;
    const char* refusal;
  };
  const Case cases[] = {
      {"getforms.json", R"({"forms":[{"id":"3")", "The entry 'getforms.json' is not JSON data."},
      {"documents4.json", "5", "The entry 'documents4.json' holds no JSON object."},
      {"getdetails.json", "", "The entry 'getdetails.json' is not JSON data."},
  };
  for (const Case& c : cases) {
    const exchange::GdprFileCheck check = Check(With(SmallSchool(), c.entry, c.bytes));
    EXPECT_EQ(check.refusals, std::vector<std::string>{c.refusal}) << c.entry;
  }
}

// A file is a school's data when it holds at least one of the lists every
// school's file holds; an entry named like one that lacks its list does not
// count, and neither do report texts, documents or entries of other names.
TEST_F(GdprFileCheck, AFileHoldingNoneOfASchoolsListsIsRefusedAsNoSchoolData) {
  const std::string refusal =
      "It holds none of a school's data: none of the lists every school's file holds (school details, teachers, "
      "classes, layouts, pupils, subjects, reports and images).";
  gdpr_test::GdprEntries unknown;
  for (int i = 1; i <= 50; ++i) unknown.emplace_back("paragraph" + std::to_string(i) + ".txt", "not a report text");
  unknown.emplace_back("readme.txt", "hello");
  unknown.emplace_back("documents4.json", R"({"documents":[]})");
  // Replies of a status alone, or with a list member that is no list.
  gdpr_test::GdprEntries emptyReplies = {{"getdetails.json", R"({"status":"ok"})"}};
  for (const char* name : {"getusers.json", "getforms.json", "getprofiles.json", "getstudents.json",
                           "getsubjects.json", "getreports.json", "getimages.json"})
    emptyReplies.emplace_back(name, R"({"status":"ok","users":"x","forms":{},"images":null})");
  struct Case {
    const char* what;
    gdpr_test::GdprEntries entries;
    bool refused;
  };
  const Case cases[] = {
      {"entries of nothing the import knows", unknown, true},
      {"the lists' entries without their lists", emptyReplies, true},
      {"one empty list", {{"getsubjects.json", R"({"status":"ok","SUBJECTS":[]})"}}, false},
      {"the details alone", {{"getdetails.json", R"({"status":"ok","name":"Hill School"})"}}, false},
      {"the images list alone", {{"getimages.json", R"({"images":[]})"}}, false},
  };
  for (const Case& c : cases) {
    const exchange::GdprFileCheck check = Check(c.entries);
    EXPECT_EQ(check.noSchoolData, c.refused) << c.what;
    EXPECT_EQ(check.refusals, c.refused ? std::vector<std::string>{refusal} : std::vector<std::string>{}) << c.what;
  }
  // Damage is told first, as damage.
  const exchange::GdprFileCheck damaged = Check({{"getusers.json", R"({"users":[)"}});
  EXPECT_FALSE(damaged.noSchoolData);
  EXPECT_EQ(damaged.refusals, std::vector<std::string>{"The entry 'getusers.json' is not JSON data."});
}

TEST_F(GdprFileCheck, ReferencesToRecordsTheFileLacksAreListed) {
  gdpr_test::GdprEntries entries = With(SmallSchool(), "getforms.json",
                                        R"({"forms":[{"id":"3","name":"7A","profile_id":"8","next_id":"5"}]})");
  entries = With(entries, "paragraph20.txt",
                 gdpr_test::ParagraphFileText({{"Report", "4"}, {"Student", "10"}, {"Subject", "7"}}));
  const exchange::GdprFileCheck check = Check(entries);
  EXPECT_TRUE(check.refusals.empty());
  EXPECT_EQ(check.unresolved, (std::vector<std::string>{"  Class 7A: layout 8 is not in the file.",
                                                        "  Class 7A: next class 5 is not in the file.",
                                                        "  paragraph20.txt: pupil 10 is not in the file.",
                                                        "  paragraph20.txt: subject 7 is not in the file."}));
}

}  // namespace
