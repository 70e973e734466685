/*
 * Fetches the server's releases and change notes, asks the user whether to update, downloads the
 * new program into a private temporary folder, and signs a user up for update news.
 * FetchVersionInfo fills the shared lists and flags that the question text and the download
 * address are built from, so it has to run before them. UpdateOnExit changes its meaning on the
 * way: first it says that the update is important, after the question that the user agreed. The
 * download and the subscription leave their failure text in LastServerError, which both clear at
 * their start.
 */
#include "server/update_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/json_values.h"
#include "core/number_text.h"
#include "core/personal_settings.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "server/ids.h"
#include "server/request.h"
#include "server/ui_hooks.h"

namespace server {

namespace {

// A string rather than a char, because a string literal plus a char would move the literal's
// pointer instead of joining the two.
const std::string kUpdateEsc(1, kMessageTitleSeparator);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An unknown type gives an empty heading; UpdateQuestionText then still writes the blank lines
// around it and restarts the numbering.
std::string_view NoteHeading(std::int32_t type) {
  switch (type) {
    case 1: return "~small ~grey Features Added:";
    case 2: return "~small ~grey Improvements:";
    case 3: return "~small ~grey Amendments:";
    case 4: return "~small ~red Issues Resolved:";
    default: return {};
  }
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The second brand's words in a change note: "student" becomes "pupil" and
// "form" becomes "class" (with their capitals and plurals) where they stand
// as whole words.
std::string WithSecondBrandWords(std::string_view text) {
  struct Word {
    std::string_view from, to, plural;
  };
  // The comparison is exact, so each capitalised form needs its own row, and a word wholly in
  // capitals stays as it is.
  static constexpr Word kWords[] = {{"student", "pupil", "pupils"},
                                    {"form", "class", "classes"},
                                    {"Student", "Pupil", "Pupils"},
                                    {"Form", "Class", "Classes"}};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    bool replaced = false;
    // A word may start only where no ASCII letter stands before it, which keeps the "form" in
    // "platform" untouched.
    if (i == 0 || !IsLetter(text[i - 1])) {
      for (const Word& word : kWords) {
        if (text.substr(i, word.from.size()) != word.from) continue;
        const size_t end = i + word.from.size();
        // Three cases follow the matched word: no letter, a closing "s", or more letters. "form 3"
        // becomes "class 3", "forms" becomes "classes", and "format" fails both tests because "a"
        // follows "form".
        if (end == text.size() || !IsLetter(text[end])) {
          out += word.to;
          i = end;
        } else if (text[end] == 's' && (end + 1 == text.size() || !IsLetter(text[end + 1]))) {
          out += word.plural;
          i = end + 1;
        } else {
          continue;
        }
        replaced = true;
        break;
      }
    }
    // Copying one byte when nothing matched guarantees that the loop moves on.
    if (!replaced) out += text[i++];
  }
  return out;
}

// A rough plausibility test, not a full syntax check: something before the "@", a dot in the
// domain, and text between the domain's first dot and the next one or the end. "ann@school" fails
// for want of a dot, "ann@school." because nothing follows it.
bool IsValidEmail(std::string_view email) {
  const size_t at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('.') == std::string_view::npos) return false;
  const std::string_view domain = email.substr(at + 1);
  const size_t dot = domain.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view second = domain.substr(dot + 1);
  return !second.substr(0, second.find('.')).empty();
}

std::string TrimmedText(std::string_view text) { return std::string(core::TrimBlanks(text)); }

}  // namespace

