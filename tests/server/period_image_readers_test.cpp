// The readers of a report period's documents and paragraph statuses, of the
// image list and single images, of the support packages and of the
// referrals: reply objects in, records out.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/base64.h"
#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/temp_folder.h"
#include "platform/image.h"
#include "server/image_list.h"
#include "server/server_globals.h"
#include "server/list_hooks.h"
#include "server/referrals.h"
#include "server/report_period_lists.h"
#include "server/school_lists.h"
#include "server/support_packages.h"
#include "server/ui_hooks.h"

namespace {

using server::Json;

// A 24 x 24 PNG picture in Base64 (the sample school's logo).
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAIAAABvFaqvAAAARklEQVR42mP4TyXAMHQMErHpwYVIMAiPKbjMYiDVCFzG0cYgkkxBM4uBElOQ"
    "zRo1aNQg6hpEtZQ9KDMtNcsjKpeQA1n4AwC8RjAsmhJLbQAAAABJRU5ErkJggg==";

// Shared ground for the reader tests below. The readers write into global tables and call out
// through global hooks, so SetUp empties the lists and installs hooks of its own, and TearDown
// must put back whatever would outlive a test. Files go to a temporary folder, and warnings are
// collected instead of shown.
class PeriodImageReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests compare exact list sizes, so entries left from an earlier test would make them
    // fail.
    server_test::ClearSchoolLists();
    core::SetServerDataFolder(folder_.path());
    server::ImagesFolder = folder_ / "images";
    // Turns Base64 text into a picture handle. Text that does not decode and bytes that are not a
    // picture both give 0, because the tests take a handle above 0 as success; kNoImage is
    // therefore mapped to 0 as well.
    server::ListHooks().imageFromBase64 = [](std::string_view base64) {
      const auto bytes = core::Base64DecodeToNewBlock(base64);
      if (!bytes) return 0;
      const int image = plat::DecodeImage(
          plat::kNewImage, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
      return image == plat::kNoImage ? 0 : image;
    };
    // The lambda holds a pointer to this fixture, so it must not stay installed after the test
    // ends; TearDown replaces it.
    server::UiHooks().showWarningMessage = [this](std::string_view m) { warnings_.emplace_back(m); };
  }
  void TearDown() override {
    // Picture handles are not released by overwriting a record, so the picture is freed first and
    // the record emptied afterwards. The IsImage check skips handles that no longer stand for a
    // picture.
    for (core::ImageRecord& image : core::ImageTable) {
      if (image.picture > 0 && plat::IsImage(image.picture)) plat::FreeImage(image.picture);
      image = core::ImageRecord{};
    }
    // Assigning fresh hook structures drops both lambdas, including the one that points to this
    // fixture.
    server::ListHooks() = server::ServerListHooks{};
    server::UiHooks() = server::ServerUiHooks{};
  }

  core_test::TempFolder folder_;
  // Warnings in the order they were raised: front() is the first, back() the latest.
  std::vector<std::string> warnings_;
};

