#pragma once
// Escaping of values for the single-quoted request bodies, and the texts of
// JSON values read from the server's replies.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The text ready to stand between single quotes in a request body: letters,
// digits, the blank and !@$%^&*()_+-[]{};:?.,<>~| stay (and "=" with
// keepEquals); an apostrophe becomes a backtick; the double quote, "\", "/",
// form feed, LF, CR and TAB become their JSON escapes; every other UTF-16
// code unit becomes "\u" and four lower-case hexadecimal digits.
std::string EscapeRequestText(std::string_view text, bool keepEquals = true);

// The text with "&lt;", "&gt;", "&amp;", "&quot;", "&circ;", "&tilde;",
// "&ensp;", "&euro;" and "&pound;" replaced, in that order and in any letter
// case, by their characters.
std::string DecodeHtmlEntities(std::string_view text);

// The text of a JSON value: null "", a string itself, a number in decimal
// (at most ten decimals, no trailing zeros), true "1", false "0", an array
// "array", an object "object".
std::string JsonValueText(const nlohmann::json& value);

// JsonValueText of the member at which a walk over an object stands (an
// iterator of the object, or an entry of its items()).
template <class MemberIterator>
std::string JsonMemberValueText(const MemberIterator& member) {
  return JsonValueText(member.value());
}

// JSON from outside (a server's reply, a local copy of one) is refused when it
// nests deeper than this or is longer than this: no list of a school comes
// near either, and the steps after reading (copies, comparisons, the indented
// local copy) then stay bounded.
inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxJsonTextBytes = std::size_t{256} << 20;

// The value of a JSON text from outside; a discarded value (is_discarded())
// when the text is not JSON, a number in it is out of range, or it breaks
// the limits above. Throws nothing: every reader of replies and their local
// copies parses through here.
nlohmann::json ParseJsonText(std::string_view text);
// The same, keeping the members of each object in the text's order.
nlohmann::ordered_json ParseOrderedJsonText(std::string_view text);

// Why ParseJsonText refuses a text: the reader's message and the byte
// offset of the error. None when it takes the text. Throws nothing.
struct JsonFailure {
  std::string message;
  std::size_t offset = 0;
};
std::optional<JsonFailure> FindJsonFailure(std::string_view text);

// For a JSON text that ParseJsonText refuses: the reader's message, " at line
// L, position P." and the lines before, at and after the error (each numbered
// and cut to 60 characters). Empty when the text parses. Throws nothing.
std::string JsonErrorText(std::string_view jsonText);

}  // namespace core
