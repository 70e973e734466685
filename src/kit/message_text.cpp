/*
 * Decodes message flags, splits a message into title, body and extra part, and lays out the body
 * word by word. The layout loop takes a word from the front of the text, offers it to the pen as a
 * formatting code, and otherwise has the pen place it as text. Measuring and drawing share this
 * path, with the same fonts and wrapping, so a measured height fits the later drawing. The caller
 * must have started a drawing in both cases, since text sizes come from the current font.
 */
#include "kit/message_text.h"

#include <algorithm>
#include <array>

#include "core/ids.h"
#include "core/unicode_text.h"
#include "platform/colour.h"
#include "platform/draw.h"

namespace core {

namespace {

constexpr int kMaxMessageHeight = 8000;
constexpr int kTabWidth = 30;

struct ColourCode {
  std::string_view code;
  plat::Colour colour;
};
constexpr std::array kColourCodes{
    ColourCode{"~red", plat::RGB(160, 0, 0)},
    ColourCode{"~green", plat::RGB(0, 160, 0)},
    ColourCode{"~black", plat::RGB(0, 0, 0)},
    ColourCode{"~grey", plat::RGB(64, 64, 64)},
};

std::size_t CodePointLength(std::string_view text) {
  std::size_t pos = 0;
  NextCodePoint(text, pos);
  // At least 1, so a caller stepping through text moves on even if nothing was decoded.
  return std::max<std::size_t>(pos, 1);
}

// The pen of one drawing of a message body.
struct MessagePen {
  int left;
  // An x position, not a width: the line wraps where a word would pass it.
  int right;
  int top;
  bool draw;
  int x;
  // Distance from top to the bottom of the current line, so it already counts the line being
  // filled.
  int height;
  int lineHeight;
  plat::Colour colour = plat::RGB(0, 0, 0);

