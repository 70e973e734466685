// The local report server's 'saveparagraph', run directly on the seeded
// school: rights, a text that did not arrive whole, a paragraph changed
// since the teacher's copy, locked paragraphs and new paragraphs.

#include <gtest/gtest.h>

#include "support/commands.h"
#include "support/report_server.h"
#include "support/test_requests.h"
#include "support/seed_school_ids.h"

namespace reportserver {
namespace {

using testing::Credentials;
using testing::WithMembers;

using seed::kTutor;
using seed::kTutorPassword;
using seed::kBrennan;
using seed::kBrennanPassword;

// Drives RunCommand with 'saveparagraph' against a seeded school held in memory and compares the
// reply, the 'changed' flag and the stored record. SetUp loads the school anew for each test, so a
// test may lock or overwrite a paragraph without disturbing the next one. Members builds a
// consistent request, Save sends it and keeps the flag, and Body reads back what the school now
// holds. A test that needs a bad request starts from Members and spoils one member.
class SaveParagraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto loaded = LoadSchool(SeedSchoolFolder(), settings.constants, &error);
    ASSERT_TRUE(loaded) << error;
    school = std::move(*loaded);
  }

  // A save of Amelia's (7A) paragraph of a subject in the current period.
  static Json Members(const std::string& text, long long subject, long long paragraph, long long oldcheck) {
    // The checksum is taken over the plain text while the body travels encoded, because the
    // handler decodes the body before it compares. Replacing 'body' alone afterwards therefore
    // imitates a damaged transfer.
    Json members = {{"newcheck", std::to_string(TextChecksum(text))},
                    {"body", EncodeServerValue(text)},
                    {"report", "2"},
                    {"state", "2"},
                    {"assessment", "1"},
                    {"assesstext", EncodeServerValue("Working towards")},
                    {"words", "4"},
                    {"scaler", "0"},
                    {"grade", EncodeServerValue("B")},
                    {"document", "31"},
                    {"subject", std::to_string(subject)},
                    {"student", "1"}};
    // Zero stands for no id: the member is left out, and the handler then looks for the paragraph
    // by report, student and subject instead.
    if (paragraph != 0) members["paragraph"] = std::to_string(paragraph);
    members["oldcheck"] = std::to_string(oldcheck);
    return members;
  }

  Json Save(std::string_view login, std::string_view password, const Json& members) {
    const CommandResult result =
        RunCommand("saveparagraph", WithMembers(Credentials(login, password), members), school, settings);
    // Overwritten by each call, so a test must look at 'changed' before its next Save.
    changed = result.changed;
    return result.reply;
  }

  std::string Body(long long id) {
    const Json* record = school.FindRecord("paragraphs", id);
    return record == nullptr ? "<none>" : DecodeServerValue((*record)["body"].get<std::string>()).value_or("?");
  }

  CommandSettings settings;
  School school;
  bool changed = false;
};

TEST_F(SaveParagraphTest, AChangeAgainstTheStoredChecksumIsStored) {
  const long long stored = (*school.FindRecord("paragraphs", 1))["checksum"];
  const Json reply = Save(kTutor, kTutorPassword, Members("New English text.", 1, 1, stored));
  EXPECT_EQ(reply.value("status", ""), "ok");
  EXPECT_EQ(reply.value("id", 0LL), 1);
  // 'lencheck' is the length of the encoded body as it was sent, not the 17 characters of the
  // plain text.
  EXPECT_EQ(reply.value("lencheck", 0LL), static_cast<long long>(EncodeServerValue("New English text.").size()));
  EXPECT_FALSE(reply.contains("body"));
  EXPECT_TRUE(changed);
  EXPECT_EQ(Body(1), "New English text.");
  const Json& record = *school.FindRecord("paragraphs", 1);
  EXPECT_EQ(record["checksum"], TextChecksum("New English text."));
  // The paragraph now belongs to the teacher who saved it last.
  EXPECT_EQ(record["user_id"], 4);
  EXPECT_EQ(record["assessment_id"], 1);
}

