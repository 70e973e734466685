#pragma once
// The spelling dictionary: the packed word list and the teacher's own words,
// the phonetic keys that the suggestions are found by, the scan for the next
// misspelt word of a report text and the ranked suggestions for a word.
//
// Threads: the word list is indexed once, on a worker thread started at
// start-up. That thread builds the whole index privately and publishes it in
// one atomic store, so a reader on any thread sees either no dictionary (not
// ready) or the complete one, never a half-filled map. The teacher's own
// words are a small overlay that the window thread replaces as a whole on
// every change (copy, change, publish), so the renderer's threads may look
// words up at any time. Everything else here belongs to the window thread.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace writing {

// One word of the dictionary, with its keys computed once when it is added.
struct DictionaryEntry {
  int32_t checksum = 0;   // CRC-32 of the UTF-8 bytes of the lower-case word
  std::string word;       // as written (UTF-8)
  std::string lower;      // lower-case word
  std::string soundex;    // SoundexCode(word, 15)
  std::string metaphone;  // MetaphoneKey(word, 15)
  uint8_t length = 0;     // characters in the word
  uint8_t flags = 0;      // low four bits of the file's control byte; 0 for user words
};

// Hash that lets the maps be searched with a string_view.
struct DictionaryKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    return std::hash<std::string_view>{}(s);
  }
};

// Keyed by the word exactly as written (UTF-8).
using DictionaryMap =
    std::unordered_map<std::string, DictionaryEntry, DictionaryKeyHash, std::equal_to<>>;

// How many characters of the keys the suggestion pass compares.
inline constexpr int MetaKeyLength = 4;
inline constexpr int SoundexKeyLength = 10;

// Words are cut to this many characters for keys, variants and distances.
inline constexpr int kSpellingWordLimit = 15;

// ---- "dictionary.dat" -------------------------------------------------------
// A sequence of entries, each a control byte (below 32) followed by the
// word's Latin-1 characters (32 and above). Control bit 0x10 marks an ending
// appended to the last full word (an empty ending stands for "'s"); without
// it the characters are a new full word. The low four bits are the entry's
// flags. A control byte 0, or the end of the data, ends the list.

struct DictionaryFileWord {
  std::string word;  // UTF-8
  uint8_t flags = 0;
};

// The words of a "dictionary.dat" block in file order, endings expanded.
std::vector<DictionaryFileWord> ReadDictionaryFileWords(std::span<const uint8_t> block);

// The complete index of a "dictionary.dat" block (what the worker builds).
DictionaryMap BuildDictionaryIndex(std::span<const uint8_t> block);

// A full entry for a word, its keys computed.
DictionaryEntry MakeDictionaryEntry(std::string_view word, uint8_t flags);

// ---- The published dictionary ----------------------------------------------

// Thread body: indexes the block and publishes the index, then sets
// ReportBoxRedrawRequested. The block belongs to the thread.
void PrepareDictionaryThread(std::vector<uint8_t> block);

// Starts PrepareDictionaryThread on its own thread and returns at once. The
// thread is joined at program end (or by the next start), never waited for
// here.
void StartDictionaryThread(std::vector<uint8_t> block);

// The same, with the block unpacked on the thread too: `unpack` gives it, or
// nullopt when it is damaged (then nothing is published; see
// DictionaryBlockSound). An index published before is withdrawn first.
void StartDictionaryThread(std::function<std::optional<std::vector<uint8_t>>()> unpack);

// False when the last started thread found its block damaged; waits while it
// is still unpacking (not for the index). True when no thread was started.
bool DictionaryBlockSound();

// True once the whole index is published. Never blocks.
bool DictionaryReady();

// Waits at most `timeout` for the index; true when it is ready.
bool WaitForDictionary(std::chrono::milliseconds timeout);

// The published word-list index (without the user's words); null before ready.
std::shared_ptr<const DictionaryMap> DictionarySnapshot();

// True when the word, exactly as written, is a key of DictionaryMap (the word
// list or the user's words). The renderer's spelling marks use the same test
// (its DictionaryIndexMap holds the same keys). False before ready. Safe on any
// thread.
bool IsDictionaryKey(std::string_view word);

// True when the word is spelt right: it, or its lower case, is a key of
// DictionaryMap, or it is joined with hyphens and each part is spelt right
// ("well-chosen"). False before ready. Safe on any thread.
bool IsSpeltRight(std::string_view word);

// Set by the worker when the index is published and by the idle work after
// the user's words were added: the report boxes are to be drawn again with
// their spelling marks. The idle work clears it.
extern std::atomic<bool> ReportBoxRedrawRequested;

// ---- User dictionary (window thread) ---------------------------------------

// The teacher's own words, in the order they were added. Every change
// rewrites core::UserWordsText (the user field 'spelling'): the words sorted
// ascending with case, each followed by CR.
extern std::vector<std::string> UserWordList;
// True once the downloaded words are in the dictionary.
extern bool UserWordsLoaded;

// Adds (remove false) or removes (remove true) one word of the user
// dictionary; true when the user dictionary changed. Nothing before the
// dictionary is ready.
bool AddOrRemoveUserWord(std::string_view word, bool remove);

// Adds each non-empty, trimmed CR-separated line of a text as a user word,
// then sets UserWordsLoaded. Nothing before the dictionary is ready.
void AddUserWords(std::string_view text);

// ---- Keys and distances (pure, any thread) ---------------------------------

std::string MetaphoneKey(std::string_view word, int maxLength);
std::string SoundexCode(std::string_view word, int length);
int EditDistance(std::string_view a, std::string_view b);

// ---- Scan and suggestions (window thread) ----------------------------------

// Character offsets (from 0) of the word the last scan found; end exclusive.
extern int MisspeltWordStart;
extern int MisspeltWordEnd;

// Looks for the next misspelt word of a text from `position` (1-based, in
// characters). 0 when there is none (or the dictionary is not ready);
// otherwise a positive value, with MisspeltWordStart and MisspeltWordEnd set.
int FindMisspeltWord(std::string_view text, int position);

struct SpellingSuggestion {
  std::string text;
  int32_t score = 0;  // lower is better
};

// The suggestions of the last BuildSpellingSuggestions call, best first.
extern std::vector<SpellingSuggestion> SpellingSuggestionList;

// Fills SpellingSuggestionList for a word and returns its size.
int BuildSpellingSuggestions(std::string_view word);

// Back to the state before start-up: no dictionary, no user words, no
// suggestions (joins a running worker first).
void ResetSpellingState();

}  // namespace writing
