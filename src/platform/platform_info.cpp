/*
 * Reports the Qt version in use at run time, through qVersion.
 */
#include "platform/platform_info.h"

#include <QtGlobal>

namespace plat {

std::string ToolkitName() { return std::string("Qt ") + qVersion(); }

}  // namespace plat
