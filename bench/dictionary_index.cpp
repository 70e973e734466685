// Indexing the generated "dictionary.dat", which the start-up leaves to its
// own thread while it opens the log-in window.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "writing/spelling.h"

namespace {

const std::vector<uint8_t>& DictionaryBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(std::string(VELTRANO_GENERATED_RESOURCES_DIR) + "/dictionary.dat", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

// The worker's whole job: walk the file and compute every entry's keys.
void BM_DictionaryIndex(benchmark::State& state) {
  const auto& bytes = DictionaryBytes();
  if (bytes.empty()) {
    state.SkipWithError("dictionary.dat was not generated");
    return;
  }
  std::size_t entries = 0;
  for (auto _ : state) {
    writing::DictionaryMap map = writing::BuildDictionaryIndex(bytes);
    entries = map.size();
    benchmark::DoNotOptimize(map);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DictionaryIndex)->Unit(benchmark::kMillisecond);

// As the start-up sees it: start the worker and wait until the index is
// published.
void BM_DictionaryStartUp(benchmark::State& state) {
  const auto& bytes = DictionaryBytes();
  if (bytes.empty()) {
    state.SkipWithError("dictionary.dat was not generated");
    return;
  }
  for (auto _ : state) {
    writing::StartDictionaryThread(bytes);
    if (!writing::WaitForDictionary(std::chrono::seconds(60))) state.SkipWithError("index not ready");
    state.PauseTiming();
    writing::ResetSpellingState();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DictionaryStartUp)->Unit(benchmark::kMillisecond);

// One suggestion pass over the whole dictionary.
void BM_SpellingSuggestions(benchmark::State& state) {
  writing::ResetSpellingState();
  writing::StartDictionaryThread(DictionaryBytes());
  if (!writing::WaitForDictionary(std::chrono::seconds(60))) {
    state.SkipWithError("index not ready");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(writing::BuildSpellingSuggestions("behavour"));
  writing::ResetSpellingState();
}
BENCHMARK(BM_SpellingSuggestions)->Unit(benchmark::kMillisecond);

}  // namespace
