/*
 * Brings the school's details and its lists into memory, from the server or from JSON copies in
 * the school folder. A stamp in SchoolListStamps is compared with the one saved under "Sync" in
 * local.txt: equal stamps mean the copy will do, otherwise the server is asked, and working
 * offline always means the copy. DownloadList does this for the lists, each described by a
 * ListKind, while DownloadDetails has its own path. The school folder must be set first, which
 * DownloadDetails and DownloadUsers do. The refresh functions and the log-in steps run these
 * downloads in turn.
 */
#include "server/list_downloads.h"

#include <set>
#include <system_error>

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/json_values.h"
#include "core/prefs_file.h"
#include "core/records.h"
#include "core/report_selection.h"
#include "core/school_details.h"
#include "core/student_array.h"
#include "core/subject_list.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "server/ids.h"
#include "server/image_list.h"
#include "server/list_hooks.h"
#include "server/login.h"
#include "server/report_period_lists.h"
#include "server/school_details_upload.h"
#include "server/server_globals.h"
#include "server/support_packages.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

constexpr std::string_view kSyncGroup = "Sync";
constexpr std::size_t kStampLength = 19;  // "yyyy-mm-dd hh:ii:ss"

// The school folder of an account and its "local.txt"; false, nothing
// changed, when the account code has no folder name.
bool SetSchoolFolder(std::string_view account) {
  std::filesystem::path folder = SchoolFolderFor(account);
  if (folder.empty()) return false;
  // The copies and the stamp file change folder together, so one school's stamps are not compared
  // with another school's copies.
  core::DataFolder = std::move(folder);
  LocalSyncFilePath = core::DataFolder / "local.txt";
  return true;
}

std::string CutStamp(std::string_view stamp, std::size_t length) {
  stamp = core::TrimBlanks(stamp);
  return core::ToLowerText(stamp.substr(0, length));
}

// What a list download reads, stamps and rebuilds.
struct ListKind {
  std::string_view command;  // "getusers": also the name of the local copy
  std::string_view key;      // "users": the key in "Sync" and the reply's array
  // A pointer to the member, not its text: the constant descriptors below can thus read whatever
  // stamp SchoolListStamps holds at the time of the call.
  std::string core::SchoolListStampsRecord::*stamp;
  std::optional<std::int32_t> (*read)(const Json& root);
  // The reader's follow-up steps; wasRead tells whether a reply was read.
  void (*finish)(bool wasRead);
};

void FinishUsers(bool wasRead) {
  if (!wasRead) return;
  // The favourites and user words are passed on only while the signed-in user is in the list; an
  // id of 0 skips the search.
  if (core::CurrentUserId != 0 &&
      core::UserList.FindKeep([](const core::UserRecord& u) { return u.id == core::CurrentUserId; }) != nullptr) {
    const ServerListHooks& hooks = ListHooks();
    CallListHook(hooks.storeFavouritesText, core::FavouritesText);
    CallListHook(hooks.addUserWords, core::UserWordsText);
    CallListHook(hooks.refreshGroupButtons);
  }
  CallListHook(ListHooks().fillHeadDeputyCombos);
  CallListHook(ListHooks().refreshFormCombos);
  core::RebuildSubjectNameSet();
}

void FinishForms(bool wasRead) {
  if (!wasRead) return;
  CallListHook(ListHooks().refreshFormCombos);
  core::RebuildSubjectNameSet();
}

void FinishProfiles(bool wasRead) {
  if (wasRead) CallListHook(ListHooks().fillLayoutCombos);
}

void FinishStudents(bool wasRead) {
  if (wasRead) NoteStudentsCacheSaved(-1);
  // Linking and sort keys are done even when no list was read, on the students memory still holds.
  core::LinkStudentsToDocuments();
  core::BuildStudentSortKeys();
}

void FinishSubjects(bool wasRead) {
  if (!wasRead) return;
  CallListHook(ListHooks().refreshSubjectCombos);
  CallListHook(ListHooks().refreshWriterBoxTexts);
  core::RebuildSubjectNameSet();
}

