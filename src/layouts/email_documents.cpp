#include "layouts/email_documents.h"

#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "core/date_text.h"
#include "core/file_util.h"
#include "core/ids.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "files/connection_settings.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "layouts/page_output.h"
#include "layouts/pagination.h"
#include "layouts/writer_box_drawing.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/window.h"
#include "server/documents_ahead.h"
#include "server/mail_sender.h"
#include "writing/placeholders.h"
#include "writing/student_document.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace layouts {

namespace {

constexpr int kWindowWidth = 1038;
constexpr int kWindowHeight = 458;
constexpr int kBannerGadgetHeight = 33;
// The gadgets sit under the banner.
constexpr int kEmailTop = kBannerGadgetHeight;
constexpr int kHighQualityJpeg = 9;
constexpr int kLastNumberedWindow = 67;
constexpr int kClueWindow = 52;
constexpr int kTutorialPlayerWindow = 53;
constexpr int kNoAddressColour = plat::RgbColour(160, 0, 0);

int LastOwner = 0;
int LastRow = -1;

constexpr std::string_view kDefaultSubject = "School report for [forename] [surname] ([report]).";
constexpr std::string_view kDefaultBody =
    "Please find attached the school report for [forename] [surname] ([report]).\r\n\r\n"
    "If you have any questions the please contact the school office or [teacher] at the school.\r\n\r\n"
    "[head]";

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

std::string TrimmedOf(int gadget) { return Trimmed(plat::GetGadgetText(gadget)); }

void Label(int y, std::string_view text, int x = 4, int w = 90) {
  plat::TextGadget(plat::kAnyNumber, x, kEmailTop + y, w, 25, text, plat::GadgetFlag::kRight);
}

void BuildEmailWindow(int owner) {
  using plat::GadgetFlag;
  using plat::WindowFlag;
  plat::GadgetListScope keep;
  if (plat::OpenWindow(kEmailWindow, 0, 0, kWindowWidth, kWindowHeight + kEmailTop, core::ProgramTitle,
                       WindowFlag::kToolWindow | WindowFlag::kCentreOwner | WindowFlag::kHidden | WindowFlag::kSystemMenu |
                           WindowFlag::kCloseBox,
                       owner) < 0)
    return;
  core::WindowBannerEntry& banner = core::WindowBannerTable[kEmailWindow];
  banner.icon = kEmailIcon;
  banner.caption = "E-Mail Documents";
  banner.bannerHeight = kBannerGadgetHeight;
  core::PaintWindowBanner(kEmailWindow);
  const int row = kEmailTop + 4;
  core::CreateImageButton(kEmailHelpButton, 4, row, 90, 25, "Help");
  core::CreateImageButton(kEmailTestButton, 98, row, 90, 25, "Test", core::kPushButton, kEmailTestIcon);
  plat::OptionGadget(kEmailImageFilesOption, 192, row, 90, 25, "Image files");
  plat::OptionGadget(kEmailPdfFileOption, 286, row, 90, 25, "PDF file");
  plat::CheckBoxGadget(kEmailHighQualityBox, 380, row, 184, 25, "Higher quality");
  plat::OptionGadget(kEmailSelectedOption, 568, row, 90, 25, "Selected");
  plat::OptionGadget(kEmailAllListedOption, 662, row, 90, 25, "All listed");
  plat::SetGadgetState(kEmailSelectedOption, 1);
  core::CreateImageButton(kEmailSaveLogButton, 756, row, 90, 25, "Save Log");
  core::CreateImageButton(kEmailStartButton, 850, row, 90, 25, "Start", core::kPushButton, kEmailStartIcon);
  core::CreateImageButton(kEmailExitButton, 944, row, 90, 25, "Exit");
  const char* labels[] = {"Server:", "Encryption:", "Username:", "Password:", "From:", "Subject:", "Body:"};
  const int ys[] = {56, 85, 114, 143, 172, 201, 230};
  for (int i = 0; i < 7; ++i) Label(ys[i], labels[i]);
  Label(85, "Port:", 235, 47);
  plat::StringGadget(kEmailServerField, 98, kEmailTop + 52, 278, 25, "");
  plat::ComboBoxGadget(kEmailEncryptionCombo, 98, kEmailTop + 81, 133, 25);
  plat::AddGadgetItem(kEmailEncryptionCombo, -1, "Unencrypted", kUnencryptedIcon);
  plat::AddGadgetItem(kEmailEncryptionCombo, -1, "SSL/TLS", kEncryptedIcon);
  plat::AddGadgetItem(kEmailEncryptionCombo, -1, "STARTTLS", kEncryptedIcon);
  plat::StringGadget(kEmailPortField, 286, kEmailTop + 81, 90, 25, "", GadgetFlag::kNumeric);
  plat::StringGadget(kEmailUserField, 98, kEmailTop + 110, 278, 25, "");
  plat::StringGadget(kEmailPasswordField, 98, kEmailTop + 139, 278, 25, "", GadgetFlag::kPassword);
  plat::SetGadgetToolTip(kEmailPasswordField, "For security reasons your password is not saved on our servers.");
  plat::StringGadget(kEmailFromField, 98, kEmailTop + 168, 278, 25, "");
  plat::StringGadget(kEmailSubjectField, 98, kEmailTop + 197, 278, 25, "");
  plat::EditorGadget(kEmailBodyEditor, 98, kEmailTop + 226, 278, 170, GadgetFlag::kWordWrap);
  plat::ListIconGadget(kEmailRecipientsList, 380, kEmailTop + 52, 654, 344, "UPN", 130,
                       GadgetFlag::kFullRowSelect | GadgetFlag::kGridLines);
  plat::AddGadgetColumn(kEmailRecipientsList, 1, "Name", 180);
  plat::AddGadgetColumn(kEmailRecipientsList, 2, "E-Mail", 180);
  plat::AddGadgetColumn(kEmailRecipientsList, 3, "Result", 150);
  plat::TextGadget(kEmailStatusLine, 4, kEmailTop + 404, 1030, 25, "");
  plat::SetGadgetColour(kEmailStatusLine, plat::ColourKind::kFront, plat::RgbColour(160, 0, 0));
  plat::HideGadget(kEmailImageFilesOption, true);
  plat::HideGadget(kEmailPdfFileOption, true);
}

// The rows' students: every listed one, or the selected ones and the current.
std::vector<const core::StudentRecord*> RecipientStudents(bool allListed) {
  std::vector<const core::StudentRecord*> students;
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& s = core::StudentArray[static_cast<std::size_t>(i)];
    if (allListed || s.selected != 0 || s.id == core::CurrentStudentId) students.push_back(&s);
  }
  return students;
}

