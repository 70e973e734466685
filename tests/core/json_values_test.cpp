/*
 * Pins the exact text that the JSON helpers give: escaped request text, decoded HTML entities,
 * values as text, and descriptions of parse errors. Most tests walk a table of inputs and expected
 * strings, so changing one character of output fails a row. JsonErrorText takes the source text,
 * not a parse result, so the limit test passes the same string to it and to ParseJsonText and
 * expects them to agree: an empty error where the value was kept, a reason and a place where it
 * was discarded.
 */
#include "core/json_values.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;

TEST(EscapeRequestText, EscapesByTheTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"Plain text 123 !@$%^&*()_+-[]{};:?.,<>~|", "Plain text 123 !@$%^&*()_+-[]{};:?.,<>~|"},
      {"it's", "it`s"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"a\\b/c", "a\\\\b\\/c"},
      {"\r\n", "\\r\\n"},
      {"\t\f", "\\t\\f"},
      {"#1", "\\u00231"},
      {"`", "\\u0060"},  // a backtick of the text survives the sender's backtick step
      {"é", "\\u00e9"},
      {"€", "\\u20ac"},
      {"🎉", "\\ud83c\\udf89"},  // one escape per surrogate
      {"a=b", "a=b"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(core::EscapeRequestText(text), escaped) << text;
  // The second argument decides about "=": left out, the sign passes unchanged; false turns it
  // into an escape as well.
  EXPECT_EQ(core::EscapeRequestText("a=b", false), "a\\u003db");
}