void FinishReports(bool wasRead) {
  if (wasRead) {
    // The selection is made again after a read because the reports it pointed into have been
    // replaced.
    core::SelectCurrentReport(-1, -1);
    core::RebuildSubjectNameSet();
  }
  core::CreateOfflineDataFolders();
  CallListHook(ListHooks().updateWizardMenuItem);
}

// Set whether or not a list was read, because ImageCopyPath builds on it and the school folder may
// have changed.
void FinishImages(bool) { ImagesFolder = core::DataFolder / "images"; }

constexpr ListKind kUsers{"getusers", "users", &core::SchoolListStampsRecord::users, ReadUserList, FinishUsers};
constexpr ListKind kForms{"getforms", "forms", &core::SchoolListStampsRecord::forms, ReadFormList, FinishForms};
constexpr ListKind kProfiles{"getprofiles", "profiles", &core::SchoolListStampsRecord::profiles, ReadLayoutList,
                             FinishProfiles};
constexpr ListKind kStudents{"getstudents", "students", &core::SchoolListStampsRecord::students, ReadStudentList,
                             FinishStudents};
constexpr ListKind kSubjects{"getsubjects", "subjects", &core::SchoolListStampsRecord::subjects, ReadSubjectList,
                             FinishSubjects};
constexpr ListKind kReports{"getreports", "reports", &core::SchoolListStampsRecord::reports, ReadReportList,
                            FinishReports};
constexpr ListKind kImages{"getimages", "images", &core::SchoolListStampsRecord::images, ReadImageList,
                           FinishImages};

// A local copy that holds the list's array; a copy without it is not trusted.
std::optional<Json> LoadListCopy(const std::filesystem::path& path, std::string_view member) {
  std::optional<Json> copy = LoadJsonFile(path);
  // A copy dropped here counts as missing, so DownloadList asks the server even though the stamp
  // is current.
  if (copy && FindListArray(*copy, member) == nullptr) copy.reset();
  return copy;
}

// Returns the number of entries read. 0 stands both for a failure and for an empty list, so a
// caller cannot tell them apart by the result.
std::int32_t DownloadList(const ListKind& kind, std::string_view user, std::string_view password, int statusBar,
                          std::int32_t force) {
  const std::string& stamp = core::SchoolListStamps.*(kind.stamp);
  const std::filesystem::path copyPath = ListCopyPath(kind.command);
  const bool offline = core::OfflineMode.load() != 0;
  const bool stale = IsSyncStampStale(force, kind.key, stamp) != 0;
  std::optional<Json> copy;
  // Offline, an outdated copy is better than none, so it is loaded whatever its stamp says.
  if (!stale || offline) copy = LoadListCopy(copyPath, kind.key);

  std::optional<std::int32_t> count;
  // Three ways lead here online: a forced download, a changed stamp, or a current stamp whose copy
  // is missing or unusable.
  if ((stale || !copy) && !offline) {
    // The request shows its own failures, so an empty reply needs no further message here.
    const std::optional<Json> reply =
        RequestReplyObject(kind.command, CredentialBody(user, password), statusBar, FailureDisplay::kShow);
    if (reply) {
      count = kind.read(*reply);
      if (!count) {
        LastServerError = std::string(kNotAnObjectText);
        ShowWarningMessage(kNotAnObjectText);
      } else if (SaveJsonCopy(copyPath, *reply)) {
        // The stamp follows only after the copy was saved. Written earlier, it would make an old
        // copy pass for the new list next time.
        WriteSyncStamp(kind.key, stamp, "");
      }
    }
  } else {
    if (statusBar != 0) SetStatusBarProgress(statusBar, 100);
    if (copy) {
      count = kind.read(*copy);
    } else {
      ShowWarningMessage(kCannotOpenCopyText);
    }
  }
  // Runs on every outcome. The flag is true for an empty list that was read (count 0) and false
  // when nothing was read (no count).
  kind.finish(count.has_value());
  return count.value_or(0);
}

}  // namespace

// --- Local copies ----------------------------------------------------------------

std::optional<Json> LoadJsonFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The size call resets ec, and on an error it returns a nonzero value, so the last test is what
  // catches a size that could not be read.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 || ec) {
    return std::nullopt;
  }
  const std::optional<std::string> text = core::ReadWholeFile(path);
  if (!text) return std::nullopt;
  Json document = core::ParseJsonText(*text);
  // Text that does not parse comes back as a discarded value, treated here like a missing file.
  if (document.is_discarded()) return std::nullopt;
  return document;
}

