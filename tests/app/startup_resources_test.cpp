// The version text, the forename list, the icon entry names and loading the
// packed resources at start-up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/startup_resources.h"
#include "core/date_text.h"
#include "core/program_values.h"
#include "core/resource_store.h"
#include "platform/image.h"

namespace {

std::vector<std::uint8_t> Stamp(core::DateValue v) {
  const auto u = static_cast<std::uint32_t>(v);
  return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
          static_cast<std::uint8_t>(u >> 24)};
}

TEST(StartupResourcesTest, VersionText) {
  EXPECT_EQ(mainwindow::ProgramVersionFromStamp(Stamp(core::MakeDate(2024, 8, 27, 15, 48))), "2024r6.5.74");
  // h = 283.47 is written 0283.
  EXPECT_EQ(mainwindow::ProgramVersionFromStamp(Stamp(core::MakeDate(2025, 1, 10, 9, 0))), "2025r0.2.83");
  EXPECT_EQ(mainwindow::ProgramVersionFromStamp(Stamp(core::MakeDate(2023, 1, 1, 0, 0))), "2023r0.0.27");
  EXPECT_EQ(mainwindow::ProgramVersionFromStamp(std::vector<std::uint8_t>{1, 2, 3}), "");
}

std::vector<std::uint8_t> NamesFile(std::uint32_t count, const std::vector<std::string>& records) {
  std::vector<std::uint8_t> out{static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
  for (const std::string& r : records) {
    out.insert(out.end(), r.begin(), r.end());
    out.push_back(0);
  }
  return out;
}

TEST(StartupResourcesTest, ForenameList) {
  const auto table = mainwindow::ReadNamesFile(NamesFile(4, {"1Oliver", "2Amelia", "0Sam", "1Amelia"}));
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at("oliver"), 1);
  EXPECT_EQ(table.at("sam"), 0);
  EXPECT_EQ(table.at("amelia"), 1);  // the later record wins

  // A count larger than the records, and a last record without its zero byte.
  auto damaged = NamesFile(1000, {"2Isla"});
  damaged.push_back('1');
  damaged.push_back('J');
  const auto partial = mainwindow::ReadNamesFile(damaged);
  EXPECT_EQ(partial.at("isla"), 2);
  EXPECT_EQ(partial.at("j"), 1);
  EXPECT_TRUE(mainwindow::ReadNamesFile(std::vector<std::uint8_t>{1, 0}).empty());
}

TEST(StartupResourcesTest, IconEntryNames) {
  EXPECT_EQ(mainwindow::IconEntryName("m_ok.ico"), "icons\\m_ok.png");
  EXPECT_EQ(mainwindow::IconEntryName("save.ico", true), "icons\\cv_save.png");
  EXPECT_EQ(mainwindow::IconEntryName("classlogo.jpg"), "images\\classlogo.jpg");
  EXPECT_EQ(mainwindow::IconEntryName("sample.png", true), "images\\cv_sample.png");
  EXPECT_EQ(mainwindow::IconNameTable[0], "shaded.ico");
  EXPECT_EQ(mainwindow::IconNameTable[46], "login.ico");
  EXPECT_EQ(mainwindow::IconNameTable[267], "larger.ico");
}

// What the loaders leave behind: the version text, the forename list and
// every icon's size.
struct Loaded {
  std::string version;
  std::size_t forenames = 0;
  std::vector<std::pair<int, int>> iconSizes;
  bool operator==(const Loaded&) const = default;
};

Loaded LoadProgramResources(bool secondBrand) {
  const core::PackedResourceStore store = core::ProgramResourceStore();
  EXPECT_FALSE(mainwindow::LoadTextResources(store));
  EXPECT_FALSE(mainwindow::LoadIconImages(store, secondBrand));
  Loaded loaded{core::ProgramVersion, mainwindow::ForenameGenderMap.size(), {}};
  for (std::size_t n = 0; n < mainwindow::kIconNameCount && !mainwindow::IconNameTable[n].empty(); ++n) {
    const int image = static_cast<int>(n);
    loaded.iconSizes.emplace_back(plat::ImageWidth(image), plat::ImageHeight(image));
  }
  mainwindow::StartDictionaryIndexing();
  return loaded;
}

// The resources unpacked ahead, while the toolkit starts, are the ones the
// loaders unpack for themselves; unpacked ahead for another store or brand,
// they are left and the loaders unpack what they are asked for.
TEST(StartupResourcesTest, ResourcesUnpackedAheadAreTheOnesUnpackedInPlace) {
  const Loaded inPlace = LoadProgramResources(false);
  ASSERT_FALSE(inPlace.version.empty());
  ASSERT_GT(inPlace.forenames, 100u);
  ASSERT_GT(inPlace.iconSizes.size(), 200u);
  ASSERT_GT(inPlace.iconSizes.front().first, 0);

  mainwindow::StartUnpackingResources(core::ProgramResourceStore(), false);
  EXPECT_EQ(LoadProgramResources(false), inPlace);

  mainwindow::StartUnpackingResources(core::ProgramResourceStore(), true);
  EXPECT_EQ(LoadProgramResources(false), inPlace);

  const std::vector<std::uint8_t> otherStore(64, 0);
  mainwindow::StartUnpackingResources(otherStore, false);
  EXPECT_EQ(LoadProgramResources(false), inPlace);
  // Taken once: a second start-up in the same run unpacks for itself.
  EXPECT_EQ(LoadProgramResources(false), inPlace);

  mainwindow::StartUnpackingResources(core::ProgramResourceStore(), false);
  mainwindow::DropUnpackedResources();
  EXPECT_EQ(LoadProgramResources(false), inPlace);
}

}  // namespace
