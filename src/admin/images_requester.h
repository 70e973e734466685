#pragma once
// Which window the Images window works for: 0 while nobody uses it, the main
// window (7) while the administrator browses the images, or the dialog that
// asked it for a picture (the School Details, teacher, form or student
// window), which stays disabled until the Images window closes.
//
// Window thread only.

#include <cstdint>

namespace admin {

inline std::int32_t ImagesRequesterWindow = 0;

}  // namespace admin
