// Checking the words of 30 sample reports: the spellchecker's look-up (the
// scan for the next misspelt word over each report, as the Spellchecker
// window walks it) beside hunspell's library with its British English
// dictionary on the same words, in the same run. "ratio" is our time over
// hunspell's.
#include <benchmark/benchmark.h>
#include <hunspell/hunspell.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/unicode_text.h"
#include "writing/spelling.h"

namespace {

// Builds English text from the statement bank files and counts its misspelt words with two
// checkers. SampleStatements feeds Reports, and Words cuts those reports into single words,
// because Hunspell_spell takes one word at a time while our scan takes a whole report. Reports and
// words are built once and kept. The benchmarks skip with a message when a dictionary they need
// can't be had, and the last one times both checkers in turn and gives the quotient.
constexpr int kReports = 30;
constexpr int kStatementsPerReport = 12;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The statements of the sample school's banks, placeholders filled for a
// girl called Amy.
std::vector<std::string> SampleStatements() {
  std::vector<std::string> statements;
  const auto folder = std::filesystem::path(VELTRANO_SOURCE_DIR) / "resources" / "subjects";
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error code passed in, a missing folder gives no entries instead of throwing; Reports
  // is then empty and BM_SpellcheckReports skips.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) files.push_back(entry.path());
  // Directory order is unspecified, so sorting keeps the same statements in the same reports on
  // every run.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string text = ReadFile(file);
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find_first_of("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      // Takes only rows of the form S, tab and at least one more character. The line feed of a CR
      // LF pair yields an empty line here, which fails the size test.
      if (line.size() > 2 && line[0] == 'S' && line[1] == '\t') {
        line.erase(0, 2);
        for (auto [from, to] : {std::pair{"[forename]", "Amy"}, {"[He/She]", "She"}, {"[he/she]", "she"},
                                {"[his/her]", "her"}, {"[His/Her]", "Her"}, {"[him/her]", "her"},
                                {"[subject]", "science"}})
          for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from))
            line.replace(at, std::string_view(from).size(), to);
        statements.push_back(line);
      }
      pos = end + 1;
    }
  }
  return statements;
}

// 30 reports of 12 statements each, every fifth report with two slips.
const std::vector<std::string>& Reports() {
  static const std::vector<std::string> reports = [] {
    const std::vector<std::string> statements = SampleStatements();
    std::vector<std::string> out;
    for (int r = 0; r < kReports && !statements.empty(); ++r) {
      std::string report;
      // Report 2, statement 3 takes index 14 + 39 = 53, which wraps to 3 in a list of 50.
      for (int s = 0; s < kStatementsPerReport; ++s)
        report += statements[static_cast<std::size_t>(r * 7 + s * 13) % statements.size()] + " ";
      if (r % 5 == 0) report += "Amy has made excelent progres this term.";
      out.push_back(report);
    }
    return out;
  }();
  return reports;
}

// The words of the reports as the scan cuts them (letters, digits,
// apostrophes and hyphens inside a word).
const std::vector<std::string>& Words() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    for (const std::string& report : Reports()) {
      std::string word;
      // The added space ends the last word of a report, which would otherwise never be pushed.
      for (char c : report + " ") {
        // An apostrophe or hyphen counts only once a word has begun, so 'well-known' in single
        // quotes starts at the w, and its closing quote is trimmed off below. The cast matters
        // because isalnum is undefined for most negative char values.
        const bool inWord = std::isalnum(static_cast<unsigned char>(c)) || ((c == '\'' || c == '-') && !word.empty());
        if (inWord) {
          word += c;
        } else if (!word.empty()) {
          while (!word.empty() && (word.back() == '\'' || word.back() == '-')) word.pop_back();
          if (!word.empty()) out.push_back(word);
          word.clear();
        }
      }
    }
    return out;
  }();
  return words;
}

bool PrepareDictionary() {
  if (writing::DictionaryReady()) return true;
  const std::string bytes = ReadFile(std::string(VELTRANO_GENERATED_RESOURCES_DIR) + "/dictionary.dat");
  if (bytes.empty()) return false;
  writing::PrepareDictionaryThread(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return writing::DictionaryReady();
}

Hunhandle* Hunspell() {
  static Hunhandle* handle = [] {
    const char* aff = "/usr/share/hunspell/en_GB.aff";
    const char* dic = "/usr/share/hunspell/en_GB.dic";
    return std::filesystem::exists(aff) && std::filesystem::exists(dic) ? Hunspell_create(aff, dic) : nullptr;
  }();
  return handle;
}

// Our look-up: every report walked word by word from start to end.
int OurCheck() {
  int misspelt = 0;
  for (const std::string& report : Reports()) {
    // Positions count from 1, and a result of 0 or less ends the walk. MisspeltWordEnd belongs to
    // the latest find, so it is read before the next call; an end of 11 resumes the scan at 12.
    int position = 1;
    while (writing::FindMisspeltWord(report, position) > 0) {
      ++misspelt;
      position = writing::MisspeltWordEnd + 1;
    }
  }
  return misspelt;
}

int HunspellCheck(Hunhandle* h) {
  int misspelt = 0;
  // Hunspell_spell returns 0 for a word it doesn't accept. A word that occurs twice is checked and
  // counted twice.
  for (const std::string& word : Words()) misspelt += Hunspell_spell(h, word.c_str()) == 0 ? 1 : 0;
  return misspelt;
}

void BM_SpellcheckReports(benchmark::State& state) {
  if (Reports().empty()) return state.SkipWithError("the sample banks were not found");
  if (!PrepareDictionary()) return state.SkipWithError("dictionary.dat was not generated");
  int misspelt = 0;
  for (auto _ : state) misspelt = OurCheck();
  state.counters["words"] = static_cast<double>(Words().size());
  state.counters["misspelt"] = misspelt;
}
BENCHMARK(BM_SpellcheckReports)->Unit(benchmark::kMicrosecond);

void BM_HunspellReports(benchmark::State& state) {
  Hunhandle* h = Hunspell();
  if (h == nullptr) return state.SkipWithError("hunspell-en-gb is not installed");
  int misspelt = 0;
  for (auto _ : state) misspelt = HunspellCheck(h);
  state.counters["words"] = static_cast<double>(Words().size());
  state.counters["misspelt"] = misspelt;
}
BENCHMARK(BM_HunspellReports)->Unit(benchmark::kMicrosecond);

// Both on the same words in each iteration.
void BM_SpellcheckReportsRatio(benchmark::State& state) {
  Hunhandle* h = Hunspell();
  if (!PrepareDictionary() || h == nullptr) return state.SkipWithError("a dictionary is missing");
  double ours = 0, reference = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(OurCheck());
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(HunspellCheck(h));
    const auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  // The sums over all iterations are divided, so 2 ms of ours against 8 ms gives 0.25; a reference
  // time of zero gives 0.
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_SpellcheckReportsRatio)->Unit(benchmark::kMicrosecond);

}  // namespace
