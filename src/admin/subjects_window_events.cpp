/*
 * Connects the subject list and the subject editor to the report server. ConnectSubjectsWindows
 * sets the handlers; they read their input from the gadgets, send the change, download the
 * subjects again and refill the list from the shared records. A row's item data holds the
 * subject's id, and a negative id marks a built-in subject, which is changed through the
 * visible-subjects text and cannot be deleted. SubjectEditorAdding has to be set before the editor
 * opens, because SaveSubject reads it to tell a new subject from a changed one. Saving, hiding and
 * deleting pass MayChangeSubjects before anything is sent.
 */
#include "admin/subjects_window_events.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "admin/ids.h"
#include "admin/subjects_window.h"
#include "core/builtin_tables.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/request.h"
#include "server/school_details_upload.h"
#include "server/uploads.h"
#include "writing/statement_banks.h"

namespace mainwindow {

namespace {

using namespace admin::ids;

// Handed to the server calls below that take a status bar; SendVisibleSubjectsList is the one that
// takes none.
constexpr int kSubjectsStatusBar = core::ids::kInternetAccessStatusBar;
constexpr int kIconDeleteSubject = 0x5103;  // the subjects icon with the delete overlay

// Tests the event type and not the gadget, so the name field and the language field can share it.
// Without the test, other events of those fields would run the suggestions again, over a bank or
// country the user has picked since.
bool SubjectNameChanged() { return CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kChange); }

// Shows the warning itself, so a caller that gets false just returns and adds no message of its
// own.
bool MayChangeSubjects() {
  if (core::UserIsAdministrator != 0) return true;
  core::ShowWarningMessage("Only the Administrator can change subjects.");
  return false;
}

// Both sides of a comparison have to go through here; that is what lets bank and language names
// match in any case.
std::string LowerSubjectText(std::string_view text) { return core::ToLowerText(text); }

void DownloadSubjectList(std::int32_t force) {
  server::DownloadSubjects(core::AccountCode, core::LoginUsername, core::LoginPassword, kSubjectsStatusBar, force);
}

// The download has to come before the refill, which would otherwise show the records from before
// the change.
void RefreshSubjects() {
  core::ShowProgressStep("Downloading latest subject list", 1);
  DownloadSubjectList(1);
  core::ShowProgressStep("");
  admin::FillSubjectsListGadget();
}

// A negative row means that nothing is selected. The Edit button says so, while a double click,
// which can land beside the rows, stays silent.
void EditCurrentSubject(bool fromButton) {
  const int row = plat::GetGadgetState(kSubjectsList);
  if (row < 0) {
    if (fromButton) core::ShowNothingSelected(false);
    return;
  }
  // An earlier Add leaves the flag at 1, and Ok would then upload the edited subject as a new one.
  SubjectEditorAdding = 0;
  admin::OpenSubjectEditWindow(static_cast<std::int32_t>(plat::GetGadgetItemData(kSubjectsList, row)),
                               kSubjectsWindow);
}

// Returns the ids in list order; the vector is empty when no row is selected.
std::vector<std::int32_t> SelectedSubjectIds() {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < plat::CountGadgetItems(kSubjectsList); ++i)
    if ((plat::GetGadgetItemState(kSubjectsList, i) & plat::ItemState::kSelected) != 0)
      ids.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kSubjectsList, i)));
  return ids;
}

