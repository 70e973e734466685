// Saving report texts to the local report server: what is queued, what one
// save sends and what the server then holds, the edit conflicts and their
// three answers, restore copies, and what stays queued when the server
// cannot be reached, refuses, or the stack cannot be written.
#include "server/paragraph_saving.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/server_value.h"
#include "files/offline_cache.h"
#include "files/pending_saves.h"
#include "server/list_fixture.h"
#include "server/paragraph_download.h"
#include "server/server_globals.h"
#include "support/protocol_values.h"
#include "support/test_requests.h"
#include "support/seed_school_ids.h"

namespace server_test {
namespace {

namespace fs = std::filesystem;

using seed::kReport;
using seed::kAmelia;
using seed::kEnglish;
constexpr std::int32_t kMaths = 2;    // paragraph 2 of Amelia, by the deputy
constexpr std::int32_t kMusic = 8;    // Amelia has no Music paragraph
constexpr std::int32_t kDeputyId = 3;

class ParagraphSaving : public ListsTest {
 protected:
  void SetUp() override {
    ListsTest::SetUp();
    core::ParagraphMap.clear();
    core::ParagraphStatusList.Clear();
    core::PendingSaveList.Clear();
    server::SavingHooks() = {};
    server::SavingHooks().askParagraphConflict = [this](std::int32_t, std::int32_t, std::int32_t other,
                                                        const std::string& yours, const std::string& theirs) {
      asked_.push_back(std::to_string(other) + ": " + yours + " | " + theirs);
      return answer_;
    };
    LogInAs(kTutor, kTutorPassword);
    core::SetUpAccountFolders(kAccount, kTutor);
    core::CurrentReportId = kReport;
    core::CurrentStudentId = kAmelia;
    core::CurrentDocumentId = 31;
    ASSERT_EQ(server::DownloadDocument(core::LoginUsername, core::LoginPassword, 0, 31, kAmelia, 1, kReport, 4, 0, 0),
              7);
    server_.ClearRequests();
  }
  void TearDown() override {
    server::SavingHooks() = {};
    core::PendingSaveList.Clear();
    core::FailNthFileWriteForTesting(0);
    ListsTest::TearDown();
  }

  static bool Queue(std::int32_t subject, const std::string& text, std::int32_t paragraph = 0,
                    const std::string& grade = "") {
    server::ChangedParagraph change;
    change.paragraph_id = paragraph;
    change.subject = subject;
    change.text = text;
    change.grade = grade;
    change.state = 2;
    change.words = 3;
    change.onlyTextOrGrade = true;
    return server::QueueParagraphChange(change);
  }

  bool Save(bool reportNothing = true) {
    return server::SaveParagraphsToServer(core::LoginUsername, core::LoginPassword, reportNothing);
  }

  // The server's text of a paragraph.
  std::string ServerText(long long id) {
    const reportserver::Json record = server_.Record("paragraphs", id);
    if (!record.is_object()) return "<none>";
    return reportserver::DecodeServerValue(record.value("body", std::string())).value_or("<undecodable>");
  }

  // Another teacher (the deputy) saves a text to a paragraph on the server.
  void OtherTeacherWrites(long long id, const std::string& text) {
    bool stored = false;
    server_.Mutate([&](reportserver::School& school) {
      stored = reportserver::testing::StoreParagraphText(school, id, text, kDeputyId);
    });
    ASSERT_TRUE(stored);
  }

  // A member of the server's paragraph of a subject of Amelia's ("<none>" without one).
  std::string ServerValueOf(std::int32_t subject, const char* member) {
    for (const reportserver::Json& record : server_.Records("paragraphs")) {
      if (record.value("report_id", 0LL) == kReport && record.value("student_id", 0LL) == kAmelia &&
          record.value("subject_id", 0LL) == subject)
        return reportserver::DecodeServerValue(record.value(member, std::string())).value_or("<undecodable>");
    }
    return "<none>";
  }

  // The entries of the stack on disk.
  static std::vector<core::PendingSaveRecord> StackEntries(const std::string& bytes) {
    const core::PendingSavesFile stack = core::ReadPendingSavesFile(bytes);
    EXPECT_EQ(stack.state, core::PendingSavesFile::State::kWhole);
    return stack.entries;
  }

