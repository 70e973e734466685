// Stand-ins for the canvas side of the platform bridge, so that the image and
// drawing parts link on their own. The canvas gadgets' real definitions
// replace these weak ones when they are linked in.
#include "platform/qt_bridge.h"

namespace plat::detail {

__attribute__((weak)) QImage* CanvasBackingImage(int) { return nullptr; }

__attribute__((weak)) void CanvasChanged(int) {}

}  // namespace plat::detail
