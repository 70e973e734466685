#pragma once
// Services that exist only on Windows: touch and gesture input, the tablet
// mode, the slate DirectX screen and the on-screen touch keyboard. Here every
// call reports "not available", so their callers build and behave as on a
// computer without them.

namespace plat {

// Touch and gestures.
bool TouchInputAvailable();
bool RegisterTouchWindow(int window);  // false: not available
// Tablet mode of the system.
bool TabletModeActive();

// The slate screen (a full-screen hardware-drawn surface).
bool SlateScreenAvailable();
bool OpenSlateScreen(int window, int width, int height);  // false: not available
void CloseSlateScreen();
bool SlateScreenOpen();

// The on-screen touch keyboard.
bool OnScreenKeyboardAvailable();
bool ShowOnScreenKeyboard();  // false: not shown

}  // namespace plat