bool IsUsableJsonFile(const std::filesystem::path& path) { return LoadJsonFile(path).has_value(); }

bool SaveJsonCopy(const std::filesystem::path& path, const Json& document) {
  if (path.empty()) return false;
  // With the replace handler, invalid UTF-8 in a reply becomes the replacement character; the
  // default handler would throw.
  return core::WriteFileAtomically(path, document.dump(2, ' ', false, Json::error_handler_t::replace));
}

// Depends on the school folder in force at the call: "getforms" gives getforms.json in the current
// DataFolder.
std::filesystem::path ListCopyPath(std::string_view command) {
  return core::DataFolder / (std::string(command) + ".json");
}

// --- Sync stamps ---------------------------------------------------------------------

std::int32_t IsSyncStampStale(std::int32_t force, std::string_view key, std::string_view stamp) {
  // A force other than 0 is returned as it is, without reading the file, so callers test for
  // nonzero rather than for 1.
  if (force != 0) return force;
  const core::PrefsFile local = core::PrefsFile::Load(LocalSyncFilePath);
  // The cut drops what WriteSyncStamp appends as extra: "yyyy-mm-dd hh:ii:ss ; note" is compared
  // by its first 19 characters. The server's stamp is not cut, so one longer than that never
  // matches.
  const std::string stored = CutStamp(local.Text(kSyncGroup, key), kStampLength);
  return stored == CutStamp(stamp, std::string_view::npos) ? 0 : 1;
}

bool WriteSyncStamp(std::string_view key, std::string_view stamp, std::string_view extra) {
  // The path is empty until a school folder has been set.
  if (LocalSyncFilePath.empty()) return false;
  // The file is loaded and saved whole, so the stamps of the other lists survive the change of one
  // key.
  core::PrefsFile local = core::PrefsFile::Load(LocalSyncFilePath);
  std::string value(stamp);
  if (!extra.empty()) value.append(" ; ").append(extra);
  local.SetText(kSyncGroup, key, value);
  return local.Save(LocalSyncFilePath, true);
}

// The presence of this one member decides whether a document counts as school details; its value
// is not looked at.
bool HoldsSchoolDetails(const Json& document) {
  return document.is_object() && FindMember(document, "encrypt2") != nullptr;
}

// --- Asking the server -------------------------------------------------------------------

std::optional<Json> RequestReplyObject(std::string_view command, const RequestMembers& body, int statusBar,
                                       FailureDisplay display, bool* notReached, bool statusRefuses) {
  const bool show = display == FailureDisplay::kShow;
  // Set to true below when the thread failed, the transport failed or no reply came. It stays
  // false when the server answered with something unusable or with a refusal.
  if (notReached != nullptr) *notReached = false;
  ServerRequestBlock block;
  block.Command = core::ToLowerText(command);
  block.Body = RequestBodyText(body);
  if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
    LastServerError = std::string(kThreadFailedText);
    if (notReached != nullptr) *notReached = true;
    if (show) ShowWarningMessage(kThreadFailedText);
    return std::nullopt;
  }
  ServerReply reply = ReadServerReply(block);
  switch (reply.state) {
    case ReplyState::kTransportError:
      LastServerError = reply.failure;
      if (notReached != nullptr) *notReached = true;
      if (show) ShowHttpStatusMessage(reply.failure);
      return std::nullopt;
    // Unlike the other failures, this one shows no message even with kShow; the caller finds the
    // text in LastServerError.
    case ReplyState::kNoReply:
      LastServerError = reply.failure;
      if (notReached != nullptr) *notReached = true;
      return std::nullopt;
    case ReplyState::kNotJson:
    case ReplyState::kNotObject:
      LastServerError = reply.failure;
      if (show) ShowWarningMessage(reply.failure);
      return std::nullopt;
    case ReplyState::kObject:
      break;
  }
  // With statusRefuses false the pointer is null and the caller gets the document whatever its
  // status. A reply without a status is accepted as well.
  if (const Json* status = statusRefuses ? FindMember(reply.document, "status") : nullptr) {
    const std::string text = ReplyText(*status);
    if (core::ToLowerText(text) != "ok") {
      LastServerError = text;
      if (show) ShowHttpStatusMessage(text);
      return std::nullopt;
    }
  }
  // The document is a member of a local, which return would copy; the explicit move avoids copying
  // the whole tree.
  return std::move(reply.document);
}

