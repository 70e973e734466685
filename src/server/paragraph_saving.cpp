#include "server/paragraph_saving.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/checksum.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/server_value.h"
#include "core/student_array.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "files/offline_cache.h"
#include "files/local_backups.h"
#include "files/pending_saves.h"
#include "kit/local_restore_window.h"
#include "kit/save_list_window.h"
#include "platform/status_bar.h"
#include "server/list_hooks.h"
#include "server/paragraph_download.h"
#include "server/request.h"
#include "server/server_globals.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

constexpr int kMainStatusBar = 0;
constexpr int kCountField = 2;

constexpr std::string_view kUnexpectedReply =
    "Unexpected reply from Quennet.\x1b"
    "Do you want to carry on trying to send data to Quennet?";
constexpr std::string_view kUndecodableReply = "Unable to decode reply from Quennet.";
// The server's reason when a paragraph id is unknown to it.
constexpr std::string_view kNotFound = "could not be found";

std::string Number(std::int32_t value) { return std::to_string(value); }

core::ParagraphRecord* FindParagraph(std::int32_t id) {
  if (id == 0) return nullptr;
  const auto found = core::ParagraphMap.find(Number(id));
  return found == core::ParagraphMap.end() ? nullptr : &found->second;
}

// The paragraph of a student's subject in a report period, by its place.
core::ParagraphRecord* FindParagraphOf(std::int32_t report, std::int32_t student, std::int32_t subject,
                                       std::int32_t* id) {
  for (const core::ParagraphTable::Entry* entry : core::ParagraphMap.OfStudent(report, student)) {
    if (entry->second.subject_id != subject) continue;
    if (id != nullptr) *id = core::ReadWholeNumber(entry->first);
    // Found again by key: the caller may change it.
    return &core::ParagraphMap.find(entry->first)->second;
  }
  return nullptr;
}

// The status entry of a paragraph takes an entry's state, words and
// assessment; a new status entry is added when there is none.
void UpdateParagraphStatus(const core::PendingSaveRecord& entry) {
  for (core::ParagraphStatusRecord& status : core::ParagraphStatusList) {
    if (status.student_id == entry.student && status.subject_id == entry.subject &&
        status.report_id == entry.report) {
      status.state_id = entry.state;
      status.words = entry.words;
      status.assessment_id = entry.assessment;
      status.assesstext = entry.assesstext;
      return;
    }
  }
  core::ParagraphStatusRecord status;
  status.id = entry.id;
  status.report_id = entry.report;
  status.student_id = entry.student;
  status.subject_id = entry.subject;
  status.state_id = entry.state;
  status.words = entry.words;
  status.assessment_id = entry.assessment;
  status.assesstext = entry.assesstext;
  core::ParagraphStatusList.Add(std::move(status));
}

// A paragraph in memory takes an entry's values, with `text` as its text.
void TakeEntryValues(core::ParagraphRecord& record, const core::PendingSaveRecord& entry, const std::string& text) {
  record.state_id = entry.state;
  record.assessment_id = entry.assessment;
  record.assesstext = entry.assesstext;
  record.words = entry.words;
  record.body = text;
  record.grade = entry.grade;
  record.scaler = entry.scaler;
  record.cached = 0;
}

// The server now holds `text` for the entry's paragraph, written by `user`.
void ApplyServerCopy(const core::PendingSaveRecord& entry, const std::string& text, std::int32_t checksum,
                     std::int32_t user) {
  core::ParagraphRecord* record = FindParagraph(entry.id);
  if (record == nullptr && entry.id != 0) record = &core::ParagraphMap[Number(entry.id)];
  if (record == nullptr) record = FindParagraphOf(entry.report, entry.student, entry.subject, nullptr);
  if (record != nullptr) {
    TakeEntryValues(*record, entry, text);
    record->report_id = entry.report;
    record->student_id = entry.student;
    record->subject_id = entry.subject;
    record->document_id = entry.document;
    record->original = text;
    record->ograde = entry.grade;
    record->checksum = checksum;
    record->oscaler = entry.scaler;
    record->user_id = user;
  }
  UpdateParagraphStatus(entry);
  // Saved as a new text in place of a paragraph the server no longer held:
  // that paragraph goes, with its offline file.
  if (entry.replaces != 0 && entry.replaces != entry.id) {
    core::FinishOfflineCopies();
    std::error_code ignored;
    std::filesystem::remove(
        core::OfflineDataFolder / Number(entry.report) / Number(entry.student) / (Number(entry.replaces) + ".txt"),
        ignored);
    core::ParagraphMap.erase(Number(entry.replaces));
    ParagraphsNoLongerListed.erase(entry.replaces);
  }
}

