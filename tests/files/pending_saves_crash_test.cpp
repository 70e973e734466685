// The stack of unsent texts against a process killed while it writes: a
// child writes the stack again and again, each time with one more text, and
// is killed at a random moment. After every kill the stack loads whole, as
// the last completed write left it or as the one in progress, so no text that
// reached the disk is lost; and the next start removes the temporary files
// the killed writes left. The same for the journal of a save: a child notes
// one text sent and confirmed after another and is killed at each of the
// chosen writes of its notes; the next start drops exactly the texts
// confirmed, never an unconfirmed one, and says nothing of the note cut
// short.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/records.h"
#include "core/sample_records.h"
#include "core/temp_folder.h"
#include "files/pending_saves.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;

// The text of the n-th change: long enough that a write takes several blocks.
std::string ChangeText(int n) {
  return "Change " + std::to_string(n) + ": " + std::string(static_cast<std::size_t>(200 + n % 300), 'a' + n % 26);
}

// The child: from the stack on disk, add one change after another and store
// the stack after each, telling the parent through the pipe how many stores
// have finished.
[[noreturn]] void WriteForever(int report) {
  core::LoadPendingSaves();
  for (int n = static_cast<int>(core::PendingSaveList.size()) + 1;; ++n) {
    core::PendingSaveList.Add(core_test::SamplePendingSave(n, ChangeText(n)));
    core::StorePendingSaves();
    const std::string line = std::to_string(n) + "\n";
    if (::write(report, line.data(), line.size()) < 0) ::_exit(2);
  }
}

std::size_t TemporaryFiles(const fs::path& folder) {
  std::size_t n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (core::IsTemporaryFileName(entry.path().filename().string())) ++n;
  }
  return n;
}

// A child process that runs `body` with the writing end of a pipe, on which
// it tells its progress; the parent reads the other end.
struct TellingChild {
  pid_t pid = -1;
  int told = -1;
};
template <class Body>
TellingChild StartTellingChild(Body body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return {};
  }
  return {pid, fds[0]};
}

