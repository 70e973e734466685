#pragma once
// Helpers of the output tests: a student's report as writer boxes, shell
// commands for the PDF tools, and a folder of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/colour.h"
#include "platform/image.h"
#include "support/command_output.h"
#include "writing/writer_box.h"

namespace layouts::test {

// The output of a shell command (stdout and stderr).
inline std::string RunCommand(const std::string& command) { return reportserver::CommandOutput(command); }

// The value after "key:" in pdfinfo's output.
inline std::string InfoLine(const std::string& info, const std::string& key) {
  const std::size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  const std::size_t end = info.find('\n', at);
  std::string value = info.substr(at + key.size() + 1, end - at - key.size() - 1);
  const std::size_t first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : value.substr(first);
}

// Two pictures of one size compared in blocks of 8 x 8 dots by their mean
// red: resampling moves an edge by a dot, a misplaced or missing box
// changes whole blocks. The mean and the largest difference of a block.
struct BlockDifference {
  double mean = 0;
  double largest = 0;
};
inline BlockDifference CompareBlocks(int expected, int actual) {
  constexpr int kBlock = 8;
  BlockDifference result;
  int blocks = 0;
  for (int by = 0; by + kBlock <= plat::ImageHeight(expected); by += kBlock) {
    for (int bx = 0; bx + kBlock <= plat::ImageWidth(expected); bx += kBlock) {
      double a = 0;
      double b = 0;
      for (int y = by; y < by + kBlock; ++y) {
        for (int x = bx; x < bx + kBlock; ++x) {
          a += plat::Red(plat::ImagePixel(expected, x, y));
          b += plat::Red(plat::ImagePixel(actual, x, y));
        }
      }
      const double d = std::abs(a - b) / (kBlock * kBlock);
      result.mean += d;
      result.largest = std::max(result.largest, d);
      ++blocks;
    }
  }
  if (blocks > 0) result.mean /= blocks;
  return result;
}

// A folder removed with everything in it at the end.
class OutputFolder {
 public:
  OutputFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("veltrano_output_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  ~OutputFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  std::string operator/(const std::string& name) const { return (folder_ / name).string(); }

 private:
  std::filesystem::path folder_;
};

inline writing::WriterBox& AddBox(std::int32_t type, std::int32_t height = 0, std::string text = {}) {
  writing::WriterBox box;
  box.type = type;
  box.height = height;
  box.text = std::move(text);
  return writing::WriterBoxList.Add(std::move(box));
}

// A sentence of `words` words.
inline std::string Words(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += (i == 0 ? "" : " ") + std::string(i % 7 == 0 ? "Thomas" : "writes");
  return text;
}

// A report as BuildWriterBoxes makes it: a header, a title, then for each
// text a subject (start, sub-heading, report text, end), a footer and a
// page gap.
inline void BuildReport(const std::vector<std::string>& texts, std::int32_t border = 0) {
  using namespace writing;
  WriterBoxList.Clear();
  AddBox(BoxHeader, 200);
  AddBox(BoxTitle, 0, "School report");
  for (const std::string& text : texts) {
    AddBox(BoxSubjectStart, border != 0 ? 23 : 10).border = border;
    AddBox(BoxSubHeading, 0, "English").border = border;
    AddBox(BoxReportText, 0, text).border = border;
    AddBox(BoxSubjectEnd, border != 0 ? 23 : 10).border = border;
  }
  AddBox(BoxFooter, 200);
  AddBox(BoxPageGap, 80);
}

}  // namespace layouts::test
