#pragma once
// Values fixed at start-up that windows of every subsystem read besides the
// program's identity (core/program_identity.h: its title and brand): the main
// window's title, the system check and the last server error text. The
// start-up (main window and event loop) sets them; the server client sets
// LastServerError.
//
// Window thread only.

#include <cstdint>
#include <string>

#include "core/program_identity.h"

namespace core {

// The title of the main window (window 7), restored when it is enabled again.
inline std::string MainWindowTitle = "Veltrano";

// 1 when the system was found older than the oldest supported one at start-up.
inline std::int32_t UnsupportedSystem = 0;

// The reason the last server request failed: the server's 'status' text, a
// transport failure or one of the fixed texts; shown after a failure message.
// Never holds a secret.
inline std::string LastServerError;

}  // namespace core
