#pragma once
// The toolkit's application object. Create one plat::Application before any
// window, gadget, menu, requester or clipboard call; it lives until the end of
// main(). Tests create it in their main() (with QT_QPA_PLATFORM=offscreen they
// need no display).

namespace plat {

class Application {
 public:
  // argc and argv must outlive the object (pass main's own).
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
};

// Sets the numeric locale back to "C" after the toolkit took the user's
// locale, so printf- and strtod-style number texts always use a decimal point.
// The application objects call it when they start.
void KeepNumbersLocaleFree();

// True once an Application exists.
bool ApplicationStarted();

// True when the layer runs without a real screen (the offscreen platform of
// the tests): requesters that no test answered then return "cancelled"
// instead of waiting for a user.
bool HeadlessDisplay();

}  // namespace plat
