/*
 * Finds the text of statement banks, breaks it into topics, levels and statements, and fills the
 * statement panel from them. RebuildStatementBankList decides which banks the school offers,
 * LoadStatementBankText gets a bank's text from the statements folder or else the packed
 * resources, and ParseBankText turns that text into rows of FoundStatements. SearchStatements
 * drives these steps and then sets up the source buttons and folder tabs; ShowStatementsForSubject
 * and SelectStatementSource set the pressed buttons first, because the search reads them from
 * StatementPanel. LastSearchedBank and LastSearchedFolder carry over between calls, so a repeated
 * request can return early.
 */
#include "writing/statement_banks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/code_page.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "server/ui_hooks.h"
#include "writing/favourites.h"

namespace writing {

namespace {

// A bank file larger than this is not read (the largest shipped bank is a
// few hundred kilobytes).
constexpr std::uintmax_t kMaxBankFileSize = 32u << 20;

// The first pass folds ASCII letters only and allocates nothing. When it fails, both texts are
// lower-cased in full, also when their sizes differ, because an accented letter can take a
// different number of UTF-8 bytes in its other case.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size() &&
      std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return core::AsciiLower(static_cast<unsigned char>(x)) == core::AsciiLower(static_cast<unsigned char>(y));
      }))
    return true;
  return core::ToLowerText(a) == core::ToLowerText(b);
}

// Lets callers choose the cheap byte-wise folding, which is enough when no byte is 0x80 or above.
bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Does `text` contain `lowerNeedle` (already in lower case) without regard to case?
bool ContainsLowered(std::string_view text, std::string_view lowerNeedle) {
  // An empty needle matches nothing, so a search with an empty text ends with no results instead
  // of listing every statement.
  if (lowerNeedle.empty()) return false;
  if (IsAscii(text)) {
    const auto it = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
      return static_cast<char>(core::AsciiLower(static_cast<unsigned char>(a))) == b;
    });
    return it != text.end();
  }
  return core::ToLowerText(text).find(lowerNeedle) != std::string::npos;
}

// A name that names one file inside its folder, never another folder.
bool IsPlainFileName(std::string_view name) {
  // The colon is refused as well as the slashes because "C:name" would leave the folder on
  // Windows, and a zero byte because system calls would end the name there.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// Gives 0 for a missing file, a folder, an error and an empty file alike; the callers take 0 to
// mean that there is no file to read.
std::uintmax_t FileSize(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return 0;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// The favourites file last read from the statements folder: it replaces the
// favourites again only when it changed since.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};
  bool operator==(const FileStamp&) const = default;
};
// Set by LoadStatementBankText when it reads the favourites file, compared by SearchStatements,
// and emptied by ResetStatementSearchState so that the next search reads the file again.
std::optional<FileStamp> FavouritesFileRead;

// No stamp is given for a missing or empty file, so SearchStatements then keeps the favourites
// text it already has.
std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uintmax_t size = FileSize(path);
  if (size == 0) return std::nullopt;
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return FileStamp{size, written};
}

// The bank's file in the statements folder. Names are matched without
// regard to case, as the teacher's Windows folders do ("favourites.txt" is
// the file of the bank "Favourites").
std::filesystem::path BankFilePath(std::string_view fileName) {
  // The empty path tells LoadStatementBankText to skip the folder and go on to the packed
  // resources.
  if (core::StatementsFolder.empty() || !IsPlainFileName(fileName)) return {};
  const std::string name = std::string(fileName) + ".txt";
  std::filesystem::path path = core::StatementsFolder / name;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  // With the error code given, a folder that can't be opened yields an empty range, and the loop
  // is passed over.
  for (const auto& entry : std::filesystem::directory_iterator(core::StatementsFolder, ec)) {
    const std::string candidate = entry.path().filename().string();
    if (candidate.size() == name.size() && EqualNoCase(candidate, name)) return entry.path();
  }
  // Nothing matched, so this path names no existing file; FileSize and StampOf turn that into 0
  // and no stamp.
  return path;
}

