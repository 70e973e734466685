/*
 * Reads, replaces and appends to files through POSIX calls, in such a way that a replaced file
 * holds either its old or its new contents. New contents go into a temporary file in the same
 * folder, are flushed, and are renamed over the target; the folder's entry is flushed last. The
 * temporary is filled either from data in memory or by a caller's writer that is given its path.
 * UserFilesInOrder leaves the flush and rename to a thread of its own, and RemoveInterruptedWrites
 * deletes temporaries whose process has ended. Failures leave a text for the calling thread, which
 * LastFileError returns.
 */
#include "core/file_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "core/checksum.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// One text per thread, so threads do not overwrite each other's errors. An error met on a helper
// thread has to be carried over by hand, as State::Place does. Success does not clear it.
thread_local std::string last_file_error;

std::mutex failure_handler_mutex;
FileFailureHandler failure_handler;

// Countdown of the test hook: the write that brings it from 1 to 0 fails.
// With a thread named, only that thread's writes count.
std::atomic<int> writes_until_failure{0};
std::atomic<std::thread::id> failing_thread{};
// The same for the write that ends the process.
std::atomic<int> writes_until_kill{0};
std::atomic<bool> kill_after_half{false};

std::atomic<unsigned> temporary_counter{0};

// Temporaries are named like ".notes.tmp-1234-0": a dot, the file's own name, this mark, the
// process id and a counter. TemporaryFileProcess relies on that order.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateFolderMode = 0700;
constexpr std::size_t kMaxFileNameBytes = 255;

bool IsPlainNameByte(unsigned char u) {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
}

// The process id in a temporary file's name; 0 when there is none.
pid_t TemporaryFileProcess(std::string_view file_name) {
  // The last mark counts, since the file's own name may contain one too.
  const std::size_t mark = file_name.rfind(kTemporaryMark);
  if (mark == std::string_view::npos) return 0;
  long long pid = 0;
  for (std::size_t i = mark + kTemporaryMark.size(); i < file_name.size() && file_name[i] != '-'; ++i) {
    if (file_name[i] < '0' || file_name[i] > '9' || pid > 1'000'000'000) return 0;
    pid = pid * 10 + (file_name[i] - '0');
  }
  return static_cast<pid_t>(pid);
}

// Signal 0 sends nothing and only checks that the process exists; EPERM means that it does but
// belongs to another user.
bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }
constexpr std::size_t kWriteChunk = 8192;

void SetError(const fs::path& path, std::string_view what, int error_number) {
  last_file_error = std::string(what) + " \"" + path.string() + "\"";
  if (error_number != 0) last_file_error += std::string(": ") + std::strerror(error_number);
}

// One low-level write, through the test hooks.
ssize_t WriteSome(int fd, const char* data, std::size_t size) {
  // Only the write that takes the count from 1 to 0 ends the process.
  if (writes_until_kill.load() > 0 && writes_until_kill.fetch_sub(1) == 1) {
    if (kill_after_half.load() && size > 1) {
      [[maybe_unused]] ssize_t half = ::write(fd, data, size / 2);
    }
    ::raise(SIGKILL);
  }
  const std::thread::id only = failing_thread.load();
  // A default thread id means that writes of all threads count; otherwise other threads get 0 here
  // and leave the countdown alone.
  int left = only == std::thread::id() || only == std::this_thread::get_id() ? writes_until_failure.load() : 0;
  // A failed exchange reloads left, so after the loop it holds the count this write used up.
  // Starting from 3, the writes see 3, 2 and 1, and the third one fails.
  while (left > 0 && !writes_until_failure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) {
    // Half the data still goes out, so the failure leaves a partly written file behind.
    if (size > 1) {
      [[maybe_unused]] ssize_t half = ::write(fd, data, size / 2);
    }
    errno = EIO;
    return -1;
  }
  return ::write(fd, data, size);
}

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // The test hooks count these chunks, not files: 20000 bytes take at least three writes, of
    // 8192, 8192 and 3616 bytes.
    std::size_t chunk = std::min(kWriteChunk, data.size() - done);
    ssize_t n = WriteSome(fd, data.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The system may take less than the chunk; the next round goes on from where it stopped.
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Flushes the folder entry of a rename to disk; a failure here is not one of
// the data, so it is ignored.
void SyncFolder(const fs::path& folder) {
  // A bare file name has an empty parent path, which stands for the current folder.
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(path, "Cannot open", errno);
    return std::nullopt;
  }
  std::string data;
  char buffer[kWriteChunk];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // The error is noted before the close, which may change errno.
      SetError(path, "Cannot read", errno);
      ::close(fd);
      return std::nullopt;
    }
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

