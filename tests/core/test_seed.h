#pragma once
// The seed a test draws its inputs from: VELTRANO_TEST_SEED when set (to
// play a failing case again), else a fresh one. A test names it in its
// trace, so that a failure prints it.
#include <cstdlib>
#include <random>
#include <string>

namespace core_test {

inline unsigned TestSeed() {
  if (const char* given = std::getenv("VELTRANO_TEST_SEED"); given != nullptr && *given != 0) {
    return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
  }
  return std::random_device{}();
}

inline std::string SeedTrace(unsigned seed) { return "seed " + std::to_string(seed) + " (VELTRANO_TEST_SEED)"; }

}  // namespace core_test
