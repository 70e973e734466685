#pragma once
// Values shared by every part of the window layer: special numbers, colours,
// modifier bits and key codes. Plain C++ only.

#include <cstdint>

namespace plat {

// Pass as a window, gadget, menu or status-bar number to get a free number;
// the creating call then returns the number it chose. Free numbers start at
// kFirstFreeNumber, far above every fixed number of the program.
inline constexpr int kAnyNumber = -1;
inline constexpr int kFirstFreeNumber = 100000;

// A coordinate or size that a move/resize call leaves as it is.
inline constexpr int kLeaveUnchanged = INT32_MIN;

// Colours are 0x00BBGGRR integers (red in the low byte). kNoColour resets a
// gadget's colour to the system's.
inline constexpr int kNoColour = -1;
// Which colour of a gadget or item.
enum class ColourKind { kFront, kBack };

constexpr int RgbColour(int r, int g, int b) { return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16); }
constexpr int RedOf(int colour) { return colour & 255; }
constexpr int GreenOf(int colour) { return (colour >> 8) & 255; }
constexpr int BlueOf(int colour) { return (colour >> 16) & 255; }

// Modifier keys, as carried by canvas events, shortcuts and posted toolbar
// menu events.
struct Modifier {
  static constexpr int kShift = 1;
  static constexpr int kAlt = 2;
  static constexpr int kControl = 4;
};

// Mouse buttons held, as carried by canvas events.
struct MouseButton {
  static constexpr int kLeft = 1;
  static constexpr int kRight = 2;
  static constexpr int kMiddle = 4;
};

// Key codes of canvas key events and keyboard shortcuts: the Windows
// virtual-key numbers, which the program's handlers compare with. Letters and
// digits are their upper-case ASCII codes ('A', '7').
struct Key {
  static constexpr int kBack = 8;
  static constexpr int kTab = 9;
  static constexpr int kReturn = 13;
  static constexpr int kShift = 16;
  static constexpr int kControl = 17;
  static constexpr int kAlt = 18;
  static constexpr int kPause = 19;
  static constexpr int kCapsLock = 20;
  static constexpr int kEscape = 27;
  static constexpr int kSpace = 32;
  static constexpr int kPageUp = 33;
  static constexpr int kPageDown = 34;
  static constexpr int kEnd = 35;
  static constexpr int kHome = 36;
  static constexpr int kLeft = 37;
  static constexpr int kUp = 38;
  static constexpr int kRight = 39;
  static constexpr int kDown = 40;
  static constexpr int kInsert = 45;
  static constexpr int kDelete = 46;
  static constexpr int kF1 = 112;
  static constexpr int kF2 = 113;
  static constexpr int kF3 = 114;
  static constexpr int kF4 = 115;
  static constexpr int kF5 = 116;
  static constexpr int kF6 = 117;
  static constexpr int kF7 = 118;
  static constexpr int kF8 = 119;
  static constexpr int kF9 = 120;
  static constexpr int kF10 = 121;
  static constexpr int kF11 = 122;
  static constexpr int kF12 = 123;
  static constexpr int kAdd = 107;       // numeric keypad +
  static constexpr int kSubtract = 109;  // numeric keypad -
};

}  // namespace plat
