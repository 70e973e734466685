#pragma once
#include <string>

namespace plat {

// The toolkit behind this layer, as "Qt <version>".
std::string ToolkitName();

}  // namespace plat
