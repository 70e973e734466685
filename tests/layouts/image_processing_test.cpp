// Picture operations: portraits from the portraits folder, JPEG
// orientation, quarter turns, mirroring, fitting on white, loading with
// transparent white, grey colours.
#include "layouts/image_processing.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/records.h"
#include "layouts/ids.h"
#include "platform/image.h"

namespace layouts {
namespace {

namespace fs = std::filesystem;

// Drops the alpha byte, so that a pixel can be compared with a plain RGB value whatever the
// picture's depth.
plat::Colour At(int picture, int x, int y) { return plat::ImagePixel(picture, x, y) & 0xFFFFFFu; }

// A picture whose pixel (x, y) is RGB(10x, 10y, 7).
int Numbered(int width, int height, int depth = 24) {
  // Each pixel tells where it came from: RGB(30, 20, 7) was at (3, 2). This holds up to 25 pixels
  // each way, after which 10x passes 255. The alpha of 200 survives only at depth 32; depth 24
  // reads back as opaque.
  const int picture = plat::CreateImage(plat::kNewImage, width, height, depth, plat::kWhite);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) plat::SetImagePixel(picture, x, y, plat::RGBA(10 * x, 10 * y, 7, 200));
  }
  return picture;
}

// A JPEG file's bytes with an Exif block holding the orientation, or other
// bytes in place of the block's TIFF part.
std::string ExifSegment(const std::string& tiff, const std::string& kind = std::string("Exif\0\0", 6)) {
  // The length counts its own two bytes but not the marker, and is stored high byte first. With
  // the 6-byte kind and a 26-byte TIFF part it is 34, written as 00 22.
  const std::size_t length = 2 + kind.size() + tiff.size();
  std::string segment = "\xFF\xE1";
  segment += static_cast<char>(length >> 8);
  segment += static_cast<char>(length & 0xFF);
  return segment + kind + tiff;
}
// A TIFF block with one directory entry, the orientation tag 0x0112, low byte first. The lengths
// are given to std::string because the literals contain zero bytes, at which it would otherwise
// stop.
std::string IntelOrientation(int value) {
  return std::string("II\x2A\x00\x08\x00\x00\x00", 8) + std::string("\x01\x00", 2) +
         std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8) + static_cast<char>(value) + std::string(3, '\0') +
         std::string(4, '\0');
}
// The same block high byte first. The value is a 16-bit number at the start of a four-byte field,
// so here it stands in the field's second byte and not in its first.
std::string MotorolaOrientation(int value) {
  return std::string("MM\x00\x2A\x00\x00\x00\x08", 8) + std::string("\x00\x01", 2) +
         std::string("\x01\x12\x00\x03\x00\x00\x00\x01", 8) + std::string(1, '\0') + static_cast<char>(value) +
         std::string(2, '\0') + std::string(4, '\0');
}
std::string JpegOf(int picture) {
  const auto bytes = plat::EncodeImage(picture, plat::ImageFormat::kJpeg, {.quality = 9});
  return std::string(bytes->begin(), bytes->end());
}
// The JPEG with an APP1 segment right after its start marker.
std::string WithApp1(const std::string& jpeg, const std::string& segment) {
  // The first two bytes are the start marker, so the new segment comes before those the encoder
  // wrote.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// Both byte orders are read, and whatever holds no readable orientation gives 0, including cut-off
// and foreign data.
TEST(ImageProcessing, JpegOrientationIsReadFromTheExifBlock) {
  const int picture = plat::CreateImage(plat::kNewImage, 16, 8, 24, plat::RGB(50, 60, 70));
  const std::string jpeg = JpegOf(picture);
  plat::FreeImage(picture);

  EXPECT_EQ(ReadJpegOrientation(WithApp1(jpeg, ExifSegment(IntelOrientation(6)))), 6);
  EXPECT_EQ(ReadJpegOrientation(WithApp1(jpeg, ExifSegment(MotorolaOrientation(3)))), 3);
  EXPECT_EQ(ReadJpegOrientation(jpeg), 0);  // no APP1
  // A well-formed APP1 segment of the same length, whose kind is not Exif.
  EXPECT_EQ(ReadJpegOrientation(WithApp1(jpeg, ExifSegment(IntelOrientation(6), std::string("XMP\0\0\0", 6)))), 0);
  std::string noOrientation = IntelOrientation(6);
  // Byte 10 is the tag's low byte, after 8 bytes of header and 2 of entry count, so the tag
  // becomes 0x0110.
  noOrientation[10] = 0x10;  // another tag
  EXPECT_EQ(ReadJpegOrientation(WithApp1(jpeg, ExifSegment(noOrientation))), 0);
  EXPECT_EQ(ReadJpegOrientation(jpeg.substr(0, 15)), 0);
  EXPECT_EQ(ReadJpegOrientation(std::string("\xFF\xD8\xFF", 3)), 0);
  EXPECT_EQ(ReadJpegOrientation(std::string("\xFF\xD8\xFF\xE0\xFF\xFF", 6)), 0);  // a length past the end
  EXPECT_EQ(ReadJpegOrientation("not a jpeg at all, but long enough"), 0);
  EXPECT_EQ(ReadJpegOrientation(""), 0);
}

// ApplyImageOrientation changes the picture under its own number, so the 4 x 3 picture is 3 x 4
// afterwards. New (x, y) is old (y, 2 - x): the corner (2, 3) comes from (3, 0).
TEST(ImageProcessing, OrientationSixTurnsAPhotographUpright) {
  const int picture = Numbered(4, 3);
  ApplyImageOrientation(6, picture);
  ASSERT_EQ(plat::ImageWidth(picture), 3);
  ASSERT_EQ(plat::ImageHeight(picture), 4);
  // The top row is the stored picture's left column read from the bottom up.
  EXPECT_EQ(At(picture, 0, 0), plat::RGB(0, 20, 7));
  EXPECT_EQ(At(picture, 1, 0), plat::RGB(0, 10, 7));
  EXPECT_EQ(At(picture, 2, 0), plat::RGB(0, 0, 7));
  EXPECT_EQ(At(picture, 2, 3), plat::RGB(30, 0, 7));
  plat::FreeImage(picture);

  // Code 1 means upright and 9 is no orientation code; neither turns the picture.
  const int same = Numbered(4, 3);
  ApplyImageOrientation(1, same);
  ApplyImageOrientation(9, same);
  EXPECT_EQ(plat::ImageWidth(same), 4);
  plat::FreeImage(same);
}

// Every orientation code is the camera's turn or mirroring undone: the same
// pixels as the steps it names, done one after another.
TEST(ImageProcessing, EachOrientationCodeIsItsStepsInOrder) {
  const auto steps = [](int code, int picture) {
    // Does a second step on the result of the first and frees that intermediate picture. The
    // operations return new pictures, so the original is left for the caller.
    const auto then = [](int step, int (*next)(int)) {
      const int made = next(step);
      plat::FreeImage(step);
      return made;
    };
    switch (code) {
      case 2: return MirrorImagePixels(picture);
      case 3: return RotateImage(picture, 180);
      case 4: return FlipImagePixels(picture);
      case 5: return then(FlipImagePixels(picture), [](int p) { return RotateImage(p, -90); });
      case 6: return RotateImage(picture, -90);
      case 7: return then(MirrorImagePixels(picture), [](int p) { return RotateImage(p, -90); });
      // Only code 8 gets here, as the loop below runs from 2 to 8.
      default: return RotateImage(picture, 90);
    }
  };
  for (int depth : {24, 32}) {
    for (int code = 2; code <= 8; ++code) {
      const int picture = Numbered(4, 3, depth);
      // Made before ApplyImageOrientation, which overwrites the picture both results start from.
      const int expected = steps(code, picture);
      ApplyImageOrientation(code, picture);
      EXPECT_EQ(plat::ImageWidth(picture), plat::ImageWidth(expected)) << code;
      EXPECT_EQ(plat::ImageDepth(picture), depth) << code;
      // Compares all pixels. In a 4 x 3 picture whose pixels all differ, a wrong turn or mirroring
      // cannot give the same result.
      EXPECT_EQ(plat::ReadImagePixels(picture), plat::ReadImagePixels(expected)) << "code " << code << " depth " << depth;
      plat::FreeImage(picture);
      plat::FreeImage(expected);
    }
  }
}

// Angles count anticlockwise and must be multiples of 90; another angle or a missing picture gives
// 0. Each result is a new picture with its own number, so all of them are freed at the end.
TEST(ImageProcessing, QuarterTurnsMirrorsAndFlips) {
  const int picture = Numbered(4, 3, 32);
  EXPECT_EQ(RotateImage(picture, 45), 0);
  EXPECT_EQ(RotateImage(123456, 90), 0);

  // Two full turns still make a separate copy.
  const int copy = RotateImage(picture, 720);
  ASSERT_NE(copy, 0);
  EXPECT_EQ(plat::ReadImagePixels(copy), plat::ReadImagePixels(picture));

  const int clockwise = RotateImage(picture, -90);
  // Three quarter turns one way equal one quarter turn the other way.
  const int alsoClockwise = RotateImage(picture, 270);
  ASSERT_NE(clockwise, 0);
  EXPECT_EQ(plat::ReadImagePixels(clockwise), plat::ReadImagePixels(alsoClockwise));
  EXPECT_EQ(plat::ImageDepth(clockwise), 32);
  EXPECT_EQ(plat::Alpha(plat::ImagePixel(clockwise, 0, 0)), 200);  // alpha carried over

  const int anticlockwise = RotateImage(picture, 90);  // new (x, y) = old (W - 1 - y, x)
  EXPECT_EQ(At(anticlockwise, 0, 0), plat::RGB(30, 0, 7));
  // With W = 4, new (2, 1) is old (4 - 1 - 1, 2) = (2, 2).
  EXPECT_EQ(At(anticlockwise, 2, 1), plat::RGB(20, 20, 7));
  const int half = RotateImage(picture, -180);
  // A half turn brings the opposite corner, old (3, 2), to the origin.
  EXPECT_EQ(At(half, 0, 0), plat::RGB(30, 20, 7));

  const int mirrored = MirrorImagePixels(picture);
  // Mirroring swaps left and right, so this is old (3, 1); the flip below swaps top and bottom and
  // shows old (1, 2).
  EXPECT_EQ(At(mirrored, 0, 1), plat::RGB(30, 10, 7));
  const int flipped = FlipImagePixels(picture);
  EXPECT_EQ(At(flipped, 1, 0), plat::RGB(10, 20, 7));
  EXPECT_EQ(MirrorImagePixels(123456), 0);

  for (int p : {picture, copy, clockwise, alsoClockwise, anticlockwise, half, mirrored, flipped}) plat::FreeImage(p);
}

TEST(ImageProcessing, PixelBlocksCopyOutAndBack) {
  const int picture = Numbered(5, 4);
  int pitch = 0;
  std::vector<std::uint8_t> block = CopyImagePixels(picture, pitch);
  // Four bytes a pixel even for a picture of depth 24: 5 pixels make 20 bytes a row, and 4 rows
  // make 80.
  EXPECT_EQ(pitch, 20);
  ASSERT_EQ(block.size(), 80u);
  const int target = plat::CreateImage(plat::kNewImage, 5, 4, 24, plat::kWhite);
  // 30 bytes hold the first row and two and a half pixels of the second. Pixel (1, 1) ends at byte
  // 28 and is copied, while (3, 1) would start at byte 32 and stays white.
  block.resize(30);  // a short block copies what it holds
  CopyPixelsToImage(target, block);
  EXPECT_EQ(At(target, 1, 1), At(picture, 1, 1));
  EXPECT_EQ(At(target, 3, 1), plat::RGB(255, 255, 255));
  EXPECT_EQ(plat::Alpha(plat::ImagePixel(target, 0, 0)), 255);  // depth 24 stays opaque
  // Starts at 7 to show that the pitch is set to 0 when there is no picture.
  int none = 7;
  EXPECT_TRUE(CopyImagePixels(123456, none).empty());
  EXPECT_EQ(none, 0);
  plat::FreeImage(picture);
  plat::FreeImage(target);
}

// The source keeps its proportions: 100 x 50 widened to 278 becomes 139 high, and the 2 rows left
// of 141 are shared above and below.
TEST(ImageProcessing, PicturesAreFittedOntoWhite) {
  const int source = plat::CreateImage(plat::kNewImage, 100, 50, 24, plat::RGB(0, 0, 200));
  const int fitted = FitImageOnWhite(source, plat::kNewImage, 278, 141, 0, 0, false);
  ASSERT_NE(fitted, 0);
  // Drawn 278 x 139 at (0, 1).
  EXPECT_EQ(At(fitted, 0, 0), plat::RGB(255, 255, 255));
  EXPECT_EQ(At(fitted, 0, 1), plat::RGB(0, 0, 200));
  EXPECT_EQ(At(fitted, 277, 139), plat::RGB(0, 0, 200));
  EXPECT_EQ(At(fitted, 277, 140), plat::RGB(255, 255, 255));

  // A signature box: its line at 11/20 of the height; with a frame.
  const int signature = FitImageOnWhite(123456, plat::kNewImage, 200, 100, 1, 0, true);
  ASSERT_NE(signature, 0);
  EXPECT_EQ(At(signature, 100, 50), plat::RGB(255, 255, 255));  // no source: white only
  const int framed = FitImageOnWhite(source, plat::kNewImage, 200, 100, 1, 0, true);
  // 100 * 11 / 20 is 55, and the line covers row 56 too.
  EXPECT_EQ(At(framed, 100, 55), plat::RGB(0, 0, 0));
  EXPECT_EQ(At(framed, 100, 56), plat::RGB(0, 0, 0));
  EXPECT_EQ(At(framed, 0, 30), plat::RGB(128, 128, 128));
  EXPECT_EQ(At(framed, 199, 99), plat::RGB(128, 128, 128));

  // A portrait box draws the portrait background first.
  const int background = plat::CreateImage(kPortraitBackgroundImage, 10, 10, 24, plat::RGB(0, 150, 0));
  ASSERT_EQ(background, kPortraitBackgroundImage);
  const int portrait = FitImageOnWhite(source, plat::kNewImage, 100, 100, 2, 0, false);
  // The 100 x 50 source fills only the middle of the square, rows 25 to 74, so row 5 shows the
  // background and row 50 the source.
  EXPECT_EQ(At(portrait, 50, 5), plat::RGB(0, 150, 0));
  EXPECT_EQ(At(portrait, 50, 50), plat::RGB(0, 0, 200));
  for (int p : {source, fitted, signature, framed, background, portrait}) plat::FreeImage(p);
}

// Gives each test an empty portraits folder and no remembered portrait.
class Portraits : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the fixture's address keep tests that run at the same time out of
    // each other's folders.
    folder_ = fs::temp_directory_path() / ("portraits-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(folder_ / "inner");
    core::SchoolDetails.lportraits = folder_.string();
    // The remembered name decides whether a file is read at all, so one left by another test could
    // hide a missing file. TearDown clears it together with the picture it stands for.
    LastLoadedImageName.clear();
  }
  void TearDown() override {
    fs::remove_all(folder_);
    core::SchoolDetails.lportraits.clear();
    LastLoadedImageName.clear();
    plat::FreeImage(kPortraitFileImage);
  }
  // Binary mode keeps the picture bytes as they are; an empty text still creates the file.
  void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  std::string Png(int width, int height, plat::Colour colour) {
    const int picture = plat::CreateImage(plat::kNewImage, width, height, 24, colour);
    const auto bytes = plat::EncodeImage(picture, plat::ImageFormat::kPng);
    plat::FreeImage(picture);
    return std::string(bytes->begin(), bytes->end());
  }
  fs::path folder_;
};