// --- The downloads --------------------------------------------------------------------------

namespace {

// DownloadSchoolDetails, its failures told as `display` says.
std::int32_t DownloadDetails(std::string_view account, std::string_view user, std::string_view password,
                             int statusBar, std::int32_t force, FailureDisplay display) {
  if (!SetSchoolFolder(account)) return 0;
  // A copy, not a reference: the stamp saved below is the one compared here, even if reading the
  // details changes the record.
  const std::string stamp = core::SchoolListStamps.details;
  const std::filesystem::path copyPath = ListCopyPath("getdetails");
  const bool offline = core::OfflineMode.load() != 0;
  const bool stale = IsSyncStampStale(force, "details", stamp) != 0;
  std::optional<Json> copy;
  if (!stale || offline) {
    copy = LoadJsonFile(copyPath);
    // A copy without the details would set defaults, so it is dropped and, when online, the server
    // is asked.
    if (copy && !HoldsSchoolDetails(*copy)) copy.reset();
  }

  // Only the administrator's copy keeps the school's AI key; everyone else
  // holds it in memory, from the server, for the run.
  const core::AiKeyInCopy aiKey =
      core::UserIsAdministrator != 0 ? core::AiKeyInCopy::kKept : core::AiKeyInCopy::kLeftOut;
  // Reads the file back from disk, so it tells what was really kept. A missing or unreadable file
  // counts as not holding the details.
  const auto copyHolds = [&copyPath](const Json& details) {
    const std::optional<Json> kept = LoadJsonFile(copyPath);
    return kept && *kept == details;
  };

  std::int32_t result = 0;
  if ((stale || !copy) && !offline) {
    const std::optional<Json> reply =
        RequestReplyObject("getdetails", CredentialBody(user, password), statusBar, display);
    // A reply without the details is none: read, it would give the
    // school every default (the texts' encryption among them).
    if (reply && !HoldsSchoolDetails(*reply)) {
      LastServerError = std::string(kNotAnObjectText);
      if (display == FailureDisplay::kShow) ShowWarningMessage(kNotAnObjectText);
    } else if (reply && core::ReadSchoolDetails(*reply, copyPath, aiKey)) {
      // The reader keeps the reply as the local copy itself; the stamp follows
      // only once that copy holds the whole reply (a copy without the AI key
      // does not: the next log-in asks the server again).
      result = 1;
      if (copyHolds(*reply)) WriteSyncStamp("details", stamp, "");
    }
  } else {
    if (statusBar != 0) SetStatusBarProgress(statusBar, 100);
    if (copy) {
      result = core::ReadSchoolDetails(*copy, copyPath, aiKey) ? 1 : 0;
      // A copy that has just lost the AI key (one the administrator left)
      // stands no longer for the server's details.
      if (!copyHolds(*copy)) WriteSyncStamp("details", "", "");
    } else {
      ShowWarningMessage(kCannotOpenCopyText);
    }
  }
  // Done on every path, after a failure too, from the details memory holds at that moment.
  if (core::BuildBilingualNameMap(core::SchoolDetails.translate)) CallListHook(ListHooks().refreshWriterBoxTexts);
  core::ConvertColourSettings();
  return result;
}

}  // namespace

std::int32_t DownloadSchoolDetails(std::string_view account, std::string_view user, std::string_view password,
                                   int statusBar, std::int32_t force) {
  return DownloadDetails(account, user, password, statusBar, force, FailureDisplay::kShow);
}

std::int32_t DownloadUsers(std::string_view account, std::string_view user, std::string_view password,
                           int statusBar, std::int32_t force) {
  // Sets the school folder itself; the list downloads below rely on the folder already in force.
  if (!SetSchoolFolder(account)) return 0;
  return DownloadList(kUsers, user, password, statusBar, force);
}

