// The AI service's request body and the reading of its replies, and the
// pieces of group writing that need no server: the separating space and the
// layouts that write a subject.
#include "writing/ai_chat.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "core/records.h"
#include "writing/group_text.h"

namespace {

using writing::AiReplyReading;
using writing::AiTokenCounts;

TEST(AiChatBody, IsValidJsonCarryingTheTextWithItsMembersInOrder) {
  // The prompt mixes characters that JSON must escape with all three line endings. Both "\r\n" and
  // a lone "\r" have to arrive as a single "\n", while the control character 0x01 must survive,
  // which valid JSON allows only in escaped form.
  const std::string prompt = "rewrite \"this\" it's a\\b\r\nsecond\rthird\x01";
  const std::string body = writing::BuildAiChatBody(prompt);
  // A malformed body makes parse throw, which fails the test. The ordered variant keeps members as
  // they were written; the plain json type would sort the keys and hide a wrong order.
  const auto parsed = nlohmann::ordered_json::parse(body);
  std::vector<std::string> keys;
  for (const auto& item : parsed.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"model", "messages", "max_tokens", "temperature", "top_p",
                                            "frequency_penalty", "presence_penalty"}));
  EXPECT_EQ(parsed["model"], "gpt-4");
  EXPECT_EQ(parsed["messages"][0]["role"], "system");
  EXPECT_EQ(parsed["messages"][0]["content"], "rewrite \"this\" it's a\\b\nsecond\nthird\x01");
  EXPECT_EQ(parsed["messages"][1], (nlohmann::ordered_json{{"role", "user"}, {"content", ""}}));
  // Searched in the raw text because parsing would lose how the numbers are spelled: 0.7 held as a
  // float and written to ten decimals is 0.6999999881, and top_p is 1, not 1.0.
  EXPECT_NE(body.find("\"max_tokens\":500,\"temperature\":0.6999999881,\"top_p\":1,"), std::string::npos) << body;
}

// The rows follow the order in which a reply is checked. An "error" member wins even beside a
// broken "choices", and the text is taken before "usage" is looked at, so a fault there still
// leaves hasText true. Valid JSON that is no object, as "[1,2]", gives neither text nor failure.
TEST(AiReplyReading, EachFaultGivesItsTextAndKeepsATextAlreadyTaken) {
  struct Case {
    std::string reply;
    bool hasText;
    std::string failure;
  };
  const std::string usage = R"("usage":{"prompt_tokens":3,"completion_tokens":4,"total_tokens":7})";
  const Case cases[] = {
      {R"({"error":{"message":"Quota used up."},"choices":5})", false, "Quota used up."},
      {R"({"error":{"code":1}})", false, "JSON error message not present or is not a string!"},
      {R"({"error":"bad"})", false, "JSON error structure not normal."},
      {R"({"usage":{}})", false, "JSON choices not present or not normal."},
      {R"({"choices":{}})", false, "JSON choices not present or not normal."},
      {R"({"choices":[]})", false, "JSON no choices present."},
      {R"({"choices":[1]})", false, "JSON choice not present or not normal."},
      {R"({"choices":[{"message":"x"}]})", false, "JSON message not present or not normal."},
      {R"({"choices":[{"message":{"content":7}}]})", false, "JSON content not present or not normal."},
      {R"({"choices":[{"message":{"content":"Hi"}}]})", true, "JSON usage not present or not normal."},
      {R"({"choices":[{"message":{"content":"Hi"}}],"usage":{"prompt_tokens":3,"completion_tokens":4}})", true,
       "Action completed ok.  Cost unknown due to JSON usage not normal."},
      {R"({"choices":[{"message":{"content":"Hi"}}],)" + usage + "}", true, ""},
      {"[1,2]", false, ""},
  };
  for (const Case& c : cases) {
    // Fresh for each row, because ReadAiReply adds to the counts it is given and an earlier row's
    // 7 would carry over.
    AiTokenCounts counts;
    const AiReplyReading r = writing::ReadAiReply(c.reply, counts);
    EXPECT_EQ(r.hasText, c.hasText) << c.reply;
    EXPECT_EQ(r.failure, c.failure) << c.reply;
    if (c.hasText) EXPECT_EQ(r.text, "Hi\r\n") << c.reply;
    // Ties the total to costRead: it may move only when the usage was read in full. The row
    // without "total_tokens" therefore has to leave it at 0.
    EXPECT_EQ(counts.total, r.costRead ? 7 : 0) << c.reply;
  }
}

