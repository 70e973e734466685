/*
 * Saves documents into a folder of the running test, has command-line PDF tools judge them, and
 * hands their bytes back for closer checks. Single objects are found through the cross-reference
 * table, which is verified on each lookup. For images, a computed gradient is encoded as JPEG or
 * PNG, and a page can be rendered and sampled back to pixels for comparison. Problems are mostly
 * reported as non-fatal test failures, so the helpers carry on or return an empty result, and the
 * caller's own checks still run.
 */
#include "pdf_test_support.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "jpeg_fixture.h"
#include "pdf/pdf_writer.h"

namespace pdftest {

TestFolder::TestFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = "pdf_test";
  // Suite and test name together with the process number keep tests that run at the same time in
  // different processes out of each other's folders.
  if (info != nullptr) name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    // Names of parameterized tests contain slashes. Left in, they would make nested folders, and
    // the destructor would remove only the innermost one.
    if (c == '/') c = '_';
  }
  folder_ = std::filesystem::temp_directory_path() /
            ("veltrano_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder_);
}

TestFolder::~TestFolder() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // The status is still -1 here, which no normal exit gives, so a command that could not be
  // started does not pass for a success.
  if (pipe == nullptr) return result;
  std::array<char, 4096> chunk{};
  std::size_t read = 0;
  while ((read = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) {
    result.output.append(chunk.data(), read);
  }
  const int status = ::pclose(pipe);
  // pclose returns a wait status, not the exit code itself. A tool that is not installed shows up
  // as the shell's 127; a shell ended by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void ExpectValidPdf(const std::filesystem::path& file) {
  const CommandResult check = RunCommand("qpdf --check '" + file.string() + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  const CommandResult info = RunCommand("pdfinfo '" + file.string() + "'");
  EXPECT_EQ(info.status, 0) << info.output;
  // pdfinfo can complain about the syntax and still exit with 0, so its output is searched as
  // well.
  EXPECT_EQ(info.output.find("Syntax Error"), std::string::npos) << info.output;
}

std::string PdfInfo(const std::filesystem::path& file) {
  return RunCommand("pdfinfo '" + file.string() + "'").output;
}

std::string SaveDocument(const TestFolder& folder, const std::string& name) {
  const auto path = folder.Path(name);
  EXPECT_TRUE(pdf::PdfSaveToFile(path.string())) << pdf::PdfErrorText();
  ExpectValidPdf(path);
  return ReadFile(path);
}

XrefCheck CheckXref(const std::string& pdf) {
  XrefCheck result;
  // The search runs from the end because the last startxref is the one a reader goes by.
  const auto startxref = pdf.rfind("startxref\n");
  if (startxref == std::string::npos) {
    ADD_FAILURE() << "no startxref";
    return result;
  }
  const std::size_t xref = std::stoul(pdf.substr(startxref + 10));
  if (pdf.compare(xref, 5, "xref\n") != 0) {
    ADD_FAILURE() << "startxref does not point at the table";
    return result;
  }
  std::size_t pos = xref + 5;
  const std::size_t lineEnd = pdf.find('\n', pos);
  std::istringstream header(pdf.substr(pos, lineEnd - pos));
  int first = -1;
  // The second number counts entry 0, the head of the free list, so the real objects run from 1 to
  // size - 1.
  header >> first >> result.size;
  EXPECT_EQ(first, 0);
  pos = lineEnd + 1;
  EXPECT_EQ(pdf.substr(pos, 20), "0000000000 65535 f \n");
  result.offsets.assign(static_cast<std::size_t>(result.size), 0);
  for (int object = 1; object < result.size; ++object) {
    // Entries are exactly 20 bytes long, line end included, so they are reached by arithmetic:
    // object 3 starts 60 bytes after the table's first entry. The first ten bytes are the offset,
    // padded with zeros.
    const std::string entry = pdf.substr(pos + 20 * static_cast<std::size_t>(object), 20);
    EXPECT_EQ(entry.size(), 20u);
    EXPECT_EQ(entry.substr(10), " 00000 n \n") << "entry of object " << object;
    const std::uint32_t offset = static_cast<std::uint32_t>(std::stoul(entry.substr(0, 10)));
    result.offsets[static_cast<std::size_t>(object)] = offset;
    const std::string expected = std::to_string(object) + " 0 obj\n";
    EXPECT_EQ(pdf.compare(offset, expected.size(), expected), 0)
        << "object " << object << " is not at offset " << offset;
  }
  return result;
}

std::string ObjectText(const std::string& pdf, int object) {
  const XrefCheck xref = CheckXref(pdf);
  // Object 0 is never a real object; it and numbers past the table give an empty string.
  if (object < 1 || object >= xref.size) return {};
  const std::size_t start = xref.offsets[static_cast<std::size_t>(object)];
  const std::size_t end = pdf.find("endobj\n", start);
  // The 7 takes in "endobj\n" itself. Without an end mark the text runs to the end of the file.
  return pdf.substr(start, end == std::string::npos ? std::string::npos : end + 7 - start);
}

Picture GradientPicture(int width, int height, int components) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.components = components;
  picture.pixels.resize(static_cast<std::size_t>(width * height * components));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &picture.pixels[static_cast<std::size_t>((y * width + x) * components)];
      // The first component rises from left to right, the second from top to bottom, the third
      // along the diagonal, and the fourth is constant. In a picture 5 wide, x = 2 gives 2 * 255 /
      // 4 = 127. Width and height must be at least 2, as they are divided by their size less one,
      // and there are at most four components.
      const int values[4] = {x * 255 / (width - 1), y * 255 / (height - 1),
                             (x + y) * 255 / (width + height - 2), 40};
      for (int c = 0; c < components; ++c) p[c] = static_cast<std::uint8_t>(values[c]);
    }
  }
  return picture;
}