TEST_F(Portraits, APortraitIsReadOnceByItsName) {
  Write(folder_ / "SMITH.PNG", Png(30, 40, plat::RGB(5, 6, 7)));
  EXPECT_EQ(LoadImageFile("Smith"), 1);
  EXPECT_EQ(plat::ImageWidth(kPortraitFileImage), 30);
  EXPECT_EQ(LastLoadedImageName, "smith");
  // With the file gone, the next call can succeed only from the portrait already loaded. Its name
  // is matched without regard to case or surrounding spaces.
  fs::remove(folder_ / "SMITH.PNG");
  EXPECT_EQ(LoadImageFile(" smith "), 1);  // not read again
  EXPECT_EQ(LoadImageFile("jones"), 0);    // another name: the old portrait is let go
  EXPECT_FALSE(plat::IsImage(kPortraitFileImage));
  EXPECT_EQ(LastLoadedImageName, "");
  EXPECT_EQ(LoadImageFile(""), 0);
}

// The empty a1.jpg is passed over for a1.png. The pixel checked below shows that the PNG was the
// file loaded.
TEST_F(Portraits, ExtensionsAreTriedInOrderAndEmptyFilesSkipped) {
  Write(folder_ / "a1.jpg", "");
  Write(folder_ / "a1.png", Png(8, 8, plat::RGB(1, 1, 1)));
  Write(folder_ / "a1.bmp", "not read");
  EXPECT_EQ(LoadImageFile("A1"), 1);
  EXPECT_EQ(At(kPortraitFileImage, 1, 1), plat::RGB(1, 1, 1));

  // Not empty, so it is tried, but it cannot be decoded.
  Write(folder_ / "broken.jpg", "this is no picture");
  EXPECT_EQ(LoadImageFile("broken"), 0);
  // a1.png is still in the folder, so the 0 comes from the folder setting being empty.
  core::SchoolDetails.lportraits.clear();
  EXPECT_EQ(LoadImageFile("a1"), 0);
}

