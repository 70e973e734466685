#include "writing/text_journals.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <limits>
#include <span>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/server_value.h"

namespace writing {

namespace {

std::int64_t Now() { return core::NowDateValue(); }

std::int64_t Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool SortKeyBefore(const TextSnapshot& a, const TextSnapshot& b) { return a.sortKey < b.sortKey; }

void EnsureSorted(SnapshotList& list) {
  if (list.sorted) return;
  std::stable_sort(list.entries.begin(), list.entries.end(), SortKeyBefore);
  list.sorted = true;
}

bool SameBox(const TextSnapshot& snapshot, std::int32_t student, std::int32_t subject) {
  return snapshot.report == core::CurrentReportId && snapshot.student == student && snapshot.subject == subject;
}

// The newest snapshot of a box in the current report period (the list is sorted).
std::deque<TextSnapshot>::iterator NewestOf(SnapshotList& list, std::int32_t student, std::int32_t subject) {
  for (auto it = list.entries.end(); it != list.entries.begin();) {
    --it;
    if (SameBox(*it, student, subject)) return it;
  }
  return list.entries.end();
}

// Adds a snapshot; false when the box's newest snapshot holds that text.
bool Push(SnapshotList& list, std::int32_t student, std::int32_t subject, std::string_view text,
          std::int32_t cursor) {
  EnsureSorted(list);
  while (list.entries.size() > SnapshotLimit) list.entries.pop_front();
  if (auto newest = NewestOf(list, student, subject); newest != list.entries.end() && newest->text == text)
    return false;
  TextSnapshot snapshot;
  snapshot.time = Now();
  snapshot.elapsed = Milliseconds();
  snapshot.sortKey = SnapshotSortKey(snapshot.time, snapshot.elapsed);
  snapshot.report = core::CurrentReportId;
  snapshot.student = student;
  snapshot.subject = subject;
  snapshot.text = std::string(text);
  snapshot.cursor = cursor;
  // Nearly always the newest: it goes to the end.
  const auto at = std::upper_bound(list.entries.begin(), list.entries.end(), snapshot, SortKeyBefore);
  list.entries.insert(at, std::move(snapshot));
  return true;
}

std::optional<TextSnapshot> Take(SnapshotList& from, std::int32_t student, std::int32_t subject) {
  EnsureSorted(from);
  const auto newest = NewestOf(from, student, subject);
  if (newest == from.entries.end()) return std::nullopt;
  TextSnapshot taken = std::move(*newest);
  from.entries.erase(newest);
  return taken;
}

bool HasSnapshotOf(SnapshotList& list, std::int32_t student, std::int32_t subject) {
  EnsureSorted(list);
  return NewestOf(list, student, subject) != list.entries.end();
}

// The bytes read of a journal longer than JournalBytesRead: the part before
// its first group (the count of its snapshots) and its last JournalBytesRead
// bytes from the first group that begins in them, which hold its newest
// snapshots (a list is written oldest first). nullopt when it cannot be read.
std::optional<std::string> ReadJournalEnds(const std::filesystem::path& path, std::uintmax_t size) {
  std::ifstream in(path, std::ios::binary);
  constexpr std::size_t kHead = 4096;
  std::string head(kHead, '\0');
  in.read(head.data(), static_cast<std::streamsize>(kHead));
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  const std::size_t firstGroup = head.find("\n[");
  if (firstGroup == std::string::npos) head = "\xEF\xBB\xBF\r\n";
  else head.resize(firstGroup + 1);
  std::string tail(JournalBytesRead, '\0');
  in.clear();
  in.seekg(static_cast<std::streamoff>(size - JournalBytesRead));
  in.read(tail.data(), static_cast<std::streamsize>(JournalBytesRead));
  if (!in && in.gcount() != static_cast<std::streamsize>(JournalBytesRead)) return std::nullopt;
  const std::size_t group = tail.find("\n[");
  if (group == std::string::npos) return head;
  return head + tail.substr(group + 1);
}

void Load(SnapshotList& list, const std::filesystem::path& path, std::string_view what) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0) return;
  list.entries.clear();
  list.sorted = false;
  const bool tooLong = size > JournalBytesRead;
  const std::optional<std::string> bytes = tooLong ? ReadJournalEnds(path, size) : core::ReadWholeFile(path);
  if (!bytes) {
    core::ReportFileFailure("The " + std::string(what) + " history in \"" + path.string() + "\" could not be read." +
                            (tooLong ? std::string() : "\r\r" + core::LastFileError()));
    return;
  }
  std::size_t damaged = 0;
  list.entries = ReadJournalText(*bytes, &damaged);
  if (tooLong) {
    core::ReportFileFailure("The " + std::string(what) + " history in \"" + path.string() + "\" is larger than " +
                            std::to_string(JournalBytesRead >> 20) +
                            " MB, more than its steps can take: only its newest steps were read.");
  }
  if (damaged > 0) {
    core::ReportFileFailure(std::to_string(damaged) + " step(s) of the " + std::string(what) + " history in \"" +
                            path.string() + "\" were damaged and could not be read.");
  }
}