// Compares runs of digits as numbers and everything else byte by byte. "10.2" is newer than "9.8"
// since 10 exceeds 9, while "1.05" and "1.5" count as equal, so neither is newer.
bool VersionIsNewer(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t ei = i;
      size_t ej = j;
      while (ei < a.size() && IsDigit(a[ei])) ++ei;
      while (ej < b.size() && IsDigit(b[ej])) ++ej;
      std::string_view na = a.substr(i, ei - i);
      std::string_view nb = b.substr(j, ej - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number, and runs of equal length
      // order as text just as they do as numbers. Nothing is converted to an integer, so a long
      // run cannot overflow.
      if (na.size() != nb.size()) return na.size() > nb.size();
      if (na != nb) return na > nb;
      i = ei;
      j = ej;
    } else {
      // The casts keep the order of bytes above 127 the same whether or not the platform's char is
      // signed.
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) > static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  // All compared parts were equal, so only text left over in `a` makes it newer: "1.2.1" is newer
  // than "1.2", but not the other way round.
  return i < a.size();
}

void FetchVersionInfo(std::string_view startingVersion, int statusBar, UnansweredCheck unanswered) {
  // Cleared before the request, so after any failure the lists are empty, which
  // CheckForSoftwareUpdate takes as no update on offer.
  RevisionList.clear();
  ChangeNoteList.clear();
  const bool betasWanted = core::Connection.BetaUpdatesWanted == 1;
  RequestMembers body = RequestMembers::object();
  if (betasWanted) body["beta"] = "1";
  // An empty starting version asks for no change notes; "*" asks for them without naming a version
  // to start from.
  if (!startingVersion.empty()) {
    body["changes"] = "1";
    if (startingVersion != "*") body["from"] = core::ToLowerText(startingVersion);
  }
  ServerRequestBlock block;
  block.Command = "version";
  block.Body = RequestBodyText(body);
  if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
    ShowWarningMessage(kThreadFailedText);
    return;
  }
  const ServerReply reply = ReadServerReply(block);
  switch (reply.state) {
    case ReplyState::kTransportError:
      // A server that answered with an HTTP status is always told.
      if (unanswered == UnansweredCheck::kTell || block.LastHttpStatus != 0) ShowHttpStatusMessage(reply.failure);
      return;
    case ReplyState::kNoReply:
      return;
    case ReplyState::kNotJson:
    case ReplyState::kNotObject:
      ShowWarningMessage(reply.failure);
      return;
    case ReplyState::kObject:
      break;
  }
  // Members are matched in any letter case and in whatever order they come. Unknown names, and
  // lists that are no arrays, are passed over.
  for (const auto& [key, value] : reply.document.items()) {
    const std::string name = core::ToLowerText(key);
    if (name == "beta") {
      BetasAllowed = ReplyNumber(value) == 1 ? 1 : 0;
    } else if (name == "revision") {
      LatestVersionText = core::JsonValueText(value);
    } else if (name == "forced") {
      UpdateOnExit = ReplyNumber(value);
    } else if (name == "revisions" && value.is_array()) {
      for (const auto& element : value) {
        // An element that is no object is skipped; a member missing from an object leaves that
        // field of the record at its initial value.
        if (!element.is_object()) continue;
        RevisionRecord revision;
        if (const auto* m = FindMember(element, "id")) revision.id = ReplyNumber(*m);
        if (const auto* m = FindMember(element, "version")) revision.version = core::JsonValueText(*m);
        if (const auto* m = FindMember(element, "forced")) revision.forced = ReplyNumber(*m) != 0;
        if (const auto* m = FindMember(element, "beta")) revision.beta = ReplyNumber(*m) != 0;
        RevisionList.push_back(std::move(revision));
      }
    } else if (name == "changes" && value.is_array()) {
      for (const auto& element : value) {
        if (!element.is_object()) continue;
        ChangeNoteRecord note;
        if (const auto* m = FindMember(element, "liverevision_id")) {
          note.liverevision_id = ReplyNumber(*m);
        }
        if (const auto* m = FindMember(element, "changetype_id")) {
          note.changetype_id = ReplyNumber(*m);
        }
        if (const auto* m = FindMember(element, "description")) note.description = core::JsonValueText(*m);
        ChangeNoteList.push_back(std::move(note));
      }
    }
  }

  // Must wait until the loop has ended, since notes can only be matched to releases once both
  // lists are filled. It also replaces the LatestVersionText and BetasAllowed values taken from
  // the reply.
  KeepOfferedReleases(betasWanted);
}

