/*
 * Finds, decodes, turns, scales and recolours numbered platform pictures. A portrait load runs
 * from a name check through a folder search and decoding into one fixed picture number, then reads
 * the orientation out of the same bytes and turns that picture in place. The name left in
 * LastLoadedImageName is what lets a repeated request skip all of this, so it has to change
 * together with that picture. Rotating, mirroring and flipping share one helper that makes a new
 * picture and leaves the source alone.
 */
#include "layouts/image_processing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "core/file_util.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "layouts/ids.h"
#include "platform/draw.h"
#include "platform/image.h"

namespace layouts {

std::string LastLoadedImageName;

namespace fs = std::filesystem;

namespace {

// A name that can only stand for a file inside a folder: no separators, no
// drive or stream colon, no control characters, not "." or "..".
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // The cast matters where char is signed: bytes of 128 and above, as in UTF-8 letters, would
    // otherwise be negative and count as control characters.
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
  });
}

// The folder of a setting written with "\" or "/" between its parts.
fs::path FolderOfSetting(std::string_view setting) {
  std::string folder(core::TrimBlanks(setting));
  // Only Windows treats "\" as a separator; elsewhere the whole setting would become one folder
  // name.
  std::replace(folder.begin(), folder.end(), '\\', '/');
  return fs::path(folder);
}

// The order is the order of preference, and an index here is also the index into the result of
// FindPortraitFiles.
constexpr std::array<std::string_view, 4> kPortraitExtensions = {".jpg", ".jpeg", ".png", ".bmp"};

// The non-empty regular files of the folder named name + an extension of
// kPortraitExtensions, by extension; names compared without regard to case
// (portrait files come from Windows computers). One walk of the folder.
std::array<std::optional<fs::path>, kPortraitExtensions.size()> FindPortraitFiles(const fs::path& folder,
                                                                                 const std::string& name) {
  // The name must already be in lower case, since only the file's side is lowered here. A folder
  // that cannot be opened gives an array of empty entries.
  std::array<std::optional<fs::path>, kPortraitExtensions.size()> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = core::ToLowerText(it->path().filename().string());
    for (std::size_t i = 0; i < kPortraitExtensions.size(); ++i) {
      // When two files differ only in letter case, the one the walk meets first is kept.
      if (found[i] || file != name + std::string(kPortraitExtensions[i])) continue;
      std::error_code fileError;
      // The error is tested last because a failed file_size returns the largest value, which would
      // pass the test for a non-empty file.
      if (fs::is_regular_file(it->path(), fileError) && fs::file_size(it->path(), fileError) > 0 && !fileError) {
        found[i] = it->path();
      }
    }
  }
  return found;
}

// A new picture of the picture mirrored (when asked) and turned clockwise by
// quarter turns; 0 for a missing picture or a depth other than 24 or 32.
int TurnedCopy(int picture, int quarterTurns, bool mirror) {
  if (!plat::IsImage(picture)) return 0;
  const int depth = plat::ImageDepth(picture);
  if (depth != 24 && depth != 32) return 0;
  const int made = plat::TurnImage(picture, plat::kNewImage, quarterTurns, mirror);
  return made == plat::kNoImage ? 0 : made;
}

}  // namespace

int LoadImageFile(std::string_view nameIn) {
  const std::string name = core::ToLowerText(core::TrimBlanks(nameIn));
  // A match answers without touching the disk, so a portrait file replaced meanwhile is not read
  // again while this name stands.
  if (!LastLoadedImageName.empty() && LastLoadedImageName == name) return 1;
  // The old portrait goes before the new name is checked, so a failed load cannot leave another
  // person's picture behind a 0 result.
  if (!LastLoadedImageName.empty()) {
    if (plat::IsImage(kPortraitFileImage)) plat::FreeImage(kPortraitFileImage);
    LastLoadedImageName.clear();
  }
  if (name.empty() || core::TrimBlanks(core::SchoolDetails.lportraits).empty()) return 0;
  // The name comes from the school's data: it may only name a file of the
  // portraits folder itself.
  if (!IsPlainFileName(name)) return 0;
  const auto files = FindPortraitFiles(FolderOfSetting(core::SchoolDetails.lportraits), name);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i]) continue;
    const std::string_view extension = kPortraitExtensions[i];
    const std::optional<std::string> bytes = core::ReadWholeFile(*files[i]);
    // A file that cannot be read or decoded ends the search; the remaining extensions are not
    // tried.
    if (!bytes) return 0;
    if (plat::DecodeImage(kPortraitFileImage, *bytes) == plat::kNoImage) return 0;
    // Set only after decoding succeeded. The orientation step below does not affect the result.
    LastLoadedImageName = name;
    if (extension == ".jpg" || extension == ".jpeg") {
      const int orientation = ReadJpegOrientation(*bytes);
      if (orientation != 0) ApplyImageOrientation(orientation, kPortraitFileImage);
    }
    return 1;
  }
  return 0;
}

