/*
 * Parses the table that says which images to make and from which layers, and derives each image's
 * output path. ParseMapping works in two stages: it first reads line by line, handing sizes and
 * layers to the helpers, then checks the entries against one another. Errors are collected rather
 * than ending the run, so one pass reports as many as it can. Entries that parsed are returned
 * even when there are errors, so a caller must look at the errors first.
 */
#include "icon_mapping.h"

#include <charconv>
#include <cstdlib>
#include <map>
#include <set>

namespace mkicons {
namespace {

// Also strips "\r", which matters because ParseMapping cuts lines at "\n" alone and a CR LF file
// leaves one at the end.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// The whole text must be a number: "16px", an empty text and a value too large for int all give no
// result.
std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDouble(std::string_view s) {
  // from_chars for double is not in every library this builds with.
  const std::string text(s);
  // With no text strtod stops where it began, which is also the end, so the test below would
  // accept it as 0.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// Takes exactly six hexadecimal digits without "#" or "0x": "ff8000" gives 0xFF8000. The length
// test also refuses short forms such as "f80".
std::optional<std::uint32_t> ParseColour(std::string_view s) {
  if (s.size() != 6) return std::nullopt;
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool IsIcon(std::string_view name) { return EndsWith(name, "ico"); }

// A file name as the store keeps it: letters, digits, "_", "-" and one "."
// before the extension; nothing that could leave the folder.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return name.find('.') != std::string_view::npos;
}

// Parses one layer; an empty text in error means success.
Layer ParseLayer(std::string_view text, std::string& error) {
  Layer layer;
  std::string_view options;
  // The options are cut off first, so that the search for the colon sees only kind:reference.
  // ParseMapping splits lines at blanks, so a layer with a space after a comma in its options
  // arrives in two pieces and fails here as unclosed.
  if (const auto open = text.find('['); open != std::string_view::npos) {
    if (text.back() != ']') {
      error = "layer \"" + std::string(text) + "\" has an unclosed \"[\"";
      return layer;
    }
    options = text.substr(open + 1, text.size() - open - 2);
    text = text.substr(0, open);
  }
  const auto colon = text.find(':');
  // Refusing an empty reference here is also what makes the call of front() on it below valid.
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    error = "layer \"" + std::string(text) + "\" is not kind:reference";
    return layer;
  }
  const std::string_view kind = text.substr(0, colon);
  layer.reference = std::string(text.substr(colon + 1));
  if (kind == "oxygen") {
    layer.kind = LayerKind::kOxygen;
  } else if (kind == "tango") {
    layer.kind = LayerKind::kTango;
  } else if (kind == "drawn") {
    layer.kind = LayerKind::kDrawn;
  } else if (kind == "mask") {
    layer.kind = LayerKind::kMask;
  } else {
    error = "unknown layer kind \"" + std::string(kind) + "\"";
    return layer;
  }
  // Two dots are refused anywhere in the reference, even inside a name such as "a..b".
  if (layer.reference.find("..") != std::string::npos || layer.reference.front() == '/') {
    error = "reference \"" + layer.reference + "\" leaves its folder";
    return layer;
  }

  static const std::map<std::string_view, Placement> kPlacements = {
      {"full", Placement::kFull},      {"centre", Placement::kCentre},
      {"inset", Placement::kInset},    {"tl", Placement::kTopLeft},
      {"tr", Placement::kTopRight},    {"bl", Placement::kBottomLeft},
      {"br", Placement::kBottomRight}};
  std::vector<std::string_view> list;
  // The "<=" lets a comma at the end produce one more, empty option, which is then refused:
  // "grey," has size 5, the second round starts at 5 and adds "". Empty brackets skip the loop and
  // mean no options.
  for (std::size_t start = 0; !options.empty() && start <= options.size();) {
    std::size_t comma = options.find(',', start);
    if (comma == std::string_view::npos) comma = options.size();
    list.push_back(Trim(options.substr(start, comma - start)));
    start = comma + 1;
  }
  for (const std::string_view option : list) {
    const auto equals = option.find('=');
    const std::string_view key = option.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
    bool ok = true;
    // Placements and "grey" must match the whole option, so "grey=1" is refused. When an option is
    // repeated, the last one wins.
    if (const auto p = kPlacements.find(option); p != kPlacements.end()) {
      layer.placement = p->second;
    } else if (option == "grey") {
      layer.grey = true;
    } else if (key == "fill") {
      // "fill" without "=" has an empty value, which ParseColour refuses.
      layer.fill = ParseColour(value);
      ok = layer.fill.has_value();
    } else if (key == "tint") {
      layer.tint = ParseColour(value);
      ok = layer.tint.has_value();
    } else if (key == "opacity") {
      const auto v = ParseDouble(value);
      // The comparisons are false for NaN, which strtod can return, so "nan" is refused along with
      // values out of range.
      ok = v && *v > 0 && *v <= 1;
      if (ok) layer.opacity = *v;
    } else if (key == "scale") {
      const auto v = ParseDouble(value);
      ok = v && *v > 0 && *v <= 4;
      if (ok) layer.scale = *v;
    } else if (key == "grow") {
      const auto v = ParseInt(value);
      ok = v && *v >= 0 && *v <= 16;
      if (ok) layer.grow = *v;
    } else {
      ok = false;
    }
    if (!ok) {
      error = "bad option \"" + std::string(option) + "\"";
      return layer;
    }
  }
  return layer;
}

// "32x16" gives 32 by 16, and a single number such as "16" gives a square. "16x" fails because the
// height is then an empty text. Width and height are set only on success.
bool ParseSize(std::string_view text, int& width, int& height) {
  const auto x = text.find('x');
  const auto w = ParseInt(text.substr(0, x));
  const auto h = x == std::string_view::npos ? w : ParseInt(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096) return false;
  width = *w;
  height = *h;
  return true;
}

}  // namespace

// "a.ico" becomes "icons/a.png", or "icons/cv_a.png" for the second brand. Other names keep their
// extension and go to "images/".
std::string OutputPath(const IconEntry& entry) {
  const std::string prefix = entry.secondBrand ? "cv_" : "";
  if (IsIcon(entry.name)) {
    return "icons/" + prefix + entry.name.substr(0, entry.name.size() - 3) + "png";
  }
  return "images/" + prefix + entry.name;
}

// The output path with backslashes, as in "icons\a.png"; deriving it from OutputPath keeps the two
// in step.
std::string StoreEntryName(const IconEntry& entry) {
  std::string name = OutputPath(entry);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

MappingResult ParseMapping(std::string_view text) {
  MappingResult result;
  auto fail = [&](int line, const std::string& message) {
    result.errors.push_back("line " + std::to_string(line) + ": " + message);
  };

  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Steps over the line end. After a last line without one, this lies past the text and ends the
    // loop.
    pos = end + 1;
    ++lineNumber;

    IconEntry entry;
    entry.line = lineNumber;
    // The first "|" starts the note, so the fields before it cannot contain that character.
    if (const auto bar = line.find('|'); bar != std::string_view::npos) {
      entry.note = std::string(Trim(line.substr(bar + 1)));
      line = line.substr(0, bar);
    }
    line = Trim(line);
    // Skipped lines have already been counted, so the line numbers in errors match the file.
    if (line.empty() || line.front() == '#') continue;

    const std::vector<std::string_view> words = SplitWords(line);
    if (words.size() < 4) {
      fail(lineNumber, "expected number, name, size and at least one layer");
      continue;
    }
    if (words[0] == "cv") {
      entry.secondBrand = true;
    } else if (const auto n = ParseInt(words[0]); n && *n >= 0) {
      entry.number = *n;
    } else {
      fail(lineNumber, "\"" + std::string(words[0]) + "\" is neither an image number nor \"cv\"");
      continue;
    }
    entry.name = std::string(words[1]);
    if (!IsPlainFileName(entry.name)) {
      fail(lineNumber, "\"" + entry.name + "\" is not a plain file name");
      continue;
    }
    if (!ParseSize(words[2], entry.width, entry.height)) {
      fail(lineNumber, "bad size \"" + std::string(words[2]) + "\"");
      continue;
    }
    // True where a layer must come next: at the start and after each "+". It makes layers and "+"
    // alternate, and if still true after the loop, the line ended with "+". The "+" needs blanks
    // around it, or it becomes part of the layer's text.
    bool expectLayer = true;
    bool bad = false;
    for (std::size_t i = 3; i < words.size() && !bad; ++i) {
      if (words[i] == "+") {
        if (expectLayer) {
          fail(lineNumber, "\"+\" without a layer before it");
          bad = true;
        }
        expectLayer = true;
        continue;
      }
      if (!expectLayer) {
        fail(lineNumber, "two layers without \"+\" between them");
        bad = true;
        break;
      }
      std::string error;
      Layer layer = ParseLayer(words[i], error);
      if (!error.empty()) {
        fail(lineNumber, error);
        bad = true;
        break;
      }
      entry.layers.push_back(std::move(layer));
      expectLayer = false;
    }
    if (bad) continue;
    if (expectLayer) {
      fail(lineNumber, "the line ends with \"+\"");
      continue;
    }
    result.entries.push_back(std::move(entry));
  }

  // Whole-table checks.
  std::set<std::string> numberedNames;
  std::set<std::string> outputs;
  int expected = 0;
  for (const IconEntry& e : result.entries) {
    // Compares output paths and not names, so an entry and its "cv" variant may share a name,
    // while a numbered "cv_a.ico" clashes with the variant of "a.ico".
    if (!outputs.insert(OutputPath(e)).second) {
      fail(e.line, "\"" + e.name + "\" is made twice");
    }
    if (e.secondBrand) continue;
    if (e.number != expected) {
      fail(e.line, "image number " + std::to_string(e.number) + " where " +
                       std::to_string(expected) + " was expected");
    }
    // Resumes from the number found, so one gap gives one error: 0, 1, 3, 4 is reported only at 3.
    // A line rejected earlier leaves such a gap as well.
    expected = e.number + 1;
    numberedNames.insert(e.name);
  }
  std::set<std::string> allNames;
  for (const IconEntry& e : result.entries) allNames.insert(e.name);
  // A separate pass, once all numbered names are known, so that variants and masks may refer to
  // entries further down the table.
  for (const IconEntry& e : result.entries) {
    if (e.secondBrand && !numberedNames.count(e.name)) {
      fail(e.line, "variant \"" + e.name + "\" has no numbered entry");
    }
    for (const Layer& layer : e.layers) {
      // A mask must name another numbered entry. As names are compared, a variant cannot mask with
      // the numbered entry whose name it shares.
      if (layer.kind == LayerKind::kMask &&
          (!numberedNames.count(layer.reference) || layer.reference == e.name)) {
        fail(e.line, "mask of \"" + layer.reference + "\", which is no other numbered entry");
      }
    }
  }
  return result;
}

}  // namespace mkicons
