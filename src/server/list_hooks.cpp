/*
 * Keeps the single hook table that subsystems fill and readers call.
 */
#include "server/list_hooks.h"

namespace server {

ServerListHooks& ListHooks() {
  static ServerListHooks hooks;
  return hooks;
}

}  // namespace server