// Real pictures lie where names such as inner/x and ../escape lead, so a 0 there shows that the
// name was refused and not merely that no file was found.
TEST_F(Portraits, OnlyAPlainNameIsLookedUpAndOnlyInTheFolder) {
  Write(folder_ / "inner" / "x.png", Png(8, 8, plat::RGB(1, 1, 1)));
  Write(folder_.parent_path() / "escape.png", Png(8, 8, plat::RGB(1, 1, 1)));
  const std::string outside = "../" + folder_.parent_path().filename().string() + "/escape";
  for (const std::string& name : {std::string("inner/x"), std::string("inner\\x"), std::string("..\\escape"),
                                  std::string("../escape"), outside, (folder_ / "inner" / "x").string(),
                                  std::string("c:x"), std::string(".."), std::string("x\n")}) {
    EXPECT_EQ(LoadImageFile(name), 0) << name;
  }
  // Lies beside the test's folder, where TearDown would not remove it.
  fs::remove(folder_.parent_path() / "escape.png");
}

// The stored picture is 40 x 20; orientation 6 makes it 20 x 40 by the time it is loaded.
TEST_F(Portraits, TheCameraOrientationIsApplied) {
  const int picture = plat::CreateImage(plat::kNewImage, 40, 20, 24, plat::RGB(90, 90, 90));
  Write(folder_ / "u1.jpeg", WithApp1(JpegOf(picture), ExifSegment(IntelOrientation(6))));
  plat::FreeImage(picture);
  ASSERT_EQ(LoadImageFile("u1"), 1);
  EXPECT_EQ(plat::ImageWidth(kPortraitFileImage), 20);
  EXPECT_EQ(plat::ImageHeight(kPortraitFileImage), 40);
}

