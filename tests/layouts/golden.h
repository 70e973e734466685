#pragma once
// Golden pictures: a rendered image is compared with the PNG of the same
// name under tests/data/golden/, allowing small differences of anti-aliased
// edges. With the environment variable VELTRANO_UPDATE_GOLDEN=1 the PNG is
// written (again) instead, and the test passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/image.h"

namespace layouts::test {

inline bool UpdatingGoldenPictures() {
  const char* value = std::getenv("VELTRANO_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

inline std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(VELTRANO_TEST_DATA_DIR) / "golden" / (name + ".png");
}

// Pixels whose channels differ by more than `tolerance` may make up at most
// `allowed` of the picture.
inline void ExpectMatchesGolden(int image, const std::string& name, int tolerance = 48, double allowed = 0.003) {
  const std::filesystem::path path = GoldenPath(name);
  if (UpdatingGoldenPictures()) {
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(plat::SaveImage(image, path.string(), plat::ImageFormat::kPng, {.depth = 24})) << path;
    return;
  }
  const int golden = plat::LoadImage(plat::kNewImage, path.string());
  ASSERT_NE(golden, plat::kNoImage) << "no golden picture " << path
                                    << " (run the test with VELTRANO_UPDATE_GOLDEN=1 to make it)";
  const int width = plat::ImageWidth(image);
  const int height = plat::ImageHeight(image);
  EXPECT_EQ(plat::ImageWidth(golden), width) << name;
  EXPECT_EQ(plat::ImageHeight(golden), height) << name;
  long different = 0;
  if (plat::ImageWidth(golden) == width && plat::ImageHeight(golden) == height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const plat::Colour a = plat::ImagePixel(image, x, y);
        const plat::Colour b = plat::ImagePixel(golden, x, y);
        const int d = std::max({std::abs(plat::Red(a) - plat::Red(b)), std::abs(plat::Green(a) - plat::Green(b)),
                                std::abs(plat::Blue(a) - plat::Blue(b))});
        different += d > tolerance;
      }
    }
    EXPECT_LE(static_cast<double>(different), allowed * width * height)
        << name << ": " << different << " pixels differ from " << path;
  }
  if (::testing::Test::HasFailure()) {
    const std::filesystem::path actual =
        std::filesystem::temp_directory_path() / ("veltrano-" + name + "-actual-" + std::to_string(::getpid()) + ".png");
    plat::SaveImage(image, actual.string(), plat::ImageFormat::kPng, {.depth = 24});
    ADD_FAILURE() << "the picture drawn now is in " << actual;
  }
  plat::FreeImage(golden);
}

}  // namespace layouts::test
