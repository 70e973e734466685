#include "writing/spelling.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "core/checksum.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "writing/text_tags.h"

namespace writing {

// ---- Globals of the spelling checker ---------------------------------------

std::atomic<bool> ReportBoxRedrawRequested{false};
std::vector<std::string> UserWordList;
bool UserWordsLoaded = false;
int MisspeltWordStart = 0;
int MisspeltWordEnd = 0;
std::vector<SpellingSuggestion> SpellingSuggestionList;

namespace {

// What the worker publishes and the threads share. The worker is declared
// last and joined in the destructor, before the rest goes away.
struct SharedDictionary {
  std::atomic<std::shared_ptr<const DictionaryMap>> index;
  std::atomic<std::shared_ptr<const DictionaryMap>> userWords;
  std::mutex readyMutex;
  std::condition_variable readyChanged;
  // Whether the worker has its block: none started, unpacking, had it, damaged.
  std::atomic<int> blockState{0};
  std::thread worker;

  ~SharedDictionary() {
    if (worker.joinable()) worker.join();
  }
};

SharedDictionary shared;

// ---- Characters ------------------------------------------------------------

std::u32string LowerText(std::u32string_view s) {
  std::u32string out(s);
  for (char32_t& c : out) c = core::ToLowerCodePoint(c);
  return out;
}

// The first `count` characters of a UTF-8 text.
std::string_view Utf8Prefix(std::string_view s, int count) {
  std::size_t pos = 0;
  for (int k = 0; k < count && pos < s.size(); ++k) core::NextCodePoint(s, pos);
  return s.substr(0, pos);
}

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

std::string Latin1ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() + 4);
  for (uint8_t b : bytes) core::AppendUtf8(out, b);
  return out;
}

// ---- Keys on decoded text --------------------------------------------------

