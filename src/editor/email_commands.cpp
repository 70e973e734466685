/*
 * Runs the buttons of the e-mail window: a test message, the send to the listed students, saving
 * the log and closing. Start and Exit first copy the typed settings into the school's details and
 * count the changes, and the details are uploaded only when that count is above zero. Start then
 * walks the recipient rows, packs those to be sent into one string for EmailDocuments and adds the
 * rows it passed over to the outcome that comes back. The closing message and the log are both
 * made from that outcome. The handlers share the school's details, the growing log text and the
 * last chosen log file.
 */
#include "editor/email_commands.h"

#include <filesystem>
#include <vector>

#include "core/file_util.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/whole_number.h"
#include "kit/help_links.h"
#include "kit/message_window.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/system.h"
#include "platform/window.h"
#include "server/mail_sender.h"
#include "server/school_details_upload.h"
#include "writing/student_document.h"

namespace mainwindow {

namespace {

using namespace layouts;

constexpr int kDashes = 69;


// Takes off blanks and tabs only; line ends at either side stay. A field of nothing but blanks
// becomes empty, which the callers read as not filled in.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(text.begin());
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// A text with every line end (CR LF, CR or LF) as LF: the body editor
// gives its own line ends back.
std::string LineEndsAsLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // The LF of a CR LF pair is skipped because the CR has already given the line end:
      // "a\r\nb\rc" becomes "a\nb\nc", not a text with an empty line in it.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Counts a change only when the values differ, so a window left as it was adds nothing and causes
// no upload.
template <class T>
void TakeOver(T& stored, const T& typed, std::int32_t& changes) {
  if (stored == typed) return;
  stored = typed;
  ++changes;
}

// The settings typed in the window into the school's details; the number
// that changed (the password, kept in memory only, never counts).
std::int32_t TakeOverSettings() {
  core::SchoolDetailsRecord& s = core::SchoolDetails;
  std::int32_t changes = 0;
  TakeOver(s.smtpserver, Trimmed(plat::GetGadgetText(kEmailServerField)), changes);
  TakeOver(s.smtpuser, Trimmed(plat::GetGadgetText(kEmailUserField)), changes);
  TakeOver(s.smtpfrom, Trimmed(plat::GetGadgetText(kEmailFromField)), changes);
  TakeOver(s.smtpsubject, Trimmed(plat::GetGadgetText(kEmailSubjectField)), changes);
  const std::string body = plat::GetGadgetText(kEmailBodyEditor);
  // Both sides are compared with like line ends, so a body that differs only in CR LF against LF
  // is not a change. When it does differ, the text is stored just as the editor gave it.
  if (LineEndsAsLf(body) != LineEndsAsLf(s.smtpcomment)) TakeOver(s.smtpcomment, body, changes);
  TakeOver(s.smtpport, core::ReadWholeNumber(Trimmed(plat::GetGadgetText(kEmailPortField))), changes);
  TakeOver(s.smtpemailhq, plat::GetGadgetState(kEmailHighQualityBox) != 0 ? 1 : 0, changes);
  TakeOver(s.smtpssl, plat::GetGadgetState(kEmailEncryptionCombo), changes);
  // Assigned directly instead of through TakeOver, so a new password alone leaves the count at 0
  // and uploads nothing.
  s.SmtpPassword = plat::GetGadgetText(kEmailPasswordField);
  return changes;
}

// One upload carries the details however many fields changed. After a failed upload the user is
// told, and the typed values stay in memory.
void SaveChangedSettings(std::int32_t changes) {
  if (changes <= 0) return;
  if (server::UpdateSchoolDetails(core::LoginUsername, core::LoginPassword, 0) == 0) {
    core::ShowErrorWithDetail("Unable to save details.");
  }
}

// The closing counts: every listed student is in one of them.
std::string Counts(const EmailOutcome& outcome) {
  // Sent and not sent are shown even at 0, the other counts only above it, for example "Sent: 12,
  // not sent: 0, no address: 3."
  std::string text = "Sent: " + std::to_string(outcome.sent) + ", not sent: " + std::to_string(outcome.failed);
  if (outcome.notKnown > 0) text += ", not known: " + std::to_string(outcome.notKnown);
  if (outcome.noAddress > 0) text += ", no address: " + std::to_string(outcome.noAddress);
  if (outcome.sentBefore > 0) text += ", sent before: " + std::to_string(outcome.sentBefore);
  return text + ".";
}

}  // namespace

// The order of the tests decides the text: a cancelled run says so even if some messages failed,
// and a blank server name is named as the cause only once something has failed or is not known.
// The counts are added by the caller.
std::string EmailOutcomeText(const EmailOutcome& outcome) {
  if (outcome.cancelled) return "User cancelled E-Mail.";
  if (outcome.failed == 0 && outcome.notKnown == 0) return "Appeared to send ok.";
  if (Trimmed(core::SchoolDetails.smtpserver).empty()) return "An error occurred.  SMTP Server cannot be blank!";
  std::string text = "Not every report was sent: the Result column says why.";
  if (outcome.notKnown > 0) {
    text += core::ApplyTerminology(
        "\r\rFor a [student] shown \"Not known if sent\" the e-mail server's answer was lost: it may have "
        "taken the message. Start again does not send it twice.");
  }
  if (!outcome.lastError.empty()) text += "\r\rThe last error: " + outcome.lastError;
  return text;
}

void EmailTest() {
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  // The empty recipient string marks this call as the test; EmailStart calls EmailDocuments only
  // with at least one recipient. The settings typed in the window are not taken over here.
  const EmailOutcome outcome = EmailDocuments(core::LoginUsername, core::LoginPassword, "");
  const std::string text = outcome.last == server::kMailSent ? "Appeared to send ok."
                           : outcome.cancelled               ? "User cancelled test."
                                                             : "An error occured.";
  core::ShowClickOkMessage("Completed test.\x1b" + text);
}

// Sends to the rows that have an address, after one question to the user. Each way out after the
// settings are taken over also saves them, so a cancelled send still keeps what was typed. In a
// row, column 2 is the address, column 3 the result, and the item data the student's id.
void EmailStart() {
  const std::int32_t changes = TakeOverSettings();
  // The Result cells tell only what this Start does.
  const int rows = plat::CountGadgetItems(kEmailRecipientsList);
  for (int row = 0; row < rows; ++row) plat::SetGadgetItemText(kEmailRecipientsList, row, "", 3);
  // The rows with an address, and of them those sent (or perhaps sent) in
  // this report period before.
  std::int32_t withAddress = 0;
  std::int32_t sentBefore = 0;
  std::int32_t notKnownBefore = 0;
  for (int row = 0; row < rows; ++row) {
    if (Trimmed(plat::GetGadgetItemText(kEmailRecipientsList, row, 2)).empty()) continue;
    ++withAddress;
    const EmailSentState* before =
        EmailSentBefore(core::CurrentReportId, plat::GetGadgetItemData(kEmailRecipientsList, row));
    // The conditional picks which of the two counters is raised. Rows without an address were
    // skipped above, so the two together never exceed withAddress.
    if (before != nullptr) ++(*before == EmailSentState::kSent ? sentBefore : notKnownBefore);
  }
  bool onlyNotSent = false;
  if (sentBefore + notKnownBefore > 0) {
    std::string text = core::ApplyTerminology("Sent before.\x1b" + std::to_string(sentBefore) + " of the " +
                                              std::to_string(withAddress) +
                                              " [student]s listed with an e-mail address were sent this report before");
    if (notKnownBefore > 0) {
      text += ", and for " + std::to_string(notKnownBefore) +
              " it is not known: the e-mail server's answer was lost, so it may have taken the message";
    }
    // With 30 addresses, 12 sent before and 1 not known, Yes offers 17 and No all 30. The not
    // known ones are left out of Yes because they may already have the message.
    text += ".\r\rYes: send only to the " + std::to_string(withAddress - sentBefore - notKnownBefore) +
            " not sent.\rNo: send to all " + std::to_string(withAddress) + " again.";
    const std::int32_t answer = core::AskYesNoCancel(text, 0, core::MessageFlags::kQuestion);
    if (answer == core::MessageAnswer::kCancel) {
      SaveChangedSettings(changes);
      return;
    }
    // Stays false after No and after the plain confirmation, so the loop below then passes over
    // nobody for having been sent before.
    onlyNotSent = answer == core::MessageAnswer::kYes;
  } else if (!core::ConfirmAction("send report documents via e-mail (no undo)")) {
    SaveChangedSettings(changes);
    return;
  }
  // Reached only after the plain confirmation, since without addresses nothing can count as sent
  // before.
  if (withAddress == 0) {
    core::ShowClickOkMessage(
        core::ApplyTerminology("There are no [student]s in the list with an e-mail address filled in."));
    SaveChangedSettings(changes);
    return;
  }
  // The log runs on over several sends; a dashed line parts this one from the text already there.
  if (!EmailLogText.empty()) EmailLogText += "\r\n\r\n" + std::string(kDashes, '-') + "\r\n\r\n";
  AddEmailLogLine("\tE-Mail send started\r\n");
  // Kept apart from the send's own outcome, which is assigned as a whole below and would wipe
  // counts made in this loop.
  EmailOutcome passedOver;
  std::string recipients;
  std::vector<std::int32_t> runStudents;
  for (int row = 0; row < rows; ++row) {
    const std::int32_t studentId = plat::GetGadgetItemData(kEmailRecipientsList, row);
    const std::string address = Trimmed(plat::GetGadgetItemText(kEmailRecipientsList, row, 2));
    if (address.empty()) {
      ShowEmailStatus(kEmailNoAddressText, studentId);
      ++passedOver.noAddress;
      continue;
    }
    if (const EmailSentState* state = EmailSentBefore(core::CurrentReportId, studentId); onlyNotSent && state) {
      ShowEmailStatus(*state == EmailSentState::kSent ? kEmailSentBeforeText : kEmailNotKnownBeforeText, studentId);
      // Students whose earlier send is not known are counted here too; only the text in their row
      // tells them apart.
      ++passedOver.sentBefore;
      continue;
    }
    const std::string id = std::to_string(studentId);
    runStudents.push_back(studentId);
    // Each recipient is the id, "^", the address and "|", so student 12 gives "12^a@b|".
    // runStudents holds the same students in the same order.
    recipients += id + "^" + address + "|";
    EmailLogText += "\tInternal id: " + id + "\tE-Mail: " + server::CleanHeaderValue(address) + "\r\n";
  }
  EmailOutcome outcome;
  if (!recipients.empty()) {
    if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
    writing::BeginOutputRun(runStudents);
    // The school's details just read again hold the settings as saved: those
    // typed in the window stand, and are saved after the run as before.
    TakeOverSettings();
    // The second TakeOverSettings just above has its result dropped on purpose: whether to upload
    // at the end rests on the count taken when Start was pressed, before the details were read
    // again.
    outcome = EmailDocuments(core::LoginUsername, core::LoginPassword, recipients);
  }
  outcome.noAddress += passedOver.noAddress;
  outcome.sentBefore += passedOver.sentBefore;
  const std::string text = EmailOutcomeText(outcome);
  AddEmailLogLine("\t" + text + " " + Counts(outcome) + "\r\n");
  core::ShowClickOkMessage("Completed E-Mail.\x1b" + text + "\r\r" + Counts(outcome));
  SaveChangedSettings(changes);
}

// The fields are read while the window still exists; the upload comes after it has closed.
void EmailExit() {
  const std::int32_t changes = TakeOverSettings();
  core::CloseDialogWindow(kEmailWindow);
  SaveChangedSettings(changes);
}

void EmailSaveLog() {
  std::string proposed = EmailLogFile;
  if (proposed.empty()) {
    proposed = (std::filesystem::path(plat::UserFolder(plat::UserFolderKind::kDesktop)) / "email_log.txt").string();
  }
  const std::string chosen = plat::SaveFileRequester("Log File", proposed, "Text files (*.txt)|*.txt");
  // An empty choice is stored as well, so the next Save Log proposes the file on the desktop
  // again.
  EmailLogFile = chosen;
  if (chosen.empty()) return;
  if (!core::WriteUserFile(chosen, EmailLogText + "\r\n")) {
    core::ShowWarningMessage("Unable to create log file.");
    return;
  }
  core::ShowClickOkMessage("Log file created.\r\n\r\n" + chosen);
}

// The push buttons act only on a left click, while the encryption list and the two recipient
// options pass their events straight on.
void ConnectEmailCommands() {
  SetMenuHandler(ids::kMenuEmailDocuments, [] { OpenEmailDocumentsWindow(ids::kMainWindow); });
  SetGadgetHandler(kEmailHelpButton, [] {
    if (LeftClicked()) core::OpenHelpTopic("Emailing_reports");
  });
  SetGadgetHandler(kEmailEncryptionCombo, FollowEncryptionWithPort);
  SetGadgetHandler(kEmailTestButton, [] {
    if (LeftClicked()) EmailTest();
  });
  for (const int option : {kEmailSelectedOption, kEmailAllListedOption}) {
    SetGadgetHandler(option, FillEmailRecipientsList);
  }
  SetGadgetHandler(kEmailSaveLogButton, [] {
    if (LeftClicked()) EmailSaveLog();
  });
  SetGadgetHandler(kEmailStartButton, [] {
    if (LeftClicked()) EmailStart();
  });
  SetGadgetHandler(kEmailExitButton, [] {
    if (LeftClicked()) EmailExit();
  });
}

}  // namespace mainwindow
