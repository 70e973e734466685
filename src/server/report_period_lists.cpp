/*
 * Keeps one report period's documents and paragraph statuses in memory in step with the server and
 * with JSON copies on disk. Each download function chooses between a request and the local copy
 * and hands the parsed JSON to a reader, which fills core::DocumentMap and core::ReportFormMap, or
 * core::ParagraphStatusList. The readers check that the list is there before they touch this
 * shared state, so nullopt means nothing was changed. A reply is written to disk only after its
 * reader accepted it. Documents also carry a sync stamp that decides whether the copy is still
 * current, while statuses go by force and the presence of a copy.
 */
#include "server/report_period_lists.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/student_array.h"
#include "server/list_downloads.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

// 1800, counted from the moment a status request begins, not from its answer.
constexpr core::DateValue kStatusRefreshSeconds = 30 * 60;

// A file that loads but lacks the array counts as no copy, so callers need to test only the
// optional.
std::optional<Json> LoadCopyWithArray(const std::filesystem::path& path, std::string_view member) {
  std::optional<Json> copy = LoadJsonFile(path);
  if (copy && FindListArray(*copy, member) == nullptr) copy.reset();
  return copy;
}

const core::ReportRecord* FindReport(std::int32_t reportId) {
  return core::ReportList.FindKeep([reportId](const core::ReportRecord& r) { return r.id == reportId; });
}

}  // namespace

// --- Readers -----------------------------------------------------------------------

namespace {

// The DocumentMap key of a document element: its "report_id" and
// "student_id"; nullopt when either is missing or empty.
std::optional<std::string> ElementKey(const Json& element) {
  if (!element.is_object()) return std::nullopt;
  const Json* report = FindMember(element, "report_id");
  const Json* student = FindMember(element, "student_id");
  // The texts are tested before they are turned into numbers, so an empty id never becomes part of
  // a key. A text such as "0" still passes here; ReadableDocument is the stricter test.
  if (report == nullptr || student == nullptr || ReplyText(*report).empty() || ReplyText(*student).empty()) {
    return std::nullopt;
  }
  return core::DocumentKey(ReplyInt32(*report), ReplyInt32(*student));
}

// A document element a whole list can hold: an object whose id, report
// period and student are each a whole number above 0.
bool ReadableDocument(const Json& element) {
  return element.is_object() && ReadRecordNumber(FindMember(element, "id")) &&
         ReadRecordNumber(FindMember(element, "report_id")) && ReadRecordNumber(FindMember(element, "student_id"));
}

}  // namespace

std::optional<std::int32_t> ReadDocumentList(const Json& root, std::set<std::string>* keys) {
  const Json* array = FindListArray(root, "documents");
  if (array == nullptr) return std::nullopt;
  std::int32_t count = 0;
  for (const Json& element : *array) {
    const std::optional<std::string> found = ElementKey(element);
    if (!found) continue;
    const std::string& key = *found;
    // The set, not the count, tells which entries the list names: two elements with one key count
    // twice but give one key and one map entry.
    if (keys != nullptr) keys->insert(key);
    // Creates the entry or reuses the one held, so a document already in memory takes the members
    // of this element.
    core::DocumentRecord& document = core::DocumentMap[key];
    ReadDocumentMembers(element, document);
    if (const Json* form = FindMember(element, "form_id")) {
      const std::int32_t formId = ReplyInt32(*form);
      // Form 0 stands for no form. A form already in the map is left alone, so many documents may
      // share one.
      if (formId != 0) core::ReportFormMap.try_emplace(std::to_string(formId), formId);
    }
    ++count;
  }
  return count;
}

std::optional<std::int32_t> ReadPeriodDocumentList(const Json& root, std::int32_t reportId) {
  const Json* array = FindListArray(root, "documents");
  // The whole array is tested first because ReadDocumentList writes to the map as it goes and
  // could not be undone halfway. An empty array passes, and then all documents of the period are
  // removed below.
  if (array == nullptr || !std::all_of(array->begin(), array->end(), ReadableDocument)) return std::nullopt;
  std::set<std::string> read;
  const std::optional<std::int32_t> count = ReadDocumentList(root, &read);
  if (!count) return count;
  const std::string prefix = std::to_string(reportId) + "_";
  // An entry belongs to the period when either its record or its key says so. The underscore in
  // the prefix matters: for period 12, "12_" matches "12_345" but not "123_45".
  std::erase_if(core::DocumentMap, [&](const auto& entry) {
    return (entry.second.report_id == reportId || entry.first.starts_with(prefix)) && !read.contains(entry.first);
  });
  return count;
}

