/*
 * Reads the bracketed tags of report text and edits them in the active text box. The first
 * functions take the inner part of a tag, without its brackets, split it at commas and sort it by
 * its lower-cased first field. The editing functions turn the box's text into UTF-32, so that
 * caret and selection count characters rather than bytes, and write text and positions back
 * together. Those that change the box return false and leave it alone when locked is not 0.
 */
#include "writing/text_tags.h"

#include <algorithm>
#include <vector>

#include "core/text_util.h"
#include "core/unicode_text.h"

namespace writing {

std::string TagField(std::string_view inner, int n) { return core::GetTextField(inner, n, ","); }

// Trimming and lower-casing let a tag be compared with the lower-case literals below: " Font ,x"
// gives "font" as field 1.
std::string TagFieldLower(std::string_view inner, int n) {
  return core::ToLowerText(core::TrimBlanks(TagField(inner, n)));
}

std::string TagName(std::string_view inner) { return TagFieldLower(inner, 1); }

// Commas plus one, so an empty inner part still counts as one field and "a,b," as three.
int TagFieldCount(std::string_view inner) {
  return static_cast<int>(std::count(inner.begin(), inner.end(), ',')) + 1;
}

// Expects a lower-case name without a slash; 0 means that it is no style.
std::int32_t StyleTagBit(std::string_view name) {
  if (name == "b") return StyleBold;
  if (name == "i") return StyleItalic;
  if (name == "u") return StyleUnderline;
  if (name == "s") return StyleStrikeOut;
  return 0;
}

namespace {
// Red sits in the lowest byte and blue in the third: Rgb(0, 128, 64) is 0x408000.
constexpr std::int32_t Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }

// The size must match the list: a larger one would leave empty names at the end, and
// IsReportTextTag would then accept "[]".
constexpr std::array<std::string_view, 25> kTagNames = {
    "b",     "i",      "u",    "s",        "red",       "green", "blue",   "purple", "pink",
    "black", "font",   "c",    "r",        "l",         "raw",   "smile",  "tick",   "cross",
    "bullet", "logo",  "image", "portrait", "signature", "grid", "grades"};
}  // namespace

// An unknown name gives nullopt rather than 0, because 0 is the value of black.
std::optional<std::int32_t> ColourTagColour(std::string_view name) {
  if (name == "red") return Rgb(168, 0, 0);
  if (name == "green") return Rgb(0, 128, 64);
  if (name == "blue") return Rgb(0, 64, 128);
  if (name == "purple") return Rgb(64, 0, 128);
  if (name == "pink") return Rgb(240, 64, 128);
  if (name == "black") return Rgb(0, 0, 0);
  return std::nullopt;
}

bool KeepsWordWhole(std::string_view inner) {
  std::string name = TagName(inner);
  // Closing tags are judged like their opening ones: "/b" becomes "b".
  if (!name.empty() && name.front() == '/') name.erase(0, 1);
  return StyleTagBit(name) != 0 || ColourTagColour(name).has_value() || name == "font";
}

// Counts the characters of the unbroken run of such tags starting at `at`: "[b][/i]x" from 0 gives
// 3 + 4 = 7. The run ends at a bracket without a close, at one holding another "[", or at a tag of
// another kind; 0 when no such tag begins there.
std::size_t WordKeepingTagsLength(std::u32string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && text[end] == U'[') {
    const std::size_t close = text.find(U']', end + 1);
    if (close == std::u32string_view::npos) break;
    const std::u32string_view inner = text.substr(end + 1, close - end - 1);
    if (inner.find(U'[') != std::u32string_view::npos || !KeepsWordWhole(core::FromUtf32(inner))) break;
    end = close + 1;
  }
  return end - at;
}

bool IsReportTextTag(std::string_view inner) {
  // Whatever follows a leading slash is accepted, even a name that is not in the list.
  if (!inner.empty() && inner.front() == '/') return true;
  const std::string name = TagName(inner);
  if (name == "pageno" || name == "pageno+1") return true;
  return std::find(kTagNames.begin(), kTagNames.end(), name) != kTagNames.end();
}

// ---- Editing the tags of the active report-text box ------------------------------

namespace {

// The view's text as characters, and its positions clamped into it.
struct Characters {
  std::u32string text;
  std::size_t Clamp(std::int32_t position) const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(text.size())));
  }
};

bool SameIgnoringCase(std::u32string_view text, std::size_t at, std::u32string_view lowerWanted) {
  // An empty wanted text must not match: ReplaceAll would then never advance. Checking `at`
  // against the size first keeps the subtraction from wrapping round.
  if (lowerWanted.empty() || at > text.size() || text.size() - at < lowerWanted.size()) return false;
  for (std::size_t i = 0; i < lowerWanted.size(); ++i) {
    if (core::ToLowerCodePoint(text[at + i]) != lowerWanted[i]) return false;
  }
  return true;
}

// Lower-cases character by character, so the length stays the same and ReplaceAll can use it as
// the length of the piece matched.
std::u32string LowerCharacters(std::string_view text) {
  std::u32string out = core::ToUtf32(text);
  for (char32_t& c : out) c = core::ToLowerCodePoint(c);
  return out;
}