// The whole name is compared, so an entry "!Art" does not make the bank "Art" count as listed.
bool InStatementBankList(std::string_view name) {
  return std::any_of(StatementBankList.begin(), StatementBankList.end(),
                     [&](const StatementBankEntry& e) { return EqualNoCase(e.name, name); });
}

// The text the bank combo shows for a bank: its item (the school's bank of
// that name that has a record), none when it has no item.
std::string BankComboText(std::string_view bank) {
  for (const auto& entry : StatementBankList) {
    if (!EqualNoCase(entry.name, bank)) continue;
    for (const auto& record : BankList)
      if (EqualNoCase(record.name, entry.name)) return record.name;
  }
  return {};
}

// Makes a record's text available: 1 when it is loaded (now or before).
std::int32_t MakeTextAvailable(std::size_t index) {
  // A text that is present but empty counts as loaded, so a bank that could not be decoded is not
  // read again on each search. The index must be valid, as it is used here before
  // LoadStatementBankText checks it.
  return BankList[index].text ? 1 : LoadStatementBankText(index);
}

std::string TooManyResultsMessage(std::int32_t count) {
  return "Too many results!\x1bOver " + std::to_string(count) +
         " statements found...\r\rYou should refine your search and try again.";
}

// The hook may be unset, in which case the panel state changes without a new layout.
void LayoutPanel() {
  if (PanelHooks().layoutStatementPanel) PanelHooks().layoutStatementPanel();
}

// Step 12: which sources the bank offers.
void SetSourceAvailability(const StatementSearchResults& results) {
  auto& panel = StatementPanel;
  panel.curriculumDisabled = results.sawCurriculum ? 0 : 1;
  panel.generalDisabled = results.sawGeneral ? 0 : 1;
  // The pressed button moves only when the other source has topics. For a bank with only 't'
  // topics, a pressed curriculum button is released and general is pressed; for a bank with
  // neither kind, both are disabled and the pressed one stays.
  if (panel.curriculumDisabled != 0 && panel.curriculum != 0 && results.sawGeneral) {
    panel.curriculum = 0;
    panel.general = 1;
  } else if (panel.generalDisabled != 0 && panel.general != 0 && results.sawCurriculum) {
    panel.general = 0;
    panel.curriculum = 1;
  }
}

// Step 13: one tab per topic the pressed sources show.
void FillFolderTabs(StatementSearchResults& results, std::string_view folder) {
  auto& panel = StatementPanel;
  panel.folderTabs.clear();
  panel.selectedTab = -1;
  const bool all = panel.favourites != 0 || panel.search != 0;
  // Unused rows have an empty title, as ClearSearchResults leaves them, and that ends the loop
  // before kTopicRows.
  for (std::size_t r = 0; r < kTopicRows && !results.topics[r].title.empty(); ++r) {
    const TopicRow& row = results.topics[r];
    const bool shown = row.kind == 0 ? (all || panel.curriculum != 0) : (all || panel.general != 0);
    if (!shown) continue;
    // Maps a tab number back to its topic row and must run before the push_back, while the size is
    // still the new tab's number. With topics curriculum, general, general and only general
    // pressed, tab 0 gets row 1 and tab 1 gets row 2.
    results.topics[panel.folderTabs.size()].tabRow = static_cast<std::int32_t>(r);
    panel.folderTabs.push_back(row.title);
  }
  for (std::size_t t = 0; t < panel.folderTabs.size(); ++t)
    if (!folder.empty() && EqualNoCase(panel.folderTabs[t], folder)) panel.selectedTab = static_cast<std::int32_t>(t);
  // The remembered tab is only a fallback for when the requested folder has no tab; if neither is
  // found, selectedTab stays -1.
  if (panel.selectedTab < 0 && !core::Settings.LastFolderTabText.empty()) {
    for (std::size_t t = 0; t < panel.folderTabs.size(); ++t) {
      if (EqualNoCase(panel.folderTabs[t], core::Settings.LastFolderTabText)) {
        panel.selectedTab = static_cast<std::int32_t>(t);
        break;
      }
    }
  }
  panel.firstShown = 0;
  LayoutPanel();
}

}  // namespace

