#pragma once
#include <string>
#include <string_view>

namespace core {
// Placeholder until terminology lands on main.
std::string ApplyTerminology(std::string_view text);
}