// One left-to-right pass replacing every occurrence of from (without regard
// to case) by to. A position after a replaced piece moves with the text; one
// inside it goes to the same place in the replacement, or to its end.
class TrackedText {
 public:
  explicit TrackedText(ReportTextView& box) : box_(box) {
    // The text is set before the positions because Clamp measures against it.
    text_ = core::ToUtf32(box.text);
    positions_ = {Clamp(box.caret), Clamp(box.selection_start), Clamp(box.selection_end)};
  }

  // Replacements are not scanned again within a pass: with "[b][b]" to "[b]", three tags in a row
  // become two.
  void ReplaceAll(std::string_view from, std::string_view to) {
    const std::u32string lowerFrom = LowerCharacters(from);
    const std::u32string replacement = core::ToUtf32(to);
    struct Match {
      std::size_t start;
      std::size_t newStart;
    };
    std::vector<Match> matches;
    std::u32string out;
    out.reserve(text_.size());
    for (std::size_t i = 0; i < text_.size();) {
      if (SameIgnoringCase(text_, i, lowerFrom)) {
        matches.push_back({i, out.size()});
        out += replacement;
        i += lowerFrom.size();
      } else {
        out += text_[i++];
      }
    }
    if (matches.empty()) return;
    changed_ = true;
    // Positions are moved by the matches in the old text. Removing "[b][/b]" from "a[b][/b]cd"
    // gives a match with start 1 and newStart 1: position 9 shifts by 1 - 8 = -7 to 2, and
    // position 4, inside the piece, goes to 1.
    for (std::size_t& p : positions_) {
      std::int64_t shift = 0;
      bool inside = false;
      for (const Match& m : matches) {
        // Matches are in ascending order, so no later one can affect p; a position right at a
        // match's start stays before the replacement.
        if (p <= m.start) break;
        if (p < m.start + lowerFrom.size()) {
          p = m.newStart + std::min(p - m.start, replacement.size());
          inside = true;
          break;
        }
        // Assigned, not added up: newStart already contains the effect of all earlier
        // replacements.
        shift = static_cast<std::int64_t>(m.newStart + replacement.size()) -
                static_cast<std::int64_t>(m.start + lowerFrom.size());
      }
      if (!inside) p = static_cast<std::size_t>(static_cast<std::int64_t>(p) + shift);
    }
    text_ = std::move(out);
  }

  // Writes the text and positions back; true when the text changed.
  bool Store() {
    // Without a replacement the box keeps even positions that lie outside its text.
    if (!changed_) return false;
    box_.text = core::FromUtf32(text_);
    box_.caret = static_cast<std::int32_t>(positions_[0]);
    box_.selection_start = static_cast<std::int32_t>(positions_[1]);
    box_.selection_end = static_cast<std::int32_t>(positions_[2]);
    return true;
  }

 private:
  std::size_t Clamp(std::int32_t position) const {
    return static_cast<std::size_t>(std::clamp<std::int64_t>(position, 0, static_cast<std::int64_t>(text_.size())));
  }

  ReportTextView& box_;
  std::u32string text_;
  // Caret, selection start, selection end: the constructor and Store rely on this order.
  std::array<std::size_t, 3> positions_{};
  bool changed_ = false;
};

}  // namespace

// The order of the passes matters. Doubled tags are merged first, so "[b][b][/b]" becomes
// "[b][/b]" and then disappears; removing empty pairs first would leave a lone "[b]".
bool TidyFormattingTags(ReportTextView box) {
  if (box.locked != 0) return false;
  TrackedText text(box);
  constexpr std::array<std::string_view, 4> kStyles = {"b", "i", "u", "s"};
  for (std::string_view s : kStyles) {
    const std::string open = "[" + std::string(s) + "]";
    text.ReplaceAll(open + open, open);
  }
  for (std::string_view s : kStyles) {
    const std::string close = "[/" + std::string(s) + "]";
    text.ReplaceAll(close + close, close);
  }
  for (std::string_view s : kStyles) text.ReplaceAll("[" + std::string(s) + "][/" + std::string(s) + "]", "");
  // A style closed and at once reopened runs on: "[b]one[/b][b]two[/b]" becomes "[b]onetwo[/b]".
  for (std::string_view s : kStyles) text.ReplaceAll("[/" + std::string(s) + "][" + std::string(s) + "]", "");
  for (std::string_view s : kStyles) text.ReplaceAll("[" + std::string(s) + "] [/" + std::string(s) + "]", " ");
  // The space is kept, so the words on either side do not run together.
  for (std::string_view s : kStyles) text.ReplaceAll("[/" + std::string(s) + "] [" + std::string(s) + "]", " ");
  return text.Store();
}

// Only brackets holding exactly a listed name, in either case, are removed; a tag with further
// fields after that name stays.
bool StripAllFormattingTags(ReportTextView box) {
  if (box.locked != 0) return false;
  TrackedText text(box);
  for (std::string_view name : FormattingTagNames) {
    text.ReplaceAll("[" + std::string(name) + "]", "");
    text.ReplaceAll("[/" + std::string(name) + "]", "");
  }
  return text.Store();
}