  fs::path RestorePoint(std::int32_t subject, const char* number) const {
    return core::BackupsFolder / std::to_string(kReport) / std::to_string(kAmelia) /
           (std::to_string(subject) + "." + number);
  }

  std::vector<std::string> asked_;
  int answer_ = server::kDecideLater;
};

TEST_F(ParagraphSaving, AChangedAndANewParagraphAreSentOnceEachAndLeaveTheQueue) {
  ASSERT_TRUE(Queue(kEnglish, "Amelia writes with flair.", 1));
  ASSERT_TRUE(Queue(kMusic, "A new Music report."));
  const std::int32_t oldcheck = core::PendingSaveList[0].checksum;
  EXPECT_EQ(oldcheck, core::ParagraphMap.at("1").checksum);
  ASSERT_TRUE(Save());

  const auto sent = server_.RequestsFor("saveparagraph");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body.value("paragraph", ""), "1");
  EXPECT_EQ(sent[0].body.value("oldcheck", ""), std::to_string(oldcheck));
  EXPECT_EQ(sent[0].body.value("newcheck", ""), std::to_string(core::TextChecksum("Amelia writes with flair.")));
  EXPECT_FALSE(sent[1].body.contains("paragraph"));
  EXPECT_EQ(sent[1].body.value("oldcheck", ""), "0");
  EXPECT_EQ(sent[1].body.value("document", ""), "31");
  // The members in the order the server reads them.
  std::vector<std::string> keys;
  for (const auto& [key, value] : sent[1].body.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"username", "password", "check", "newcheck", "body", "report", "state",
                                            "assessment", "assesstext", "words", "scaler", "grade", "document",
                                            "subject", "student", "oldcheck"}));

  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_EQ(ServerText(1), "Amelia writes with flair.");
  // The new paragraph got its id from the reply and is known from now on.
  bool known = false;
  for (const auto& [key, p] : core::ParagraphMap)
    known |= p.subject_id == kMusic && p.original == "A new Music report." && p.checksum != 0;
  EXPECT_TRUE(known);
  EXPECT_EQ(core::ParagraphMap.at("1").checksum, core::TextChecksum("Amelia writes with flair."));
  EXPECT_TRUE(fs::exists(RestorePoint(kEnglish, "000")));
  EXPECT_TRUE(ui_.clickOk.empty());

  // A second change of the same paragraph goes against the new checksum.
  ASSERT_TRUE(Queue(kEnglish, "Amelia writes with real flair.", 1));
  ASSERT_TRUE(Save());
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 3u);
  EXPECT_EQ(ServerText(1), "Amelia writes with real flair.");
  EXPECT_TRUE(asked_.empty());
}

TEST_F(ParagraphSaving, QueueingFollowsTheServersCopyAndTheEntriesState) {
  const std::string server = core::ParagraphMap.at("1").original;
  const std::string grade = core::ParagraphMap.at("1").ograde;
  EXPECT_FALSE(Queue(kEnglish, server, 1, grade));  // typed back to the server's text: nothing
  EXPECT_TRUE(core::PendingSaveList.empty());
  ASSERT_TRUE(Queue(kEnglish, "Changed once.", 1));
  ASSERT_TRUE(Queue(kEnglish, "Changed twice.", 1));  // the same entry takes it
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "Changed twice.");
  EXPECT_EQ(core::PendingSaveList[0].original, server);
  // A paragraph's entry that failed takes the new change and is sent again.
  core::PendingSaveList[0].status = 1;
  ASSERT_TRUE(Queue(kEnglish, "Changed three times.", 1));
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].status, 0);
  // A new paragraph's entry that was sent is replaced by a new one.
  ASSERT_TRUE(Queue(kMusic, "Music once."));
  core::PendingSaveList[1].status = 1;
  ASSERT_TRUE(Queue(kMusic, "Music twice."));
  ASSERT_EQ(core::PendingSaveList.size(), 3u);
  EXPECT_EQ(core::PendingSaveList[1].invalid, 1);
  EXPECT_EQ(core::PendingSaveList[2].text, "Music twice.");

  // Nothing of this teacher waiting: "Nothing to save." on the Save command only.
  core::PendingSaveList.Clear();
  ASSERT_TRUE(Save(false));
  EXPECT_TRUE(ui_.clickOk.empty());
  ASSERT_TRUE(Save(true));
  ASSERT_EQ(ui_.clickOk.size(), 1u);
  EXPECT_EQ(ui_.clickOk[0], "Nothing to save.");
  EXPECT_TRUE(server_.RequestsFor("saveparagraph").empty());
}

