#include "writing/pronoun_conversion.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/personal_settings.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"

namespace writing {

bool IsWordLetter(char32_t c) {
  static constexpr std::u32string_view kAccented = U"àèìòùáéíóúýâêîôûäëïöüÿåæãñõçðþ";
  c = core::ToLowerCodePoint(c);
  return (c >= U'a' && c <= U'z') || c == U'\'' || c == U'`' || c == U'-' || c == U'_' ||
         kAccented.find(c) != std::u32string_view::npos;
}

std::string LeadingWord(std::string_view text) {
  std::size_t pos = 0;
  std::size_t end = 0;  // bytes of the run so far
  bool lastWasApostrophe = false;
  std::size_t beforeLast = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = core::NextCodePoint(text, pos);
    if (!IsWordLetter(c)) break;
    beforeLast = start;
    lastWasApostrophe = c == U'\'';
    end = pos;
  }
  if (lastWasApostrophe) end = beforeLast;
  return std::string(text.substr(0, end));
}

// ---- Typed words -----------------------------------------------------------------

namespace {

bool IsWordBreak(std::string_view nextChar) {
  if (nextChar.empty()) return true;  // the end of the text
  return nextChar.size() == 1 && std::string_view(" .!,;:?\"\n\t").find(nextChar[0]) != std::string_view::npos;
}

}  // namespace

std::string WordToPronounPlaceholder(std::string_view word, std::string_view nextChar, std::int32_t genderCode,
                                     std::int32_t wordStart) {
  if (word.empty() || core::SchoolDetails.dumb != 0 || !IsWordBreak(nextChar)) return std::string(word);
  const bool cap = wordStart == 0;
  const std::string lower = core::ToLowerText(word);
  const std::string knownAs = core::ToLowerText(core::CurrentStudentKnownAs);
  const std::string forename = core::ToLowerText(core::CurrentStudentForename);
  // A word is a name only when written as one, with a capital first letter:
  // "grace", "will" or "hope" in lower case stay words. An empty name names
  // nothing (else "s" alone would be its plural).
  std::size_t pos = 0;
  const char32_t first = core::NextCodePoint(word, pos);
  const bool writtenAsName = core::ToLowerCodePoint(first) != first;
  const auto is = [&](const std::string& name, std::string_view suffix) {
    return writtenAsName && !name.empty() && lower.size() == name.size() + suffix.size() && lower.starts_with(name) &&
           lower.ends_with(suffix);
  };
  if (is(knownAs, "'s") || is(knownAs, "'") || is(forename, "'s") || is(forename, "'")) {
    return cap ? "[*His/Her]" : "[*his/her]";
  }
  if (is(knownAs, "s") || is(forename, "s")) return "[*his/hers]";
  if (is(knownAs, "")) return cap ? "[*He/She]" : "[*he/she]";
  if (is(forename, "")) return "[forename]";

  const bool space = nextChar == " ";
  const std::string_view w = word;
  switch (genderCode) {
    case core::GenderGirl:
      if (w == "she") return cap ? "[=He/She]" : "[=he/she]";
      if (w == "She") return "[=He/She]";
      if (w == "herself") return "[=himself/herself]";
      if (w == "girl") return "[=boy/girl]";
      if (w == "her") return space ? (cap ? "[=His/Her]" : "[=his/her]") : "[=him/her]";
      if (w == "hers") return "[=his/hers]";
      if (w == "Her") return "[=His/Her]";
      break;
    case core::GenderNonBinary:
      if (w == "they") return cap ? "[=He/She]" : "[=he/she]";
      if (w == "They") return "[=He/She]";
      if (w == "themself") return "[=himself/herself]";
      if (w == "boy" || w == "girl") return "[=boy/girl]";
      if (w == "their" && space) return cap ? "[=His/Her]" : "[=his/her]";
      if (w == "them") return "[=him/her]";
      if (w == "theirs") return "[=his/hers]";
      if (w == "Their") return "[=His/Her]";
      break;
    default:
      if (w == "he") return cap ? "[=He/She]" : "[=he/she]";
      if (w == "He") return "[=He/She]";
      if (w == "himself") return "[=himself/herself]";
      if (w == "boy") return "[=boy/girl]";
      if (w == "his") return space ? (cap ? "[=His/Her]" : "[=his/her]") : "[=his/hers]";
      if (w == "him") return "[=him/her]";
      if (w == "His") return "[=His/Her]";
      break;
  }
  return std::string(word);
}

