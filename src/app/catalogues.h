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
#include "writing/statement_banks.h"

namespace mainwindow {

// The bank records and lists are the statement search's (writing/statement_banks.h).
using writing::BankList;
using writing::BankNameList;
using writing::BankRecord;

struct PredefinedLayoutRecord {
  std::string name;        // entry name between "layouts\" and ".pfl"
  std::string definition;  // the entry's text (layout definition format)
};

inline std::vector<PredefinedLayoutRecord> PredefinedLayoutList;
// The log-in reply's 'hebrew': when 0, packed banks named "Z ..." are left out.
inline std::int32_t HebrewBanksEnabled = 0;

// The display name of a bank's name: "w "/"z " dropped, then "welsh ",
// "hebrew ", "fp " and "dm " spelled out ("Welsh - ", "Hebrew - ",
// "Foundation - ", "Development Matters - ").
std::string BankDisplayName(std::string_view name);

// Rebuilds BankList (the favourites record first, then the banks sorted),
// BankNameList and PredefinedLayoutList from the store and the bank files
// (".txt", not empty) of `statementsFolder`.
void BuildCatalogues(core::PackedResourceStore store, const std::filesystem::path& statementsFolder);

}  // namespace mainwindow
