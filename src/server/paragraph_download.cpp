#include "server/paragraph_download.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/json_values.h"
#include "core/prefs_file.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "files/offline_cache.h"
#include "server/documents_ahead.h"
#include "server/list_hooks.h"
#include "server/list_readers.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

namespace fs = std::filesystem;
using Ordered = nlohmann::ordered_json;

// Waits for a reply fetched ahead as for a request of its own. True when
// it is the reply to use: it arrived, or the teacher cancelled the wait (the
// request then ends as a cancelled one does). A request that failed on its
// own is sent again in its turn, so that what the teacher is told is what
// asking now gives.
bool UseFetchedAhead(DocumentFetchedAhead& ahead, int statusBar) {
  if (!ahead.block) return false;
  bool cancelled = false;
  if (ahead.block->Done.load() == 0) {
    RequestAbortFlag.store(core::RunExitClicked.load());
    EnableWaitCancel();
    WaitForRequest(*ahead.block, [statusBar](int value) {
      if (statusBar != 0) SetStatusBarProgress(statusBar, value);
    });
    cancelled = RequestAbortFlag.load() != 0;
  } else {
    AwaitRequest(*ahead.block);
  }
  const ServerRequestBlock& block = *ahead.block;
  const bool answered = block.Error.empty() && !block.Reply.empty() && block.Reply != "*";
  return answered || cancelled;
}

// An offline paragraph file larger than this is no file of ours.
constexpr std::uintmax_t kLargestParagraphFile = 8u * 1024 * 1024;

// A value of the ordered reply as the readers' JSON value (scalars copied,
// arrays and objects through their text, which the readers only name).
Json AsJson(const Ordered& value) {
  switch (value.type()) {
    case Ordered::value_t::null: return nullptr;
    case Ordered::value_t::string: return value.get_ref<const std::string&>();
    case Ordered::value_t::boolean: return value.get<bool>();
    case Ordered::value_t::number_integer: return value.get<std::int64_t>();
    case Ordered::value_t::number_unsigned: return value.get<std::uint64_t>();
    case Ordered::value_t::number_float: return value.get<double>();
    default: return Json::parse(value.dump(), nullptr, false);
  }
}

std::int32_t Number(const Ordered& value) { return ReplyInt32(AsJson(value)); }
std::string Text(const Ordered& value) { return ReplyText(AsJson(value)); }

std::string StripMarkers(std::string_view text) {
  const auto& strip = ListHooks().stripReviewMarkers;
  return strip ? strip(text) : std::string(text);
}

// The member of an ordered object found by its key in lower case.
const Ordered* Member(const Ordered& object, std::string_view lowerKey) {
  const Ordered* found = nullptr;
  for (const auto& [key, value] : object.items()) {
    if (core::ToLowerText(key) == lowerKey) found = &value;
  }
  return found;
}

// Applies the members of one reply paragraph to its record, in the reply's
// order: a body is filled with the name of the subject read so far.
void ApplyParagraphMembers(const Ordered& element, core::ParagraphRecord& p) {
  for (const auto& [name, value] : element.items()) {
    const std::string key = core::ToLowerText(name);
    if (key == "report_id") p.report_id = Number(value);
    else if (key == "student_id") p.student_id = Number(value);
    else if (key == "subject_id") p.subject_id = Number(value);
    else if (key == "document_id") p.document_id = Number(value);
    else if (key == "checksum") p.checksum = Number(value);
    else if (key == "state_id") p.state_id = Number(value);
    else if (key == "assessment_id") p.assessment_id = Number(value);
    else if (key == "words") p.words = Number(value);
    else if (key == "user_id") p.user_id = Number(value);
    else if (key == "body") {
      p.enciphered = Text(value).starts_with('~');
      p.original = StripMarkers(core::DecodeServerValue(Text(value)));
      // The subject's name as a report shows it, without the mark that
      // the lists give the school's own subjects.
      p.body = core::FillSubjectPlaceholder(p.original, core::SubjectNameByIdMarkOptional(p.subject_id, true));
    } else if (key == "grade") {
      p.ograde = p.grade = core::DecodeServerValue(Text(value));
    } else if (key == "assesstext") {
      p.assesstext = core::DecodeServerValue(Text(value));
    } else if (key == "created_on") p.created_on = Text(value);
    else if (key == "updated_on") p.updated_on = Text(value);
    else if (key == "locked") p.locked = Text(value);
    else if (key == "scaler") p.scaler = p.oscaler = Number(value);
  }
  p.cached = 0;
}

