#pragma once
// Escaping of values for the single-quoted request bodies, and the texts of
// JSON values read from the server's replies.
#include <nlohmann/json.hpp>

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

// For a JSON text that failed to parse: the reader's message, " at line L,
// position P." and the lines before, at and after the error (each numbered
// and cut to 60 characters). Empty when the text parses.
std::string JsonErrorText(std::string_view jsonText);

}  // namespace core
