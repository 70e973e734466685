#pragma once
// The forename list ("names.dat", loaded at start-up): lower-case forename to
// gender, 0 either, 1 boy, 2 girl. The student windows and imports guess a
// student's gender from it. Defined in records.cpp with the school's lists.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace core {

using ForenameGenderTable = std::unordered_map<std::string, std::uint8_t>;
extern ForenameGenderTable ForenameGenderMap;

// The gender the list gives a lower-case forename: 1 boy, 2 girl, 0 either
// or not listed.
inline std::uint8_t ForenameGender(const std::string& lowerForename) {
  const auto found = ForenameGenderMap.find(lowerForename);
  return found == ForenameGenderMap.end() ? 0 : found->second;
}

}  // namespace core
