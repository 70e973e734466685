// The statement bank readers on any bytes: another product's ".ers" bank
// file (offsets, sizes and packed blocks from outside), and bank and
// favourites texts in every encoding.
#include <cstddef>
#include <cstdint>

#include "fuzz/statement_bank_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_input::FeedStatementBankInput(data, size);
  return 0;
}
