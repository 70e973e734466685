// Searching a statement bank of 20,000 statements for a word, as the Search
// button does (case-blind match, rows sorted without regard to case,
// duplicates dropped), and browsing the whole bank into topics and levels.
// The reference does the same search the plain way (split into lines,
// lower-case copies, std::sort and std::unique) in the same run; the ratio
// benchmark prints ours / reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/personal_settings.h"
#include "core/resource_store.h"
#include "packres/pack_writer.h"
#include "server/ui_hooks.h"
#include "writing/statement_banks.h"

namespace {

constexpr int kStatements = 20000;
constexpr const char* kSearchText = "Works";

// A bank of 20 topics of 10 levels, its statements built from phrases so
// that about a quarter contain "works" and some repeat.
const std::string& BankText() {
  static const std::string text = [] {
    const char* openings[] = {"[forename] works hard in", "[He/She] enjoys", "[forename] is making good progress in",
                              "[His/Her] understanding of", "[forename] WORKS well with others in",
                              "[He/She] should practise", "[forename] listens carefully in",
                              "[He/She] has grown in confidence in"};
    const char* topics[] = {"reading", "writing", "number", "shape", "science", "history", "geography", "music",
                            "art", "games", "drama", "French", "computing", "design", "cooking", "swimming",
                            "gymnastics", "dance", "religious education", "citizenship"};
    std::string out = "\xEF\xBB\xBF";
    int written = 0;
    for (int t = 0; t < 20; ++t) {
      out += "T\t" + std::string(topics[t]) + "\r\n";
      for (int l = 0; l < 10; ++l) {
        out += "L\tLevel " + std::to_string(l + 1) + "|Working at level " + std::to_string(l + 1) + "\r\n";
        out += "H\tPositive\r\n";
        for (int s = 0; s < kStatements / 200; ++s, ++written) {
          out += "S\t" + std::string(openings[written % 8]) + " " + topics[(t + s) % 20] + " (" +
                 std::to_string(written % 3000) + ") and caf\xC3\xA9 lessons.\r\n";
        }
      }
    }
    return out;
  }();
  return text;
}

// One bank "Big" in a packed store, searched with the Search button pressed.
void PrepareSearch(bool search) {
  static std::vector<std::uint8_t> store = [] {
    std::vector<std::uint8_t> out;
    packres::BeginPackStore(out);
    const std::string& text = BankText();
    packres::AppendPackEntry(out, "subjects\\Big.txt", std::vector<std::uint8_t>(text.begin(), text.end()), 1);
    return out;
  }();
  writing::BankStoreOverride = core::PackedResourceStore(store);
  // A search that shows a warning has gone wrong: say so instead of opening a window.
  server::UiHooks().showWarningMessage = [](std::string_view message) {
    std::fprintf(stderr, "unexpected warning: %.*s\n", static_cast<int>(message.size()), message.data());
    std::abort();
  };
  if (writing::BankList.size() != 2) {
    writing::ResetBankList();
    writing::BankRecord big;
    big.name = big.sortName = big.fileName = "Big";
    writing::BankList.push_back(big);
    writing::StatementBankList = {{"Big", {}, 0}};
  }
  writing::StatementPanel.search = search ? 1 : 0;
  writing::StatementPanel.searchText = kSearchText;
}

std::int32_t OurSearch() {
  writing::SearchStatements("Big", 1, "", 1, 0);
  return writing::FoundStatements.count;
}

// The same search written plainly.
std::size_t ReferenceSearch(const std::string& text) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
  };
  const std::string needle = lower(kSearchText);
  std::vector<std::string> rows;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    if (line.size() > 2 && line[0] == 'S' && line[1] == '\t' && lower(line.substr(2)).find(needle) != std::string::npos)
      rows.push_back(line.substr(2));
    pos = end + 1;
  }
  std::stable_sort(rows.begin(), rows.end(), [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows.size();
}

void BM_StatementSearch(benchmark::State& state) {
  PrepareSearch(true);
  std::int32_t found = 0;
  for (auto _ : state) found = OurSearch();
  state.counters["rows"] = found;
}
BENCHMARK(BM_StatementSearch)->Unit(benchmark::kMillisecond);

void BM_StatementSearchReference(benchmark::State& state) {
  const std::string& text = BankText();
  std::size_t found = 0;
  for (auto _ : state) found = ReferenceSearch(text);
  state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_StatementSearchReference)->Unit(benchmark::kMillisecond);

// Ours and the reference on the same bank in each iteration; "ratio" is
// our time over the reference's.
void BM_StatementSearchRatio(benchmark::State& state) {
  PrepareSearch(true);
  const std::string& text = BankText();
  double ours = 0, reference = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(OurSearch());
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReferenceSearch(text));
    const auto t2 = std::chrono::steady_clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    reference += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_StatementSearchRatio)->Unit(benchmark::kMillisecond);

// Browsing: the whole bank into rows, topics and levels (a bank shown in
// the panel for the first time or forced again).
void BM_StatementBrowse(benchmark::State& state) {
  PrepareSearch(false);
  std::int32_t rows = 0;
  for (auto _ : state) rows = OurSearch();
  state.counters["rows"] = rows;
}
BENCHMARK(BM_StatementBrowse)->Unit(benchmark::kMillisecond);

}  // namespace
