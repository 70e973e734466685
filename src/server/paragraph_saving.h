#pragma once
// Saving report texts: the changed writer boxes are queued in
// PendingSaveList (one entry per paragraph, kept in "istack.txt" between
// runs), a restore copy is kept of each queued text, and the queue is sent
// one paragraph at a time with 'saveparagraph' on the paragraph channel. A
// paragraph that another teacher changed meanwhile comes back with the
// server's text; the teacher then chooses in the edit-conflict window
// (window 9) which text is kept.
//
// Nothing unsent is lost: an entry leaves the queue only when the server
// confirmed it or the teacher chose the other teacher's text; the stack's
// journal notes each entry as it leaves (flushed once per entry, the wait
// for the disk running while the next text is on its way, and over before
// that text's answer is taken), and the stack is written whole after every
// save.
// Before a text goes, the stack notes it as sent; until an answer comes the
// server may hold it (or an earlier text of the entry sent without an
// answer: the first of them and the newest are kept, 16 in all), and the
// first send after a run that ended meanwhile goes as a change of the
// newest. A send that could not connect
// surely did not reach the server and is not kept. A server text that is
// one of the entry's own (the text sent, one sent before without an
// answer, or the copy the change started from) is no conflict: the program
// that sent it ended, or the connection failed, before the confirmation
// came. A request is never sent a
// second time by the transport; an entry whose request failed stays at
// "Error" for the rest of that save and goes out again at the next one.
// Only the signed-in teacher's entries are sent; entries of another
// teacher that the stack may hold stay queued.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/records.h"

namespace server {

// What a changed Report Text or Grid box of the editor gives to the queue.
struct ChangedParagraph {
  std::int32_t paragraph_id = 0;  // the box's paragraph, 0 when it has none yet
  std::int32_t subject = 0;
  std::string text;               // the effective text: "" while it is the section's default
  std::string grade;
  std::int32_t state = 0;
  std::int32_t assessment = 0;
  std::string assesstext;
  std::int32_t words = 0;
  std::int32_t scaler = 0;
  // True when state, assessment, assessment text and scaler equal the box's
  // saved copies, so that only the text or the grade changed.
  bool onlyTextOrGrade = false;
};

// Queues one changed paragraph of the current student in the current report
// period: the entry of that paragraph takes the new values (an entry that
// was already sent is marked invalid and a new one made), ParagraphMap and
// ParagraphStatusList follow. A text and grade changed back to the server's
// own queue nothing when no entry exists yet. True when an entry was
// queued or changed.
bool QueueParagraphChange(const ChangedParagraph& change);

// After the boxes were walked: when anything was queued, the students'
// statuses, the assessment grid and the save list are brought up to date;
// in every case the queue is written to the stack.
void FinishQueueing(bool queued);

// The edit-conflict window's answers.
enum ConflictAnswer : int { kDecideLater = 0, kUseYourText = 1, kUseOtherText = 2 };

struct ParagraphSavingHooks {
  // Queues every changed box of the editor (QueueChangedParagraphs).
  std::function<void()> queueChangedParagraphs;
  // Asks which text to keep; empty: the edit-conflict window.
  std::function<int(std::int32_t student, std::int32_t subject, std::int32_t otherUser, const std::string& yours,
                    const std::string& theirs)>
      askParagraphConflict;
  // A report text of a student's subject as the report box shows it (names
  // and pronouns as words, tags hidden), for the edit-conflict window;
  // empty: as written.
  std::function<std::string(std::int32_t student, std::int32_t subject, const std::string& text)> textAsShown;
};
ParagraphSavingHooks& SavingHooks();

// The status bar whose progress field moves while a paragraph is sent.
inline constexpr int kSavingStatusBar = 8;

// Sends the queue (Save command: reportNothing true shows "Nothing to save."
// when nothing of the signed-in teacher waits). Queues the editor's changes
// first and writes a restore copy of every unsent text; offline, the
// entries only stay queued. False only in group writing, where nothing
// happens; the caller then does not start the auto-save countdown again.
bool SaveParagraphsToServer(std::string_view user, std::string_view password, bool reportNothing);

// The 'saveparagraph' members of an entry, in the order the server reads
// them (without the credential part).
nlohmann::ordered_json SaveParagraphMembers(const core::PendingSaveRecord& entry);

// What a reply of 'saveparagraph' says.
struct SaveParagraphReply {
  bool saved = false;            // 'status' "ok"
  std::int32_t id = 0;           // 'id', 0 when missing
  bool hasServerText = false;    // 'body' came: another teacher changed the paragraph
  std::string serverText;        // 'body', decoded, review markers removed
  std::int32_t serverChecksum = 0;
  std::int32_t otherUser = 0;    // 'olduser'
  std::int32_t lengthCheck = 0;  // 'lencheck' (-1: the text did not arrive whole)
  bool hasLengthCheck = false;
  bool textDecoded = true;       // false when 'body' did not decode
};
SaveParagraphReply ReadSaveParagraphReply(const nlohmann::json& object);

// The edit-conflict window: the student's and subject's names, both texts
// and the other teacher's name; waits for an answer (closing the window is
// "Decide later"). owner: the window disabled meanwhile (0: the last one).
int AskParagraphConflict(std::int32_t student, std::int32_t subject, std::int32_t otherUser, const std::string& yours,
                         const std::string& theirs, int owner);

}  // namespace server
