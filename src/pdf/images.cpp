// Image objects of the PDF writer: the image list, the reading of JPEG, PNG
// and JPEG 2000 headers, placement on the page, and the image objects
// written at close. Every read of the image bytes is bounds-checked; an image
// that cannot be read is an error and is left out of the document.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>

#include "pdf/writer_state.h"

namespace pdf {

namespace {

// Loads images, places them on pages and writes them out as PDF objects. PdfImage looks the name
// up in the document's list and loads the image on first use; PdfLoadImage picks a parser by the
// leading bytes, and the parser fills in size, colour space and filter. PlaceImage then writes a
// drawing operator that refers to the image by its index. PdfPutImages runs once all images are
// placed, gives each its object number and frees its bytes, so the list can be written once.
std::uint16_t ReadBigEndian16(const std::uint8_t* address) {
  return static_cast<std::uint16_t>((address[0] << 8) | address[1]);
}

// Fills image.data with the whole file called image.name. An empty file counts as one that cannot
// be opened, and a short read is an error.
bool ReadImageFile(PdfImageRecord& image) {
  // Opening at the end lets tellg give the length; the position must go back to 0 before reading.
  std::ifstream file(image.name, std::ios::binary | std::ios::ate);
  if (!file) {
    PdfSetError(kPdfImageOpen);
    return false;
  }
  const std::streamoff length = file.tellg();
  if (length <= 0) {
    PdfSetError(kPdfImageOpen);
    return false;
  }
  // The length is tested against the limit before it is used for an allocation.
  if (static_cast<std::uint64_t>(length) > gPdfBufferLimit ||
      !PdfAllocBuffer(image.data, static_cast<std::size_t>(length))) {
    PdfSetError(kPdfOutOfMemory);
    return false;
  }
  file.seekg(0);
  file.read(reinterpret_cast<char*>(image.data.memory), length);
  image.data.used = static_cast<std::size_t>(file.gcount());
  if (image.data.used != static_cast<std::size_t>(length)) {
    PdfSetError(kPdfImageRead);
    return false;
  }
  return true;
}

// Takes a bare codestream, not one wrapped in a JP2 container. The two opening markers fill bytes
// 0 to 3, the segment's length and capability fields bytes 4 to 7, so width stands at 8 and height
// at 12; sixteen bytes cover all that is read.
bool LoadJpeg2000(PdfImageRecord& image) {
  const std::uint8_t* d = image.data.memory;
  if (image.data.used < 16) {
    PdfSetError(kPdfNotJpegOrPng);
    return false;
  }
  image.filter = "JPXDecode";
  image.bitsPerComponent = 8;
  const std::uint32_t width = ReadBigEndian32(d + 8);
  const std::uint32_t height = ReadBigEndian32(d + 12);
  // The record holds signed 32-bit sizes, and placement divides by them, so zero and values above
  // 0x7FFFFFFF are refused.
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
    PdfSetError(kPdfNotJpegOrPng);
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.colorSpace = "DeviceRGB";
  return true;
}

std::string ImageNum(double value) { return FormatDecimalPoint(value, 2); }

}  // namespace

std::uint32_t ReadBigEndian32(const std::uint8_t* address) {
  return (static_cast<std::uint32_t>(address[0]) << 24) |
         (static_cast<std::uint32_t>(address[1]) << 16) |
         (static_cast<std::uint32_t>(address[2]) << 8) | address[3];
}

// Walks the segments until a frame header gives size and colour space. The data itself stays as it
// is, since DCTDecode takes the complete JPEG file.
bool PdfParseJpegHeader(PdfImageRecord& image) {
  const std::uint8_t* d = image.data.memory;
  const std::size_t size = image.data.used;
  std::size_t pos = 0;
  while (pos + 1 < size) {
    const std::uint16_t marker = ReadBigEndian16(d + pos);
    if (marker == 0xFFD8) {
      pos += 2;
    } else if (marker >= 0xFFC0 && marker <= 0xFFC2) {
      // Within a frame header the marker and length take four bytes, then come the sample size at
      // 4, height at 5, width at 7 and component count at 9, the last byte read.
      if (pos + 9 >= size) break;
      const int bits = d[pos + 4];
      const int height = ReadBigEndian16(d + pos + 5);
      const int width = ReadBigEndian16(d + pos + 7);
      const int components = d[pos + 9];
      // A frame the PDF reader cannot show (no size, an odd component count,
      // samples other than 8 bits) is refused like a missing one.
      if (bits != 8 || height == 0 || width == 0 ||
          (components != 1 && components != 3 && components != 4)) {
        break;
      }
      image.bitsPerComponent = bits;
      image.height = height;
      image.width = width;
      image.colorSpace = components == 1 ? "DeviceGray" : components == 3 ? "DeviceRGB" : "DeviceCMYK";
      return true;
    } else if ((marker >= 0xFFC3 && marker <= 0xFFCF) || marker == 0xFFDA || marker == 0xFFDB ||
               (marker >= 0xFFE0 && marker <= 0xFFEF) || marker == 0xFFFE) {
      pos += 2;
      if (pos + 1 >= size) break;
      // The length counts its own two bytes, so adding it at the length field lands on the next
      // marker. With FF E0 00 10 at 2, pos goes to 4 and then to 20.
      pos += ReadBigEndian16(d + pos);
    } else if (marker == 0xFFD9) {
      break;
    } else {
      // Not a known marker: moves one byte and tries again, which also gets past padding bytes
      // before a marker.
      pos += 1;
    }
  }
  PdfSetError(kPdfJpegUnsupported);
  return false;
}

// Reduces a PNG file to what a PDF image needs: the joined IDAT data, the palette and the decoding
// parameters. The pixels are not unpacked, so kinds that would need conversion, such as 16-bit,
// interlaced or alpha images, are refused with their own error.
bool PdfParsePng(PdfImageRecord& image) {
  const std::uint8_t* d = image.data.memory;
  const std::size_t size = image.data.used;
  // The signature takes 8 bytes and the IHDR chunk 25: length, type, 13 data bytes and checksum.
  // That makes 33, so all header reads below stay inside the data.
  if (size < 33 || ReadBigEndian32(d + 8) != 13) {
    PdfSetError(kPdfBadPng);
    return false;
  }
  const std::uint32_t width = ReadBigEndian32(d + 16);
  const std::uint32_t height = ReadBigEndian32(d + 20);
  const int depth = d[24];
  const int colorType = d[25];
  if (depth > 8) {
    PdfSetError(kPdfPng16Bit);
    return false;
  }
  int colors = 0;
  switch (colorType) {
    case 0: image.colorSpace = "DeviceGray", colors = 1; break;
    case 2: image.colorSpace = "DeviceRGB", colors = 3; break;
    case 3: image.colorSpace = "Indexed", colors = 1; break;
    default: PdfSetError(kPdfPngAlpha); return false;
  }
  if (d[26] != 0) {
    PdfSetError(kPdfPngCompression);
    return false;
  }
  if (d[27] != 0) {
    PdfSetError(kPdfPngFilter);
    return false;
  }
  if (d[28] != 0) {
    PdfSetError(kPdfPngInterlaced);
    return false;
  }
  // RGB is accepted with 8 bits per sample; grey and palette images may also pack 1, 2 or 4 bits.
  const bool depthValid = colorType == 2 ? depth == 8
                                         : (depth == 1 || depth == 2 || depth == 4 || depth == 8);
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || !depthValid) {
    PdfSetError(kPdfBadPng);
    return false;
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  image.bitsPerComponent = depth;
  // PNG rows each start with a filter byte, and the IDAT data keeps them. Predictor 15 tells the
  // reader to undo those filters, for which it needs the colours, depth and row width given here.
  image.decodeParms = "/DecodeParms <</Predictor 15 /Colors " + std::to_string(colors) +
                      " /BitsPerComponent " + std::to_string(depth) + " /Columns " +
                      std::to_string(width) + ">>";

  PdfByteBuffer imageData;
  // The first chunk after the signature and IHDR.
  std::size_t pos = 33;
  while (pos + 8 <= size) {
    const std::uint32_t length = ReadBigEndian32(d + pos);
    const std::uint8_t* type = d + pos + 4;
    // The loop has made sure that pos + 8 fits, so the subtractions cannot wrap. Comparing the
    // length with the rest, instead of adding it to pos, keeps a huge length from overflowing.
    if (length > size - pos - 8 || size - pos - 8 - length < 4) {
      // A chunk that runs past the end of the file: the file is cut short.
      PdfSetError(kPdfBadPng);
      return false;
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    const std::span<const std::uint8_t> chunk(d + pos + 8, length);
    if (std::memcmp(type, "PLTE", 4) == 0) {
      if (!PdfBufferAppend(image.palette, chunk)) return false;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // An image may be split over several IDAT chunks; together, in file order, they form one
      // compressed stream.
      if (!PdfBufferAppend(imageData, chunk)) return false;
    }
    // Length, type and checksum add 12 bytes to the chunk's data.
    pos += 12 + static_cast<std::size_t>(length);
  }
  if (image.colorSpace == "Indexed" && image.palette.used == 0) {
    image.palette.Release();
    PdfSetError(kPdfPngNoPalette);
    return false;
  }
  // A palette holds three bytes per colour and at most 256 colours, hence 768 bytes.
  if (imageData.used == 0 || image.palette.used % 3 != 0 || image.palette.used > 768) {
    PdfSetError(kPdfBadPng);
    return false;
  }
  // An RGB file may carry a suggested palette, which has no use here.
  if (image.colorSpace != "Indexed") image.palette.Release();
  // Replaces the file bytes with the compressed pixels. It has to come last, because d and the
  // chunk spans point into the old bytes.
  image.data = std::move(imageData);
  return true;
}

// Gets the bytes from one of three places, in this order: data already in the record, the file
// called image.name when no memory was given, or a copy of the caller's memory. The first bytes
// then choose the parser, whatever the name's extension says. On failure both buffers are
// released.
bool PdfLoadImage(PdfImageRecord& image) {
  bool ok = false;
  if (image.data.used > 0) {
    ok = true;  // bytes taken over from the caller
  } else if (image.sourceMemory == nullptr) {
    ok = ReadImageFile(image);
  } else if (image.sourceSize == 0) {
    PdfSetError(kPdfImageOpen);
  } else {
    ok = PdfBufferAppend(image.data, std::span(image.sourceMemory, image.sourceSize));
  }
  if (ok) {
    const std::uint8_t* d = image.data.memory;
    const std::size_t size = image.data.used;
    auto startsWith = [&](std::initializer_list<std::uint8_t> bytes) {
      // The size test comes first, so short data is never compared past its end.
      return size >= bytes.size() && std::equal(bytes.begin(), bytes.end(), d);
    };
    if (startsWith({0xFF, 0x4F, 0xFF, 0x51})) {
      ok = LoadJpeg2000(image);
    } else if (startsWith({0xFF, 0xD8, 0xFF, 0xE0})) {
      image.filter = "DCTDecode";
      ok = PdfParseJpegHeader(image);
      if (!ok) PdfSetError(kPdfNotJpeg);
    } else if (startsWith({0x89, 0x50, 0x4E, 0x47})) {
      // The first chunk's type follows the 8-byte signature and the 4-byte length, so it stands at
      // 12.
      if (size >= 16 && std::memcmp(d + 12, "IHDR", 4) == 0) {
        image.filter = "FlateDecode";
        ok = PdfParsePng(image);
      } else {
        PdfSetError(kPdfBadPng);
        ok = false;
      }
    } else if (startsWith({0xD7, 0xCD, 0xC6, 0x9A})) {
      image.filter = "WMF";
      ok = PdfPlayWmf(image);
      if (!ok) PdfSetError(kPdfMetafile);
    } else {
      PdfSetError(kPdfNotJpegOrPng);
      ok = false;
    }
  }
  if (!ok) {
    image.data.Release();
    image.palette.Release();
  }
  return ok;
}

namespace {

PdfImageRecord* FindImage(std::string_view name) {
  PdfDocumentState& doc = Doc();
  const auto found = doc.imagesByName.find(name);
  return found == doc.imagesByName.end() ? nullptr : &doc.images[found->second];
}

// Reads a new image into the list. A failed image is not kept, so nothing in
// the file refers to it.
PdfImageRecord* AddImage(PdfImageRecord&& record) {
  PdfDocumentState& doc = Doc();
  // The index starts at 1 and becomes part of the name used in page content, such as /I1, while
  // imagesByName keeps the position from 0.
  record.index = static_cast<std::int32_t>(doc.images.size()) + 1;
  if (!PdfLoadImage(record)) return nullptr;
  record.sourceMemory = nullptr;  // the caller may free its memory now
  record.sourceSize = 0;
  // Must run before push_back: the size is then still the position the record is about to take.
  doc.imagesByName.emplace(record.name, doc.images.size());
  doc.images.push_back(std::move(record));
  return &doc.images.back();
}

bool PlaceImage(const PdfImageRecord* image, float x, float y, float w, float h, int link);

}  // namespace

// Draws an image from memory or, when memory is null, from the file called name. The name is the
// key: once it is in the list, the given memory is not looked at and the loaded image is drawn
// again. A name that failed to load is tried anew on the next call.
bool PdfImage(std::string_view name, const std::uint8_t* memory, std::size_t size, float x,
              float y, float w, float h, int link) {
  PdfImageRecord* image = FindImage(name);
  if (image == nullptr) {
    PdfImageRecord record;
    record.name = std::string(name);
    record.sourceMemory = memory;
    record.sourceSize = size;
    image = AddImage(std::move(record));
  }
  return PlaceImage(image, x, y, w, h, link);
}

// Takes over the caller's bytes instead of copying them. If the name is already known, the vector
// is left as it was.
bool PdfImage(std::string_view name, std::vector<std::uint8_t>&& bytes, float x, float y, float w,
              float h, int link) {
  PdfImageRecord* image = FindImage(name);
  if (image == nullptr) {
    // An empty record without source memory would make PdfLoadImage read a file of that name, so
    // empty input is stopped here.
    if (bytes.empty()) {
      PdfSetError(kPdfImageOpen);
      return false;
    }
    PdfImageRecord record;
    record.name = std::string(name);
    PdfAdoptBuffer(record.data, std::move(bytes));
    image = AddImage(std::move(record));
  }
  return PlaceImage(image, x, y, w, h, link);
}

namespace {

// Writes the drawing operator for an image of size w by h with its upper left corner at x, y in
// user units. If one of w and h is zero, it follows from the other by the image's proportions. A
// null image, from a failed load, draws nothing and returns false.
bool PlaceImage(const PdfImageRecord* image, float x, float y, float w, float h, int link) {
  if (image == nullptr) return false;
  PdfDocumentState& doc = Doc();

  const double width = image->width;
  const double height = image->height;
  if (image->filter == "WMF") {
    if (w == 0 && h == 0) {
      // Twenty metafile units make one point: with width 2880 and k = 2, w is 72 and the scale
      // below is 72 * 2 / 2880 = 0.05. Extents may be negative, so the size takes the absolute
      // value.
      w = static_cast<float>(std::abs(width / (20 * doc.k)));
      h = static_cast<float>(std::abs(height / (20 * doc.k)));
    } else if (w == 0) {
      w = static_cast<float>(std::abs(h * width / height));
    } else if (h == 0) {
      h = static_cast<float>(std::abs(w * height / width));
    }
    // A form is drawn in its own units, so the scale is the wanted size divided by the extent,
    // which PdfPlayWmf guarantees is not zero. These factors are small and need six decimals.
    const double sx = w * doc.k / width;
    // Negative because metafile y runs down and PDF y runs up. The offsets below subtract the
    // scaled origin, so the window's origin lands on x, y.
    const double sy = -h * doc.k / height;
    PdfOutLine("q " + FormatDecimalPoint(sx, 6) + " 0 0 " + FormatDecimalPoint(sy, 6) + " " +
               FormatDecimalPoint(x * doc.k - sx * image->originX, 6) + " " +
               FormatDecimalPoint((doc.h - y) * doc.k - sy * image->originY, 6) + " cm /FO" +
               std::to_string(image->index) + " Do Q");
  } else {
    if (w == 0 && h == 0) {
      // Without a size, one pixel becomes one point.
      w = static_cast<float>(width / doc.k);
      h = static_cast<float>(height / doc.k);
    } else if (w == 0) {
      w = static_cast<float>(h * width / height);
    } else if (h == 0) {
      h = static_cast<float>(w * height / width);
    }
    // An image fills a unit square, so the matrix holds its size in points and its lower left
    // corner. With page height 800, y = 100, h = 50 and k = 1, that corner is at 650.
    PdfOutLine("q " + ImageNum(w * doc.k) + " 0 0 " + ImageNum(h * doc.k) + " " + ImageNum(x * doc.k) + " " +
               ImageNum((doc.h - (y + h)) * doc.k) + " cm /I" + std::to_string(image->index) +
               " Do Q");
  }
  // Comes after the size is settled, so the link covers the area actually drawn.
  if (link > 0) PdfLinkArea(x, y, w, h, link);
  return true;
}

}  // namespace

// Writes one object per image, plus a palette object after each indexed one, and stores the object
// number in the record.
void PdfPutImages() {
  PdfDocumentState& doc = Doc();
  for (PdfImageRecord& image : doc.images) {
    // Every image in the list was read successfully; only running out of
    // memory (which stops the save) ends the pass.
    if (PdfGetErrorState() == kPdfOutOfMemory) break;
    PdfNewObject();
    image.object = doc.n;
    PdfOutLine("<</Type /XObject");
    if (image.filter == "WMF") {
      PdfOutLine("/Subtype /Form");
      // The box uses the metafile's own units, the same ones the path operators are written in.
      PdfOutLine("/BBox [" + std::to_string(image.originX) + " " + std::to_string(image.originY) +
                 " " + std::to_string(image.originX + image.width) + " " +
                 std::to_string(image.originY + image.height) + "]");
      // The filter is named only when the callback reports success. It may change the buffer, so
      // the length has to be read afterwards.
      if (doc.compressProcedure && doc.compressProcedure(image.data)) {
        PdfOutLine("/Filter /FlateDecode");
      }
      PdfOutLine("/Length " + std::to_string(image.data.used) + ">>");
      PdfPutStream(image.data.Bytes());
      PdfOutLine("endobj");
    } else {
      PdfOutLine("/Subtype /Image");
      PdfOutLine("/Width " + std::to_string(image.width));
      PdfOutLine("/Height " + std::to_string(image.height));
      if (image.colorSpace == "Indexed") {
        // The highest colour index is one less than the count: 768 bytes give 255. The palette is
        // referred to before it exists, as the next object number, so no other object may be
        // started between this image and its palette.
        PdfOutLine("/ColorSpace [/Indexed /DeviceRGB " +
                   std::to_string(image.palette.used / 3 - 1) + " " +
                   std::to_string(image.object + 1) + " 0 R]");
      } else {
        PdfOutLine("/ColorSpace /" + image.colorSpace);
        // Reverses all four components, so a stored 0 is read as full ink.
        if (image.colorSpace == "DeviceCMYK") PdfOutLine("/Decode [1 0 1 0 1 0 1 0]");
      }
      PdfOutLine("/BitsPerComponent " + std::to_string(image.bitsPerComponent));
      PdfOutLine("/Filter /" + image.filter);
      if (!image.decodeParms.empty()) PdfOutLine(image.decodeParms);
      PdfOutLine("/Length " + std::to_string(image.data.used) + ">>");
      PdfPutStream(image.data.Bytes());
      PdfOutLine("endobj");
      if (image.colorSpace == "Indexed") {
        PdfNewObject();
        PdfOutLine("<</Length " + std::to_string(image.palette.used) + ">>");
        PdfPutStream(image.palette.Bytes());
        PdfOutLine("endobj");
      }
    }
    image.palette.Release();
    image.data.Release();
  }
}

}  // namespace pdf