// Hides each subject (a "!" before its name): a built-in one through the
// school's visible-subjects text, an own one as a change of the subject. The
// names of those the server refused are collected for one message, and they
// stay shown.
void HideSubjects(const std::vector<std::int32_t>& ids, std::vector<std::string>& failed) {
  for (std::int32_t id : ids) {
    // Looked up by id for each subject, as the ids come from the list gadget and a record may be
    // gone by now. Those already hidden are skipped too, so a name never gets a second "!" here.
    core::SubjectRecord* subject = core::SubjectList.FindKeep([&](const core::SubjectRecord& s) { return s.id == id; });
    if (subject == nullptr || admin::SubjectHidden(*subject)) continue;
    const std::string shown = subject->name;
    // The record is renamed before sending because SendVisibleSubjectsList is given no names, just
    // the login. "Art" becomes "!Art" here and goes back to "Art" if the server refuses.
    subject->name = "!" + shown;
    bool sent = false;
    if (id < 0) {
      // Kept so that a refused change leaves the school details as they were, in step with the
      // name that is restored below.
      const std::string before = core::SchoolDetails.vsubjects;
      sent = server::SendVisibleSubjectsList(core::LoginUsername, core::LoginPassword) != 0;
      if (!sent) core::SchoolDetails.vsubjects = before;
    } else {
      // A language subject's bank as the server stores it: the bank, the
      // language and the country.
      const std::string bank = LowerSubjectText(subject->bank.substr(0, 9)) == "languages"
                                   ? subject->bank + "," + subject->language + "," + subject->country
                                   : subject->bank;
      // An own subject is sent by itself, with its new name and its unchanged bank, so nothing but
      // the name changes on the server.
      sent = server::UploadSubjectChanges(core::LoginUsername, core::LoginPassword, id, subject->name, bank,
                                          kSubjectsStatusBar) != 0;
    }
    // The error text is copied now, since LastServerError is shared and the next subject's call
    // may replace it.
    if (!sent) {
      subject->name = shown;
      failed.push_back(shown + ": " + core::LastServerError);
    }
  }
}

// Does nothing for an empty list, so the caller need not check. Otherwise one message holds the
// count and a line for each refused subject, instead of one message box after another.
void ReportSubjectHideFailures(const std::vector<std::string>& failed) {
  if (failed.empty()) return;
  std::string body = "Unable to hide " + std::to_string(failed.size()) + " subject" +
                     core::ChooseByCount(static_cast<std::int64_t>(failed.size()), "", "s") + ".\r";
  for (const std::string& line : failed) body += "\r" + line;
  core::ShowErrorMessage(body);
}

// Accepts a number as well as a number written as text, so 12 and "12" both give 12. A missing
// member, a null or a fraction gives 0.
std::int64_t WholeMember(const server::Json& record, const char* member) {
  const auto value = record.find(member);
  if (value == record.end()) return 0;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_string()) return core::ReadWholeNumber(value->get<std::string>());
  return 0;
}

// The texts the school's own subjects among ids hold in every report
// period, as the server's paragraph statuses list them; nullopt when that
// cannot be told (offline, or a period's statuses did not come).
std::optional<std::int64_t> TextsOfSubjects(const std::vector<std::int32_t>& ids) {
  const std::set<std::int64_t> own(ids.begin(), ids.end());
  // With no own subject among the ids the answer is 0 without a request, and this is tested before
  // the offline check, so a choice of built-in subjects is answered offline too.
  if (std::none_of(ids.begin(), ids.end(), [](std::int32_t id) { return id > 0; })) return 0;
  if (core::OfflineMode.load() != 0) return std::nullopt;
  std::int64_t texts = 0;
  // Sends one request for each report period and waits for its reply, so the time taken grows with
  // the number of periods.
  for (const core::ReportRecord& report : core::ReportList) {
    const std::optional<server::Json> reply = server::RequestReplyObject(
        "getstatus",
        server::CredentialBody(core::LoginUsername, core::LoginPassword,
                               server::RequestMembers{{"report", std::to_string(report.id)}}),
        kSubjectsStatusBar, server::FailureDisplay::kQuiet);
    // One failed period gives up the whole count: a partial sum would look like a true one and
    // understate what deleting costs.
    if (!reply) return std::nullopt;
    const auto stats = reply->find("stats");
    if (stats == reply->end() || !stats->is_array()) return std::nullopt;
    // Counts status entries, not their length: a subject with entries for 3 pupils in each of 2
    // periods gives 6.
    for (const server::Json& status : *stats)
      if (status.is_object() && own.contains(WholeMember(status, "subject_id"))) ++texts;
  }
  return texts;
}

// What the delete question says of the texts the subjects hold.
std::string TextsWord(const std::vector<std::int32_t>& ids) {
  // There are three outcomes: unknown gives a sentence that says so, 0 gives no text at all, and a
  // count gives the warning. One text for one subject reads "1 text was written for it", 5 for two
  // subjects "5 texts were written for them".
  const std::optional<std::int64_t> texts = TextsOfSubjects(ids);
  if (!texts) return "Whether texts were written for it could not be asked of the report server.\r\r";
  if (*texts == 0) return {};
  return std::to_string(*texts) + " text" + core::ChooseByCount(*texts, " was", "s were") + " written for " +
         (ids.size() == 1 ? "it" : "them") +
         ". Deleting takes the texts out of every report: the report server keeps them, but no report shows "
         "them again, not even for a new subject of the same name. Hiding keeps them in the reports.\r\r";
}

