#pragma once
// Helpers of the PDF writer's tests: files in a private folder, the
// independent readers (qpdf, pdfinfo, pdftoppm), small JPEG and PNG images
// made with libjpeg and libpng, and a reader of the cross-reference table.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pdftest {

// A folder of its own for the running test; removed at the end.
class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  std::filesystem::path Path(const std::string& name) const { return folder_ / name; }

 private:
  std::filesystem::path folder_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

struct CommandResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};
CommandResult RunCommand(const std::string& command);

// Checks a file with qpdf --check and pdfinfo; adds failures with their output.
void ExpectValidPdf(const std::filesystem::path& file);
std::string PdfInfo(const std::filesystem::path& file);

// Saves the open document to the folder, checks the file with the
// independent readers and returns its bytes.
std::string SaveDocument(const TestFolder& folder, const std::string& name);

// The objects of a file as the cross-reference table lists them: checks the
// table's layout and that every offset points at "<n> 0 obj".
struct XrefCheck {
  int size = 0;
  std::vector<std::uint32_t> offsets;  // index = object number
};
XrefCheck CheckXref(const std::string& pdf);
// The text of object n (from "n 0 obj" to its "endobj").
std::string ObjectText(const std::string& pdf, int object);

// An RGB picture, three bytes a pixel, and images encoded from it.
struct Picture {
  int width = 0;
  int height = 0;
  int components = 3;
  std::vector<std::uint8_t> pixels;
};
Picture GradientPicture(int width, int height, int components = 3);
std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality = 95);
// A PNG of colour type 0 (grey), 2 (RGB) or 3 (palette), depth 8.
std::vector<std::uint8_t> EncodePng(const Picture& picture, int colorType = 2,
                                    int bitDepth = 8, bool interlaced = false);

// Renders page 1 with pdftoppm (72 dpi: one pixel a point) and returns its RGB pixels.
Picture RenderFirstPage(const std::filesystem::path& file, int dpi = 72);
// The centre pixel of every scale x scale block: a picture shown `scale`
// times its size, read back at its own size.
Picture SampleBlockCentres(const Picture& rendered, int scale);

}  // namespace pdftest
