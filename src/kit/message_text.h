#pragma once
// The text of a message and how it is drawn.
//
// A message text is an optional leading "*" (asking for a "Don't show me this
// again." box), then a body alone, or a title, chr(27) and a body. With
// exactly two chr(27), a third part follows the body; the message window
// leaves it out. Line breaks are carriage returns.
//
// The body may hold formatting codes, each written as a word of its own with
// a space on each side (" ~red "): "~red", "~green", "~black", "~grey",
// "~small" and "~normal".

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

inline constexpr char kMessageTitleSeparator = '\x1b';

// Flags of a message (added together).
struct MessageFlags {
  static constexpr std::int32_t kButtonMask = 7;
  static constexpr std::int32_t kOkCancel = 2;
  static constexpr std::int32_t kYesNoCancel = 3;
  static constexpr std::int32_t kYesNo = 4;
  static constexpr std::int32_t kKindMask = 112;
  static constexpr std::int32_t kError = 16;
  static constexpr std::int32_t kQuestion = 32;
  static constexpr std::int32_t kWarning = 48;
  static constexpr std::int32_t kInformation = 64;
  static constexpr std::int32_t kHelp = 16384;
};

// Answers of a message.
struct MessageAnswer {
  static constexpr std::int32_t kOk = 0;
  static constexpr std::int32_t kHelp = 1;
  static constexpr std::int32_t kCancel = 2;  // also a closed window
  static constexpr std::int32_t kYes = 6;
  static constexpr std::int32_t kNo = 7;
  static constexpr std::int32_t kDontShowAgain = 32768;  // added when the box was ticked
};

enum class MessageKind { kInformation, kWarning, kError, kQuestion };

struct MessageKindInfo {
  std::string_view caption;  // shown when the message has no title
  std::int32_t icon;         // banner icon value
};

MessageKind MessageKindOfFlags(std::int32_t flags);
MessageKindInfo MessageKindDetails(MessageKind kind);

struct MessageButtons {
  bool ok = false;
  bool cancel = false;
  bool yes = false;
  bool no = false;
  bool help = false;
};
MessageButtons MessageButtonsOfFlags(std::int32_t flags);

struct MessageParts {
  bool dontShowAgainBox = false;  // the text began with "*"
  bool hasTitle = false;
  std::string title;
  std::string body;
  std::string extra;  // the third part, after a second chr(27)
};
// Splits a message text (terminology already applied, CR LF already turned
// into CR). keepStar leaves a leading "*" in the text (the system message
// box shows it).
MessageParts SplitMessageText(std::string_view text, bool keepStar = false);

// The next word at the start of text: with oneCharacter, the first character
// alone; otherwise either one character below 32 alone, or an optional first
// character that is a space or "[" followed by every character up to (not
// including) the next character of 32 or below or the next "[". Empty for an
// empty text. Characters are bytes of UTF-8; a word never splits a
// character.
std::string_view NextWord(std::string_view text, bool oneCharacter = false);

// Draws (draw) or only measures a message body on the drawing the caller has
// started: x is the left margin, width the right edge where lines wrap, y the
// top. Starts black in font 102 on white. Returns the height the text takes,
// at most 8000.
int DrawFormattedMessageText(int y, int x, int width, std::string_view text, bool draw);

}  // namespace core
