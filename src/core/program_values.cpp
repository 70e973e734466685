/*
 * Gives the program-wide brand, title, system flag and server error text their start values.
 */
#include "core/program_values.h"

namespace core {

std::string ProgramTitle = "Veltrano";
std::string MainWindowTitle = "Veltrano";
std::int32_t MainBrandActive = 1;
std::int32_t SecondBrandActive = 0;
std::int32_t UnsupportedSystem = 0;
std::string LastServerError;

}  // namespace core
