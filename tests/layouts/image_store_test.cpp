// The image store: pictures from Base64 graphics, lookups, fetching by id
// from the table (the local copies and downloads: image_fetch_test.cpp) and
// the smaller encoding.
#include "layouts/image_store.h"

#include <gtest/gtest.h>

#include <random>

#include "core/base64.h"
#include "core/records.h"
#include "platform/image.h"

namespace layouts {
namespace {

// Drives the image store through the global core::ImageTable: tests fill chosen records or make
// pictures with plat, call a lookup, fetch or encoding function, and compare what comes back.
// Table and offline switch are global, so the fixture clears the table before each test and puts
// both back afterwards. Pictures stored in a record are freed by TearDown, while a picture that
// never enters the table is freed by the test that made it.
class ImageStore : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    // This loop has to come before Clear(), which overwrites the records and with them the handles
    // needed for freeing.
    for (const core::ImageRecord& r : core::ImageTable) {
      if (r.picture != 0) plat::FreeImage(r.picture);
    }
    Clear();
    core::OfflineMode.store(0);
  }
  // The reference returned lets a caller fill a further field in the same statement, as with
  // graphic below. The index is not checked, so it must lie inside the table.
  static core::ImageRecord& Set(int index, std::int32_t id, const std::string& name) {
    core::ImageRecord& r = core::ImageTable[static_cast<std::size_t>(index)];
    r.id = id;
    r.name = name;
    return r;
  }
  static void Clear() {
    for (core::ImageRecord& r : core::ImageTable) r = core::ImageRecord{};
  }
  // The Base64 graphic (URL-safe, no padding) of a PNG picture.
  static std::string Graphic(int width, int height, plat::Colour colour) {
    const int picture = plat::CreateImage(plat::kNewImage, width, height, 24, colour);
    const auto png = plat::EncodeImage(picture, plat::ImageFormat::kPng);
    // The encoded bytes are held apart from the picture, so it can go before they are turned into
    // text.
    plat::FreeImage(picture);
    return core::Base64EncodeBlock(*png);
  }
};

TEST_F(ImageStore, PicturesAreMadeFromBase64Graphics) {
  const std::string graphic = Graphic(30, 20, plat::RGB(1, 2, 3));
  // Blanks around the graphic must not spoil the decoding.
  const int picture = ImageFromBase64(plat::kNewImage, "  " + graphic + " ");
  ASSERT_NE(picture, 0);
  EXPECT_EQ(plat::ImageWidth(picture), 30);
  // The mask drops the byte above the 24 colour bits, so only red, green and blue are compared.
  EXPECT_EQ(plat::ImagePixel(picture, 5, 5) & 0xFFFFFFu, plat::RGB(1, 2, 3));
  plat::FreeImage(picture);

  // The standard alphabet with padding reads as well.
  const auto bytes = core::Base64DecodeToNewBlock(graphic);
  // Decoding and encoding again keeps the PNG bytes and changes only the alphabet and the padding.
  const int standard = ImageFromBase64(plat::kNewImage, core::Base64EncodeBuffer(*bytes));
  EXPECT_NE(standard, 0);
  plat::FreeImage(standard);

  // Failure is reported as 0 at each stage: nothing to decode, nothing but blanks, characters
  // outside the alphabet, and lastly good Base64 whose bytes are no picture.
  EXPECT_EQ(ImageFromBase64(plat::kNewImage, ""), 0);
  EXPECT_EQ(ImageFromBase64(plat::kNewImage, "   "), 0);
  EXPECT_EQ(ImageFromBase64(plat::kNewImage, "***"), 0);
  EXPECT_EQ(ImageFromBase64(plat::kNewImage, core::Base64EncodeBlock(core::TextBytes("no picture here"))), 0);
}