  // The new line height takes effect at the next line break; the current line keeps the height it
  // was given.
  void SelectFont(int slot) {
    plat::DrawingFont(slot);
    lineHeight = plat::TextHeight("|");
  }
  void NewLine() {
    x = left;
    height += lineHeight;
  }
  // Applies a formatting code; false when the word is none.
  bool ApplyCode(std::string_view word) {
    // Trimming and lower case let " ~Red" match "~red". A lone space matches no code and is drawn
    // as text, which keeps repeated spaces.
    const std::string code = ToLowerText(TrimBlanks(word));
    if (code == "\r" || code == "\n") {
      NewLine();
    } else if (code == "\t") {
      x += kTabWidth;
    } else if (code == "~small") {
      SelectFont(ids::kFontMessageSmall);
    } else if (code == "~normal") {
      SelectFont(ids::kFontMessageText);
    } else {
      const auto it = std::find_if(kColourCodes.begin(), kColourCodes.end(),
                                   [&](const ColourCode& c) { return c.code == code; });
      if (it == kColourCodes.end()) return false;
      colour = it->colour;
    }
    return true;
  }
  void Word(std::string_view word) {
    int width = plat::TextWidth(word);
    // A word that passes the right edge starts the next line, without its
    // leading spaces; at the start of a line it is drawn past the edge.
    if (x + width > right && x > left) {
      NewLine();
      while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
      // Measured again because the dropped spaces no longer take room.
      width = plat::TextWidth(word);
    }
    // Text hangs from the bottom of the line, so small and normal words on one line share a lower
    // edge.
    if (draw) plat::DrawText(x, top + height - plat::TextHeight("|"), word, colour, plat::kWhite);
    x += width;
  }
};

}  // namespace

MessageKind MessageKindOfFlags(std::int32_t flags) {
  // The masked value is compared whole because kinds share bits: a warning, 48, contains both 16
  // (error) and 32 (question).
  switch (flags & MessageFlags::kKindMask) {
    case MessageFlags::kError: return MessageKind::kError;
    case MessageFlags::kQuestion: return MessageKind::kQuestion;
    case MessageFlags::kWarning: return MessageKind::kWarning;
    default: return MessageKind::kInformation;
  }
}

MessageKindInfo MessageKindDetails(MessageKind kind) {
  switch (kind) {
    case MessageKind::kWarning: return {"Warning", ids::kIconWarning};
    case MessageKind::kError: return {"Error", ids::kIconError};
    case MessageKind::kQuestion: return {"Question", ids::kIconQuestion};
    case MessageKind::kInformation: break;
  }
  return {"Information", ids::kIconInformation};
}

MessageButtons MessageButtonsOfFlags(std::int32_t flags) {
  MessageButtons b;
  switch (flags & MessageFlags::kButtonMask) {
    case MessageFlags::kOkCancel: b.ok = b.cancel = true; break;
    case MessageFlags::kYesNoCancel: b.yes = b.no = b.cancel = true; break;
    case MessageFlags::kYesNo: b.yes = b.no = true; break;
    default: b.ok = true; break;
  }
  b.help = (flags & MessageFlags::kHelp) != 0;
  return b;
}

MessageParts SplitMessageText(std::string_view text, bool keepStar) {
  MessageParts parts;
  if (!text.empty() && text.front() == '*') {
    parts.dontShowAgainBox = true;
    if (!keepStar) text.remove_prefix(1);
  }
  // Only one or two separators give a title. With none, or with three or more, the whole text
  // becomes the body, separators included.
  const auto separators = std::count(text.begin(), text.end(), kMessageTitleSeparator);
  if (separators != 1 && separators != 2) {
    parts.body = text;
    return parts;
  }
  const std::size_t first = text.find(kMessageTitleSeparator);
  parts.hasTitle = true;
  parts.title = text.substr(0, first);
  std::string_view rest = text.substr(first + 1);
  if (separators == 2) {
    // This position counts from the start of rest, after the title: "A", "B" and "C" joined by
    // separators give title A, body B and extra C.
    const std::size_t second = rest.find(kMessageTitleSeparator);
    parts.extra = rest.substr(second + 1);
    rest = rest.substr(0, second);
  }
  parts.body = rest;
  return parts;
}

std::string_view NextWord(std::string_view text, bool oneCharacter) {
  if (text.empty()) return text;
  if (oneCharacter) return text.substr(0, CodePointLength(text));
  const auto c = static_cast<unsigned char>(text.front());
  if (c < 32) return text.substr(0, 1);
  // A leading space or "[" belongs to the word, though either would end it later: "ab[cd] e"
  // splits into "ab", "[cd]" and " e". Any non-empty text gives at least one byte, which lets the
  // drawing loop finish.
  std::size_t end = (c == ' ' || c == '[') ? 1 : 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) > 32 && text[end] != '[') ++end;
  return text.substr(0, end);
}

int DrawFormattedMessageText(int y, int x, int width, std::string_view text, bool draw) {
  plat::SetDrawMode(plat::kDrawDefault);
  MessagePen pen{x, width, y, draw, x, 0, 0};
  pen.SelectFont(ids::kFontMessageText);
  // Has to follow the font choice, which sets the line height; the first line then starts exactly
  // at y.
  pen.height = pen.lineHeight;
  for (;;) {
    const std::string_view word = NextWord(text);
    if (word.empty()) break;
    if (pen.ApplyCode(word)) {
      std::size_t used = word.size();
      // " ~red " is taken whole: the code and the spaces on both sides.
      if (word.front() == ' ' && used < text.size() && text[used] == ' ') ++used;
      text.remove_prefix(used);
      continue;
    }
    // Other control characters are not shown.
    if (static_cast<unsigned char>(word.front()) >= 32) pen.Word(word);
    text.remove_prefix(word.size());
  }
  // Limits only the reported height; words below it have still been processed.
  return std::min(pen.height, kMaxMessageHeight);
}

}  // namespace core
