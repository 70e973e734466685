#pragma once
// What a user does in the signed-in program, through the platform test
// driver, each followed by one pass of the loop over the events it raised:
// clicks, clicks on a list's rows (Ctrl adds to the selection), typing over a
// field's text, and whether a window is on screen; and keys pressed on the
// keyboard, one by one or as someone types on while the program works.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "mainwindow/main_loop.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/test_driver.h"
#include "platform/ui_types.h"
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

// A key pressed on the keyboard: it reaches the gadget that has the
// keyboard focus in the active window. Letters (capitals with Shift), digits
// and the space bar. False when no window takes it.
inline bool PressKeyOf(char c) {
  const bool capital = c >= 'A' && c <= 'Z';
  const int key = c == ' ' ? plat::Key::kSpace : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  return plat::test::PressKeyboardKey(key, capital ? plat::Modifier::kShift : 0);
}

// Someone typing on while the program works: the keys of a text pressed on
// the keyboard one every 25 ms, the first at once, from whichever loop then
// waits. The typing stops before a key when `stop` says so (a message has
// come up: what follows is for the message).
class Typist {
 public:
  explicit Typist(std::string text, std::function<bool()> stop = {})
      : text_(std::move(text)), stop_(std::move(stop)) {}
  void Start() { PressNext(); }
  bool Done() const { return stopped_ || pressed_ == text_.size(); }
  // The keys pressed so far, and how many of them reached no window.
  std::string Typed() const { return text_.substr(0, pressed_); }
  int unreached = 0;

 private:
  void PressNext() {
    if (pressed_ == text_.size()) return;
    if (stop_ && stop_()) {
      stopped_ = true;
      return;
    }
    if (!PressKeyOf(text_[pressed_++])) ++unreached;
    plat::test::RunLater(25, [this] { PressNext(); });
  }
  std::string text_;
  std::function<bool()> stop_;
  std::size_t pressed_ = 0;
  bool stopped_ = false;
};

}  // namespace mainwindow_test::user