namespace {
bool InsideSingleQuotes(std::u32string_view s, std::size_t i);
}  // namespace

std::string TypedWordToPlaceholder(std::u32string_view text, std::size_t& start, std::size_t end,
                                   std::string_view nextChar, std::int32_t genderCode) {
  // A quote that opens the word is no part of it ("'Sam' said", "'she"); a
  // bare apostrophe after a name that closes a quoted phrase ("'Well done,
  // Sam'", "'Sam'") is that phrase's closing quote, not the possessive.
  const std::size_t quoted = start;
  end = std::min(end, text.size());
  while (start < end && (text[start] == U'\'' || text[start] == U'`')) ++start;
  const std::string word = core::FromUtf32(text.substr(start, end - start));
  const auto at = static_cast<std::int32_t>(quoted);
  const std::string replacement = WordToPronounPlaceholder(word, nextChar, genderCode, at);
  if ((replacement == "[*his/her]" || replacement == "[*His/Her]") && word.ends_with('\'') &&
      !word.ends_with("''") && (start > quoted || InsideSingleQuotes(text, start)))
    return WordToPronounPlaceholder(word.substr(0, word.size() - 1), nextChar, genderCode, at) + "'";
  return replacement;
}

bool ConvertWordAtCursor(ReportTextView box) {
  if (core::Settings.ShowCommands != 0 || box.locked != 0) return false;
  std::u32string text = core::ToUtf32(box.text);
  const auto c = static_cast<std::size_t>(std::clamp<std::int64_t>(box.caret, 0, static_cast<std::int64_t>(text.size())));
  std::size_t start = c;
  while (start > 0 && IsWordLetter(text[start - 1])) --start;
  std::size_t end = c;
  while (end < text.size() && IsWordLetter(text[end])) ++end;
  // The character that ended the word; a word that runs to the end of the
  // text (the caret not at the end) gives its own last letter, so that it is
  // not converted while it may still be growing.
  std::string nextChar;
  if (end < text.size()) {
    core::AppendUtf8(nextChar, text[end]);
  } else if (end > c) {
    core::AppendUtf8(nextChar, text[end - 1]);
  }
  const std::string replacement = TypedWordToPlaceholder(text, start, end, nextChar, core::CurrentStudentGender);
  const std::string word = core::FromUtf32(std::u32string_view(text).substr(start, end - start));
  const auto caret = static_cast<std::int32_t>(c);
  if (word.empty() || replacement == word) {
    box.caret = caret;
    box.selection_start = caret;
    box.selection_end = caret;
    return false;
  }
  const std::u32string placeholder = core::ToUtf32(replacement);
  text.replace(start, end - start, placeholder);
  box.text = core::FromUtf32(text);
  const auto after = static_cast<std::int32_t>(start + placeholder.size());
  box.selection_start = after;
  box.selection_end = after;
  box.caret = std::min(caret, after);
  return true;
}

// ---- Whole texts -----------------------------------------------------------------

