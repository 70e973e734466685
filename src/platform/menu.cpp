// Numbered pop-up menus.

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/menu.h"
#include "platform/ui_internal.h"

namespace plat {
namespace detail {
namespace {

// The pointer leads into the menu table, so it must not be used once FreeMenu has erased that
// number.
MenuRecord* FindMenu(int menu) {
  auto& menus = Ui().menus;
  auto it = menus.find(menu);
  return it != menus.end() && it->second.menu != nullptr ? &it->second : nullptr;
}

// Searches depth first and returns the first match, so with duplicate ids the earlier item wins.
// An action that opens a sub-menu is searched through but never matches itself. The isValid check
// matters for id 0, since an action without data would also convert to 0.
QAction* FindItem(QMenu* menu, int item) {
  for (QAction* action : menu->actions()) {
    if (action->menu() != nullptr) {
      if (QAction* found = FindItem(action->menu(), item)) return found;
    } else if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == item) {
      return action;
    }
  }
  return nullptr;
}

QAction* FindItem(int menu, int item) {
  MenuRecord* m = FindMenu(menu);
  return m != nullptr ? FindItem(m->menu, item) : nullptr;
}

// A menu text as Qt takes it: an "&" is shown as written, never taken as
// the mark of a shortcut letter ("Symbols & marks").
QString MenuText(std::string_view text) { return Q(text).replace(QLatin1Char('&'), QStringLiteral("&&")); }

// The build stack holds the root menu at the front and the innermost open sub-menu at the back.
QMenu* BuildingMenu() {
  auto& build = Ui().menuBuild;
  return build.empty() ? nullptr : build.back();
}

}  // namespace

std::string ShownMenuText(const QString& text) { return U(QString(text).replace(QStringLiteral("&&"), QStringLiteral("&"))); }

// For the test driver: triggers an item as the user's choice over `window`.
bool TriggerMenuItem(int menu, int item, int window) {
  MenuRecord* m = FindMenu(menu);
  QAction* action = m != nullptr ? FindItem(m->menu, item) : nullptr;
  if (action == nullptr || !action->isEnabled()) return false;
  // Set before trigger(), which runs the handler from AddMenuItem at once; a negative window keeps
  // the one the menu was last shown over.
  if (window >= 0) m->window = window;
  action->trigger();
  return true;
}

QMenu* MenuOf(int menu) {
  MenuRecord* m = FindMenu(menu);
  return m != nullptr ? m->menu : nullptr;
}

}  // namespace detail

using namespace detail;

int CreatePopupMenu(int menu) {
  auto& ui = Ui();
  menu = ClaimNumber(menu, ui.menus, ui.nextFreeMenu);
  if (menu < 0) return -1;
  FreeMenu(menu);
  auto* qmenu = new QMenu;
  qmenu->setToolTipsVisible(false);
  ui.menus[menu] = MenuRecord{qmenu, -1};
  // Leaves only the new root on the stack, dropping any sub-menu still open from an earlier build.
  ui.menuBuild.assign(1, qmenu);
  return menu;
}

bool IsMenu(int menu) { return FindMenu(menu) != nullptr; }

void FreeMenu(int menu) {
  auto& ui = Ui();
  auto it = ui.menus.find(menu);
  if (it == ui.menus.end()) return;
  QMenu* qmenu = it->second.menu;
  // The stack holds plain pointers, so it is emptied when its root goes; building another menu is
  // not disturbed.
  if (!ui.menuBuild.empty() && ui.menuBuild.front() == qmenu) ui.menuBuild.clear();
  ui.menus.erase(it);
  qmenu->hide();
  qmenu->deleteLater();  // it may be the menu whose item is being handled
}

void AddMenuItem(int item, std::string_view text, int image) {
  QMenu* menu = BuildingMenu();
  if (menu == nullptr) return;
  QAction* action = menu->addAction(SmallIconOf(image), MenuText(text));
  action->setData(item);
  QMenu* root = Ui().menuBuild.front();
  // Captures the root because only root menus are in the table. The window is looked up when the
  // item is chosen, as it changes with each showing; it stays -1 if the menu has been freed.
  QObject::connect(action, &QAction::triggered, [root, item, action](bool checked) {
    // Check marks change only by code: undo the toggle of a chosen item.
    if (action->isCheckable()) action->setChecked(!checked);
    int window = -1;
    for (auto& [number, m] : Ui().menus)
      if (m.menu == root) window = m.window;
    PostMenuEvent(window, item);
  });
}

void AddMenuSeparator() {
  if (QMenu* menu = BuildingMenu()) menu->addSeparator();
}

void OpenSubMenu(std::string_view title, int image) {
  QMenu* menu = BuildingMenu();
  if (menu == nullptr) return;
  QMenu* sub = menu->addMenu(SmallIconOf(image), MenuText(title));
  Ui().menuBuild.push_back(sub);
}

void CloseSubMenu() {
  auto& build = Ui().menuBuild;
  // The root stays on the stack, so a surplus call changes nothing.
  if (build.size() > 1) build.pop_back();
}

void SetMenuItemChecked(int menu, int item, bool checked) {
  if (QAction* action = FindItem(menu, item)) {
    // Even a call with checked false makes the item checkable.
    action->setCheckable(true);
    action->setChecked(checked);
  }
}

bool IsMenuItemChecked(int menu, int item) {
  QAction* action = FindItem(menu, item);
  return action != nullptr && action->isChecked();
}

void DisableMenuItem(int menu, int item, bool disable) {
  if (QAction* action = FindItem(menu, item)) action->setEnabled(!disable);
}

bool IsMenuItemDisabled(int menu, int item) {
  QAction* action = FindItem(menu, item);
  return action != nullptr && !action->isEnabled();
}

void SetMenuItemText(int menu, int item, std::string_view text) {
  if (QAction* action = FindItem(menu, item)) action->setText(MenuText(text));
}

std::string GetMenuItemText(int menu, int item) {
  QAction* action = FindItem(menu, item);
  return action != nullptr ? detail::ShownMenuText(action->text()) : std::string();
}

void ShowPopupMenu(int menu, int window, int x, int y) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return;
  m->window = window;
  // One coordinate equal to kAtPointer is enough: x = -1, y = 200 opens at the pointer.
  const QPoint at = (x == kAtPointer || y == kAtPointer) ? QCursor::pos() : QPoint(x, y);
  m->menu->popup(at);
}

void ShowPopupMenuUnderGadget(int menu, int gadget) {
  QWidget* w = GadgetWidgetOf(gadget);
  if (w == nullptr) return;
  // For a gadget 24 high with its top left at screen (100, 50), this gives (100, 74).
  const QPoint at = w->mapToGlobal(QPoint(0, w->height()));
  ShowPopupMenu(menu, GadgetWindow(gadget), at.x(), at.y());
}

}  // namespace plat
