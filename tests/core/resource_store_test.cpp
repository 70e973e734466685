#include "core/resource_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "core/pack_format.h"
#include "core/temp_folder.h"
#include "packres/pack_writer.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;

const std::filesystem::path kFixture = std::filesystem::path(VELTRANO_TEST_DATA_DIR) / "resource_store";
constexpr std::uint32_t kStamp = 1724773680;  // 27 August 2024, 15:48

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> FixtureStore() {
  std::string error;
  auto store = packres::PackFolder(kFixture, kStamp, 9, &error);
  EXPECT_TRUE(store) << error;
  return store.value_or(std::vector<std::uint8_t>{});
}

std::string RepeatedText() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "The class has worked well this term. ";
  return text;
}

TEST(ResourceStore, FolderPackedWithNamesInBackslashFormAndVersionLast) {
  auto store = FixtureStore();
  // Sentinel, three files (the hidden one is left out) and "Version".
  EXPECT_EQ(core::CountPackEntries(store), 5);
  EXPECT_EQ(core::PackEntryNameByIndex(store, 1), "Version");
  EXPECT_EQ(core::CurrentPackEntrySize, 4u);
  EXPECT_EQ(core::PackEntryNameByIndex(store, 2), "icons\\ok.png");
  EXPECT_EQ(core::PackEntryNameByIndex(store, 4), "Subjects\\English.txt");
  EXPECT_EQ(core::PackEntryNameByIndex(store, 5), "");  // the sentinel has no name
  EXPECT_EQ(core::PackEntryNameByIndex(store, 6), "");
  EXPECT_EQ(core::PackEntryNameByIndex(store, 0), "");
  EXPECT_FALSE(core::FindPackEntry(store, ".hidden"));
}

TEST(ResourceStore, SeveralFoldersGoIntoOneStore) {
  TempFolder generated;
  core_test::WriteBytes(generated / "names.dat", "generated");
  std::vector<std::filesystem::path> folders = {kFixture, generated.path()};
  std::string error;
  auto store = packres::PackFolders(folders, std::nullopt, 9, &error);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(core::CountPackEntries(*store), 5);  // sentinel, three files, names.dat; no "Version"
  auto names = core::LoadPackEntry(*store, "NAMES.DAT");
  ASSERT_TRUE(names);
  EXPECT_EQ(std::string(names->begin(), names->end()), "generated");

  // A file that both folders hold is refused rather than one silently winning.
  std::filesystem::create_directory(generated / "icons");
  core_test::WriteBytes(generated / "icons" / "ok.png", "other");
  EXPECT_FALSE(packres::PackFolders(folders, std::nullopt, 9, &error));
  EXPECT_NE(error.find("icons\\ok.png"), std::string::npos);
}

TEST(ResourceStore, LookupIgnoresCaseAndSlashDirection) {
  auto store = FixtureStore();
  const std::string png = ReadBytes(kFixture / "icons" / "ok.png");
  for (const char* name : {"ICONS/ok.png", "icons\\ok.png", "Icons/OK.PNG", "icons/ok.png"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(core::FindPackEntry(store, name));
    EXPECT_EQ(core::CurrentPackEntrySize, png.size());
    auto data = core::LoadPackEntry(store, name);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::string(data->begin(), data->end()), png);
  }
  EXPECT_EQ(core::PackEntrySize(store, "icons/ok.png"), static_cast<std::int32_t>(png.size()));
  EXPECT_FALSE(core::FindPackEntry(store, "icons/missing.png"));
  EXPECT_EQ(core::PackEntrySize(store, "icons/missing.png"), 0);
  EXPECT_FALSE(core::LoadPackEntry(store, "icons/missing.png"));
}

TEST(ResourceStore, CompressibleEntryIsPackedAndUnpacksToTheFile) {
  auto store = FixtureStore();
  const std::string text = ReadBytes(kFixture / "Subjects" / "English.txt");
  auto data = core::LoadPackEntry(store, "subjects/english.txt");
  ASSERT_TRUE(data);
  EXPECT_NE(core::CurrentPackEntryStoredSize, 0u);
  EXPECT_LT(core::CurrentPackEntryStoredSize, text.size());
  EXPECT_EQ(std::string(data->begin(), data->end()), text);
}

