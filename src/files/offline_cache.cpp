#include "files/offline_cache.h"

#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// A paragraph's map key as the number that names its file; ids from the
// server name files only as integers.
std::optional<std::int64_t> ParagraphFileId(const std::string& key) {
  std::int64_t id = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), id);
  if (error != std::errc() || end != key.data() + key.size() || id <= 0) return std::nullopt;
  return id;
}

// True when the file is a regular file that only its owner may read or
// write, as the data folder's files are made.
bool OwnerOnlyFile(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return false;
  return (status.permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

bool WriteParagraphFile(const fs::path& path, const ParagraphRecord& p) {
  // The file is read once: its keys are kept, and a file that already holds
  // the same bytes is left as it is (opening the same report again, or
  // exporting a year group whose texts did not change, writes nothing).
  std::error_code ec;
  const std::optional<std::string> before = fs::exists(path, ec) ? ReadWholeFile(path) : std::nullopt;
  const bool readable = before && before->find('\0') == std::string::npos;
  PrefsFile file = readable ? PrefsFile::Parse(*before) : PrefsFile();
  file.SetNumber("", "Report", p.report_id);
  file.SetNumber("", "Document", p.document_id);
  file.SetNumber("", "Student", p.student_id);
  file.SetNumber("", "Subject", p.subject_id);
  file.SetNumber("", "State", p.state_id);
  file.SetNumber("", "Assessment", p.assessment_id);
  file.SetText("", "Assesstext", EncodeServerValue(p.assesstext));
  file.SetNumber("", "Words", p.words);
  file.SetNumber("", "User", p.user_id);
  file.SetText("", "Created", p.created_on);
  file.SetText("", "Updated", p.updated_on);
  file.SetText("", "Locked", p.locked);
  file.SetText("", "Body", EncodeServerValue(p.body));
  file.SetText("", "Grade", EncodeServerValue(p.grade));
  file.SetText("", "Original", EncodeServerValue(p.original));
  file.SetText("", "OGrade", EncodeServerValue(p.ograde));
  file.SetNumber("", "Scaler", p.scaler);
  file.SetNumber("", "OScaler", p.oscaler);
  file.SetNumber("", "Checksum", p.checksum);
  const std::string bytes = file.Serialise();
  if (readable && bytes == *before && OwnerOnlyFile(path)) return true;
  return WriteFileAtomically(path, bytes);
}

// One file for the writer: everything it needs, copied on the window thread.
struct OfflineCopyJob {
  std::string key;       // the paragraph's map key
  fs::path file;         // full path, fixed when handed over
  ParagraphRecord paragraph;
};

// Makes the student's folder when its report period's folder is there (that
// one comes with the report periods) and writes the file. Gives why it is not
// written, nothing when it is.
std::optional<std::string> WriteOfflineCopy(const OfflineCopyJob& job) {
  try {
    const fs::path folder = job.file.parent_path();
    std::error_code ec;
    if (fs::is_directory(folder.parent_path(), ec)) CreatePrivateFolder(folder);
    if (WriteParagraphFile(job.file, job.paragraph)) return std::nullopt;
    return LastFileError();
  } catch (const std::exception& e) {
    return "Cannot write \"" + job.file.string() + "\": " + e.what();
  }
}

struct FailedOfflineCopies {
  std::vector<std::string> keys;
  std::string lastError;
};

// The writer of the offline copies: one thread, started with the first job,
// taking the jobs in the order they came. At the program's end it writes what
// it still holds before its thread ends. Without a thread (the system refused
// one) a job is written at once by the thread that hands it over.
class OfflineCopyWriter {
 public:
  OfflineCopyWriter() = default;
  OfflineCopyWriter(const OfflineCopyWriter&) = delete;
  OfflineCopyWriter& operator=(const OfflineCopyWriter&) = delete;
  ~OfflineCopyWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
      held_ = false;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Hand(OfflineCopyJob job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (StartThread()) {
        jobs_.push_back(std::move(job));
        wake_.notify_one();
        return;
      }
    }
    Write(job);
  }

  // Returns once every job handed over is done; lifts a test's hold.
  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = false;
    wake_.notify_all();
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = true;
  }

  FailedOfflineCopies TakeFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(failed_, {});
  }

 private:
  // With mutex_ held. False when there is no thread to hand jobs to.
  bool StartThread() {
    if (thread_.joinable()) return true;
    if (threadRefused_) return false;
    try {
      thread_ = std::thread([this] { Run(); });
      return true;
    } catch (const std::system_error&) {
      threadRefused_ = true;
      return false;
    }
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return ending_ || (!held_ && !jobs_.empty()); });
      if (jobs_.empty()) return;
      OfflineCopyJob job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      Write(job);
      lock.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
  }

  void Write(const OfflineCopyJob& job) {
    std::optional<std::string> error = WriteOfflineCopy(job);
    if (!error) return;
    std::lock_guard<std::mutex> lock(mutex_);
    failed_.keys.push_back(job.key);
    failed_.lastError = std::move(*error);
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a job or the end for the thread
  std::condition_variable idle_;  // the thread has nothing left
  std::deque<OfflineCopyJob> jobs_;
  bool busy_ = false;
  bool held_ = false;
  bool ending_ = false;
  bool threadRefused_ = false;
  FailedOfflineCopies failed_;
  std::thread thread_;
};

OfflineCopyWriter& OfflineWriter() {
  static OfflineCopyWriter writer;
  return writer;
}

// Marks the paragraphs whose files failed since the last call uncached, so
// that they are handed over again, and tells the user once.
void ReportFailedOfflineCopies() {
  FailedOfflineCopies failed = OfflineWriter().TakeFailures();
  if (failed.keys.empty()) return;
  for (const std::string& key : failed.keys) {
    if (const auto paragraph = ParagraphMap.find(key); paragraph != ParagraphMap.end()) paragraph->second.cached = 0;
  }
  ReportFileFailure(std::to_string(failed.keys.size()) + " report text(s) could not be saved for offline work. " +
                    failed.lastError);
}

}  // namespace

std::int32_t SaveOfflineParagraphCache(std::int32_t status_bar) {
  ReportFailedOfflineCopies();
  std::int32_t progress = 0;
  // Only the records that may have changed since the last save are visited.
  for (ParagraphTable::Entry* entry : ParagraphMap.MaybeUncached()) {
    auto& [key, paragraph] = *entry;
    if (paragraph.cached == 1) continue;
    auto id = ParagraphFileId(key);
    if (!id) continue;
    fs::path file = OfflineDataFolder / std::to_string(paragraph.report_id) / std::to_string(paragraph.student_id) /
                    (std::to_string(*id) + ".txt");
    paragraph.cached = 1;
    OfflineWriter().Hand(OfflineCopyJob{key, std::move(file), paragraph});
    if (--progress < 0) progress = 99;
    if (status_bar != 0 && ShowStatusBarProgress) ShowStatusBarProgress(status_bar, progress);
  }
  return progress;
}

void FinishOfflineCopies() {
  OfflineWriter().Finish();
  ReportFailedOfflineCopies();
}

void HoldOfflineCopiesForTesting() { OfflineWriter().Hold(); }

}  // namespace core