bool IsVowel(char32_t c) { return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u'; }
bool IsFront(char32_t c) { return c == U'e' || c == U'i' || c == U'y'; }
// A character that exists and is not a vowel (the end of the word is neither).
bool IsConsonantChar(char32_t c) { return c != 0 && !IsVowel(c); }

// `lw` is the trimmed, lower-case word.
std::string MetaphoneOfLower(std::u32string w, int maxLength) {
  std::string key;
  if (w.empty()) return key;
  const std::u32string first2 = w.substr(0, 2);
  if (first2 == U"pn" || first2 == U"ae" || first2 == U"kn" || first2 == U"gn" || first2 == U"wr") {
    w.erase(0, 1);
  }
  if (!w.empty() && w[0] == U'x') w[0] = U's';
  if (first2 == U"wh") w.replace(0, 2, U"w");
  if (!w.empty() && w.back() == U's') w.pop_back();

  const std::size_t len = w.size();
  const bool endsNed = len >= 3 && w.compare(len - 3, 3, U"ned") == 0;
  for (std::size_t i = 0; i < len; ++i) {
    const char32_t c = w[i];
    const char32_t prev = i > 0 ? w[i - 1] : 0;
    const char32_t next = i + 1 < len ? w[i + 1] : 0;
    const char32_t next2 = i + 2 < len ? w[i + 2] : 0;
    const bool first = i == 0;
    const bool last = i + 1 == len;
    if (!(c == prev && c != U'g')) {
      switch (c) {
        case U'a': case U'e': case U'i': case U'o': case U'u':
          if (first) key.push_back(static_cast<char>(c));
          break;
        case U'b':
          if (!(last && prev == U'm')) key += 'b';
          break;
        case U'c':
          if (prev == U's' && IsFront(next)) break;
          if (next == U'i' && next2 == U'a') key += 'x';
          else if (IsFront(next)) key += 's';
          else if (next == U'h' && prev == U's') key += 'k';
          else if (next == U'h') key += (first && IsConsonantChar(next2)) ? 'k' : 'x';
          else key += 'k';
          break;
        case U'd':
          key += (next == U'g' && (next2 == U'e' || next2 == U'y' || next2 == U'i')) ? 'j' : 't';
          break;
        case U'g':
          if (next == U'h' && IsConsonantChar(next2)) break;
          if (endsNed && i + 4 == len) break;
          if (i + 2 == len && next == U'n') break;
          if (prev == U'd' && IsFront(next)) break;
          key += (IsFront(next) && prev != U'g') ? 'j' : 'k';
          break;
        case U'h':
          if (prev == U'c' || prev == U's' || prev == U'p' || prev == U't' || prev == U'g') break;
          if (IsVowel(prev) && !IsVowel(next)) break;
          key += 'h';
          break;
        case U'f': case U'j': case U'l': case U'm': case U'n': case U'r':
          key.push_back(static_cast<char>(c));
          break;
        case U'k':
          if (prev != U'c') key += 'k';
          break;
        case U'p':
          key += next == U'h' ? 'f' : 'p';
          break;
        case U'q':
          key += 'k';
          break;
        case U's':
          if (next == U'i' && (next2 == U'o' || next2 == U'a')) key += 'x';
          else if (next == U'h') key += 'x';
          else key += 's';
          break;
        case U't':
          if (next == U'i' && (next2 == U'a' || next2 == U'o')) key += 'x';
          else if (next == U'h') key += (!first || IsVowel(next2)) ? '0' : 't';
          else if (!(next == U'c' && next2 == U'h')) key += 't';
          break;
        case U'v':
          key += 'f';
          break;
        case U'w': case U'y':
          if (IsVowel(next)) key.push_back(static_cast<char>(c));
          break;
        case U'x':
          key += "ks";
          break;
        case U'z':
          key += 's';
          break;
        default:
          break;
      }
    }
    if (static_cast<int>(key.size()) >= maxLength) break;
  }
  return key;
}

char SoundexDigit(char32_t c) {
  switch (c) {
    case U'b': case U'f': case U'p': case U'v':
      return '1';
    case U'c': case U'g': case U'j': case U'k': case U'q': case U's': case U'x': case U'z':
      return '2';
    case U'd': case U't':
      return '3';
    case U'l':
      return '4';
    case U'm': case U'n':
      return '5';
    case U'r':
      return '6';
    default:
      return 0;
  }
}

std::string SoundexOfLower(std::u32string_view w, int length) {
  std::u32string code;
  if (w.size() <= 1) {
    code = w;
  } else {
    std::u32string collapsed;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (i == 0 || w[i] != w[i - 1]) collapsed.push_back(w[i]);
    }
    code.push_back(collapsed[0]);
    if (collapsed.size() > 1) {
      for (std::size_t i = 1; i < collapsed.size(); ++i) {
        if (char d = SoundexDigit(collapsed[i])) code.push_back(static_cast<char32_t>(d));
      }
    }
  }
  const std::size_t want = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (code.size() > want) code.resize(want);
  code.append(want - code.size(), U'0');
  return core::FromUtf32(code);
}

int EditDistanceOf(std::u32string_view a, std::u32string_view b) {
  if (a.empty()) return static_cast<int>(b.size());
  if (b.empty()) return static_cast<int>(a.size());
  a = a.substr(0, kSpellingWordLimit);
  b = b.substr(0, kSpellingWordLimit);
  std::array<std::array<int, kSpellingWordLimit + 1>, kSpellingWordLimit + 1> d{};
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
    }
  }
  return d[a.size()][b.size()];
}

// ---- Walking "dictionary.dat" ----------------------------------------------

template <class F>
void ForEachDictionaryFileWord(std::span<const uint8_t> block, F&& emit) {
  if (block.empty()) return;
  uint8_t control = block[0];
  std::size_t pos = 1;
  std::string lastFull;
  while (control != 0) {
    const std::size_t start = pos;
    while (pos < block.size() && block[pos] >= 32) ++pos;
    std::string chars = Latin1ToUtf8(block.subspan(start, pos - start));
    const bool atEnd = pos >= block.size();
    const uint8_t next = atEnd ? 0 : block[pos];
    ++pos;
    const uint8_t flags = control & 0x0F;
    if (control & 0x10) {
      // An ending of the last full word; one before any full word has
      // nothing to end and is passed over.
      if (!lastFull.empty()) emit(lastFull + (chars.empty() ? std::string("'s") : chars), flags);
    } else if (!chars.empty()) {
      lastFull = chars;
      emit(std::move(chars), flags);
    }
    if (atEnd) break;
    control = next;
  }
}

void Publish(std::atomic<std::shared_ptr<const DictionaryMap>>& slot, DictionaryMap map) {
  slot.store(std::make_shared<const DictionaryMap>(std::move(map)));
}

