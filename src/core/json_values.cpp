/*
 * Checks, parses and escapes JSON text, and turns JSON values and errors into plain strings.
 * Parsing and error finding share the same gates: the length first, then a bracket scan for depth,
 * and only then nlohmann's parser. The parse functions answer any failure with a discarded value
 * and no reason, so a caller that wants the reason passes the same text to JsonErrorText, which
 * parses it again through FindJsonFailure. Nothing here keeps state between calls.
 */
#include "core/json_values.h"

#include "core/text_util.h"
#include "core/unicode_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

namespace core {

namespace {

// Built at compile time. Of printable ASCII it leaves out the double quote, apostrophe, slash,
// backslash, equals sign, # and backtick, which EscapeRequestText must therefore treat one by one.
constexpr std::array<bool, 128> MakeRequestPlainSet() {
  std::array<bool, 128> set{};
  constexpr std::string_view plain =
      " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@$%^&*()_+-[]{};:?.,<>~|";
  for (char c : plain) set[static_cast<unsigned char>(c)] = true;
  return set;
}

constexpr auto kRequestPlain = MakeRequestPlainSet();

void AppendUnicodeEscape(std::string& out, char16_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  out.push_back(kHex[(unit >> 12) & 15]);
  out.push_back(kHex[(unit >> 8) & 15]);
  out.push_back(kHex[(unit >> 4) & 15]);
  out.push_back(kHex[unit & 15]);
}

// The first count characters (code points) of a text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  // Moves by whole code points, so the cut never splits a multi-byte character; a shorter text
  // comes back whole.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) NextCodePoint(text, pos);
  return text.substr(0, pos);
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  ForEachCodePoint(text, [&](char32_t) { ++n; });
  return n;
}

// The start is a byte offset into the whole text, and the view points into that text, which must
// outlive the lines.
struct TextLine {
  std::size_t start;
  std::string_view text;
};

// The lines of a text, cut at CR LF, CR or LF.
std::vector<TextLine> SplitLines(std::string_view text) {
  std::vector<TextLine> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back({start, text.substr(start, i - start)});
      // CR LF is one break: "a\r\nb" gives lines starting at 0 and 3, not an empty line between
      // them.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Added even when empty, so the result always holds at least one line and JsonErrorText may
  // index it unchecked.
  lines.push_back({start, text.substr(start)});
  return lines;
}

// The reader's own words, without its exception tag and position.
std::string ReaderMessage(std::string_view what) {
  // The tag spells it "parse_error", so the search with a space finds the message proper; the
  // words after the next ": " remain. Other exceptions, such as a number out of range, only lose
  // their bracketed tag.
  const auto at = what.find("parse error");
  if (at != std::string_view::npos) {
    what.remove_prefix(at);
    const auto colon = what.find(": ");
    if (colon != std::string_view::npos) what.remove_prefix(colon + 2);
  } else if (what.starts_with('[')) {
    const auto tagEnd = what.find("] ");
    if (tagEnd != std::string_view::npos) what.remove_prefix(tagEnd + 2);
  }
  return std::string(what);
}

// The offset of the first opening bracket that nests deeper than
// kMaxJsonDepth (brackets inside strings do not count); none when there is
// none. Linear and without recursion, so it runs before the parser.
std::optional<std::size_t> TooDeepAt(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        // Skips the escaped character, so that \" does not end the string.
        ++i;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        if (++depth > kMaxJsonDepth) return i;
        break;
      case ']':
      case '}':
        // A stray closing bracket must not wrap the unsigned depth round; the parser reports it
        // later.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return std::nullopt;
}

// A reader that builds nothing and notes the first error with its place.
class ErrorFinder : public nlohmann::json_sax<nlohmann::json> {
 public:
  // In each of these callbacks, true tells the parser to go on.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e) override {
    failed = true;
    message = ReaderMessage(e.what());
    // Turns the count into a zero-based offset: 7 bytes read put the error at offset 6. A count of
    // 0 stays 0 rather than wrapping.
    offset = position > 0 ? position - 1 : 0;  // the reader counts the bytes it read
    return false;
  }

  bool failed = false;
  std::string message;
  std::size_t offset = 0;
};

}  // namespace

std::optional<JsonFailure> FindJsonFailure(std::string_view text) {
  if (text.size() > kMaxJsonTextBytes) {
    return JsonFailure{"the data is longer than " + std::to_string(kMaxJsonTextBytes >> 20) + " MB", 0};
  }
  if (const auto deep = TooDeepAt(text)) {
    return JsonFailure{"the data nests deeper than " + std::to_string(kMaxJsonDepth) + " levels", *deep};
  }
  try {
    ErrorFinder finder;
    // The returned bool is not needed, since the finder records the failure itself.
    nlohmann::json::sax_parse(text, &finder);
    if (finder.failed) return JsonFailure{finder.message, finder.offset};
  } catch (const std::exception& e) {
    return JsonFailure{ReaderMessage(e.what()), 0};
  }
  return std::nullopt;
}

