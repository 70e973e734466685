#include "app/startup_resources.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include "core/date_text.h"
#include "core/parallel.h"
#include "core/program_values.h"
#include "core/resource_store.h"
#include "core/subject_list.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "kit/icon_images.h"
#include "mainwindow/ids.h"
#include "platform/beside_thread.h"
#include "platform/font.h"
#include "platform/image.h"
#include "writing/spelling.h"

namespace mainwindow {

std::int32_t UpdateBlinkImage = plat::kNoImage;
std::array<std::int32_t, 5> StudentStateIcons{plat::kNoImage, plat::kNoImage, plat::kNoImage, plat::kNoImage,
                                              plat::kNoImage};

const std::array<InterfaceFont, 12> InterfaceFontTable{{
    {core::ids::kFontButtonSubline, "Arial,9,b"},
    {ids::kFontSmallLabel, "Arial,7,b"},
    {core::ids::kFontButtonCaption, "Arial,11,b"},
    {core::ids::kFontButtonLarge, "Arial,13,b"},
    {ids::kFontVeryLarge, "Arial,70,b"},
    {ids::kFontHeading, "Arial,20,b"},
    {ids::kFontPlain, "Arial,10"},
    {ids::kFontToolbarCaption, "Arial,10"},
    {core::ids::kFontMessageText, "Arial,12,b"},
    {core::ids::kFontMessageSmall, "Arial,10,b"},
    {core::ids::kFontBannerCaption, "Arial,16,b"},
    {ids::kFontFixed, "Lucida Sans Typewriter,10"},
}};

namespace {

// The packed dictionary from LoadTextResources until StartDictionaryIndexing.
std::optional<core::StoredPackEntry> gKeptDictionary;

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

constexpr int kUnpackingThreads = 4;

// The text entries of a store as LoadTextResources uses them.
struct TextEntries {
  std::optional<std::vector<std::uint8_t>> version;
  std::optional<std::vector<std::uint8_t>> translation;
  std::optional<core::StoredPackEntry> dictionary;
  std::optional<ForenameGenderTable> names;  // nullopt: no "names.dat"
};

TextEntries UnpackTextEntries(core::PackedResourceStore store) {
  TextEntries entries;
  entries.version = core::LoadPackEntry(store, "Version");
  entries.translation = core::LoadPackEntry(store, "translate.txt");
  entries.dictionary = core::CopyStoredPackEntry(store, "dictionary.dat");
  if (const auto names = core::LoadPackEntry(store, "names.dat")) entries.names = ReadNamesFile(*names);
  return entries;
}

// The icon list's entries (nullopt where one is missing or damaged).
using IconEntries = std::vector<std::optional<std::vector<std::uint8_t>>>;

std::size_t IconCount() {
  std::size_t count = 0;
  while (count < IconNameTable.size() && !IconNameTable[count].empty()) ++count;
  return count;
}

IconEntries UnpackIconEntries(core::PackedResourceStore store, bool secondBrand) {
  // Most entries are small LZMA blocks, whose decoder is set up afresh for
  // each: one after another they take milliseconds, so they are unpacked on
  // a few threads.
  IconEntries unpacked(IconCount());
  core::ForEachOnThreads(unpacked.size(), kUnpackingThreads, [&](std::size_t n) {
    std::optional<std::vector<std::uint8_t>> bytes;
    if (secondBrand) bytes = core::LoadPackEntry(store, IconEntryName(IconNameTable[n], true));
    if (!bytes) bytes = core::LoadPackEntry(store, IconEntryName(IconNameTable[n]));
    unpacked[n] = std::move(bytes);
  });
  return unpacked;
}

// What StartUnpackingResources unpacked ahead; written by its thread, read
// once that thread is done.
struct UnpackedAhead {
  core::PackedResourceStore store;
  bool secondBrand = false;
  std::optional<TextEntries> text;
  std::optional<IconEntries> icons;
};
UnpackedAhead gAhead;
plat::BesideThread gUnpackingAhead;

bool SameStore(core::PackedResourceStore a, core::PackedResourceStore b) {
  return a.data() == b.data() && a.size() == b.size();
}

// Waits for the unpacking ahead; false when there is none or it failed (its
// results are then dropped).
bool UnpackedAheadReady() {
  if (!gUnpackingAhead.Started()) return false;
  try {
    gUnpackingAhead.Done().get();
    return true;
  } catch (...) {
    gAhead = {};
    return false;
  }
}

std::optional<TextEntries> TakeTextAhead(core::PackedResourceStore store) {
  if (!UnpackedAheadReady() || !SameStore(gAhead.store, store)) return std::nullopt;
  return std::exchange(gAhead.text, std::nullopt);
}

std::optional<IconEntries> TakeIconsAhead(core::PackedResourceStore store, bool secondBrand) {
  if (!UnpackedAheadReady() || !SameStore(gAhead.store, store) || gAhead.secondBrand != secondBrand) {
    return std::nullopt;
  }
  return std::exchange(gAhead.icons, std::nullopt);
}

// A copy of image `source` under `target` at a new size; the target number
// when it worked.
int ResizedCopy(int source, int target, int width, int height) {
  if (plat::CopyImage(source, target) == plat::kNoImage) return plat::kNoImage;
  if (!plat::ResizeImage(target, width, height)) {
    plat::FreeImage(target);
    return plat::kNoImage;
  }
  return target;
}

}  // namespace

std::string ProgramVersionFromStamp(std::span<const std::uint8_t> entry) {
  if (entry.size() != 4) return {};
  const std::uint32_t v = static_cast<std::uint32_t>(entry[0]) | static_cast<std::uint32_t>(entry[1]) << 8 |
                          static_cast<std::uint32_t>(entry[2]) << 16 | static_cast<std::uint32_t>(entry[3]) << 24;
  const core::DateFields when = core::SplitDate(static_cast<core::DateValue>(v));
  const int dayOfYear =
      static_cast<int>((core::MakeDate(when.year, when.month, when.day) - core::MakeDate(when.year, 1, 1)) / 86400) + 1;
  const long long h = (static_cast<long long>(dayOfYear) * 24 + when.hour) * 10000 / 8784;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04lld", h);
  return std::to_string(when.year) + "r" + digits[0] + "." + digits[1] + "." + digits[2] + digits[3];
}

ForenameGenderTable ReadNamesFile(std::span<const std::uint8_t> block) {
  ForenameGenderTable table;
  if (block.size() < 4) return table;
  const std::uint32_t count = static_cast<std::uint32_t>(block[0]) | static_cast<std::uint32_t>(block[1]) << 8 |
                              static_cast<std::uint32_t>(block[2]) << 16 | static_cast<std::uint32_t>(block[3]) << 24;
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count && at < block.size(); ++i) {
    std::size_t end = at;
    while (end < block.size() && block[end] != 0) ++end;
    if (end > at) {
      const auto* text = reinterpret_cast<const char*>(block.data() + at);
      const std::uint8_t gender = static_cast<std::uint8_t>(static_cast<unsigned char>(text[0]) - '0');
      table[core::ToLowerText(std::string_view(text + 1, end - at - 1))] = gender;
    }
    at = end + 1;
  }
  return table;
}