// Documents are keyed "report_student", so report 2 and student 5 give "2_5". Two entries exist
// beforehand, one in the downloaded period and one outside it, to show that reading merges into
// the map instead of replacing it.
TEST_F(PeriodImageReadersTest, DocumentsMergeByReportAndStudent) {
  core::DocumentMap["2_5"].attended = 99;
  core::DocumentMap["1_5"].attended = 11;
  const Json reply = Json::parse(R"({"documents":[
      {"id":1,"report_id":2,"student_id":5,"form_id":3,"late":2},
      {"id":2,"report_id":"2","student_id":"6","form_id":4},
      {"id":3,"report_id":2,"student_id":""},
      {"id":4,"student_id":7},
      {"id":5,"report_id":3,"student_id":7,"form_id":3},
      {"report_id":2,"student_id":6,"state_id":3},
      "not an object"]})");
  // Four of the seven elements count: ids 1, 2 and 5, and the one without an id. The empty
  // student_id, the missing report_id and the plain string are skipped. The result counts
  // elements, so the two for "2_6" count twice.
  ASSERT_EQ(server::ReadDocumentList(reply), 4);
  // The four entries are "2_5", "1_5", "2_6" and "3_7". The size is checked before the lookups
  // because operator[] adds a missing key and would hide a lost entry.
  EXPECT_EQ(core::DocumentMap.size(), 4u);
  EXPECT_EQ(core::DocumentMap["2_5"].id, 1);
  EXPECT_EQ(core::DocumentMap["2_5"].attended, 99);  // not in the element: kept
  EXPECT_EQ(core::DocumentMap["2_5"].late, 2);
  EXPECT_EQ(core::DocumentMap["1_5"].attended, 11);  // another period: untouched
  EXPECT_EQ(core::DocumentMap["2_6"].id, 2);          // two elements, one entry, later members win
  EXPECT_EQ(core::DocumentMap["2_6"].state_id, 3);
  EXPECT_EQ(core::DocumentMap["3_7"].id, 5);          // filed under its own period
  // The accepted elements name the forms 3, 4 and 3 again, which leaves two entries.
  EXPECT_EQ(core::ReportFormMap.size(), 2u);
  EXPECT_EQ(core::ReportFormMap["4"], 4);

  server::RemovePeriodDocuments(2);
  // Uses count() because operator[] would add the removed entries again and spoil the size check
  // that follows. What remains is "1_5" and "3_7".
  EXPECT_EQ(core::DocumentMap.count("2_5") + core::DocumentMap.count("2_6"), 0u);
  EXPECT_EQ(core::DocumentMap.size(), 2u);
}

// A save that is still pending must win over the older status in the reply, or a download would
// undo the user's latest change. The first save matches a reply element by period, student and
// subject; the second matches none.
TEST_F(PeriodImageReadersTest, StatusesTakeThePeriodAndThePendingSaves) {
  core::PendingSaveRecord pending;
  pending.id = 77;
  pending.report = 2;
  pending.student = 5;
  pending.subject = 8;
  pending.state = 3;
  pending.words = 120;
  pending.assessment = 2;
  pending.assesstext = "At";
  core::PendingSaveList.Add(pending);
  // The same variable is used again, so subject, state, words and both assessment fields keep the
  // values of the first save.
  pending.id = 0;
  pending.report = 1;  // another period: a record of its own
  pending.student = 1;
  core::PendingSaveList.Add(pending);

  // The elements carry no report_id; their period comes from the second argument of
  // ReadStatusList. The student with the highest id stands first, so the order checked below
  // cannot come from the reply.
  const Json reply = {{"stats",
                       {{{"id", 10}, {"student_id", 9}, {"subject_id", 8}, {"state_id", 1}, {"words", 5}},
                        {{"id", 11},
                         {"student_id", 5},
                         {"subject_id", 8},
                         {"state_id", 1},
                         {"assesstext", core::EncodeServerValue("Below")},
                         {"updated_on", "2025-01-01 10:00:00"}},
                        {{"id", 12}, {"student_id", 5}, {"subject_id", 9}}}}};
  // The result counts the three reply elements only. The list holds four records, since the
  // pending save of period 1 adds one and the other save merges into element 11.
  ASSERT_EQ(server::ReadStatusList(reply, 2), 3);
  ASSERT_EQ(core::ParagraphStatusList.size(), 4u);
  // The records are ordered by student: 1, 5, 5, 9. The first one exists only because of the
  // pending save.
  EXPECT_EQ(core::ParagraphStatusList[0].student_id, 1);
  EXPECT_EQ(core::ParagraphStatusList[0].report_id, 1);
  const core::ParagraphStatusRecord& merged = core::ParagraphStatusList[1];
  EXPECT_EQ(merged.student_id, 5);
  // The save's id 77 replaces the element's 11, and its state, words and assessment text replace
  // those of the reply too. Only updated_on, which the save did not set, still comes from the
  // element.
  EXPECT_EQ(merged.id, 77);
  EXPECT_EQ(merged.report_id, 2);
  EXPECT_EQ(merged.state_id, 3);
  EXPECT_EQ(merged.words, 120);
  EXPECT_EQ(merged.assesstext, "At");
  EXPECT_EQ(merged.updated_on, "2025-01-01 10:00:00");
  EXPECT_EQ(core::ParagraphStatusList[2].id, 12);
  EXPECT_EQ(core::ParagraphStatusList[3].student_id, 9);
  EXPECT_EQ(core::ParagraphStatusList[3].report_id, 2);

  // A reply without "stats" gives no value rather than a count of 0, and the records read before
  // stay in place.
  EXPECT_FALSE(server::ReadStatusList(Json{{"status", "ok"}}, 2).has_value());
  EXPECT_EQ(core::ParagraphStatusList.size(), 4u);
}