// Walks the JPEG segments to the first APP1, then searches its Exif data for the orientation
// entry's bytes instead of parsing the directory. The result is the raw byte found, not limited to
// 1 to 8; ApplyImageOrientation ignores other codes.
int ReadJpegOrientation(std::string_view data) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(data[at]); };
  const std::size_t size = data.size();
  if (size < 2 || byte(0) != 0xFF || byte(1) != 0xD8) return 0;
  std::size_t offset = 2;
  std::uint8_t code = 0;
  bool app1 = false;
  while (offset < size && code != 0xDA) {
    if (offset + 2 > size) return 0;
    code = byte(offset + 1);
    offset += 2;
    if (code == 0xE1) {
      app1 = true;
      break;
    }
    // DD takes its two length bytes and two data bytes in one step. D0 to D7 carry no length, so
    // nothing is added for them. Other lengths are big-endian and count their own two bytes: 00 10
    // moves on by 16.
    if (code == 0xDD) {
      offset += 4;
    } else if (code < 0xD0 || code > 0xD7) {
      if (offset + 2 > size) return 0;
      offset += static_cast<std::size_t>(byte(offset)) << 8 | byte(offset + 1);
    }
  }
  // The size test must come first, as size - 14 is unsigned and would wrap. The offset stands at
  // the segment's length field here.
  if (!app1 || size < 14 || offset >= size - 14) return 0;
  if (data.substr(offset + 2, 4) != "Exif") return 0;
  // Skips the two length bytes and the six of "Exif" with its two zeros, to reach the byte order
  // mark.
  const std::size_t header = offset + 8;
  // Both patterns are tag 0x0112, type 3 (a 16-bit number) and count 1, in the two byte orders.
  // The value follows at byte 8, and its low byte is at 8 for "II" but at 9 for "MM".
  static constexpr std::array<std::uint8_t, 8> kIntel = {0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00};
  static constexpr std::array<std::uint8_t, 8> kMotorola = {0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01};
  const std::array<std::uint8_t, 8>* pattern = nullptr;
  std::size_t valueAt = 0;
  if (data.substr(header, 2) == "II") {
    pattern = &kIntel;
    valueAt = 8;
  } else if (data.substr(header, 2) == "MM") {
    pattern = &kMotorola;
    valueAt = 9;
  } else {
    return 0;
  }
  int value = 0;
  // The limit keeps at + 9, the furthest byte read, inside the data. The loop does not stop at a
  // match, so the last one within 1024 positions counts.
  for (std::size_t i = 0, at = header + 4; i < 1024 && at < size - 14; ++i, ++at) {
    if (std::memcmp(data.data() + at, pattern->data(), pattern->size()) == 0) value = byte(at + valueAt);
  }
  return value;
}

void ApplyImageOrientation(int code, int picture) {
  // Each code as a mirroring left to right followed by clockwise quarter turns.
  int quarters = 0;
  bool mirror = false;
  switch (code) {
    case 2: mirror = true; break;
    case 3: quarters = 2; break;
    case 4: mirror = true; quarters = 2; break;
    // Mirroring and then three quarter turns swaps rows and columns: the top left pixel goes to
    // the top right, then back to the top left.
    case 5: mirror = true; quarters = 3; break;
    case 6: quarters = 1; break;
    case 7: mirror = true; quarters = 1; break;
    case 8: quarters = 3; break;
    default: return;
  }
  if (!plat::IsImage(picture)) return;
  const int depth = plat::ImageDepth(picture);
  if (depth != 24 && depth != 32) return;
  plat::TurnImage(picture, picture, quarters, mirror);
}

int RotateImage(int picture, int angle) {
  // 90 gives -1 and 450 also gives -1, while -90 gives 1; the remainder keeps its sign, so
  // TurnImage is passed -3 to 3.
  if (angle % 90 != 0) return 0;
  // Positive angles turn anticlockwise.
  return TurnedCopy(picture, -(angle / 90) % 4, false);
}

