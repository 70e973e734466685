#pragma once
// Values fixed at start-up that windows of every subsystem read: the program's
// title and version, the brand, and the last server error text. The start-up (main window
// and event loop) sets them; the server client sets LastServerError.
//
// Window thread only.

#include <cstdint>
#include <string>

namespace core {

// The brand's name ("Veltrano", "Corvinel"): the title of windows and
// system message boxes, and the program's name in texts.
inline std::string ProgramTitle = "Veltrano";
// The executable's name without folder, extension, spaces and a final
// "x64" ("veltrano"): the name of the data sub-folder, kept as it always was
// so that the stored data is found.
inline std::string DataFolderName = "veltrano";
// The running version's text (the packed "Version" entry), as sent to the
// report server.
inline std::string ProgramVersion;
// The title of the main window (window 7), restored when it is enabled again.
inline std::string MainWindowTitle = "Veltrano";

// The brand flags chosen from the executable's name: 1 for the running brand.
inline std::int32_t MainBrandActive = 1;
inline std::int32_t SecondBrandActive = 0;

// 1 when the system was found older than the oldest supported one at start-up.
inline std::int32_t UnsupportedSystem = 0;

// The reason the last server request failed (shown after a failure message).
inline std::string LastServerError;

}  // namespace core