bool OwnUnsent(const core::PendingSaveRecord& entry) {
  return entry.invalid == 0 && entry.user == core::CurrentUserId && (entry.status == 0 || entry.status == 1);
}

// The document id of an entry: from DocumentMap, else, for the current
// report period, asked of the server (ids only).
void FindEntryDocument(core::PendingSaveRecord& entry, std::string_view user, std::string_view password) {
  const std::string key = core::DocumentKey(entry.report, entry.student);
  if (auto found = core::DocumentMap.find(key); found != core::DocumentMap.end()) {
    entry.document = found->second.id;
    return;
  }
  if (entry.report != core::CurrentReportId) return;
  for (int i = 0; i < core::StudentArrayCount && i < core::StudentArraySize; ++i) {
    const core::StudentRecord& student = core::StudentArray[static_cast<std::size_t>(i)];
    if (student.id != entry.student) continue;
    DownloadDocument(user, password, 1, 0, entry.student, student.effectiveFormId, entry.report, student.layoutId,
                     student.year_id, kSavingStatusBar);
    if (auto found = core::DocumentMap.find(key); found != core::DocumentMap.end()) entry.document = found->second.id;
    return;
  }
}

void ShowEntryCount(std::size_t number, std::size_t count) {
  if (!plat::IsStatusBar(kMainStatusBar)) return;
  plat::SetStatusBarText(kMainStatusBar, kCountField,
                         number == 0 ? std::string("0") : std::to_string(number) + "/" + std::to_string(count));
}

enum class PassEnd { kGoOn, kEndPass };

struct SaveRun {
  std::string_view user;
  std::string_view password;
  int steps = 0;  // the progress run's length, given with its first step
  bool reloadEditor = false;
  bool stackWritable = true;  // false after the stack could not be written in this save
  // The entry's `sent` before the send under way: what the server may hold
  // from earlier sends when this one is refused or stores nothing.
  std::vector<std::string> sentBefore;
  bool sentBeforeThisRun = false;
  bool notesUnflushed = false;  // a journal line waits for the disk
  std::vector<std::string> refused;  // each text the server refused, with its reason
};

// The record a queued change concerns, as the teacher knows it.
std::string EntryLabel(const core::PendingSaveRecord& entry) {
  return core::SubjectNameById(entry.subject) + " for " + core::StudentNameById(entry.student) + " (" +
         core::ReportNameById(entry.report) + ")";
}

// The send under way stored nothing: the entry's `sent` is what it was.
void RestoreSent(const SaveRun& run, core::PendingSaveRecord& entry) {
  entry.sent = run.sentBefore;
  entry.sentThisRun = run.sentBeforeThisRun;
}

// An entry left the queue (the server confirmed it, or the teacher took the
// other teacher's text): the stack's journal notes it at once, so that a run
// ended before the save's end does not send it again as a change of the
// text it replaced; without a journal the stack is written whole. A failure
// is told once, by the write at the save's end. The note's wait for the
// disk comes later (FlushNotes): it runs while the next text is on its way.
void RecordLeftEntry(SaveRun& run, std::int32_t stackGroup) {
  if (core::NotePendingSaveLeft(stackGroup, /*flushLater=*/true)) {
    run.notesUnflushed = true;
    return;
  }
  if (run.stackWritable) run.stackWritable = core::WritePendingSaves(false);
}

// The journal's lines are on disk: before the answer to the next text is
// taken, and before the save goes on to anything else. When they cannot be
// flushed, the stack is written whole.
void FlushNotes(SaveRun& run) {
  if (!std::exchange(run.notesUnflushed, false) || core::FlushPendingSaveNotes()) return;
  if (run.stackWritable) run.stackWritable = core::WritePendingSaves(false);
}

// A send is about to go: the stack's journal notes its text first, so that
// a run ended before the answer knows at its next start that the server may
// hold it.
void RecordSending(SaveRun& run, const core::PendingSaveRecord& entry) {
  if (core::NotePendingSaveSent(entry)) return;
  if (run.stackWritable) run.stackWritable = core::WritePendingSaves(false);
}

