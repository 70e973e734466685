// The system's requesters, and the answers the test driver queues for them.

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <deque>
#include <optional>

#include "platform/application.h"
#include "platform/requester.h"
#include "platform/test_driver.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

// Shows the toolkit's modal dialogs for messages, files, folders, colours, text and fonts, unless
// an answer was queued beforehand. Each requester first calls Answer, which looks for a queued
// entry of its kind and logs the request. A found entry is returned at once; on a headless display
// with nothing queued the requester gives a fixed result, for example an empty string. Only after
// both checks is a dialog built and run. The queue, the log and the last file pattern live in one
// static state, which the functions in the test namespace fill, read and clear.
struct QueuedAnswer {
  std::string kind;
  // The message answer, the file pattern index or the colour, depending on the kind; 0 for the
  // others.
  int value = 0;
  std::string text;
  // A font answer queued with this empty stands for a cancel, since FontRequester returns the
  // member as it is.
  std::optional<FontChoice> font;
};

struct RequesterState {
  std::deque<QueuedAnswer> answers;
  std::vector<test::RequesterRecord> log;
  // A file dialog that is cancelled leaves this as it was, and clearing the answers or the log
  // does not reset it.
  int selectedPattern = 0;
};

RequesterState& State() {
  static RequesterState state;
  return state;
}

// Takes the queued answer for `kind` and logs the request. nullopt: ask the
// user (or cancel, without a screen).
std::optional<QueuedAnswer> Answer(const char* kind, std::string_view title, std::string_view text, unsigned flags,
                                   bool& cancel) {
  auto& state = State();
  test::RequesterRecord record{kind, std::string(title), std::string(text), flags, false, {}};
  std::optional<QueuedAnswer> found;
  // Takes the oldest entry of this kind and leaves the rest in order: with path, message, message
  // queued, a message request takes the second entry and the path goes on waiting.
  for (auto it = state.answers.begin(); it != state.answers.end(); ++it) {
    if (it->kind == kind) {
      found = *it;
      // The entry is copied out before the erase destroys it, and the loop has to end here because
      // the erase invalidates the iterator.
      state.answers.erase(it);
      record.answered = true;
      break;
    }
  }
  // Logged whether or not an answer was found, and before any dialog opens, so that FileRequester
  // can reach this record as the last one.
  state.log.push_back(record);
  cancel = !found && HeadlessDisplay();
  return found;
}

// With no active window this is null, and the dialog opens without a parent.
QWidget* DialogParent() { return QApplication::activeWindow(); }

// "Name|*.a;*.b|Other|*.c" -> "Name (*.a *.b);;Other (*.c)"; a name that
// already shows its patterns ("Zip (*.zip)|*.zip") is taken as it stands.
QStringList QtFilters(std::string_view patterns) {
  QStringList parts = Q(patterns).split(QLatin1Char('|'));
  QStringList filters;
  // Walks the list in pairs; the test on i + 1 drops a last name that has no pattern, so "A|*.a|B"
  // gives only "A (*.a)".
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString globs = parts[i + 1];
    globs.replace(QLatin1Char(';'), QLatin1Char(' '));
    const QString shown = QStringLiteral("(%1)").arg(globs);
    filters << (parts[i].trimmed().endsWith(shown) ? parts[i] : QStringLiteral("%1 %2").arg(parts[i], shown));
  }
  // A list without a "|" is taken as a bare pattern: "*.txt" becomes "(*.txt)". An empty list
  // gives no filter.
  if (filters.isEmpty() && !parts.isEmpty() && !parts.front().isEmpty())
    filters << QStringLiteral("(%1)").arg(parts.front());
  return filters;
}

std::string FileRequester(const char* kind, std::string_view title, std::string_view defaultFile,
                          std::string_view patterns, int patternIndex, bool save) {
  bool cancel = false;
  const QStringList filters = QtFilters(patterns);
  const auto answer = Answer(kind, title, defaultFile, 0, cancel);
  // Added to the record that Answer has just pushed, so no other request may be logged between the
  // two lines.
  for (const QString& filter : filters) State().log.back().types.push_back(U(filter));
  if (answer) {
    // The queued index takes the place of the filter a user would have picked, and is stored even
    // when the queued path is empty.
    State().selectedPattern = answer->value;
    return answer->text;
  }
  if (cancel) return {};
  QFileDialog dialog(DialogParent(), Q(title), Q(defaultFile));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving may name a file that does not exist yet, while opening is held to files that are there.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // With three filters the index is held to 0 to 2, so 5 selects the third and -1 the first. The
    // test for an empty list keeps the upper bound from being -1, below the lower one, which clamp
    // does not allow.
    dialog.selectNameFilter(filters.value(std::clamp(patternIndex, 0, static_cast<int>(filters.size()) - 1)));
  }
  if (!defaultFile.empty()) dialog.selectFile(Q(defaultFile));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  // indexOf gives -1 when the filter is not in the list, also when there are no filters, and that
  // becomes 0.
  State().selectedPattern = std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
  return U(dialog.selectedFiles().front());
}

}  // namespace
}  // namespace detail

using namespace detail;