// Treats the last release in the list as the newest and, unless betas are wanted, drops betas from
// the end until a full release is last. With full, beta, full, beta only the fourth goes; the
// second stays, with its notes, because a full release follows it.
void KeepOfferedReleases(bool betasWanted) {
  if (!betasWanted) {
    while (!RevisionList.empty() && RevisionList.back().beta != 0) {
      // The id is copied first because the release's notes are removed by it before the release
      // itself goes.
      const std::int32_t id = RevisionList.back().id;
      std::erase_if(ChangeNoteList, [id](const ChangeNoteRecord& note) { return note.liverevision_id == id; });
      RevisionList.pop_back();
    }
  }
  LatestVersionText = RevisionList.empty() ? std::string() : RevisionList.back().version;
  // The flag means that the release on offer is itself a beta, not merely that the user accepts
  // betas; the question's wording and the download folder depend on it.
  BetasAllowed = betasWanted && !RevisionList.empty() && RevisionList.back().beta != 0 ? 1 : 0;
}

std::string UpdateQuestionText() {
  const std::string prefix = BetasAllowed != 0 ? "Beta " : "";
  const std::string version = core::ProgramTitle + " " + core::FormatVersionText(LatestVersionText);
  std::string message;
  if (UpdateOnExit != 0) {
    message = "Important " + prefix + "software update available." + kUpdateEsc +
              "There have been important changes to this software and you should update to " + version +
              " as soon as possible.\r";
  } else {
    message = prefix + "Software update available." + kUpdateEsc +
              "There have been changes to this software and we recommend you update to " + version +
              " as soon as you can.\r";
  }
  // A heading is written whenever the type differs from the note before, and the numbers restart
  // there. Types 1, 1, 4 give two headings with notes 1, 2 and 1; types 1, 4, 1 would give the
  // first heading twice. Starting from 0 means that leading notes of type 0 get no heading.
  int number = 1;
  std::int32_t currentType = 0;
  for (const ChangeNoteRecord& note : ChangeNoteList) {
    if (note.changetype_id != currentType) {
      currentType = note.changetype_id;
      message += "\r";
      message += NoteHeading(currentType);
      message += "\r\r";
      number = 1;
    }
    const std::string description =
        core::SecondBrandActive != 0 ? WithSecondBrandWords(note.description) : note.description;
    message += std::to_string(number) + ". " + description + "\r";
    ++number;
  }
  // Ends the small, coloured style of the note headings before the closing question.
  message += "~normal ~black \r";
  message += "Do you want to do this now?";
  return message;
}

// Returns 0 when nothing is on offer or an ordinary update is declined, and non-zero when the user
// agrees or declines an important one. The last two are told apart by UpdateOnExit, which is 1
// only after a Yes.
std::int32_t CheckForSoftwareUpdate(UnansweredCheck unanswered) {
  ShowProgressStep("Checking for update", 1);
  FetchVersionInfo(core::ProgramVersion, kWaitWindowStatusBar, unanswered);
  ShowProgressStep("", 0);
  if (RevisionList.empty()) {
    UpdateOnExit = 0;
    return 0;
  }
  // One forced release anywhere in the list makes the whole update important, even when the newest
  // release is not forced itself.
  for (const RevisionRecord& revision : RevisionList) {
    if (revision.forced != 0) UpdateOnExit = 1;
  }
  const std::string message = UpdateQuestionText();
  // Kept before the question, because both answers overwrite UpdateOnExit.
  const std::int32_t important = UpdateOnExit;
  if (AskYesNo(message)) {
    UpdateOnExit = 1;
    return 1;
  }
  UpdateOnExit = 0;
  return important;
}