namespace {

// A text is worked on as a row of pieces: tags ("[" to the first "]", with
// no "[" or line feed between), which stay as they stand, and the text
// between them. Tags and the ends of the text are word boundaries.
struct Piece {
  std::u32string text;
  bool tag = false;
};

// Where the tag that starts at pos ends (its "]"), or npos when no tag
// starts there.
std::size_t TagEnd(std::u32string_view text, std::size_t pos) {
  if (pos >= text.size() || text[pos] != U'[') return std::u32string_view::npos;
  std::size_t q = pos + 1;
  while (q < text.size() && text[q] != U']' && text[q] != U'[' && text[q] != U'\n') ++q;
  return q < text.size() && text[q] == U']' ? q : std::u32string_view::npos;
}

std::vector<Piece> SplitAtTags(const std::u32string& text) {
  std::vector<Piece> pieces;
  std::size_t textStart = 0;
  const auto flush = [&](std::size_t end) {
    if (end > textStart) pieces.push_back({text.substr(textStart, end - textStart), false});
  };
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const std::size_t q = TagEnd(text, pos);
    if (q == std::u32string_view::npos) continue;
    flush(pos);
    pieces.push_back({text.substr(pos, q - pos + 1), true});
    textStart = q + 1;
    pos = q;
  }
  flush(text.size());
  return pieces;
}

bool IsAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsBlank(char32_t c) { return c == U' ' || c == U'\n' || c == U'\r' || c == U'\t'; }
bool IsLetter(char32_t c) {
  if (c < 128) return (c | 32) >= U'a' && (c | 32) <= U'z';
  return core::ToLowerCodePoint(c) != core::ToUpperCodePoint(c);
}

// Sentence punctuation: ".", ",", "?", "!", ":" or ";", except a "." or ","
// with a digit straight after it ("3.5", "1,000").
bool IsSentencePunctuation(std::u32string_view s, std::size_t i) {
  const char32_t c = s[i];
  if (std::u32string_view(U".,?!:;").find(c) == std::u32string_view::npos) return false;
  return !((c == U'.' || c == U',') && i + 1 < s.size() && IsAsciiDigit(s[i + 1]));
}

bool StartsWord(std::u32string_view s, std::size_t i) {
  return i == 0 || IsBlank(s[i - 1]) || s[i - 1] == U']' || IsSentencePunctuation(s, i - 1);
}
bool EndsWord(std::u32string_view s, std::size_t i) {
  return i == s.size() || IsBlank(s[i]) || s[i] == U'[' || IsSentencePunctuation(s, i);
}

std::u32string Lower(std::u32string_view s) {
  std::u32string out(s);
  for (char32_t& c : out) c = core::ToLowerCodePoint(c);
  return out;
}

// Spaces: runs become one blank, none stays before sentence punctuation, and
// one goes after sentence punctuation that a letter follows.
std::u32string NormaliseSpacing(std::u32string_view s) {
  std::u32string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U' ') {
      std::size_t j = i;
      while (j < s.size() && s[j] == U' ') ++j;
      if (!(j < s.size() && IsSentencePunctuation(s, j))) out += U' ';
      i = j - 1;
      continue;
    }
    out += s[i];
    if (IsSentencePunctuation(s, i) && i + 1 < s.size() && IsLetter(s[i + 1])) out += U' ';
  }
  return out;
}

// Removes line feeds, carriage returns and blanks from both ends of the
// row, through empty pieces of text but not through a tag.
void TrimPieces(std::vector<Piece>& pieces) {
  const auto trimmable = [](char32_t c) { return c == U'\n' || c == U'\r' || c == U' '; };
  while (!pieces.empty() && !pieces.front().tag) {
    std::u32string& t = pieces.front().text;
    std::size_t n = 0;
    while (n < t.size() && trimmable(t[n])) ++n;
    t.erase(0, n);
    if (!t.empty()) break;
    pieces.erase(pieces.begin());
  }
  while (!pieces.empty() && !pieces.back().tag) {
    std::u32string& t = pieces.back().text;
    while (!t.empty() && trimmable(t.back())) t.pop_back();
    if (!t.empty()) break;
    pieces.pop_back();
  }
}

