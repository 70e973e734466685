/*
 * Converts text to Latin-1, splits it into lines, and reads and writes whole files. Failures come
 * back as an empty optional or false, and the caller reports them.
 */
#include "resource_text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mkdict {

std::optional<std::string> Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    unsigned cp = 0;
    if (b0 < 0x80) {
      cp = b0;
      i += 1;
    } else if ((b0 & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
      if ((b1 & 0xC0) != 0x80) return std::nullopt;
      cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
      if (cp < 0x80 || cp > 0xFF) return std::nullopt;  // overlong, or beyond Latin-1
      i += 2;
    } else {
      return std::nullopt;  // three- and four-byte forms lie beyond Latin-1
    }
    // Tabs and line ends are refused here too, so callers must split and trim first.
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return std::nullopt;
    out.push_back(static_cast<char>(cp));
  }
  return out;
}

// The views point into the caller's text, which must outlive them. "a\nb\n" gives two lines, with
// no empty one after the last line end, while blank lines in between are kept and so line numbers
// hold.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return data;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::string temporary = path + ".tmp";
  {
    // The inner block closes the stream before the rename, since some systems refuse to rename an
    // open file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace mkdict