TEST(ResourceStore, VersionIsStoredRawAndLoadsAsCopy) {
  auto store = FixtureStore();
  auto data = core::LoadPackEntry(store, "Version");
  ASSERT_TRUE(data);
  EXPECT_EQ(core::CurrentPackEntryStoredSize, 0u);
  ASSERT_EQ(data->size(), 4u);
  EXPECT_EQ(core::pack::ReadU32(data->data()), kStamp);
}

TEST(ResourceStore, OneRealEntryCountsTwoWithTheSentinel) {
  std::vector<std::uint8_t> store;
  packres::BeginPackStore(store);
  EXPECT_EQ(core::CountPackEntries(store), 1);
  ASSERT_TRUE(packres::AppendPackEntry(store, "a.txt", Bytes("abc"), 9));
  EXPECT_EQ(core::CountPackEntries(store), 2);
  EXPECT_EQ(core::CountPackEntries({}), 0);
}

TEST(ResourceStore, RandomBytesAreNotPacked) {
  std::mt19937 random(7);
  std::vector<std::uint8_t> noise(100);
  std::generate(noise.begin(), noise.end(), [&] { return static_cast<std::uint8_t>(random()); });
  std::vector<std::uint8_t> block;
  EXPECT_EQ(packres::PackBlock(noise, block, 9), 0u);
  EXPECT_TRUE(block.empty());
}

// Unpacking is paid at every start: an entry is kept packed only when that
// saves at least an eighth of its bytes (pictures already packed in their own
// format are stored as they are).
TEST(ResourceStore, EntriesThatPackPoorlyAreStoredAsTheyAre) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> poorly(4000 + 100, 0);  // random bytes, then 100 zeros
  std::generate(poorly.begin(), poorly.begin() + 4000, [&] { return static_cast<std::uint8_t>(random()); });
  std::vector<std::uint8_t> block;
  // Packing alone would make it a little smaller.
  ASSERT_NE(packres::PackBlock(poorly, block, 9), 0u);
  ASSERT_GT(block.size(), poorly.size() - poorly.size() / 8);
  const auto well = Bytes(RepeatedText());

  std::vector<std::uint8_t> store;
  packres::BeginPackStore(store);
  ASSERT_TRUE(packres::AppendPackEntry(store, "icons\\photo.png", poorly, 9));
  ASSERT_TRUE(packres::AppendPackEntry(store, "texts\\class.txt", well, 9));
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* bytes;
    bool packed;
  } cases[] = {{"icons\\photo.png", &poorly, false}, {"texts\\class.txt", &well, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = core::LoadPackEntry(store, c.name);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, *c.bytes);
    EXPECT_EQ(core::CurrentPackEntryStoredSize != 0, c.packed);
  }
}

TEST(ResourceStore, ZlibAndLzmaBlocksRoundTrip) {
  const std::string text = RepeatedText();
  const auto source = Bytes(text);
  struct Case {
    const char* tag;
    std::optional<std::vector<std::uint8_t>> block;
  };
  Case cases[] = {{"ZIP!", packres::PackBlockZlib(source, 9, source.size())},
                  {"LZMA", packres::PackBlockLzma(source, 9, source.size())}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.tag);
    ASSERT_TRUE(c.block);
    EXPECT_EQ(std::string(c.block->begin(), c.block->begin() + 4), c.tag);
    std::vector<std::uint8_t> out(source.size());
    EXPECT_EQ(core::UnpackBlock(*c.block, out), source.size());
    EXPECT_EQ(out, source);

    // The same block as an entry of a store.
    std::vector<std::uint8_t> store;
    packres::BeginPackStore(store);
    store.insert(store.end(), c.block->begin(), c.block->end());
    packres::WritePackEntryTrailer(store, "texts\\class.txt", static_cast<std::uint32_t>(source.size()),
                                   static_cast<std::uint32_t>(c.block->size()),
                                   core::pack::Crc32(source));
    auto data = core::LoadPackEntry(store, "TEXTS/CLASS.TXT");
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, source);
  }
}

