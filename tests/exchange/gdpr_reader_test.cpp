// The GDPR data file's reader: entries found by name, read in memory with
// bounded sizes, JSON entries judged, report text files read line by line.
#include "exchange/gdpr_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/temp_folder.h"
#include "exchange/gdpr_zip_writer.h"

namespace {

using exchange::GdprArchive;
using exchange::GdprEntryState;
using exchange::JsonEntryState;

// Each test gets a fresh folder, so one test's archive can't reach another. Open packs the entries
// into a real file and reads it back from disk.
class GdprReader : public ::testing::Test {
 protected:
  std::optional<GdprArchive> Open(const gdpr_test::GdprEntries& entries) {
    const std::filesystem::path path = folder_.path() / "school.gdpr";
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value.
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
  // Positions count from 1, so 0 can mean not found. The first entry wins, though the second is
  // spelt closer to the name asked for.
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
  // An object cut off after its key doesn't parse; 5 parses but is neither an object nor a list.
  // An empty list still counts as read.
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "a.json").state, JsonEntryState::kNotJson);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "b.json").state, JsonEntryState::kNoValue);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "c.json").state, JsonEntryState::kRead);
}

TEST_F(GdprReader, AnEntryOverTheLimitIsKeptWithoutItsBytesAndTheNextIsStillRead) {
  // Pictures that do not pack make a file large enough to unpack that far.
  std::string pictures(2 << 20, '\0');
  // The fixed seed gives the same bytes in each run. The top byte is taken because the low bits of
  // such a generator repeat quickly, the lowest eight after 256 steps, and would pack well.
  std::uint32_t seed = 7;
  for (char& c : pictures) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  const auto archive = Open({{"image1.json", pictures},
                             {"getstudents.json", std::string(exchange::kMaxEntryBytes + 1, ' ')},
                             {"getforms.json", R"({"forms":[]})"}});
  ASSERT_TRUE(archive);
  // An entry over the limit is no damage: it keeps its place in the list, and its state tells why
  // it has no bytes.
  EXPECT_EQ(archive->Damage(), "");
  ASSERT_EQ(archive->Entries().size(), 3u);
  EXPECT_EQ(archive->Entries()[1].state, GdprEntryState::kTooLarge);
  EXPECT_TRUE(archive->Entries()[1].bytes.empty());
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "getstudents.json").state, JsonEntryState::kTooLarge);
  EXPECT_EQ(exchange::ReadJsonEntry(*archive, "getforms.json").state, JsonEntryState::kRead);
}

TEST_F(GdprReader, AFileThatUnpacksFarBeyondItsSizeStopsAtTheEntryThatPassesTheBound) {
  // 40 MB of blanks pack into some 40 KB: far more than a school's file of that size unpacks to.
  const auto archive = Open({{"getforms.json", R"({"forms":[]})"},
                             {"paragraph1.txt", std::string(std::size_t{40} << 20, ' ')},
                             {"paragraph2.txt", "Report = 1\r\n"}});
  ASSERT_TRUE(archive);
  // The entry that passes the bound is not kept and the one after it is not listed. Unlike an
  // entry over its own limit, this counts as damage.
  EXPECT_EQ(archive->Entries().size(), 1u);
  EXPECT_NE(archive->Damage().find("at the entry 'paragraph1.txt'"), std::string::npos) << archive->Damage();
}

TEST_F(GdprReader, AFileCutShortIsReadAsFarAsItGoesAndSaysWhere) {
  const gdpr_test::GdprEntries entries = {{"getusers.json", R"({"users":[{"id":"1","login":"brookfield"}]})"},
                                          {"getforms.json", R"({"forms":[{"id":"3","name":"7A"}]})"},
                                          {"paragraph1.txt", "Report = 1\r\nBody = abc\r\n"}};
  const std::filesystem::path whole = folder_.path() / "whole.gdpr";
  ASSERT_TRUE(gdpr_test::WriteZip(whole, entries));
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The whole file must read without damage first, or the damage found in the cuts would prove
  // nothing.
  const auto read = GdprArchive::OpenMemory(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Damage(), "");
  EXPECT_EQ(read->Entries().size(), 3u);
  // Cut anywhere, even between two entries, or in the directory at the end.
  for (std::size_t cut = 1; cut < bytes.size(); cut += 7) {
    std::string error;
    const auto archive = GdprArchive::OpenMemory(std::string_view(bytes).substr(0, cut), &error);
    if (archive) {
      EXPECT_NE(archive->Damage(), "") << cut;
    } else {
      EXPECT_NE(error, "") << cut;
    }
  }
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
  // Pairs come in file order, keys in lower case and blanks trimmed. The first equals sign splits,
  // so "Body = a=b" gives "a=b"; section heads, comments and lines without a key give nothing.
  for (const Case& c : cases) EXPECT_EQ(exchange::ReadParagraphLines(c.text), c.lines) << c.text;
  EXPECT_TRUE(exchange::IsParagraphEntry(" Paragraph12.txt"));
  // The start of the name decides; neither a number nor ".txt" is needed.
  EXPECT_TRUE(exchange::IsParagraphEntry("paragraphs-old"));
  EXPECT_FALSE(exchange::IsParagraphEntry("image3.json"));
}

}  // namespace
