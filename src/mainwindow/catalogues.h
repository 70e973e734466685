#pragma once
// The catalogues of statement banks and predefined layouts, built at the end
// of start-up from the packed resource store ("subjects\*.txt" and
// "layouts\*.pfl") and the teacher's own bank files in the statements folder.
// The banks' statements are read later, when a bank is searched.
//
// Window thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/resource_store.h"

namespace mainwindow {

// One searchable statement bank (the fields the catalogue sets).
struct BankRecord {
  std::string name;      // display name
  std::string sortName;  // file name with "_" as "(" and "-" as ")"; the list's order
  std::string fileName;  // entry or file name without its extension: loads the bank's text
  std::int32_t bankType = 0;     // 0 years, 1 levels, 2 full
  std::int32_t soleVariant = 1;  // 1 when no levels or full bank shares the display name
};

struct PredefinedLayoutRecord {
  std::string name;        // entry name between "layouts\" and ".pfl"
  std::string definition;  // the entry's text (layout definition format)
};

inline std::vector<BankRecord> BankList;
// The distinct display names of BankList not beginning with "*", in its order.
inline std::vector<std::string> BankNameList;
inline std::vector<PredefinedLayoutRecord> PredefinedLayoutList;
// The log-in reply's 'hebrew': when 0, packed banks named "Z ..." are left out.
inline std::int32_t HebrewBanksEnabled = 0;

// The display name of a bank's name: "w "/"z " dropped, then "welsh ",
// "hebrew ", "fp " and "dm " spelled out ("Welsh - ", "Hebrew - ",
// "Foundation - ", "Development Matters - ").
std::string BankDisplayName(std::string_view name);

// Rebuilds BankList, BankNameList and PredefinedLayoutList from the store and
// the bank files (".txt", not empty) of `statementsFolder`.
void BuildCatalogues(core::PackedResourceStore store, const std::filesystem::path& statementsFolder);

}  // namespace mainwindow