bool IsKeyOf(const std::shared_ptr<const DictionaryMap>& map, std::string_view word) {
  return map && map->find(word) != map->end();
}

void RebuildUserWordsText() {
  std::vector<std::string> sorted = UserWordList;
  std::sort(sorted.begin(), sorted.end());
  core::UserWordsText.clear();
  for (const std::string& w : sorted) {
    core::UserWordsText += w;
    core::UserWordsText += '\r';
  }
}

// Adds one trimmed word to the user list and to `overlay` when neither the
// list nor the dictionary holds it; true when added.
bool AddUserWordTo(DictionaryMap& overlay, const std::shared_ptr<const DictionaryMap>& index,
                   std::string_view word) {
  if (word.empty()) return false;
  if (std::find(UserWordList.begin(), UserWordList.end(), word) != UserWordList.end()) return false;
  if (IsKeyOf(index, word) || overlay.find(word) != overlay.end()) return false;
  UserWordList.emplace_back(word);
  overlay.insert_or_assign(std::string(word), MakeDictionaryEntry(word, 0));
  return true;
}

DictionaryMap CopyOfUserWords() {
  auto current = shared.userWords.load();
  return current ? *current : DictionaryMap{};
}

// Number of positions at which a UTF-8 word and a decoded word of the same
// length differ; stops counting at 2. -1 when the lengths differ.
int CountMismatches(std::string_view word, std::u32string_view other) {
  std::size_t pos = 0;
  std::size_t i = 0;
  int mismatches = 0;
  while (pos < word.size()) {
    if (i >= other.size()) return -1;
    if (core::NextCodePoint(word, pos) != other[i]) {
      if (++mismatches >= 2) return mismatches;
    }
    ++i;
  }
  return i == other.size() ? mismatches : -1;
}

std::string WithCapitalFirst(std::string_view word) {
  if (word.empty()) return std::string(word);
  std::size_t pos = 0;
  const char32_t first = core::NextCodePoint(word, pos);
  std::string out;
  core::AppendUtf8(out, core::ToUpperCodePoint(first));
  out.append(word.substr(pos));
  return out;
}

const std::u32string kWordCharacters =
    U"abcdefghijklmnopqrstuvwxyz'`-_\u00e0\u00e8\u00ec\u00f2\u00f9\u00e1\u00e9\u00ed\u00f3\u00fa"
    U"\u00fd\u00e2\u00ea\u00ee\u00f4\u00fb\u00e4\u00eb\u00ef\u00f6\u00fc\u00ff\u00e5\u00e6\u00e3"
    U"\u00f1\u00f5\u00e7\u00f0\u00fe";

bool IsWordCharacter(char32_t c) { return kWordCharacters.find(core::ToLowerCodePoint(c)) != std::u32string::npos; }

}  // namespace

// ---- Keys and distances ----------------------------------------------------

std::string MetaphoneKey(std::string_view word, int maxLength) {
  return MetaphoneOfLower(LowerText(core::ToUtf32(Trim(word))), maxLength);
}

std::string SoundexCode(std::string_view word, int length) {
  return SoundexOfLower(LowerText(core::ToUtf32(word)), length);
}

int EditDistance(std::string_view a, std::string_view b) { return EditDistanceOf(core::ToUtf32(a), core::ToUtf32(b)); }

DictionaryEntry MakeDictionaryEntry(std::string_view word, uint8_t flags) {
  DictionaryEntry e;
  const std::u32string chars = core::ToUtf32(word);
  const std::u32string lower = LowerText(chars);
  e.word = std::string(word);
  e.lower = core::FromUtf32(lower);
  e.checksum = core::TextCrc32Utf8(e.lower);
  e.soundex = SoundexOfLower(lower, kSpellingWordLimit);
  const std::string_view trimmed = Trim(word);
  e.metaphone = MetaphoneOfLower(trimmed.size() == word.size() ? lower : LowerText(core::ToUtf32(trimmed)),
                                 kSpellingWordLimit);
  e.length = static_cast<uint8_t>(std::min<std::size_t>(chars.size(), 255));
  e.flags = flags;
  return e;
}

// ---- "dictionary.dat" ------------------------------------------------------

