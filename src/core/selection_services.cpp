#include "core/selection_services.h"

namespace core {

SelectionServices SelectionHooks;

}  // namespace core