bool IsTemporaryFileName(std::string_view file_name) {
  return file_name.size() > 1 && file_name.front() == '.' &&
         file_name.find(kTemporaryMark) != std::string_view::npos;
}

namespace {

// The permissions of a new file: exactly these, or (nullopt) those the
// system gives a file created with 0666, the user's file-creation mask
// taken off.
using NewFileMode = std::optional<mode_t>;
constexpr mode_t kUserFileMode = 0666;

// A new, empty temporary file beside `path` with its final permissions, open
// for writing; fd -1 (LastFileError() set) when it cannot be made.
struct Temporary {
  int fd = -1;
  fs::path path;
};

// On success the caller owns both the descriptor and the file: it must close the one and rename or
// unlink the other.
Temporary CreateTemporaryBeside(const fs::path& path, NewFileMode mode) {
  Temporary t;
  if (!path.has_filename()) {
    SetError(path, "No file name in", 0);
    return t;
  }
  const fs::path folder = path.parent_path();
  // Each attempt takes a new counter value. Only a name already in use is worth another try; other
  // errors end the loop.
  for (int attempt = 0; attempt < 100 && t.fd < 0; ++attempt) {
    std::ostringstream mark;
    mark << kTemporaryMark << ::getpid() << '-' << temporary_counter.fetch_add(1);
    // The file's own name may take all a name's bytes: the temporary one
    // then holds as much of it as leaves room for its mark.
    std::string own = path.filename().string();
    // The 1 is for the leading dot. With the mark ".tmp-1234-0" of 11 bytes, 243 bytes are left
    // for the file's own name.
    const std::size_t room = kMaxFileNameBytes - 1 - mark.str().size();
    if (own.size() > room) {
      // Steps back over UTF-8 continuation bytes, so that the cut does not fall inside a
      // character.
      std::size_t cut = room;
      while (cut > 0 && (static_cast<unsigned char>(own[cut]) & 0xC0) == 0x80) --cut;
      own.resize(cut);
    }
    t.path = folder / ("." + own + mark.str());
    // A private file is created private and its final permissions set before
    // any data is written; a user's file gets what the system gives it.
    t.fd = ::open(t.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  mode ? kPrivateFileMode : kUserFileMode);
    if (t.fd < 0 && errno != EEXIST) break;
  }
  if (t.fd < 0) {
    SetError(path, "Cannot create a file beside", errno);
    return t;
  }
  // open() takes the user's file-creation mask off the mode; fchmod does not, so the file gets
  // exactly these permissions.
  if (mode && ::fchmod(t.fd, *mode) != 0) {
    SetError(path, "Cannot write", errno);
    ::close(t.fd);
    ::unlink(t.path.c_str());
    t.fd = -1;
  }
  return t;
}

std::optional<fs::path> WriteTemporary(const fs::path& path, std::string_view data, NewFileMode mode) {
  const Temporary t = CreateTemporaryBeside(path, mode);
  if (t.fd < 0) return std::nullopt;
  // The data must be on disk before the rename, or a crash could leave the new name on incomplete
  // contents.
  bool ok = WriteAll(t.fd, data) && ::fsync(t.fd) == 0;
  int error_number = errno;
  // close can report a late write error; it counts only when no earlier error is already held.
  if (::close(t.fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    SetError(path, "Cannot write", error_number);
    ::unlink(t.path.c_str());
    return std::nullopt;
  }
  return t.path;
}

// The new contents of `path` that `write` makes, in a temporary file beside
// it; nullopt (nothing left behind) when they could not be made.
std::optional<fs::path> MakeThroughWriter(const fs::path& path, const FileWriter& write, NewFileMode mode) {
  // The file already exists, empty and with its permissions, when the writer opens it by path, so
  // this descriptor is not needed.
  const Temporary t = CreateTemporaryBeside(path, mode);
  if (t.fd < 0) return std::nullopt;
  ::close(t.fd);
  if (!write(t.path)) {
    SetError(path, "Cannot write", 0);
    ::unlink(t.path.c_str());
    return std::nullopt;
  }
  return t.path;
}

// What a writer wrote goes to disk before a rename puts it in place.
void FlushWritten(const fs::path& temporary) {
  // fsync acts on the file and not just on one descriptor's writes, so one opened for reading can
  // flush what the writer wrote.
  const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Renames the temporary over `path` (removing it when that fails), without
// flushing the folder's entry.
bool RenameTemporary(const fs::path& temporary, const fs::path& path) {
  // Replaces the target in one step. The target takes on the temporary's permissions, not those it
  // had before.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    SetError(path, "Cannot replace", errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool WriteThroughWriter(const fs::path& path, const FileWriter& write, NewFileMode mode) {
  const std::optional<fs::path> temporary = MakeThroughWriter(path, write, mode);
  if (!temporary) return false;
  FlushWritten(*temporary);
  return ReplaceWithTemporary(*temporary, path);
}

}  // namespace

std::optional<fs::path> WriteTemporaryBeside(const fs::path& path, std::string_view data,
                                             std::optional<fs::perms> permissions) {
  // Always passes a mode, 0600 by default, so the file-creation mask decides only for user files.
  // The 07777 keeps just the permission bits.
  return WriteTemporary(path, data, permissions ? static_cast<mode_t>(*permissions) & 07777 : kPrivateFileMode);
}

// On failure the temporary is already removed, so the caller has nothing left to discard.
bool ReplaceWithTemporary(const fs::path& temporary, const fs::path& path) {
  if (!RenameTemporary(temporary, path)) return false;
  SyncFolder(path.parent_path());
  return true;
}

void DiscardTemporary(const fs::path& temporary) { ::unlink(temporary.c_str()); }

bool WriteFileAtomically(const fs::path& path, std::string_view data,
                         std::optional<fs::perms> permissions) {
  auto temporary = WriteTemporaryBeside(path, data, permissions);
  return temporary && ReplaceWithTemporary(*temporary, path);
}

bool WriteFileAtomically(const fs::path& path, const FileWriter& write) {
  return WriteThroughWriter(path, write, kPrivateFileMode);
}

bool AppendToFile(const fs::path& path, std::string_view data, bool flush) {
  // Without O_CREAT the file must exist already, and O_NOFOLLOW refuses a symbolic link in its
  // place.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetError(path, "Cannot open", errno);
    return false;
  }
  // Unlike a replacement, a failed append can leave part of the data at the end of the file.
  bool ok = WriteAll(fd, data) && (!flush || ::fdatasync(fd) == 0);
  int error_number = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    error_number = errno;
  }
  if (!ok) SetError(path, "Cannot write", error_number);
  return ok;
}