// True when a text the server holds in place of the entry's is one of the
// entry's own: the text it now sends, any it sent before without hearing
// back, or the server's copy it started from. Taking it over loses nothing
// of another teacher's.
bool OwnServerText(const core::PendingSaveRecord& entry, const std::string& serverText) {
  return serverText == entry.text || serverText == entry.original ||
         std::find(entry.sent.begin(), entry.sent.end(), serverText) != entry.sent.end();
}

int AskConflict(const core::PendingSaveRecord& entry, const SaveParagraphReply& reply) {
  const auto& hook = SavingHooks().askParagraphConflict;
  if (hook) return hook(entry.student, entry.subject, reply.otherUser, entry.text, reply.serverText);
  return AskParagraphConflict(entry.student, entry.subject, reply.otherUser, entry.text, reply.serverText,
                              core::ids::kMainWindow);
}

// Acts on a reply that says "ok". `index` is the entry's place; the entry
// may be deleted. True when the entry was deleted.
bool ApplySavedReply(SaveRun& run, std::size_t index, const SaveParagraphReply& reply) {
  core::PendingSaveRecord& entry = core::PendingSaveList[index];
  entry.status = 2;
  if (!reply.hasServerText) {
    const bool cut = reply.hasLengthCheck && reply.lengthCheck == -1 && !entry.text.empty();
    if (cut || entry.id == 0) {
      // Nothing was stored: the server holds what it held before.
      if (cut) RestoreSent(run, entry);
      entry.status = 0;
      entry.retry = 1;
      return false;
    }
    ApplyServerCopy(entry, entry.text, core::TextChecksum(entry.text), core::CurrentUserId);
    core::PendingSaveList.Remove(index);
    return true;
  }
  if (!reply.textDecoded) {
    // The server's text could not be read: nothing is decided on it.
    RestoreSent(run, entry);
    entry.status = 0;
    return false;
  }
  if (OwnServerText(entry, reply.serverText)) {
    // The server holds a text of this entry's own: an earlier send of it
    // was stored but its confirmation never came (the program ended in
    // between, or the connection failed), or the server still holds the
    // copy the change started from. Nothing to decide; it goes again in
    // the second pass against the server's checksum, so that the text as
    // typed since and a grade, state or assessment changed since are
    // stored too.
    entry.original = reply.serverText;
    entry.checksum = reply.serverChecksum;
    entry.sent.clear();
    entry.status = 0;
    entry.retry = 1;
    return false;
  }
  // The server holds another teacher's text: none of this entry's sends is there.
  entry.sent.clear();
  switch (AskConflict(entry, reply)) {
    case kUseYourText:
      entry.original = reply.serverText;
      entry.checksum = reply.serverChecksum;
      entry.status = 0;
      entry.retry = 1;
      return false;
    case kUseOtherText: {
      // The other teacher's text is kept, for a new paragraph as for one
      // with an id: the queued change is dropped, not sent again.
      const bool shown = entry.report == core::CurrentReportId && entry.student == core::CurrentStudentId;
      ApplyServerCopy(entry, reply.serverText, reply.serverChecksum, reply.otherUser);
      core::PendingSaveList.Remove(index);
      if (shown) run.reloadEditor = true;
      return true;
    }
    default:
      entry.status = 0;
      entry.retry = 0;
      return false;
  }
}

