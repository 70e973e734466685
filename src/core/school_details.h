#pragma once
// The school details reader: the 'getdetails' reply (or the school details
// of a GDPR data file) into SchoolDetails, the AI action table, the grade
// scale table and the list stamps; and the colours of the school's fonts.

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace core {

// The AI actions offered when the school has named none, in order.
inline constexpr std::array<std::string_view, 16> BuiltinAiActions = {
    "using different words",
    "as if they wrote it about themself",
    "with more enthusiasm",
    "reversing the meaning",
    "reducing the word count",
    "with more feeling",
    "in a more sarcastic style",
    "making each sentence rhyme",
    "in Spanish",
    "as a poem",
    "as a fairy tale",
    "as the plot of a horror movie",
    "in a suspenseful and mysterious style",
    "in the style of a pirate",
    "more formal",
    "less formal",
};

// The school details fields (by their member or 'variables' key, in lower
// case: "address", "smtpuser", "actions", ...) whose encoded value did not
// decode in the last read, for example a value enciphered under another
// account's key. Such a field reads as empty and must not be sent back to
// the server, which still holds the real value.
extern std::set<std::string, std::less<>> SchoolDetailsUndecodable;

// Reads the root object of a school details document: every field with a
// default is reset to it, then the members are taken in the order of the
// document (see school_details.cpp for the members and their decoding), then
// the built-in subjects get the school's overrides. Returns false, reading
// nothing, when the root is not an object.
//
// cachePath names the local copy of the reply: unless the reply carries a
// 'status' other than "ok", the document is written there as indented JSON,
// readable by its owner only. The school's AI key (the 'variables' line
// "openaikey") stays in memory and is left out of the copy, unless aiKey
// asks to keep it there (the administrator's copy, who keeps the key). An
// empty path marks the school details of a GDPR data file: their encoded
// texts are read with the import key, and nothing is written.
//
// nlohmann::json keeps an object's members sorted by name; pass an
// ordered_json document to have them taken in the order of the reply.
enum class AiKeyInCopy { kLeftOut, kKept };
bool ReadSchoolDetails(const nlohmann::ordered_json& document, const std::filesystem::path& cachePath,
                       AiKeyInCopy aiKey = AiKeyInCopy::kLeftOut);
bool ReadSchoolDetails(const nlohmann::json& document, const std::filesystem::path& cachePath,
                       AiKeyInCopy aiKey = AiKeyInCopy::kLeftOut);

// The colour of a font specification ("face,size,style,#rrggbb"): the fourth
// field, trimmed, when it begins with "#": red + 256 x green + 65536 x blue of
// its three hexadecimal pairs (a pair reads as far as its digits are valid);
// otherwise 0.
std::int32_t FontSpecColour(std::string_view spec);

// Sets the colour of each of the school's 23 font specifications from its text.
void ConvertColourSettings();

}  // namespace core