// Offers hiding first and deletes just after a second question. Yes hides, No goes on to the
// delete confirmation, and any other answer leaves everything as it is.
void HideOrDeleteSubjects() {
  const int n = core::CountListItemsInState(kSubjectsList);
  if (n == 0) {
    core::ShowNothingSelected(true);
    return;
  }
  if (!MayChangeSubjects()) return;
  // Taken before the questions and the refresh, because the refresh refills the list and the
  // selection can't be relied on afterwards.
  const std::vector<std::int32_t> ids = SelectedSubjectIds();
  const std::int32_t answer = core::AskYesNoCancel(
      "Important\x1b"
      "Deleting a subject is not recommended as it may permanently affect other report data.\r\r" +
          TextsWord(ids) + "Would you rather hide the subject" + core::ChooseByCount(n, "", "s") + " instead?",
      0, core::MessageFlags::kQuestion);
  if (answer != core::MessageAnswer::kYes && answer != core::MessageAnswer::kNo) return;
  if (answer == core::MessageAnswer::kYes) {
    std::vector<std::string> failed;
    HideSubjects(ids, failed);
    // The list is refreshed before the failures are reported, so the message appears over the list
    // as it now stands.
    RefreshSubjects();
    ReportSubjectHideFailures(failed);
    return;
  }
  if (!core::ConfirmAction("delete " + std::to_string(n) + " subject" + core::ChooseByCount(n, "", "s") +
                               " (NOT RECOMMENDED)",
                           kIconDeleteSubject))
    return;
  // A refusal is reported and the loop goes on, so one failed subject does not hold up the rest.
  // The refresh after the loop runs in either case and shows which ones are gone.
  for (std::int32_t id : ids) {
    if (id < 0) {
      core::ShowErrorWithDetail("You cannot delete an official subject, try hiding it.");
      continue;
    }
    if (server::DeleteSubjectOnServer(core::LoginUsername, core::LoginPassword, id, kSubjectsStatusBar) == 0)
      core::ShowErrorWithDetail("Unable to delete subject.");
  }
  RefreshSubjects();
}

// Chooses the entry of the Bank combo with the name (any case); false when
// it holds none.
bool ChooseSubjectBank(std::string_view name) {
  // The whole name has to match, not just its start, and the first matching entry is taken. With
  // no match the combo keeps its choice.
  const std::string key = LowerSubjectText(name);
  for (int i = 0; i < plat::CountGadgetItems(kSubjectEditBank); ++i)
    if (LowerSubjectText(plat::GetGadgetItemText(kSubjectEditBank, i)) == key) {
      plat::SetGadgetState(kSubjectEditBank, i);
      return true;
    }
  return false;
}

// The language named by the first word of the text that is a language of
// LanguageList (any case), with the record's first country.
void SuggestLanguage(std::string_view text) {
  std::vector<std::string> words;
  // Splits at blanks and drops the empty pieces that double blanks make: "GCSE  French" gives
  // "gcse" and "french". Punctuation stays part of its word.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t blank = text.find(' ', start);
    const std::size_t end = blank == std::string_view::npos ? text.size() : blank;
    if (end > start) words.push_back(LowerSubjectText(text.substr(start, end - start)));
    start = end + 1;
  }
  // The records are the outer loop, so if the text names two languages, the one whose record comes
  // first in LanguageList wins, whatever the order of the words.
  for (const core::LanguageRecord& record : core::LanguageList)
    for (const std::string& word : words)
      for (std::string_view language : admin::CommaSeparatedParts(record.language))
        if (LowerSubjectText(language) == word) {
          plat::SetGadgetText(kSubjectEditLanguage, language);
          plat::SetGadgetText(kSubjectEditCountry, admin::CommaSeparatedParts(record.country).front());
          return;
        }
}

