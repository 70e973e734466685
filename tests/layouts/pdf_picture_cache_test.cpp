// Box pictures alike encoded once in an output run: the cache tells
// pictures apart by every pixel, keeps a bounded number, lets threads asking
// at once share one encoding; the PDF files of a run hold one image object
// for the boxes alike of a document, every document its own, and render as
// the pictures encoded afresh.
#include "layouts/pdf_picture_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "core/personal_settings.h"
#include "layouts/page_output.h"
#include "layouts/pdf_export.h"
#include "output_support.h"
#include "pdf/pdf_writer.h"
#include "platform/colour.h"
#include "platform/image.h"
#include "render_support.h"
#include "writing/writer_box.h"

namespace layouts {
namespace {

using test::RunCommand;
using test::Words;
using Bytes = std::vector<std::uint8_t>;

// A white picture of a gap box's size; freed with the object.
class GapPicture {
 public:
  explicit GapPicture(int height = 25) : image_(plat::CreateImage(plat::kNewImage, 1050, height, 24, plat::kWhite)) {}
  ~GapPicture() { plat::FreeImage(image_); }
  GapPicture(const GapPicture&) = delete;
  GapPicture& operator=(const GapPicture&) = delete;
  int image() const { return image_; }

 private:
  int image_;
};

// An encoder that counts its calls and gives `bytes`.
struct CountingEncoder {
  std::atomic<int> calls{0};
  Bytes bytes{1, 2, 3};
  PdfPictureCache::Encoder Get() {
    return [this]() -> std::optional<Bytes> {
      ++calls;
      return bytes;
    };
  }
};

TEST(PdfPictureCacheOfARun, EqualPixelsAreEncodedOnceAndOneDifferentPixelIsNot) {
  PdfPictureCache cache;
  CountingEncoder encoder;
  GapPicture first, same, oneDot, taller(26);
  plat::SetImagePixel(oneDot.image(), 1049, 24, plat::RGB(254, 255, 255));
  const auto a = cache.Encoded(first.image(), 1, encoder.Get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->bytes, encoder.bytes);
  EXPECT_EQ(cache.Encoded(same.image(), 1, encoder.Get()), a);
  EXPECT_EQ(encoder.calls, 1);
  // Another pixel, another size or another format is another picture.
  EXPECT_NE(cache.Encoded(oneDot.image(), 1, encoder.Get()), a);
  EXPECT_NE(cache.Encoded(taller.image(), 1, encoder.Get()), a);
  EXPECT_NE(cache.Encoded(same.image(), 2, encoder.Get()), a);
  EXPECT_EQ(encoder.calls, 4);
  EXPECT_EQ(cache.size(), 4u);
  // A picture too big to keep is not taken; nor is one that does not exist.
  GapPicture big(PdfPictureCache::kMaxPixelBytes / (4 * 1050) + 1);
  EXPECT_EQ(cache.Encoded(big.image(), 1, encoder.Get()), nullptr);
  EXPECT_EQ(cache.Encoded(plat::kFirstFreeImage + 999999, 1, encoder.Get()), nullptr);
  EXPECT_EQ(encoder.calls, 4);
}

TEST(PdfPictureCacheOfARun, KeepsABoundedNumberTheOneUsedLongestAgoGoingFirst) {
  PdfPictureCache cache;
  CountingEncoder encoder;
  std::vector<std::unique_ptr<GapPicture>> pictures;
  const std::size_t count = PdfPictureCache::kMaxEntries + 8;
  for (std::size_t i = 0; i < count; ++i) {
    pictures.push_back(std::make_unique<GapPicture>());
    plat::SetImagePixel(pictures.back()->image(), static_cast<int>(i), 0, plat::kBlack);
    ASSERT_NE(cache.Encoded(pictures.back()->image(), 1, encoder.Get()), nullptr);
    // The first picture is asked for again and again: it stays.
    ASSERT_NE(cache.Encoded(pictures.front()->image(), 1, encoder.Get()), nullptr);
    EXPECT_LE(cache.size(), PdfPictureCache::kMaxEntries);
  }
  EXPECT_EQ(cache.size(), PdfPictureCache::kMaxEntries);
  EXPECT_EQ(encoder.calls, static_cast<int>(count));
  cache.Encoded(pictures.front()->image(), 1, encoder.Get());
  cache.Encoded(pictures.back()->image(), 1, encoder.Get());
  EXPECT_EQ(encoder.calls, static_cast<int>(count));
  cache.Encoded(pictures[1]->image(), 1, encoder.Get());  // gone: encoded again
  EXPECT_EQ(encoder.calls, static_cast<int>(count) + 1);
}

TEST(PdfPictureCacheOfARun, AFailedEncodingIsNotKept) {
  PdfPictureCache cache;
  GapPicture picture;
  int calls = 0;
  EXPECT_EQ(cache.Encoded(picture.image(), 1, [&]() -> std::optional<Bytes> { ++calls; return std::nullopt; }), nullptr);
  EXPECT_EQ(cache.size(), 0u);
  CountingEncoder encoder;
  EXPECT_NE(cache.Encoded(picture.image(), 1, encoder.Get()), nullptr);
  EXPECT_EQ(encoder.calls, 1);
  EXPECT_EQ(calls, 1);
}

// Threads asking for the same picture at once share one encoding; when it
// fails, a waiting thread encodes the picture itself.
TEST(PdfPictureCacheOfARun, ThreadsAskingAtOnceShareOneEncoding) {
  for (const bool firstFails : {false, true}) {
    SCOPED_TRACE(firstFails);
    PdfPictureCache cache;
    GapPicture picture;
    std::atomic<int> calls{0};
    const auto encode = [&]() -> std::optional<Bytes> {
      const int call = ++calls;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (firstFails && call == 1) return std::nullopt;
      return Bytes{7};
    };
    std::vector<std::shared_ptr<PdfEncodedPicture>> got(6);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t) {
      threads.emplace_back([&, t] { got[t] = cache.Encoded(picture.image(), 1, encode); });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(calls, firstFails ? 2 : 1);
    std::set<PdfEncodedPicture*> distinct;
    for (const auto& p : got) {
      if (p) distinct.insert(p.get());
    }
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_GE(std::count(got.begin(), got.end(), nullptr), firstFails ? 1 : 0);
  }
}

class PicturesOfARun : public ::testing::Test {
 protected:
  void SetUp() override {
    test::LoadDefaultFonts();
    test::SetStudent("Thomas", core::GenderBoy);
    core::Settings = core::PersonalSettings{};
    writing::PageWidth = 2100;
    writing::PageHeight = 2970;
    PageSelectionText.clear();
    PageBreaksShown = 0;
    pdf::PdfInitWriter();
  }
  void TearDown() override {
    WaitForDrawingThreads();
    core::Settings = core::PersonalSettings{};
    EditorDrawingMode = 1;
  }