std::string IconEntryName(std::string_view name, bool secondBrandVariant) {
  const std::string_view prefix = secondBrandVariant ? "cv_" : "";
  const std::string lower = core::ToLowerText(name);
  if (lower.size() >= 3 && lower.compare(lower.size() - 3, 3, "ico") == 0)
    return "icons\\" + std::string(prefix) + std::string(name.substr(0, name.size() - 3)) + "png";
  return "images\\" + std::string(prefix) + std::string(name);
}

void DropUnpackedResources() {
  gUnpackingAhead = plat::BesideThread();
  gAhead = {};
}

void StartUnpackingResources(core::PackedResourceStore store, bool secondBrand) {
  DropUnpackedResources();  // an earlier unpacking is waited for
  gAhead.store = store;
  gAhead.secondBrand = secondBrand;
  try {
    gUnpackingAhead = plat::BesideThread([store, secondBrand] {
      gAhead.text = UnpackTextEntries(store);
      gAhead.icons = UnpackIconEntries(store, secondBrand);
    });
  } catch (const std::system_error&) {
    // No thread: the loaders unpack for themselves.
  }
}

std::optional<ResourceFailure> LoadTextResources(core::PackedResourceStore store) {
  std::optional<TextEntries> ahead = TakeTextAhead(store);
  TextEntries entries = ahead ? std::move(*ahead) : UnpackTextEntries(store);
  core::ProgramVersion = entries.version ? ProgramVersionFromStamp(*entries.version) : std::string();
  core::LoadLanguageTable(entries.translation ? AsText(*entries.translation) : std::string_view());

  // The entry is unpacked and indexed while the log-in window is up
  // (StartDictionaryIndexing): it is needed only once a teacher writes, and
  // everything that reads it looks for it first (the editor's marks, the
  // user's words added by the main loop once it is out). A missing entry
  // ends the start here; damaged bytes are found by the worker and reported
  // after the log-in (DictionaryBlockSound).
  gKeptDictionary = std::move(entries.dictionary);
  if (!gKeptDictionary) return ResourceFailure{{}, std::string(kCannotLoadDictionary)};

  if (!entries.names) return ResourceFailure{{}, std::string(kCannotLoadNames)};
  ForenameGenderMap = std::move(*entries.names);

  core::AppendTemplateSubjects();
  return std::nullopt;
}