int MirrorImagePixels(int picture) { return TurnedCopy(picture, 0, true); }

// Mirroring left to right and then turning by half equals a top to bottom flip: the top left pixel
// goes to the top right, then to the bottom left.
int FlipImagePixels(int picture) { return TurnedCopy(picture, 2, true); }

std::vector<std::uint8_t> CopyImagePixels(int picture, int& pitch) {
  std::vector<std::uint8_t> block = plat::ReadImagePixels(picture);
  pitch = block.empty() ? 0 : plat::ImageWidth(picture) * 4;
  return block;
}

void CopyPixelsToImage(int picture, const std::vector<std::uint8_t>& block) {
  const plat::PixelBuffer buffer = plat::ImagePixels(picture);
  if (buffer.data == nullptr) return;
  // Rows in the block are packed at width x 4 bytes, whereas the picture's own rows lie
  // buffer.pitch apart, so the two offsets are computed separately.
  const std::size_t row = static_cast<std::size_t>(buffer.width) * 4;
  for (int y = 0; y < buffer.height; ++y) {
    const std::size_t from = static_cast<std::size_t>(y) * row;
    if (from >= block.size()) break;
    std::uint8_t* to = buffer.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.pitch);
    // A short block fills part of its last row and leaves the pixels below unchanged.
    const std::size_t count = std::min(row, block.size() - from);
    if (buffer.depth == 32) {
      std::memcpy(to, block.data() + from, count);
      continue;
    }
    // The block is R, G, B, A; an opaque picture keeps B, G, R, A.
    for (std::size_t i = 0; i + 3 < count; i += 4) {
      to[i] = block[from + i + 2];
      to[i + 1] = block[from + i + 1];
      to[i + 2] = block[from + i];
      to[i + 3] = 255;
    }
  }
}

int FitImageOnWhite(int source, int target, int width, int height, int mode, int yShift, bool frame) {
  const int made = plat::CreateImage(target, width, height, 32, plat::kWhite);
  if (made == plat::kNoImage) return 0;
  const int sw = plat::ImageWidth(source);
  const int sh = plat::ImageHeight(source);
  // A missing or empty source still yields the plain white picture, not 0.
  if (!plat::IsImage(source) || sw < 1 || sh < 1) return made;
  // The smaller ratio keeps the proportions and may also enlarge. A 200 x 100 source in a 100 x
  // 100 box gets 0.5, is drawn 100 x 50 and starts at y 25 plus yShift.
  const double scale = std::min(static_cast<double>(width) / sw, static_cast<double>(height) / sh);
  const int drawnWidth = static_cast<int>(std::lround(sw * scale));
  const int drawnHeight = static_cast<int>(std::lround(sh * scale));
  if (!plat::StartDrawing(plat::ImageOutput(made))) return made;
  if (mode == 2 && plat::IsImage(kPortraitBackgroundImage)) {
    plat::DrawImage(kPortraitBackgroundImage, 0, 0, width, height);
  }
  plat::DrawImage(source, (width - drawnWidth) / 2, (height - drawnHeight) / 2 + yShift, drawnWidth, drawnHeight);
  // Drawn after the source so that the line stays visible over it; at height 100 it covers y 55
  // and 56.
  if (mode == 1) plat::Box(0, height * 11 / 20, width, 2, plat::kBlack);
  if (frame) {
    plat::SetDrawMode(plat::kDrawOutlined);
    plat::Box(0, 0, width, height, plat::RGBA(128, 128, 128, 255));
    plat::SetDrawMode(plat::kDrawDefault);
  }
  plat::StopDrawing();
  return made;
}

int LoadImageBlackTransparent(int picture, const std::string& path) {
  if (path.empty()) return 0;
  // A missing or empty file returns before DecodeImage, so a picture already under this number is
  // untouched.
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size < 1) return 0;
  const std::optional<std::string> bytes = core::ReadWholeFile(path);
  if (!bytes) return 0;
  const int made = plat::DecodeImage(picture, *bytes, plat::kLoadTransparentBlackToWhite);
  return made == plat::kNoImage ? 0 : made;
}

std::int32_t ColourToGrey(std::int32_t colour) {
  // The division drops the remainder: pure red, 0x0000FF, gives 85 and so 0x555555. Bits above the
  // three colours are discarded.
  const int g = ((colour & 0xFF) + (colour >> 8 & 0xFF) + (colour >> 16 & 0xFF)) / 3;
  return g | g << 8 | g << 16;
}

}  // namespace layouts
