/*
 * Small text helpers: replacing, filtering to character sets, counting, reading and changing
 * separated fields, and formatting names. Filters and counters walk the text by code point, so
 * multi-byte characters are kept or dropped whole, while searching and splitting work on bytes.
 * The field functions share SplitFields and JoinFields, and both replace functions share one loop
 * with a different search. Results are new strings, and a field number out of range gives an empty
 * or unchanged text rather than an error.
 */
#include "core/text_util.h"

#include "core/unicode_text.h"

#include <algorithm>
#include <bitset>
#include <vector>

namespace core {

namespace {

constexpr std::string_view kLettersAndDigits = "abcdefghijklmnopqrstuvwxyz0123456789";

// A set of characters whose letters a to z match in either case.
class CharacterSet {
 public:
  explicit CharacterSet(std::string_view set) {
    ForEachCodePoint(set, [&](char32_t cp) {
      cp = AsciiLower(cp);
      // The bitset has 128 places and set() throws beyond them, so other characters go to a list
      // that is searched in turn. Contains must fold and divide in the same way.
      if (cp < 128) {
        ascii_.set(cp);
      } else {
        other_.push_back(cp);
      }
    });
  }
  bool Contains(char32_t cp) const {
    cp = AsciiLower(cp);
    if (cp < 128) return ascii_.test(cp);
    return std::find(other_.begin(), other_.end(), cp) != other_.end();
  }

 private:
  std::bitset<128> ascii_;
  std::vector<char32_t> other_;
};

bool IsLetter(char32_t cp) { return AsciiLower(cp) >= U'a' && AsciiLower(cp) <= U'z'; }
bool IsDigit(char32_t cp) { return cp >= U'0' && cp <= U'9'; }

// Counts code points, not bytes, so an accented letter is tested once however many bytes it takes.
template <class Predicate>
std::int32_t CountCharacters(std::string_view text, Predicate predicate) {
  std::int32_t n = 0;
  ForEachCodePoint(text, [&](char32_t cp) { n += predicate(cp) ? 1 : 0; });
  return n;
}

std::string Filter(std::string_view text, const CharacterSet& set) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t cp) {
    if (set.Contains(cp)) AppendUtf8(out, cp);
  });
  return out;
}

// The fields are views into text, which has to outlive them. There is one field more than there
// are separators: empty text gives one empty field, and a trailing separator adds an empty last
// one. An empty separator leaves the text whole.
std::vector<std::string_view> SplitFields(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> fields;
  if (separator.empty()) {
    fields.push_back(text);
    return fields;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) break;
    fields.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  fields.push_back(text.substr(start));
  return fields;
}

std::string JoinFields(const std::vector<std::string_view>& fields, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(fields[i]);
  }
  return out;
}

// find(text, from, start) returns the next match at or after start, or npos. The search goes on
// behind the match in the original text, so inserted text is never searched again and a
// replacement may contain the searched text. Replacing "aa" by "b" in "aaa" gives "ba".
template <class Find>
std::string ReplaceWith(std::string_view text, std::string_view from, std::string_view to, Find find) {
  // An empty search text would match without moving start forward, and the loop would not end.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at; (at = find(text, from, start)) != std::string_view::npos; start = at + from.size()) {
    out.append(text.substr(start, at - start));
    out.append(to);
  }
  out.append(text.substr(start));
  return out;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return ReplaceWith(text, from, to, [](std::string_view t, std::string_view f, std::size_t s) {
    return t.find(f, s);
  });
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view from, std::string_view to) {
  return ReplaceWith(text, from, to, [](std::string_view t, std::string_view f, std::size_t s) {
    // The casts keep bytes above 127 from becoming negative values when char is signed. Only ASCII
    // letters are folded; the bytes of other characters must match exactly.
    const auto same = [](char a, char b) { return AsciiLower(static_cast<unsigned char>(a)) == AsciiLower(static_cast<unsigned char>(b)); };
    const auto it = std::search(t.begin() + static_cast<std::ptrdiff_t>(s), t.end(), f.begin(), f.end(), same);
    return it == t.end() ? std::string_view::npos : static_cast<std::size_t>(it - t.begin());
  });
}

std::string FilterToCharacterSet(std::string_view text, std::string_view set) {
  return Filter(text, CharacterSet(set));
}

std::string KeepLettersAndDigits(std::string_view text) {
  // Built on the first call and only read afterwards.
  static const CharacterSet set(kLettersAndDigits);
  return Filter(text, set);
}

std::string KeepIdentifierCharacters(std::string_view text) {
  static const CharacterSet set("abcdefghijklmnopqrstuvwxyz0123456789_-");
  return Filter(text, set);
}

std::string KeepFileNameCharacters(std::string_view text) {
  static const CharacterSet set("abcdefghijklmnopqrstuvwxyz0123456789 /-_");
  return Filter(text, set);
}

std::string KeepNameCharacters(std::string_view text) {
  static const CharacterSet set("abcdefghijklmnopqrstuvwxyz0123456789 /-_()");
  return Filter(text, set);
}

std::string KeepAllowedCharacters(std::string_view text) {
  static const CharacterSet set(" abcdefghijklmnopqrstuvwxyz0123456789_-,");
  std::size_t pos = 0;
  while (pos < text.size()) {
    // next runs ahead while pos stays at the start of the character, so the first letter or digit
    // is itself kept. "-, Art-1" gives "Art-1"; a text with neither gives the empty text.
    std::size_t next = pos;
    const char32_t cp = NextCodePoint(text, next);
    if (IsLetter(cp) || IsDigit(cp)) break;
    pos = next;
  }
  return Filter(text.substr(pos), set);
}

