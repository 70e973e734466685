// Stand-ins for the image and font parts of the platform layer, so that the
// window parts link on their own. The real definitions replace these.

#include <QApplication>
#include <QFont>
#include <QImage>

#include "platform/qt_bridge.h"

namespace plat::detail {

__attribute__((weak)) QImage* ImageObject(int) { return nullptr; }

__attribute__((weak)) QFont FontForSlot(int) { return QApplication::font(); }

}  // namespace plat::detail