// Runs on each change of the name and sets the bank first, then the language fields that depend on
// it. A picked template subject gives its bank by title; a typed name is compared with the starts
// of bank and language names.
void SuggestFromSubjectName() {
  // The list's choice counts only while the field shows it: a name typed
  // over it is read as typed.
  int chosen = plat::GetGadgetState(kSubjectEditName);
  if (chosen >= 0 && plat::GetGadgetItemText(kSubjectEditName, chosen) != plat::GetGadgetText(kSubjectEditName))
    chosen = -1;
  std::string candidate;
  if (chosen >= 0) {
    // The item data is a position counted from 1: 3 stands for TemplateSubjectList[2]. With 0 or a
    // value past the end no template is used and the candidate stays empty.
    const std::int64_t entry = plat::GetGadgetItemData(kSubjectEditName, chosen);
    if (entry > 0 && static_cast<std::size_t>(entry) <= core::TemplateSubjectList.size()) {
      const core::TemplateSubjectRecord& picked = core::TemplateSubjectList[static_cast<std::size_t>(entry - 1)];
      candidate = std::string(picked.name);
      ChooseSubjectBank(core::TemplateSubjectTitle(picked.id, picked.name, picked.title));
    }
  } else {
    candidate = plat::GetGadgetText(kSubjectEditName);
    const std::string typed = LowerSubjectText(candidate);
    bool found = false;
    // The first bank that starts with the typed text wins, so typing "his" is enough for a bank
    // called "History". Languages are tried just when no bank fits.
    for (const writing::BankRecord& bank : writing::BankList)
      if (LowerSubjectText(bank.name).starts_with(typed)) {
        ChooseSubjectBank(bank.name);
        found = true;
        break;
      }
    if (!found)
      for (const core::LanguageRecord& record : core::LanguageList)
        if (LowerSubjectText(record.language).starts_with(typed)) ChooseSubjectBank("Languages");
  }
  // Has to follow the choice of the bank. The language is suggested only when ShowLanguageFields
  // returns true.
  if (admin::ShowLanguageFields(true)) SuggestLanguage(candidate);
}

// Needs the complete language name, unlike the name suggestions that match a start. While the name
// is half typed nothing matches and the country stays as it was.
void SuggestCountry() {
  const std::string typed = LowerSubjectText(plat::GetGadgetText(kSubjectEditLanguage));
  for (const core::LanguageRecord& record : core::LanguageList)
    for (std::string_view language : admin::CommaSeparatedParts(record.language))
      if (LowerSubjectText(language) == typed) {
        plat::SetGadgetText(kSubjectEditCountry, admin::CommaSeparatedParts(record.country).front());
        return;
      }
}

// Also serves Cancel. It refills from the records in memory, without a download, so SaveSubject
// downloads before calling it.
void CloseSubjectEditor() {
  admin::FillSubjectsListGadget();
  core::CloseDialogWindow(kSubjectEditWindow);
}

// A failed upload returns with the editor still open and the entries in place, so the user can try
// again.
void SaveSubject() {
  const std::string name(core::TrimBlanks(plat::GetGadgetText(kSubjectEditName)));
  // The trimmed name is written back, so the field shows exactly what is sent.
  plat::SetGadgetText(kSubjectEditName, name);
  std::string bank;
  // Entry 0 counts as no bank, just like no choice at all (-1); both leave the bank empty.
  if (const int chosen = plat::GetGadgetState(kSubjectEditBank); chosen > 0)
    bank = SubjectBankValue(plat::GetGadgetItemText(kSubjectEditBank, chosen),
                            plat::GetGadgetText(kSubjectEditLanguage), plat::GetGadgetText(kSubjectEditCountry));
  if (name.empty()) {
    core::ShowWarningMessage("The subject name should be at least one alphanumeric character long.");
    return;
  }
  if (!MayChangeSubjects()) return;
  const std::string& user = core::LoginUsername;
  const std::string& password = core::LoginPassword;
  if (SubjectEditorAdding == 1) {
    core::ShowProgressStep("Adding subject online", 1);
    if (server::UploadNewSubject(user, password, name, bank, kSubjectsStatusBar) == 0) {
      core::ShowProgressStep("");
      core::ShowErrorWithDetail("Unable to add subject.");
      return;
    }
    // The upload returns no id for the new subject, so the list has to be fetched before the
    // subject can appear in it.
    DownloadSubjectList(1);
    core::ShowProgressStep("");
    admin::FillSubjectsListGadget();
    // Yes opens the editor again for the next subject; SubjectEditorAdding is still 1, so Ok adds
    // once more.
    if (core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) == plat::kAnswerYes) {
      admin::OpenSubjectEditWindow(0, 0);
    } else {
      core::CloseDialogWindow(kSubjectEditWindow);
    }
    return;
  }
  // The name field's gadget data carries the id of the edited subject.
  const auto id = static_cast<std::int32_t>(plat::GetGadgetData(kSubjectEditName));
  if (id < 0) {
    core::ShowProgressStep("Updating offical subjects online", 1);
    core::SubjectRecord* subject = core::SubjectList.FindKeep([&](const core::SubjectRecord& s) { return s.id == id; });
    const std::string before = core::SchoolDetails.vsubjects;
    // A copy of the whole record, as both name and bank are changed before sending and both must
    // come back if the server refuses.
    core::SubjectRecord kept;
    if (subject != nullptr) {
      kept = *subject;
      subject->name = name;
      subject->bank = bank;
    }
    if (server::SendVisibleSubjectsList(user, password) == 0) {
      // The list keeps what the server holds.
      if (subject != nullptr) *subject = kept;
      core::SchoolDetails.vsubjects = before;
      core::ShowProgressStep("");
      core::ShowErrorWithDetail("Unable to update official subjects.");
      return;
    }
    DownloadSubjectList(0);
  } else {
    core::ShowProgressStep("Updating subject online", 1);
    if (server::UploadSubjectChanges(user, password, id, name, bank, kSubjectsStatusBar) == 0) {
      core::ShowProgressStep("");
      core::ShowErrorWithDetail("Unable to update subject.");
      return;
    }
    DownloadSubjectList(1);
  }
  core::ShowProgressStep("");
  CloseSubjectEditor();
}