std::vector<DictionaryFileWord> ReadDictionaryFileWords(std::span<const uint8_t> block) {
  std::vector<DictionaryFileWord> words;
  ForEachDictionaryFileWord(block, [&](std::string word, uint8_t flags) {
    words.push_back({std::move(word), flags});
  });
  return words;
}

DictionaryMap BuildDictionaryIndex(std::span<const uint8_t> block) {
  DictionaryMap map;
  // About one entry per seven bytes in the shipped list.
  map.reserve(block.size() / 7 + 16);
  ForEachDictionaryFileWord(block, [&](std::string word, uint8_t flags) {
    DictionaryEntry e = MakeDictionaryEntry(word, flags);
    map.insert_or_assign(std::move(word), std::move(e));
  });
  return map;
}

// ---- The published dictionary ----------------------------------------------

void PrepareDictionaryThread(std::vector<uint8_t> block) {
  DictionaryMap map = BuildDictionaryIndex(block);
  block = {};
  Publish(shared.index, std::move(map));
  // Only after the index is out, so that the redraw finds it.
  ReportBoxRedrawRequested.store(true);
  {
    // Taken so that a waiter between its test and its wait cannot miss the
    // notification.
    std::lock_guard lock(shared.readyMutex);
  }
  shared.readyChanged.notify_all();
}

namespace {

enum BlockState : int { kNoWorker = 0, kUnpacking = 1, kBlockHad = 2, kBlockDamaged = 3 };

void SetBlockState(int state) {
  {
    std::lock_guard lock(shared.readyMutex);
    shared.blockState.store(state);
  }
  shared.readyChanged.notify_all();
}

}  // namespace

void StartDictionaryThread(std::vector<uint8_t> block) {
  if (shared.worker.joinable()) shared.worker.join();
  shared.blockState.store(kBlockHad);
  shared.worker = std::thread(PrepareDictionaryThread, std::move(block));
}

void StartDictionaryThread(std::function<std::optional<std::vector<uint8_t>>()> unpack) {
  if (shared.worker.joinable()) shared.worker.join();
  // An index of an earlier start is not this block's.
  shared.index.store(nullptr);
  shared.blockState.store(kUnpacking);
  shared.worker = std::thread([unpack = std::move(unpack)] {
    std::optional<std::vector<uint8_t>> block = unpack();
    SetBlockState(block ? kBlockHad : kBlockDamaged);
    if (block) PrepareDictionaryThread(std::move(*block));
  });
}

bool DictionaryBlockSound() {
  std::unique_lock lock(shared.readyMutex);
  shared.readyChanged.wait(lock, [] { return shared.blockState.load() != kUnpacking; });
  return shared.blockState.load() != kBlockDamaged;
}

bool DictionaryReady() { return shared.index.load() != nullptr; }

bool WaitForDictionary(std::chrono::milliseconds timeout) {
  std::unique_lock lock(shared.readyMutex);
  return shared.readyChanged.wait_for(lock, timeout, [] { return DictionaryReady(); });
}

std::shared_ptr<const DictionaryMap> DictionarySnapshot() { return shared.index.load(); }

bool IsDictionaryKey(std::string_view word) {
  return IsKeyOf(shared.index.load(), word) || IsKeyOf(shared.userWords.load(), word);
}

// ---- User dictionary -------------------------------------------------------

bool AddOrRemoveUserWord(std::string_view word, bool remove) {
  if (!DictionaryReady()) return false;
  const std::string_view w = Trim(word);
  bool changed = false;
  if (remove) {
    auto it = std::find(UserWordList.begin(), UserWordList.end(), w);
    if (it != UserWordList.end()) {
      DictionaryMap overlay = CopyOfUserWords();
      if (auto found = overlay.find(w); found != overlay.end()) overlay.erase(found);
      UserWordList.erase(it);
      Publish(shared.userWords, std::move(overlay));
      changed = true;
    }
  } else {
    DictionaryMap overlay = CopyOfUserWords();
    if (AddUserWordTo(overlay, shared.index.load(), w)) {
      Publish(shared.userWords, std::move(overlay));
      changed = true;
    }
  }
  RebuildUserWordsText();
  return changed;
}