// ---- Bank file format ---------------------------------------------------------------

std::optional<std::string> DecodeBankText(std::string_view bytes, bool favourites) {
  // The marks below are string_view literals because some contain zero bytes, which would cut a
  // plain C string short.
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) return core::SanitiseUtf8(bytes.substr(3));
  // Must be tested before the UTF-16 mark FF FE, which is the start of this one; otherwise UTF-32
  // text would be read as UTF-16.
  if (starts("\xFF\xFE\x00\x00"sv)) return std::nullopt;  // UTF-32 little-endian
  if (starts("\xFE\xFF"sv)) return std::nullopt;          // UTF-16 big-endian
  if (starts("\xFF\xFE"sv)) {
    std::u16string units;
    units.reserve((bytes.size() - 2) / 2);
    // Low byte first, so the bytes 41 00 become U+0041. An odd byte at the end is dropped by the i
    // + 1 test.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return core::FromUtf16(units);
  }
  if (starts("\x00\x00\xFE\xFF"sv)) return std::nullopt;  // UTF-32 big-endian
  // Without a mark the bytes don't tell their encoding, so the kind of bank decides: favourites
  // are taken as UTF-8, the others as Windows-1252.
  if (favourites) return core::SanitiseUtf8(bytes);
  return core::FromWindows1252(bytes);
}

void ForEachBankLine(std::string_view text, const std::function<bool(const BankLine&)>& visit) {
  const auto startsLine = [](char c) {
    const char lower = static_cast<char>(core::AsciiLower(static_cast<unsigned char>(c)));
    return lower == 't' || lower == 'l' || lower == 'h' || lower == 's';
  };
  std::size_t pos = 0;
  std::int32_t number = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    if (!visit(BankLine{pos, end, ++number})) return;
    pos = end;
    while (pos < text.size() && !startsLine(text[pos])) ++pos;
  }
}

// ---- The catalogue ----------------------------------------------------------------------

bool IsFavouritesBank(const BankRecord& bank) { return EqualNoCase(bank.fileName, kFavouritesFileName); }

// Leaves the favourites as the only bank. Their text is set only when there is some; otherwise it
// stays unset, and MakeTextAvailable will look for a file or a packed entry.
void ResetBankList() {
  BankRecord favourites;
  favourites.name = std::string(kFavouritesBankName);
  favourites.sortName = std::string(kFavouritesBankName);
  favourites.fileName = std::string(kFavouritesFileName);
  if (!core::FavouritesText.empty()) favourites.text = core::FavouritesText;
  BankList.clear();
  BankList.push_back(std::move(favourites));
  BankNameList.clear();
}

core::PackedResourceStore BankStore() { return BankStoreOverride ? *BankStoreOverride : core::ProgramResourceStore(); }

// Loads one bank afresh, dropping the text it had, and returns 1 when a text was found. A usable
// file in the statements folder wins over the packed entry; the pack is tried when the file is
// missing, empty, too large or unreadable.
std::int32_t LoadStatementBankText(std::size_t index) {
  if (index >= BankList.size()) return 0;
  BankRecord& bank = BankList[index];
  const bool favourites = IsFavouritesBank(bank);
  bank.text.reset();
  const std::filesystem::path file = BankFilePath(bank.fileName);
  if (!file.empty()) {
    const std::uintmax_t size = FileSize(file);
    if (size > 0 && size <= kMaxBankFileSize) {
      // Taken before the reading, so a write that lands in between leaves an older stamp behind
      // and the next search reads the file again.
      const auto stamp = StampOf(file);
      if (auto bytes = core::ReadWholeFile(file)) {
        const auto decoded = DecodeBankText(*bytes, favourites);
        // A file in an encoding that is not supported gives an empty text, which still counts as
        // loaded and keeps the packed bank from taking its place.
        bank.text = decoded.value_or(std::string());
        if (favourites) {
          // The teacher's favourites are replaced only by a text that was decoded; the stamp is
          // kept either way, so an undecodable file is not read again until it changes.
          if (decoded) core::FavouritesText = *decoded;
          FavouritesFileRead = stamp;
        }
      }
    }
  }
  // The name is checked again because BankFilePath also returns an empty path for a good name when
  // no statements folder is set.
  if (!bank.text && IsPlainFileName(bank.fileName)) {
    if (auto entry = core::LoadPackEntry(BankStore(), "subjects\\" + bank.fileName + ".txt")) {
      const std::string_view bytes(reinterpret_cast<const char*>(entry->data()), entry->size());
      bank.text = DecodeBankText(bytes, favourites).value_or(std::string());
    }
  }
  return bank.text ? 1 : 0;
}

