#pragma once
// Log-ins and ids of the sample school the local report server is seeded
// with (tests/data/school/), for the tests that name them.

#include <cstdint>

namespace seed {

// Log-ins.
inline constexpr const char* kTutor = "hwright";  // Helen Wright, tutor of 7A: 7A and 7B, may edit pupils but not add them
inline constexpr const char* kTutorPassword = "Bl\xC3\xA5" "b\xC3\xA6r-7A";
inline constexpr const char* kBrennan = "tbrennan";  // Tom Brennan: 8B only, no rights over pupils
inline constexpr const char* kBrennanPassword = "history-is-now";

// The current report period.
inline constexpr std::int32_t kReport = 2;

// Pupils.
inline constexpr std::int32_t kAmelia = 1;  // 7A, a girl, document 31
inline constexpr std::int32_t kOliver = 2;  // 7A, a boy known as Ollie

// Subjects: English is Amelia's paragraph 1, the tutor's; French her paragraph 3.
inline constexpr std::int32_t kEnglish = 1;
inline constexpr std::int32_t kFrench = 6;

}  // namespace seed