// The account is not used here. It stays in the signature so that the downloads share one function
// type, as ListRefreshStep and the log-in steps require.
std::int32_t DownloadForms(std::string_view, std::string_view user, std::string_view password, int statusBar,
                           std::int32_t force) {
  return DownloadList(kForms, user, password, statusBar, force);
}

std::int32_t DownloadProfiles(std::string_view, std::string_view user, std::string_view password, int statusBar,
                              std::int32_t force) {
  return DownloadList(kProfiles, user, password, statusBar, force);
}

std::int32_t DownloadStudents(std::string_view, std::string_view user, std::string_view password, int statusBar,
                              std::int32_t force) {
  return DownloadList(kStudents, user, password, statusBar, force);
}

std::int32_t DownloadSubjects(std::string_view, std::string_view user, std::string_view password, int statusBar,
                              std::int32_t force) {
  return DownloadList(kSubjects, user, password, statusBar, force);
}

std::int32_t DownloadReports(std::string_view, std::string_view user, std::string_view password, int statusBar,
                             std::int32_t force) {
  return DownloadList(kReports, user, password, statusBar, force);
}

std::int32_t DownloadImages(std::string_view, std::string_view user, std::string_view password, int statusBar,
                            std::int32_t force) {
  return DownloadList(kImages, user, password, statusBar, force);
}

namespace {

// The lists after the school details, each asked for when its stamp changed.
struct ListRefreshStep {
  std::string_view progress;
  std::int32_t (*download)(std::string_view, std::string_view, std::string_view, int, std::int32_t);
  // Lets RefreshListsForOutput compare a list's stamp without starting its download.
  const ListKind& kind;
};
// The order here is the order in which both refresh functions run the downloads.
constexpr ListRefreshStep kListRefreshSteps[] = {
    {"Downloading latest teacher list", DownloadUsers, kUsers},
    {"Downloading latest [form] list", DownloadForms, kForms},
    {"Downloading latest layouts list", DownloadProfiles, kProfiles},
    {"Downloading latest [student] list", DownloadStudents, kStudents},
    {"Downloading latest subject list", DownloadSubjects, kSubjects},
    {"Downloading latest reports list", DownloadReports, kReports},
    {"Downloading latest image list and images", DownloadImages, kImages},
};

// The administration windows' lists and the student array refilled from
// the lists now held.
void RefillFromLists() {
  // Filled from the tables in memory, so this must come after the downloads.
  const ServerListHooks& hooks = ListHooks();
  CallListHook(hooks.fillTeachersList);
  CallListHook(hooks.fillFormsListGadget);
  CallListHook(hooks.fillStudentsListGadget);
  CallListHook(hooks.fillSubjectsListGadget);
  CallListHook(hooks.fillImagesList, -2);
  CallListHook(hooks.fillReportsListGadget);
  CallListHook(hooks.fillDocumentsList);
}

}  // namespace

void RefreshAllLists() {
  const std::string& account = core::AccountCode;
  const std::string& user = core::LoginUsername;
  const std::string& password = core::LoginPassword;
  constexpr int bar = kWaitWindowStatusBar;
  ShowProgressStep("Refreshing.", 10);
  ShowProgressStep("Downloading latest school details list", 0);
  // The details are forced, while the lists below pass 0 and so go to the server only for a
  // changed stamp or an unusable copy.
  DownloadSchoolDetails(account, user, password, bar, 1);
  for (const ListRefreshStep& step : kListRefreshSteps) {
    ShowProgressStep(step.progress, 0);
    step.download(account, user, password, bar, 0);
  }
  ShowProgressStep("Downloading latest documents list", 0);
  // The report id is read after the reports step, whose follow-up may have selected another
  // report.
  DownloadDocuments(account, user, password, core::CurrentReportId, bar, 0);
  // The texts others saved meanwhile: every report read in this run is read
  // again when opened, the one on screen at once below (a change not yet
  // sent stays as typed).
  for (auto& [key, document] : core::DocumentMap) document.downloadStamp = 0;

  RefillFromLists();
  ShowProgressStep("", 0);
  // Rebuilt after the lists have been read, and before the document on screen is loaded again.
  core::BuildStudentArray(user, password);
  CallListHook(ListHooks().reloadStudentDocument, user, password);
}

