#pragma once
// The E-Mail Documents window (15): each chosen student's report sent to the
// address stored for the student through the school's SMTP server, one
// message per student with the report's pages attached as pictures; a Test
// message to the sender's own address; every step shown in the recipients
// list and the status line and written to the e-mail log.
//
// Window thread only. The window's buttons are handled by the main loop.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/emails_sent.h"

namespace layouts {

// The log of the sends since the program started, one line per event, each
// beginning with the date and time.
inline std::string EmailLogText;

// Opens (building it the first time) the window for `owner` (0: the owner of
// its last opening) and fills it from the school's SMTP settings.
void OpenEmailDocumentsWindow(int owner);
// The port field from the encryption choice: 465 SSL/TLS, 587 STARTTLS, 25.
void SetDefaultSmtpPort();
// A choice of encryption: the port field takes the choice's port while it
// is empty or holds one of those ports; a port of the school's own, typed
// or stored, is kept.
void FollowEncryptionWithPort();
// Refills the recipients list: every listed student with "All listed",
// else the selected ones and the current one.
void FillEmailRecipientsList();
// Disables (1) or enables (0) the window's input gadgets together.
void EnableEmailControls(std::int32_t disable);
// Shows a text in the status line and, for a student id other than 0, in
// that student's "Result" cell.
void ShowEmailStatus(std::string_view text, std::int32_t studentId);
// Appends a line to the log, after the date and time.
void AddEmailLogLine(std::string_view text);

struct EmailOutcome {
  std::int64_t last = 0;       // the last mail progress value (-3 sent, -2 error)
  std::int32_t sent = 0;       // messages the server took
  std::int32_t failed = 0;     // messages refused, failed, cancelled or left out
  std::int32_t notKnown = 0;   // messages whose server's answer was lost
  std::int32_t noAddress = 0;  // students without a stored address
  std::int32_t sentBefore = 0; // students passed over: sent (or perhaps sent) before
  bool cancelled = false;      // Exit during a send
  std::string lastError;       // why the last message that failed was not sent
};

// What became of a student's report e-mailed in a report period: the
// server took it, or its answer was lost so that it may have been taken.
using core::EmailSentState;
// The reports e-mailed by this account, by report period and student, as
// its record on this computer holds them ("emailed.txt", read when the
// window is built at the sign-in's first opening, written at each change);
// a report once taken stays taken.
inline core::EmailsSentMap EmailsSent;
// The state of a student's report in a period; nullptr when never sent.
const EmailSentState* EmailSentBefore(std::int32_t reportId, std::int32_t studentId);

// The Result texts of a student's row.
inline constexpr std::string_view kEmailSentText = "Sent.";
inline constexpr std::string_view kEmailNoAddressText = "No e-mail address.";
inline constexpr std::string_view kEmailSentBeforeText = "Sent before.";
inline constexpr std::string_view kEmailNotKnownBeforeText = "Not known if sent before: the server's answer was lost.";

// Sends the messages of a recipient list: entries "id^address" joined by
// "|"; an empty list sends one test message without attachments to the
// From address. A student whose message fails is told in the row with the
// reason (a refusal in the server's own words), and the run goes on to the
// end; a report that could not be downloaded whole is not sent. The pages
// are attached in page order. Exit ends the run at once at every step, the
// download of a report included: a message whose data went whole and whose
// answer had not come is not known, one whose answer came is what the
// answer says. Each message the server takes (or may have taken) is
// recorded in EmailsSent and its file; a message is recorded as not known
// before it starts, so that a program ended meanwhile never counts it as
// not sent. A record that could not be written is reported once per run. user and password are those of the signed-in
// teacher (the student's document may be downloaded). Restores the current
// student and the editor afterwards.
EmailOutcome EmailDocuments(const std::string& user, const std::string& password, std::string_view recipients);

}  // namespace layouts