// Sends one entry. The pass ends on a transport failure or a reply that
// cannot be read.
PassEnd SendEntry(SaveRun& run, std::size_t& index) {
  core::PendingSaveRecord& entry = core::PendingSaveList[index];
  if (entry.document == 0) {
    FlushNotes(run);
    FindEntryDocument(entry, run.user, run.password);
  }
  core::PendingSaveRecord& sending = core::PendingSaveList[index];
  if (sending.id != 0 && ParagraphsNoLongerListed.contains(sending.id)) {
    // The server no longer holds its paragraph: the change goes as a new
    // text of the student and subject, and the server's answer says, as for
    // any new text, whether another was made meanwhile. `sent` stays: the
    // texts it holds are the teacher's own, to whichever paragraph they
    // went, so that a new text stored by an earlier send whose answer was
    // lost is known as hers.
    sending.replaces = sending.id;
    sending.id = 0;
    sending.checksum = 0;
    sending.original.clear();
  }
  ShowProgressStep(std::string(sending.id != 0 ? "Updating" : "Creating") + " " +
                       core::SubjectNameById(sending.subject) + " for " + core::StudentNameById(sending.student),
                   run.steps);
  run.steps = 0;
  ServerRequestBlock block;
  block.Command = "saveparagraph";
  block.Body = RequestBodyText(CredentialBody(run.user, run.password, SaveParagraphMembers(sending)));
  run.sentBefore = sending.sent;
  run.sentBeforeThisRun = sending.sentThisRun;
  core::AddSentText(sending.sent, sending.text);
  sending.sentThisRun = true;
  RecordSending(run, sending);
  // The last confirmation's wait for the disk runs while this text is on its way.
  const bool started = RunRequestAndWait(block, kParagraphChannel, kSavingStatusBar, [&run] { FlushNotes(run); });
  FlushNotes(run);
  if (!started) {
    RestoreSent(run, core::PendingSaveList[index]);  // not sent after all
    return PassEnd::kGoOn;
  }
  core::PendingSaveList[index].status = 1;
  const ServerReply reply = ReadServerReply(block);
  switch (reply.state) {
    case ReplyState::kTransportError:
      // No connection: the text surely did not reach the server.
      if (block.NeverReachedServer) RestoreSent(run, core::PendingSaveList[index]);
      ShowHttpStatusMessage(reply.failure);
      core::FillPendingUploadList();
      return PassEnd::kEndPass;
    case ReplyState::kNoReply:
      if (!AskYesNo(kUnexpectedReply)) return PassEnd::kEndPass;
      break;
    case ReplyState::kNotJson:
      ShowWarningMessage(reply.failure);
      return PassEnd::kEndPass;
    case ReplyState::kNotObject:
      ShowErrorWithDetail(kUndecodableReply, "");
      return PassEnd::kEndPass;
    case ReplyState::kObject: {
      const SaveParagraphReply read = ReadSaveParagraphReply(reply.document);
      if (read.id != 0) core::PendingSaveList[index].id = read.id;
      const std::int32_t stackGroup = core::PendingSaveList[index].stackGroup;
      if (read.saved && ApplySavedReply(run, index, read)) {
        RecordLeftEntry(run, stackGroup);
        core::FillPendingUploadList();
        return PassEnd::kGoOn;  // deleted: the next entry now stands at `index`
      }
      if (!read.saved) {
        // Refused: nothing was stored.
        RestoreSent(run, core::PendingSaveList[index]);
        std::string refusal;
        ReplyStatusOk(reply.document, &refusal);
        LastServerError = refusal;
        // The server no longer holds the paragraph of a change: it goes at
        // the next save as a new text of the student and subject, as when
        // a whole list lacks it.
        const core::PendingSaveRecord& refusedEntry = core::PendingSaveList[index];
        if (refusedEntry.id != 0 && core::ToLowerText(refusal).find(kNotFound) != std::string::npos)
          ParagraphsNoLongerListed.insert(refusedEntry.id);
        run.refused.push_back(EntryLabel(core::PendingSaveList[index]) + ": " +
                              (refusal.empty() ? std::string(kUndecodableReply) : refusal));
      }
      break;
    }
  }
  core::FillPendingUploadList();
  ++index;
  return PassEnd::kGoOn;
}

// One pass over the queue: every own entry with status 0 (in the second
// pass only those marked to be sent again).
void RunPass(SaveRun& run, bool secondPass) {
  std::size_t index = 0;
  while (index < core::PendingSaveList.size()) {
    ShowEntryCount(index + 1, core::PendingSaveList.size());
    core::PendingSaveRecord& entry = core::PendingSaveList[index];
    const bool send = entry.status == 0 && entry.invalid == 0 && entry.user == core::CurrentUserId &&
                      (!secondPass || entry.retry != 0);
    if (!send) {
      ++index;
      continue;
    }
    entry.retry = 0;
    const std::size_t before = core::PendingSaveList.size();
    const std::size_t at = index;
    if (SendEntry(run, index) == PassEnd::kEndPass) break;
    // A deleted entry leaves `index` where it was; a kept one moved it on.
    if (core::PendingSaveList.size() == before && index == at) ++index;
  }
  FlushNotes(run);
  ShowEntryCount(0, 0);
}

}  // namespace

