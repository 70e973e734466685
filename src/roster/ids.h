#pragma once
// Fixed window, gadget and picture numbers of the students' windows.

#include "core/ids.h"

namespace roster::ids {

}  // namespace roster::ids