TEST(AiReplyReading, TextThatIsNotJsonNamesLineAndPosition) {
  AiTokenCounts counts;
  const AiReplyReading r = writing::ReadAiReply("{\n  \"choices\": [1,,]\n}", counts);
  EXPECT_FALSE(r.hasText);
  // rfind with position 0 can match only at the start, so this is a prefix test; the column after
  // "2," is left open.
  EXPECT_EQ(r.failure.rfind("JSON Error at 2,", 0), 0u) << r.failure;
  EXPECT_NE(r.failure.find("syntax error"), std::string::npos) << r.failure;
}

// Two different figures are kept apart here: the caller's counts run on over replies (10 + 10 = 20
// for the prompt), while the cost in each reading covers that reply alone, so the second still
// says 10 + 5 = 15.
TEST(AiReplyReading, CountsAddUpOverReplies) {
  AiTokenCounts counts;
  const std::string reply =
      R"({"choices":[{"message":{"content":"A"}}],"usage":{"prompt_tokens":10,"completion_tokens":5,"total_tokens":15}})";
  (void)writing::ReadAiReply(reply, counts);
  const AiReplyReading second = writing::ReadAiReply(reply, counts);
  EXPECT_EQ(counts.prompt, 20);
  EXPECT_EQ(counts.completion, 10);
  EXPECT_EQ(counts.total, 30);
  EXPECT_EQ(writing::AiCostText(second.cost),
            "Action completed ok.  Cost in AI tokens: original text (10) + completion (5) = 15");
}

// A count is accepted from 0 to 2147483647, the largest 32-bit signed value, and a fraction is cut
// off, so 7.9 gives 7. The sign has to be judged before that cut: -0.5 would otherwise become 0
// and pass.
TEST(AiReplyReading, ACountOutsideWhatTheServiceCanMeanLeavesTheCostUnknown) {
  // The count is spliced in as raw JSON, so a case can be a number, a quoted string or null.
  const auto reply = [](const std::string& count) {
    return R"({"choices":[{"message":{"content":"A"}}],"usage":{"prompt_tokens":)" + count +
           R"(,"completion_tokens":2,"total_tokens":9}})";
  };
  struct Case {
    std::string count;
    bool read;
    std::int32_t prompt;
  };
  // The large values reach different number forms in the JSON library: 18446744073709551615 fits
  // only an unsigned 64-bit integer and would turn into -1 if cast to a signed one, and 1e300 is a
  // floating-point value far outside any integer type.
  const Case cases[] = {
      {"7", true, 7},
      {"7.9", true, 7},
      {"0", true, 0},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"9223372036854775807", false, 0},
      {"18446744073709551615", false, 0},
      {"1e300", false, 0},
      {"-1", false, 0},
      {"-0.5", false, 0},
      {"-9223372036854775808", false, 0},
      {"\"7\"", false, 0},
      {"null", false, 0},
  };
  for (const Case& c : cases) {
    AiTokenCounts counts;
    const AiReplyReading r = writing::ReadAiReply(reply(c.count), counts);
    EXPECT_TRUE(r.hasText) << c.count;
    EXPECT_EQ(r.costRead, c.read) << c.count;
    EXPECT_EQ(r.failure, c.read ? "" : "Action completed ok.  Cost unknown due to JSON usage not normal.") << c.count;
    EXPECT_EQ(counts.prompt, c.prompt) << c.count;
    // One refused count keeps the reply's valid total of 9 out as well, so the total never
    // includes a reply whose cost is unknown.
    EXPECT_EQ(counts.total, c.read ? 9 : 0) << c.count;
  }
}

