// The GDPR data file's reader: entries found by name, read in memory with
// bounded sizes, JSON entries judged, report text files read line by line.
#include "exchange/gdpr_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/temp_folder.h"
#include "exchange/gdpr_zip_writer.h"

namespace {

using exchange::GdprArchive;
using exchange::GdprEntryState;
using exchange::JsonEntryState;

class GdprReader : public ::testing::Test {
 protected:
  std::optional<GdprArchive> Open(const gdpr_test::GdprEntries& entries) {
    const std::filesystem::path path = folder_.path() / "school.gdpr";
    EXPECT_TRUE(gdpr_test::WriteZip(path, entries));
    return GdprArchive::OpenFile(path);
  }
  core_test::TempFolder folder_;
};

TEST_F(GdprReader, FindsEntriesWithoutRegardToCaseOrBlanksAndTheFirstOfTwo) {
  const auto archive = Open({{"GetUsers.JSON ", R"({"users":[1]})"},
                             {"getusers.json", R"({"users":[2]})"},
                             {"paragraph12.txt", "Report = 2\r\n"}});
  ASSERT_TRUE(archive);
  EXPECT_EQ(archive->FindEntry(" getusers.json"), 1);
  EXPECT_EQ(archive->FindEntry("PARAGRAPH12.TXT"), 3);
  EXPECT_EQ(archive->FindEntry("getforms.json"), 0);
  const exchange::JsonEntry users = exchange::ReadJsonEntry(*archive, "getusers.json");
  ASSERT_EQ(users.state, JsonEntryState::kRead);
  EXPECT_EQ(users.document["users"][0], 1);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "getforms.json").state, JsonEntryState::kMissing);
}

TEST_F(GdprReader, JudgesJsonEntriesInOrder) {
  const auto archive = Open({{"a.json", "{\"users\":"}, {"b.json", "5"}, {"c.json", "[]"}});
  ASSERT_TRUE(archive);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "a.json").state, JsonEntryState::kNotJson);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "b.json").state, JsonEntryState::kNoValue);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "c.json").state, JsonEntryState::kRead);
}

TEST_F(GdprReader, AnEntryOverTheLimitIsKeptWithoutItsBytesAndTheNextIsStillRead) {
  const auto archive = Open({{"getstudents.json", std::string(exchange::kMaxEntryBytes + 1, ' ')},
                             {"getforms.json", R"({"forms":[]})"}});
  ASSERT_TRUE(archive);
  ASSERT_EQ(archive->Entries().size(), 2u);
  EXPECT_EQ(archive->Entries()[0].state, GdprEntryState::kTooLarge);
  EXPECT_TRUE(archive->Entries()[0].bytes.empty());
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "getstudents.json").state, JsonEntryState::kTooLarge);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "getforms.json").state, JsonEntryState::kRead);
}

TEST_F(GdprReader, AFileThatIsNoArchiveIsRefused) {
  std::string error;
  EXPECT_FALSE(GdprArchive::OpenMemory("not a zip file at all", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(GdprArchive::OpenFile(folder_.path() / "missing.gdpr", &error));
}

TEST(GdprParagraphLines, ReadsEveryLineWithOrWithoutAnEnd) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> lines;
  };
  const Case cases[] = {
      {"Report = 2\r\nBody = abc\r\n", {{"report", "2"}, {"body", "abc"}}},
      {"Report=2\nSUBJECT =  6 ", {{"report", "2"}, {"subject", "6"}}},  // the last line without its end
      {"[Paragraph]\r\n; comment\r\nWords = 12", {{"words", "12"}}},
      {"Body = a=b\r\n\r\n = 4\r\n", {{"body", "a=b"}}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange::ReadParagraphLines(c.text), c.lines) << c.text;
  EXPECT_TRUE(exchange::IsParagraphEntry(" Paragraph12.txt"));
  EXPECT_TRUE(exchange::IsParagraphEntry("paragraphs-old"));
  EXPECT_FALSE(exchange::IsParagraphEntry("image3.json"));
}

}  // namespace