// Offers four images more than the table can hold. Names count down while ids count up, so sorting
// by name reverses the order of arrival.
TEST_F(PeriodImageReadersTest, ImageListFillsTheTableUpToItsSize) {
  Json images = Json::array();
  for (int i = 1; i <= core::ImageTableSize + 4; ++i) {
    // The numbers in the names all have five digits, so sorting them as text gives the same order
    // as sorting by number. The crc is the largest unsigned 32-bit value, sent as text.
    images.push_back({{"id", i}, {"name", "Image " + std::to_string(100000 - i)}, {"crc", "4294967295"}});
  }
  // The surplus is cut off before the sort. The names imply a table of 8001 entries, since 100000
  // - 8001 = 91999; sorting all 8005 images first would have put "Image 91995" at the front.
  ASSERT_EQ(server::ReadImageList(Json{{"images", images}}), core::ImageTableSize);
  EXPECT_EQ(core::ImageTable[0].name, "Image 91999");  // sorted by name
  EXPECT_EQ(core::ImageTable[0].id, core::ImageTableSize);
  // 4294967295 has all 32 bits set, which is -1 in a signed 32-bit number.
  EXPECT_EQ(core::ImageTable[0].crc, -1);
  EXPECT_EQ(core::ImageTable[core::ImageTableSize - 1].id, 1);

  // A shorter list clears the rest; one image is not sorted; an id of 0 is skipped.
  ASSERT_EQ(server::ReadImageList(Json::parse(R"({"images":[{"id":0,"name":"a"},{"id":4,"name":"b"}]})")), 1);
  EXPECT_EQ(core::ImageTable[0].id, 4);
  EXPECT_EQ(core::ImageTable[1].id, 0);
  EXPECT_EQ(core::ImageTable[core::ImageTableSize - 1].name, "");

  // "images" must be an array. An object gives no value, and the table is left as it was.
  EXPECT_FALSE(server::ReadImageList(Json::parse(R"({"images":{"id":1}})")).has_value());
  EXPECT_EQ(core::ImageTable[0].id, 4);
}

// Follows a good reply through to the table entry and the copy on disk, then loads a second image
// into the same entry.
TEST_F(PeriodImageReadersTest, ADownloadedImageIsCheckedMadeAndKept) {
  // The checksum is taken over the Base64 text, not over the decoded picture bytes.
  const std::int32_t crc = core::TextChecksum(kPng);
  // The id is sent as text here and as a number below; both forms match the image asked for.
  const Json reply = {{"status", "ok"}, {"id", "7"}, {"crc", crc}, {"offsetx", 2}, {"graphic", kPng}};
  const int picture = server::StoreDownloadedImage(0, 7, &reply, true);
  ASSERT_GT(picture, 0);
  EXPECT_EQ(core::ImageTable[0].id, 7);
  EXPECT_EQ(core::ImageTable[0].picture, picture);
  EXPECT_EQ(core::ImageTable[0].offsetx, 2);
  EXPECT_TRUE(std::filesystem::exists(server::ImageCopyPath(7)));
  EXPECT_TRUE(warnings_.empty());

  // The same entry taking another image frees the first picture.
  const Json other = {{"status", "ok"}, {"id", 8}, {"crc", crc}, {"graphic", kPng}};
  const int second = server::StoreDownloadedImage(0, 8, &other, true);
  ASSERT_GT(second, 0);
  // A freed handle may be given out again, so an equal number is accepted. Otherwise the old
  // handle must no longer be a picture.
  EXPECT_TRUE(second == picture || !plat::IsImage(picture));
}