TEST_F(Portraits, TransparentBlackIsLoadedAsTransparentWhite) {
  const int picture = plat::CreateImage(plat::kNewImage, 4, 4, 32, plat::kTransparent);
  plat::SetImagePixel(picture, 1, 1, plat::RGBA(9, 8, 7, 255));
  // Depth 32 writes the alpha into the file; without it there would be no transparent pixels to
  // load.
  const auto png = plat::EncodeImage(picture, plat::ImageFormat::kPng, {.depth = 32});
  plat::FreeImage(picture);
  Write(folder_ / "t.png", std::string(png->begin(), png->end()));
  const int loaded = LoadImageBlackTransparent(plat::kNewImage, (folder_ / "t.png").string());
  ASSERT_NE(loaded, 0);
  // Only the colour under the transparent pixels changes, and their alpha stays 0; the opaque
  // pixel comes back unchanged.
  EXPECT_EQ(plat::ImagePixel(loaded, 0, 0), plat::RGBA(255, 255, 255, 0));
  EXPECT_EQ(plat::ImagePixel(loaded, 1, 1), plat::RGBA(9, 8, 7, 255));
  plat::FreeImage(loaded);

  // An empty file, an empty name and a missing file all give 0.
  Write(folder_ / "empty.png", "");
  EXPECT_EQ(LoadImageBlackTransparent(plat::kNewImage, (folder_ / "empty.png").string()), 0);
  EXPECT_EQ(LoadImageBlackTransparent(plat::kNewImage, ""), 0);
  EXPECT_EQ(LoadImageBlackTransparent(plat::kNewImage, (folder_ / "none.png").string()), 0);
}

// The grey is the whole-number average of the three parts: (30 + 60 + 90) / 3 = 60 in each, while
// (1 + 1 + 0) / 3 is cut down to 0.
TEST(ImageProcessing, GreyKeepsTheAverageBrightness) {
  EXPECT_EQ(ColourToGrey(30 | 60 << 8 | 90 << 16), 60 | 60 << 8 | 60 << 16);
  EXPECT_EQ(ColourToGrey(0xFFFFFF), 0xFFFFFF);
  EXPECT_EQ(ColourToGrey(1 | 1 << 8), 0);
}

}  // namespace
}  // namespace layouts
