/*
 * Makes passwords by drawing two words and a number, and drawing again until the result is long
 * enough and differs from the last one in all three picks. A search over the word pairs runs
 * first, so the drawing loop starts only when it can end. The last picks are shared state under
 * g_picksLock, which is held from that search until the new picks are stored.
 */
#include "core/memorable_password.h"

#include "core/crypto_library.h"
#include "core/unicode_text.h"

#include <limits>
#include <mutex>
#include <random>

namespace core {

namespace {

constexpr std::size_t kMinimumLength = 11;

std::mutex g_picksLock;
// Zero picks at the start also count as previous ones, so the first password never uses the word
// at index 0 of either list.
PasswordPicks g_previousPicks;

// Falls back to std::random_device when the crypto library is not there or RAND_bytes does not
// report success with 1.
std::uint32_t RandomWord() {
  std::uint32_t value = 0;
  const CryptoApi* crypto = Crypto();
  if (crypto == nullptr || crypto->RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
    static std::random_device device;  // the kernel's generator (getrandom)
    value = device();
  }
  return value;
}

// A uniformly drawn number from 0 to bound - 1 (bound > 0).
std::int32_t RandomBelow(std::uint32_t bound) {
  // The largest multiple of bound that fits; values from it upwards are drawn again, since the
  // remainder would otherwise favour small results. For bound 10 the limit is 4294967290, and the
  // six values from there to 4294967295 are refused.
  const std::uint32_t limit = std::numeric_limits<std::uint32_t>::max() -
                              std::numeric_limits<std::uint32_t>::max() % bound;
  std::uint32_t value;
  do {
    value = RandomWord();
  } while (value >= limit);
  return static_cast<std::int32_t>(value % bound);
}

// Whether some pair of words other than the previous picks makes a password
// long enough, so that the drawing below ends.
bool CanMakePassword(std::span<const std::string_view> words1, std::span<const std::string_view> words2,
                     std::size_t digits, const PasswordPicks& previous) {
  for (std::size_t i = 0; i < words1.size(); ++i) {
    if (static_cast<std::int32_t>(i) == previous.first) continue;
    for (std::size_t j = 0; j < words2.size(); ++j) {
      if (static_cast<std::int32_t>(j) == previous.second) continue;
      // The number needs no check here: at most one of the 90 possible numbers is ruled out. With
      // two digits the words must bring at least 9 UTF-16 units together.
      if (Utf16Length(words1[i]) + Utf16Length(words2[j]) + digits >= kMinimumLength) return true;
    }
  }
  return false;
}

}  // namespace

std::int32_t SecureRandomBelow(std::uint32_t bound) { return RandomBelow(bound); }

PasswordPicks PreviousPasswordPicks() {
  std::lock_guard guard(g_picksLock);
  return g_previousPicks;
}

std::string MakeMemorablePassword(std::int32_t extraDigit, std::span<const std::string_view> words1,
                                  std::span<const std::string_view> words2) {
  std::lock_guard guard(g_picksLock);
  const std::size_t digits = extraDigit != 0 ? 3 : 2;
  // The sizes must fit the 32-bit bound of RandomBelow. An empty list fails in CanMakePassword, so
  // the bound is never 0 below.
  if (words1.size() > std::numeric_limits<std::uint32_t>::max() ||
      words2.size() > std::numeric_limits<std::uint32_t>::max() ||
      !CanMakePassword(words1, words2, digits, g_previousPicks)) {
    return {};
  }
  for (;;) {
    const std::int32_t i = RandomBelow(static_cast<std::uint32_t>(words1.size()));
    const std::int32_t j = RandomBelow(static_cast<std::uint32_t>(words2.size()));
    // The tens digit is drawn from 1 to 9 so that the number keeps two digits: 4 * 10 + 7 gives
    // 47.
    const std::int32_t n = (1 + RandomBelow(9)) * 10 + RandomBelow(10);
    std::string password = std::string(words1[static_cast<std::size_t>(i)]) +
                           std::string(words2[static_cast<std::size_t>(j)]) + std::to_string(n);
    if (extraDigit != 0) password += std::to_string(RandomBelow(10));
    if (Utf16Length(password) >= kMinimumLength && i != g_previousPicks.first &&
        j != g_previousPicks.second && n != g_previousPicks.number) {
      // Stored for an accepted draw only; the extra digit is not part of the picks.
      g_previousPicks = {i, j, n};
      return password;
    }
  }
}

}  // namespace core