// Widens a selection that begins or ends inside a tag to take in the whole tag: in "x[b]y", 2 to 3
// becomes 1 to 4. The nearest bracket on each side decides; one facing the other way means that
// the edge is outside a tag. The result is true even when nothing moved, and the caret is left as
// it was.
bool ExpandSelectionToTags(ReportTextView box) {
  if (box.locked != 0) return false;
  const Characters c{core::ToUtf32(box.text)};
  std::size_t start = std::min(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  std::size_t end = std::max(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  for (std::size_t p = start; p > 0; --p) {
    if (c.text[p - 1] == U'[') {
      start = p - 1;
      break;
    }
    if (c.text[p - 1] == U']') break;
  }
  for (std::size_t p = end; p < c.text.size(); ++p) {
    if (c.text[p] == U']') {
      end = p + 1;
      break;
    }
    if (c.text[p] == U'[') break;
  }
  box.selection_start = static_cast<std::int32_t>(start);
  box.selection_end = static_cast<std::int32_t>(end);
  return true;
}

namespace {

// The finders compare the texts of the lengths of wanted and stopper that
// begin at each character p (0-based here) visited in turn.
template <class Positions>
std::int32_t FindFirstOf(const std::u32string& text, std::string_view wanted, std::string_view stopper,
                         Positions&& positions) {
  const std::u32string lowerWanted = LowerCharacters(wanted);
  const std::u32string lowerStopper = LowerCharacters(stopper);
  std::int32_t found = 0;
  positions([&](std::size_t p) {
    if (SameIgnoringCase(text, p, lowerWanted)) {
      found = 1;
      return true;
    }
    return SameIgnoringCase(text, p, lowerStopper);
  });
  return found;
}

}  // namespace

// Walks left from the selection's start, so the nearest tag counts: after "[b]one" a search for
// "[b]" with stopper "[/b]" gives 1, after "[b]one[/b]" it gives 0.
std::int32_t FindTagBeforeSelection(const ReportTextView& box, std::string_view wanted, std::string_view stopper) {
  if (box.locked != 0) return 0;
  const Characters c{core::ToUtf32(box.text)};
  const std::size_t s = std::min(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  return FindFirstOf(c.text, wanted, stopper, [&](auto&& visit) {
    for (std::size_t p = s; p > 0; --p) {
      if (visit(p - 1)) return;
    }
  });
}

// The walk begins at the last character before the selection's end. The text's final character is
// not tried as a start, and no tag of two or more characters could begin there.
std::int32_t FindTagAfterSelection(const ReportTextView& box, std::string_view wanted, std::string_view stopper) {
  if (box.locked != 0) return 0;
  const Characters c{core::ToUtf32(box.text)};
  const std::size_t e = std::max(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  return FindFirstOf(c.text, wanted, stopper, [&](auto&& visit) {
    // Character positions from 1: from e (1 when e is 0) while below the length.
    for (std::size_t p = std::max<std::size_t>(e, 1); p < c.text.size(); ++p) {
      if (visit(p - 1)) return;
    }
  });
}

// Builds the replacement for the selection without changing the box. With "two" selected in
// "[b]one two three[/b]" it gives "[/b]two[b]", which takes the style off that word alone. With no
// closing tag ahead it gives "[/b]two", and outside the style "[b]two[/b]".
std::string StyleToggleText(const ReportTextView& box, std::string_view style) {
  const std::string open = "[" + std::string(style) + "]";
  const std::string close = "[/" + std::string(style) + "]";
  const Characters c{core::ToUtf32(box.text)};
  const std::size_t s = std::min(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  const std::size_t e = std::max(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  std::string selected = core::FromUtf32(std::u32string_view(c.text).substr(s, e - s));
  // The style's own tags inside the selection go first, so that they cannot clash with those put
  // around it.
  selected = core::ReplaceAllNoCase(core::ReplaceAllNoCase(selected, open, ""), close, "");
  if (FindTagBeforeSelection(box, open, close) != 0) {
    if (FindTagAfterSelection(box, close, open) != 0) return close + selected + open;
    return close + selected;
  }
  return open + selected + close;
}

// Both selection ends and the caret land behind the inserted text: four characters put over 2 to 5
// leave all three at 6. An empty replacement deletes the selection.
bool ReplaceSelectionText(ReportTextView box, std::string_view replacement) {
  if (box.locked != 0) return false;
  const Characters c{core::ToUtf32(box.text)};
  const std::size_t s = std::min(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  const std::size_t e = std::max(c.Clamp(box.selection_start), c.Clamp(box.selection_end));
  const std::u32string inserted = core::ToUtf32(replacement);
  std::u32string text = c.text.substr(0, s);
  text += inserted;
  text += c.text.substr(e);
  box.text = core::FromUtf32(text);
  const auto after = static_cast<std::int32_t>(s + inserted.size());
  box.caret = after;
  box.selection_start = after;
  box.selection_end = after;
  return true;
}

}  // namespace writing