TEST_F(ParagraphSaving, EachConflictAnswerLeavesTheChosenText) {
  struct Case {
    int answer;
    std::size_t requests;
    const char* onServer;
    const char* inMemory;
    std::size_t queued;
  };
  const Case cases[] = {
      {server::kUseYourText, 2, "Mine.", "Mine.", 0},
      {server::kUseOtherText, 1, "Theirs.", "Theirs.", 0},
      {server::kDecideLater, 1, "Theirs.", "Mine.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    core::PendingSaveList.Clear();
    server_.ClearRequests();
    asked_.clear();
    // The deputy's Maths paragraph, changed here and there.
    core::ParagraphMap.at("2").checksum = reportserver::TextChecksum("Before.");
    core::ParagraphMap.at("2").original = "Before.";
    ASSERT_TRUE(Queue(kMaths, "Mine.", 2));
    OtherTeacherWrites(2, "Theirs.");
    answer_ = c.answer;
    ASSERT_TRUE(Save());
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0], "3: Mine. | Theirs.");
    EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), c.requests);
    EXPECT_EQ(ServerText(2), c.onServer);
    EXPECT_EQ(core::ParagraphMap.at("2").body, c.inMemory);
    EXPECT_EQ(core::PendingSaveList.size(), c.queued);
  }
  // Decided later: the next save asks again.
  answer_ = server::kUseYourText;
  asked_.clear();
  ASSERT_TRUE(Save());
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(ServerText(2), "Mine.");
  EXPECT_TRUE(core::PendingSaveList.empty());
}