// The flag goes first so that the editor opens in adding mode. The parent is the window the editor
// is to lie over.
void AddSubjectOver(int parent) {
  SubjectEditorAdding = 1;
  admin::OpenSubjectEditWindow(0, parent);
}

}  // namespace

// The language and country are used for the languages bank alone: "Languages", "French" and
// "France" give "Languages,French,France", while another bank's name comes back unchanged whatever
// those two fields hold.
std::string SubjectBankValue(std::string_view bank, std::string_view language, std::string_view country) {
  std::string value(bank);
  if (admin::IsLanguagesBank(bank)) value += "," + std::string(language) + "," + std::string(country);
  return value;
}

void ConnectSubjectsWindows() {
  // The list sends other events as well, such as a change of selection, so the editor opens on a
  // double click alone.
  SetGadgetHandler(kSubjectsList, [] {
    if (CurrentEventIs(plat::GadgetEventType::kLeftDoubleClick)) EditCurrentSubject(false);
  });
  SetGadgetHandler(kSubjectsHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kSubjectsRefreshButton, RefreshSubjects);
  SetGadgetHandler(kSubjectsAddButton, [] { AddSubjectOver(kSubjectsWindow); });
  SetGadgetHandler(kSubjectsEditButton, [] { EditCurrentSubject(true); });
  SetGadgetHandler(kSubjectsDeleteButton, HideOrDeleteSubjects);
  // The handler just refills the list; the toggle's state is not passed on.
  SetGadgetHandler(kSubjectsUnhideToggle, admin::FillSubjectsListGadget);

  SetGadgetHandler(kSubjectEditHelpButton, [] { core::OpenHelpTopic("Adding_a_new_subject"); });
  SetGadgetHandler(kSubjectEditName, [] {
    if (SubjectNameChanged()) SuggestFromSubjectName();
  });
  // The result is ignored here: picking a bank by hand shows or hides the language fields but
  // suggests no language.
  SetGadgetHandler(kSubjectEditBank, [] { admin::ShowLanguageFields(false); });
  SetGadgetHandler(kSubjectEditLanguage, [] {
    if (SubjectNameChanged()) SuggestCountry();
  });
  SetGadgetHandler(kSubjectEditOkButton, SaveSubject);
  SetGadgetHandler(kSubjectEditCancelButton, CloseSubjectEditor);

  // The layout section windows and the grid editor add a subject over themselves.
  SetGadgetHandler(layouts::kSectionEditAddSubject, [] { AddSubjectOver(layouts::kSectionEditWindow); });
  SetGadgetHandler(layouts::kSubjectTextsAddSubject, [] { AddSubjectOver(layouts::kSubjectTextsWindow); });
  SetGadgetHandler(layouts::kSubjectSectionAddSubject, [] { AddSubjectOver(layouts::kSubjectSectionWindow); });
  SetGadgetHandler(layouts::kGridAddSubject, [] { AddSubjectOver(layouts::kGridWindow); });
}

}  // namespace mainwindow
