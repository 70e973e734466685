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

// Names the session bus for the toolkit when the environment names none
// (DBUS_SESSION_BUS_ADDRESS unset or empty): the bus the user's session
// keeps at $XDG_RUNTIME_DIR/bus when there is one, otherwise an address no
// bus answers. Without it the bus library would start a launcher for one, a
// fork of the program taken while its threads run, which can hang before it
// runs anything, and the program's start with it. An address already given
// is kept. The Application calls it when it starts.
void KeepSessionBusFromLaunching();

// True once an Application exists.
bool ApplicationStarted();

// Sets up the toolkit's accessibility bridge now rather than at the first
// text a gadget shows: the bridge connects to the desktop's session bus and
// waits for it (briefly where there is none: see KeepSessionBusFromLaunching). The start-up calls it while the font list is read on a thread
// of its own, which it would otherwise wait for. Nothing without an
// Application or on a platform without accessibility.
void PrepareAccessibility();

// True when the layer runs without a real screen (the offscreen platform of
// the tests): requesters that no test answered then return "cancelled"
// instead of waiting for a user.
bool HeadlessDisplay();

}  // namespace plat
