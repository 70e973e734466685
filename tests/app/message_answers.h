#pragma once
// Answers each message the program shows with the next queued button (Ok
// when none is queued), once each, and keeps its text: a poller on the test driver's
// timer, from Start() until the test cancels its RunLater actions.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids.h"
#include "kit/message_window.h"
#include "platform/test_driver.h"
#include "startup_fixture.h"

namespace mainwindow_test {

class Messages {
 public:
  void Start() { Poll(); }
  void Answer(int button) { answers_.push_back(button); }
  std::vector<std::string> texts;
  bool Saw(std::string_view part) const {
    for (const std::string& text : texts)
      if (text.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  void Poll() {
    plat::test::RunLater(20, [this] {
      // Each message is answered once, however slowly it closes.
      if (MessageShown() && core::MessageNumberShown() != answered_) {
        answered_ = core::MessageNumberShown();
        texts.push_back(core::MessageTextShown());
        int button = core::ids::kMessageOkButton;
        if (!answers_.empty()) {
          button = answers_.front();
          answers_.pop_front();
        }
        plat::test::ClickGadget(button);
      }
      Poll();
    });
  }
  std::deque<int> answers_;
  std::uint64_t answered_ = 0;
};

}  // namespace mainwindow_test
