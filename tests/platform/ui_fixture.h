#pragma once
// A window test starts and ends with no window, no queued event and no
// queued requester answer.

#include <gtest/gtest.h>

#include <vector>

#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/test_driver.h"
#include "platform/window.h"

class UiTest : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override {
    Clean();
    EXPECT_EQ(plat::test::ClearRequesterAnswers(), 0) << "a queued requester answer was not used";
  }

  static void Clean() {
    plat::test::CancelRunLater();
    for (int w : plat::WindowNumbers()) plat::FreeWindow(w);
    plat::test::TakeAllEvents();
    plat::DiscardEvents();
    plat::test::ClearRequesterLog();
    plat::test::ForgetTyping();
  }

  // Every queued event, after the toolkit handled what was pending.
  static std::vector<plat::Event> Events() { return plat::test::TakeAllEvents(); }

  // Only the gadget events (windows that are shown also report activation,
  // size and move).
  static std::vector<plat::Event> GadgetEvents(const std::vector<plat::Event>& events) {
    std::vector<plat::Event> out;
    for (const auto& e : events)
      if (e.kind == plat::EventKind::kGadget) out.push_back(e);
    return out;
  }

  static std::vector<plat::GadgetEventType> GadgetTypes(const std::vector<plat::Event>& events, int gadget) {
    std::vector<plat::GadgetEventType> types;
    for (const auto& e : events)
      if (e.kind == plat::EventKind::kGadget && e.gadget == gadget) types.push_back(e.type);
    return types;
  }
};