TEST(ResourceStore, PackBlockKeepsTheSmallerMethod) {
  const auto source = Bytes(RepeatedText());
  auto zlib_block = packres::PackBlockZlib(source, 9, source.size());
  auto lzma_block = packres::PackBlockLzma(source, 9, source.size());
  ASSERT_TRUE(zlib_block && lzma_block);
  std::vector<std::uint8_t> block;
  std::size_t size = packres::PackBlock(source, block, 9);
  EXPECT_EQ(size, std::min(zlib_block->size(), lzma_block->size()));
  EXPECT_EQ(block.size(), size);
}

// A store of one packed entry and one raw entry, with the offsets of their blocks.
struct DamageFixture {
  std::vector<std::uint8_t> store;
  std::size_t packed_start = 0, packed_size = 0, raw_start = 0, raw_size = 0;
};

DamageFixture MakeDamageFixture() {
  DamageFixture f;
  packres::BeginPackStore(f.store);
  f.packed_start = f.store.size();
  EXPECT_TRUE(packres::AppendPackEntry(f.store, "texts\\class.txt", Bytes(RepeatedText()), 9));
  f.raw_start = f.store.size();
  EXPECT_TRUE(packres::AppendPackEntry(f.store, "raw.bin", Bytes("abcd"), 9));
  f.raw_size = 4;
  EXPECT_TRUE(core::FindPackEntry(f.store, "texts/class.txt"));
  f.packed_size = core::CurrentPackEntryStoredSize;
  EXPECT_NE(f.packed_size, 0u);
  return f;
}