// Runs replies with one thing changed at a time through StoreDownloadedImage. A failed check gives
// 0 and leaves no copy; whether the user is warned depends on the fault and on where the reply
// came from.
TEST_F(PeriodImageReadersTest, ADownloadedImageThatFailsItsChecksIsNotKept) {
  const std::int32_t crc = core::TextChecksum(kPng);
  struct Case {
    const char* what;
    Json reply;
    // False means the reply was read from the copy on disk; a wrong checksum then raises no
    // warning.
    bool fromServer;
    const char* warning;  // "" for none
    bool picture;
    bool copy;
  };
  // The checksum cases have no "status" and still get as far as the checksum, so a missing status
  // alone does not end the reading. "AAAA" is valid Base64 with a matching checksum but is no
  // picture, so it fails only at the last step.
  const Case cases[] = {
      {"status in capitals", {{"status", "OK"}, {"id", 7}, {"crc", crc}, {"graphic", kPng}}, true, "", true, false},
      {"changed in transit", {{"id", 7}, {"crc", crc + 1}, {"graphic", kPng}}, true,
       "Image incorrectly downloaded, please try again later.", false, false},
      {"changed, from the copy", {{"id", 7}, {"crc", crc + 1}, {"graphic", kPng}}, false, "", false, false},
      {"no graphic", {{"status", "ok"}, {"id", 7}, {"crc", 5}}, true, "", false, false},
      {"no id", {{"status", "ok"}, {"crc", crc}, {"graphic", kPng}}, true, "Unable to download image.", false, false},
      {"another image's id", {{"status", "ok"}, {"id", 9}, {"crc", crc}, {"graphic", kPng}}, true,
       "Unable to download image.", false, false},
      {"not an object", Json::array(), true, "Problem with the JSON file returned by Quennet.", false, false},
      {"not a picture", {{"id", 7}, {"crc", core::TextChecksum("AAAA")}, {"graphic", "AAAA"}}, true, "", false,
       false},
  };
  for (const Case& c : cases) {
    warnings_.clear();
    // The first case leaves a copy and a filled entry behind. Both are removed here, or the later
    // cases would find that copy and report it as their own.
    std::filesystem::remove_all(server::ImagesFolder);
    core::ImageTable[0] = core::ImageRecord{};
    const int picture = server::StoreDownloadedImage(0, 7, &c.reply, c.fromServer);
    EXPECT_EQ(picture > 0, c.picture) << c.what;
    EXPECT_EQ(std::filesystem::exists(server::ImageCopyPath(7)), c.copy) << c.what;
    EXPECT_EQ(warnings_.empty() ? "" : warnings_.front(), std::string(c.warning)) << c.what;
  }
  // Failed images are remembered by their id as text.
  EXPECT_TRUE(core::FailedImageSet.contains("7"));
  // A null reply is reported even when it does not come from the server.
  EXPECT_EQ(server::StoreDownloadedImage(0, 7, nullptr, false), 0);
  EXPECT_EQ(warnings_.back(), "Cannot open JSON data.");
  // The checksum of the last case stays in the entry although no picture could be made from it,
  // and the null reply did not change it.
  EXPECT_EQ(core::ImageTable[0].crc, core::TextChecksum("AAAA"));
  // Ids of zero and below have no copy, which an empty path expresses.
  EXPECT_TRUE(server::ImageCopyPath(0).empty());
  EXPECT_TRUE(server::ImageCopyPath(-3).empty());
}