// Replaces each occurrence of find that stands as a word (with a word
// boundary on both sides; with punctuationAfter, sentence punctuation
// straight after it) by replacement. Exact compares case; otherwise both are
// compared in lower case.
void ReplaceWord(std::u32string& s, std::u32string_view find, std::u32string_view replacement, bool exact,
                 bool punctuationAfter = false) {
  if (find.empty() || s.size() < find.size()) return;
  const std::u32string wanted = exact ? std::u32string(find) : Lower(find);
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i + wanted.size() <= s.size();) {
    bool match = StartsWord(s, i);
    for (std::size_t k = 0; match && k < wanted.size(); ++k) {
      match = (exact ? s[i + k] : core::ToLowerCodePoint(s[i + k])) == wanted[k];
    }
    const std::size_t end = i + wanted.size();
    if (match) {
      match = punctuationAfter ? end < s.size() && IsSentencePunctuation(s, end) : EndsWord(s, end);
    }
    if (match) {
      out.append(s, copied, i - copied);
      out += replacement;
      copied = end;
      i = end;
    } else {
      ++i;
    }
  }
  if (copied == 0) return;
  out.append(s, copied, std::u32string::npos);
  s = std::move(out);
}

// A name stands as a word when no letter, digit, "-" or "_" touches it;
// quotes, brackets and punctuation around it do not count.
bool TouchesName(char32_t c) { return IsLetter(c) || IsAsciiDigit(c) || c == U'-' || c == U'_'; }
bool IsApostrophe(char32_t c) { return c == U'\'' || c == U'\u2019'; }
// What opens a name in single quotes: an apostrophe, or the typographic
// opening quote.
bool IsSingleQuote(char32_t c) { return IsApostrophe(c) || c == U'\u2018'; }

// Whether a sentence starts at i: nothing but blanks, quotes and brackets
// stand between i and sentence-ending punctuation (or the start of the
// text, when `textStart`).
bool SentenceStartsAt(std::u32string_view s, std::size_t i, bool textStart) {
  for (; i > 0; --i) {
    const char32_t c = s[i - 1];
    if (std::u32string_view(U".?!:").find(c) != std::u32string_view::npos) return true;
    if (!IsBlank(c) && std::u32string_view(U"\"'(\u201C\u2018").find(c) == std::u32string_view::npos) return false;
  }
  return textStart;
}

struct NameMatch {
  bool possessive = false;  // "'s" or "'" after the name
  bool sentenceStart = false;
  bool beforeSurname = false;  // the surname follows after blanks
  bool contraction = false;  // "'s" for "is" or "has": the name, then its suffix
  std::u32string_view suffix;  // the possessive ending as written
};

// Whether the name (in lower case) stands as a word at i; unless
// `anyCase`, only where it is written as a name, with a capital first
// letter ("Grace", never the word "grace").
bool NameAt(std::u32string_view s, std::size_t i, std::u32string_view lowerName, bool anyCase) {
  if (lowerName.empty() || i + lowerName.size() > s.size() || (i > 0 && TouchesName(s[i - 1]))) return false;
  if (!anyCase && core::ToLowerCodePoint(s[i]) == s[i]) return false;
  for (std::size_t k = 0; k < lowerName.size(); ++k)
    if (core::ToLowerCodePoint(s[i + k]) != lowerName[k]) return false;
  const std::size_t end = i + lowerName.size();
  return end == s.size() || !TouchesName(s[end]);
}

