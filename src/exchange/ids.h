#pragma once
// Fixed window, gadget and picture numbers of the data file and legacy
// past-reports windows.

#include "core/ids.h"

namespace exchange::ids {

}  // namespace exchange::ids