// The run ended after the server stored a text but before the stack
// recorded that: the next start reads the stack as it was and sends the
// text against the checksum it replaced. The server answers with its copy,
// which is this very text: nothing to ask. The text goes once more against
// the server's checksum (with the grade changed since the start, when it
// was) and leaves the queue.
TEST_F(ParagraphSaving, AServerThatAlreadyHoldsTheTextIsNoConflict) {
  struct Case {
    const char* name;
    std::int32_t subject;
    std::int32_t paragraph;
    const char* gradeChangedSince;  // nullptr: nothing changed after the start
  };
  const Case cases[] = {
      {"a changed paragraph", kEnglish, 1, nullptr},
      {"a changed paragraph, its grade changed after the start", kEnglish, 1, "B+"},
      {"a new paragraph", kMusic, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("Sent just before the end: ") + c.name + ".";
    ASSERT_TRUE(Queue(c.subject, text, c.paragraph, "A"));
    server::FinishQueueing(true);  // the stack as the editor's walk leaves it
    const std::optional<std::string> stackBeforeSave = core::ReadWholeFile(core::PendingSavesPath());
    ASSERT_TRUE(stackBeforeSave);
    ASSERT_TRUE(Save());
    ASSERT_TRUE(core::PendingSaveList.empty());
    ASSERT_EQ(ServerValueOf(c.subject, "body"), text);

    // The next start: the stack as it was before the save.
    ASSERT_TRUE(core::WriteFileAtomically(core::PendingSavesPath(), *stackBeforeSave));
    core::PendingSaveList.Clear();
    core::LoadPendingSaves();
    ASSERT_EQ(core::PendingSaveList.size(), 1u);
    const std::string grade = c.gradeChangedSince != nullptr ? c.gradeChangedSince : "A";
    if (c.gradeChangedSince != nullptr) {
      ASSERT_TRUE(Queue(c.subject, text, c.paragraph, grade));
    }
    server_.ClearRequests();
    ASSERT_TRUE(Save());

    EXPECT_TRUE(asked_.empty());
    const auto sent = server_.RequestsFor("saveparagraph");
    ASSERT_EQ(sent.size(), 2u);  // against the old checksum, then against the server's
    for (const auto& request : sent)
      EXPECT_EQ(reportserver::DecodeServerValue(request.body.value("body", "")), text);
    EXPECT_NE(sent[1].body.value("paragraph", ""), "");
    EXPECT_EQ(ServerValueOf(c.subject, "body"), text);
    EXPECT_EQ(ServerValueOf(c.subject, "grade"), grade);
    EXPECT_TRUE(core::PendingSaveList.empty());
    const auto stack = core::ReadWholeFile(core::PendingSavesPath());
    ASSERT_TRUE(stack);
    EXPECT_TRUE(StackEntries(*stack).empty());
    EXPECT_TRUE(ui_.warnings.empty());
  }
}

// The server stored a text but its answer was lost (the connection dropped
// after the server took it); the teacher types on in the same run and saves
// again: no edit-conflict question names her, and the text with the typing
// is stored over her own.
TEST_F(ParagraphSaving, AStoredTextWhoseAnswerWasLostIsNoConflictAfterMoreTyping) {
  const std::string first = "Stored, but its answer was lost.";
  ASSERT_TRUE(Queue(kEnglish, first, 1));
  server_.AddFault("saveparagraph", reportserver::Fault::Drop());
  ASSERT_TRUE(Save());
  ASSERT_EQ(ui_.warnings.size(), 1u);
  bool stored = false;
  server_.Mutate([&](reportserver::School& school) {
    stored = reportserver::testing::StoreParagraphText(school, 1, first, core::CurrentUserId);
  });
  ASSERT_TRUE(stored);

  const std::string typedOn = first + " And more typed since.";
  ASSERT_TRUE(Queue(kEnglish, typedOn, 1));
  ASSERT_TRUE(Save());
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(ServerText(1), typedOn);
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_EQ(ui_.warnings.size(), 1u);
}

// (a) A save whose text the server stores but whose answer is lost; (b)
// more typing and a save whose text never reaches the server (it cannot be
// reached) or reaches it and is lost, unstored, with its answer; (c) the
// next save. The server holds the text of (a) all along: the teacher's own,
// so no question names her as the other teacher, and the whole text typed
// is stored over it. The same when the run ends after (a) and after (b) and
// the next start reads the stack.
TEST_F(ParagraphSaving, EveryTextSentWithoutAnAnswerIsTheTeachersOwn) {
  enum class Failure { kCannotConnect, kLostUnstored };
  const struct {
    const char* name;
    Failure failure;
    bool restarts;
  } cases[] = {
      {"cannot connect", Failure::kCannotConnect, false},
      {"lost unstored", Failure::kLostUnstored, false},
      {"cannot connect, restarted", Failure::kCannotConnect, true},
      {"lost unstored, restarted", Failure::kLostUnstored, true},
  };
  const auto restart = [](bool restarts) {
    if (!restarts) return;
    core::PendingSaveList.Clear();
    core::LoadPendingSaves();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.warnings.clear();
    const std::string first = std::string("Stored, its answer lost: ") + c.name + ".";
    const std::string typedOn = first + " And more typed since.";
    ASSERT_TRUE(Queue(kEnglish, first, 1));
    server_.AddFault("saveparagraph", reportserver::Fault::LostAnswer());
    ASSERT_TRUE(Save());
    ASSERT_EQ(ServerText(1), first);
    restart(c.restarts);

    ASSERT_TRUE(Queue(kEnglish, typedOn, 1));
    const std::size_t refusedBefore = server_.ConnectionsRefused();
    if (c.failure == Failure::kCannotConnect) {
      server_.RefuseConnections(true);
    } else {
      server_.AddFault("saveparagraph", reportserver::Fault::Drop());
    }
    ASSERT_TRUE(Save());
    server_.RefuseConnections(false);
    EXPECT_EQ(server_.ConnectionsRefused() > refusedBefore, c.failure == Failure::kCannotConnect);
    ASSERT_EQ(ServerText(1), first);
    ASSERT_EQ(ui_.warnings.size(), 2u);
    restart(c.restarts);

    server_.ClearRequests();
    ASSERT_TRUE(Save());
    EXPECT_TRUE(asked_.empty()) << asked_.front();
    EXPECT_EQ(ServerText(1), typedOn);
    const auto sent = server_.RequestsFor("saveparagraph");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(reportserver::DecodeServerValue(sent.back().body.value("body", "")), typedOn);
    EXPECT_TRUE(core::PendingSaveList.empty());
    EXPECT_TRUE(StackEntries(*core::ReadWholeFile(core::PendingSavesPath())).empty());
    EXPECT_EQ(ui_.warnings.size(), 2u);
  }
}

// What leaves the queue is on disk at once: a run that ends while the
// second of two texts is on its way leaves the first recorded as saved (in
// the journal beside the stack), and the next start sends only the second.
TEST_F(ParagraphSaving, TheStackIsWrittenAsEachEntryLeavesTheQueue) {
  ASSERT_TRUE(Queue(kEnglish, "English, confirmed first.", 1));
  ASSERT_TRUE(Queue(kMusic, "Music, on its way when the run ends."));
  server::FinishQueueing(true);
  // The first send is answered as usual; the second's connection drops.
  server_.AddFault("saveparagraph", reportserver::Fault::Delay(0));
  server_.AddFault("saveparagraph", reportserver::Fault::Drop());
  std::optional<std::string> stackDuringLastSend;
  std::optional<std::string> journalDuringLastSend;
  ui_.duringWait = [&](int) {
    stackDuringLastSend = core::ReadWholeFile(core::PendingSavesPath());
    journalDuringLastSend = core::ReadWholeFile(core::PendingSavesJournalPath());
  };
  ASSERT_TRUE(Save());
  ui_.duringWait = nullptr;
  ASSERT_EQ(server_.RequestsFor("saveparagraph").size(), 2u);
  ASSERT_TRUE(stackDuringLastSend);
  ASSERT_TRUE(journalDuringLastSend);
  // The save's end folded the journal into the stack.
  EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));

  // The next start finds the stack and journal of that moment: English is
  // not sent again.
  ASSERT_TRUE(core::WriteFileAtomically(core::PendingSavesPath(), *stackDuringLastSend));
  ASSERT_TRUE(core::WriteFileAtomically(core::PendingSavesJournalPath(), *journalDuringLastSend));
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].text, "Music, on its way when the run ends.");
  EXPECT_EQ(core::PendingSaveList[0].sent, std::vector<std::string>{"Music, on its way when the run ends."});
  // Folded in at the start.
  EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));
  EXPECT_EQ(StackEntries(*core::ReadWholeFile(core::PendingSavesPath())).size(), 1u);
  server_.ClearRequests();
  ASSERT_TRUE(Save());
  const auto sent = server_.RequestsFor("saveparagraph");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body.value("subject", ""), std::to_string(kMusic));
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(ServerText(1), "English, confirmed first.");
  EXPECT_EQ(ServerValueOf(kMusic, "body"), "Music, on its way when the run ends.");
}