  // A report with bordered subjects: two headed alike, one not.
  static void BuildSubjects() {
    using namespace writing;
    WriterBoxList.Clear();
    test::AddBox(BoxHeader, 200);
    test::AddBox(BoxTitle, 0, "School report");
    for (const char* subject : {"English", "Maths", "English"}) {
      test::AddBox(BoxSubjectStart, 23).border = 1;
      test::AddBox(BoxSubHeading, 0, subject).border = 1;
      test::AddBox(BoxReportText, 0, Words(120)).border = 1;
      test::AddBox(BoxSubjectEnd, 23).border = 1;
    }
    test::AddBox(BoxFooter, 200);
    test::AddBox(BoxPageGap, 80);
  }

  // What one student's pages hold: the small pictures (their size and
  // pixels) and the number of big ones placed.
  struct Placed {
    std::set<std::tuple<int, int, Bytes>> small;
    std::size_t big = 0;
  };

  // Draws the report and writes its pages into the open document through
  // the run's cache; what the pages held.
  static Placed WriteStudent(std::int32_t id, std::int32_t jpeg, PdfPictureCache& pictures) {
    EditorDrawingMode = 0;
    PrintablePageWidth = 1050;
    const PreparedPages prepared = BeginPageOutput();
    EXPECT_EQ(prepared.failedBoxes, 0);
    const std::string list = ParsePageRanges(prepared.lastPage);
    Placed placed;
    for (const std::int32_t page : PageListEntries(list)) {
      for (std::size_t i = 0; i < writing::WriterBoxList.size(); ++i) {
        if (!BoxOnPage(i, page)) continue;
        const int image = writing::WriterBoxList[i].box_image;
        const int w = plat::ImageWidth(image);
        const int h = plat::ImageHeight(image);
        // A white picture is left out.
        const bool white = plat::ImageInkBounds(image).width == 0;
        if (PdfPictureCache::Keeps(w, h)) {
          if (!white) placed.small.emplace(w, h, plat::ReadImagePixels(image));
        } else if (!white) {
          ++placed.big;
        }
      }
    }
    PdfPagesAhead pages(id, list, jpeg, &pictures);
    ReleaseOutputImages();
    EXPECT_EQ(pages.Write("Student " + std::to_string(id), 0), 0);
    EndPageOutput();
    return placed;
  }