std::vector<std::uint8_t> EncodeJpeg(const Picture& picture, int quality) {
  return EncodeJpegPixels(picture.pixels.data(), picture.width, picture.height,
                          picture.components, quality);
}

namespace {

// libpng calls this for each piece of output; its io pointer is the vector that EncodePng handed
// to png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Picture& picture, int colorType, int bitDepth,
                                    bool interlaced) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point. The structs are then released and the
  // caller gets an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), bitDepth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < 256; ++i) {
      // Gives each index a colour of its own: 100 becomes (100, 155, 50). A palette image uses the
      // picture's first component as the index.
      palette.push_back({static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                         static_cast<png_byte>(i / 2)});
    }
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  }
  png_write_info(png, info);
  // PNG stores 16-bit samples with the high byte first, and this announces rows in the other
  // order. Both bytes of a sample are equal here, so 200 becomes 200 * 257 = 51400 either way.
  if (bitDepth == 16) png_set_swap(png);
  const int channels = colorType == PNG_COLOR_TYPE_RGB       ? 3
                       : colorType == PNG_COLOR_TYPE_RGBA    ? 4
                       : colorType == PNG_COLOR_TYPE_GA      ? 2
                                                             : 1;
  const int bytesPerSample = bitDepth == 16 ? 2 : 1;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width * channels * bytesPerSample));
  // For an interlaced image libpng wants the full set of rows in each pass and picks the pixels of
  // that pass itself.
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p =
            &picture.pixels[static_cast<std::size_t>((y * picture.width + x) * picture.components)];
        for (int c = 0; c < channels; ++c) {
          // Channels the picture lacks are filled with 255, so an RGB picture written as RGBA is
          // fully opaque. With fewer channels than components, the later components are dropped.
          const std::uint8_t value = c < picture.components ? p[c] : 255;
          for (int b = 0; b < bytesPerSample; ++b) {
            row[static_cast<std::size_t>((x * channels + c) * bytesPerSample + b)] = value;
          }
        }
      }
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Picture RenderFirstPage(const std::filesystem::path& file, int dpi) {
  Picture picture;
  const std::filesystem::path stem = file.parent_path() / (file.stem().string() + "_render");
  // -singlefile keeps the page number out of the output name, so the result is the stem plus
  // ".ppm". Smoothing is off so that edges do not blend into neighbouring pixels.
  const CommandResult run =
      RunCommand("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile -aa no -aaVector no '" +
                 file.string() + "' '" + stem.string() + "'");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string ppm = ReadFile(stem.string() + ".ppm");
  std::istringstream header(ppm);
  std::string magic;
  int maxValue = 0;
  header >> magic >> picture.width >> picture.height >> maxValue;
  if (magic != "P6" || maxValue != 255) {
    ADD_FAILURE() << "pdftoppm gave no PPM picture";
    return {};
  }
  // Exactly one whitespace byte separates the header from the pixels. Skipping whitespace in
  // general could swallow pixels whose value happens to be a space or newline. For "P6\n5
  // 4\n255\n" the stream stands at 10 and the pixels start at 11.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  picture.pixels.assign(ppm.begin() + static_cast<std::ptrdiff_t>(start), ppm.end());
  EXPECT_EQ(picture.pixels.size(), static_cast<std::size_t>(picture.width * picture.height * 3));
  return picture;
}

Picture SampleBlockCentres(const Picture& rendered, int scale) {
  Picture picture;
  picture.width = rendered.width / scale;
  picture.height = rendered.height / scale;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // With scale 4 and a rendered width of 40, block (1, 0) is read at column 6 of row 2: (2 *
      // 40 + 6) * 3 = 258. Centres stay clear of the block edges, where rounding in the renderer
      // would show.
      const std::size_t at =
          static_cast<std::size_t>(((y * scale + scale / 2) * rendered.width + x * scale + scale / 2) * 3);
      picture.pixels.insert(picture.pixels.end(), rendered.pixels.begin() + static_cast<std::ptrdiff_t>(at),
                            rendered.pixels.begin() + static_cast<std::ptrdiff_t>(at + 3));
    }
  }
  return picture;
}

}  // namespace pdftest