// A number key of a journal group: a missing one reads as 0; none when the
// value is no number or does not fit T.
template <typename T>
std::optional<T> JournalNumber(const core::PrefsGroup& group, std::string_view key) {
  if (!group.Value(key)) return T{0};
  // A value that is no number gives back the default, so two defaults differ.
  const std::int64_t number = group.Number64(key, 0);
  if (number != group.Number64(key, 1)) return std::nullopt;
  if (number < std::numeric_limits<T>::min() || number > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(number);
}

// A whole snapshot of a group; none when the group is damaged.
std::optional<TextSnapshot> ReadSnapshot(const core::PrefsGroup& group) {
  // Text and cursor are the last keys written: a cut group lacks one.
  if (!group.Value("text") || !group.Value("cursor")) return std::nullopt;
  const auto time = JournalNumber<std::int64_t>(group, "time");
  const auto elapsed = JournalNumber<std::int64_t>(group, "elapsed");
  const auto report = JournalNumber<std::int32_t>(group, "report");
  const auto student = JournalNumber<std::int32_t>(group, "student");
  const auto subject = JournalNumber<std::int32_t>(group, "subject");
  const auto cursor = JournalNumber<std::int32_t>(group, "cursor");
  // A text that does not decode is left out rather than restored damaged.
  std::optional<std::string> text = core::TryDecodeServerValue(group.Text("text"));
  if (!time || !elapsed || !report || !student || !subject || !cursor || !text) return std::nullopt;
  TextSnapshot s;
  s.time = *time;
  s.elapsed = *elapsed;
  s.report = *report;
  s.student = *student;
  s.subject = *subject;
  s.cursor = *cursor;
  s.text = std::move(*text);
  s.sortKey = SnapshotSortKey(s.time, s.elapsed);
  return s;
}

// The count of snapshots a journal was written with ("snapshots", before the
// first group); none in a journal of an earlier version, or one cut inside
// that line.
std::optional<std::size_t> WrittenSnapshots(const core::PrefsFile& file) {
  const std::optional<std::string> value = file.Value("", "snapshots");
  if (!value || value->empty() || value->size() > 18 ||
      value->find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(std::stoull(*value));
}

// A group's number as the writer gave it; none for another name.
std::optional<std::size_t> GroupNumber(const core::PrefsGroup& group) {
  const std::string& name = group.Name();
  if (name.empty() || name.size() > 18 || name.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(std::stoull(name));
}

bool Write(const SnapshotList& list, const std::filesystem::path& path, std::string_view what) {
  if (core::WriteFileAtomically(path, JournalText(list))) return true;
  core::ReportFileFailure("Unable to keep the " + std::string(what) + " history for next time.\r\r" +
                          core::LastFileError());
  return false;
}

}  // namespace

std::string SnapshotSortKey(std::int64_t time, std::int64_t elapsed) {
  char counter[9];
  std::snprintf(counter, sizeof counter, "%08X", static_cast<unsigned>(static_cast<std::uint32_t>(elapsed)));
  return core::FormatDateByMask("%yyyy%mm%dd%hh%ii%ss", time) + "." + counter;
}

void PushUndoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text, std::int32_t cursor,
                      bool clearRedo) {
  // Same text as the newest snapshot: nothing changes, not even the redo list.
  if (!Push(UndoList, student, subject, text, cursor)) return;
  if (clearRedo) {
    std::erase_if(RedoList.entries, [&](const TextSnapshot& s) { return SameBox(s, student, subject); });
  }
}

void PushRedoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text, std::int32_t cursor) {
  Push(RedoList, student, subject, text, cursor);
}