void StartDictionaryIndexing() {
  if (!gKeptDictionary) return;
  writing::StartDictionaryThread(
      [entry = std::move(*gKeptDictionary)] { return core::UnpackStoredEntry(entry); });
  gKeptDictionary.reset();
}

std::optional<ResourceFailure> LoadIconImages(core::PackedResourceStore store, bool secondBrand) {
  std::optional<IconEntries> ahead = TakeIconsAhead(store, secondBrand);
  IconEntries unpacked = ahead ? std::move(*ahead) : UnpackIconEntries(store, secondBrand);
  for (std::size_t n = 0; n < unpacked.size(); ++n) {
    if (!unpacked[n])
      return ResourceFailure{std::string(kErrorLoadingTitle),
                             "Unable to decompress '" + IconEntryName(IconNameTable[n]) + "'."};
    // Decoded when first shown (most are not before the log-in window is);
    // a damaged picture leaves its number without a picture.
    plat::DeferImageDecoding(static_cast<int>(n), std::string(AsText(*unpacked[n])));
  }

  return std::nullopt;
}

void MakeSizedIconCopies() {
  if (UpdateBlinkImage != plat::kNoImage) plat::FreeImage(UpdateBlinkImage);
  UpdateBlinkImage = core::CopyIconWithOverlay(ids::kIconDownloadInformation);
  ResizedCopy(ids::kImageAi, ids::kImageAiSmall, 25, 25);
  ResizedCopy(ids::kImageCopy, ids::kImageCopySmall, 25, 25);
  ResizedCopy(ids::kImageArtUp, ids::kImageArtUpSmall, 12, 12);
  ResizedCopy(ids::kImageArtDown, ids::kImageArtDownSmall, 12, 12);
  const std::array<int, 5> states{ids::kImageRound, ids::kImageTaskCreated, ids::kImageTaskEmpty,
                                  ids::kImageTaskStarted, ids::kImageTaskFinished};
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (StudentStateIcons[i] != plat::kNoImage) plat::FreeImage(StudentStateIcons[i]);
    StudentStateIcons[i] = ResizedCopy(states[i], plat::kNewImage, 20, 20);
  }
}

std::optional<ResourceFailure> LoadInterfaceFonts() {
  for (const InterfaceFont& font : InterfaceFontTable) {
    // face, size, style letters
    const std::string_view spec = font.specification;
    const std::size_t comma = spec.find(',');
    const std::string face(spec.substr(0, comma));
    const std::string_view rest = comma == std::string_view::npos ? std::string_view() : spec.substr(comma + 1);
    const std::size_t comma2 = rest.find(',');
    const double points = std::atof(std::string(rest.substr(0, comma2)).c_str());
    const std::string_view style = comma2 == std::string_view::npos ? std::string_view() : rest.substr(comma2 + 1);
    unsigned flags = plat::kFontPlain;
    if (style.find('b') != std::string_view::npos) flags |= plat::kFontBold;
    const plat::FontLoadResult loaded = plat::LoadFont(font.slot, face, points, flags);
    if (!loaded.loaded || !plat::IsFont(font.slot))
      return ResourceFailure{std::string(kFontErrorTitle),
                             "Unable to load the '" + face +
                                 "' font.  Please make sure you have this font installed on your computer!"};
  }
  return std::nullopt;
}

}  // namespace mainwindow
