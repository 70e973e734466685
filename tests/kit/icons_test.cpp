// The icons and pictures made at build time (tools/mkicons) as the program
// loads them: one store entry for each name of the icon list, decodable by
// the program's own decoders, at the size the icon mapping gives it; the
// second brand's variants too. Also the mapping reader itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/resource_store.h"
#include "icon_mapping.h"
#include "kit/icon_names.h"
#include "platform/image.h"

namespace {

// The icon list in the order the start-up walks it (image number = place).
const std::vector<std::string> kIconList(core::IconNameTable.begin(), core::IconNameTable.end());

// Names that have their own picture under the second brand.
const std::vector<std::string> kSecondBrandIcons = {
    "management.ico", "fontscolours.ico", "font.ico",   "quit.ico",      "signature.ico",
    "view.ico",       "right.ico",        "left.ico",   "strike.ico",    "underline.ico",
    "italic.ico",     "bold.ico",         "subscribe.ico", "group.ico",  "save.ico",
    "messages.ico",   "search.ico",       "help.ico",   "logo.ico",      "refresh.ico"};

// Icons the program draws with an overlay cut in (window banners, buttons).
const int kOverlayBases[] = {47, 76, 80, 131, 173, 245, 254, 255, 257, 260};

// The store entry of a name, by the start-up's rule: "xyz.ico" is
// "icons\xyz.png", any other name "images\<name>"; "cv_" before the file
// name for the second brand's variant.
std::string EntryName(const std::string& name, bool secondBrand = false) {
  const std::string prefix = secondBrand ? "cv_" : "";
  if (name.size() >= 3 && name.compare(name.size() - 3, 3, "ico") == 0) {
    return "icons\\" + prefix + name.substr(0, name.size() - 3) + "png";
  }
  return "images\\" + prefix + name;
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // packed rows, R, G, B, A
  plat::ImageFormat format = plat::ImageFormat::kUnknown;

  int Alpha(int x, int y) const { return rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3]; }
};

// The entry decoded as the start-up decodes it; nullopt when it is absent or
// does not decode.
std::optional<Picture> LoadPicture(const std::string& entry) {
  const auto bytes = core::LoadPackEntry(core::ProgramResourceStore(), entry);
  if (!bytes) return std::nullopt;
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const int image = plat::DecodeImage(plat::kNewImage, data);
  if (image == plat::kNoImage) return std::nullopt;
  Picture picture;
  picture.format = plat::DetectImageFormat(data);
  picture.width = plat::ImageWidth(image);
  picture.height = plat::ImageHeight(image);
  picture.rgba = plat::ReadImagePixels(image);
  plat::FreeImage(image);
  return picture;
}

const mkicons::MappingResult& Mapping() {
  static const mkicons::MappingResult mapping = [] {
    std::ifstream in(std::string(VELTRANO_SOURCE_DIR) + "/art/icons/mapping.txt");
    std::stringstream text;
    text << in.rdbuf();
    return mkicons::ParseMapping(text.str());
  }();
  return mapping;
}

const mkicons::IconEntry* FindEntry(const std::string& name, bool secondBrand) {
  for (const auto& e : Mapping().entries) {
    if (e.name == name && e.secondBrand == secondBrand) return &e;
  }
  return nullptr;
}

TEST(Icons, MappingNamesTheIconListInOrderAndTheVariants) {
  ASSERT_TRUE(Mapping().errors.empty()) << Mapping().errors.front();
  ASSERT_EQ(kIconList.size(), 268u);
  std::vector<std::string> numbered;
  std::set<std::string> variants;
  for (const auto& e : Mapping().entries) {
    if (e.secondBrand) {
      variants.insert(e.name);
    } else {
      EXPECT_EQ(e.number, static_cast<int>(numbered.size())) << e.name;
      numbered.push_back(e.name);
    }
  }
  EXPECT_EQ(numbered, kIconList);
  EXPECT_EQ(variants, std::set<std::string>(kSecondBrandIcons.begin(), kSecondBrandIcons.end()));
}

