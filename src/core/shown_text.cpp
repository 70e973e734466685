/*
 * Gives each text back unchanged, as a string the caller owns.
 */
#include "core/shown_text.h"
namespace core {
std::string ApplyTerminology(std::string_view text) { return std::string(text); }
}
