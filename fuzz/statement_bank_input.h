#pragma once
// One fuzz input through the statement bank readers: as another product's
// ".ers" bank file, and as a bank text (every encoding, browsed and
// searched) and favourites text. Shared by the fuzz target and the replay of
// its corpus in the normal tests.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/records.h"
#include "writing/favourites.h"
#include "writing/imported_banks.h"
#include "writing/statement_banks.h"

namespace fuzz_input {

inline void FeedStatementBankInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto text = writing::ConvertImportedBankFile(bytes)) (void)writing::DecodeBankText(*text, false);

  static writing::StatementSearchResults results;
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  for (const bool favourites : {false, true}) {
    const auto text = writing::DecodeBankText(raw, favourites);
    if (!text) continue;
    writing::ClearSearchResults(results);
    writing::ParseBankText(*text, writing::BankParseMode{}, results);
    writing::ClearSearchResults(results);
    writing::ParseBankText(*text, writing::BankParseMode{true, "e"}, results);
    writing::SortAndDropDuplicateRows(results);
    if (favourites) {
      (void)writing::RemoveEmptyFavouriteTopics(*text);
      (void)writing::HasFavouritesTopic(*text, "Art");
      core::FavouritesText = writing::FavouritesFromFileBytes(raw);
      writing::DeleteFavouriteLine(3, "A statement.");
    }
  }
}

}  // namespace fuzz_input