void AddUserWords(std::string_view text) {
  if (!DictionaryReady()) return;
  const auto index = shared.index.load();
  DictionaryMap overlay = CopyOfUserWords();
  bool changed = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string_view::npos) end = text.size();
    changed |= AddUserWordTo(overlay, index, Trim(text.substr(start, end - start)));
    start = end + 1;
  }
  if (changed) Publish(shared.userWords, std::move(overlay));
  RebuildUserWordsText();
  UserWordsLoaded = true;
}

// ---- Misspelt-word scan ----------------------------------------------------

namespace {

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

bool IsSpeltRight(std::string_view word) {
  if (IsDictionaryKey(word) || IsDictionaryKey(core::FromUtf32(LowerText(core::ToUtf32(word))))) return true;
  // A word joined with hyphens ("well-chosen", "multi-step"): right when
  // each part is a word.
  if (word.find('-') == std::string_view::npos) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t hyphen = word.find('-', start);
    const std::string_view part = word.substr(start, hyphen == std::string_view::npos ? hyphen : hyphen - start);
    if (part.empty() || !IsSpeltRight(part)) return false;
    if (hyphen == std::string_view::npos) return true;
    start = hyphen + 1;
  }
}

// Positions below are 1-based character positions, as the callers give them.
// Where the scan differs from a plain left-to-right walk:
// - the last word of the text is checked too (the text needs no character
//   after it);
// - after an accepted word the character that ended it is examined as any
//   character between words, so a tag right after a word ("good[/b]") is
//   skipped rather than read as words;
// - style, colour or font tags between two letters of a word, one or
//   several in a row, leave one word ("res[s]earch[/s]ed" and
//   "res[b][red]earched" are "researched"), its start and end taking the
//   tags in;
// - a word joined with hyphens is right when each part is (IsSpeltRight);
// - letters written against a digit ("3-D", "10th", "Year7") are part of a
//   figure and are not checked;
// - a word of only "-" and "'" is passed over, so a resumed search moves on.

int FindMisspeltWord(std::string_view text, int position) {
  if (position < 1) position = 1;
  MisspeltWordStart = position - 1;
  MisspeltWordEnd = position;
  if (!DictionaryReady()) return 0;
  const std::u32string chars = core::ToUtf32(text);
  const int length = static_cast<int>(chars.size());
  std::u32string word;
  int p = position;
  while (p <= length + 1) {
    const bool atEnd = p > length;
    const char32_t c = atEnd ? 0 : chars[p - 1];
    if (!atEnd && IsWordCharacter(c) && !(c == U'\'' && word.empty())) {
      word.push_back(c);
      MisspeltWordEnd = p;
      ++p;
      continue;
    }
    if (!word.empty() && c == U'[') {
      // Tags inside the word: the word goes on after them.
      const std::size_t tag = WordKeepingTagsLength(chars, static_cast<std::size_t>(p - 1));
      const auto after = static_cast<std::size_t>(p - 1) + tag;
      if (tag > 0 && after < chars.size() && IsWordCharacter(chars[after])) {
        p += static_cast<int>(tag);
        continue;
      }
    }
    if (!word.empty()) {
      std::size_t keep = word.size();
      while (keep > 0 && (word[keep - 1] == U'-' || word[keep - 1] == U'\'')) --keep;
      MisspeltWordEnd -= static_cast<int>(word.size() - keep);
      word.resize(keep);
      const bool figure = (MisspeltWordStart > 0 && IsDigit(chars[static_cast<std::size_t>(MisspeltWordStart - 1)])) ||
                          (!atEnd && IsDigit(c));
      if (!word.empty() && !figure && !IsSpeltRight(core::FromUtf32(word))) return MisspeltWordEnd + 2;
      word.clear();
      MisspeltWordStart = p - 1;
      MisspeltWordEnd = p;
      continue;  // the character that ended the word, now without a word
    }
    if (atEnd) break;
    if (c == U'[') {
      const std::size_t close = chars.find(U']', static_cast<std::size_t>(p));
      p = close == std::u32string::npos ? length : static_cast<int>(close) + 1;
    }
    ++p;
    MisspeltWordStart = p - 1;
    MisspeltWordEnd = p;
  }
  return 0;
}

// ---- Suggestions -----------------------------------------------------------