TEST(Icons, EveryIconListNameIsInTheStoreAndDecodesAtItsSize) {
  for (std::size_t n = 0; n < kIconList.size(); ++n) {
    const std::string& name = kIconList[n];
    SCOPED_TRACE("image " + std::to_string(n) + " " + name);
    const mkicons::IconEntry* entry = FindEntry(name, false);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(mkicons::StoreEntryName(*entry), EntryName(name));
    const auto picture = LoadPicture(EntryName(name));
    ASSERT_TRUE(picture) << EntryName(name) << " is missing or does not decode";
    EXPECT_EQ(picture->width, entry->width);
    EXPECT_EQ(picture->height, entry->height);
    const bool jpeg = name.ends_with(".jpg");
    EXPECT_EQ(picture->format, jpeg ? plat::ImageFormat::kJpeg : plat::ImageFormat::kPng);
    // Nothing is left empty: every picture shows something.
    bool visible = false;
    for (std::size_t i = 3; i < picture->rgba.size() && !visible; i += 4) {
      visible = picture->rgba[i] != 0;
    }
    EXPECT_TRUE(visible);
  }
}

TEST(Icons, SecondBrandVariantsArePresentAndLookDifferent) {
  for (const std::string& name : kSecondBrandIcons) {
    SCOPED_TRACE(name);
    const auto plain = LoadPicture(EntryName(name));
    const auto variant = LoadPicture(EntryName(name, true));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(variant) << EntryName(name, true) << " is missing or does not decode";
    ASSERT_EQ(variant->width, plain->width);
    ASSERT_EQ(variant->height, plain->height);
    // A visible difference: the mean difference per channel is well above noise.
    double difference = 0;
    for (std::size_t i = 0; i < plain->rgba.size(); ++i) {
      difference += std::abs(int(plain->rgba[i]) - int(variant->rgba[i]));
    }
    EXPECT_GT(difference / plain->rgba.size(), 8.0);
  }
  // A name without a variant has no cv_ entry: the start-up falls back to the plain one.
  EXPECT_EQ(core::PackEntrySize(core::ProgramResourceStore(), EntryName("ok.ico", true)), 0);
}

// Overlay k is cut into a base icon through mask 2k - 1 and drawn from
// overlay 2k at (0, 0): both must have the base icons' size, and the mask
// must cover every pixel the overlay draws (else the base shows through).
TEST(Icons, OverlaysFitTheirBaseIconsAndTheirMasksCoverThem) {
  const auto base = LoadPicture(EntryName(kIconList[kOverlayBases[0]]));
  ASSERT_TRUE(base);
  for (int n : kOverlayBases) {
    const auto other = LoadPicture(EntryName(kIconList[n]));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->width, base->width) << kIconList[n];
    EXPECT_EQ(other->height, base->height) << kIconList[n];
  }
  for (int k = 1; k <= 19; ++k) {
    const std::string& maskName = kIconList[2 * k - 1];
    const std::string& overlayName = kIconList[2 * k];
    SCOPED_TRACE(maskName + " / " + overlayName);
    ASSERT_EQ(maskName.substr(2), overlayName.substr(2));
    const auto mask = LoadPicture(EntryName(maskName));
    const auto overlay = LoadPicture(EntryName(overlayName));
    ASSERT_TRUE(mask && overlay);
    ASSERT_EQ(mask->width, base->width);
    ASSERT_EQ(mask->height, base->height);
    ASSERT_EQ(overlay->width, base->width);
    ASSERT_EQ(overlay->height, base->height);
    int drawn = 0;
    int uncovered = 0;
    int cut = 0;
    for (int y = 0; y < base->height; ++y) {
      for (int x = 0; x < base->width; ++x) {
        if (overlay->Alpha(x, y) != 0) {
          ++drawn;
          if (mask->Alpha(x, y) == 0) ++uncovered;
        }
        if (mask->Alpha(x, y) != 0) ++cut;
      }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(uncovered, 0);
    // A badge in a corner, not a picture over the whole icon.
    EXPECT_LT(cut, base->width * base->height / 2);
  }
}