ParagraphSavingHooks& SavingHooks() {
  static ParagraphSavingHooks hooks;
  return hooks;
}

bool QueueParagraphChange(const ChangedParagraph& change) {
  const std::int32_t report = core::CurrentReportId;
  const std::int32_t student = core::CurrentStudentId;
  std::int32_t id = change.paragraph_id;
  core::ParagraphRecord* record = FindParagraph(id);
  // A box's paragraph that is no longer held was taken out because the
  // server no longer holds it: the subject's text is whatever is held now.
  if (record == nullptr) {
    id = 0;
    record = FindParagraphOf(report, student, change.subject, &id);
  }

  core::PendingSaveRecord* entry = nullptr;
  if (id != 0) {
    for (core::PendingSaveRecord& candidate : core::PendingSaveList)
      if (candidate.invalid == 0 && candidate.id == id) {
        entry = &candidate;
        break;
      }
  }
  std::vector<std::string> inherited;  // what the server may hold from replaced entries' sends
  bool inheritedThisRun = false;
  if (entry == nullptr) {
    for (core::PendingSaveRecord& candidate : core::PendingSaveList) {
      if (candidate.invalid != 0 || candidate.report != report || candidate.student != student ||
          candidate.subject != change.subject)
        continue;
      if (candidate.status != 0) {
        candidate.invalid = 1;
        if (!candidate.sent.empty()) {
          for (const std::string& text : candidate.sent) core::AddSentText(inherited, text);
          inheritedThisRun = candidate.sentThisRun;
        }
        continue;
      }
      entry = &candidate;
      break;
    }
  }
  const bool fresh = entry == nullptr;
  if (fresh) {
    // A text and grade changed back to the server's own queue nothing.
    if (change.onlyTextOrGrade && record != nullptr && change.text == record->original &&
        change.grade == record->ograde)
      return false;
    entry = &core::PendingSaveList.Add(core::PendingSaveRecord{});
    entry->sent = std::move(inherited);
    entry->sentThisRun = inheritedThisRun;
  }
  entry->id = id;
  entry->user = core::CurrentUserId;
  entry->report = report;
  entry->document = core::CurrentDocumentId;
  entry->student = student;
  entry->subject = change.subject;
  entry->state = change.state;
  entry->assessment = change.assessment;
  entry->assesstext = change.assesstext;
  entry->words = change.words;
  entry->text = change.text;
  entry->grade = change.grade;
  entry->scaler = change.scaler;
  entry->date = core::NowDateValue();
  entry->status = 0;
  if (record != nullptr) {
    TakeEntryValues(*record, *entry, entry->text);
    if (fresh) {
      entry->oscaler = record->oscaler;
      entry->original = record->original;
      entry->checksum = record->checksum;
    }
    entry->ograde = record->ograde;
    if (record->document_id != 0) entry->document = record->document_id;
  }
  UpdateParagraphStatus(*entry);
  return true;
}

void FinishQueueing(bool queued) {
  if (queued) {
    core::UpdateStudentStatuses(-1);
    if (core::SelectionHooks.buildAssessmentGrid) core::SelectionHooks.buildAssessmentGrid(-1);
    core::FillPendingUploadList();
  }
  core::StorePendingSaves();
}

nlohmann::ordered_json SaveParagraphMembers(const core::PendingSaveRecord& entry) {
  RequestMembers members = RequestMembers::object();
  members["newcheck"] = NumberText(core::TextChecksum(entry.text));
  members["body"] = core::EncodeServerValue(entry.text, true);
  members["report"] = NumberText(entry.report);
  members["state"] = NumberText(entry.state);
  members["assessment"] = NumberText(entry.assessment);
  members["assesstext"] = core::EncodeServerValue(entry.assesstext);
  members["words"] = NumberText(entry.words);
  members["scaler"] = NumberText(entry.scaler);
  members["grade"] = core::EncodeServerValue(entry.grade);
  members["document"] = NumberText(entry.document);
  members["subject"] = NumberText(entry.subject);
  members["student"] = NumberText(entry.student);
  if (entry.id != 0) members["paragraph"] = NumberText(entry.id);
  // A send of an earlier run that ended before the answer came was most
  // likely stored: this one goes as a change of that text, so that it is
  // stored at once. (A send of this run failed as the transport saw it,
  // most likely before it was stored.) When the server holds the other
  // text, it answers with it, and the entry goes again against that.
  if (!entry.sent.empty() && !entry.sentThisRun) {
    members["oldcheck"] = NumberText(core::TextChecksum(entry.sent.back()));
  } else {
    members["oldcheck"] = entry.id != 0 ? NumberText(entry.checksum) : std::string("0");
  }
  return members;
}