// The server's status of the paragraph's subject takes its values.
void UpdateStatus(const core::ParagraphRecord& p) {
  core::ParagraphStatusRecord* status = core::ParagraphStatusList.FindKeep([&p](const core::ParagraphStatusRecord& s) {
    return s.report_id == p.report_id && s.student_id == p.student_id && s.subject_id == p.subject_id;
  });
  if (status == nullptr) return;
  status->state_id = p.state_id;
  status->assessment_id = p.assessment_id;
  status->assesstext = p.assesstext;
  status->words = p.words;
}

void ReadDocumentObject(const Ordered& object) {
  const Ordered* report = Member(object, "report_id");
  const Ordered* student = Member(object, "student_id");
  if (report == nullptr || student == nullptr) return;
  const std::string reportText = Text(*report);
  const std::string studentText = Text(*student);
  if (reportText.empty() || studentText.empty()) return;
  core::DocumentRecord& document = core::DocumentMap[reportText + "_" + studentText];
  const Json members = AsJson(object);
  ReadDocumentMembers(members, document);
  if (const Json* year = FindMember(members, "year_id")) document.year = ReplyInt32(*year);
}

// The id a file name stands for ("123.txt"); nullopt unless it is a whole
// number above 0.
std::optional<std::int64_t> ParagraphFileId(const fs::path& file) {
  const std::string name = file.filename().string();
  if (name.size() <= 4) return std::nullopt;
  const std::string_view digits(name.data(), name.size() - 4);
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (error != std::errc() || end != digits.data() + digits.size() || id <= 0) return std::nullopt;
  return id;
}

void ReadParagraphFile(const core::PrefsFile& file, core::ParagraphRecord& p) {
  const auto number = [&file](std::string_view key) { return file.Number("", key, 0); };
  const auto decoded = [&file](std::string_view key) { return core::DecodeServerValue(file.Text("", key)); };
  p.report_id = number("Report");
  p.document_id = number("Document");
  p.student_id = number("Student");
  p.subject_id = number("Subject");
  p.state_id = number("State");
  p.assessment_id = number("Assessment");
  p.words = number("Words");
  p.user_id = number("User");
  p.scaler = number("Scaler");
  p.oscaler = number("OScaler");
  p.assesstext = decoded("Assesstext");
  p.body = decoded("Body");
  p.grade = decoded("Grade");
  p.original = decoded("Original");
  p.ograde = decoded("OGrade");
  p.created_on = file.Text("", "Created");
  p.updated_on = file.Text("", "Updated");
  p.locked = file.Text("", "Locked");
  const std::optional<std::string> checksum = file.Value("", "Checksum");
  p.checksum = checksum ? core::ReadWholeNumber(*checksum) : core::TextChecksum(p.original);
  p.cached = 1;
}

// A paragraph or document a whole answer can hold: an object whose id,
// report period and student are each a whole number above 0.
bool ReadableRecord(const Ordered& element) {
  if (!element.is_object()) return false;
  for (const std::string_view member : {"id", "report_id", "student_id"}) {
    const Ordered* value = Member(element, member);
    if (value == nullptr) return false;
    const Json number = AsJson(*value);
    if (!ReadRecordNumber(&number)) return false;
  }
  return true;
}