// ---- The banks the school uses -------------------------------------------------------------

void RebuildStatementBankList() {
  // Builds the list from the school's own lines first and then from the subjects. Kind 0 is a
  // school line without a note, 1 one with a note, and 2 a bank known only through a subject:
  // "Art|Year 3\r" gives the name "Art", the note "Year 3" and kind 1.
  StatementBankList.clear();
  const std::string_view banks = core::SchoolDetails.banks;
  std::size_t pos = 0;
  for (std::size_t cr = banks.find('\r'); cr != std::string_view::npos; cr = banks.find('\r', pos)) {
    std::string line(banks.substr(pos, cr - pos));
    pos = cr + 1;
    // With CR LF line ends the LF lands at the start of the next line, so it is removed before the
    // name is cut out.
    std::erase(line, '\n');
    if (core::TrimBlanks(line).empty()) continue;
    StatementBankEntry entry;
    entry.name = std::string(core::TrimBlanks(core::GetTextField(line, 1, "|")));
    entry.note = std::string(core::TrimBlanks(core::GetTextField(line, 2, "|")));
    entry.kind = entry.note.empty() ? 0 : 1;
    StatementBankList.push_back(std::move(entry));
  }
  for (const auto& subject : core::SubjectList) {
    if (subject.bank.empty() || subject.name.starts_with('!')) continue;
    // The list grows during this loop, so two subjects that share a bank add it once. An entry
    // "!Art" also counts as listed and so keeps "Art" from being added for a subject.
    const bool listed = std::any_of(StatementBankList.begin(), StatementBankList.end(), [&](const auto& e) {
      return EqualNoCase(e.name, subject.bank) || EqualNoCase(e.name, "!" + subject.bank);
    });
    if (!listed) StatementBankList.push_back({subject.bank, {}, 2});
  }
  std::stable_sort(StatementBankList.begin(), StatementBankList.end(), [](const auto& a, const auto& b) {
    return core::ToLowerText(a.name) < core::ToLowerText(b.name);
  });
}

// ---- Search results -----------------------------------------------------------------------

void ClearSearchResults(StatementSearchResults& results) {
  // Only the rows below count are cleared, which relies on every row from count on being blank
  // already. Code that fills or shortens the rows has to keep that true.
  for (std::int32_t i = 0; i < results.count; ++i) results.rows[static_cast<std::size_t>(i)] = FoundStatement{};
  results.count = 0;
  for (auto& topic : results.topics) topic = TopicRow{};
  results.topicCount = 0;
  results.tooMany = false;
  results.sawCurriculum = false;
  results.sawGeneral = false;
}

