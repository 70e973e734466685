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

// Sets the allocator's limits for returning freed memory to the system so
// that the large pictures an output run makes and frees on its threads are
// reused rather than given back and faulted in again. The Application calls
// it when it starts.
void KeepFreedMemoryForReuse();

// True once an Application exists.
bool ApplicationStarted();

// Sets up the toolkit's accessibility bridge now rather than at the first
// text a gadget shows: the bridge connects to the desktop's session bus and
// waits for it (for milliseconds where there is none and the system tries to
// start one). The start-up calls it while the font list is read on a thread
// of its own, which it would otherwise wait for. Nothing without an
// Application or on a platform without accessibility.
void PrepareAccessibility();

// True when the layer runs without a real screen (the offscreen platform of
// the tests): requesters that no test answered then return "cancelled"
// instead of waiting for a user.
bool HeadlessDisplay();

}  // namespace plat