TEST(ResourceStore, DamagedBlocksAreRefused) {
  struct Case {
    const char* what;
    const char* entry;
    void (*damage)(DamageFixture&);
  };
  const Case cases[] = {
      {"zero-filled packed block", "texts/class.txt",
       [](DamageFixture& f) {
         std::fill_n(f.store.begin() + static_cast<std::ptrdiff_t>(f.packed_start), f.packed_size, 0);
       }},
      {"zero-filled payload behind an intact header", "texts/class.txt",
       [](DamageFixture& f) {
         std::fill_n(f.store.begin() + static_cast<std::ptrdiff_t>(f.packed_start + 12),
                     f.packed_size - 12, 0);
       }},
      {"one byte changed in the payload", "texts/class.txt",
       [](DamageFixture& f) { f.store[f.packed_start + f.packed_size / 2] ^= 0x55; }},
      {"header size larger than the block", "texts/class.txt",
       [](DamageFixture& f) { core::pack::WriteU32(&f.store[f.packed_start + 8], 0x7FFFFFFF); }},
      // A few damaged bytes must not make the reader allocate gigabytes.
      {"trailer and header claiming 4 GB", "texts/class.txt",
       [](DamageFixture& f) {
         const std::size_t size_at = f.packed_start + f.packed_size + std::string_view("texts/class.txt").size() + 1;
         core::pack::WriteU32(&f.store[size_at], 0xF0000000);
         core::pack::WriteU32(&f.store[f.packed_start + 4], 0xF0000000);
       }},
      {"trailer size other than the header's", "texts/class.txt",
       [](DamageFixture& f) {
         const std::size_t size_at = f.packed_start + f.packed_size + std::string_view("texts/class.txt").size() + 1;
         core::pack::WriteU32(&f.store[size_at], core::pack::ReadU32(&f.store[size_at]) + 1);
       }},
      {"zero-filled raw block", "raw.bin",
       [](DamageFixture& f) {
         std::fill_n(f.store.begin() + static_cast<std::ptrdiff_t>(f.raw_start), f.raw_size, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamageFixture f = MakeDamageFixture();
    const auto intact = core::LoadPackEntry(f.store, c.entry);
    ASSERT_TRUE(intact);
    // An entry copied out of the store unpacks later, whatever the store becomes.
    const auto copied = core::CopyStoredPackEntry(f.store, c.entry);
    ASSERT_TRUE(copied);
    c.damage(f);
    EXPECT_TRUE(core::FindPackEntry(f.store, c.entry));
    EXPECT_FALSE(core::LoadPackEntry(f.store, c.entry));
    EXPECT_EQ(core::UnpackStoredEntry(*copied), intact);
    if (const auto damaged = core::CopyStoredPackEntry(f.store, c.entry)) {
      EXPECT_FALSE(core::UnpackStoredEntry(*damaged));
    }
  }
}

TEST(ResourceStore, UnpackBlockRefusesBadHeaders) {
  const auto source = Bytes(RepeatedText());
  auto block = *packres::PackBlockZlib(source, 9, source.size());
  std::vector<std::uint8_t> out(source.size());

  auto unknown = block;
  unknown[0] = 'X';
  EXPECT_EQ(core::UnpackBlock(unknown, out), 0u);
  EXPECT_EQ(core::UnpackBlock(std::span(block).first(8), out), 0u);
  EXPECT_EQ(core::UnpackBlock(std::span(block).first(block.size() - 1), out), 0u);
  // A destination smaller than the data takes what fits.
  std::vector<std::uint8_t> small(10);
  EXPECT_EQ(core::UnpackBlock(block, small), 10u);
  EXPECT_TRUE(std::equal(small.begin(), small.end(), source.begin()));
}

TEST(ResourceStore, CorruptTrailerStopsTheWalk) {
  auto store = FixtureStore();
  ASSERT_TRUE(core::FindPackEntry(store, "icons/cancel.png"));
  // Break the magic of the entry before "Version" (icons\ok.png).
  auto version_start = core::FindPackEntry(store, "Version");
  ASSERT_TRUE(version_start);
  store[*version_start - 1] = 0;
  EXPECT_TRUE(core::FindPackEntry(store, "Version"));
  EXPECT_FALSE(core::FindPackEntry(store, "icons/cancel.png"));
  EXPECT_EQ(core::CountPackEntries(store), 1);
}

TEST(ResourceStore, StoreKeptAsAFileAndExtraction) {
  TempFolder folder;
  auto store = FixtureStore();
  core_test::WriteBytes(folder / "store.pack", std::string(store.begin(), store.end()));
  auto loaded = core::LoadPackedStoreFile(folder / "store.pack");
  ASSERT_TRUE(loaded);
  ASSERT_TRUE(core::ExtractPackEntryToFile(*loaded, "ICONS/ok.png", folder / "ok.png"));
  EXPECT_EQ(ReadBytes(folder / "ok.png"), ReadBytes(kFixture / "icons" / "ok.png"));
  EXPECT_FALSE(core::ExtractPackEntryToFile(*loaded, "icons/none.png", folder / "none.png"));
  EXPECT_FALSE(std::filesystem::exists(folder / "none.png"));
  EXPECT_FALSE(core::LoadPackedStoreFile(folder / "absent.pack"));
}

TEST(ResourceStore, ProgramStoreHoldsTheVersionStamp) {
  auto store = core::ProgramResourceStore();
  ASSERT_GE(core::CountPackEntries(store), 2);
  auto version = core::LoadPackEntry(store, "version");
  ASSERT_TRUE(version);
  ASSERT_EQ(version->size(), 4u);
  EXPECT_GT(core::pack::ReadU32(version->data()), 1577836800u);  // after 2020
}

}  // namespace

namespace {

// The program's store is looked up through its index, any other store by
// walking it: a copy of the program's store, walked, finds every entry in the
// same place, under its name in either case, and the same absent names.
TEST(ResourceStore, ProgramStoreIndexAgreesWithTheWalk) {
  const auto store = core::ProgramResourceStore();
  const std::vector<std::uint8_t> copy(store.begin(), store.end());
  const core::PackedResourceStore walked(copy);
  const std::int32_t count = core::CountPackEntries(store);
  ASSERT_GE(count, 2);
  for (std::int32_t n = 1; n <= count; ++n) {
    std::string name = core::PackEntryNameByIndex(store, n);
    if (name.empty()) continue;  // the sentinel
    SCOPED_TRACE(name);
    const auto indexed = core::FindPackEntry(store, name);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed, core::FindPackEntry(walked, name));
    EXPECT_EQ(core::PackEntrySize(store, name), core::PackEntrySize(walked, name));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    std::replace(name.begin(), name.end(), '\\', '/');
    EXPECT_EQ(core::FindPackEntry(store, name), indexed);
  }
  for (const char* absent : {"", "icons", "no such entry.png", "version\\"}) {
    EXPECT_FALSE(core::FindPackEntry(store, absent)) << absent;
    EXPECT_FALSE(core::FindPackEntry(walked, absent)) << absent;
  }
}

}  // namespace
