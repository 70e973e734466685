#pragma once
// Services that exist only on Windows: touch and gesture input, the tablet
// mode, the slate DirectX screen and the on-screen touch keyboard. Here every
// call reports "not available", so their callers build and behave as on a
// computer without them.

#include "platform/colour.h"
#include "platform/draw.h"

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

// Sprites of the slate screen: pictures kept by the screen, drawn into
// through SlateSpriteOutput, zoomed and shown each frame before the buffers
// are flipped. Without a slate screen no sprite can be made, drawing into one
// is refused (StartDrawing fails) and the rest does nothing.
bool CreateSlateSprite(int sprite, int width, int height);  // false: not available
bool IsSlateSprite(int sprite);
void FreeSlateSprite(int sprite);
DrawTarget SlateSpriteOutput(int sprite);
void ZoomSlateSprite(int sprite, int width, int height);
void DisplaySlateSprite(int sprite, int x, int y, bool transparent);
void SetSlateSpriteSmoothing(bool smooth);
void ClearSlateScreen(Colour colour);
void FlipSlateScreen();
int SlateScreenWidth();   // 0 without a slate screen
int SlateScreenHeight();

// The on-screen touch keyboard.
bool OnScreenKeyboardAvailable();
bool ShowOnScreenKeyboard();  // false: not shown

}  // namespace plat