TEST(IconMapping, ReadsEntriesLayersAndOptions) {
  const auto result = mkicons::ParseMapping(
      "# comment\n"
      "0  shaded.ico   48      drawn:shaded.svg            | gloss\n"
      "1  m_x.ico      48      mask:o_x.ico[grow=3]\n"
      "2  o_x.ico      48      oxygen:actions/list-add[br,tint=ff8000,opacity=0.5]\n"
      "3  photo.jpg    300x200 drawn:a.svg + tango:apps/b[centre,scale=0.5,grey]\n"
      "cv shaded.ico   48      drawn:other.svg[fill=102030]\n");
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  ASSERT_EQ(result.entries.size(), 5u);
  const auto& gloss = result.entries[0];
  EXPECT_EQ(gloss.note, "gloss");
  EXPECT_EQ(mkicons::OutputPath(gloss), "icons/shaded.png");
  EXPECT_EQ(result.entries[1].layers[0].kind, mkicons::LayerKind::kMask);
  EXPECT_EQ(result.entries[1].layers[0].grow, 3);
  const auto& badge = result.entries[2].layers[0];
  EXPECT_EQ(badge.reference, "actions/list-add");
  EXPECT_EQ(badge.placement, mkicons::Placement::kBottomRight);
  EXPECT_EQ(badge.tint, 0xFF8000u);
  EXPECT_DOUBLE_EQ(badge.opacity, 0.5);
  const auto& photo = result.entries[3];
  EXPECT_EQ(photo.width, 300);
  EXPECT_EQ(photo.height, 200);
  ASSERT_EQ(photo.layers.size(), 2u);
  EXPECT_EQ(photo.layers[1].kind, mkicons::LayerKind::kTango);
  EXPECT_TRUE(photo.layers[1].grey);
  EXPECT_DOUBLE_EQ(photo.layers[1].scale, 0.5);
  EXPECT_EQ(mkicons::StoreEntryName(photo), "images\\photo.jpg");
  EXPECT_EQ(mkicons::StoreEntryName(result.entries[4]), "icons\\cv_shaded.png");
  EXPECT_EQ(result.entries[4].layers[0].fill, 0x102030u);
}

TEST(IconMapping, RejectsFaultyLines) {
  const std::string first = "0  a.ico  48  drawn:a.svg\n";
  const struct {
    const char* text;
    const char* error;
  } kCases[] = {
      {"0  a.ico  48\n", "expected number"},
      {"x  a.ico  48  drawn:a.svg\n", "neither an image number"},
      {"0  ../a.ico  48  drawn:a.svg\n", "not a plain file name"},
      {"0  a.ico  0  drawn:a.svg\n", "bad size"},
      {"0  a.ico  48x  drawn:a.svg\n", "bad size"},
      {"0  a.ico  48  svg:a.svg\n", "unknown layer kind"},
      {"0  a.ico  48  drawn:../../etc/a.svg\n", "leaves its folder"},
      {"0  a.ico  48  drawn:a.svg[fill=red]\n", "bad option"},
      {"0  a.ico  48  drawn:a.svg[opacity=2]\n", "bad option"},
      {"0  a.ico  48  drawn:a.svg[br\n", "unclosed"},
      {"0  a.ico  48  drawn:a.svg drawn:b.svg\n", "without \"+\""},
      {"0  a.ico  48  drawn:a.svg +\n", "ends with"},
      {"1  a.ico  48  drawn:a.svg\n", "where 0 was expected"},
      {"0  a.ico  48  drawn:a.svg\n1  a.ico  48  drawn:a.svg\n", "made twice"},
      {"0  a.ico  48  drawn:a.svg\n2  b.ico  48  drawn:a.svg\n", "where 1 was expected"},
      {"0  a.ico  48  drawn:a.svg\ncv b.ico  48  drawn:a.svg\n", "has no numbered entry"},
      {"0  a.ico  48  mask:a.ico\n", "no other numbered entry"},
      {"0  a.ico  48  mask:b.ico\n", "no other numbered entry"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto result = mkicons::ParseMapping(c.text);
    ASSERT_FALSE(result.errors.empty());
    EXPECT_NE(result.errors.front().find(c.error), std::string::npos) << result.errors.front();
  }
  EXPECT_TRUE(mkicons::ParseMapping(first).errors.empty());
}

}  // namespace