// False means offline or that the details could not be read, and then the lists stay untouched.
// True does not promise that each list download succeeded.
bool RefreshListsForOutput() {
  if (core::OfflineMode.load() != 0) return false;
  const std::string& account = core::AccountCode;
  const std::string& user = core::LoginUsername;
  const std::string& password = core::LoginPassword;
  // Asked quietly: a server that cannot be reached now is told by the
  // run's own downloads, pupil by pupil.
  if (DownloadDetails(account, user, password, 0, 1, FailureDisplay::kQuiet) == 0) return false;
  // Only the lists whose stamp moved are read: the others, as held, are
  // what the server holds (and keep what memory holds beside them).
  bool read = false;
  for (const ListRefreshStep& step : kListRefreshSteps) {
    // With force 0 the result is 1 for a differing stamp and 0 for an equal one; an equal one
    // skips the list without opening its copy.
    if (IsSyncStampStale(0, step.kind.key, core::SchoolListStamps.*step.kind.stamp) == 0) continue;
    step.download(account, user, password, 0, 0);
    // Set even if the download failed, so the refill and the rebuild below still run.
    read = true;
  }
  // With every stamp unchanged the student array is not rebuilt, and the selection needs no
  // rescue.
  if (!read) return true;
  // A period's documents stamp travels in the report periods' list.
  DownloadDocuments(account, user, password, core::CurrentReportId, 0, 0);
  RefillFromLists();
  // The students chosen for the output stay chosen in the list built again.
  std::set<std::int32_t> selected;
  // Collected before the rebuild and by id, since positions may shift: if student 40 moves from
  // index 5 to index 0, it is found again by its id.
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& entry = core::StudentArray[static_cast<std::size_t>(i)];
    if (entry.selected != 0) selected.insert(entry.id);
  }
  core::BuildStudentArray(user, password);
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    core::StudentRecord& entry = core::StudentArray[static_cast<std::size_t>(i)];
    // Only sets the mark. A student who is gone from the new array simply drops out of the
    // selection.
    if (selected.contains(entry.id)) entry.selected = 1;
  }
  return true;
}

void InstallLoginSteps() {
  LoginSteps& steps = LoginStepsInForce();
  // Adapts a download to a log-in step: force is 0 and the count becomes a bool, so an empty list
  // reports false just like a failure. The function pointer is captured by value because the step
  // outlives this call.
  auto list = [](std::int32_t (*download)(std::string_view, std::string_view, std::string_view, int, std::int32_t)) {
    return [download](std::string_view account, std::string_view user, std::string_view password, int statusBar) {
      return download(account, user, password, statusBar, 0) != 0;
    };
  };
  steps.schoolDetails = list(DownloadSchoolDetails);
  steps.users = list(DownloadUsers);
  steps.requiredPackages = [](std::string_view, std::string_view, std::string_view, int statusBar) {
    RefreshRequiredPackages(statusBar);
    // Reports success whatever the refresh did, so this step cannot fail the log-in.
    return true;
  };
  steps.forms = list(DownloadForms);
  steps.profiles = list(DownloadProfiles);
  steps.students = list(DownloadStudents);
  steps.subjects = list(DownloadSubjects);
  steps.reports = list(DownloadReports);
  steps.documents = [](std::string_view account, std::string_view user, std::string_view password,
                       std::int32_t reportId, int statusBar) {
    // Needs its own adapter because of the extra report id; the result is turned into a bool in
    // the same way.
    return DownloadDocuments(account, user, password, reportId, statusBar, 0) != 0;
  };
  steps.images = list(DownloadImages);
  steps.updateGdprContacts = [](std::string_view user, std::string_view password, core::DateValue date,
                                std::string_view name, core::DateValue deleteDate, std::string_view deleteName,
                                int statusBar) {
    return UpdateGdprContacts(user, password, date, name, deleteDate, deleteName, statusBar) != 0;
  };
}

std::int32_t NoteStudentsCacheSaved(std::int32_t) { return 0; }
std::int32_t NoteDocumentsCacheSaved(std::int32_t) { return 0; }

}  // namespace server
