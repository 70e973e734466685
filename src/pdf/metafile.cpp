// Windows metafiles as PDF form drawings: the metafile records are turned
// into path operators in metafile units. Every record is bounds-checked; a
// record too short to hold itself ends the walk.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

// Plays a Windows metafile into PDF path operators. PdfPlayWmf steps through the records and hands
// each to WmfPlayer, which keeps the current pen, brush, fill mode and object table and appends
// operators to one string. Coordinates stay in metafile units; the window's origin and extent go
// into the image record, from which the placement derives its scale. The operators finally replace
// the metafile bytes in the image, so the player must be done with them by then.
constexpr std::uint32_t kPlaceableSignature = 0x9AC6CDD7;

std::uint16_t ReadLittleEndian16(const std::uint8_t* address) {
  return static_cast<std::uint16_t>(address[0] | (address[1] << 8));
}

// The top byte is made unsigned before the shift, so it cannot run into the sign bit of an int.
std::uint32_t ReadLittleEndian32(const std::uint8_t* address) {
  return address[0] | (address[1] << 8) | (address[2] << 16) |
         (static_cast<std::uint32_t>(address[3]) << 24);
}

std::string Int(int value) { return std::to_string(value); }
std::string MetaDec3(double value) { return FormatDecimalPoint(value, 3); }

std::string ColorText(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return MetaDec3(r / 255.0) + " " + MetaDec3(g / 255.0) + " " + MetaDec3(b / 255.0);
}

// The state of one playback. record points into the caller's data and, with parameterCount, is set
// anew before each call of Record.
struct WmfPlayer {
  const std::uint8_t* record = nullptr;
  std::size_t parameterCount = 0;
  std::int32_t originX = 0, originY = 0, extentX = 0, extentY = 0;
  int fillMode = 0;
  bool noPen = false;
  bool noBrush = false;
  std::string dash = "[] 0 d";
  std::vector<PdfWmfObjectSlot> slots;
  std::string ops;

  // Parameter i (from 1) as a signed 16-bit value; callers check the count first.
  int P(std::size_t i) const {
    // A record starts with a 4-byte size and a 2-byte function number, so parameter 1 stands at
    // byte 6 and parameter 2 at byte 8.
    return static_cast<std::int16_t>(ReadLittleEndian16(record + 6 + 2 * (i - 1)));
  }
  bool Has(std::size_t count) const { return parameterCount >= count; }

  // Ends the current path with the operator that fits the pen and brush. The starred operators
  // fill by the even-odd rule, the plain ones by the winding rule. With neither pen nor brush, "n"
  // drops the path, which must still be ended before the next one.
  void Paint() {
    if (noPen && noBrush) {
      ops += "n";
    } else if (noPen) {
      ops += fillMode == 1 ? "f*" : "f";
    } else if (noBrush) {
      ops += "s";
    } else {
      ops += fillMode == 1 ? "b*" : "b";
    }
    ops += '\n';
  }

  // The points of polygon `first`..`first+count-1`, from the last to the first.
  void PointsPath(std::size_t firstParameter, std::size_t count) {
    for (std::size_t i = count; i-- > 0;) {
      const std::size_t p = firstParameter + 2 * i;
      // The last point opens the subpath and the others add lines; the closing line is left to the
      // painting operator.
      ops += Int(P(p)) + " " + Int(P(p + 1)) + (i + 1 == count ? " m\n" : " l\n");
    }
  }