std::string AddTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (out.empty() || out.back() != '\\') out.push_back('\\');
  return out;
}

std::string ChooseByCount(std::int64_t count, std::string_view one, std::string_view many) {
  return std::string(count == 1 ? one : many);
}

std::int32_t CountLetters(std::string_view text) { return CountCharacters(text, IsLetter); }

std::int32_t CountDigits(std::string_view text) { return CountCharacters(text, IsDigit); }

// The two-byte sequence is removed after the single characters, so it is found even with blanks
// between its bytes. One of those bytes alone makes the text not blank.
bool IsBlankText(std::string_view text) {
  std::string rest;
  for (char c : text) {
    if (c != '\r' && c != '\n' && c != '\t' && c != ' ' && c != '\x14') rest.push_back(c);
  }
  return ReplaceAll(rest, "\x1a\x07", "").empty();
}

std::string FirstSpecialCharacter(std::string_view text) {
  static const CharacterSet set("\"!@£$%^&*()+=[]{}\\/?.,<>~§±|;:#€");
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = NextCodePoint(text, pos);
    if (set.Contains(cp)) {
      AppendUtf8(out, cp);
      break;
    }
  }
  return out;
}

// Fields count from 1. Zero, negative numbers and numbers past the last field give the empty text,
// which a caller can't tell from a field that is empty.
std::string GetTextField(std::string_view text, std::int32_t number, std::string_view separator) {
  const auto fields = SplitFields(text, separator);
  if (number < 1 || static_cast<std::size_t>(number) > fields.size()) return {};
  return std::string(fields[static_cast<std::size_t>(number) - 1]);
}

std::string ColonFieldByIndex(std::string_view text, std::int32_t index) {
  return GetTextField(text, index + 1, ":");
}

std::string ReplaceDelimitedField(std::string_view text, std::int32_t number, std::string_view value,
                                  std::string_view separator) {
  auto fields = SplitFields(text, separator);
  if (number < 1 || static_cast<std::size_t>(number) > fields.size()) return std::string(text);
  const auto at = fields.begin() + (number - 1);
  // This value removes the field together with a separator, while an empty value only empties it:
  // for field 2 of "a,b,c" the results are "a,c" and "a,,c".
  if (value == kRemoveFieldValue) {
    fields.erase(at);
  } else {
    *at = value;
  }
  return JoinFields(fields, separator);
}

// Puts value in place of the field at index, counted from 0, or before it when keep is set. For
// "a:b:c", index 1 and value "x" the results are "a:x:c" and "a:x:b:c"; an empty value without
// keep gives "a:c". Empty fields at the end of the text are lost with the trailing colons.
std::string RemoveColonField(std::string_view text, std::int32_t index, std::string_view value,
                             bool keep) {
  const auto fields = SplitFields(text, ":");
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (static_cast<std::int64_t>(i) == index) {
      if (!value.empty()) out.append(value).push_back(':');
      if (keep) out.append(fields[i]).push_back(':');
    } else {
      out.append(fields[i]).push_back(':');
    }
  }
  // Past the last field the value is appended after the colon left by the loop, without filling
  // the gap: "a:b" with index 5 and "x" gives "a:b:x".
  if (static_cast<std::int64_t>(index) >= static_cast<std::int64_t>(fields.size()) && !value.empty()) {
    return out.append(value);
  }
  while (!out.empty() && out.back() == ':') out.pop_back();
  return out;
}

std::string CapitaliseName(std::string_view name, bool mc) {
  name = TrimBlanks(name);
  bool addMc = false;
  if (mc && name.size() >= 2 && AsciiLower(static_cast<unsigned char>(name[0])) == U'm' &&
      AsciiLower(static_cast<unsigned char>(name[1])) == U'c') {
    // With the prefix cut off, the next letter starts a part and is capitalised: "mcdonald" gives
    // "McDonald" with mc set, else "Mcdonald".
    name.remove_prefix(2);
    addMc = true;
  }
  // Every separator is kept as it stands, so names of three parts keep their
  // blanks ("de la cruz" gives "De La Cruz").
  std::string out;
  out.reserve(name.size());
  bool partStart = true;
  ForEachCodePoint(name, [&](char32_t cp) {
    // A part starts after each of these characters, so "o'neil-smith" gives "O'Neil-Smith".
    if (cp == U' ' || cp == U'-' || cp == U'\'') {
      AppendUtf8(out, cp);
      partStart = true;
    } else {
      AppendUtf8(out, partStart ? ToUpperCodePoint(cp) : ToLowerCodePoint(cp));
      partStart = false;
    }
  });
  // The second trim matters once "mc" is cut off: "mc donald" leaves a leading blank here, and
  // without the trim the result would be "Mc Donald" instead of "McDonald".
  std::string result(TrimBlanks(out));
  return addMc ? "Mc" + result : result;
}

std::string FormatFullName(std::string_view first, std::string_view last, std::int32_t sortStudents) {
  // Without a last name the first stands alone, with no stray comma or blank.
  if (TrimBlanks(last).empty()) return std::string(first);
  // Odd modes put the last name first ("Smith, Ann"), even ones the first name ("Ann Smith"); the
  // higher bits play no part here.
  if (sortStudents & 1) return std::string(last) + ", " + std::string(first);
  return std::string(first) + " " + std::string(last);
}

}  // namespace core