bool AppendedFile::Append(const fs::path& path, std::string_view data) {
  // The earlier file is flushed before its descriptor is given up; if that fails, nothing is
  // written to the new path.
  if (fd_ >= 0 && path_ != path) {
    if (!Flush()) return false;
    Close();
  }
  if (fd_ < 0) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) {
      SetError(path, "Cannot open", errno);
      return false;
    }
    path_ = path;
  }
  waiting_ = true;
  // True means that the system has the data, not that it is on disk; that takes Flush.
  if (WriteAll(fd_, data)) return true;
  SetError(path, "Cannot write", errno);
  Close();
  return false;
}

bool AppendedFile::Flush() {
  // waiting_ is set only while a descriptor is open, and Close clears it, so fd_ is valid below.
  if (!waiting_) return true;
  if (::fdatasync(fd_) == 0) {
    waiting_ = false;
    return true;
  }
  SetError(path_, "Cannot write", errno);
  Close();
  return false;
}

// Does not flush; data that must reach the disk needs Flush first.
void AppendedFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  waiting_ = false;
}

bool WriteUserFile(const fs::path& path, std::string_view data) {
  auto temporary = WriteTemporary(path, data, std::nullopt);
  return temporary && ReplaceWithTemporary(*temporary, path);
}

bool WriteUserFile(const fs::path& path, const FileWriter& write) {
  return WriteThroughWriter(path, write, std::nullopt);
}

