/*
 * Keeps numbered copies of report texts on disk and reads them back for a restore.
 * WriteLocalBackup turns a pending change into ini-style text and shifts the older copies up to
 * free "000". Two readers scan the same folders: ListItemBackups fills ItemBackupList for one
 * subject of the current student, and BuildLocalBackupsTree makes rows for every report and
 * student folder. The tree's copy rows carry indexes into LocalBackupEntryList, which
 * ChooseBackupToRestore looks up again, so an index holds good until the next build clears that
 * list.
 */
#include "files/local_backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "core/prefs_file.h"
#include "core/server_value.h"
#include "core/text_util.h"

namespace core {
namespace fs = std::filesystem;

namespace {

// Padded with zeros to three digits, so that sorting the extensions as text also sorts them by
// number: 7 gives "007", which comes before "010".
std::string CopyNumber(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", n);
  return text;
}

fs::path CopyPath(const fs::path& folder, std::int32_t subject, int n) {
  return folder / (std::to_string(subject) + "." + CopyNumber(n));
}

// A whole decimal number, as folder and file names of the copies are.
std::optional<std::int32_t> NameNumber(std::string_view name) {
  std::int32_t n = 0;
  // The whole name must be used up: "12" gives 12, while "12a" stops at the "a" and gives nothing,
  // as does a number too large for 32 bits.
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (name.empty() || error != std::errc() || end != name.data() + name.size()) return std::nullopt;
  return n;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The character goes through unsigned char because tolower is undefined for negative values,
  // which bytes above 127 can be as plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The file's modification time as a local date value, and its size.
struct FileFacts {
  DateValue date = 0;
  std::uintmax_t size = 0;
};

FileFacts FactsOf(const fs::path& path) {
  FileFacts facts;
  struct stat st {};
  // A file that cannot be examined keeps date 0 and size 0; the callers still list it.
  if (::stat(path.c_str(), &st) != 0) return facts;
  std::tm local{};
  time_t t = st.st_mtime;
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  facts.date = MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
  facts.size = static_cast<std::uintmax_t>(st.st_size);
  return facts;
}

std::vector<fs::path> SubFolders(const fs::path& folder) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec)) folders.push_back(it->path());
  }
  // Directory iteration has no set order. The paths sort as text, so folder "10" comes before
  // folder "9".
  std::sort(folders.begin(), folders.end());
  return folders;
}

// A copy that does not load counts as different, so a new one is made. Text and grade are compared
// in encoded form, the assessment text decoded; one that does not decode equals nothing and so
// differs too. The word count is not compared.
bool SameAsNewestCopy(const fs::path& newest, const PendingSaveRecord& change) {
  PrefsFile::Status status;
  PrefsFile copy = PrefsFile::Load(newest, &status);
  if (status != PrefsFile::Status::kLoaded) return false;
  return copy.Text("", "text") == EncodeServerValue(change.text) &&
         copy.Text("", "grade") == EncodeServerValue(change.grade) &&
         copy.Number("", "state") == change.state &&
         copy.Number("", "assessment") == change.assessment &&
         copy.Number("", "scaler") == change.scaler &&
         TryDecodeServerValue(copy.Text("", "assesstext")) == change.assesstext;
}

std::string CopyText(const PendingSaveRecord& change) {
  PrefsFile copy;
  copy.SetNumber("", "id", change.id);
  copy.SetNumber("", "report", change.report);
  copy.SetNumber("", "student", change.student);
  copy.SetNumber("", "subject", change.subject);
  copy.SetNumber("", "state", change.state);
  copy.SetNumber("", "assessment", change.assessment);
  copy.SetText("", "assesstext", EncodeServerValue(change.assesstext));
  copy.SetNumber("", "words", change.words);
  copy.SetText("", "text", EncodeServerValue(change.text));
  copy.SetText("", "grade", EncodeServerValue(change.grade));
  copy.SetNumber("", "scaler", change.scaler);
  return copy.Serialise();
}

// Returns false so that a caller can report and fail in one statement. It reads LastFileError, so
// it has to come right after the file call that failed.
bool ReportBackupFailure() {
  ReportFileFailure("A local restore copy of a report text could not be made. " + LastFileError());
  return false;
}

}  // namespace