const core::StudentRecord* StudentById(std::int32_t id) {
  for (std::int32_t i = 0; i < core::StudentArrayCount; ++i) {
    if (core::StudentArray[static_cast<std::size_t>(i)].id == id) return &core::StudentArray[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

// The windows a send disables, so that exactly these are enabled again.
// The message window (0) and the windows hidden meanwhile are left alone:
// a message the run shows (or a wait it opens) must be answerable.
std::vector<int> DisableOtherWindows() {
  std::vector<int> disabled;
  for (int window = 0; window <= kLastNumberedWindow; ++window) {
    if (window == kEmailWindow || window == kClueWindow || window == kTutorialPlayerWindow ||
        window == core::ids::kRequesterWindow)
      continue;
    if (!plat::IsWindow(window) || plat::IsWindowHidden(window) || plat::IsWindowDisabled(window)) continue;
    plat::DisableWindow(window, true);
    disabled.push_back(window);
  }
  return disabled;
}

// The addresses of a stored e-mail text: "," and ";" separate them.
std::vector<std::string> SplitAddresses(std::string_view text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : std::string(text) + ";") {
    if (c == ',' || c == ';') {
      std::string trimmed = Trimmed(part);
      if (!trimmed.empty()) parts.push_back(std::move(trimmed));
      part.clear();
    } else {
      part += c;
    }
  }
  return parts;
}

void FreeImages(std::vector<int>& images) {
  for (const int image : images) {
    if (plat::IsImage(image)) plat::FreeImage(image);
  }
  images.clear();
}

// Renders the current student's selected pages: the images in reverse
// page order. Counts pages that could not be made.
std::vector<int> RenderEmailImages(bool highQuality, std::int32_t& failures) {
  std::vector<int> images;
  EditorDrawingMode = 0;
  const double w = highQuality ? writing::PageWidth : writing::PageWidth / 2.0;
  const double h = highQuality ? writing::PageHeight : writing::PageHeight / 2.0;
  PrintablePageWidth = static_cast<std::int32_t>(std::lround(w));
  const PreparedPages prepared = BeginPageOutput();
  failures += prepared.failedBoxes;
  for (const std::int32_t page : PageListEntries(ParsePageRanges(prepared.lastPage))) {
    const int image = ComposePageImage(page, w, h, failures);
    if (image != 0) images.insert(images.begin(), image);
  }
  ReleaseOutputImages();
  return images;
}

// Waits for the send, taking window events: Exit cancels. The last
// progress value.
std::int64_t WaitForSend(server::MailSender& sender, std::int32_t id, const std::string& name, bool& cancelled) {
  std::int64_t shown = 0;
  for (;;) {
    const plat::Event event = plat::TakeEvent();
    if (event) {
      if (event.kind == plat::EventKind::kGadget && event.gadget == kEmailExitButton &&
          event.type == plat::GadgetEventType::kLeftClick) {
        sender.Cancel();
        cancelled = true;
        ShowEmailStatus("Cancelled.", id);
        AddEmailLogLine("\tCancelled.\r\n");
        return server::kMailError;
      }
      continue;
    }
    const std::int64_t progress = sender.Progress();
    int pause = 1;
    if (progress != shown && progress != 0) {
      shown = progress;
      std::string status;
      if (progress == server::kMailConnected) {
        status = "Connected.";
      } else if (progress == server::kMailSent) {
        status = "Sent.";
      } else if (progress == server::kMailError) {
        status = "An error occured.";
      } else {
        status = "Transferred " + core::FormatByteSize(double(progress)) + " (" + name + "). ";
      }
      std::string logged = status;
      if (progress == server::kMailError && !sender.Error().empty()) logged += " " + sender.Error();
      AddEmailLogLine("\t" + logged + "\r\n");
      ShowEmailStatus(status, id);
      if (progress < 0) pause = 5;
      if (progress == server::kMailSent || progress == server::kMailError) return progress;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
}

}  // namespace

const EmailSentState* EmailSentBefore(std::int32_t reportId, std::int32_t studentId) {
  const auto it = EmailsSent.find({reportId, studentId});
  return it == EmailsSent.end() ? nullptr : &it->second;
}

void AddEmailLogLine(std::string_view text) { EmailLogText += core::FormatNowText() + std::string(text); }

void OpenEmailDocumentsWindow(int owner) {
  if (owner == 0) owner = LastOwner;
  if (plat::IsWindow(kEmailWindow)) {
    if (owner != LastOwner) core::SetWindowOwner(kEmailWindow, owner);
  } else {
    // A window built anew belongs to a new sign-in: what this account sent
    // is read from its record (an earlier sign-in's is not this one's).
    EmailsSent = core::LoadEmailsSent();
    BuildEmailWindow(owner);
    if (!plat::IsWindow(kEmailWindow)) return;
  }
  LastOwner = owner;
  core::AttachDialogToOwner(kEmailWindow, owner, true);
  core::SchoolDetailsRecord& s = core::SchoolDetails;
  if (s.smtpsubject.empty()) s.smtpsubject = kDefaultSubject;
  if (s.smtpcomment.empty()) s.smtpcomment = kDefaultBody;
  if (s.smtpfrom.empty()) s.smtpfrom = s.email;
  plat::SetGadgetText(kEmailServerField, s.smtpserver);
  plat::SetGadgetState(kEmailEncryptionCombo, std::clamp(s.smtpssl, 0, 2));
  if (s.smtpport != 0) plat::SetGadgetText(kEmailPortField, std::to_string(s.smtpport));
  else SetDefaultSmtpPort();
  plat::SetGadgetState(s.smtppdf == 0 ? kEmailImageFilesOption : kEmailPdfFileOption, 1);
  plat::SetGadgetText(kEmailUserField, s.smtpuser);
  plat::SetGadgetText(kEmailPasswordField, s.SmtpPassword);
  plat::SetGadgetText(kEmailFromField, s.smtpfrom);
  plat::SetGadgetText(kEmailSubjectField, s.smtpsubject);
  plat::SetGadgetText(kEmailBodyEditor, s.smtpcomment);
  plat::SetGadgetState(kEmailHighQualityBox, s.smtpemailhq != 0 ? 1 : 0);
  FillEmailRecipientsList();
  plat::HideWindow(kEmailWindow, false);
  plat::ActivateWindow(kEmailWindow);
}

void SetDefaultSmtpPort() {
  const int choice = plat::GetGadgetState(kEmailEncryptionCombo);
  const int port = choice == server::kMailSslTls ? 465 : choice == server::kMailStartTls ? 587 : 25;
  plat::SetGadgetText(kEmailPortField, std::to_string(port));
}

void FillEmailRecipientsList() {
  if (!plat::IsGadget(kEmailRecipientsList)) return;
  plat::ClearGadgetItems(kEmailRecipientsList);
  LastRow = -1;
  const bool all = plat::GetGadgetState(kEmailAllListedOption) != 0;
  for (const core::StudentRecord* s : RecipientStudents(all)) {
    const std::string name = core::FormatFullName(s->knownas, s->surname, core::Settings.StudentSortMode);
    const int row = plat::AddGadgetItem(kEmailRecipientsList, -1, s->upn + "\n" + name + "\n" + s->email + "\n");
    if (row < 0) continue;
    plat::SetGadgetItemData(kEmailRecipientsList, row, s->id);
    if (Trimmed(s->email).empty()) {
      plat::SetGadgetItemColour(kEmailRecipientsList, row, plat::ColourKind::kFront, kNoAddressColour);
    }
  }
}

void EnableEmailControls(std::int32_t disable) {
  for (const int gadget : {kEmailServerField, kEmailPortField, kEmailEncryptionCombo, kEmailUserField, kEmailFromField,
                           kEmailSubjectField, kEmailBodyEditor, kEmailSelectedOption, kEmailTestButton,
                           kEmailStartButton, kEmailHighQualityBox}) {
    if (plat::IsGadget(gadget)) plat::DisableGadget(gadget, disable != 0);
  }
}

void ShowEmailStatus(std::string_view text, std::int32_t studentId) {
  if (plat::IsGadget(kEmailStatusLine)) plat::SetGadgetText(kEmailStatusLine, text);
  if (studentId == 0 || !plat::IsGadget(kEmailRecipientsList)) return;
  int row = -1;
  if (LastRow >= 0 && LastRow < plat::CountGadgetItems(kEmailRecipientsList) &&
      plat::GetGadgetItemData(kEmailRecipientsList, LastRow) == studentId) {
    row = LastRow;
  } else {
    row = plat::FindGadgetItemByData(kEmailRecipientsList, studentId);
  }
  if (row < 0) return;
  LastRow = row;
  plat::SetGadgetItemText(kEmailRecipientsList, row, text, 3);
}

EmailOutcome EmailDocuments(const std::string& user, const std::string& password, std::string_view recipients) {
  EmailOutcome outcome;
  EnableEmailControls(1);
  plat::SetWindowTopMost(kEmailWindow, true);
  const int active = plat::ActiveWindow();
  const std::vector<int> disabled = DisableOtherWindows();

  std::string list(recipients);
  while (!list.empty() && list.front() == '|') list.erase(list.begin());
  while (!list.empty() && list.back() == '|') list.pop_back();
  std::vector<std::string> entries;
  if (list.empty()) {
    entries.emplace_back();
  } else {
    for (std::size_t start = 0;;) {
      const std::size_t bar = list.find('|', start);
      entries.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  const bool highQuality = plat::GetGadgetState(kEmailHighQualityBox) != 0;
  const std::int32_t remembered = core::CurrentStudentId;
  const std::string from = TrimmedOf(kEmailFromField);
  server::MailServer mailServer;
  mailServer.host = TrimmedOf(kEmailServerField);
  mailServer.port = core::ReadWholeNumber(TrimmedOf(kEmailPortField));
  mailServer.security = plat::GetGadgetState(kEmailEncryptionCombo);
  mailServer.user = TrimmedOf(kEmailUserField);
  mailServer.password = plat::GetGadgetText(kEmailPasswordField);
  mailServer.caFile = core::Connection.CaFile;
  const std::string mailer = core::ProgramTitle.substr(0, core::ProgramTitle.find(' '));
  bool rendered = false;

  // The students' ids in the list's order (0 for the test message); the
  // documents of the next few are fetched while one is drawn and sent.
  std::vector<std::int32_t> ids;
  for (const std::string& entry : entries) ids.push_back(core::ReadWholeNumber(entry.substr(0, entry.find('^'))));
  std::optional<server::DocumentsAheadRun> ahead(std::in_place);
  // A student's row says why the message was not sent, and the run goes on.
  const auto notSent = [&](std::int32_t id, const std::string& reason) {
    ShowEmailStatus("Not sent: " + reason, id);
    AddEmailLogLine("\tNot sent: " + reason + "\r\n");
    outcome.lastError = reason;
    ++outcome.failed;
  };
  const std::int32_t period = core::CurrentReportId;
  // Each change of what was sent is written to the account's record at
  // once, so that it holds after the program ends; a record that cannot be
  // written is told once per run.
  bool recordFailed = false;
  const auto record = [&](std::int32_t id, std::optional<EmailSentState> state) {
    if (state) EmailsSent[{period, id}] = *state;
    else EmailsSent.erase({period, id});
    const std::string failure = core::StoreEmailsSent(EmailsSent);
    if (failure.empty() || recordFailed) return;
    recordFailed = true;
    core::ReportFileFailure("The record of the reports e-mailed could not be kept whole on this computer. " + failure +
                            " After the program is started again, Start may offer to send a report again that was "
                            "sent in this run.");
  };
  std::size_t e = 0;
  for (; e < entries.size() && !outcome.cancelled; ++e) {
    const std::string& entry = entries[e];
    const bool test = entry.empty();
    std::int32_t id = 0;
    std::string address;
    std::vector<int> images;
    std::int32_t pageFailures = 0;
    if (test) {
      address = from;
    } else {
      const std::size_t caret = entry.find('^');
      id = core::ReadWholeNumber(entry.substr(0, caret));
      const std::string listed = caret == std::string::npos ? std::string() : Trimmed(entry.substr(caret + 1));
      std::string loadFailure;
      if (id != 0) {
        for (std::size_t j = e; j < ids.size() && j < e + server::kDocumentsAhead; ++j) {
          if (ids[j] != 0 && !writing::FetchStudentDocumentAhead(user, password, ids[j])) break;
        }
        core::CurrentStudentId = id;
        // A report the server could not give whole is not sent from what
        // memory holds: a later run downloads it again.
        loadFailure = writing::LoadStudentForOutput(user, password);
        rendered = true;
        const core::StudentRecord* student = StudentById(id);
        address = student != nullptr ? Trimmed(student->email) : std::string();
        if (!address.empty() && loadFailure.empty()) images = RenderEmailImages(highQuality, pageFailures);
      }
      ShowEmailStatus("Creating email.", id);
      if (address.empty()) {
        ShowEmailStatus(kEmailNoAddressText, id);
        AddEmailLogLine("\t" + std::string(kEmailNoAddressText) + "\r\n");
        ++outcome.noAddress;
        continue;
      }
      if (address != listed) {
        ShowEmailStatus("E-mail verification mismatch.", id);
        FreeImages(images);
        outcome.lastError = "E-mail verification mismatch.";
        ++outcome.failed;
        continue;
      }
      if (!loadFailure.empty()) {
        notSent(id, loadFailure);
        continue;
      }
    }
    if (test) ShowEmailStatus("Creating email.", id);

    server::MailMessage message;
    message.from = from;
    message.subject = writing::ReplacePlaceholders(TrimmedOf(kEmailSubjectField), 1, core::SecondBrandActive != 0);
    message.body = writing::ReplacePlaceholders(plat::GetGadgetText(kEmailBodyEditor), 1, core::SecondBrandActive != 0);
    message.mailer = mailer;
    message.to = SplitAddresses(address);
    const std::string name = core::CurrentStudentForename + " " + core::CurrentStudentSurname;
    AddEmailLogLine("\tEmailing " + name + "'s report - " + std::to_string(images.size()) + " page(s) to " +
                    server::CleanHeaderValue(address) + "\r\n");
    const std::size_t count = images.size();
    std::size_t k = count;
    for (const int image : images) {
      ShowEmailStatus("Compressing Report (" + name + ")." + std::string(k, '.'), id);
      const plat::ImageFormat format = highQuality ? plat::ImageFormat::kJpeg : plat::ImageFormat::kPng;
      const std::string extension = highQuality ? "jpg" : "png";
      const auto encoded = plat::EncodeImage(image, format, plat::EncodeOptions{highQuality ? kHighQualityJpeg : 7, 24});
      const std::size_t size = encoded ? encoded->size() : 0;
      AddEmailLogLine("\tImage " + std::to_string(k) + " size is " + core::FormatByteSize(double(size)) + " (" +
                      extension + ")\r\n");
      if (encoded && !encoded->empty()) {
        message.attachments.push_back({"page" + std::to_string(k) + "of" + std::to_string(count) + "." + extension,
                                       highQuality ? "image/jpeg" : "image/png", *encoded});
      } else {
        ++pageFailures;
      }
      --k;
    }
    FreeImages(images);
    if (pageFailures > 0) {
      // A report with a page that could not be made is not sent incomplete.
      notSent(id, "A page of the report could not be made.");
      continue;
    }
    server::MailSender sender;
    if (!sender.Start(mailServer, message)) {
      // The message or the settings refused before anything went (an
      // address that is not valid): the next student may still go.
      outcome.last = server::kMailError;
      notSent(id, sender.Error());
      continue;
    }
    // While the message is on its way the server may take it: a program
    // ended meanwhile finds it not known, never not sent.
    const bool marked = id != 0 && EmailSentBefore(period, id) == nullptr;
    if (marked) record(id, EmailSentState::kNotKnown);
    outcome.last = WaitForSend(sender, id, name, outcome.cancelled);
    if (outcome.last == server::kMailSent) {
      ++outcome.sent;
      if (id != 0) record(id, EmailSentState::kSent);
    } else if (outcome.cancelled) {
      if (marked) record(id, std::nullopt);
      ++outcome.failed;
    } else if (sender.NotKnown()) {
      // Recorded as not known when it went (a report sent before stays sent).
      const std::string text = "Not known if sent: " + sender.Error();
      ShowEmailStatus(text, id);
      AddEmailLogLine("\t" + text + "\r\n");
      outcome.lastError = sender.Error();
      ++outcome.notKnown;
    } else {
      if (marked) record(id, std::nullopt);
      notSent(id, sender.Error());
    }
  }
  // Exit ended the run: the students after it were not sent.
  for (; e < entries.size(); ++e) {
    const std::int32_t id = ids[e];
    ShowEmailStatus("Not sent: cancelled.", id);
    ++outcome.failed;
  }
  ahead.reset();
  for (const int window : disabled) {
    if (plat::IsWindow(window)) plat::DisableWindow(window, false);
  }
  if (active >= 0 && plat::IsWindow(active)) plat::ActivateWindow(active);
  EnableEmailControls(0);
  plat::SetWindowTopMost(kEmailWindow, false);
  if (rendered) {
    if (PageBreaksShown == 0) RemoveAutoPageBreaks();
    LayOutPages();
    core::CurrentStudentId = remembered;
    EditorDrawingMode = 1;
    writing::LoadStudentDocument(user, password, 0, 1);
    writing::ClearAllDrawnFlags();
  }
  EditorDrawingMode = 1;
  return outcome;
}

}  // namespace layouts