// Why a reply of texts cannot be taken as the whole answer, judged before
// anything of it is read; empty when it can. A reply without the list or
// the document asked for, or with a paragraph or document the reader
// cannot read whole, is a failed download: reading only what can be read
// and taking out what it lacks would take out texts the server holds.
std::string NotWhole(const Ordered& root, bool withList, bool withDocument) {
  bool list = false;
  bool document = false;
  bool readable = true;
  for (const auto& [name, value] : root.items()) {
    const std::string key = core::ToLowerText(name);
    if (key == "paragraphs" && value.is_array()) {
      list = true;
      for (const Ordered& element : value) readable = readable && ReadableRecord(element);
    } else if (key == "document" && withDocument) {
      document = true;
      readable = readable && ReadableRecord(value);
    }
  }
  if ((withList && !list) || (withDocument && !document) || !readable) return std::string(kNotAnObjectText);
  return {};
}

// A queued change of the paragraph (by its id, or by its student and
// subject) not yet confirmed.
bool ChangeWaits(std::int32_t id, const core::ParagraphRecord& p) {
  return core::PendingSaveList.FindKeep([&](const core::PendingSaveRecord& pending) {
    if (pending.invalid != 0 || pending.status == 2) return false;
    return pending.id == id || (pending.report == p.report_id && pending.student == p.student_id &&
                                pending.subject == p.subject_id);
  }) != nullptr;
}