bool WriteLocalBackup(const PendingSaveRecord& change) {
  const fs::path folder =
      BackupsFolder / std::to_string(change.report) / std::to_string(change.student);
  std::error_code ec;
  CreatePrivateFolder(folder);
  const fs::path newest = CopyPath(folder, change.subject, 0);
  // An unchanged text counts as success and takes no number, so repeated saves do not push older
  // versions out.
  if (SameAsNewestCopy(newest, change)) return true;

  // The new copy is on disk before any old one moves.
  auto temporary = WriteTemporaryBeside(newest, CopyText(change));
  if (!temporary) return ReportBackupFailure();
  // With 21 copies this removes "020", the place that "019" moves into next.
  fs::remove(CopyPath(folder, change.subject, LocalBackupCopies - 1), ec);
  // Runs from the highest number down, 19 to 20 first and 0 to 1 last, so each target is already
  // vacated. Counting up would rename "000" over "001" before that one had moved.
  for (int n = LocalBackupCopies - 2; n >= 0; --n) {
    const fs::path from = CopyPath(folder, change.subject, n);
    // Gaps in the numbering are normal, as while fewer than 21 copies exist.
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, CopyPath(folder, change.subject, n + 1), ec);
    if (ec) {
      DiscardTemporary(*temporary);
      ReportFileFailure("A local restore copy of a report text could not be made. " + ec.message());
      return false;
    }
  }
  if (!ReplaceWithTemporary(*temporary, newest)) return ReportBackupFailure();
  return true;
}

void ListItemBackups(std::int32_t subject_id) {
  // Cleared before the folder is read, so a student without a folder leaves an empty list and not
  // the previous subject's copies.
  ItemBackupList.clear();
  const fs::path folder =
      BackupsFolder / std::to_string(CurrentReportId) / std::to_string(CurrentStudentId);
  // The dot belongs to the prefix: subject 1 looks for "1." and so does not pick up "12.000".
  const std::string prefix = std::to_string(subject_id) + ".";
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || !it->is_regular_file(ec)) continue;
    std::size_t dot = name.rfind('.');
    std::string extension = name.substr(dot + 1);
    // An empty optional never equals the id, so a name such as "5.x.000", whose part before the
    // last dot is "5.x", is passed over.
    if (extension.empty() || NameNumber(name.substr(0, dot)) != subject_id) continue;
    ItemBackupList.push_back({FactsOf(it->path()).date, extension, folder / name});
  }
  std::sort(ItemBackupList.begin(), ItemBackupList.end(),
            [](const ItemBackupRecord& a, const ItemBackupRecord& b) { return a.extension < b.extension; });
}

std::vector<LocalBackupTreeRow> BuildLocalBackupsTree() {
  std::vector<LocalBackupTreeRow> rows;
  LocalBackupEntryList.clear();
  for (const fs::path& report_folder : SubFolders(BackupsFolder)) {
    const std::string report_name = report_folder.filename().string();
    std::string text = report_name;
    // The folder name stays as the row's text when it is no number or no loaded report has that
    // id.
    if (auto id = NameNumber(report_name)) {
      if (auto* report = ReportList.FindKeep([&](const ReportRecord& r) { return r.id == *id; })) {
        text = report->name;
      }
    }
    rows.push_back({0, text, 0, 160, 0, -1});

    for (const fs::path& student_folder : SubFolders(report_folder)) {
      const std::string student_name = student_folder.filename().string();
      text = student_name;
      if (auto id = NameNumber(student_name)) {
        if (auto* s = StudentList.FindKeep([&](const StudentRecord& r) { return r.id == *id; })) {
          text = FormatFullName(s->knownas, s->surname, Settings.StudentSortMode);
          if (!s->upn.empty()) text += " (" + s->upn + ")";
        }
      }
      rows.push_back({1, text, 0, 160, 0, -1});

      // "file name|age (size)", sorted without regard to case.
      std::vector<std::string> files;
      std::error_code ec;
      for (auto it = fs::directory_iterator(student_folder, ec);
           !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!it->is_regular_file(ec) || IsTemporaryFileName(name)) continue;
        FileFacts facts = FactsOf(it->path());
        // Name and shown text travel in one string, so one sort keeps them together; the loop
        // below splits them at the first bar.
        files.push_back(name + "|" + RelativeTimeText(facts.date) + " (" +
                        FormatByteSize(static_cast<double>(facts.size)) + ")");
      }
      std::sort(files.begin(), files.end(),
                [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });

      std::string previous_subject;
      bool first = true;
      for (const std::string& file : files) {
        const std::size_t bar = file.find('|');
        const std::string file_name = file.substr(0, bar);
        const std::string subject_part = file_name.substr(0, file_name.find('.'));
        // The sort puts a subject's files side by side, so a heading row is due whenever the part
        // before the dot changes: "12.000", "12.001", "5.000" give two headings. The flag lets the
        // first file open a heading even if that part is empty.
        if (first || subject_part != previous_subject) {
          std::string subject_text = subject_part;
          if (auto id = NameNumber(subject_part)) {
            if (auto* s = SubjectList.FindKeep([&](const SubjectRecord& r) { return r.id == *id; })) {
              subject_text = s->name;
              if (!s->bank.empty() && Lower(s->bank) != Lower(s->name)) {
                subject_text += " (" + s->bank + ")";
              }
            }
          }
          rows.push_back({2, subject_text, 32, 48, 112, -1});
          previous_subject = subject_part;
          first = false;
        }
        LocalBackupEntryList.push_back(report_name + "|" + student_name + "|" + subject_part + "|" +
                                       (student_folder / file_name).string());
        // The entry was pushed just before, so its index is the size less one.
        rows.push_back({3, file.substr(bar + 1), 0, 0, 0,
                        static_cast<std::int32_t>(LocalBackupEntryList.size() - 1)});
      }
    }
  }
  return rows;
}