  // Makes a pen or brush current by writing its colour and line settings at once, so they apply to
  // the paths that follow. Numbers beyond the table and freed slots are ignored.
  void SelectObject(std::size_t index) {
    if (index >= slots.size() || slots[index].free) return;
    const PdfWmfObjectSlot& slot = slots[index];
    const float k = Doc().k;
    dash = "[] 0 d";
    if (slot.kind == 'B') {
      // Style 1 is the hollow brush: it writes no colour and makes Paint leave out the fill.
      if (slot.style == 1) {
        noBrush = true;
      } else {
        noBrush = false;
        ops += ColorText(slot.red, slot.green, slot.blue) + " rg\n" + dash + "\n";
      }
    } else if (slot.kind == 'P') {
      noPen = false;
      switch (slot.style) {
        case 1: dash = "[" + MetaDec3(60 * k) + " " + MetaDec3(20 * k) + "] 0 d"; break;
        case 2: dash = "[" + MetaDec3(10 * k) + " " + MetaDec3(10 * k) + "] 0 d"; break;
        case 3:
          dash = "[" + MetaDec3(40 * k) + " " + MetaDec3(20 * k) + " " + MetaDec3(10 * k) + " " +
                 MetaDec3(20 * k) + "] 0 d";
          break;
        case 4:
          dash = "[" + MetaDec3(40 * k) + " " + MetaDec3(20 * k) + " " + MetaDec3(10 * k) + " " +
                 MetaDec3(20 * k) + " " + MetaDec3(10 * k) + " " + MetaDec3(20 * k) + "] 0 d";
          break;
        // Style 5 is the invisible pen, so no colour, width or dash is written for it.
        case 5: noPen = true; break;
        default: break;
      }
      if (!noPen) {
        ops += ColorText(slot.red, slot.green, slot.blue) + " RG\n" +
               FormatDecimalPoint(slot.width * k, 2) + " w\n" + dash + "\n";
      }
    }
  }

  // The angle in degrees of a point about the centre, counter-clockwise as
  // seen on the page (metafile y runs downwards).
  static double PointAngle(double px, double py, double cx, double cy, double rx, double ry) {
    // Dividing by the radii turns the ellipse into a unit circle, so the result is the angle that
    // Arc's cosine and sine expect. A zero radius gives 0 instead of a division by zero.
    const double dx = rx > 0 ? (px - cx) / rx : 0;
    const double dy = ry > 0 ? -(py - cy) / ry : 0;
    if (PdfPointDistance(0, 0, dx, dy) == 0) return 0;
    const double angle = PdfVectorAngle(1, 0, dx, dy);
    // PdfVectorAngle gives 0 to 180 without a direction, so points below the centre take the other
    // half: the lowest point measures 90 and becomes 270.
    return dy < 0 ? 360 - angle : angle;
  }

  // Draws an elliptical arc counter-clockwise from start to end as Bézier curves. The start and
  // end points give directions from the centre and need not lie on the ellipse.
  void Arc() {
    // Metafile parameters are stored in reverse, the last argument of the drawing call first and y
    // before x.
    const double endY = P(1), endX = P(2), startY = P(3), startX = P(4);
    const double bottom = P(5), right = P(6), top = P(7), left = P(8);
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double rx = std::abs(right - left) / 2, ry = std::abs(bottom - top) / 2;
    const double start = PointAngle(startX, startY, cx, cy, rx, ry);
    double end = PointAngle(endX, endY, cx, cy, rx, ry);
    // Keeps the sweep above zero: from 270 to 90 the end becomes 450 and the sweep 180. Equal
    // angles give the full ellipse.
    if (end <= start) end += 360;
    const double sweep = end - start;
    // Four segments keep each one at 90 degrees or less, even for a full turn, where a single
    // Bézier curve follows the ellipse closely.
    const int segments = sweep >= 90 ? 4 : 1;
    const double phi = sweep / segments * std::numbers::pi / 180;
    // The length of the control arms relative to the radius, about 0.5523 for a quarter turn. phi
    // is above zero here, so the sine is too.
    const double t = 4.0 / 3.0 * (1 - std::cos(phi / 2)) / std::sin(phi / 2);
    auto X = [&](double a) { return cx + rx * std::cos(a); };
    auto Y = [&](double a) { return cy - ry * std::sin(a); };
    double a0 = start * std::numbers::pi / 180;
    ops += MetaDec3(X(a0)) + " " + MetaDec3(Y(a0)) + " m\n";
    for (int i = 0; i < segments; ++i) {
      const double a1 = a0 + phi;
      // The control points lie on the tangents: forward from the segment's start, backward from
      // its end.
      ops += MetaDec3(X(a0) - t * rx * std::sin(a0)) + " " + MetaDec3(Y(a0) - t * ry * std::cos(a0)) +
             " " + MetaDec3(X(a1) + t * rx * std::sin(a1)) + " " +
             MetaDec3(Y(a1) + t * ry * std::cos(a1)) + " " + MetaDec3(X(a1)) + " " + MetaDec3(Y(a1)) +
             " c\n";
      a0 = a1;
    }
    ops += "S\n";
  }

