#pragma once
// The administration windows driven as the user drives them, through the
// test driver, each action followed by one pass of the loop for the events
// it caused. A test fixture takes them in as a base.

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "editor/editor_driving.h"
#include "mainwindow/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace admin_test {

struct Driving {
  // An item of the Admin menu of the main window.
  static void Menu(int item) {
    ASSERT_TRUE(plat::test::ChooseMenuItem(mainwindow::ids::kAdminMenu, item, mainwindow::ids::kMainWindow)) << item;
    mainwindow_test::DispatchWaitingEvents();
  }
  static void Click(int gadget) {
    ASSERT_TRUE(plat::test::ClickGadget(gadget)) << gadget;
    mainwindow_test::DispatchWaitingEvents();
  }
  static void Type(int gadget, std::string_view text) {
    ASSERT_TRUE(plat::test::TypeText(gadget, text)) << gadget;
    mainwindow_test::DispatchWaitingEvents();
  }
  // The user selects the field's text and types over it.
  static void Retype(int field, std::string_view text) {
    ASSERT_TRUE(plat::test::TypeText(field, "")) << field;
    ASSERT_TRUE(plat::test::PressKey(plat::GadgetWindow(field), 'A', plat::Modifier::kControl));
    Type(field, text);
  }
  static void Return(int window) {
    ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kReturn)) << window;
    mainwindow_test::DispatchWaitingEvents();
  }
  static void Choose(int combo, int item) {
    ASSERT_TRUE(plat::test::ClickGadgetItem(combo, item)) << combo;
    mainwindow_test::DispatchWaitingEvents();
  }
  static bool Shown(int window) { return plat::IsWindow(window) && !plat::IsWindowHidden(window); }
  // The item data of a combo's choice, -1 with none.
  static std::int64_t ChosenData(int combo) {
    const int row = plat::GetGadgetState(combo);
    return row < 0 ? -1 : plat::GetGadgetItemData(combo, row);
  }
};

}  // namespace admin_test
