#pragma once
// Prints, after the usual table, how our work compares with a reference
// measured in the same run: for each pair (ours, reference) the ratio of
// their real times, per repetition and as the median of those per-round
// ratios. The rounds of the two interleave (RunWithRatios asks for that
// unless told otherwise), so a shared machine's load falls on both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

struct RatioPair {
  std::string ours;
  std::string reference;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<RatioPair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioPair& pair : pairs_) {
      const auto ours = times_.find(pair.ours);
      const auto reference = times_.find(pair.reference);
      if (ours == times_.end() || reference == times_.end()) continue;
      const std::size_t rounds = std::min(ours->second.size(), reference->second.size());
      if (rounds == 0) continue;
      std::vector<double> ratios;
      std::string each;
      for (std::size_t i = 0; i < rounds; ++i) {
        ratios.push_back(ours->second[i] / reference->second[i]);
        char text[32];
        std::snprintf(text, sizeof text, " %.2f", ratios.back());
        each += text;
      }
      std::sort(ratios.begin(), ratios.end());
      const double median = rounds % 2 == 1 ? ratios[rounds / 2]
                                            : (ratios[rounds / 2 - 1] + ratios[rounds / 2]) / 2;
      std::printf("RATIO %s / %s = %.2f (median of %zu rounds:%s)\n", pair.ours.c_str(),
                  pair.reference.c_str(), median, rounds, each.c_str());
    }
    std::fflush(stdout);
  }

 private:
  std::vector<RatioPair> pairs_;
  std::map<std::string, std::vector<double>> times_;
};

// Runs the registered benchmarks with the ratio report; returns main's result.
// Unless the command line says otherwise, six rounds of each, interleaved.
inline int RunWithRatios(int argc, char** argv, std::vector<RatioPair> pairs) {
  std::vector<char*> arguments(argv, argv + argc);
  const auto given = [&](std::string_view flag) {
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const char* a) { return std::string_view(a).substr(0, flag.size()) == flag; });
  };
  static char repetitions[] = "--benchmark_repetitions=6";
  static char interleaving[] = "--benchmark_enable_random_interleaving=true";
  if (!given("--benchmark_repetitions")) arguments.push_back(repetitions);
  if (!given("--benchmark_enable_random_interleaving")) arguments.push_back(interleaving);
  arguments.push_back(nullptr);
  argc = static_cast<int>(arguments.size()) - 1;
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
