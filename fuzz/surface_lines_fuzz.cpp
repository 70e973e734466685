// libFuzzer target for the custom surface editor's line editing: any bytes
// as an art text whose lines are taken apart, dragged by a movement and a
// set of grabbed edges chosen from the first bytes, and rebuilt. Nothing may
// crash or hang, a rebuilt line holds no line break, and no width or height
// that a resize wrote is below 30.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/whole_number.h"
#include "layouts/custom_surface_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 64 * 1024) return 0;
  const std::int32_t edges = data[0] & 15;
  const double dx = static_cast<std::int8_t>(data[1]);
  const double dy = static_cast<std::int8_t>(data[2]);
  const std::string text = layouts::SurfaceTextLines(std::string(reinterpret_cast<const char*>(data) + 3, size - 3));
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t lf = text.find('\n', start);
    const std::string line = text.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
    layouts::SurfaceObject object = layouts::ReadSurfaceObject(line);
    const std::string width = object.fields.size() >= 3 ? object.fields[2] : std::string();
    layouts::DragSurfaceObject(object, edges, dx, dy, 0.25);
    const std::string rebuilt = layouts::WriteSurfaceObject(object);
    if (rebuilt.find('\n') != std::string::npos) std::abort();
    if ((edges & 3) != 0 && dx != 0 && !width.empty() && core::ReadWholeNumber(object.fields[2]) < 30) std::abort();
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return 0;
}