void AskForUpdateNews(std::string_view noteText) {
  // The form could not be sent offline; it is offered again at the next
  // start online, since "SeenNewsletter" stays unwritten.
  if (WorkingOffline()) return;
  const std::string message =
      "Want to be informed about updates and other useful information?" + kUpdateEsc +
      "We can let you know when a new version of " + core::ProgramTitle + " is available and what changes have " +
      "been made.  Your information will remain private and will not be disclosed to others.\r\n\r\n" +
      "If you would like us to keep you informed then please fill in the form below, otherwise leave your "
      "E-Mail blank...\r\n" +
      std::string(noteText);
  // With an empty noteText the hint about the Help menu is left out of the error message.
  const std::string errorNote = noteText.empty() ? "" : "\r\nYou can try again using the main Help menu icon on the toolbar.";

  ShowProgressStep("", 0);
  std::string name = core::UserFullNameByLogin(core::LoginUsername, "");
  // A name such as "Administrator" stands for an account rather than a person, so the field starts
  // empty and the user has to type a name.
  if (core::ToLowerText(name).starts_with("admin")) name.clear();
  const std::string email = core::UserEmailByLogin(core::LoginUsername, "");
  const ContactFieldsAnswer answer = AskContactDetails(message, 0, 2, name, email);
  // Only Ok sends the fields. The close box (or Help) answers no, as an
  // emptied address does: a teacher who closes the form is not subscribed
  // with the details it was filled in with.
  const bool ok = answer.button == kContactAnswerOk;
  const std::string fullName = TrimmedText(answer.name);
  const std::string address = ok ? TrimmedText(answer.second) : std::string();

  std::string error;
  // An empty address is a valid answer: no request is sent, and the form is still marked as seen
  // below.
  if (!address.empty()) {
    if (fullName.empty()) {
      error = "You didn't enter your name.";
    } else if (!IsValidEmail(address)) {
      error = "You entered an invalid E-Mail address.";
    } else {
      const std::string reply =
          SubscribeToUpdateNews(fullName, address, core::AccountCode, core::LoginUsername, 0);
      // The returned text cannot show a failure, since a successful subscription may come back
      // with an empty reply too; LastServerError decides.
      if (!LastServerError.empty()) {
        error = "Your details could not be sent.\r\n" + LastServerError;
      } else if (!reply.empty()) {
        ShowClickOkMessage(reply, 0);
      }
    }
  }
  // Returning here leaves the seen mark unwritten after a mistyped field or a failed request.
  if (!error.empty()) {
    ShowWarningMessage(error + "\r\n" + errorNote);
    return;
  }
  // Set both in memory and in the stored settings, so that it holds for this run and the next
  // start.
  core::Settings.SeenNewsletterFlag = 1;
  core::WriteSettingNumber("SeenNewsletter", 1);
}

std::string SubscribeToUpdateNews(std::string_view fullName, std::string_view email, std::string_view accountCode,
                                  std::string_view username, int statusBar) {
  // AskForUpdateNews reads a non-empty LastServerError as failure, so a text left by an earlier
  // request must not survive.
  LastServerError.clear();
  RequestMembers body = RequestMembers::object();
  body["fullname"] = std::string(fullName);
  body["email"] = std::string(email);
  body["appname"] = core::SecondBrandActive != 0 ? "Corvinel" : "Veltrano";
  body["licence"] = std::string(accountCode);
  body["username"] = std::string(username);
  body["check"] = ComputeRequestCheck(username);
  ServerRequestBlock block;
  block.Command = "subscribe";
  block.Body = RequestBodyText(body);
  if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
    LastServerError = std::string(kThreadFailedText);
    return {};
  }
  const ServerReply reply = ReadServerReply(block);
  if (reply.state != ReplyState::kObject) {
    LastServerError = reply.failure;
    return {};
  }
  std::string refusal;
  if (!ReplyStatusOk(reply.document, &refusal)) {
    // A refusal without a reason still needs some text here, or the caller would take it for
    // success.
    LastServerError = refusal.empty() ? std::string(kNotAnObjectText) : refusal;
    return {};
  }
  const auto* text = FindMember(reply.document, "reply");
  return text != nullptr ? core::JsonValueText(*text) : std::string();
}