std::optional<TextSnapshot> TakeUndoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text,
                                             std::int32_t cursor) {
  if (!HasSnapshotOf(UndoList, student, subject)) return std::nullopt;
  PushRedoSnapshot(student, subject, text, cursor);
  return Take(UndoList, student, subject);
}

std::optional<TextSnapshot> TakeRedoSnapshot(std::int32_t student, std::int32_t subject, std::string_view text,
                                             std::int32_t cursor) {
  if (!HasSnapshotOf(RedoList, student, subject)) return std::nullopt;
  // The snapshot to restore is taken first: the push below may trim the
  // undo list but never touches the redo list.
  std::optional<TextSnapshot> taken = Take(RedoList, student, subject);
  PushUndoSnapshot(student, subject, text, cursor, false);
  return taken;
}

std::string JournalText(const SnapshotList& list) {
  std::string out = "\xEF\xBB\xBF\r\n";
  out += "snapshots = " + std::to_string(list.entries.size()) + "\r\n";
  std::size_t number = 0;
  for (const TextSnapshot& s : list.entries) {
    if (number != 0) out += "\r\n";
    out += "[" + std::to_string(++number) + "]\r\n";
    out += "time = " + std::to_string(s.time) + "\r\n";
    out += "elapsed = " + std::to_string(s.elapsed) + "\r\n";
    out += "report = " + std::to_string(s.report) + "\r\n";
    out += "student = " + std::to_string(s.student) + "\r\n";
    out += "subject = " + std::to_string(s.subject) + "\r\n";
    out += "text = " + core::EncodeServerValue(s.text) + "\r\n";
    out += "cursor = " + std::to_string(s.cursor) + "\r\n";
  }
  return out;
}

std::deque<TextSnapshot> ReadJournalText(std::string_view bytes, std::size_t* damaged) {
  std::deque<TextSnapshot> snapshots;
  std::size_t left = 0;
  bool trimmed = false;
  // Only the newest JournalSnapshotLimit are kept; the list is trimmed to
  // them whenever it has grown to twice as many.
  auto keepNewest = [&snapshots, &trimmed] {
    std::stable_sort(snapshots.begin(), snapshots.end(), SortKeyBefore);
    snapshots.erase(snapshots.begin(), snapshots.end() - static_cast<std::ptrdiff_t>(JournalSnapshotLimit));
    trimmed = true;
  };
  const core::PrefsFile file = core::PrefsFile::Parse(bytes);
  const std::span<const core::PrefsGroup> groups = file.NamedGroups();
  const std::optional<std::size_t> written = WrittenSnapshots(file);
  // A journal that tells its count was cut where its text stops before a
  // line end: the line cut short is the last group's, when it is a key's.
  const std::size_t lastLine = bytes.rfind('\n');
  const bool lastKeyCut = written && !bytes.empty() && bytes.back() != '\n' &&
                          bytes.find('=', lastLine == std::string_view::npos ? 0 : lastLine) != std::string_view::npos;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    std::optional<TextSnapshot> s;
    if (!(lastKeyCut && i + 1 == groups.size())) s = ReadSnapshot(groups[i]);
    if (s) {
      snapshots.push_back(std::move(*s));
      if (snapshots.size() >= 2 * JournalSnapshotLimit) keepNewest();
    } else {
      ++left;
    }
  }
  if (trimmed || snapshots.size() > JournalSnapshotLimit) keepNewest();
  // The groups are numbered from 1: those after the last one read were cut
  // off whole.
  if (written) {
    const std::size_t last = groups.empty() ? 0 : GroupNumber(groups.back()).value_or(groups.size());
    if (last < *written) left += *written - last;
  } else if (!file.Entries("").empty()) {
    ++left;  // cut inside the count: at least one step is lost
  }
  if (damaged != nullptr) *damaged = left;
  return snapshots;
}

std::filesystem::path UndoJournalPath() { return core::AccountFolder / "undo.txt"; }
std::filesystem::path RedoJournalPath() { return core::AccountFolder / "redo.txt"; }

void LoadUndoJournal() { Load(UndoList, UndoJournalPath(), "undo"); }
void LoadRedoJournal() { Load(RedoList, RedoJournalPath(), "redo"); }
bool WriteUndoJournal() { return Write(UndoList, UndoJournalPath(), "undo"); }
bool WriteRedoJournal() { return Write(RedoList, RedoJournalPath(), "redo"); }

}  // namespace writing