TEST_F(ParagraphSaving, TheOtherTeachersTextForANewParagraphIsKeptAndNotOverwritten) {
  // Both teachers start a Music paragraph; the deputy's reaches the server first.
  ASSERT_TRUE(Queue(kMusic, "Mine."));
  const long long theirs = server_.AddRecord("paragraphs", {{"report_id", kReport}, {"student_id", kAmelia},
                                                             {"subject_id", kMusic}, {"document_id", 31},
                                                             {"user_id", kDeputyId}, {"body", "Theirs."}});
  OtherTeacherWrites(theirs, "Theirs.");
  answer_ = server::kUseOtherText;
  ASSERT_TRUE(Save());
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
  EXPECT_EQ(ServerText(theirs), "Theirs.");
  EXPECT_TRUE(core::PendingSaveList.empty());
  ASSERT_TRUE(core::ParagraphMap.contains(std::to_string(theirs)));
  EXPECT_EQ(core::ParagraphMap.at(std::to_string(theirs)).body, "Theirs.");
}

TEST_F(ParagraphSaving, FailuresLeaveTheWorkQueuedAndTheNextSaveSendsItAgain) {
  ASSERT_TRUE(Queue(kEnglish, "Survives a dropped connection.", 1));
  server_.AddFault("saveparagraph", reportserver::Fault::Drop());
  ASSERT_TRUE(Save());
  // Sent once: a command that changes data is never sent again by the transport.
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
  ASSERT_EQ(ui_.warnings.size(), 1u);
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  // The stack holds it (stored as not saved).
  core::PendingSaveList.Clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].status, 0);
  EXPECT_EQ(core::PendingSaveList[0].text, "Survives a dropped connection.");

  // A reply that is not JSON ends the pass the same way.
  server_.AddFault("saveparagraph", reportserver::Fault::NotJson());
  ASSERT_TRUE(Save());
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 2u);
  EXPECT_EQ(core::PendingSaveList.size(), 1u);
  ASSERT_EQ(ui_.warnings.size(), 2u);
  EXPECT_TRUE(ui_.warnings[1].starts_with("Cannot open JSON data.")) << ui_.warnings[1];

  // An entry left at "Error" goes out at the next save.
  ASSERT_TRUE(Save());
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 3u);
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_EQ(ServerText(1), "Survives a dropped connection.");
}