// Depends on BetasAllowed, so the version information must have been fetched first. Only the site
// is put in lower case; the file name added afterwards keeps its capitals, as in
// "downloads/beta/Veltrano.exe".
std::string UpdateDownloadAddress() {
  const TransportSettings settings = TransportSettingsInForce();
  std::string site = core::ToLowerText(UpdateSiteUrl(settings));
  return site + "downloads/" + (BetasAllowed != 0 ? "beta/" : "") +
         (core::SecondBrandActive != 0 ? "Corvinel" : "Veltrano") + ".exe";
}

// Returns the path of the downloaded file, or an empty path with the reason in LastServerError. On
// success the file and its folder remain on disk, and removing them is left to the caller.
std::filesystem::path DownloadUpdateProgram(int statusBar) {
  LastServerError.clear();
  const std::string address = UpdateDownloadAddress();
  // The lower-case site lets this match however the server address setting was typed. A loopback
  // address on plain HTTP is turned down here, before any request is made.
  if (!address.starts_with("https://")) {
    LastServerError = "Updates are only downloaded over a secure connection.";
    return {};
  }
  ServerRequestBlock block;
  // A command that begins with "http" is taken as a full URL, and the empty body makes it a GET.
  block.Command = address;
  block.BinaryReply = true;
  ShowProgressStep("Downloading update", 1);
  const bool started = RunRequestAndWait(block, kGeneralChannel, statusBar);
  ShowProgressStep("", 0);
  if (!started) {
    LastServerError = std::string(kThreadFailedText);
    return {};
  }
  if (!block.Error.empty()) {
    LastServerError = block.Error;
    return {};
  }
  // Reached when the transport reported no failure, yet no bytes arrived.
  if (block.ReceivedSize.load() == 0 || block.ReplyData.empty()) {
    LastServerError = "File was blocked from being downloaded.";
    return {};
  }

  // A new folder only this user may enter, and in it a new file.
  std::error_code ignored;
  std::string pattern =
      (std::filesystem::temp_directory_path(ignored) / (std::string(kUpdateFolderPrefix) + "XXXXXX")).string();
  // mkdtemp writes the folder's real name over the X characters, so it needs a writable buffer,
  // and `pattern` names the new folder from here on.
  if (::mkdtemp(pattern.data()) == nullptr) {
    LastServerError = "Cannot create update system.";
    return {};
  }
  const std::filesystem::path file = std::filesystem::path(pattern) / "update";
  // O_EXCL makes the call fail if the name already exists, so no existing file is written to. The
  // mode lets the owner run the file, and O_CLOEXEC keeps the descriptor from programs started
  // meanwhile.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRWXU);
  bool written = fd >= 0;
  for (size_t done = 0; written && done < block.ReplyData.size();) {
    // write may take fewer bytes than offered. If it takes 4,096 of 10,000, the next round starts
    // at offset 4,096 with 5,904 left.
    const ssize_t n = ::write(fd, block.ReplyData.data() + done, block.ReplyData.size() - done);
    if (n <= 0) {
      written = false;
    } else {
      done += static_cast<size_t>(n);
    }
  }
  // Closing comes after a failed write too, so the descriptor is not leaked, and a write error
  // reported only by close still counts as failure.
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    // Removes the folder together with a partly written file, so no incomplete program stays
    // behind.
    std::filesystem::remove_all(pattern, ignored);
    LastServerError = "Cannot create update system.";
    return {};
  }
  return file;
}

}  // namespace server
