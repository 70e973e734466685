#include "layouts/email_documents.h"

#include <algorithm>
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
#include "kit/progress_window.h"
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

// Renders the current student's selected pages, in page order. Counts
// pages that could not be made.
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
    if (image != 0) images.push_back(image);
  }
  ReleaseOutputImages();
  return images;
}

// Waits for the send, taking window events, showing and logging each
// progress, until it is done or Exit is clicked, which cancels it at once.
void AwaitSend(server::MailSender& sender, std::int32_t id, const std::string& name, bool& cancelled) {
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
        return;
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
      if (progress == server::kMailSent || progress == server::kMailError) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
  }
}

// The entries of a recipient list ("id^address" joined by "|"); one empty
// entry (the test message) for an empty list.
struct Recipient {
  std::int32_t id = 0;
  std::string listed;  // the address the list names
  bool test = false;
};
std::vector<Recipient> ReadRecipients(std::string_view recipients) {
  std::string list(recipients);
  while (!list.empty() && list.front() == '|') list.erase(list.begin());
  while (!list.empty() && list.back() == '|') list.pop_back();
  if (list.empty()) return {Recipient{0, {}, true}};
  std::vector<Recipient> entries;
  for (std::size_t start = 0;;) {
    const std::size_t bar = list.find('|', start);
    const std::string entry = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    const std::size_t caret = entry.find('^');
    entries.push_back({core::ReadWholeNumber(entry.substr(0, caret)),
                       caret == std::string::npos ? std::string() : Trimmed(entry.substr(caret + 1)), false});
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return entries;
}

// A student's pages drawn for a message, and the pages that could not be
// made (drawn or encoded).
struct Pages {
  std::vector<int> images;
  std::int32_t failures = 0;
};

// What became of a row: each ends the row's steps and is settled in one
// place (EmailRun::Settle).
enum class Verdict { kSent, kNotKnown, kNotSent, kCancelled, kNoAddress, kMismatch };

// A run over the recipient list: for each row its steps in turn (load,
// mark, send, await, record), each step's outcome settled by Settle.
class EmailRun {
 public:
  EmailRun(const std::string& user, const std::string& password, std::string_view recipients)
      : user_(user), password_(password), entries_(ReadRecipients(recipients)) {
    highQuality_ = plat::GetGadgetState(kEmailHighQualityBox) != 0;
    from_ = TrimmedOf(kEmailFromField);
    server_.host = TrimmedOf(kEmailServerField);
    server_.port = core::ReadWholeNumber(TrimmedOf(kEmailPortField));
    server_.security = plat::GetGadgetState(kEmailEncryptionCombo);
    server_.user = TrimmedOf(kEmailUserField);
    server_.password = plat::GetGadgetText(kEmailPasswordField);
    server_.caFile = core::Connection.CaFile;
    mailer_ = core::ProgramTitle.substr(0, core::ProgramTitle.find(' '));
  }

  // Sends every row (Exit ends the run: the rows not reached are not sent).
  void SendAll() {
    std::size_t e = 0;
    for (; e < entries_.size() && !outcome_.cancelled; ++e) SendRow(e);
    for (; e < entries_.size(); ++e) {
      ShowEmailStatus("Not sent: cancelled.", entries_[e].id);
      ++outcome_.failed;
    }
  }

  const EmailOutcome& Outcome() const { return outcome_; }
  bool Rendered() const { return rendered_; }

 private:
  // The steps of one row.
  void SendRow(std::size_t e) {
    const Recipient& row = entries_[e];
    std::string address = from_;
    Pages pages;
    if (!row.test) {
      std::string why;
      const std::optional<Verdict> loaded = Load(e, address, pages, why);
      if (loaded) return Settle(row.id, *loaded, why, false);
    } else {
      ShowEmailStatus("Creating email.", 0);
    }
    const std::string name = core::CurrentStudentForename + " " + core::CurrentStudentSurname;
    const server::MailMessage message = Compose(row.id, address, name, pages);
    FreeImages(pages.images);
    // A report with a page that could not be made is not sent incomplete.
    if (pages.failures > 0) return Settle(row.id, Verdict::kNotSent, "A page of the report could not be made.", false);
    if (ExitClicked(row.id)) return Settle(row.id, Verdict::kCancelled, {}, false);

    // The mark is on disk before anything is sent: a program ended
    // meanwhile finds the message not known, never not sent.
    const bool marked = row.id != 0 && EmailSentBefore(period_, row.id) == nullptr;
    if (marked) Record(row.id, EmailSentState::kNotKnown);
    server::MailSender sender;
    if (!sender.Start(server_, message)) {
      // Refused before anything went (an address that is not valid): the
      // next student may still go.
      outcome_.last = server::kMailError;
      return Settle(row.id, Verdict::kNotSent, sender.Error(), marked);
    }
    AwaitSend(sender, row.id, name, outcome_.cancelled);
    outcome_.last = sender.Progress();
    if (sender.Progress() == server::kMailSent) return Settle(row.id, Verdict::kSent, {}, marked);
    if (sender.NotKnown()) return Settle(row.id, Verdict::kNotKnown, sender.Error(), marked);
    if (outcome_.cancelled) return Settle(row.id, Verdict::kCancelled, {}, marked);
    Settle(row.id, Verdict::kNotSent, sender.Error(), marked);
  }

  // Downloads the row's report and draws its pages; a verdict when the row
  // goes no further (`why` then says why, for kNotSent).
  std::optional<Verdict> Load(std::size_t e, std::string& address, Pages& pages, std::string& why) {
    const Recipient& row = entries_[e];
    address.clear();
    std::string loadFailure;
    bool gone = false;  // the server no longer lists the pupil
    if (row.id != 0) {
      for (std::size_t j = e; j < entries_.size() && j < e + server::kDocumentsAhead; ++j) {
        const std::int32_t ahead = entries_[j].id;
        if (ahead != 0 && !writing::FetchStudentDocumentAhead(user_, password_, ahead)) break;
      }
      core::CurrentStudentId = row.id;
      // A report the server could not give whole is not sent from what
      // memory holds: a later run downloads it again.
      loadFailure = writing::LoadStudentForOutput(user_, password_);
      rendered_ = true;
      if (ExitClicked(row.id)) return Verdict::kCancelled;
      const core::StudentRecord* student = StudentById(row.id);
      gone = student == nullptr;
      address = student != nullptr ? Trimmed(student->email) : std::string();
      if (!address.empty() && loadFailure.empty()) pages.images = RenderEmailImages(highQuality_, pages.failures);
    }
    ShowEmailStatus("Creating email.", row.id);
    // A pupil taken out of the list meanwhile is not sent, and the row says
    // why: her address went with her record.
    if (gone && !loadFailure.empty()) {
      why = loadFailure;
      return Verdict::kNotSent;
    }
    if (address.empty()) return Verdict::kNoAddress;
    if (address != row.listed) {
      FreeImages(pages.images);
      return Verdict::kMismatch;
    }
    if (!loadFailure.empty()) {
      why = loadFailure;
      return Verdict::kNotSent;
    }
    return std::nullopt;
  }

  // Whether Exit was clicked in a wait for the server (the download of a
  // report): the run ends.
  bool ExitClicked(std::int32_t id) {
    if (core::RunExitClicked.load() == 0) return false;
    outcome_.cancelled = true;
    ShowEmailStatus("Cancelled.", id);
    AddEmailLogLine("\tCancelled.\r\n");
    return true;
  }

  // The message with the pages attached in page order.
  server::MailMessage Compose(std::int32_t id, const std::string& address, const std::string& name, Pages& pages) {
    const std::vector<int>& images = pages.images;
    server::MailMessage message;
    message.from = from_;
    message.subject = writing::ReplacePlaceholders(TrimmedOf(kEmailSubjectField), 1, core::SecondBrandActive != 0);
    message.body =
        writing::ReplacePlaceholders(plat::GetGadgetText(kEmailBodyEditor), 1, core::SecondBrandActive != 0);
    message.mailer = mailer_;
    message.to = SplitAddresses(address);
    AddEmailLogLine("\tEmailing " + name + "'s report - " + std::to_string(images.size()) + " page(s) to " +
                    server::CleanHeaderValue(address) + "\r\n");
    const std::size_t count = images.size();
    const plat::ImageFormat format = highQuality_ ? plat::ImageFormat::kJpeg : plat::ImageFormat::kPng;
    const std::string extension = highQuality_ ? "jpg" : "png";
    for (std::size_t k = 1; k <= count; ++k) {
      ShowEmailStatus("Compressing Report (" + name + ")." + std::string(k, '.'), id);
      const auto encoded = plat::EncodeImage(images[k - 1], format,
                                             plat::EncodeOptions{highQuality_ ? kHighQualityJpeg : 7, 24});
      const std::size_t size = encoded ? encoded->size() : 0;
      AddEmailLogLine("\tImage " + std::to_string(k) + " size is " + core::FormatByteSize(double(size)) + " (" +
                      extension + ")\r\n");
      if (encoded && !encoded->empty()) {
        message.attachments.push_back({"page" + std::to_string(k) + "of" + std::to_string(count) + "." + extension,
                                       highQuality_ ? "image/jpeg" : "image/png", *encoded});
      } else {
        ++pages.failures;
      }
    }
    return message;
  }

  // What became of a row: its Result, the log, the counts and the record.
  // A mark made for the message goes unless the server took it or may have.
  void Settle(std::int32_t id, Verdict verdict, const std::string& why, bool marked) {
    switch (verdict) {
      case Verdict::kSent:
        ++outcome_.sent;
        if (id != 0) Record(id, EmailSentState::kSent);
        return;
      case Verdict::kNotKnown: {
        // Recorded as not known when it went (a report sent before stays sent).
        const std::string text = "Not known if sent: " + why;
        ShowEmailStatus(text, id);
        AddEmailLogLine("\t" + text + "\r\n");
        outcome_.lastError = why;
        ++outcome_.notKnown;
        return;
      }
      case Verdict::kNotSent:
        if (marked) Record(id, std::nullopt);
        ShowEmailStatus("Not sent: " + why, id);
        AddEmailLogLine("\tNot sent: " + why + "\r\n");
        outcome_.lastError = why;
        ++outcome_.failed;
        return;
      case Verdict::kCancelled:
        if (marked) Record(id, std::nullopt);
        ++outcome_.failed;
        return;
      case Verdict::kNoAddress:
        ShowEmailStatus(kEmailNoAddressText, id);
        AddEmailLogLine("\t" + std::string(kEmailNoAddressText) + "\r\n");
        ++outcome_.noAddress;
        return;
      case Verdict::kMismatch:
        ShowEmailStatus("E-mail verification mismatch.", id);
        outcome_.lastError = "E-mail verification mismatch.";
        ++outcome_.failed;
        return;
    }
  }

  // Each change of what was sent is written to the account's record at
  // once, so that it holds after the program ends; a record that cannot be
  // written is told once per run.
  void Record(std::int32_t id, std::optional<EmailSentState> state) {
    if (state) EmailsSent[{period_, id}] = *state;
    else EmailsSent.erase({period_, id});
    const std::string failure = core::StoreEmailsSent(EmailsSent);
    if (failure.empty() || recordFailed_) return;
    recordFailed_ = true;
    core::ReportFileFailure("The record of the reports e-mailed could not be kept whole on this computer. " + failure +
                            " After the program is started again, Start may offer to send a report again that was "
                            "sent in this run.");
  }

  const std::string& user_;
  const std::string& password_;
  const std::vector<Recipient> entries_;
  const std::int32_t period_ = core::CurrentReportId;
  bool highQuality_ = false;
  std::string from_;
  std::string mailer_;
  server::MailServer server_;
  EmailOutcome outcome_;
  bool recordFailed_ = false;
  bool rendered_ = false;
};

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

namespace {

constexpr int kDefaultPorts[] = {25, 465, 587};  // by encryption choice

int DefaultSmtpPort(int choice) {
  return choice == server::kMailSslTls ? kDefaultPorts[1] : choice == server::kMailStartTls ? kDefaultPorts[2] : kDefaultPorts[0];
}

}  // namespace

void SetDefaultSmtpPort() {
  plat::SetGadgetText(kEmailPortField, std::to_string(DefaultSmtpPort(plat::GetGadgetState(kEmailEncryptionCombo))));
}

void FollowEncryptionWithPort() {
  const std::string typed = TrimmedOf(kEmailPortField);
  const bool aDefault = std::any_of(std::begin(kDefaultPorts), std::end(kDefaultPorts),
                                    [&](int port) { return typed == std::to_string(port); });
  if (typed.empty() || aDefault) SetDefaultSmtpPort();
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
  plat::FitGadgetColumns(kEmailRecipientsList, false);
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
  // The result reads whole; the list scrolls sideways to it.
  plat::FitGadgetColumns(kEmailRecipientsList, false);
}

EmailOutcome EmailDocuments(const std::string& user, const std::string& password, std::string_view recipients) {
  EnableEmailControls(1);
  plat::SetWindowTopMost(kEmailWindow, true);
  const int active = plat::ActiveWindow();
  const std::vector<int> disabled = DisableOtherWindows();
  const std::int32_t remembered = core::CurrentStudentId;
  // Exit ends the run in a wait for the server too.
  core::RunExitGadget = kEmailExitButton;
  core::RunExitClicked = 0;

  EmailRun run(user, password, recipients);
  {
    // The documents of the next few students are fetched while one is
    // drawn and sent; after Exit those on their way are not waited for.
    server::DocumentsAheadRun ahead;
    run.SendAll();
    if (run.Outcome().cancelled) core::RequestAbortFlag = 1;
  }
  core::RunExitGadget = 0;
  core::RunExitClicked = 0;
  for (const int window : disabled) {
    if (plat::IsWindow(window)) plat::DisableWindow(window, false);
  }
  if (active >= 0 && plat::IsWindow(active)) plat::ActivateWindow(active);
  EnableEmailControls(0);
  plat::SetWindowTopMost(kEmailWindow, false);
  if (run.Rendered()) {
    if (PageBreaksShown == 0) RemoveAutoPageBreaks();
    LayOutPages();
    core::CurrentStudentId = remembered;
    EditorDrawingMode = 1;
    writing::LoadStudentDocument(user, password, 0, 1);
    writing::ClearAllDrawnFlags();
  }
  EditorDrawingMode = 1;
  return run.Outcome();
}

}  // namespace layouts