std::optional<std::int32_t> ReadDocumentCopy(const Json& root, std::int32_t reportId) {
  const Json* array = FindListArray(root, "documents");
  if (array == nullptr) return std::nullopt;
  std::int32_t count = 0;
  for (const Json& element : *array) {
    const std::optional<std::string> key = ElementKey(element);
    if (!key) continue;
    // Counted before the map is asked, so the result is what the copy holds, not how many
    // documents were added.
    ++count;
    // Held already: read from the server in this run, or made or changed
    // since the copy was written.
    const auto [entry, added] = core::DocumentMap.try_emplace(*key);
    if (added) ReadDocumentMembers(element, entry->second);
  }
  const std::string prefix = std::to_string(reportId) + "_";
  // Goes through the map rather than the copy, because a document already held in memory may have
  // another form than its older element in the copy.
  for (const auto& [key, document] : core::DocumentMap) {
    if (document.form_id == 0 || !(document.report_id == reportId || key.starts_with(prefix))) continue;
    core::ReportFormMap.try_emplace(std::to_string(document.form_id), document.form_id);
  }
  return count;
}

std::optional<std::int32_t> ReadStatusList(const Json& root, std::int32_t reportId) {
  const Json* array = FindListArray(root, "stats");
  if (array == nullptr) return std::nullopt;
  // Built aside and moved into the shared list at the end. Room is reserved for the case that each
  // pending save needs a row of its own.
  std::vector<core::ParagraphStatusRecord> statuses;
  statuses.reserve(array->size() + core::PendingSaveList.size());
  for (const Json& element : *array) {
    if (element.is_object()) statuses.push_back(ReadStatusElement(element, reportId));
  }
  // Taken before the pending saves are merged, so rows added for them are not counted.
  const auto count = static_cast<std::int32_t>(statuses.size());

  // The paragraphs still waiting to be saved show as the server will hold them.
  for (const core::PendingSaveRecord& pending : core::PendingSaveList) {
    // Matched by student, subject and period, not by id, as the id is one of the values the
    // pending save replaces. With two pending saves for one paragraph, the later one finds the
    // same row and wins.
    auto found = std::find_if(statuses.begin(), statuses.end(), [&](const core::ParagraphStatusRecord& s) {
      return s.student_id == pending.student && s.subject_id == pending.subject && s.report_id == pending.report;
    });
    if (found == statuses.end()) {
      statuses.emplace_back();
      // Adding an element can invalidate the iterator, so it is taken anew from the end.
      found = statuses.end() - 1;
      found->report_id = pending.report;
      found->subject_id = pending.subject;
      found->student_id = pending.student;
    }
    found->id = pending.id;
    found->state_id = pending.state;
    found->words = pending.words;
    found->assessment_id = pending.assessment;
    found->assesstext = pending.assesstext;
  }
  // Stable, so the rows of one student keep the server's order, with rows added for pending saves
  // after them.
  std::stable_sort(statuses.begin(), statuses.end(),
                   [](const auto& a, const auto& b) { return a.student_id < b.student_id; });
  core::ParagraphStatusList.Clear();
  for (core::ParagraphStatusRecord& status : statuses) core::ParagraphStatusList.Add(std::move(status));
  core::ParagraphStatusList.SetCurrentIndex(std::nullopt);
  return count;
}

void RemovePeriodDocuments(std::int32_t reportId) {
  // The first pass goes by the record's own id, the second by the key, which also catches an entry
  // whose record does not carry the period's id.
  std::erase_if(core::DocumentMap, [reportId](const auto& entry) { return entry.second.report_id == reportId; });
  const std::string prefix = std::to_string(reportId) + "_";
  std::erase_if(core::DocumentMap, [&](const auto& entry) { return entry.first.starts_with(prefix); });
}

// --- Local copies ---------------------------------------------------------------------

std::filesystem::path DocumentsCopyPath(std::int32_t reportId) {
  if (reportId <= 0) return {};
  // Each period has its own folder, which must exist before the copy is saved; DownloadDocuments
  // creates it.
  return core::OfflineDataFolder / std::to_string(reportId) / "getdocuments.json";
}