TEST_F(ParagraphSaving, OfflineTheTextsStayQueuedWithTheirRestoreCopies) {
  ASSERT_TRUE(Queue(kEnglish, "Written offline.", 1));
  ASSERT_TRUE(Queue(kMusic, "Also offline."));
  core::OfflineMode.store(1);
  ASSERT_TRUE(Save());
  core::OfflineMode.store(0);
  EXPECT_TRUE(server_.RequestsFor("saveparagraph").empty());
  EXPECT_EQ(core::PendingSaveList.size(), 2u);
  EXPECT_EQ(core::StorePendingSaves(), 2);  // the count the shutdown reports
  EXPECT_TRUE(fs::exists(RestorePoint(kEnglish, "000")));
  EXPECT_TRUE(fs::exists(RestorePoint(kMusic, "000")));
}

TEST_F(ParagraphSaving, RestoreCopiesRunFromNewestToTheTwentyFirst) {
  core::OfflineMode.store(1);
  for (int i = 0; i < 23; ++i) {
    ASSERT_TRUE(Queue(kEnglish, "Version " + std::to_string(i), 1));
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Save());  // unchanged: no new copy
  }
  core::OfflineMode.store(0);
  EXPECT_TRUE(fs::exists(RestorePoint(kEnglish, "020")));
  EXPECT_FALSE(fs::exists(RestorePoint(kEnglish, "021")));
  const auto newest = core::ReadWholeFile(RestorePoint(kEnglish, "000"));
  const auto oldest = core::ReadWholeFile(RestorePoint(kEnglish, "020"));
  ASSERT_TRUE(newest && oldest);
  EXPECT_NE(newest->find(core::EncodeServerValue("Version 22")), std::string::npos);
  EXPECT_NE(oldest->find(core::EncodeServerValue("Version 2")), std::string::npos);
}

TEST_F(ParagraphSaving, OnlyTheSignedInTeachersEntriesAreSent) {
  ASSERT_TRUE(Queue(kEnglish, "Mine to send.", 1));
  core::PendingSaveRecord other = core::PendingSaveList[0];
  other.user = kDeputyId;
  other.id = 2;
  other.subject = kMaths;
  other.text = "The deputy's, queued on this computer.";
  core::PendingSaveList.Add(other);
  ASSERT_TRUE(Save());
  ASSERT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].user, kDeputyId);
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_NE(ui_.warnings[0].find("1 queued item(s) of another teacher"), std::string::npos);
  // Only another teacher's entries waiting: nothing to save for this one.
  ASSERT_TRUE(Save());
  EXPECT_EQ(ui_.clickOk, std::vector<std::string>{"Nothing to save."});
}

TEST_F(ParagraphSaving, TheServerRefusesATeacherWithoutRightsAndTheTextStaysQueued) {
  StartOfRun();
  LogInAs(kBrennan, kBrennanPassword);  // 8B only; Amelia is in 7A
  core::CurrentReportId = kReport;
  core::CurrentStudentId = kAmelia;
  server_.ClearRequests();
  ASSERT_TRUE(Queue(kMusic, "Not mine to write."));
  ASSERT_TRUE(Save());
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 1u);
  EXPECT_EQ(server::LastServerError, "You do not have permission to do this.");
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  EXPECT_EQ(core::PendingSaveList[0].status, 0);  // stored back as not saved
}

