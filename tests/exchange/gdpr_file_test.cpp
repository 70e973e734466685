// The GDPR data file's names, the local files it takes, and the archive
// writer, checked with the standard tools (unzip, bsdtar).
#include "exchange/gdpr_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <fstream>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "exchange/archive_tools.h"

namespace {

namespace fs = std::filesystem;
using exchange::GdprArchiveWriter;

// The parent folders are made first because an ofstream does not create them. Binary mode keeps
// the \r\n line ends of the texts as given, and the temporary stream is closed at the end of the
// statement, so the content is in the file before the next step reads it.
void WriteText(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

using exchange_test::RunTool;
using exchange_test::ToolRun;

std::vector<std::string> ArchiveNames(const fs::path& file) {
  return exchange_test::ArchiveEntryNames(file.string());
}

// The table uses 0 for a refused name, since value_or(0) folds "no id" into that value. The
// extension is compared without regard to letter case, leading zeros are dropped (007 gives 7),
// and 2147483648 is refused because it is one past the largest 32-bit id. An empty extension suits
// names without one, such as "15".
TEST(GdprFileNames, RecordIdsOfLocalFileNames) {
  struct Case {
    std::string_view name;
    std::string_view extension;
    std::int32_t id;  // 0: not a record's file
  } const cases[] = {
      {"12.txt", ".txt", 12},          {"12.TXT", ".txt", 12},     {"007.json", ".json", 7},
      {"0.txt", ".txt", 0},            {"000.txt", ".txt", 0},     {"-3.txt", ".txt", 0},
      {"12a.txt", ".txt", 0},          {".txt", ".txt", 0},        {"12.txt.bak", ".txt", 0},
      {"2147483647.txt", ".txt", 2147483647}, {"2147483648.txt", ".txt", 0},
      {"..", "", 0},                   {"15", "", 15},             {"1 2", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(exchange::RecordIdOfFileName(c.name, c.extension).value_or(0), c.id) << c.name;
  EXPECT_EQ(exchange::DocumentsEntryName(4), "documents4.json");
  EXPECT_EQ(exchange::ParagraphEntryName(1234), "paragraph1234.txt");
  EXPECT_EQ(exchange::ImageEntryName(9), "image9.json");
}

// Only files named by a positive number with the extension .txt count, and only inside folders
// named by a positive number. getdocuments.json lies directly in the period's folder and is passed
// over.
TEST(GdprFileNames, ParagraphsComeFromNumberedStudentFoldersOnly) {
  core_test::TempFolder folder;
  const fs::path period = folder / "3";
  WriteText(period / "20" / "105.txt", "Body = x\r\n");
  WriteText(period / "20" / "9.txt", "Body = y\r\n");
  WriteText(period / "20" / "0.txt", "skipped");
  WriteText(period / "20" / "notes.txt", "skipped");
  WriteText(period / "20" / "11.json", "skipped");
  WriteText(period / "4" / "300.txt", "Body = z\r\n");
  WriteText(period / "spare" / "77.txt", "skipped with its folder");
  WriteText(period / "getdocuments.json", "{}");
  std::vector<std::string> entries;
  for (const exchange::GdprSourceFile& file : exchange::ParagraphFilesOfPeriod(period)) entries.push_back(file.entry);
  // The order is by number, first of the student folder and then of the file. Compared as text,
  // folder "20" would come before "4" and "105.txt" before "9.txt".
  EXPECT_EQ(entries, (std::vector<std::string>{"paragraph300.txt", "paragraph9.txt", "paragraph105.txt"}));
  EXPECT_TRUE(exchange::ParagraphFilesOfPeriod(folder / "missing").empty());

  WriteText(folder / "images" / "2.json", "{}");
  WriteText(folder / "images" / "10.json", "{}");
  WriteText(folder / "images" / "0.json", "{}");
  WriteText(folder / "images" / "logo.json", "{}");
  std::vector<std::int32_t> images;
  for (const exchange::GdprSourceFile& file : exchange::ImageFilesInFolder(folder / "images")) images.push_back(file.id);
  // Images too are sorted by number, so 2 comes before 10, and the names 0 and logo give no image.
  EXPECT_EQ(images, (std::vector<std::int32_t>{2, 10}));
}

// The ids come in the order of the list, 7 before 2, and are not sorted. The list's name is found
// in any letter case, an id may be text or a number, and where a record has both "ID" and "id" the
// value 7 wins over 99. The bare 3, the record without an id and the id "x" are skipped without
// losing the others.
TEST(GdprFileNames, ReportPeriodsInTheOrderOfTheCopiedList) {
  core_test::TempFolder folder;
  WriteText(folder / "getreports.json",
            R"({"status":"ok","Reports":[{"name":"b","ID":"7","id":"99"},3,{"id":2},{"name":"no id"},{"id":"x"}]})");
  EXPECT_EQ(exchange::ReportIdsOfCopy(folder / "getreports.json"), (std::vector<std::int32_t>{7, 2}));
  WriteText(folder / "broken.json", "{\"reports\":[");
  EXPECT_TRUE(exchange::ReportIdsOfCopy(folder / "broken.json").empty());
  EXPECT_TRUE(exchange::ReportIdsOfCopy(folder / "missing.json").empty());
}

TEST(GdprFileNames, SchoolDetailsLeaveTheirSecretsBehind) {
  // The secrets stand in two places: a member of their own, and lines inside the text of
  // "variables". The lines differ in letter case, in blanks around the equals sign and in their
  // line ends, so that each of these has to be coped with.
  const std::string reply =
      R"({"status":"ok","name":"Brookfield","OpenAIKey":"top","variables":"top=10\rOPENAIKEY = c2VjcmV0\r\nopenaiorg=org-7\rpupil=1\r","banks":"General\r"})";
  const std::optional<std::string> kept = exchange::DetailsWithoutSecrets(reply);
  ASSERT_TRUE(kept);
  const auto json = nlohmann::json::parse(*kept);
  EXPECT_EQ(json["name"], "Brookfield");
  EXPECT_FALSE(json.contains("OpenAIKey"));
  // A dropped line takes its own line end with it, here \r\n for one and \r for the other, and the
  // lines kept stay byte for byte as they were.
  EXPECT_EQ(json["variables"], "top=10\rpupil=1\r");
  EXPECT_EQ(json["banks"], "General\r");
  // The search runs over the whole written text, so a secret left in any other member would be
  // noticed too.
  EXPECT_EQ(kept->find("c2VjcmV0"), std::string::npos);
  EXPECT_EQ(kept->find("org-7"), std::string::npos);
  // An array and a broken text both give no result at all, so a caller never gets back an
  // unfiltered reply.
  EXPECT_FALSE(exchange::DetailsWithoutSecrets("[1]"));
  EXPECT_FALSE(exchange::DetailsWithoutSecrets("{\"name\":"));
}

TEST(GdprFileNames, SchoolDetailsLeaveTheirSecretsBehindWhateverTheLineEnds) {
  struct Case {
    std::string variables, kept;
  };
  // The kept text shows which line end belongs to which line. In the third case the first line
  // goes with its \r, "top=10" keeps its \n, and the last line goes though it has no end. The
  // fourth case keeps the empty line.
  const Case cases[] = {
      {"top=10\nopenaikey=c2VjcmV0\nOpenAIOrg = org-7\npupil=1\n", "top=10\npupil=1\n"},
      {"top=10\r\nopenaikey=c2VjcmV0\r\nopenaiorg=org-7\r\npupil=1", "top=10\r\npupil=1"},
      {"openaikey=c2VjcmV0\rtop=10\nopenaiorg=org-7", "top=10\n"},
      {"top=10\n\nopenaikey=c2VjcmV0", "top=10\n\n"},
      {"openaikey=c2VjcmV0", ""},
  };
  for (const Case& c : cases) {
    // Building the reply with dump() escapes the line ends, which may not stand raw inside a JSON
    // string.
    const std::optional<std::string> kept =
        exchange::DetailsWithoutSecrets(nlohmann::json{{"variables", c.variables}}.dump());
    ASSERT_TRUE(kept);
    EXPECT_EQ(nlohmann::json::parse(*kept)["variables"], c.kept) << nlohmann::json(c.variables).dump();
    EXPECT_EQ(kept->find("c2VjcmV0"), std::string::npos);
    EXPECT_EQ(kept->find("org-7"), std::string::npos);
  }
}

TEST(GdprArchive, WrittenUnderItsNameOnlyWhenFinished) {
  core_test::TempFolder folder;
  WriteText(folder / "cache" / "getusers.json", R"({"users":[{"id":"1"}]})");
  // The text is long and repetitive but not uniform: every seventh byte is changed, giving a, h, o
  // and so on. It therefore compresses, while lost or misplaced pieces still show in the
  // comparison below.
  std::string big(300000, 'a');
  for (std::size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  WriteText(folder / "cache" / "image4.json", big);
  const fs::path file = folder / "brookfield.gdpr";
  // A file already stands under the final name, so Finish has to replace it; the unzip checks
  // below would fail on this old text.
  WriteText(file, "an older export of the same name");

  GdprArchiveWriter writer;
  ASSERT_TRUE(writer.Create(file));
  // The path is kept now so that the same file can be looked for after Finish.
  const fs::path part = writer.PartPath();
  EXPECT_TRUE(fs::exists(part));
  // The unfinished file holds school data, so from its creation only the owner may read or write
  // it.
  EXPECT_EQ(fs::status(part).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(writer.AddFile(folder / "cache" / "getusers.json", "getusers.json"));
  EXPECT_FALSE(writer.AddFile(folder / "cache" / "getforms.json", "getforms.json"));  // missing: left out
  EXPECT_TRUE(writer.AddBytes("paragraph5.txt", "Report = 1\r\nBody = eA\r\n"));
  EXPECT_FALSE(writer.AddBytes("../escape.txt", "x"));  // never a folder part
  EXPECT_TRUE(writer.AddFile(folder / "cache" / "image4.json", "image4.json"));
  // The two failures are the missing getforms.json and the name with a folder part. Neither spoils
  // the archive: the three good entries remain and Finish still succeeds.
  EXPECT_EQ(writer.FailedEntries(), 2);
  EXPECT_EQ(writer.WrittenEntries(), 3);
  ASSERT_TRUE(writer.Finish());
  EXPECT_FALSE(fs::exists(part));

  const ToolRun test = RunTool("unzip -t '" + file.string() + "'");
  EXPECT_TRUE(test.ok) << test.output;
  EXPECT_EQ(ArchiveNames(file), (std::vector<std::string>{"getusers.json", "paragraph5.txt", "image4.json"}));
  const ToolRun verbose = RunTool("unzip -v '" + file.string() + "'");
  EXPECT_NE(verbose.output.find("Defl:N"), std::string::npos) << verbose.output;  // Deflate, normal level
  // RunTool cuts the output at its own status mark, which echo prints straight after the entry's
  // last byte, so the comparison is exact even without a final line end.
  EXPECT_EQ(RunTool("unzip -p '" + file.string() + "' image4.json").output, big);
  EXPECT_EQ(RunTool("unzip -p '" + file.string() + "' paragraph5.txt").output, "Report = 1\r\nBody = eA\r\n");
}

TEST(GdprArchive, AbandonedOrDroppedArchivesLeaveNoFile) {
  core_test::TempFolder folder;
  WriteText(folder / "getusers.json", "{}");
  {
    GdprArchiveWriter writer;
    ASSERT_TRUE(writer.Create(folder / "a.gdpr"));
    EXPECT_TRUE(writer.AddFile(folder / "getusers.json", "getusers.json"));
    writer.Abandon();
    EXPECT_FALSE(writer.IsOpen());
  }
  {
    // This writer is neither finished nor abandoned; its destructor at the end of the block has to
    // remove the partial file.
    GdprArchiveWriter writer;
    ASSERT_TRUE(writer.Create(folder / "b.gdpr"));
    EXPECT_TRUE(writer.AddFile(folder / "getusers.json", "getusers.json"));
  }
  // Listing the whole folder finds a leftover under any name, not just a.gdpr or b.gdpr.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"getusers.json"});

  GdprArchiveWriter writer;
  std::string why;
  EXPECT_FALSE(writer.Create(folder / "no-such-folder" / "c.gdpr", &why));
  EXPECT_EQ(why, "The file cannot be created.");
  // After a failed Create the writer is still usable as an object: adding and finishing report
  // false.
  EXPECT_FALSE(writer.AddBytes("getusers.json", "{}"));
  EXPECT_FALSE(writer.Finish());
}

}  // namespace
