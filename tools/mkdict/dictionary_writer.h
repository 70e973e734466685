#pragma once
// Writes the spelling word list in the packed "dictionary.dat" format: a
// sequence of entries, each a control byte (below 32) and the word's Latin-1
// characters; control 0x01 starts a full word, control 0x11 appends an
// ending to the last full word (an empty ending stands for "'s"); a control
// byte 0 ends the file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mkdict {

inline constexpr unsigned char kFullWordControl = 0x01;
inline constexpr unsigned char kEndingControl = 0x11;

struct DictionaryFile {
  std::string bytes;
  std::size_t fullWords = 0;
  std::size_t endings = 0;
  std::size_t emptyEndings = 0;  // the "'s" endings
  std::size_t skipped = 0;       // words not representable in Latin-1
};

// Builds the file from UTF-8 words (one per element, blank ones ignored).
// Words are written once each, in Latin-1 byte order, so that every word
// directly follows the words it extends; a word is written as an ending of
// the last full word when it begins with that word (of at least
// kMinimumStem characters) and the rest is "'s" or at most kMaximumEnding
// characters long.
DictionaryFile BuildDictionaryFile(const std::vector<std::string_view>& words);

inline constexpr std::size_t kMinimumStem = 3;
inline constexpr std::size_t kMaximumEnding = 4;

}  // namespace mkdict