// Appends to the results and does not clear them, so a search can gather the rows of several
// banks; topic and level start again with each bank. Returns false when a table is full, and the
// caller must then stop. On entry results.count must be below kFoundStatementRows, since a row is
// written before the limit is tested.
bool ParseBankText(std::string_view text, const BankParseMode& mode, StatementSearchResults& results) {
  const std::string needle = mode.search ? core::ToLowerText(mode.searchText) : std::string();
  std::size_t& topicsUsed = results.topicCount;
  std::int32_t topic = -1;
  std::int32_t level = -1;
  bool complete = true;
  ForEachBankLine(text, [&](const BankLine& line) {
    const std::string_view whole = text.substr(line.start, line.end - line.start);
    const std::size_t tab = whole.find('\t');
    if (tab != std::string_view::npos) {
      // A tab was found, so the line has at least one character. Lines without a tab are ignored.
      const char code = whole[0];
      const std::string_view body = whole.substr(tab + 1);
      bool take = false;
      std::uint8_t heading = 0;
      switch (code) {
        case 'T':
        case 't': {
          // A search records no topics or levels: topic stays -1, and the rows form one flat list.
          if (mode.search) break;
          if (topicsUsed >= kTopicRows) return complete = false;
          topic = static_cast<std::int32_t>(topicsUsed++);
          level = -1;
          TopicRow& row = results.topics[static_cast<std::size_t>(topic)];
          // The case of the letter carries meaning here: 'T' starts a curriculum topic and 't' a
          // general one.
          row.kind = code == 'T' ? 0 : 1;
          row.title = std::string(body);
          row.firstIndex[0] = results.count;
          (code == 'T' ? results.sawCurriculum : results.sawGeneral) = true;
          break;
        }
        case 'L': {
          // Levels are numbered by their order within the topic. For T, L, S, S, L, S in empty
          // results, level 0 has firstIndex 0 and count 2, and level 1 has firstIndex 2 and count
          // 1.
          if (mode.search) break;
          if (level + 1 >= static_cast<std::int32_t>(kTopicLevels)) return complete = false;
          ++level;
          if (topic >= 0) {
            TopicRow& row = results.topics[static_cast<std::size_t>(topic)];
            row.levelNames[static_cast<std::size_t>(level)] = std::string(body);
            row.firstIndex[static_cast<std::size_t>(level)] = results.count;
            row.count[static_cast<std::size_t>(level)] = 0;
          }
          break;
        }
        case 'H':
          // Headings are shown when a bank is browsed but left out of search results, where only
          // statements are matched.
          take = !mode.search;
          heading = 1;
          break;
        case 'S':
          take = !mode.search || ContainsLowered(body, needle);
          break;
        default:
          break;
      }
      if (take) {
        FoundStatement& row = results.rows[static_cast<std::size_t>(results.count)];
        row.heading = heading;
        row.text.assign(body);
        row.line = line.number;
        ++results.count;
        // A topic without L lines still has level -1 here, so its rows are counted under level 0.
        if (topic >= 0) ++results.topics[static_cast<std::size_t>(topic)].count[static_cast<std::size_t>(std::max(level, 0))];
      }
    }
    // Using the last row already counts as too many, even when the text ends there; this keeps the
    // write above within the table for the next line.
    if (results.count >= static_cast<std::int32_t>(kFoundStatementRows)) {
      results.tooMany = true;
      return complete = false;
    }
    return true;
  });
  return complete;
}

// Sorts without regard to case and drops a row whose trimmed text equals the row kept before it.
// That comparison keeps case, so "Good work" and "good work" both stay. Rows change places, which
// would break the firstIndex values of topics, so it suits only search results, which have no
// topics.
void SortAndDropDuplicateRows(StatementSearchResults& results) {
  const auto n = static_cast<std::size_t>(results.count);
  struct Keyed {
    std::string key;
    std::size_t index;
  };
  // The lower-case keys are made once per row and sorted with their indexes, so the sort neither
  // folds text at each comparison nor moves whole rows.
  std::vector<Keyed> order;
  order.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& text = results.rows[i].text;
    order.push_back({IsAscii(text) ? [&] {
                       std::string lower(text);
                       for (char& c : lower) c = static_cast<char>(core::AsciiLower(static_cast<unsigned char>(c)));
                       return lower;
                     }()
                                   : core::ToLowerText(text),
                     i});
  }
  std::stable_sort(order.begin(), order.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<FoundStatement> kept;
  kept.reserve(n);
  for (const Keyed& k : order) {
    FoundStatement& row = results.rows[k.index];
    if (!kept.empty() && core::TrimBlanks(kept.back().text) == core::TrimBlanks(row.text)) continue;
    kept.push_back(std::move(row));
  }
  // The rows after the kept ones are blanked, as ClearSearchResults needs.
  for (std::size_t i = 0; i < n; ++i) results.rows[i] = i < kept.size() ? std::move(kept[i]) : FoundStatement{};
  results.count = static_cast<std::int32_t>(kept.size());
}