// Shared by the calling thread and the placing thread under `mutex`. Write adds to `waiting`,
// Serve takes from it, and Place records the result in `outcome`. The one condition `changed`
// serves waits for work, for room and for the end, hence notify_all.
struct UserFilesInOrder::State {
  struct Handed {
    fs::path temporary;
    fs::path path;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Handed> waiting;
  bool placing = false;  // the thread has taken one from `waiting`
  bool stop = false;
  Outcome outcome;
  // A set, so that Finish flushes each folder once however many files went into it.
  std::set<fs::path> folders;
  std::thread thread;
  bool threadRefused = false;

  // Flushes and renames one file; the outcome noted (under the lock).
  void Place(const Handed& file, std::unique_lock<std::mutex>& lock) {
    // The caller holds the lock on entry and again on return; it is free during the slow disk
    // work, so that Write can go on queueing.
    lock.unlock();
    FlushWritten(file.temporary);
    const bool placed = RenameTemporary(file.temporary, file.path);
    // The error text belongs to the thread that ran the rename, so it is copied here for the
    // outcome.
    const std::string error = placed ? std::string() : LastFileError();
    lock.lock();
    if (placed) {
      outcome.placed.push_back(file.path);
      folders.insert(file.path.parent_path());
    } else {
      ++outcome.failed;
      outcome.lastError = error;
    }
  }

  void Serve() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || !waiting.empty(); });
      // A stop ends the thread only once the queue is empty, so files already handed over are
      // still placed.
      if (waiting.empty()) return;
      const Handed file = std::move(waiting.front());
      waiting.pop_front();
      // Set under the same hold of the lock as the removal, so that Finish cannot see an empty
      // queue while a file is still in hand.
      placing = true;
      Place(file, lock);
      placing = false;
      changed.notify_all();
    }
  }
};

UserFilesInOrder::UserFilesInOrder() : state_(std::make_unique<State>()) {}

// Waits for the files in hand, then stops the thread. The outcome is dropped here, so a caller who
// wants the failures has to call Finish first.
UserFilesInOrder::~UserFilesInOrder() {
  Finish();
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->changed.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
}

// The writer runs on the calling thread. True means that the contents were made; a failed rename
// shows only in the outcome of Finish.
bool UserFilesInOrder::Write(const fs::path& path, const FileWriter& write) {
  const std::optional<fs::path> temporary = MakeThroughWriter(path, write, std::nullopt);
  if (!temporary) return false;
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  // The thread starts with the first file. A refusal is remembered, and later files are then
  // placed directly too.
  if (!s.thread.joinable() && !s.threadRefused) {
    try {
      s.thread = std::thread([&s] { s.Serve(); });
    } catch (const std::system_error&) {
      s.threadRefused = true;
    }
  }
  if (s.threadRefused) {
    // Without a thread of its own the file is put in place here.
    s.Place(State::Handed{*temporary, path}, lock);
    return true;
  }
  // Blocks the caller while the queue is full, which limits how many temporaries pile up.
  s.changed.wait(lock, [&] { return s.waiting.size() < kUserFilesWaiting; });
  s.waiting.push_back(State::Handed{*temporary, path});
  s.changed.notify_all();
  return true;
}

UserFilesInOrder::Outcome UserFilesInOrder::Finish() {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.changed.wait(lock, [&] { return s.waiting.empty() && !s.placing; });
  for (const fs::path& folder : s.folders) SyncFolder(folder);
  s.folders.clear();
  // Hands over the results and resets them, so the object can take another batch.
  return std::exchange(s.outcome, Outcome{});
}

// The reference is to the calling thread's own text, which its next failure overwrites.
const std::string& LastFileError() { return last_file_error; }

void SetFileFailureHandler(FileFailureHandler handler) {
  std::lock_guard lock(failure_handler_mutex);
  failure_handler = std::move(handler);
}