// Whether i stands inside a phrase in single quotes: an opening quote (one
// no letter stands before, a letter after) comes earlier with no closing
// one (a letter before, none after) since. A placeholder counts as a word
// ("'[forename]'").
bool InsideSingleQuotes(std::u32string_view s, std::size_t i) {
  bool open = false;
  for (std::size_t k = 0; k < i; ++k) {
    if (!IsSingleQuote(s[k])) continue;
    const bool letterBefore = k > 0 && (TouchesName(s[k - 1]) || s[k - 1] == U']');
    const bool letterAfter = k + 1 < s.size() && (TouchesName(s[k + 1]) || s[k + 1] == U'[');
    // A quote after a letter or the phrase's own punctuation ("'Well done,'")
    // closes it.
    const bool closesAfter = letterBefore || (k > 0 && std::u32string_view(U",.!?;:").find(s[k - 1]) != std::u32string_view::npos);
    if (!letterBefore && letterAfter) open = true;
    else if (closesAfter && !letterAfter) open = false;
  }
  return open;
}

// Whether "'s" after a name stands for "is" or "has" ("Alex's made good
// progress", "Alex's a keen reader") rather than the possessive: the word
// after it is an article, an adverb or a past participle that follows "is"
// or "has".
bool ContractionBefore(std::u32string_view s, std::size_t after) {
  std::size_t start = after;
  while (start < s.size() && IsBlank(s[start])) ++start;
  if (start == after) return false;
  std::size_t end = start;
  while (end < s.size() && IsLetter(s[end])) ++end;
  const std::u32string word = Lower(s.substr(start, end - start));
  static constexpr std::u32string_view kWords[] = {
      U"a",      U"an",      U"the",   U"been",    U"made",    U"done",   U"got",     U"had",    U"shown",
      U"become", U"come",    U"gone",  U"always",  U"never",   U"just",   U"really",  U"very",   U"so",
      U"not",    U"also",    U"now",   U"still",   U"already", U"clearly", U"such",   U"often",  U"certainly",
      U"worked", U"tried",   U"learnt", U"learned", U"enjoyed", U"started"};
  for (std::u32string_view w : kWords)
    if (word == w) return true;
  // Participles that also describe a noun ("Alex's written work", "Alex's
  // improved handwriting"): "has" only where what follows is no noun they
  // describe, a determiner, a pronoun or an adverb ("Alex's written a poem",
  // "Alex's improved greatly").
  static constexpr std::u32string_view kDescribing[] = {U"grown",     U"taken",    U"given",    U"written",
                                                        U"improved",  U"settled",  U"developed", U"achieved",
                                                        U"produced",  U"completed"};
  bool describing = false;
  for (std::u32string_view w : kDescribing) describing = describing || word == w;
  if (!describing) return false;
  std::size_t next = end;
  while (next < s.size() && IsBlank(s[next])) ++next;
  std::size_t nextEnd = next;
  while (nextEnd < s.size() && IsLetter(s[nextEnd])) ++nextEnd;
  if (nextEnd == next) return true;  // "Alex's improved." or "Alex's improved, ..."
  const std::u32string following = Lower(s.substr(next, nextEnd - next));
  if (following.size() > 3 && following.ends_with(U"ly")) return true;
  static constexpr std::u32string_view kAfterHas[] = {
      U"a",    U"an",   U"the",  U"her",  U"his",  U"their", U"its",  U"my",   U"our",   U"your", U"all",
      U"some", U"many", U"much", U"well", U"very", U"so",    U"it",   U"them", U"this",  U"that", U"these",
      U"those", U"to",  U"in",   U"on",   U"at",   U"with",  U"from", U"up",   U"over",  U"more", U"lots",
      U"both", U"each", U"every", U"several", U"two", U"three", U"no", U"since"};
  for (std::u32string_view w : kAfterHas)
    if (following == w) return true;
  return false;
}