// Takes out of ParagraphMap, with their offline files, the paragraphs a
// whole list of the server covers (covers(report, student)) and lacks (not
// in ids): the server no longer holds them. One with a change still
// waiting to be saved stays, with its offline file, and the change goes at
// the next save as a new text (ParagraphsNoLongerListed). The ids listed
// leave that set.
template <class Covers>
void DropParagraphsNotIn(const std::set<std::string>& ids, Covers covers) {
  for (const std::string& key : ids) ParagraphsNoLongerListed.erase(core::ReadWholeNumber(key));
  // A queued change of a paragraph the list lacks, held here or not (a
  // change of an earlier run, read from the stack).
  for (const core::PendingSaveRecord& pending : core::PendingSaveList) {
    if (pending.invalid != 0 || pending.status == 2 || pending.id == 0) continue;
    if (covers(pending.report, pending.student) && !ids.contains(std::to_string(pending.id)))
      ParagraphsNoLongerListed.insert(pending.id);
  }
  std::vector<std::pair<std::string, fs::path>> gone;
  for (const auto& [key, p] : std::as_const(core::ParagraphMap)) {
    if (!covers(p.report_id, p.student_id) || ids.contains(key)) continue;
    const std::int32_t id = core::ReadWholeNumber(key);
    if (ChangeWaits(id, p)) continue;
    gone.emplace_back(key, core::OfflineDataFolder / std::to_string(p.report_id) / std::to_string(p.student_id) /
                               (key + ".txt"));
  }
  if (gone.empty()) return;
  core::FinishOfflineCopies();
  for (const auto& [key, file] : gone) {
    core::ParagraphMap.erase(key);
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

// Deletes a student's offline files of paragraphs that a whole list of the
// student's texts lacks (not in ids), memory does not hold, and no queued
// change holds by its id: files of an earlier run, such as a paragraph that
// a new text replaced before the run ended. Held paragraphs follow
// DropParagraphsNotIn.
void DropOfflineFilesNotIn(const std::set<std::string>& ids, std::int32_t report, std::int32_t student) {
  // The copies still on their way are all of texts memory holds, which stay;
  // they are waited for only when a file is to go, so that opening a report
  // does not wait for the disk.
  std::error_code ec;
  const fs::path folder = core::OfflineDataFolder / std::to_string(report) / std::to_string(student);
  if (report <= 0 || student <= 0 || !fs::is_directory(folder, ec)) return;
  std::vector<fs::path> gone;
  for (const fs::directory_entry& file : fs::directory_iterator(folder, ec)) {
    std::error_code fileError;
    if (!file.is_regular_file(fileError) || file.path().extension() != ".txt") continue;
    const std::optional<std::int64_t> id = ParagraphFileId(file.path());
    if (!id) continue;
    const std::string key = std::to_string(*id);
    if (ids.contains(key) || core::ParagraphMap.contains(key)) continue;
    const bool waits = core::PendingSaveList.FindKeep([&](const core::PendingSaveRecord& pending) {
      return pending.invalid == 0 && pending.status != 2 && pending.id == *id;
    }) != nullptr;
    if (!waits) gone.push_back(file.path());
  }
  if (gone.empty()) return;
  core::FinishOfflineCopies();
  for (const fs::path& file : gone) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

}  // namespace

ParagraphReplyRead ReadParagraphReply(std::string_view replyText, bool stampDocuments) {
  return ReadParsedParagraphReply(core::ParseOrderedJsonText(replyText), stampDocuments);
}

ParagraphReplyRead ReadParsedParagraphReply(const Ordered& root, bool stampDocuments) {
  ParagraphReplyRead result;
  if (root.is_discarded() || !root.is_object()) return result;
  result.object = true;
  for (const auto& [name, value] : root.items()) {
    const std::string key = core::ToLowerText(name);
    if (key == "paragraphs" && value.is_array()) {
      result.list = true;
      std::string lastDocumentKey;
      for (const Ordered& element : value) {
        if (!element.is_object()) continue;
        const Ordered* id = Member(element, "id");
        if (id == nullptr) continue;
        const std::string idText = Text(*id);
        if (idText.empty()) continue;
        result.ids.insert(idText);
        const bool held = core::ParagraphMap.contains(idText);
        core::ParagraphRecord& paragraph = core::ParagraphMap[idText];
        // A text held with a change still waiting to be saved keeps the
        // teacher's words: its save meets the server's newer text as an
        // edit conflict.
        if (!held || !ChangeWaits(core::ReadWholeNumber(idText), paragraph)) {
          ApplyParagraphMembers(element, paragraph);
          UpdateStatus(paragraph);
        }
        ++result.paragraphs;
        if (!stampDocuments) continue;
        const std::string documentKey = core::DocumentKey(paragraph.report_id, paragraph.student_id);
        if (documentKey == lastDocumentKey) continue;
        lastDocumentKey = documentKey;
        if (const auto document = core::DocumentMap.find(documentKey); document != core::DocumentMap.end()) {
          document->second.downloadStamp = core::NowDateValue();
        }
      }
    } else if (key == "document" && value.is_object() && !stampDocuments) {
      ReadDocumentObject(value);
    }
  }
  return result;
}

std::int32_t ReadOfflineParagraphFiles(std::int32_t reportId) {
  core::FinishOfflineCopies();
  std::error_code ec;
  const fs::path folder = core::OfflineDataFolder / std::to_string(reportId);
  if (reportId <= 0 || !fs::is_directory(folder, ec)) return 0;
  std::int32_t count = 0;
  for (const fs::directory_entry& student : fs::directory_iterator(folder, ec)) {
    std::error_code entryError;
    if (!student.is_directory(entryError)) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(student.path(), entryError)) {
      std::error_code fileError;
      if (!file.is_regular_file(fileError) || file.path().extension() != ".txt") continue;
      const std::uintmax_t size = file.file_size(fileError);
      if (fileError || size == 0 || size > kLargestParagraphFile) continue;
      const std::optional<std::int64_t> id = ParagraphFileId(file.path());
      if (!id) continue;
      const std::string key = std::to_string(*id);
      if (core::ParagraphMap.contains(key)) continue;
      core::PrefsFile::Status status = core::PrefsFile::Status::kMissing;
      const core::PrefsFile contents = core::PrefsFile::Load(file.path(), &status);
      if (status != core::PrefsFile::Status::kLoaded) continue;
      ReadParagraphFile(contents, core::ParagraphMap[key]);
      ++count;
    }
  }
  return count;
}

std::int32_t DownloadDocument(std::string_view user, std::string_view password, std::int32_t idsOnly,
                              std::int32_t documentId, std::int32_t studentId, std::int32_t formId,
                              std::int32_t reportId, std::int32_t layoutId, std::int32_t yearId, int statusBar) {
  std::int32_t count = 0;
  if (core::OfflineMode.load() == 0) {
    LastServerError.clear();
    ServerRequestBlock asked;
    asked.Command = "downloaddocument";
    asked.Body = DocumentRequestBody(user, password,
                                     DocumentRequest{idsOnly, documentId, studentId, formId, reportId, layoutId, yearId});
    DocumentFetchedAhead ahead = TakeDocumentFetchedAhead(asked.Body);
    bool ran = true;
    if (!UseFetchedAhead(ahead, statusBar)) {
      ahead = {};
      ran = RunRequestAndWait(asked, kGeneralChannel, statusBar);
    }
    const ServerRequestBlock& block = ahead.block ? *ahead.block : asked;
    if (!ran) {
      LastServerError = std::string(kThreadFailedText) + std::string(kOfflineNotice);
      core::ServerUnreachable.store(1);
    } else {
      // Read once, in the reply's order.
      const OrderedServerReply reply = ReadOrderedServerReply(block);
      switch (reply.state) {
        case ReplyState::kTransportError:
        case ReplyState::kNoReply:
          LastServerError = reply.failure + std::string(kOfflineNotice);
          core::ServerUnreachable.store(1);
          break;
        case ReplyState::kNotJson:
        case ReplyState::kNotObject:
          LastServerError = reply.failure;
          break;
        case ReplyState::kObject: {
          // A refusal reads nothing and leaves its reason, so that the last
          // known texts are read from the offline files instead.
          std::string refusal;
          if (!ReplyStatusOk(reply.document, &refusal) && !refusal.empty()) {
            LastServerError = refusal;
          } else {
            // With ids only the reply may leave the paragraphs out.
            LastServerError = NotWhole(reply.document, idsOnly == 0, true);
          }
          if (LastServerError.empty()) {
            const ParagraphReplyRead read = ReadParsedParagraphReply(reply.document, false);
            count = read.paragraphs;
            if (idsOnly == 0) {
              DropParagraphsNotIn(read.ids, [reportId, studentId](std::int32_t report, std::int32_t student) {
                return report == reportId && student == studentId;
              });
              DropOfflineFilesNotIn(read.ids, reportId, studentId);
            }
          }
          break;
        }
      }
    }
  }
  if (!LastServerError.empty() || core::OfflineMode.load() != 0) {
    ReadOfflineParagraphFiles(core::CurrentReportId);
  } else {
    core::SaveOfflineParagraphCache();
  }
  return count;
}

std::int32_t DownloadParagraphs(std::string_view user, std::string_view password, std::int32_t reportId,
                                int statusBar) {
  std::int32_t count = 0;
  LastServerError.clear();
  if (core::OfflineMode.load() == 0) {
    ServerRequestBlock block;
    block.Command = "getparagraphs";
    block.Body = RequestBodyText(CredentialBody(user, password, RequestMembers{{"report", NumberText(reportId)}}));
    if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
      LastServerError = std::string(kThreadFailedText);
    } else {
      const OrderedServerReply reply = ReadOrderedServerReply(block);
      if (reply.state != ReplyState::kObject) {
        LastServerError = reply.failure;
      } else {
        std::string refusal;
        if (!ReplyStatusOk(reply.document, &refusal) && !refusal.empty()) {
          LastServerError = refusal;
        } else {
          LastServerError = NotWhole(reply.document, true, false);
        }
        if (LastServerError.empty()) {
          const ParagraphReplyRead read = ReadParsedParagraphReply(reply.document, true);
          count = read.paragraphs;
          DropParagraphsNotIn(read.ids, [reportId](std::int32_t report, std::int32_t) { return report == reportId; });
        }
      }
    }
  }
  core::SaveOfflineParagraphCache(statusBar);
  return count;
}

}  // namespace server