TEST_F(ParagraphSaving, AStackWriteCutShortKeepsTheLastWholeStack) {
  ASSERT_TRUE(Queue(kEnglish, "First change.", 1));
  server::FinishQueueing(true);  // as the editor's walk ends: the stack is written
  ASSERT_TRUE(fs::exists(core::PendingSavesPath()));
  std::vector<std::string> reported;
  core::SetFileFailureHandler([&](const std::string& message) { reported.push_back(message); });
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(Queue(kMusic, "Second change " + std::to_string(n) + "."));
    // Only the stack's own writes: the offline copies are written meanwhile
    // on a thread of their own.
    core::FailNthFileWriteForTesting(n, core::FailingWrites::kOfThisThread);
    server::FinishQueueing(true);
    core::FailNthFileWriteForTesting(0);
    // Whatever write failed, the stack reads whole and holds the first change.
    const auto bytes = core::ReadWholeFile(core::PendingSavesPath());
    ASSERT_TRUE(bytes);
    const core::PendingSavesFile stack = core::ReadPendingSavesFile(*bytes);
    EXPECT_EQ(stack.state, core::PendingSavesFile::State::kWhole);
    ASSERT_FALSE(stack.entries.empty());
    EXPECT_EQ(stack.entries[0].text, "First change.");
    EXPECT_EQ(core::PendingSaveList.size(), 2u);  // and the work is still queued
  }
  core::SetFileFailureHandler(nullptr);
  EXPECT_FALSE(reported.empty());
  // The next save sends both.
  ASSERT_TRUE(Save());
  EXPECT_EQ(server_.RequestsFor("saveparagraph").size(), 2u);
  EXPECT_TRUE(core::PendingSaveList.empty());
}

// Amelia's English (text 1) with a change waiting is taken off the server;
// opening her report keeps it, to go at the next save as a new text.
class DroppedTextSaving : public ParagraphSaving {
 protected:
  void DropTextOneWithAChangeWaiting(const std::string& text) {
    ASSERT_TRUE(Queue(kEnglish, text, 1));
    TakeTextOneOffTheServer();
    OpenAmelia();
    ASSERT_TRUE(server::ParagraphsNoLongerListed.contains(1));
  }
  void TakeTextOneOffTheServer() {
    server_.Mutate([](reportserver::School& school) {
      std::erase_if(school.List("paragraphs"),
                    [](const reportserver::Json& p) { return p.value("id", 0LL) == 1; });
    });
  }
  void OpenAmelia() {
    server::DownloadDocument(core::LoginUsername, core::LoginPassword, 0, 31, kAmelia, 1, kReport, 4, 0, 0);
    ASSERT_EQ(server::LastServerError, "");
  }
  // Amelia's English texts the server holds.
  std::size_t ServerEnglishTexts() {
    std::size_t count = 0;
    for (const reportserver::Json& record : server_.Records("paragraphs"))
      if (record.value("report_id", 0LL) == kReport && record.value("student_id", 0LL) == kAmelia &&
          record.value("subject_id", 0LL) == kEnglish)
        ++count;
    return count;
  }
  void TearDown() override {
    server::ParagraphsNoLongerListed.clear();
    ParagraphSaving::TearDown();
  }
};

// The new text is made but its answer is lost; the teacher types on and
// saves again. The server holds her own text, so no question names her as
// the other teacher, and what she typed since is stored over it.
TEST_F(DroppedTextSaving, ANewTextWhoseAnswerWasLostIsNoConflictAfterMoreTyping) {
  const std::string first = "Amelia's English, written once more.";
  DropTextOneWithAChangeWaiting(first);
  server_.AddFault("saveparagraph", reportserver::Fault::LostAnswer());
  ASSERT_TRUE(Save());
  ASSERT_EQ(ServerValueOf(kEnglish, "body"), first);

  const std::string typedOn = first + " And more typed since.";
  ASSERT_TRUE(Queue(kEnglish, typedOn));
  ASSERT_TRUE(Save());
  EXPECT_TRUE(asked_.empty()) << asked_.front();
  EXPECT_EQ(ServerValueOf(kEnglish, "body"), typedOn);
  EXPECT_EQ(ServerEnglishTexts(), 1u);
  EXPECT_TRUE(core::PendingSaveList.empty());
}