// Replaces each occurrence of a name (compared in lower case; unless
// `anyCase` only where written with a capital first letter) in every form
// a text gives it: alone, in quotes or brackets, and possessive with "'s"
// or "'" (a typographic apostrophe too) by replacement(match). A name in
// single quotes ('Alex', 'Well done, Alex') keeps its closing quote: a bare
// apostrophe is a possessive only outside a quoted phrase. "'s" that stands for "is" or "has" stays after the name's
// placeholder. Tags are passed over.
template <class Replacement>
void ReplaceName(std::u32string& s, std::u32string_view name, std::u32string_view surname, bool textStart,
                 bool anyCase, Replacement&& replacement) {
  if (name.empty() || s.size() < name.size()) return;
  const std::u32string wanted = Lower(name);
  const std::u32string lowerSurname = Lower(surname);
  std::u32string out;
  std::size_t copied = 0;
  for (std::size_t i = 0; i + wanted.size() <= s.size();) {
    // A placeholder an earlier name put in stays whole (a surname "He" is
    // no word of "[He/She]").
    if (const std::size_t tagEnd = TagEnd(s, i); tagEnd != std::u32string_view::npos) {
      i = tagEnd + 1;
      continue;
    }
    if (!NameAt(s, i, wanted, anyCase)) {
      ++i;
      continue;
    }
    const std::size_t end = i + wanted.size();
    NameMatch found;
    std::size_t after = end;
    if (end < s.size() && IsApostrophe(s[end])) {
      const std::size_t q = end + 1;
      const bool withS = q < s.size() && (s[q] == U's' || s[q] == U'S');
      if (withS && (q + 1 == s.size() || !TouchesName(s[q + 1]))) {
        after = q + 1;
      } else if ((q == s.size() || !TouchesName(s[q])) && !(i > 0 && IsSingleQuote(s[i - 1])) &&
                 !InsideSingleQuotes(s, i)) {
        after = q;
      }
      found.possessive = after > end;
      found.suffix = std::u32string_view(s).substr(end, after - end);
      if (found.possessive && withS && ContractionBefore(s, after)) {
        // The name itself, its "'s" kept as written.
        found.possessive = false;
        found.contraction = true;
      }
    }
    found.sentenceStart = SentenceStartsAt(s, i, textStart);
    if (!found.possessive) {
      std::size_t next = end;
      while (next < s.size() && IsBlank(s[next])) ++next;
      found.beforeSurname = next > end && NameAt(s, next, lowerSurname, anyCase);
    }
    out.append(s, copied, i - copied);
    out += replacement(found);
    if (found.contraction) out += found.suffix;
    copied = after;
    i = after;
  }
  if (copied == 0) return;
  out.append(s, copied, std::u32string::npos);
  s = std::move(out);
}

struct WordRule {
  std::u32string_view find;
  std::u32string_view replacement;
  bool exact;
  bool punctuationAfter = false;
};

// Gendered pairs and words, in the order they are replaced.
constexpr WordRule kWordRules[] = {
    {U"himself/herself", U"[himself/herself]", false},
    {U"herself/himself", U"[himself/herself]", false},
    {U"His/Her", U"[His/Her]", true},
    {U"Her/His", U"[His/Her]", true},
    {U"He/She", U"[He/She]", true},
    {U"She/He", U"[He/She]", true},
    {U"his/her", U"[his/her]", false},
    {U"her/his", U"[his/her]", false},
    {U"hers/his", U"[his/hers]", false},
    {U"him/her", U"[him/her]", false},
    {U"her/him", U"[him/her]", false},
    {U"he/she", U"[he/she]", false},
    {U"she/he", U"[he/she]", false},
    {U"boy/girl", U"[boy/girl]", false},
    {U"girl/boy", U"[boy/girl]", false},
    {U"himself", U"[himself/herself]", false},
    {U"herself", U"[himself/herself]", false},
    {U"His", U"[His/Her]", true},
    {U"Her", U"[His/Her]", true},
    {U"He", U"[He/She]", true},
    {U"She", U"[He/She]", true},
    {U"his", U"[his/hers]", false, true},
    {U"his", U"[his/her]", false},
    {U"hers", U"[his/hers]", false},
    {U"him", U"[him/her]", false},
    {U"her", U"[him/her]", false, true},
    {U"her", U"[his/her]", false},
    {U"he", U"[he/she]", false},
    {U"she", U"[he/she]", false},
    {U"boy", U"[boy/girl]", false},
    {U"girl", U"[boy/girl]", false},
    {U"forename", U"[forename]", false},
    {U"shortname", U"[*He/She]", false},
    {U"knownas", U"[*He/She]", false},
    {U"surname", U"[surname]", false},
};