bool FileFailureHandlerSet() {
  std::lock_guard lock(failure_handler_mutex);
  return bool(failure_handler);
}

void ReportFileFailure(const std::string& message) {
  FileFailureHandler handler;
  {
    std::lock_guard lock(failure_handler_mutex);
    // The handler is copied and then called without the lock, so it may itself set a handler or
    // report a failure without a deadlock.
    handler = failure_handler;
  }
  if (handler) {
    handler(message);
  } else {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

int RemoveInterruptedWrites(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Links are ruled out first, because is_regular_file follows them.
    if (!IsTemporaryFileName(name) || it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
    const pid_t pid = TemporaryFileProcess(name);
    // Skips names without a readable process id, this process's own temporaries, and those of a
    // running process, which may still be writing them.
    if (pid <= 0 || pid == ::getpid() || ProcessRuns(pid)) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

bool CreatePrivateFolder(const fs::path& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    const fs::path parent = folder.parent_path();
    // Works upward until a parent exists; the root is its own parent and ends the recursion.
    // Parents made here become private as well.
    if (!parent.empty() && parent != folder && !fs::exists(parent, ec)) CreatePrivateFolder(parent);
    // Another process may have made the folder since the check; the last line settles whether it
    // really is a folder.
    if (::mkdir(folder.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
      SetError(folder, "Cannot create the folder", errno);
      return false;
    }
  }
  struct stat st {};
  // lstat looks at a link itself, so a folder reached through a symbolic link keeps its
  // permissions.
  if (::lstat(folder.c_str(), &st) != 0) return fs::is_directory(folder, ec);
  // The umask may have taken bits of the owner's; group and others never keep theirs.
  if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != kPrivateFolderMode) {
    ::chmod(folder.c_str(), kPrivateFolderMode);
  }
  return fs::is_directory(folder, ec);
}

std::string SafeFolderName(std::string_view text) {
  // Plain names stay as they are; other bytes become "%" and two hex digits, so "a b" gives
  // "a%20b". "%" is itself escaped, to "%25", which keeps different texts apart. "%" alone for an
  // empty text and "%%" before a digest cannot come out of the escaping.
  const bool plain = !text.empty() && text.size() <= kMaxFileNameBytes &&
                     std::all_of(text.begin(), text.end(), [](char c) { return IsPlainNameByte(static_cast<unsigned char>(c)); });
  if (plain) return std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (IsPlainNameByte(u)) {
      name += c;
    } else {
      name += '%';
      name += kHex[u >> 4];
      name += kHex[u & 15];
    }
    if (name.size() > kMaxFileNameBytes) break;
  }
  if (name.empty()) return "%";
  if (name.size() > kMaxFileNameBytes) {
    const std::string digest = Sha256HexOfText(text);
    // An empty result means that no digest could be had, so the caller must not use it as a folder
    // name.
    return digest.empty() ? std::string() : "%%" + digest;
  }
  return name;
}

std::string EarlierFolderName(std::string_view text) {
  std::string name;
  for (char c : text) {
    if (IsPlainNameByte(static_cast<unsigned char>(c))) name += c;
  }
  // Dropping bytes makes "a b" and "ab" the same name. Only a text with no plain byte is spelled
  // in hex: a single space gives "x20".
  if (name.empty() && !text.empty()) {
    static constexpr char kHex[] = "0123456789abcdef";
    name = "x";
    for (char c : text) {
      const auto u = static_cast<unsigned char>(c);
      name += kHex[u >> 4];
      name += kHex[u & 15];
    }
  }
  return name;
}

void FailNthFileWriteForTesting(int n, FailingWrites which) {
  // The thread is stored before the count, so that no other thread's write is counted in between.
  failing_thread.store(which == FailingWrites::kOfThisThread ? std::this_thread::get_id() : std::thread::id());
  writes_until_failure.store(n < 0 ? 0 : n);
}

void KillAtNthFileWriteForTesting(int n, bool afterHalf) {
  kill_after_half.store(afterHalf);
  writes_until_kill.store(n < 0 ? 0 : n);
}

}  // namespace core