// ---- The panel ---------------------------------------------------------------------------

StatementPanelHooks& PanelHooks() {
  // Callers get the one shared set of hooks by reference, to fill in or to call; each hook is
  // tested before use because it may be unset.
  static StatementPanelHooks hooks;
  return hooks;
}

// Returns false only when the very same text is already first. Otherwise entries that differ just
// in case or outer blanks are replaced by the new spelling: "Art" put into {"Maths", "art"} gives
// {"Art", "Maths"}. The text must not point into items, because entries are erased before it is
// copied.
bool PutFirstInSearchHistory(std::vector<std::string>& items, std::string_view text) {
  const std::string key = core::ToLowerText(core::TrimBlanks(text));
  if (!items.empty() && core::ToLowerText(core::TrimBlanks(items.front())) == key && items.front() == text) return false;
  std::erase_if(items, [&](const std::string& item) { return core::ToLowerText(core::TrimBlanks(item)) == key; });
  items.insert(items.begin(), std::string(text));
  return true;
}

void ResetStatementSearchState() {
  LastSearchedBank.clear();
  LastSearchedFolder.clear();
  ClearSearchResults(FoundStatements);
  StatementPanel = StatementPanelState{};
  FavouritesFileRead.reset();
}

// Returns 1 when a bank text was made available, not when statements were found; 0 also covers the
// early returns where nothing had to be read. An empty bank means the last one, searched again.
// With select 0 the bank is recorded as the current one, and with keepTabs 0 as well nothing more
// is done.
std::int32_t SearchStatements(std::string_view bankIn, std::int32_t force, std::string_view folderIn,
                              std::int32_t select, std::int32_t keepTabs) {
  StatementPanelState& panel = StatementPanel;
  std::string bank(bankIn);
  if (bank.empty()) {
    bank = LastSearchedBank;
    force = 1;
  }
  const bool favouritesPressed = panel.favourites != 0;
  const bool searchPressed = panel.search != 0;

  // A change of folder within the bank shown.
  if (bank == LastSearchedBank && force == 0 && !folderIn.empty() && folderIn != LastSearchedFolder && !searchPressed) {
    // The rows of the bank are already in FoundStatements, so only the selected tab changes and no
    // text is parsed.
    if (select == 1) {
      LastSearchedFolder = std::string(folderIn);
      for (std::size_t t = 0; t < panel.folderTabs.size(); ++t)
        if (EqualNoCase(panel.folderTabs[t], folderIn)) panel.selectedTab = static_cast<std::int32_t>(t);
      LayoutPanel();
    }
    return 0;
  }
  if (bank == LastSearchedBank && force == 0) return 0;
  // While favourites or search is pressed, LastSearchedBank keeps the subject's bank. That is how
  // SelectStatementSource can return to it later by passing an empty bank.
  if ((!favouritesPressed && !searchPressed) || select == 0) {
    panel.bank = BankComboText(bank);
    LastSearchedBank = bank;
  }
  if (select == 0 && keepTabs == 0) return 0;

  StatementSearchResults& results = FoundStatements;
  ClearSearchResults(results);
  std::string folder(folderIn);
  // Only the part before the first dot names the tab: "Art.2" looks for "Art".
  if (const std::size_t dot = folder.find('.'); dot != std::string::npos) folder.erase(dot);

  // A bank name can have several records of different types. The one of the type set in the
  // settings or a sole variant is taken, the favourites whatever their type, and in a search every
  // record.
  const auto matches = [&](const BankRecord& r) {
    const bool named = EqualNoCase(r.name, bank);
    return (named && r.bankType == core::Settings.BankTypeOption) || (named && r.soleVariant == 1) ||
           searchPressed || (named && IsFavouritesBank(r));
  };

  std::int32_t result = 0;
  bool matched = false;
  for (std::size_t i = 0; i < BankList.size(); ++i) {
    BankRecord& record = BankList[i];
    if (!matches(record)) continue;
    matched = true;
    const bool favourites = IsFavouritesBank(record);
    if (favourites) {
      // A favourites file that appeared or changed since it was last read wins.
      const auto stamp = StampOf(BankFilePath(record.fileName));
      // Dropping the text makes MakeTextAvailable load the file, which also renews the stamp.
      // Without a file there is no stamp, and the text in memory stays.
      if (stamp && stamp != FavouritesFileRead) record.text.reset();
    }
    if (favourites || InStatementBankList(record.name)) result = MakeTextAvailable(i);
    if (!searchPressed) break;
  }
  // No record has the wanted type, so the first one of that name is used rather than showing
  // nothing.
  if (!searchPressed && !matched && InStatementBankList(bank)) {
    for (std::size_t i = 0; i < BankList.size(); ++i) {
      if (!EqualNoCase(BankList[i].name, bank)) continue;
      result = MakeTextAvailable(i);
      break;
    }
  }

  if (result != 0) {
    const BankParseMode mode{searchPressed, panel.searchText};
    bool taken = false;
    bool going = true;
    // A search goes through every loaded bank until a table is full; otherwise the first match
    // with a text is enough.
    for (const BankRecord& record : BankList) {
      if (!going || (taken && !searchPressed)) break;
      if (!matches(record) || !record.text) continue;
      taken = true;
      going = ParseBankText(*record.text, mode, results);
    }
    // The counterpart of the fallback above: the record loaded there fails matches, so it has to
    // be found by name alone.
    if (!taken && !searchPressed) {
      for (const BankRecord& record : BankList) {
        if (!EqualNoCase(record.name, bank) || !record.text) continue;
        ParseBankText(*record.text, mode, results);
        break;
      }
    }
  }

  if (searchPressed && results.count > 1) SortAndDropDuplicateRows(results);
  // Comes before FillFolderTabs because it may change which source is pressed, and the tabs are
  // chosen by that.
  if ((!favouritesPressed && !searchPressed) || keepTabs == 1) SetSourceAvailability(results);
  if (keepTabs == 0) FillFolderTabs(results, folder);

  if (searchPressed) {
    if (results.count == 0) {
      server::ShowWarningMessage("No results!\x1bNo statements found containing your search text.");
    } else if (results.tooMany) {
      // The count is taken after duplicates were dropped, so it can be lower than
      // kFoundStatementRows.
      server::ShowWarningMessage(TooManyResultsMessage(results.count));
    } else if (PanelHooks().rememberSearch) {
      PanelHooks().rememberSearch(panel.searchText);
    }
  }
  return result;
}

