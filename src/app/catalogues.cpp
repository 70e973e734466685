/*
 * Builds the lists of statement banks and predefined layouts from a resource pack and an optional
 * folder of text files. Pack entries are sorted into banks and layouts by the start of their
 * names; the folder then adds banks that the pack did not supply. Only when all banks are in can
 * those sharing a shown name be marked, the list be sorted and the distinct names be collected, so
 * the steps of BuildCatalogues depend on their order. The results go into shared lists and not to
 * the caller.
 */
#include "app/catalogues.h"

#include <algorithm>
#include <system_error>

#include "core/unicode_text.h"

namespace mainwindow {

namespace {

// Only the text is put in lower case, so the prefix must be given in lower case already.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && core::ToLowerText(text.substr(0, prefix.size())) == prefix;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return core::ToLowerText(a) == core::ToLowerText(b); }

bool LessNoCase(const std::string& a, const std::string& b) { return core::ToLowerText(a) < core::ToLowerText(b); }

std::string Bracketed(std::string_view fileName) {
  std::string out(fileName);
  for (char& c : out) {
    if (c == '_') c = '(';
    else if (c == '-') c = ')';
  }
  return out;
}

// The three names serve different ends: fileName stays as stored, sortName has its brackets
// restored, and name is what is shown. "FP Maths _Levels-" gives the sortName "FP Maths (Levels)"
// and the name "Foundation - Maths (Levels)".
BankRecord MakeBank(std::string_view fileName) {
  BankRecord bank;
  bank.fileName = std::string(fileName);
  bank.sortName = Bracketed(fileName);
  bank.name = BankDisplayName(bank.sortName);
  return bank;
}

// A levels or full bank shows under the name before its bracket.
void ApplyVariant(BankRecord& bank) {
  const std::string lower = core::ToLowerText(bank.name);
  std::int32_t type = 0;
  if (lower.find("(levels)") != std::string::npos) type = 1;
  else if (lower.find("(full)") != std::string::npos) type = 2;
  if (type == 0) return;
  // Only the shown name is cut: "Foundation - Maths (Levels)" becomes "Foundation - Maths" with
  // type 1, while sortName and fileName still tell the variants apart.
  bank.name = std::string(core::TrimBlanks(std::string_view(bank.name).substr(0, bank.name.find('('))));
  bank.bankType = type;
  bank.soleVariant = 0;
}

// The name without its last four characters (the extension).
std::string_view WithoutExtension(std::string_view name) {
  // Counts characters and does not look for a dot, so it suits three-letter extensions only; a
  // name shorter than four characters becomes empty.
  return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

}  // namespace

std::string BankDisplayName(std::string_view name) {
  std::string out(name);
  // This prefix goes first, so the rules below see what follows it: "W Welsh Art" becomes "Welsh
  // Art" and then "Welsh - Art".
  if (StartsWithNoCase(out, "w ") || StartsWithNoCase(out, "z ")) out.erase(0, 2);
  struct Rule {
    std::string_view prefix;
    std::string_view shown;
  };
  constexpr Rule rules[] = {{"welsh ", "Welsh - "},
                            {"hebrew ", "Hebrew - "},
                            {"fp ", "Foundation - "},
                            {"dm ", "Development Matters - "}};
  for (const auto& rule : rules)
    if (StartsWithNoCase(out, rule.prefix)) out = std::string(rule.shown) + out.substr(rule.prefix.size());
  return out;
}

void BuildCatalogues(core::PackedResourceStore store, const std::filesystem::path& statementsFolder) {
  writing::ResetBankList();
  PredefinedLayoutList.clear();

  constexpr std::string_view kBanks = "subjects\\";
  constexpr std::string_view kLayouts = "layouts\\";
  const std::int32_t count = core::CountPackEntries(store);
  // Pack entries are numbered from 1, so the last index is count itself.
  for (std::int32_t i = 1; i <= count; ++i) {
    const std::string name = core::PackEntryNameByIndex(store, i);
    if (StartsWithNoCase(name, kBanks)) {
      const std::string_view rest = std::string_view(name).substr(kBanks.size());
      if (HebrewBanksEnabled == 0 && rest.substr(0, 2) == "Z ") continue;
      BankRecord bank = MakeBank(WithoutExtension(rest));
      ApplyVariant(bank);
      BankList.push_back(std::move(bank));
    } else if (StartsWithNoCase(name, kLayouts)) {
      PredefinedLayoutList.push_back({std::string(WithoutExtension(std::string_view(name).substr(kLayouts.size()))), {}});
    }
  }

  std::stable_sort(PredefinedLayoutList.begin(), PredefinedLayoutList.end(),
                   [](const auto& a, const auto& b) { return LessNoCase(a.name, b.name); });
  std::erase_if(PredefinedLayoutList, [&](PredefinedLayoutRecord& layout) {
    // The entry's name is rebuilt from the shortened one. A layout whose entry cannot be loaded
    // under it is dropped from the list.
    auto bytes = core::LoadPackEntry(store, std::string(kLayouts) + layout.name + ".pfl");
    if (!bytes) return true;
    layout.definition.assign(bytes->begin(), bytes->end());
    return false;
  });

  std::error_code ec;
  if (!statementsFolder.empty()) {
    // With the error code given, a folder that cannot be opened yields an empty iteration and not
    // an exception.
    for (const auto& file : std::filesystem::directory_iterator(statementsFolder, ec)) {
      std::error_code fileError;
      // When file_size fails it returns a huge value and not 0, so the last test of fileError is
      // what skips such a file. Empty files are skipped too.
      if (!file.is_regular_file(fileError) || file.file_size(fileError) == 0 || fileError) continue;
      const std::string fileName = file.path().filename().string();
      if (!EqualNoCase(file.path().extension().string(), ".txt")) continue;
      const std::string_view stem = WithoutExtension(fileName);
      // Compared by file name without regard to case: a bank already in the list wins over a file
      // of the same name in the folder.
      const bool known = std::any_of(BankList.begin(), BankList.end(),
                                     [&](const BankRecord& bank) { return EqualNoCase(bank.fileName, stem); });
      if (!known) BankList.push_back(MakeBank(stem));
    }
  }

  // A plain bank loses its soleVariant mark when a variant shows under the same name: "Maths" next
  // to "Maths _Levels-" goes from 1 to 0.
  for (const auto& variant : BankList) {
    if (variant.soleVariant != 0) continue;
    for (auto& bank : BankList)
      if (bank.soleVariant == 1 && EqualNoCase(bank.name, variant.name)) bank.soleVariant = 0;
  }

  // The first bank keeps its place and the rest are sorted, so the list must hold at least one
  // entry here. The order follows sortName, so "Foundation - Maths" stands where "FP Maths" would.
  std::stable_sort(BankList.begin() + 1, BankList.end(),
                   [](const BankRecord& a, const BankRecord& b) { return LessNoCase(a.sortName, b.sortName); });

  for (const auto& bank : BankList) {
    if (!bank.name.empty() && bank.name[0] == '*') continue;
    // Variants share a shown name, so each name is added once, in the spelling met first in the
    // sorted list.
    const bool listed = std::any_of(BankNameList.begin(), BankNameList.end(),
                                    [&](const std::string& n) { return EqualNoCase(n, bank.name); });
    if (!listed) BankNameList.push_back(bank.name);
  }
}

}  // namespace mainwindow
