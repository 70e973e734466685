#pragma once
// The icon list: image n of the program is loaded from the n-th name.

#include <array>
#include <cstddef>
#include <string_view>

namespace core {

inline constexpr std::size_t kIconNameCount = 268;
extern const std::array<std::string_view, kIconNameCount> IconNameTable;

}  // namespace core
