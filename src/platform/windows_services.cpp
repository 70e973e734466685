// Windows-only services: none of them exists on this platform.

#include "platform/windows_services.h"

namespace plat {

bool TouchInputAvailable() { return false; }
bool RegisterTouchWindow(int) { return false; }
bool TabletModeActive() { return false; }

bool SlateScreenAvailable() { return false; }
bool OpenSlateScreen(int, int, int) { return false; }
void CloseSlateScreen() {}
bool SlateScreenOpen() { return false; }

bool OnScreenKeyboardAvailable() { return false; }
bool ShowOnScreenKeyboard() { return false; }

}  // namespace plat