std::filesystem::path StatusCopyPath(std::int32_t reportId) {
  if (reportId <= 0) return {};
  return core::DataFolder / ("getstatus-" + std::to_string(reportId) + ".json");
}

// --- Downloads ---------------------------------------------------------------------------

std::int32_t DownloadDocuments(std::string_view, std::string_view user, std::string_view password,
                               std::int32_t reportId, int statusBar, std::int32_t force) {
  const core::ReportRecord* report = FindReport(reportId);
  // A copy of the text, so the stamp written after the reply is the one known before the request
  // was sent. An unknown period gets an empty stamp.
  const std::string stamp = report != nullptr ? report->documents : std::string();
  const bool offline = core::OfflineMode.load() != 0;
  // Emptied ahead of every way out, so the forms of the period shown before do not linger when
  // this one has none or its download fails.
  core::ReportFormMap.clear();
  if (reportId <= 0 || (stamp.empty() && !offline)) {
    if (reportId > 0) RemovePeriodDocuments(reportId);
    core::LinkStudentsToDocuments();
    return 0;
  }
  const std::string key = std::to_string(reportId);
  const std::filesystem::path copyPath = DocumentsCopyPath(reportId);
  std::optional<Json> copy = LoadCopyWithArray(copyPath, "documents");
  // Without a copy the stamp is not asked at all. Offline, a stale copy is still read below, as
  // nothing newer can be had.
  const bool stale = !copy || IsSyncStampStale(force, key, stamp) != 0;

  std::optional<std::int32_t> count;
  if (stale && !offline) {
    const std::optional<Json> reply =
        RequestReplyObject("getdocuments", CredentialBody(user, password, RequestMembers{{"report", key}}),
                           statusBar, FailureDisplay::kShow);
    if (reply) {
      count = ReadPeriodDocumentList(*reply, reportId);
      if (!count) {
        LastServerError = std::string(kNotAnObjectText);
        ShowWarningMessage(kNotAnObjectText);
      } else {
        core::CreatePrivateFolder(copyPath.parent_path());
        // The stamp is written only once the copy is on disk. Otherwise it would vouch for a file
        // that is old or absent, and the next call would not ask the server again.
        if (SaveJsonCopy(copyPath, *reply)) WriteSyncStamp(key, stamp, core::ReportNameById(reportId));
      }
    }
  } else {
    if (statusBar != 0) SetStatusBarProgress(statusBar, 100);
    if (copy) {
      count = ReadDocumentCopy(*copy, reportId);
    } else {
      // Reached only offline: online, a missing copy makes the list stale and leads to the
      // request.
      ShowWarningMessage(kCannotOpenCopyText);
    }
  }
  if (count) NoteDocumentsCacheSaved(-1);
  core::LinkStudentsToDocuments();
  return count.value_or(0);
}

std::int32_t DownloadReportStatus(std::string_view user, std::string_view password, std::int32_t reportId,
                                  int statusBar, std::int32_t force) {
  if (reportId <= 0) return 0;
  const std::filesystem::path copyPath = StatusCopyPath(reportId);
  std::optional<Json> copy;
  if (force == 0) copy = LoadCopyWithArray(copyPath, "stats");
  const bool needed = force != 0 || !copy;

  std::optional<std::int32_t> count;
  if (needed && core::OfflineMode.load() == 0) {
    // Set before sending, so a request that fails also puts off the next refresh.
    NextStatusRefreshTime = core::NowDateValue() + kStatusRefreshSeconds;
    const RequestMembers leading{{"report", std::to_string(reportId)}};
    const std::optional<Json> reply = RequestReplyObject(
        "getstatus", CredentialBody(user, password, RequestMembers::object(), leading), statusBar,
        FailureDisplay::kShow);
    if (reply) {
      count = ReadStatusList(*reply, reportId);
      if (!count) {
        LastServerError = std::string(kNotAnObjectText);
        ShowWarningMessage(kNotAnObjectText);
      } else {
        // Saves the server's reply, not the merged list; the pending saves are merged afresh
        // whenever the copy is read.
        SaveJsonCopy(copyPath, *reply);
      }
    }
  } else {
    // A forced call skipped the copy above; offline it is loaded here after all.
    if (!copy) copy = LoadCopyWithArray(copyPath, "stats");
    if (copy) {
      if (statusBar != 0) SetStatusBarProgress(statusBar, 100);
      count = ReadStatusList(*copy, reportId);
    }
  }
  return count.value_or(0);
}

}  // namespace server
