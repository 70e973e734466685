// The support backup of the data folder and the recovery file support sends.
#include "files/support_backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "files/recovery_file.h"

namespace {

using core_test::TempFolder;
using core_test::WriteBytes;
namespace fs = std::filesystem;

// Runs a command line and gives its output and exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return {output, ::pclose(pipe)};
}

// A data folder of one school with two teachers, the secrets the program
// keeps, the cached replies and the offline cache.
struct DataFolder {
  TempFolder root;
  fs::path school = root / "school1";
  fs::path own = school / "jsmith";
  fs::path other = school / "agreen";
  DataFolder() {
    for (const fs::path& folder : {school / "images", own / "backups" / "2", other, root / "data" / "2"})
      fs::create_directories(folder);
    WriteBytes(root / "proxy.txt", "Password=~secret-proxy\n");
    WriteBytes(root / "licenses.txt", "[school1]\nPassword=~remembered\n");
    WriteBytes(school / "local.txt", "[Last]\nPassword=pbkdf2$check\n");
    WriteBytes(school / "last.json", "{\"status\":1}");
    WriteBytes(school / "getdetails.json", "{\"openaikey\":\"sk-cached\"}");
    WriteBytes(school / "getstudents.json", "{\"students\":[]}");
    WriteBytes(school / "images" / "4.json", "{}");
    WriteBytes(own / "personal.txt", "[Settings]\n");
    WriteBytes(own / "istack.txt", "own unsent work");
    WriteBytes(own / "backups" / "2" / "7.000", "text=abc");
    WriteBytes(other / "personal.txt", "[Settings]\n");
    WriteBytes(other / "istack.txt", "other teacher's unsent work");
    WriteBytes(root / "data" / "2" / "11.txt", "Report=2");
    // The school's GDPR data files, wherever the administrator saved them
    // and under any name, and an archive of her own that is none.
    const std::string zipStart("PK\x03\x04", 4);
    WriteBytes(root / "brookfield.gdpr", zipStart + "getdetails.json{\"telephone\":\"gdpr-secret-1\"}");
    WriteBytes(own / "export1.GDPR", "gdpr-secret-2");
    WriteBytes(school / "school file renamed", zipStart + "getusers.json gdpr-secret-3 getdetails.json");
    WriteBytes(own / "photos.zip", zipStart + "holiday.png");
    fs::create_directories(root / "LibCurl32");
    WriteBytes(root / "LibCurl32" / "libcurl.dll", "binary");
  }
};

TEST(SupportBackup, TheArchivePassesUnzipAndHoldsNoSecretNorAnotherTeachersFolder) {
  DataFolder data;
  TempFolder out;
  const fs::path zip = out / "support.zip";
  std::string why;
  ASSERT_TRUE(core::WriteSupportBackup(data.root.path(), data.own, zip, &why)) << why;

  struct stat facts {};
  ASSERT_EQ(::stat(zip.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_mode & 0777, 0600u);

  const auto [test, status] = RunCommand("unzip -t '" + zip.string() + "'");
  EXPECT_EQ(status, 0) << test;
  const auto [listing, listed] = RunCommand("unzip -Z1 '" + zip.string() + "'");
  ASSERT_EQ(listed, 0) << listing;
  for (const char* kept : {"school1/getstudents.json", "school1/images/4.json", "school1/jsmith/personal.txt",
                           "school1/jsmith/photos.zip",
                           "school1/jsmith/istack.txt", "school1/jsmith/backups/2/7.000", "data/2/11.txt"})
    EXPECT_NE(listing.find(kept), std::string::npos) << kept << " missing from\n" << listing;
  for (const char* left : {"proxy.txt", "licenses.txt", "local.txt", "last.json", "getdetails.json", "agreen",
                           "libcurl", "brookfield.gdpr", "export1.GDPR", "school file renamed"})
    EXPECT_EQ(listing.find(left), std::string::npos) << left << " in\n" << listing;
  // No secret in any byte of the archive's contents.
  const auto [contents, read] = RunCommand("unzip -p '" + zip.string() + "'");
  ASSERT_EQ(read, 0);
  for (const char* secret : {"secret-proxy", "remembered", "pbkdf2", "sk-cached", "other teacher", "gdpr-secret"})
    EXPECT_EQ(contents.find(secret), std::string::npos) << secret;
}

TEST(SupportBackup, AnArchiveWrittenInsideTheFolderLeavesItselfOut) {
  DataFolder data;
  const fs::path zip = data.root / "backup.zip";
  ASSERT_TRUE(core::WriteSupportBackup(data.root.path(), data.own, zip));
  const auto [listing, listed] = RunCommand("unzip -Z1 '" + zip.string() + "'");
  ASSERT_EQ(listed, 0) << listing;
  EXPECT_EQ(listing.find("backup.zip"), std::string::npos);
}

TEST(SupportBackup, AFileThatCannotBeCreatedIsReported) {
  DataFolder data;
  std::string why;
  EXPECT_FALSE(core::WriteSupportBackup(data.root.path(), data.own, data.root / "missing" / "x.zip", &why));
  EXPECT_FALSE(why.empty());
}

TEST(RecoveryFile, OnlyLinesOfTwoCommasWithFittingPositiveIdsAndATextAreTaken) {
  const std::string bytes =
      "12,34,SGVsbG8\r\n"      // taken
      "12,35,\n"               // empty text
      "0,34,SGVsbG8\n"         // student 0
      "12,-3,SGVsbG8\n"        // subject below 1
      "4294967308,34,T3RoZXI\n"  // beyond 32 bits: not student 12
      "12,99999999999,T3RoZXI\n"
      "12,34,SGVs,bG8\n"       // three commas
      "just a note\n"
      "\n"
      "12,34, U2Vjb25k \r"     // a second one for the same student and subject, trimmed
      "x7,2,VGhpcmQ";          // the number stops at the first other character: 0
  const std::vector<core::RecoveryTextRecord> records = core::ReadRecoveryText(bytes);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].student_id, 12);
  EXPECT_EQ(records[0].subject_id, 34);
  EXPECT_EQ(records[0].text, "SGVsbG8");
  EXPECT_EQ(records[1].text, "U2Vjb25k");
}

}  // namespace