  static std::size_t ImageObjects(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t count = 0;
    for (auto at = pdf.find("/Subtype /Image"); at != std::string::npos; at = pdf.find("/Subtype /Image", at + 1)) ++count;
    return count;
  }
  static bool Checks(const std::string& file) {
    return RunCommand("qpdf --check '" + file + "'").find("No syntax or stream encoding errors") != std::string::npos;
  }
  static std::string FileBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// Two students' files of one run: each holds every picture its pages show
// (the second takes its pictures from the first's encoding, yet is whole on
// its own), one image object for the boxes alike, and its pages render as
// the first's, whose pictures were encoded afresh.
TEST_F(PicturesOfARun, EachFileOfARunHoldsOneObjectForTheBoxesAlike) {
  test::OutputFolder folder;
  for (const std::int32_t jpeg : {1, 0}) {
    SCOPED_TRACE(jpeg);
    PdfPictureCache pictures;
    std::vector<std::string> files;
    std::size_t encodedForFirst = 0;
    Placed placed;
    for (const std::int32_t id : {1, 2}) {
      BuildSubjects();
      ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
      placed = WriteStudent(id, jpeg, pictures);
      files.push_back(folder / ("student" + std::to_string(id) + "_" + std::to_string(jpeg) + ".pdf"));
      ASSERT_TRUE(pdf::PdfSaveEntry(files.back()));
      if (id == 1) encodedForFirst = pictures.encodings();
    }
    EXPECT_EQ(pictures.encodings(), encodedForFirst);  // nothing new for the second
    EXPECT_EQ(encodedForFirst, placed.small.size());
    ASSERT_GT(placed.small.size(), 2u);
    for (const std::string& file : files) {
      EXPECT_TRUE(Checks(file)) << file;
      EXPECT_EQ(ImageObjects(file), placed.small.size() + placed.big) << file;
    }
    std::vector<std::string> renders;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string prefix = folder / ("render" + std::to_string(i) + "_" + std::to_string(jpeg));
      RunCommand("pdftoppm -r 50 -png '" + files[i] + "' '" + prefix + "'");
      renders.push_back(FileBytes(prefix + "-1.png"));
      ASSERT_FALSE(renders.back().empty()) << prefix;
    }
    EXPECT_TRUE(renders[0] == renders[1]);
  }
}

// The pages of a student whose boxes are merged render as the preview shows
// them: no box takes the picture of another of its size.
TEST_F(PicturesOfARun, MergedBoxesRenderAsThePreview) {
  test::OutputFolder folder;
  const std::string file = folder / "merged.pdf";
  BuildSubjects();
  PdfPictureCache pictures;
  ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
  WriteStudent(1, 0, pictures);
  ASSERT_TRUE(pdf::PdfSaveEntry(file));

  BuildSubjects();
  PageSelectionText = "0";
  ASSERT_EQ(RenderPageImages(), 0);
  ASSERT_FALSE(PageImageList.empty());
  const int preview = PageImageList[0];
  const std::string prefix = folder / "page";
  RunCommand("pdftoppm -f 1 -l 1 -scale-to-x 1050 -scale-to-y 1485 -png '" + file + "' '" + prefix + "'");
  const int rendered = plat::LoadImage(plat::kNewImage, prefix + "-1.png");
  ASSERT_NE(rendered, plat::kNoImage);
  ASSERT_EQ(plat::ImageWidth(rendered), plat::ImageWidth(preview));
  ASSERT_EQ(plat::ImageHeight(rendered), plat::ImageHeight(preview));
  // A box showing another's picture changes whole blocks.
  EXPECT_LT(test::CompareBlocks(preview, rendered).largest, 60.0);
  plat::FreeImage(rendered);
  FreePageImages();
  PageSelectionText.clear();
}

// Many students in one file: every small picture is encoded once in the run
// and stored once in the file, whichever student showed it first.
TEST_F(PicturesOfARun, TheCombinedFileOfManyStudentsStoresEachPictureOnce) {
  test::OutputFolder folder;
  const std::string file = folder / "combined.pdf";
  PdfPictureCache pictures;
  ASSERT_TRUE(pdf::PdfCreateEntry("", "", ""));
  std::set<std::tuple<int, int, Bytes>> small;
  std::size_t big = 0;
  constexpr int kStudents = 12;
  for (int id = 1; id <= kStudents; ++id) {
    // Every third student has a report of her own; the gaps and borders are
    // everyone's.
    if (id % 3 == 0) {
      test::BuildReport({Words(40 + id), Words(90)}, 1);
    } else {
      BuildSubjects();
    }
    Placed placed = WriteStudent(id, 0, pictures);
    small.merge(placed.small);
    big += placed.big;
  }
  ASSERT_TRUE(pdf::PdfSaveEntry(file));
  EXPECT_TRUE(Checks(file));
  EXPECT_EQ(pictures.encodings(), small.size());
  EXPECT_EQ(ImageObjects(file), small.size() + big);
  EXPECT_LE(pictures.size(), PdfPictureCache::kMaxEntries);
  const std::string info = RunCommand("pdfinfo '" + file + "'");
  EXPECT_GE(std::stoi(test::InfoLine(info, "Pages")), kStudents) << info;
}

}  // namespace
}  // namespace layouts
