// Windows-only services: none of them exists on this platform.

#include "platform/windows_services.h"

namespace plat {

// This answer, the two below it and the keyboard's agree with each other: a caller that skips the
// availability test and goes straight to the request is turned down as well.
bool TouchInputAvailable() { return false; }
bool RegisterTouchWindow(int) { return false; }
bool TabletModeActive() { return false; }

bool SlateScreenAvailable() { return false; }
bool OpenSlateScreen(int, int, int) { return false; }
void CloseSlateScreen() {}
bool SlateScreenOpen() { return false; }

// Creation fails for each number and IsSlateSprite denies each one, so no caller ends up holding a
// sprite to free.
bool CreateSlateSprite(int, int, int) { return false; }
bool IsSlateSprite(int) { return false; }
void FreeSlateSprite(int) {}
DrawTarget SlateSpriteOutput(int) { return DrawTarget{}; }  // kNone: StartDrawing refuses it
void ZoomSlateSprite(int, int, int) {}
void DisplaySlateSprite(int, int, int, bool) {}
void SetSlateSpriteSmoothing(bool) {}
void ClearSlateScreen(Colour) {}
void FlipSlateScreen() {}
int SlateScreenWidth() { return 0; }
int SlateScreenHeight() { return 0; }

bool OnScreenKeyboardAvailable() { return false; }
bool ShowOnScreenKeyboard() { return false; }

}  // namespace plat