  // Carries out one record. Each case checks the parameter count before reading, so a short record
  // is skipped or leaves defaults; unknown functions are ignored.
  void Record(std::uint16_t function) {
    switch (function) {
      case 0x020B:  // set window origin
        // The origin and extent count only until the first operator is written, since one scale is
        // applied to the whole drawing. Selecting a pen or brush can write operators as well.
        if (Has(2) && ops.empty()) originY = P(1), originX = P(2);
        break;
      case 0x020C:  // set window extent
        if (Has(2) && ops.empty()) extentY = P(1), extentX = P(2);
        break;
      case 0x02FC: {  // create brush
        // The slot is taken even if the record is too short, because metafiles number their
        // objects by order of creation and later numbers would shift otherwise.
        PdfWmfObjectSlot& slot = slots[PdfReuseOrAddSlot(slots)];
        slot.kind = 'B';
        if (Has(4)) {
          slot.style = P(1);
          // The colour fills parameters 2 and 3, so its bytes are read directly from 8 to 11; in a
          // pen record, the width's two words push it to 12.
          slot.red = record[8], slot.green = record[9], slot.blue = record[10];
          slot.extra = record[11];
          slot.hatch = static_cast<std::uint16_t>(P(4));
        }
        break;
      }
      case 0x02FA: {  // create pen
        PdfWmfObjectSlot& slot = slots[PdfReuseOrAddSlot(slots)];
        slot.kind = 'P';
        if (Has(5)) {
          slot.style = P(1);
          slot.width = P(2) / (20 * Doc().k);
          slot.red = record[12], slot.green = record[13], slot.blue = record[14];
          slot.extra = record[15];
        }
        break;
      }
      case 0x06FE: case 0x02FD: case 0x00F8: case 0x02FB:
      case 0x00F7: case 0x01F9: case 0x06FF: case 0x0142:
        // Objects that draw nothing here still take a slot, so the numbers of later pens and
        // brushes stay right.
        slots[PdfReuseOrAddSlot(slots)].kind = 'D';
        break;
      case 0x0106:  // set fill mode
        if (Has(1)) fillMode = P(1);
        break;
      case 0x01F0:  // delete object
        if (Has(1)) {
          const auto index = static_cast<std::uint16_t>(P(1));
          // The freed slot stays in the table, so the others keep their numbers and the next
          // object created can take its place.
          if (index < slots.size()) slots[index] = PdfWmfObjectSlot{.free = 1};
        }
        break;
      case 0x012D:  // select object
        if (Has(1)) SelectObject(static_cast<std::uint16_t>(P(1)));
        break;
      case 0x0214:  // move to
        if (Has(2)) ops += Int(P(2)) + " " + Int(P(1)) + " m\n";
        break;
      case 0x0213:  // line to
        if (Has(2)) {
          ops += Int(P(2)) + " " + Int(P(1)) + " l\n";
          Paint();
        }
        break;
      case 0x0324:    // polygon
      case 0x0325: {  // polyline
        if (!Has(1)) break;
        const auto count = static_cast<std::uint16_t>(P(1));
        // One parameter for the count and two for each point must be present before PointsPath
        // reads them.
        if (count == 0 || !Has(1 + 2 * static_cast<std::size_t>(count))) break;
        PointsPath(2, count);
        if (function == 0x0324) {
          Paint();
        } else {
          // A polyline is open: stroked without closing it.
          ops += noPen ? "n\n" : "S\n";
        }
        break;
      }
      case 0x0538: {  // poly-polygon
        if (!Has(1)) break;
        const auto polygons = static_cast<std::uint16_t>(P(1));
        // The point counts must be present before they are added up, and the sum is checked again
        // before any point is read.
        if (polygons == 0 || !Has(1 + static_cast<std::size_t>(polygons))) break;
        std::size_t points = 0;
        for (std::size_t i = 0; i < polygons; ++i) points += static_cast<std::uint16_t>(P(2 + i));
        if (!Has(1 + polygons + 2 * points)) break;
        // The points follow the list of counts. For polygons of 3 and 4 points, 17 parameters are
        // needed; the first polygon starts at parameter 4 and the second at 10.
        std::size_t next = 2 + polygons;
        for (std::size_t i = 0; i < polygons; ++i) {
          const auto count = static_cast<std::uint16_t>(P(2 + i));
          PointsPath(next, count);
          next += 2 * static_cast<std::size_t>(count);
        }
        // All polygons are painted as one path, so under the even-odd rule an inner one cuts a
        // hole.
        Paint();
        break;
      }
      case 0x041B:  // rectangle
        if (Has(4)) {
          const int bottom = P(1), right = P(2), top = P(3), left = P(4);
          ops += Int(left) + " " + Int(top) + " " + Int(right - left) + " " + Int(bottom - top) +
                 " re\n";
          Paint();
        }
        break;
      case 0x0817:  // arc
        if (Has(8)) Arc();
        break;
      default:
        break;
    }
  }
};

}  // namespace

