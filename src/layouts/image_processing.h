#pragma once
// Picture operations of the picture boxes, the Images window and the report
// drawing: the student's portrait from the school's portraits folder with
// its camera orientation applied, the orientation value of a JPEG file,
// quarter turns, mirroring and flipping by whole pixels, fitting a picture
// into a white box, loading a picture with its transparent black made
// transparent white, and the grey of a colour.
//
// Pictures are the platform's numbered image objects (-1 asks for a new
// number); every picture holds 4 bytes a pixel, of depth 24 (opaque) or 32
// (with alpha). No operation shows a message; failures give 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

// The lower-case name whose portrait file picture 279 holds; empty when none.
extern std::string LastLoadedImageName;

// Loads the portrait file of a name (a student's UPN) from the school's
// portraits folder into picture 279: the name is trimmed and taken in lower
// case, and the first of name.jpg, .jpeg, .png and .bmp (any letter case)
// that is a non-empty file is read, with its Exif orientation applied. Only
// a plain file name is looked up, never a path. 1 when picture 279 holds the
// portrait (also when it was already loaded), else 0.
int LoadImageFile(std::string_view name);

// The Exif orientation value (1 to 8) of a JPEG file in memory, or 0. Never
// reads past the end of the data.
int ReadJpegOrientation(std::string_view bytes);

// Corrects a picture in place (same number) for an orientation code 2 to 8;
// other codes, and a step that fails, leave it as it was.
void ApplyImageOrientation(int code, int picture);

// A new picture turned by a multiple of 90 degrees (positive anticlockwise;
// 0 gives a copy), mirrored left to right, or flipped top to bottom; 0 for a
// missing picture, a depth other than 24 or 32 or another angle.
int RotateImage(int picture, int angle);
int MirrorImagePixels(int picture);
int FlipImagePixels(int picture);

// A copy of a picture's pixels (rows of pitch bytes, 4 bytes a pixel R, G,
// B, A) with the pitch; an empty block and pitch 0 when there is none.
std::vector<std::uint8_t> CopyImagePixels(int picture, int& pitch);
// Copies a block of that layout back into the picture (as many bytes as the
// block holds, at most the picture's).
void CopyPixelsToImage(int picture, const std::vector<std::uint8_t>& block);

// Draws the source scaled into a new opaque white picture of width x height
// under target (-1 for a new number), centred, moved down by yShift. Mode 1
// adds the line a signature stands on, mode 2 (portrait boxes) draws the
// portrait background first; frame adds a grey outline. The new picture's
// number, or 0 when it cannot be made.
int FitImageOnWhite(int source, int target, int width, int height, int mode, int yShift, bool frame);

// Loads a picture file under the number, every fully transparent black
// pixel made transparent white. The number (the new one for -1), 0 on failure.
int LoadImageBlackTransparent(int picture, const std::string& path);

// The grey (RGB, red in the low byte) with the colour's average brightness.
std::int32_t ColourToGrey(std::int32_t colour);

}  // namespace layouts