SaveParagraphReply ReadSaveParagraphReply(const nlohmann::json& object) {
  SaveParagraphReply read;
  if (!object.is_object()) return read;
  if (const nlohmann::json* id = FindMember(object, "id")) read.id = ReplyNumber(*id);
  if (const nlohmann::json* user = FindMember(object, "olduser")) read.otherUser = ReplyNumber(*user);
  if (const nlohmann::json* checksum = FindMember(object, "checksum")) read.serverChecksum = ReplyNumber(*checksum);
  if (const nlohmann::json* length = FindMember(object, "lencheck")) {
    read.hasLengthCheck = true;
    read.lengthCheck = ReplyNumber(*length);
  }
  if (const nlohmann::json* body = FindMember(object, "body"); body != nullptr && !body->is_null()) {
    read.hasServerText = true;
    const std::string value = body->is_string() ? body->get<std::string>() : body->dump();
    if (std::optional<std::string> text = core::TryDecodeServerValue(value)) {
      const auto& strip = ListHooks().stripReviewMarkers;
      read.serverText = strip ? strip(*text) : *text;
    } else {
      read.textDecoded = false;
    }
  }
  // "ok" in any letter case, blanks around it allowed.
  if (const nlohmann::json* status = FindMember(object, "status"); status != nullptr && status->is_string())
    read.saved = core::ToLowerText(core::TrimBlanks(status->get<std::string>())) == "ok";
  return read;
}

bool SaveParagraphsToServer(std::string_view user, std::string_view password, bool reportNothing) {
  if (core::GroupWritingMode != 0) return false;
  if (SavingHooks().queueChangedParagraphs) SavingHooks().queueChangedParagraphs();

  // An entry left at "Error" by an earlier save is tried again now.
  for (core::PendingSaveRecord& entry : core::PendingSaveList)
    if (entry.status == 1) entry.status = 0;

  bool own = false;
  int othersQueued = 0;
  for (const core::PendingSaveRecord& entry : core::PendingSaveList) {
    if (entry.invalid != 0 || entry.status > 1) continue;
    if (entry.user == core::CurrentUserId) own = true;
    else ++othersQueued;
  }
  if (!own) {
    if (reportNothing) ShowClickOkMessage("Nothing to save.");
    return true;
  }

  for (const core::PendingSaveRecord& entry : core::PendingSaveList)
    if (entry.status == 0 && entry.invalid == 0) core::WriteLocalBackup(entry);
  core::FillLocalBackupsTree();

  if (core::OfflineMode.load() != 0) return true;

  SaveRun run;
  run.user = user;
  run.password = password;
  for (const core::PendingSaveRecord& entry : core::PendingSaveList)
    if (OwnUnsent(entry)) ++run.steps;
  RunPass(run, false);
  bool again = false;
  for (const core::PendingSaveRecord& entry : core::PendingSaveList)
    if (OwnUnsent(entry) && entry.retry != 0) again = true;
  if (again) {
    for (const core::PendingSaveRecord& entry : core::PendingSaveList)
      if (OwnUnsent(entry) && entry.retry != 0) ++run.steps;
    RunPass(run, true);
  }
  ShowProgressStep("", 0);
  core::FillPendingUploadList();
  core::StorePendingSaves();
  // Every text the server refused is told, each time a save meets it.
  if (!run.refused.empty()) {
    std::string text = "Not saved:\x1b";
    for (const std::string& line : run.refused) text += line + "\r";
    ShowWarningMessage(text + (run.refused.size() == 1 ? "\rIt stays" : "\rThey stay") + " in the Save list.");
  }
  if (othersQueued > 0 && reportNothing)
    ShowWarningMessage("Not sent:\x1b" + std::to_string(othersQueued) +
                       " queued item(s) of another teacher were not sent with your log-in.  They stay in the "
                       "Save list until that teacher saves on this computer.");
  if (run.reloadEditor && core::SelectionHooks.loadStudentDocument)
    core::SelectionHooks.loadStudentDocument(std::string(user), std::string(password), 1, 1);
  return true;
}

}  // namespace server