// Hands out the lowest free slot, as Windows does when a metafile is played, and adds one when
// none is free. A reused slot is reset first. Adding may move the table, so earlier references to
// slots must not be kept across the call.
std::size_t PdfReuseOrAddSlot(std::vector<PdfWmfObjectSlot>& slots) {
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].free) {
      slots[i] = PdfWmfObjectSlot{};
      return i;
    }
  }
  slots.emplace_back();
  return slots.size() - 1;
}

double PdfPointDistance(double x1, double y1, double x2, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

// Returns the unsigned angle between two vectors in degrees, 0 to 180, and 0 if either has no
// length.
double PdfVectorAngle(double x1, double y1, double x2, double y2) {
  const double lengths = std::hypot(x1, y1) * std::hypot(x2, y2);
  if (lengths == 0) return 0;
  // Rounding can push the quotient just past 1, for which acos would give NaN.
  const double cosine = std::clamp((x1 * x2 + y1 * y2) / lengths, -1.0, 1.0);
  return std::acos(cosine) * 180 / std::numbers::pi;
}

// Replaces the metafile in image.data with its drawing operators and fills in origin and size.
// Returns false without setting an error of its own when nothing was drawn or the extent is zero;
// PdfLoadImage reports it.
bool PdfPlayWmf(PdfImageRecord& image) {
  const std::uint8_t* d = image.data.memory;
  const std::size_t size = image.data.used;
  const bool placeable = size >= 22 && ReadLittleEndian32(d) == kPlaceableSignature;
  WmfPlayer player;
  // The standard header is 18 bytes long; a placeable file has 22 more in front of it.
  std::size_t pos = placeable ? 40 : 18;
  while (pos + 6 <= size) {
    const std::uint32_t words = ReadLittleEndian32(d + pos);
    const std::uint16_t function = ReadLittleEndian16(d + pos + 4);
    // Function 0 marks the end. The size counts 16-bit words, including the three of the record's
    // own header, so a smaller one is broken and might never advance pos. The last test keeps the
    // record inside the data.
    if (function == 0 || words < 3 || words > (size - pos) / 2) break;
    player.record = d + pos;
    // A record of 7 words has 14 bytes, which leaves 4 parameters after the 6-byte header.
    player.parameterCount = (words * 2 - 6) / 2;
    player.Record(function);
    pos += static_cast<std::size_t>(words) * 2;
  }
  if (player.ops.empty()) return false;
  if ((player.extentX == 0 || player.extentY == 0) && placeable) {
    // No window extent: the placeable header's bounding box stands in.
    const int left = static_cast<std::int16_t>(ReadLittleEndian16(d + 6));
    const int top = static_cast<std::int16_t>(ReadLittleEndian16(d + 8));
    const int right = static_cast<std::int16_t>(ReadLittleEndian16(d + 10));
    const int bottom = static_cast<std::int16_t>(ReadLittleEndian16(d + 12));
    // Origin and extent are replaced together, even if just one side of the extent was missing, so
    // both describe the same box.
    player.originX = left, player.originY = top;
    player.extentX = right - left, player.extentY = bottom - top;
  }
  // The placement divides by the extent.
  if (player.extentX == 0 || player.extentY == 0) return false;
  PdfByteBuffer operators;
  if (!PdfWriteEncodedText(operators, player.ops, PdfTextEncoding::kAnsi)) return false;
  image.data = std::move(operators);
  image.originX = player.originX;
  image.originY = player.originY;
  // May be negative when the metafile's axis runs the other way; the placement's scale then takes
  // the opposite sign.
  image.width = player.extentX;
  image.height = player.extentY;
  return true;
}

}  // namespace pdf