// The new text is made but its answer is lost, and the run ends. The next
// run saves it from the stack, and her report is opened again; the dropped
// text 1 then goes from the offline files as well, so that offline her
// English is the saved text only.
TEST_F(DroppedTextSaving, TheDroppedTextLeavesTheOfflineFilesWhenItsNewTextIsSavedAfterARestart) {
  const std::string first = "Amelia's English, written once more.";
  DropTextOneWithAChangeWaiting(first);
  server_.AddFault("saveparagraph", reportserver::Fault::LostAnswer());
  ASSERT_TRUE(Save());
  ASSERT_EQ(ServerValueOf(kEnglish, "body"), first);
  core::SaveOfflineParagraphCache();
  core::FinishOfflineCopies();

  // The next run: the stack, then her report opened.
  core::PendingSaveList.Clear();
  core::ParagraphMap.clear();
  server::ParagraphsNoLongerListed.clear();
  core::LoadPendingSaves();
  ASSERT_EQ(core::PendingSaveList.size(), 1u);
  OpenAmelia();
  ASSERT_TRUE(Save());
  ASSERT_TRUE(core::PendingSaveList.empty());
  ASSERT_EQ(ServerValueOf(kEnglish, "body"), first);
  OpenAmelia();
  core::SaveOfflineParagraphCache();
  core::FinishOfflineCopies();

  // Offline: the texts held are those of the offline files.
  core::ParagraphMap.clear();
  server::ReadOfflineParagraphFiles(kReport);
  EXPECT_FALSE(core::ParagraphMap.contains("1"));
  std::size_t english = 0;
  for (const auto& [key, p] : core::ParagraphMap)
    if (p.student_id == kAmelia && p.subject_id == kEnglish) {
      ++english;
      EXPECT_EQ(p.body, first) << key;
    }
  EXPECT_EQ(english, 1u);
}

// A change of text 1 waits while the server loses the text, and her report
// is never opened again (in this run, or in the next after the stack is
// read): the first save is refused and told, the next goes as a new text.
class NotFoundSaving : public DroppedTextSaving, public testing::WithParamInterface<bool> {};

TEST_P(NotFoundSaving, AChangeOfATextTheServerCannotFindIsToldOnceThenSavedAsANewText) {
  const bool restart = GetParam();
  const std::string text = "Written before the text was lost.";
  ASSERT_TRUE(Queue(kEnglish, text, 1));
  TakeTextOneOffTheServer();
  if (restart) {
    core::StorePendingSaves();
    core::PendingSaveList.Clear();
    core::ParagraphMap.clear();
    core::LoadPendingSaves();
    ASSERT_EQ(core::PendingSaveList.size(), 1u);
  }
  ASSERT_TRUE(Save());
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_NE(ui_.warnings[0].find("The record could not be found."), std::string::npos) << ui_.warnings[0];
  ASSERT_TRUE(Save());
  EXPECT_EQ(ui_.warnings.size(), 1u) << ui_.warnings.back();
  EXPECT_TRUE(asked_.empty());

  const auto sent = server_.RequestsFor("saveparagraph");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body.value("paragraph", ""), "1");
  EXPECT_FALSE(sent[1].body.contains("paragraph"));
  EXPECT_EQ(sent[1].body.value("oldcheck", ""), "0");
  EXPECT_EQ(ServerValueOf(kEnglish, "body"), text);
  EXPECT_EQ(ServerEnglishTexts(), 1u);
  EXPECT_TRUE(core::PendingSaveList.empty());
  EXPECT_FALSE(core::ParagraphMap.contains("1"));
  EXPECT_TRUE(server::ParagraphsNoLongerListed.empty());
}

INSTANTIATE_TEST_SUITE_P(SameRunAndAfterARestart, NotFoundSaving, testing::Bool());

TEST(SaveParagraphReply, MembersAreReadInAnyCaseAndAServerTextMeansAConflict) {
  const auto read = server::ReadSaveParagraphReply(nlohmann::json::parse(
      R"({"Status":" OK ","ID":"17","OldUser":3,"Body":")" + core::EncodeServerValue("Theirs") +
      R"(","checksum":"-12","lencheck":"-1"})"));
  EXPECT_TRUE(read.saved);
  EXPECT_EQ(read.id, 17);
  EXPECT_EQ(read.otherUser, 3);
  EXPECT_TRUE(read.hasServerText);
  EXPECT_EQ(read.serverText, "Theirs");
  EXPECT_EQ(read.serverChecksum, -12);
  EXPECT_EQ(read.lengthCheck, -1);
  const auto bad = server::ReadSaveParagraphReply(nlohmann::json::parse(R"({"status":"ok","body":"!!"})"));
  EXPECT_TRUE(bad.hasServerText);
  EXPECT_FALSE(bad.textDecoded);
  EXPECT_FALSE(server::ReadSaveParagraphReply(nlohmann::json::array()).saved);
}

}  // namespace
}  // namespace server_test