void ShowStatementsForSubject(std::string_view bank, std::int32_t force, std::string_view folder,
                              std::int32_t followFavourites) {
  StatementPanelState& panel = StatementPanel;
  if (panel.favourites != 0 && followFavourites == 1) {
    // Select 0 with keepTabs 1 records the subject's bank and updates which sources it offers,
    // while the tabs are left for the favourites search below to fill.
    SearchStatements(bank, 1, folder, 0, 1);
    const std::string topic = NormaliseSubjectName(bank);
    std::string text = RemoveEmptyFavouriteTopics(core::FavouritesText);
    bool changed = text != core::FavouritesText;
    // A subject without a topic in the favourites gets one with the default folders, so that the
    // search below finds a tab to select.
    if (!topic.empty() && !HasFavouritesTopic(text, topic)) {
      text += "T\t" + topic + "\r" + std::string(DefaultFavouriteFolders);
      changed = true;
    }
    if (changed) {
      core::FavouritesText = std::move(text);
      StoreFavouritesText(core::FavouritesText);
    }
    SearchStatements("*favourites", force, topic, 1, 0);
    return;
  }
  // Also reached with favourites pressed when followFavourites is not 1; the panel then goes back
  // to the curriculum statements.
  if (panel.curriculum == 0 && panel.general == 0) {
    panel.curriculum = 1;
    panel.favourites = 0;
    panel.general = 0;
    panel.search = 0;
  }
  SearchStatements(bank, force, folder, 1, 0);
}