std::string EscapeRequestText(std::string_view text, bool keepEquals) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char16_t unit : ToUtf16(text)) {
    // The range test must come first, as the table has only 128 entries.
    if (unit < 128 && (kRequestPlain[unit] || (keepEquals && unit == u'='))) {
      out.push_back(static_cast<char>(unit));
      continue;
    }
    switch (unit) {
      // The apostrophe is replaced, not escaped, so the reader of the request gets a backtick.
      case u'\'': out.push_back('`'); break;
      case u'"': out += "\\\""; break;
      case u'\\': out += "\\\\"; break;
      case u'/': out += "\\/"; break;
      case u'\f': out += "\\f"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      // Takes the remaining control characters, #, the backtick, an equals sign not kept, and
      // everything beyond ASCII, so the output is pure ASCII.
      default: AppendUnicodeEscape(out, unit); break;
    }
  }
  return out;
}

std::string DecodeHtmlEntities(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kEntities = {{
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&amp;", "&"},
      {"&quot;", "\""},
      {"&circ;", "^"},
      {"&tilde;", "~"},
      {"&ensp;", " "},
      {"&euro;", "€"},
      {"&pound;", "£"},
  }};
  std::string out(text);
  for (const auto& [entity, character] : kEntities) {
    // Without an ampersand no entity can be left, so the remaining passes are spared.
    if (out.find('&') == std::string::npos) break;
    out = ReplaceAllNoCase(out, entity, character);
  }
  return out;
}

std::string JsonValueText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::string:
      return value.get_ref<const std::string&>();
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float: {
      const double d = value.get<double>();
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "+Infinity" : "-Infinity";
      // Room for the largest double: 309 digits, a sign, the point, ten decimals and the closing
      // zero byte make 322.
      char buffer[400];
      std::snprintf(buffer, sizeof buffer, "%.10f", d);
      // Ten decimals are always printed, so trimming zeros stops at the point at the latest:
      // 2.5000000000 becomes 2.5, and 100.0000000000 becomes 100.
      std::string text(buffer);
      while (text.back() == '0') text.pop_back();
      if (text.back() == '.') text.pop_back();
      // A tiny negative number such as -0.00000000001 rounds to -0.0000000000 and would otherwise
      // keep its sign.
      if (text == "-0") text = "0";
      return text;
    }
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "1" : "0";
    case nlohmann::json::value_t::array:
      return "array";
    case nlohmann::json::value_t::object:
      return "object";
    // Null gives the empty text, just as an empty string does.
    default:
      return {};
  }
}

namespace {

template <class Json>
Json ParseWithinLimits(std::string_view text) {
  if (text.size() > kMaxJsonTextBytes || TooDeepAt(text)) return Json(Json::value_t::discarded);
  try {
    // No callback, and no exceptions for syntax errors, which yield a discarded value instead; the
    // catch covers what may still be thrown, such as a failed allocation.
    return Json::parse(text, nullptr, false);
  } catch (const std::exception&) {
    return Json(Json::value_t::discarded);
  }
}

}  // namespace

nlohmann::json ParseJsonText(std::string_view text) { return ParseWithinLimits<nlohmann::json>(text); }

// Keeps the keys of an object in the order of the text, where ParseJsonText sorts them.
nlohmann::ordered_json ParseOrderedJsonText(std::string_view text) {
  return ParseWithinLimits<nlohmann::ordered_json>(text);
}

std::string JsonErrorText(std::string_view jsonText) {
  const std::optional<JsonFailure> failure = FindJsonFailure(jsonText);
  if (!failure) return {};
  const std::string& message = failure->message;
  std::size_t offset = failure->offset;
  if (offset > jsonText.size()) offset = jsonText.size();

  const auto lines = SplitLines(jsonText);
  std::size_t index = 0;
  while (index + 1 < lines.size() && lines[index + 1].start <= offset) ++index;
  const std::size_t lineNumber = index + 1;
  // An offset on the line break itself lies beyond the line's text, so it is held to the line's
  // end.
  const std::size_t inLine = std::min(offset - lines[index].start, lines[index].text.size());
  const std::size_t position = CharacterCount(lines[index].text.substr(0, inLine)) + 1;

  std::string context;
  if (lineNumber > 1) {
    context += std::to_string(lineNumber - 1) + ":" +
               std::string(FirstCharacters(lines[index - 1].text, 60)) + "\r";
  }
  // Here the number and colon count towards the 60 characters; for the neighbouring lines they do
  // not.
  const std::string piece = std::to_string(lineNumber) + ":" + std::string(lines[index].text);
  if (CharacterCount(piece) <= 60) {
    context += piece + "\r";
  } else {
    context += std::string(FirstCharacters(piece, 60)) + "...\r";
  }
  // After the last line the next number still appears, with nothing behind it.
  const std::string_view next = index + 1 < lines.size() ? lines[index + 1].text : std::string_view();
  context += std::to_string(lineNumber + 1) + ":" + std::string(FirstCharacters(next, 60));

  return message + " at line " + std::to_string(lineNumber) + ", position " + std::to_string(position) +
         ".\r\r" + context;
}

}  // namespace core
