/*
 * Keeps one registry of callbacks for menu ids, gadgets and window sizes, which the setters fill
 * and the lookups read. Menu handlers are stored by range under the first id, and the lookup
 * depends on those ranges staying disjoint. Lookups return pointers into the registry, so a
 * pointer must not be kept across a call that replaces or clears its handler.
 */
#include "kit/loop_handlers.h"

#include <map>
#include <utility>

namespace mainwindow {

namespace {

struct Handlers {
  std::map<int, std::pair<int, LoopHandler>> menus;  // first id -> (last id, handler)
  std::map<int, LoopHandler> gadgets;
  std::map<int, LoopHandler> sizes;
  LoopHandler defaultGadget;
};

Handlers& LoopHandlers() {
  static Handlers handlers;
  return handlers;
}

}  // namespace

void SetMenuHandler(int first, int last, LoopHandler handler) {
  auto& menus = LoopHandlers().menus;
  // Ranges never overlap: a new range replaces every range it touches.
  for (auto it = menus.begin(); it != menus.end();) {
    // With 10 to 20 stored, setting 15 to 30 erases the whole old range, so ids 10 to 14 lose
    // their handler too.
    if (it->first <= last && it->second.first >= first) it = menus.erase(it);
    else ++it;
  }
  menus[first] = {last, std::move(handler)};
}

void SetGadgetHandler(int gadget, LoopHandler handler) { LoopHandlers().gadgets[gadget] = std::move(handler); }
void SetDefaultGadgetHandler(LoopHandler handler) { LoopHandlers().defaultGadget = std::move(handler); }
bool DefaultGadgetHandlerSet() { return bool(LoopHandlers().defaultGadget); }
void SetWindowSizeHandler(int window, LoopHandler handler) { LoopHandlers().sizes[window] = std::move(handler); }
void ClearLoopHandlers() { LoopHandlers() = Handlers{}; }

const LoopHandler* MenuHandlerOf(int menu) {
  auto& menus = LoopHandlers().menus;
  // Finds the last range starting at or before the id: with 10-20 and 30-40, id 25 steps back to
  // 10-20 and fails the end check.
  auto it = menus.upper_bound(menu);
  if (it == menus.begin()) return nullptr;
  --it;
  if (menu > it->second.first || !it->second.second) return nullptr;
  return &it->second.second;
}

const LoopHandler* GadgetHandlerOf(int gadget) {
  const auto& gadgets = LoopHandlers().gadgets;
  if (auto it = gadgets.find(gadget); it != gadgets.end()) return &it->second;
  return &LoopHandlers().defaultGadget;
}

const LoopHandler* WindowSizeHandlerOf(int window) {
  const auto& sizes = LoopHandlers().sizes;
  auto it = sizes.find(window);
  return it != sizes.end() && it->second ? &it->second : nullptr;
}

}  // namespace mainwindow