// "she", "he", "her" and "his" at the start of the text or of a sentence
// (after ".", ":", "?" or "!" and blanks or tags) take a capital.
void CapitaliseSentenceStarts(std::vector<Piece>& pieces) {
  constexpr std::u32string_view kWords[] = {U"she", U"he", U"her", U"his"};
  bool sentenceStart = true;
  for (Piece& piece : pieces) {
    if (piece.tag) continue;
    std::u32string& s = piece.text;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (IsBlank(s[i])) continue;
      if (sentenceStart && StartsWord(s, i)) {
        for (std::u32string_view w : kWords) {
          if (s.compare(i, w.size(), w) == 0 && EndsWord(s, i + w.size())) {
            s[i] = core::ToUpperCodePoint(s[i]);
            break;
          }
        }
      }
      sentenceStart = std::u32string_view(U".:?!").find(s[i]) != std::u32string_view::npos;
    }
  }
}

std::u32string TrimmedName(const std::string& name) { return core::ToUtf32(core::TrimBlanks(name)); }

}  // namespace

std::string PupilNamesAsMadeUp(std::string_view text, const std::vector<PupilNames>& pupils, bool anyCase) {
  std::u32string s = core::ToUtf32(text);
  const std::u32string forename = core::ToUtf32(kMadeUpForename);
  const std::u32string surname = core::ToUtf32(kMadeUpSurname);
  // The ending as written; a bare apostrophe ("James'") as "'s", which the
  // made-up names take.
  const auto ending = [](const NameMatch& m) -> std::u32string {
    if (m.contraction || !m.possessive) return {};
    return m.suffix.size() == 1 ? std::u32string(m.suffix) + U's' : std::u32string(m.suffix);
  };
  const auto asForename = [&](const NameMatch& m) { return forename + ending(m); };
  const auto asSurname = [&](const NameMatch& m) { return surname + ending(m); };
  // Longer names first, so that a name inside another's ("Ann", "Anna") takes
  // no part of it; each is a whole word anyway.
  std::vector<std::pair<std::u32string, bool>> names;
  for (const PupilNames& pupil : pupils) {
    for (const std::string* name : {&pupil.forename, &pupil.knownAs}) names.emplace_back(TrimmedName(*name), false);
    names.emplace_back(TrimmedName(pupil.surname), true);
  }
  std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& [name, isSurname] : names) {
    if (name.empty()) continue;
    if (isSurname) ReplaceName(s, name, {}, true, anyCase, asSurname);
    else ReplaceName(s, name, {}, true, anyCase, asForename);
  }
  return core::FromUtf32(s);
}

std::string CurrentPupilAsMadeUp(std::string_view text) {
  return PupilNamesAsMadeUp(
      text, {{core::CurrentStudentForename, core::CurrentStudentKnownAs, core::CurrentStudentSurname}}, false);
}

std::string MadeUpNamesAsPlaceholders(std::string_view text) {
  std::u32string s = core::ToUtf32(text);
  const std::u32string forename = core::ToUtf32(kMadeUpForename);
  const std::u32string surname = core::ToUtf32(kMadeUpSurname);
  const auto forenameForm = [](const NameMatch& m) -> std::u32string {
    if (!m.possessive) return U"[*He/She]";
    return m.sentenceStart ? U"[*His/Her]" : U"[*his/her]";
  };
  const auto surnameForm = [](const NameMatch& m) {
    return U"[surname]" + std::u32string(m.contraction ? std::u32string_view() : m.suffix);
  };
  ReplaceName(s, forename, surname, true, true, forenameForm);
  ReplaceName(s, surname, {}, true, true, surnameForm);
  return core::FromUtf32(s);
}