int BuildSpellingSuggestions(std::string_view word) {
  SpellingSuggestionList.clear();
  if (!DictionaryReady()) return 0;
  const auto index = shared.index.load();
  const auto userWords = shared.userWords.load();

  const std::u32string chars = core::ToUtf32(word);
  if (std::all_of(chars.begin(), chars.end(), [](char32_t c) { return core::ToUpperCodePoint(c) == c; })) return 0;

  const std::u32string lw = LowerText(chars);
  const std::string lw8 = core::FromUtf32(lw);
  const bool capitalise = chars[0] != lw[0];

  std::vector<SpellingSuggestion> list;
  auto addFromDictionary = [&](std::string_view text, int score) {
    list.push_back({capitalise ? WithCapitalFirst(text) : std::string(text), score});
  };

  if (lw.size() <= 2) {
    list.push_back({"a", EditDistance(lw8, "a")});
    list.push_back({"I", EditDistance(lw8, "I")});
  }

  const std::string mk(Utf8Prefix(MetaphoneOfLower(lw, kSpellingWordLimit), MetaKeyLength));
  const std::string soundex = SoundexOfLower(lw, kSpellingWordLimit);
  const std::string_view sk = Utf8Prefix(soundex, SoundexKeyLength);
  const std::size_t n = std::min<std::size_t>(lw.size(), kSpellingWordLimit);
  const std::u32string cut = lw.substr(0, n);

  // Deletion variants: the (cut) word with one character left out.
  std::vector<std::string> deletions;
  deletions.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::u32string v = cut;
    v.erase(i, 1);
    deletions.push_back(core::FromUtf32(v));
  }

  // Transpositions of neighbouring characters.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    std::u32string t = lw;
    std::swap(t[i], t[i + 1]);
    const std::string t8 = core::FromUtf32(t);
    if (IsKeyOf(index, t8) || IsKeyOf(userWords, t8)) addFromDictionary(t8, EditDistance(lw8, t8) - 2);
  }

  auto visit = [&](const DictionaryEntry& e) {
    if (Utf8Prefix(e.metaphone, MetaKeyLength) == mk || Utf8Prefix(e.soundex, SoundexKeyLength) == sk) {
      addFromDictionary(e.word, EditDistance(lw8, e.word));
    }
    if (static_cast<std::size_t>(e.length) + 1 == n) {
      if (std::find(deletions.begin(), deletions.end(), e.word) != deletions.end()) {
        addFromDictionary(e.word, EditDistance(lw8, e.word) - 1);
      }
    } else if (static_cast<std::size_t>(e.length) == n) {
      // Deleting character i from both gives the same text for some i
      // exactly when the two differ in at most one place.
      const int mismatches = CountMismatches(e.word, cut);
      if (mismatches >= 0 && mismatches <= 1) addFromDictionary(e.word, EditDistance(lw8, e.word) - 1);
    }
  };
  for (const auto& [key, entry] : *index) visit(entry);
  if (userWords) {
    for (const auto& [key, entry] : *userWords) visit(entry);
  }

  // One entry per text with its best score, then best first; texts in order
  // among equal scores.
  std::stable_sort(list.begin(), list.end(),
                   [](const SpellingSuggestion& a, const SpellingSuggestion& b) { return a.text < b.text; });
  std::vector<SpellingSuggestion> merged;
  for (SpellingSuggestion& s : list) {
    if (!merged.empty() && merged.back().text == s.text) {
      merged.back().score = std::min(merged.back().score, s.score);
    } else {
      merged.push_back(std::move(s));
    }
  }
  std::stable_sort(merged.begin(), merged.end(),
                   [](const SpellingSuggestion& a, const SpellingSuggestion& b) { return a.score < b.score; });
  SpellingSuggestionList = std::move(merged);
  return static_cast<int>(SpellingSuggestionList.size());
}

void ResetSpellingState() {
  if (shared.worker.joinable()) shared.worker.join();
  shared.blockState.store(kNoWorker);
  shared.index.store(nullptr);
  shared.userWords.store(nullptr);
  ReportBoxRedrawRequested.store(false);
  UserWordList.clear();
  core::UserWordsText.clear();
  UserWordsLoaded = false;
  MisspeltWordStart = 0;
  MisspeltWordEnd = 0;
  SpellingSuggestionList.clear();
}

}  // namespace writing