// Presses one source button, shows its statements and returns the source really chosen, which may
// differ from the one asked for. With both bank sources disabled, a request for curriculum moves
// to general and from there to favourites; an unknown number also gives favourites.
std::int32_t SelectStatementSource(std::int32_t source, std::int32_t save) {
  StatementPanelState& panel = StatementPanel;
  std::int32_t chosen = source;
  if (chosen == kSourceCurriculum && panel.curriculumDisabled != 0) chosen = kSourceGeneral;
  if (chosen == kSourceGeneral && panel.generalDisabled != 0)
    chosen = panel.curriculumDisabled != 0 ? kSourceFavourites : kSourceCurriculum;
  if (chosen != kSourceCurriculum && chosen != kSourceGeneral) chosen = kSourceFavourites;
  // The buttons are set before the search, which reads them from the panel to decide what to show.
  panel.favourites = chosen == kSourceFavourites ? 1 : 0;
  panel.curriculum = chosen == kSourceCurriculum ? 1 : 0;
  panel.general = chosen == kSourceGeneral ? 1 : 0;
  panel.search = 0;
  if (chosen == kSourceFavourites) SearchStatements("*favourites", 0, core::CurrentSubjectName, 1, 0);
  else SearchStatements("", 0, "", 1, 0);
  if (save == 1) {
    core::Settings.StatementSelectOption = chosen;
    core::WriteSettingNumber("StatementSelect", chosen);
  }
  return chosen;
}

// Reduces a subject name to the topic title used in the favourites. "Knowledge and Understanding
// of the World" loses "knowledge and " and is then mapped to "Understanding the World".
// ShowStatementsForSubject adds a topic when this title is not found, so changing a result here
// would start a new topic beside the one a teacher already has.
std::string NormaliseSubjectName(std::string_view name) {
  std::string out = core::ReplaceAllNoCase(name, " (fp)", "");
  // Handled before the removals, which would strip both "welsh - " and " development" and leave
  // only "Language".
  if (EqualNoCase(out, "welsh - language development")) out = "Welsh";
  constexpr std::string_view kRemoved[] = {"welsh - ",       "hebrew - ",   "foundation - ", "npc ",
                                           "modern foreign ", "expressive ", "characteristics of ",
                                           "knowledge and ", " (vt)",      " development",  " comments",
                                           " education",     " for next year"};
  for (std::string_view part : kRemoved) out = core::ReplaceAllNoCase(out, part, "");
  out = std::string(core::TrimBlanks(out));
  struct Mapping {
    std::string_view key;
    std::string_view value;
  };
  // The keys are compared after the removals, so a key must not contain any of the removed parts:
  // "Expressive Arts and Design" arrives here as "Arts and Design".
  constexpr Mapping kTopics[] = {
      {"mathematical", "Mathmatics"},
      {"design technology", "DT"},
      {"information and communication technology", "Computing"},
      {"personal, social and emotional", "Personal and Social"},
      {"pshe and citizenship", "Personal and Social"},
      {"arts and design", "Art and Design"},
      {"understanding of the world", "Understanding the World"},
      {"communication and language", "Communication"},
      {"language literacy and communication skills", "Communication"},
      {"english as an additional language", "English"},
  };
  for (const auto& mapping : kTopics)
    if (EqualNoCase(out, mapping.key)) return std::string(mapping.value);
  return out;
}

}  // namespace writing