// Reads what the child tells into `told` until `enough` holds; false when
// the child ended first.
template <class Enough>
bool ReadUntil(const TellingChild& child, std::string& told, Enough enough) {
  char buffer[4096];
  while (!enough()) {
    const ssize_t n = ::read(child.told, buffer, sizeof buffer);
    if (n <= 0) return false;
    told.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Kills the child and reads what it told before it died; false when it had
// ended by itself.
bool KillAndReadTheRest(TellingChild& child, std::string& told) {
  ::kill(child.pid, SIGKILL);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  char buffer[4096];
  for (ssize_t n; (n = ::read(child.told, buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
  ::close(child.told);
  child = {};
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(PendingSavesCrashTest, AKilledWriterNeverLeavesATornStack) {
  core_test::TempFolder data;
  core::SetServerDataFolder(data.path());
  core::SetUpAccountFolders("SCHOOL1", "JSMITH");
  core::PendingSaveList.Clear();
  std::vector<std::string> reports;
  core::SetFileFailureHandler([&](const std::string& message) { reports.push_back(message); });

  std::mt19937 random(16);
  constexpr int kKills = 40;
  int stored = 0;  // changes whose store finished before the last kill
  std::size_t temporariesSeen = 0;
  double storeMicroseconds = 5000;  // how long one store takes here, as measured
  for (int kill = 0; kill < kKills; ++kill) {
    TellingChild child = StartTellingChild(WriteForever);
    ASSERT_GE(child.pid, 0);
    // Let a few stores finish, then kill at a random moment of the next ones.
    std::string told;
    const int storesFirst = static_cast<int>(random() % 3);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ReadUntil(child, told, [&] { return std::count(told.begin(), told.end(), '\n') >= storesFirst; }))
        << "the writer ended by itself";
    if (storesFirst > 0) {
      const auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
      storeMicroseconds = elapsed.count() / storesFirst;
    }
    std::uniform_real_distribution<double> moment(0, 2 * storeMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(moment(random))));
    ASSERT_TRUE(KillAndReadTheRest(child, told)) << "the writer ended by itself";
    if (!told.empty()) {
      const std::size_t last = told.find_last_of('\n', told.size() - 2);
      stored = std::stoi(told.substr(last == std::string::npos ? 0 : last + 1));
    }

    // The stack on disk is whole: old or new, never torn.
    const auto bytes = core::ReadWholeFile(core::PendingSavesPath());
    if (stored == 0 && !bytes) continue;  // killed before its first store ended
    ASSERT_TRUE(bytes) << "kill " << kill;
    const core::PendingSavesFile file = core::ReadPendingSavesFile(*bytes);
    ASSERT_EQ(file.state, core::PendingSavesFile::State::kWhole) << "kill " << kill;
    const int count = static_cast<int>(file.entries.size());
    ASSERT_TRUE(count == stored || count == stored + 1) << "kill " << kill << ": " << count << " of " << stored;
    for (int n = 1; n <= count; ++n) {
      ASSERT_EQ(file.entries[static_cast<std::size_t>(n - 1)].text, ChangeText(n)) << "kill " << kill;
    }
    stored = count;

    // The program loads it as it is; the next start removes what the kill left.
    core::PendingSaveList.Clear();
    core::LoadPendingSaves();
    ASSERT_EQ(static_cast<int>(core::PendingSaveList.size()), count);
    temporariesSeen += TemporaryFiles(data.path());
    core::RemoveInterruptedWrites(data.path());
    ASSERT_EQ(TemporaryFiles(data.path()), 0u);
  }
  EXPECT_GT(stored, kKills / 2);  // the writer got on between kills
  EXPECT_TRUE(reports.empty()) << reports.front();
  core::SetFileFailureHandler(nullptr);
  std::printf("%d texts stored over %d kills (a store took %.0f us); %zu temporary files left by them and removed\n",
              stored, kKills, storeMicroseconds, temporariesSeen);
}

// The child: from the stack on disk, notes each entry as sent and then as
// confirmed, as a save does (the text's note before it goes, the
// confirmation's wait for the disk while the next text is sent, before its
// answer is taken), until the chosen write of its notes ends it as a kill
// would: before any of its bytes, or after half of them.
[[noreturn]] void ConfirmEachTextUntilKilled(int killAtWrite, bool afterHalf) {
  core::LoadPendingSaves();
  core::KillAtNthFileWriteForTesting(killAtWrite, afterHalf);
  for (std::size_t i = 0; i < core::PendingSaveList.size(); ++i) {
    core::PendingSaveRecord& entry = core::PendingSaveList[i];
    core::AddSentText(entry.sent, entry.text);
    if (!core::NotePendingSaveSent(entry) || !core::FlushPendingSaveNotes() ||
        !core::NotePendingSaveLeft(entry.stackGroup, /*flushLater=*/true))
      ::_exit(2);
  }
  (void)core::FlushPendingSaveNotes();
  ::_exit(3);  // never killed
}

// A save killed at chosen points, each in the middle of a write of the
// journal and just before it: the next start drops exactly the texts whose
// confirmation was written whole, never another, knows that the text under
// way was sent once its note was written whole, and says nothing of a note
// cut short. The writes of the notes, in order: the journal's making with
// the first text's note (through a temporary file), then one append a note:
// the first text's confirmation, the second text's note, its confirmation...
TEST(PendingSavesCrashTest, AKilledSaveLosesNoTextAndConfirmsNoneTwice) {
  core_test::TempFolder data;
  core::SetServerDataFolder(data.path());
  core::SetUpAccountFolders("SCHOOL1", "JSMITH");
  std::vector<std::string> reports;
  core::SetFileFailureHandler([&](const std::string& message) { reports.push_back(message); });

  constexpr int kTexts = 6;
  constexpr int kLastWrite = 2 * 4 + 1;  // the fifth text's note
  for (int write = 1; write <= kLastWrite; ++write) {
    for (const bool afterHalf : {false, true}) {
      SCOPED_TRACE("killed " + std::string(afterHalf ? "halfway through" : "before") + " write " +
                   std::to_string(write));
      core::PendingSaveList.Clear();
      for (int n = 1; n <= kTexts; ++n) core::PendingSaveList.Add(core_test::SamplePendingSave(n, ChangeText(n)));
      core::StorePendingSaves();
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) ConfirmEachTextUntilKilled(write, afterHalf);
      int status = 0;
      std::string failure;
      ASSERT_TRUE(reportserver::AwaitChild(child, std::chrono::seconds(60), "the child killed at its write", status,
                                           failure))
          << failure;
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;

      // Write w is the note of text (w + 1) / 2: its "sent" note when w is
      // odd, its confirmation when even. The confirmations written whole
      // came before it.
      const int confirmed = (write - 1) / 2;
      const bool underWaySent = write % 2 == 0;
      core::PendingSaveList.Clear();
      core::LoadPendingSaves();
      core::RemoveInterruptedWrites(data.path());
      ASSERT_EQ(static_cast<int>(core::PendingSaveList.size()), kTexts - confirmed);
      for (int i = 0; i < kTexts - confirmed; ++i) {
        const core::PendingSaveRecord& entry = core::PendingSaveList[static_cast<std::size_t>(i)];
        EXPECT_EQ(entry.text, ChangeText(confirmed + 1 + i));
        // Only the text under way may have reached the server, and only
        // once its note was whole.
        const bool sent = i == 0 && underWaySent;
        EXPECT_EQ(entry.sent, sent ? std::vector<std::string>{entry.text} : std::vector<std::string>{});
      }
      EXPECT_FALSE(fs::exists(core::PendingSavesJournalPath()));  // folded in
      EXPECT_EQ(core::ReadPendingSavesFile(*core::ReadWholeFile(core::PendingSavesPath())).state,
                core::PendingSavesFile::State::kWhole);
      EXPECT_EQ(TemporaryFiles(data.path()), 0u);
      EXPECT_TRUE(reports.empty()) << reports.front();
      reports.clear();
    }
  }
  core::SetFileFailureHandler(nullptr);
}

}  // namespace
