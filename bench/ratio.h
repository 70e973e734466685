#pragma once
// Prints, after the usual table, how our work compares with a reference
// measured in the same run: for each pair (ours, reference) the ratio of
// their real times, per repetition and as the median of those per-round
// ratios. The rounds of the two interleave (RunWithRatios asks for that
// unless told otherwise), so a shared machine's load falls on both alike.
// A run that measured nothing fails the benchmark: one that ended in an
// error, or a reference that did not run beside ours, is told on a FAILED
// line with its reason, and RunWithRatios then returns 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

// The runs that ended in an error, with their reasons, and the FAILED lines
// told at the end.
class RunFailures {
 public:
  void Note(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred) errors_.emplace(run.run_name.function_name, run.error_message);
  }
  // Why the benchmark did not run ("" when nothing is known).
  std::string ReasonOf(const std::string& name) const {
    const auto found = errors_.find(name);
    return found == errors_.end() ? std::string() : found->second;
  }
  void Fail(const std::string& text) {
    std::printf("FAILED %s\n", text.c_str());
    ++failed_;
  }
  // A FAILED line for each run that ended in an error and was not told yet.
  void TellErrors() {
    for (const auto& [name, reason] : errors_) {
      if (told_.contains(name)) continue;
      told_.insert(name);
      Fail(name + " did not run: " + reason);
    }
    std::fflush(stdout);
  }
  void MarkTold(const std::string& name) { told_.insert(name); }
  bool Failed() const { return failed_ > 0; }

 private:
  std::map<std::string, std::string> errors_;
  std::set<std::string> told_;
  int failed_ = 0;
};

// The usual table; the runs that ended in an error are told on FAILED
// lines at the end, and Failed() says whether any was.
class CheckedReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) failures_.Note(run);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    failures_.TellErrors();
  }
  bool Failed() const { return failures_.Failed(); }

 protected:
  RunFailures failures_;
};

// Runs the registered benchmarks with the CheckedReporter: 0 when every run
// measured what it set out to, else 1 (an argument not understood, a run
// that ended in an error).
inline int RunChecked(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  CheckedReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}

struct RatioPair {
  std::string ours;
  std::string reference;
};

class RatioReporter : public CheckedReporter {
 public:
  // filtered: the command line chose the benchmarks, so a reference left
  // out is no failure.
  RatioReporter(std::vector<RatioPair> pairs, bool filtered) : pairs_(std::move(pairs)), filtered_(filtered) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }
    CheckedReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const RatioPair& pair : pairs_) {
      const auto ours = times_.find(pair.ours);
      const auto reference = times_.find(pair.reference);
      if (ours != times_.end() && reference == times_.end()) {
        const std::string reason = failures_.ReasonOf(pair.reference);
        if (!reason.empty() || !filtered_) {
          failures_.MarkTold(pair.reference);
          failures_.Fail("the reference " + pair.reference + " of " + pair.ours + " did not run" +
                         (reason.empty() ? std::string() : ": " + reason) + "; no ratio");
        }
        continue;
      }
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
    failures_.TellErrors();
  }

 private:
  std::vector<RatioPair> pairs_;
  bool filtered_ = false;
  std::map<std::string, std::vector<double>> times_;
};

// Runs the registered benchmarks with the ratio report; returns main's result
// (1 when a run failed or a reference did not run). Unless the command line
// says otherwise, six rounds of each, interleaved.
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
  const bool filtered = given("--benchmark_filter");
  arguments.push_back(nullptr);
  argc = static_cast<int>(arguments.size()) - 1;
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs), filtered);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}

}  // namespace bench
