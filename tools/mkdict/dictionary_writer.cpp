/*
 * Packs words by storing many of them as short endings of an earlier word. The words are trimmed,
 * converted, sorted and stripped of repeats, then walked once, each compared with the last full
 * word written. Both the removal of repeats and the endings depend on the sort.
 */
#include "dictionary_writer.h"

#include <algorithm>

#include "resource_text.h"

namespace mkdict {

DictionaryFile BuildDictionaryFile(const std::vector<std::string_view>& words) {
  DictionaryFile file;
  std::vector<std::string> latin1;
  latin1.reserve(words.size());
  for (std::string_view w : words) {
    while (!w.empty() && (w.back() == ' ' || w.back() == '\t' || w.back() == '\r')) w.remove_suffix(1);
    while (!w.empty() && (w.front() == ' ' || w.front() == '\t')) w.remove_prefix(1);
    if (w.empty()) continue;
    if (auto converted = Utf8ToLatin1(w)) {
      latin1.push_back(std::move(*converted));
    } else {
      ++file.skipped;
    }
  }
  // Byte order keeps every word that begins with W right after W.
  std::sort(latin1.begin(), latin1.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  latin1.erase(std::unique(latin1.begin(), latin1.end()), latin1.end());

  // Changes only when a full word is written. After "cat", "category" leaves a rest of 5 and is
  // written in full; "cats" sorts after it, is compared with "category" and so becomes a full word
  // too.
  std::string lastFull;
  for (const std::string& w : latin1) {
    const bool extendsLast = lastFull.size() >= kMinimumStem && w.size() > lastFull.size() &&
                             w.compare(0, lastFull.size(), lastFull) == 0;
    const std::string_view rest = extendsLast ? std::string_view(w).substr(lastFull.size()) : "";
    // Tested before the length, because "'s" would also pass as an ordinary ending of 2.
    if (extendsLast && rest == "'s") {
      file.bytes.push_back(static_cast<char>(kEndingControl));
      ++file.endings;
      ++file.emptyEndings;
    } else if (extendsLast && rest.size() <= kMaximumEnding) {
      file.bytes.push_back(static_cast<char>(kEndingControl));
      file.bytes.append(rest);
      ++file.endings;
    } else {
      // Utf8ToLatin1 refuses characters below 32, so a control byte cannot be mistaken for part of
      // a word.
      file.bytes.push_back(static_cast<char>(kFullWordControl));
      file.bytes.append(w);
      lastFull = w;
      ++file.fullWords;
    }
  }
  file.bytes.push_back('\0');
  return file;
}

}  // namespace mkdict