int MessageRequester(std::string_view title, std::string_view text, unsigned flags) {
  bool cancel = false;
  if (auto answer = Answer("message", title, text, flags, cancel)) return answer->value;
  // The low four bits hold the button set: kYesNo with kIconWarning is 4 + 48 = 52, and 52 & 15
  // gives back 4.
  const unsigned buttons = flags & 15u;
  // Without a screen the answer is the one that agrees to least: No for a yes/no box, OK where
  // there is nothing else, and otherwise Cancel.
  if (cancel) return buttons == MessageFlag::kOk ? kAnswerOk : (buttons == MessageFlag::kYesNo ? kAnswerNo : kAnswerCancel);
  QMessageBox box(DialogParent());
  box.setWindowTitle(Q(title));
  box.setText(NormaliseLineBreaks(Q(text)));
  // 112 is 64 + 32 + 16, the bits the icons use. A warning is 48, the error and question bits
  // together, so the icons are compared as whole values and not bit by bit.
  switch (flags & 112u) {
    case MessageFlag::kIconError: box.setIcon(QMessageBox::Critical); break;
    case MessageFlag::kIconQuestion: box.setIcon(QMessageBox::Question); break;
    case MessageFlag::kIconWarning: box.setIcon(QMessageBox::Warning); break;
    case MessageFlag::kIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  switch (buttons) {
    case MessageFlag::kOkCancel:
    case MessageFlag::kOkCancelAlso: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageFlag::kYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MessageFlag::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
  }
  box.exec();
  switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return kAnswerOk;
    case QMessageBox::Yes: return kAnswerYes;
    case QMessageBox::No: return kAnswerNo;
    // Reached by the Cancel button and whenever no standard button is reported.
    default: return buttons == MessageFlag::kOk ? kAnswerOk : (buttons == MessageFlag::kYesNo ? kAnswerNo : kAnswerCancel);
  }
}

std::string OpenFileRequester(std::string_view title, std::string_view defaultFile, std::string_view patterns,
                              int patternIndex) {
  return FileRequester("openfile", title, defaultFile, patterns, patternIndex, false);
}

std::string SaveFileRequester(std::string_view title, std::string_view defaultFile, std::string_view patterns,
                              int patternIndex) {
  return FileRequester("savefile", title, defaultFile, patterns, patternIndex, true);
}

int SelectedFilePattern() { return State().selectedPattern; }

std::string PathRequester(std::string_view title, std::string_view initialFolder) {
  bool cancel = false;
  if (auto answer = Answer("path", title, initialFolder, 0, cancel)) return answer->text;
  if (cancel) return {};
  return U(QFileDialog::getExistingDirectory(DialogParent(), Q(title), Q(initialFolder)));
}

int ColourRequester(int initialColour) {
  bool cancel = false;
  if (auto answer = Answer("colour", "", "", 0, cancel)) return answer->value;
  if (cancel) return -1;
  const QColor chosen = QColorDialog::getColor(QColourOf(initialColour), DialogParent());
  // A cancelled dialog gives an invalid colour. Black is a valid choice, so 0 could not serve as
  // the mark for a cancel.
  return chosen.isValid() ? ColourOf(chosen) : -1;
}

std::string InputRequester(std::string_view title, std::string_view prompt, std::string_view defaultText) {
  bool cancel = false;
  // The log keeps the prompt as the request's text; the default text is not recorded.
  if (auto answer = Answer("input", title, prompt, 0, cancel)) return answer->text;
  if (cancel) return {};
  bool ok = false;
  const QString text = QInputDialog::getText(DialogParent(), Q(title), NormaliseLineBreaks(Q(prompt)),
                                             QLineEdit::Normal, Q(defaultText), &ok);
  // Accepting an empty field and cancelling both give an empty string, so a caller cannot tell
  // them apart.
  return ok ? U(text) : std::string();
}

std::optional<FontChoice> FontRequester(const FontChoice& initial) {
  bool cancel = false;
  if (auto answer = Answer("font", "", initial.face, 0, cancel)) return answer->font;
  if (cancel) return std::nullopt;
  QFont font(Q(initial.face), initial.size);
  font.setBold(initial.bold);
  font.setItalic(initial.italic);
  font.setUnderline(initial.underline);
  font.setStrikeOut(initial.strikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, DialogParent());
  if (!ok) return std::nullopt;
  FontChoice choice;
  choice.face = U(chosen.family());
  // pointSize is -1 for a font whose size was set in pixels; the initial size is kept then.
  choice.size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.size;
  choice.bold = chosen.bold();
  choice.italic = chosen.italic();
  choice.underline = chosen.underline();
  choice.strikeOut = chosen.strikeOut();
  choice.colour = initial.colour;  // the system's font dialog has no colour
  return choice;
}

namespace test {

namespace {
// `kind` must match, letter for letter, the string a requester passes to Answer; otherwise the
// entry stays queued until ClearRequesterAnswers.
void Queue(const char* kind, int value, std::string text, std::optional<FontChoice> font = std::nullopt) {
  State().answers.push_back(QueuedAnswer{kind, value, std::move(text), std::move(font)});
}
}  // namespace

void AnswerNextMessage(int answer) { Queue("message", answer, {}); }
void AnswerNextOpenFile(std::string path, int patternIndex) { Queue("openfile", patternIndex, std::move(path)); }
void AnswerNextSaveFile(std::string path, int patternIndex) { Queue("savefile", patternIndex, std::move(path)); }
void AnswerNextPath(std::string folder) { Queue("path", 0, std::move(folder)); }
void AnswerNextInput(std::string text) { Queue("input", 0, std::move(text)); }
void AnswerNextColour(int colour) { Queue("colour", colour, {}); }
void AnswerNextFont(std::optional<FontChoice> font) { Queue("font", 0, {}, std::move(font)); }

// The count returned is that of answers no requester took, which lets a test notice that an
// expected request never came.
int ClearRequesterAnswers() {
  const int left = static_cast<int>(State().answers.size());
  State().answers.clear();
  return left;
}

std::vector<RequesterRecord> RequesterLog() { return State().log; }
void ClearRequesterLog() { State().log.clear(); }

}  // namespace test
}  // namespace plat
