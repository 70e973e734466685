// The student wizard's imports of a whole school: a CSV export and a Common
// Transfer File of 3000 students each read into wizard rows, beside expat's
// bare parse of the same transfer file (no handlers) in the same run.
//   Run: build-bench/bench/bench_student_imports
// The RATIO line gives the CTF import's time over the bare parse's.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <cstdio>
#include <string>

#include "core/forename_genders.h"
#include "core/records.h"
#include "ratio.h"
#include "roster/student_imports.h"

namespace {

// Sets both how many pupils each generated file holds and how many rows each import must return,
// so the size checks stay right if it changes.
constexpr int kImportedStudents = 3000;
// Indexed with i % 8 together with kBenchGenders, so both arrays need eight entries. Even
// positions get gender value 2 in FillBenchForms, odd ones 1.
constexpr const char* kBenchForenames[] = {"Amelia", "Oliver", "Isla", "George", "Ava", "Noah", "Mia", "Leo"};
// Mixed spellings, one of them empty, put different gender inputs through the CSV reader. Entry 4
// leaves the column blank for every eighth pupil, starting with i = 4.
constexpr const char* kBenchGenders[] = {"F", "M", "Female", "Male", "", "boy", "girl", "They"};

// Forty forms: 1A to 8E for years 1 to 8, each with two alternative names.
void FillBenchForms() {
  // Both import benchmarks call this function, so the shared list is emptied first; otherwise a
  // second call would add the same forty forms again.
  core::FormList.Clear();
  for (int year = 1; year <= 8; ++year) {
    for (char letter = 'A'; letter <= 'E'; ++letter) {
      core::FormRecord form;
      form.name = std::to_string(year) + letter;
      form.year = year;
      // For year 3 and letter B the name is "3B" and the alternatives are "Year 3B, 3 B".
      form.matched = "Year " + std::to_string(year) + letter + ", " + std::to_string(year) + " " + letter;
      core::FormList.Add(form);
    }
  }
  core::ForenameGenderMap.clear();
  for (int i = 0; i < 8; ++i) {
    std::string lower = kBenchForenames[i];
    // Setting bit 0x20 lower-cases ASCII letters, so "Amelia" becomes the key "amelia". It suits
    // only names made purely of such letters, as these are.
    for (char& c : lower) c = static_cast<char>(c | 0x20);
    core::ForenameGenderMap[lower] = static_cast<std::uint8_t>(i % 2 == 0 ? 2 : 1);
  }
}

std::string BenchUpn(int i) {
  // One letter, twelve digits and the terminator take 14 bytes. Pupil 0 gets "a000000100000".
  char upn[16];
  std::snprintf(upn, sizeof upn, "a%012d", 100000 + i);
  return upn;
}

// A UTF-8 export with a byte-order mark, as school systems write them.
std::string SchoolCsv() {
  // The hex escape ends at the S because that is no hex digit; a text starting with A to F would
  // be swallowed into it. The title and blank line put the column headings on the third line.
  std::string csv = "\xEF\xBB\xBFStudent list exported for the report writer\r\n\r\n";
  csv += "UPN,Legal Forename,Preferred Forename,Legal Surname,Gender,Date of Birth,Reg Group,Year Group,Email\r\n";
  for (int i = 0; i < kImportedStudents; ++i) {
    const int year = 1 + i % 8;
    char line[320];
    // The surname holds a comma, so it is quoted. Pupil 0 has preferred name Oliver, surname
    // "mcGeorge, jnr", birth date 01/01/2010 and group "Year 1a"; pupil 1 has no preferred name
    // and group "2b". Days stop at 28, which keeps every date valid.
    std::snprintf(line, sizeof line, "%s,%s,%s,\"mc%s, jnr\",%s,%02d/%02d/%d,%s%d%c,Year %d,pupil%d@example.org\r\n",
                  BenchUpn(i).c_str(), kBenchForenames[i % 8], i % 3 == 0 ? kBenchForenames[(i + 1) % 8] : "",
                  kBenchForenames[(i + 3) % 8], kBenchGenders[i % 8], 1 + i % 28, 1 + i % 12, 2010 + i % 8,
                  i % 2 == 0 ? "Year " : "", year, static_cast<char>('a' + i % 5), year, i);
    csv += line;
  }
  return csv;
}

std::string SchoolCtf() {
  std::string ctf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CTfile>\n  <Header>\n"
                    "    <DocumentName>Common Transfer File</DocumentName>\n    <CTFversion>21.0</CTFversion>\n"
                    "  </Header>\n  <CTFpupilData>\n";
  for (int i = 0; i < kImportedStudents; ++i) {
    const int year = 1 + i % 8;
    char pupil[1024];
    // The same i gives the same UPN, forename, birth date and year as in the CSV, but the group
    // letter is upper case and the date runs year first.
    std::snprintf(pupil, sizeof pupil,
                  "    <Pupil>\n      <UPN>%s</UPN>\n      <Surname>Surname%d</Surname>\n"
                  "      <Forename>%s</Forename>\n      <PreferredSurname>Surname%d</PreferredSurname>\n"
                  "      <DOB>%d-%02d-%02d</DOB>\n      <Gender>%c</Gender>\n"
                  "      <BasicDetails>\n        <NCyearActual>%d</NCyearActual>\n"
                  "        <Ethnicity>WBRI</Ethnicity>\n        <Language><Type>F</Type><LanguageCode>ENG</LanguageCode>"
                  "</Language>\n        <RegGroup>%d%c</RegGroup>\n      </BasicDetails>\n"
                  "      <Address><BS7666Address><PAON>%d</PAON><Street>High Street</Street>"
                  "<Town>Hilltown</Town></BS7666Address><PostCode>HT1 1AA</PostCode></Address>\n"
                  "    </Pupil>\n",
                  BenchUpn(i).c_str(), i, kBenchForenames[i % 8], i, 2010 + i % 8, 1 + i % 12, 1 + i % 28,
                  i % 2 == 0 ? 'F' : 'M', year, year, static_cast<char>('A' + i % 5), i);
    ctf += pupil;
  }
  ctf += "  </CTFpupilData>\n</CTfile>\n";
  return ctf;
}

const std::string& BenchCsv() {
  static const std::string csv = SchoolCsv();
  return csv;
}

// Built on the first call and then shared, so the import and the bare parse read identical bytes.
const std::string& BenchCtf() {
  static const std::string ctf = SchoolCtf();
  return ctf;
}

void BM_CsvImport(benchmark::State& state) {
  FillBenchForms();
  for (auto _ : state) {
    const roster::StudentFileImport import = roster::ReadStudentCsvFile(BenchCsv());
    if (import.rows.size() != kImportedStudents) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(import.rows.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BenchCsv().size()));
}
BENCHMARK(BM_CsvImport)->Unit(benchmark::kMillisecond);

void BM_CtfImport(benchmark::State& state) {
  FillBenchForms();
  for (auto _ : state) {
    const roster::StudentFileImport import = roster::ReadCommonTransferFile(BenchCtf());
    if (import.rows.size() != kImportedStudents) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(import.rows.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BenchCtf().size()));
}
BENCHMARK(BM_CtfImport)->Unit(benchmark::kMillisecond);

// expat alone: the same bytes parsed in one call, without any handler.
void BM_ExpatBareParse(benchmark::State& state) {
  // Fetched before the loop, which keeps building the text out of this timing.
  const std::string& ctf = BenchCtf();
  for (auto _ : state) {
    // A parser takes one document, so each iteration creates and frees its own, and both are part
    // of the measured time.
    XML_Parser parser = XML_ParserCreate(nullptr);
    // XML_TRUE marks this as the final piece, so an unclosed element would count as an error.
    const XML_Status status = XML_Parse(parser, ctf.data(), static_cast<int>(ctf.size()), XML_TRUE);
    if (status != XML_STATUS_OK) state.SkipWithError("parse failed");
    XML_ParserFree(parser);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ctf.size()));
}
BENCHMARK(BM_ExpatBareParse)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The names must match the registered benchmarks, measured one first, reference second.
  return bench::RunWithRatios(argc, argv, {{"BM_CtfImport", "BM_ExpatBareParse"}});
}