TEST(DecodeHtmlEntities, ReplacesInOrderWithoutRegardToCase) {
  // Entities are replaced one kind after another over the whole text, so the output of one step
  // can be the input of a later one. "&amp;quot;" first becomes "&quot;" and then a quote, while
  // "&amp;lt;" stops at "&lt;". Reordering the steps changes these two rows.
  const std::pair<const char*, const char*> cases[] = {
      {"a &lt;b&GT; &Amp; &quot;c&quot;", "a <b> & \"c\""},
      {"&circ;&tilde;&ensp;&euro;", "^~ €"},
      {"&pound;5", "£5"},
      {"&amp;quot;", "\""},     // "&quot;" comes after "&amp;"
      {"&amp;lt;", "&lt;"},     // "&lt;" comes before it
      {"no entities", "no entities"},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(core::DecodeHtmlEntities(text), decoded) << text;
}

TEST(JsonValueText, GivesTheTextOfEveryType) {
  // Whole doubles lose their fraction, negative zero loses its sign, and a third is kept to ten
  // digits. The last row is 2^53 + 1, which a double cannot hold: an integer must not pass through
  // floating point on its way to text.
  const std::pair<json, const char*> cases[] = {
      {json(nullptr), ""},   {json("text"), "text"}, {json(3), "3"},
      {json(-12), "-12"},    {json(2.25), "2.25"},   {json(1.5), "1.5"},
      {json(12.0), "12"},    {json(0.0), "0"},       {json(-0.0), "0"},
      {json(1.0 / 3), "0.3333333333"},
      {json(true), "1"},     {json(false), "0"},
      {json::array({1, 2}), "array"},                {json::object({{"a", 1}}), "object"},
      {json(std::numeric_limits<double>::infinity()), "+Infinity"},
      {json(-std::numeric_limits<double>::infinity()), "-Infinity"},
      {json(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {json(9007199254740993LL), "9007199254740993"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(core::JsonValueText(value), text) << value.dump();
}

TEST(JsonValueText, MemberTextDuringAWalk) {
  const json object = json::parse(R"({"id":7,"name":"Amy","ok":true})");
  std::string seen;
  // Both an iterator and the member object that items() yields are accepted. The json type sorts
  // object keys, so the order expected here is alphabetical, not that of the source text.
  for (auto it = object.begin(); it != object.end(); ++it) seen += it.key() + "=" + core::JsonMemberValueText(it) + ";";
  EXPECT_EQ(seen, "id=7;name=Amy;ok=1;");
  seen.clear();
  for (const auto& member : object.items()) seen += core::JsonMemberValueText(member);
  EXPECT_EQ(seen, "7Amy1");
}

TEST(JsonErrorText, ShowsTheLinesAroundTheError) {
  const std::string text = "{\r\n\"a\": 1,\r\n\"b\": tru,\r\n\"c\": 3\r\n}";
  const std::string error = core::JsonErrorText(text);
  // Position 9 is the comma after "tru", where the literal breaks off. The context is the faulty
  // line with one neighbour on each side, numbered from 1 and joined by a bare "\r", whatever line
  // ends the input had.
  EXPECT_NE(error.find(" at line 3, position 9.\r\r2:\"a\": 1,\r3:\"b\": tru,\r4:\"c\": 3"), std::string::npos)
      << error;
  EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
}

TEST(JsonErrorText, FirstLineHasNoLineBeforeAndLongLinesAreCut) {
  const std::string longLine = "[" + std::string(80, '1') + " x]";
  const std::string error = core::JsonErrorText(longLine + "\nnext");
  const auto context = error.substr(error.find("\r\r") + 2);
  // The first line has 84 characters; 58 of them are kept, the bracket and 57 digits, and "..."
  // marks the cut. The faulty "x" is character 83, so it does not show in the context.
  EXPECT_EQ(context, "1:[" + std::string(57, '1') + "...\r2:next") << error;
  EXPECT_EQ(core::JsonErrorText("{\"ok\": 1}"), "");
}


// Builds arrays nested to an exact depth around one inner value: depth 2 gives "[[1]]".
std::string Nested(std::size_t depth, const std::string& inner = "1") {
  return std::string(depth, '[') + inner + std::string(depth, ']');
}

TEST(ParseJsonText, RefusesWhatBreaksTheLimitsWithoutThrowing) {
  struct Case {
    std::string text;
    bool parses;
    const char* reason;  // part of JsonErrorText when refused
  };
  // The depth limit is inclusive: 64 levels parse and 65 do not. The numbers refused lie beyond
  // the largest double, about 1.8e308, and are turned down rather than stored as infinity.
  const Case cases[] = {
      {R"({"status":"ok","id":12})", true, ""},
      {"[1e400]", false, "number overflow"},
      {"[-1e400]", false, "number overflow"},
      {R"({"id":1e309})", false, "number overflow"},
      {Nested(core::kMaxJsonDepth), true, ""},
      {Nested(core::kMaxJsonDepth + 1), false, "nests deeper than 64 levels"},
      {Nested(10000), false, "nests deeper"},
      // Brackets inside strings are text, not nesting; an escaped quote does not end the string.
      {"[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]", true, ""},
      {"{\"a\": tru}", false, "syntax error"},
  };
  for (const Case& c : cases) {
    // The trace is cut because the deepest case alone is 20,001 characters long.
    SCOPED_TRACE(c.text.substr(0, 40));
    const json value = core::ParseJsonText(c.text);
    EXPECT_EQ(!value.is_discarded(), c.parses);
    const std::string error = core::JsonErrorText(c.text);
    if (c.parses) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_NE(error.find(" at line 1, position "), std::string::npos) << error;
      EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    }
  }
  // The place of a nesting error is the bracket one level too deep.
  EXPECT_NE(core::JsonErrorText(Nested(100)).find("position 65."), std::string::npos);
}

TEST(ParseJsonText, AParsedValueCopiesComparesAndIndentsAtTheDepthLimit) {
  const json value = core::ParseJsonText(Nested(core::kMaxJsonDepth));
  ASSERT_FALSE(value.is_discarded());
  const json copy = value;
  EXPECT_EQ(copy, value);
  // Indentation grows with the square of the depth: 64 levels at two spaces come to 8,449
  // characters, so the limit on depth also bounds the indented text.
  EXPECT_LT(value.dump(2).size(), 10000u);
}

}  // namespace
