// Reading the cached replies of a large school into the record lists: 3000
// students, 40 subjects and 60000 paragraph statuses, beside the JSON parse
// of the same texts alone.
#include <benchmark/benchmark.h>

#include <string>

#include "core/records.h"
#include "core/server_value.h"
#include "server/list_readers.h"
#include "server/report_period_lists.h"

namespace {

// The four sizes are tied together by the modulo arithmetic below. 60000 statuses over 3000
// students give each student 20 rows, and because 40 divides 3000 the subject follows from the
// student: i = 1 and i = 3001 both give student 2 and subject 2. Changing one size changes that
// spread.
constexpr int kStudents = 3000;
constexpr int kSubjects = 40;
constexpr int kStatuses = 60000;
// The status rows built below carry no report number, so the reader is handed this one as an
// argument.
constexpr std::int32_t kReport = 7;

struct Replies {
  std::string students;
  std::string subjects;
  std::string statuses;
};

// The replies as the server sends them: members in the readers' order,
// encoded names, numbers as JSON numbers, stamps as dates.
const Replies& CachedReplies() {
  // Built once, on the first call. Each benchmark makes that call before its timing loop, so the
  // cost of making the texts stays out of the results.
  static const Replies replies = [] {
    using server::Json;
    const char* forenames[] = {"Amélie", "Oliver", "Grace", "Jakub", "Siobhán", "Mohammed", "Chloé", "Zoë"};
    const char* surnames[] = {"O'Donnell", "Szabó", "Renard", "Wright", "Nguyen", "Okafor", "Brennan", "Patel"};
    Json students = Json::array();
    for (int i = 1; i <= kStudents; ++i) {
      // For i = 1 this gives upn A100001, known as Oliver, forename Jakub, surname Okafor and a
      // birth date of 2012-09-02. The day is 1 + i % 9, so it stays within 1 to 9 and the fixed
      // "0" before it keeps two digits.
      students.push_back({{"id", i},
                          {"upn", "A" + std::to_string(100000 + i)},
                          {"knownas", core::EncodeServerValue(forenames[i % 8])},
                          {"forename", core::EncodeServerValue(forenames[(i * 3) % 8])},
                          {"surname", core::EncodeServerValue(surnames[(i * 5) % 8])},
                          {"dob", "2012-09-0" + std::to_string(1 + i % 9) + " 00:00:00"},
                          {"gender", i % 3},
                          {"form_id", 1 + i % 100},
                          {"profile_id", 0},
                          {"year_id", 10 + i % 7},
                          {"image_id", 0},
                          {"email", core::EncodeServerValue("pupil" + std::to_string(i) + "@example.org")},
                          {"copies", 1},
                          {"updated_on", "2025-03-01 12:00:00"},
                          {"edited_id", 0},
                          {"deleted_id", 0},
                          {"created_on", "2024-09-01 08:00:00"},
                          {"customer_id", 4172}});
    }
    Json subjects = Json::array();
    for (int i = 1; i <= kSubjects; ++i) {
      // Every fifth subject, 8 of the 40, gets a bank of three comma-separated parts; the others
      // get a single word.
      subjects.push_back({{"id", i},
                          {"name", "Subject " + std::to_string(i)},
                          {"bank", i % 5 == 0 ? "languages,French,France" : "Science"},
                          {"updated_on", "2025-03-01 12:00:00"},
                          {"deleted_id", 0},
                          {"created_on", "2024-09-01 08:00:00"},
                          {"customer_id", 4172}});
    }
    Json stats = Json::array();
    for (int i = 1; i <= kStatuses; ++i) {
      stats.push_back({{"id", i},
                       {"student_id", 1 + i % kStudents},
                       {"subject_id", 1 + i % kSubjects},
                       {"state_id", i % 4},
                       {"assessment_id", i % 4},
                       {"assesstext", core::EncodeServerValue(i % 2 == 0 ? "At expected" : "Above expected")},
                       {"words", 40 + i % 120},
                       {"updated_on", "2025-03-01 12:00:00"}});
    }
    // The indent of 2 puts line breaks and spaces into the texts, so that whitespace is parsed and
    // counted in the byte totals too.
    return Replies{Json{{"status", "ok"}, {"students", students}}.dump(2),
                   Json{{"status", "ok"}, {"subjects", subjects}}.dump(2),
                   Json{{"status", "ok"}, {"stats", stats}}.dump(2)};
  }();
  return replies;
}

// Call it after the timing loop, when the iteration count is final. The byte total covers the
// iterations run, while "records" is the fixed 63040 of one pass.
void SetCounters(benchmark::State& state) {
  const Replies& r = CachedReplies();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(r.students.size() + r.subjects.size() + r.statuses.size()));
  state.counters["records"] = kStudents + kSubjects + kStatuses;
}

void BM_ParseOnly(benchmark::State& state) {
  const Replies& r = CachedReplies();
  for (auto _ : state) {
    // The parsed tree is a temporary, so freeing it is part of the measured time.
    benchmark::DoNotOptimize(server::Json::parse(r.students));
    benchmark::DoNotOptimize(server::Json::parse(r.subjects));
    benchmark::DoNotOptimize(server::Json::parse(r.statuses));
  }
  SetCounters(state);
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ParseAndReadIntoLists(benchmark::State& state) {
  const Replies& r = CachedReplies();
  for (auto _ : state) {
    // The && stops at the first reply that is refused, leaving the later ones unparsed in that
    // pass.
    const bool read = server::ReadStudentList(server::Json::parse(r.students)).has_value() &&
                      server::ReadSubjectList(server::Json::parse(r.subjects)).has_value() &&
                      server::ReadStatusList(server::Json::parse(r.statuses), kReport).has_value();
    // Without this, a reader that gave up early would show up as a fast time.
    if (!read) state.SkipWithError("a reply was not read");
  }
  SetCounters(state);
}
BENCHMARK(BM_ParseAndReadIntoLists)->Unit(benchmark::kMillisecond);

// The readers alone, on replies parsed once.
void BM_ReadParsedReplies(benchmark::State& state) {
  const Replies& r = CachedReplies();
  // Parsed ahead of the loop and const, so each pass reads the same trees and neither parsing nor
  // freeing them is timed.
  const server::Json students = server::Json::parse(r.students);
  const server::Json subjects = server::Json::parse(r.subjects);
  const server::Json statuses = server::Json::parse(r.statuses);
  for (auto _ : state) {
    benchmark::DoNotOptimize(server::ReadStudentList(students));
    benchmark::DoNotOptimize(server::ReadSubjectList(subjects));
    benchmark::DoNotOptimize(server::ReadStatusList(statuses, kReport));
  }
  // The bytes reported here are those of the source texts, although the loop parses none of them,
  // which keeps the rate comparable with the other two benchmarks.
  SetCounters(state);
}
BENCHMARK(BM_ReadParsedReplies)->Unit(benchmark::kMillisecond);

}  // namespace
