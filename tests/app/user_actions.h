#pragma once
// What a user does in the signed-in program, through the platform test
// driver, each followed by one pass of the loop over the events it raised:
// clicks, clicks on a list's rows (Ctrl adds to the selection), typing over a
// field's text, and whether a window is on screen.

#include <gtest/gtest.h>

#include <string_view>

#include "mainwindow/main_loop.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/window.h"

namespace mainwindow_test::user {

// One pass of the loop for every event that is waiting.
inline void HandleRaisedEvents() {
  for (const plat::Event& e : plat::test::TakeAllEvents()) mainwindow::DispatchEvent(e);
}

inline void Click(int gadget) {
  ASSERT_TRUE(plat::test::ClickGadget(gadget)) << gadget;
  HandleRaisedEvents();
}

inline void ClickItem(int gadget, int item, bool control = false) {
  ASSERT_TRUE(plat::test::ClickGadgetItem(gadget, item, control)) << gadget << " " << item;
  HandleRaisedEvents();
}

inline void DoubleClickItem(int gadget, int item) {
  ASSERT_TRUE(plat::test::DoubleClickGadgetItem(gadget, item)) << gadget << " " << item;
  HandleRaisedEvents();
}

// Selects the field's text and types over it. An editable combo box may
// complete what was typed from its entries: exact = false then.
inline void TypeOver(int gadget, std::string_view text, bool exact = true) {
  ASSERT_TRUE(plat::test::TypeText(gadget, ""));
  const int window = plat::GadgetWindow(gadget);
  ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kEnd));
  ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kHome, plat::Modifier::kShift));
  ASSERT_TRUE(plat::test::PressKey(window, plat::Key::kBack));
  if (!text.empty()) ASSERT_TRUE(plat::test::TypeText(gadget, text));
  HandleRaisedEvents();
  if (exact) ASSERT_EQ(plat::GetGadgetText(gadget), text);
}

inline bool Shown(int window) { return plat::IsWindow(window) && !plat::IsWindowHidden(window); }

}  // namespace mainwindow_test::user