// The second reply already takes the prompt sum past 2147483647, where a plain 32-bit addition
// would overflow. Each sum is held at the limit on its own: the completion count still goes 1, 2,
// 3, and the usage still counts as read.
TEST(AiReplyReading, SumsStopAtTheLargestCount) {
  const std::string reply =
      R"({"choices":[{"message":{"content":"A"}}],"usage":{"prompt_tokens":2147483000,"completion_tokens":1,)"
      R"("total_tokens":2147483001}})";
  AiTokenCounts counts;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(writing::ReadAiReply(reply, counts).costRead);
  EXPECT_EQ(counts.prompt, 2147483647);
  EXPECT_EQ(counts.completion, 3);
  EXPECT_EQ(counts.total, 2147483647);
}

// Line breaks at the front are dropped, those inside become "\r\n", and a run at the end shrinks
// to one. Empty content still gets its closing break, so the result is never an empty string.
TEST(AiReplyContent, StartsWithItsFirstCharacterAndEndsWithOneLineBreak) {
  const std::pair<std::string, std::string> cases[] = {
      {"\nFirst line\nSecond\n\n\n", "First line\r\nSecond\r\n"},
      {"\r\n\r\nA\r\nB\r\r", "A\r\nB\r\n"},
      {"one", "one\r\n"},
      {"", "\r\n"},
  };
  for (const auto& [content, expected] : cases) EXPECT_EQ(writing::NormaliseAiContent(content), expected) << content;
}

// A space goes in only when both parts have text and the first does not already end in a space or
// line break. An empty part on either side leaves the other unchanged, with no stray space.
TEST(GroupText, IsAddedWithASeparatingSpaceOnlyWhereWordsWouldRunTogether) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"Reads well.", "Works hard.", "Reads well. Works hard."},
      {"Reads well. ", "Works hard.", "Reads well. Works hard."},
      {"Reads well.\n", "Works hard.", "Reads well.\nWorks hard."},
      {"", "Works hard.", "Works hard."},
      {"Reads well.", "", "Reads well."},
  };
  for (const auto& [text, group, expected] : cases) EXPECT_EQ(writing::AppendGroupText(text, group), expected);
}

TEST(GroupText, OnlyAnActiveReportTextSectionOfTheSubjectCounts) {
  // Normal layouts are read from the list's second character.
  EXPECT_TRUE(writing::LayoutWritesSubject("#H,1:S,7,x:S,9", 0, 9));
  // The section letter matches in either case.
  EXPECT_TRUE(writing::LayoutWritesSubject("#s,9", 0, 9));
  // The star switches the S section off, and the 9 after H does not count because H is another
  // kind of section.
  EXPECT_FALSE(writing::LayoutWritesSubject("#H,9:*S,9", 0, 9));
  // Without the leading character, reading from the second one starts at the comma, so the S is
  // never seen.
  EXPECT_FALSE(writing::LayoutWritesSubject("S,9", 0, 9));
  // Advanced layouts: type 6 and the subject in the third field.
  EXPECT_TRUE(writing::LayoutWritesSubject("5,0,9: 6,1,9", 1, 9));
  // Each entry fails for its own reason: type 5 is the wrong type, the second is starred, and the
  // last has 9 in the second field. The space before "6" in the accepted layout above does no
  // harm.
  EXPECT_FALSE(writing::LayoutWritesSubject("5,0,9:*6,1,9:6,9,1", 1, 9));
}

TEST(AiChatRequest, WithoutAKeyNothingIsSent) {
  // The school's details are global, so they are reset here to keep the outcome independent of
  // what another test left in them.
  core::SchoolDetails = core::SchoolDetailsRecord{};
  const writing::AiChatResult result = writing::SendAiChatRequest("rewrite", 0);
  EXPECT_TRUE(result.reply.empty());
  EXPECT_EQ(result.failure, writing::kAiNoKeyText);
}

}  // namespace