BackupRestoreChoice ChooseBackupToRestore(std::optional<std::int32_t> item_data) {
  BackupRestoreChoice choice;
  if (!item_data) {
    choice.warning = "You must first select an item to restore.";
    return choice;
  }
  // The negative test comes before the cast, which would turn -1 into a huge index. Heading rows
  // carry -1 and end here.
  if (*item_data < 0 || static_cast<std::size_t>(*item_data) >= LocalBackupEntryList.size()) {
    choice.warning = "Select an actual date to restore.";
    return choice;
  }
  // report folder | student folder | subject | path (the path may hold "|").
  const std::string& entry = LocalBackupEntryList[static_cast<std::size_t>(*item_data)];
  // For "7|42|3|/b/3.000" the bars are at 1, 4 and 6, which gives report "7", student "42",
  // subject "3" and the path from position 7 on.
  std::size_t a = entry.find('|');
  std::size_t b = entry.find('|', a + 1);
  std::size_t c = entry.find('|', b + 1);
  if (c == std::string::npos) {
    choice.warning = "Select an actual date to restore.";
    return choice;
  }
  // The tree shows every report period and student, but a copy goes back into the open report, so
  // both ids must match the current ones. A folder name that is no number never matches.
  if (NameNumber(entry.substr(0, a)) != CurrentReportId) {
    choice.warning = "You can only restore from the main report period (not from past reports).";
    return choice;
  }
  if (NameNumber(entry.substr(a + 1, b - a - 1)) != CurrentStudentId) {
    choice.warning = "You can only restore from the current [student].";
    return choice;
  }
  choice.copy = ReadLocalBackupCopy(entry.substr(c + 1));
  if (!choice.copy) {
    choice.warning = "Unable to load backup.  File corrupted?";
    return choice;
  }
  // The subject comes from the file's name, not from the "subject" value stored in it, and is 0
  // when that part is no number.
  choice.copy->subject_id = NameNumber(entry.substr(b + 1, c - b - 1)).value_or(0);
  return choice;
}

std::optional<LocalBackupCopy> ReadLocalBackupCopy(const std::filesystem::path& path) {
  PrefsFile::Status status;
  PrefsFile file = PrefsFile::Load(path, &status);
  auto text = TryDecodeServerValue(file.Text("", "text"));
  auto grade = TryDecodeServerValue(file.Text("", "grade"));
  auto assesstext = TryDecodeServerValue(file.Text("", "assesstext"));
  // One text that does not decode rejects the whole copy, so a restore never fills in part of a
  // report.
  if (status != PrefsFile::Status::kLoaded || !text || !grade || !assesstext) return std::nullopt;
  LocalBackupCopy copy;
  copy.text = std::move(*text);
  copy.grade = std::move(*grade);
  copy.assesstext = std::move(*assesstext);
  copy.state = file.Number("", "state");
  copy.assessment = file.Number("", "assessment");
  copy.words = file.Number("", "words");
  return copy;
}

}  // namespace core