std::string TemplatiseText(std::string_view text, std::int32_t nameAsPronoun) {
  if (text.empty() || core::SchoolDetails.dumb != 0) return std::string(text);
  std::vector<Piece> pieces = SplitAtTags(core::ToUtf32(text));
  for (Piece& piece : pieces) {
    if (!piece.tag) piece.text = NormaliseSpacing(piece.text);
  }
  TrimPieces(pieces);
  if (pieces.empty()) return {};
  const char32_t last = pieces.back().text.back();
  if (std::u32string_view(U".?!:").find(last) == std::u32string_view::npos) {
    if (pieces.back().tag) pieces.push_back({U"", false});
    pieces.back().text += U'.';
  }
  const std::u32string forename = TrimmedName(core::CurrentStudentForename);
  const std::u32string knownAs = TrimmedName(core::CurrentStudentKnownAs);
  const std::u32string surname = TrimmedName(core::CurrentStudentSurname);
  const bool pronoun = nameAsPronoun != 0;
  // The names become the name placeholder, their possessive the possessive
  // one; before the surname a name always reads as the name ("She Jones"
  // is no name). The surname's possessive keeps its ending.
  const auto forenameForm = [pronoun](const NameMatch& m) -> std::u32string {
    if (!m.possessive) return pronoun && !m.beforeSurname ? U"[He/She]" : U"[*He/She]";
    if (m.sentenceStart) return pronoun ? U"[His/Her]" : U"[*His/Her]";
    return pronoun ? U"[his/her]" : U"[*his/her]";
  };
  const auto surnameForm = [](const NameMatch& m) {
    return U"[surname]" + std::u32string(m.contraction ? std::u32string_view() : m.suffix);
  };
  // A real pupil's names are hers only where written as names; the made-up
  // pupil's (the stand-in of the AI requests) in any case.
  const std::u32string madeUpForename = core::ToUtf32(kMadeUpForename);
  const std::u32string madeUpSurname = core::ToUtf32(kMadeUpSurname);
  const auto madeUp = [](const std::u32string& name, const std::u32string& madeUpName) {
    return Lower(name) == Lower(madeUpName);
  };
  bool textStart = true;
  for (Piece& piece : pieces) {
    if (piece.tag) continue;
    std::u32string& s = piece.text;
    ReplaceName(s, forename, surname, textStart, madeUp(forename, madeUpForename), forenameForm);
    ReplaceName(s, knownAs, surname, textStart, madeUp(knownAs, madeUpForename), forenameForm);
    ReplaceName(s, surname, {}, textStart, madeUp(surname, madeUpSurname), surnameForm);
    ReplaceName(s, madeUpForename, madeUpSurname, textStart, true, forenameForm);
    ReplaceName(s, madeUpSurname, {}, textStart, true, surnameForm);
    textStart = SentenceStartsAt(s, s.size(), textStart);
  }
  // Pronouns take their capital at sentence starts once the names are
  // placeholders: a surname "He" written "he" stays the word.
  CapitaliseSentenceStarts(pieces);
  for (Piece& piece : pieces) {
    if (piece.tag) continue;
    std::u32string& s = piece.text;
    for (const WordRule& rule : kWordRules) ReplaceWord(s, rule.find, rule.replacement, rule.exact, rule.punctuationAfter);
    // Two blanks after a full stop.
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      if (s[i] == U'.' && s[i + 1] == U' ') {
        s.insert(i + 1, 1, U' ');
        i += 2;
      }
    }
  }
  TrimPieces(pieces);
  std::u32string out;
  for (const Piece& piece : pieces) out += piece.text;
  if (out.empty() || out == U".") return {};
  out[0] = core::ToUpperCodePoint(out[0]);
  return core::FromUtf32(out) + "  ";
}

}  // namespace writing