// Packages are matched by id. One is already in the list, one comes twice in the reply, and two
// have names that would lead into another folder.
TEST_F(PeriodImageReadersTest, PackagesMergeIntoTheListWithPlainNamesOnly) {
  server::SupportFileList.Clear();
  server::SupportFileRecord held;
  held.id = 2;
  held.name = "fonts";
  held.ext = "zip";
  held.updated = 100;
  // Set equal to "updated" so that the merge can be seen to move one date and leave the other.
  held.downloaded = 100;
  server::SupportFileList.Add(held);
  const Json reply = Json::parse(R"({"packages":[
      {"id":3,"name":"dictionary","ext":"dat","required":1,"updated_on":"2024-05-06 07:08:09"},
      {"id":2,"name":"fonts","ext":"zip","updated_on":"2025-01-01 00:00:00"},
      {"id":3,"name":"again","ext":"dat","updated_on":"2025-02-02 00:00:00"},
      {"id":4,"name":"../../outside","ext":"txt"},
      {"id":5,"name":"sub\\folder","ext":"txt"}]})");
  // The result counts all five elements, also the two whose names are refused and the repeated id,
  // while the list ends up with two records.
  EXPECT_EQ(server::ReadPackageList(reply), 5);
  ASSERT_EQ(server::SupportFileList.size(), 2u);
  EXPECT_EQ(server::SupportFileList[0].id, 2);
  EXPECT_EQ(server::SupportFileList[0].updated, core::MakeDate(2025, 1, 1));
  EXPECT_EQ(server::SupportFileList[0].downloaded, 100);
  // The second element with id 3 changes the date but not the name, and "required" keeps its 1
  // although that element lacks it.
  EXPECT_EQ(server::SupportFileList[1].name, "dictionary");
  EXPECT_EQ(server::SupportFileList[1].required, 1);
  EXPECT_EQ(server::SupportFileList[1].updated, core::MakeDate(2025, 2, 2));
  EXPECT_EQ(server::SupportFileList[1].downloaded, 0);
  for (const char* name : {"a.txt", "fonts.zip"}) EXPECT_TRUE(server::IsPlainFileName(name)) << name;
  // Besides both slashes and the two dot names, a colon is refused, since on Windows it can mark a
  // drive.
  for (const char* name : {"", ".", "..", "a/b", "a\\b", "c:x"}) EXPECT_FALSE(server::IsPlainFileName(name)) << name;
}

// The top level describes the referrer and supplies defaults for the rows. The older referral
// comes first in the reply, so the order checked below is the reader's own.
TEST_F(PeriodImageReadersTest, ReferralsAreReadAndShownNewestFirst) {
  const Json reply = {
      {"status", "whatever"},
      {"name", core::EncodeServerValue("Brookfield office")},
      {"Email", core::EncodeServerValue("office@example.org")},
      {"code", "BRK-22"},
      {"account", core::EncodeServerValue("Brookfield PTA")},
      {"sortno", core::EncodeServerValue("12-34-56")},
      {"accountno", "~broken"},
      {"referrals",
       {{{"id", 1}, {"state_id", 5}, {"fee", 0}, {"paid", 120}, {"created_on", "2023-01-01 00:00:00"},
         {"paid_on", "2023-06-01 00:00:00"}},
        {{"id", 2}, {"state_id", 12}, {"fee", 150}, {"created_on", "2024-01-01 00:00:00"},
         {"account", core::EncodeServerValue("Other")}, {"quote", "ignored"}}}}};
  ASSERT_TRUE(server::ReadReferralsReply(reply));
  EXPECT_EQ(server::ReferrerName, "Brookfield office");
  EXPECT_EQ(server::ReferrerEmail, "office@example.org");
  EXPECT_EQ(server::ReferralCode, "BRK-22");
  // "~broken" cannot be decoded. The value becomes empty and the field is noted as undecoded,
  // while the rest of the reply is still read.
  EXPECT_EQ(server::ReferrerAccountNumber, "");
  EXPECT_TRUE(server::IsUndecodedField("referrer", "", "accountno"));
  ASSERT_EQ(core::ReferralList.size(), 2u);
  EXPECT_EQ(core::ReferralList[0].id, 2);
  // State 12 has no text of its own and shows as "Unknown", and the missing "paid" shows as 0
  // pounds. The referral's own account name is used, but its sort number comes from the referrer.
  const std::string newest = server::ReferralRowText(core::ReferralList[0]);
  EXPECT_TRUE(newest.starts_with("Unknown\n\u00a3" "150\n\u00a3" "0\nOther\n12-34-56\n\n- - -\n")) << newest;
  // A fee of 0 is shown as "33%" instead of an amount. This referral names no account, so the
  // referrer's is used.
  const std::string oldest = server::ReferralRowText(core::ReferralList[1]);
  EXPECT_TRUE(oldest.starts_with("Completed\n33%\n\u00a3" "120\nBrookfield PTA\n12-34-56\n\n")) << oldest;
  EXPECT_EQ(server::ReferralStateText(0), "In queue");
  EXPECT_EQ(server::ReferralStateText(9), "Not found");
  EXPECT_EQ(server::ReferralStateText(-1), "Unknown");
  EXPECT_FALSE(server::ReadReferralsReply(Json::array()));
}

}  // namespace