TEST_F(ImageStore, LookupsWalkTheWholeTable) {
  Set(5, 12, "Crest");
  Set(9, 13, " school logo ");
  const int picture = plat::CreateImage(plat::kNewImage, 2, 2, 24, plat::kWhite);
  core::ImageTable[9].picture = picture;

  EXPECT_EQ(FindImageIndexByName("crest"), 5);  // past unused records
  EXPECT_EQ(FindImageIndexByName("  CREST "), 5);
  // Here the blanks are in the table's name, so both sides are trimmed and compared without regard
  // to case.
  EXPECT_EQ(FindImageIndexByName("School Logo"), 9);
  // Unused records have an empty name too, so an empty search has to be turned away before it can
  // match one of them.
  EXPECT_EQ(FindImageIndexByName(""), -1);
  EXPECT_EQ(FindImageIndexByName("   "), -1);
  EXPECT_EQ(FindImageIndexByName("missing"), -1);

  EXPECT_EQ(FindImageIndexById(13), 9);
  EXPECT_EQ(FindImageIndexById(0), -1);  // unused records have id 0
  EXPECT_EQ(FindImageIndexById(99), -1);

  EXPECT_EQ(FindImageIndexByHandle(picture), 9);
  EXPECT_EQ(FindImageIndexByHandle(0), -1);  // never an unused record
  EXPECT_EQ(FindImageIndexByHandle(picture + 1), -1);
}

TEST_F(ImageStore, FetchingByIdMakesPicturesOnceAndAgainWhenFreed) {
  Set(0, 5, "logo").graphic = Graphic(10, 10, plat::RGB(9, 9, 9));
  Set(1, 6, "no graphic");
  Set(3, 7, "after the end");  // index 2 ends the used part

  const int first = FetchImageById("u", "p", 5, 0, 1);
  ASSERT_NE(first, 0);
  EXPECT_EQ(core::ImageTable[0].picture, first);
  EXPECT_EQ(FetchImageById("u", "p", 5, 0, 1), first);  // made once
  plat::FreeImage(first);
  // The record still holds the old number at this point, so checking it for nonzero would not be
  // enough. The result is tested with IsImage instead of being compared with the old handle.
  const int again = FetchImageById("u", "p", 5, 0, 1);  // a freed picture counts as none
  EXPECT_NE(again, 0);
  EXPECT_TRUE(plat::IsImage(again));

  EXPECT_EQ(FetchImageById("u", "p", 0, 0, 1), 0);
  core::OfflineMode.store(1);  // no local copy, and no server to ask
  EXPECT_EQ(FetchImageById("u", "p", 6, 0, 1), 0);
  // Id 7 does stand in the table at index 3, but fetching stops at the unused record 2, unlike
  // FindImageIndexById, which walks on past gaps.
  EXPECT_EQ(FetchImageById("u", "p", 7, 0, 1), 0);  // past the used part
  EXPECT_EQ(FetchImageById("u", "p", 99, 0, 1), 0);
}

TEST_F(ImageStore, TheSmallerEncodingIsKept) {
  // A number that belongs to no picture gives empty text.
  EXPECT_EQ(EncodeSmallestImage(123456), "");

  // One flat colour is the case where PNG comes out smaller.
  const int flat = plat::CreateImage(plat::kNewImage, 100, 100, 24, plat::RGB(20, 120, 200));
  const auto flatBytes = core::Base64DecodeToNewBlock(EncodeSmallestImage(flat));
  ASSERT_TRUE(flatBytes);
  EXPECT_EQ(plat::DetectImageFormat(std::string_view(reinterpret_cast<const char*>(flatBytes->data()), flatBytes->size())),
            plat::ImageFormat::kPng);
  plat::FreeImage(flat);

  // A photograph-like picture compresses better as JPEG.
  const int noisy = plat::CreateImage(plat::kNewImage, 200, 200, 24, plat::kWhite);
  // The fixed seed gives the same number sequence in each run.
  std::mt19937 random(7);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // Red and green are slopes with up to 39 of noise added, and blue is noise alone. At y = 199
      // green is 398 plus the noise, which the remainder brings back to between 142 and 181.
      plat::SetImagePixel(noisy, x, y, plat::RGB((x + static_cast<int>(random() % 40)) % 256,
                                                 (y * 2 + static_cast<int>(random() % 40)) % 256,
                                                 static_cast<int>(random() % 256)));
    }
  }
  const std::string text = EncodeSmallestImage(noisy);
  EXPECT_EQ(text.find_first_of("+/="), std::string::npos);  // URL-safe, no padding
  const auto noisyBytes = core::Base64DecodeToNewBlock(text);
  ASSERT_TRUE(noisyBytes);
  EXPECT_EQ(plat::DetectImageFormat(std::string_view(reinterpret_cast<const char*>(noisyBytes->data()), noisyBytes->size())),
            plat::ImageFormat::kJpeg);
  plat::FreeImage(noisy);
}

}  // namespace
}  // namespace layouts
