#pragma once
// Proposed passwords that are easy to read out: two capitalised words and a
// two-digit number ("RedCastle47"), drawn from a cryptographically secure
// random source.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A number from 0 to bound - 1 (bound > 0), uniformly drawn from the same
// secure source.
std::int32_t SecureRandomBelow(std::uint32_t bound);

// The picks of the last password made (all 0 at start-up).
struct PasswordPicks {
  std::int32_t first = 0;   // index in the first word list
  std::int32_t second = 0;  // index in the second word list
  std::int32_t number = 0;  // the two-digit number
};
PasswordPicks PreviousPasswordPicks();

// A new password: a word of words1, a word of words2 and a number from 10 to
// 99 (and one more digit when extraDigit is not 0), at least 11 characters
// long and differing from the previous password in all three picks. Each list
// needs at least two words, one pair of them long enough; otherwise the
// result is empty.
std::string MakeMemorablePassword(std::int32_t extraDigit, std::span<const std::string_view> words1,
                                  std::span<const std::string_view> words2);

// The same for any two lists of texts (the built-in MemorableWordList1 and
// MemorableWordList2).
template <class List1, class List2>
std::string MakeMemorablePassword(std::int32_t extraDigit, const List1& words1, const List2& words2) {
  const std::vector<std::string_view> a(std::begin(words1), std::end(words1));
  const std::vector<std::string_view> b(std::begin(words2), std::end(words2));
  return MakeMemorablePassword(extraDigit, std::span<const std::string_view>(a),
                               std::span<const std::string_view>(b));
}

}  // namespace core