TEST_F(SaveParagraphTest, AParagraphChangedSinceTheTeachersCopyComesBackUnchanged) {
  // 12345 is not the stored checksum, so the handler answers with the stored text and returns
  // before it writes anything.
  const Json reply = Save(kTutor, kTutorPassword, Members("My text.", 2, 2, 12345));
  EXPECT_EQ(reply.value("status", ""), "ok");
  EXPECT_EQ(reply.value("olduser", 0LL), 3);
  EXPECT_EQ(DecodeServerValue(reply.value("body", "")).value_or(""), Body(2));
  EXPECT_EQ(reply.value("checksum", 0LL), (*school.FindRecord("paragraphs", 2))["checksum"].get<long long>());
  EXPECT_FALSE(changed);
  // A new paragraph where another teacher made one meanwhile: the same.
  const Json again = Save(kTutor, kTutorPassword, Members("My text.", 2, 0, 0));
  // No paragraph id was sent, yet the reply names 2: the search by report, student and subject
  // found it, and an 'oldcheck' of 0 does not match its checksum.
  EXPECT_EQ(again.value("id", 0LL), 2);
  EXPECT_TRUE(again.contains("body"));
  EXPECT_NE(Body(2), "My text.");
}

TEST_F(SaveParagraphTest, RefusalsAndTextsThatDidNotArriveWhole) {
  const long long stored = (*school.FindRecord("paragraphs", 1))["checksum"];
  // Brennan may not write 7A's reports.
  EXPECT_EQ(Save(kBrennan, kBrennanPassword, Members("x", 1, 1, stored)).value("status", ""), kRefusedRights);
  // The text's checksum does not match what arrived: nothing is stored.
  Json cut = Members("Whole text.", 1, 1, stored);
  cut["body"] = EncodeServerValue("Whole te");
  const Json reply = Save(kTutor, kTutorPassword, cut);
  // A damaged text is not a refusal: the status stays "ok" and only the -1 tells the sender.
  EXPECT_EQ(reply.value("status", ""), "ok");
  EXPECT_EQ(reply.value("lencheck", 0LL), -1);
  EXPECT_FALSE(changed);
  // A paragraph of another student, an unknown one, a missing member, a
  // body that does not decode.
  EXPECT_EQ(Save(kTutor, kTutorPassword, Members("x", 1, 4, 0)).value("status", ""), kRefusedNotFound);
  EXPECT_EQ(Save(kTutor, kTutorPassword, Members("x", 1, 999, 0)).value("status", ""), kRefusedNotFound);
  Json missing = Members("x", 1, 1, stored);
  missing.erase("newcheck");
  EXPECT_EQ(Save(kTutor, kTutorPassword, missing).value("status", ""), kRefusedBody);
  Json undecodable = Members("x", 1, 1, stored);
  undecodable["body"] = "not base64!";
  EXPECT_EQ(Save(kTutor, kTutorPassword, undecodable).value("status", ""), kRefusedBody);
  // A locked paragraph.
  (*school.FindRecord("paragraphs", 1))["locked"] = "2025-06-30 12:00:00";
  // The lock is tested before 'oldcheck', so even the right stored checksum does not get past it.
  EXPECT_EQ(Save(kTutor, kTutorPassword, Members("x", 1, 1, stored)).value("status", ""),
            "This report text is locked.");
  EXPECT_NE(Body(1), "x");
}

TEST_F(SaveParagraphTest, ANewParagraphGetsTheNextId) {
  const Json reply = Save(kTutor, kTutorPassword, Members("Music text.", 8, 0, 0));
  EXPECT_EQ(reply.value("status", ""), "ok");
  const long long id = reply.value("id", 0LL);
  // No paragraph exists for subject 8, so the handler appends a record; 'oldcheck' is not compared
  // on this path.
  EXPECT_EQ(id, 13);
  EXPECT_EQ(Body(id), "Music text.");
  const Json& record = *school.FindRecord("paragraphs", id);
  EXPECT_EQ(record["subject_id"], 8);
  EXPECT_EQ(record["document_id"], 31);
  // The handler does not set this member itself; it comes with the record from NewRecord.
  EXPECT_EQ(record["customer_id"], 4172);
}

}  // namespace
}  // namespace reportserver
