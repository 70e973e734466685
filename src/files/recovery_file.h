#pragma once
// The recovery file that support sends a teacher: lines of
// "<student id>,<subject id>,<text>", the text in the EncodedServerValue form
// (URL-safe Base64 without padding, so it holds no comma). A line with any
// other number of commas, a number that is not above 0 or does not fit 32
// bits, or an empty text is passed over.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct RecoveryTextRecord {
  std::int32_t student_id = 0;
  std::int32_t subject_id = 0;
  std::string text;  // as the file holds it; DecodeServerValue gives the report text
};

// At most this many records are taken from one file; the rest is passed over.
inline constexpr std::size_t kRecoveryRecordLimit = 100000;

// The records of a recovery file's bytes, in file order. Lines end with LF,
// CR LF or CR.
std::vector<RecoveryTextRecord> ReadRecoveryText(std::string_view bytes);

}  // namespace core
