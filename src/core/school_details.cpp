/*
 * Fills the SchoolDetails record, the list stamps, the AI action table and the grade scale table
 * from one JSON object, and writes a local copy of it. ReadDetails drives a read: it resets the
 * defaults, hands each member to a DetailsReader under its lower-cased name, then sets the
 * encryption switch and applies the subject overrides. The reader looks names up in key tables
 * that pair a key with a record member, and handles the remaining names one by one. Results go
 * straight into the globals, so a member taken later sees, and may replace, what an earlier one
 * stored. Font colours are not part of a read: ConvertColourSettings derives them from the stored
 * specifications.
 */
#include "core/school_details.h"

#include <optional>
#include <type_traits>

#include "core/date_text.h"
#include "core/file_util.h"
#include "core/json_values.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/subject_list.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"

namespace core {

// Marks are kept field by field: Decode adds a key on failure and removes it on success. A key
// whose member is missing from a later document therefore keeps its mark, unless ReadDetails
// clears it through kDefaultedDecodedFields.
std::set<std::string, std::less<>> SchoolDetailsUndecodable;

namespace {

using Details = SchoolDetailsRecord;

// How an encoded text of the details is read.
enum class Decoding {
  Plain,   // taken as it stands
  Server,  // DecodeServerValue
  Mode,    // the import key for a GDPR data file, else as Server
};

// A key must be written in lower case, since names are lower-cased before the search. The same key
// names the field in SchoolDetailsUndecodable.
struct DetailsTextField {
  std::string_view key;
  std::string Details::*field;
  Decoding decoding;
};

struct DetailsNumberField {
  std::string_view key;
  std::int32_t Details::*field;
};

// Keys of the 'variables' lines (fonts aside).
constexpr DetailsTextField kVariableTexts[] = {
    {"smtpfrom", &Details::smtpfrom, Decoding::Mode},
    {"smtpsubject", &Details::smtpsubject, Decoding::Mode},
    {"smtpcomment", &Details::smtpcomment, Decoding::Mode},
    {"smtpserver", &Details::smtpserver, Decoding::Mode},
    {"smtpuser", &Details::smtpuser, Decoding::Mode},
    {"oheader", &Details::oheader, Decoding::Plain},
    {"eheader", &Details::eheader, Decoding::Plain},
    {"ofooter", &Details::ofooter, Decoding::Plain},
    {"efooter", &Details::efooter, Decoding::Plain},
    {"fheader", &Details::fheader, Decoding::Plain},
    {"ffooter", &Details::ffooter, Decoding::Plain},
    {"lportraits", &Details::lportraits, Decoding::Server},
    {"lportraitsosx", &Details::lportraitsosx, Decoding::Server},
    {"openaiorg", &Details::openaiorg, Decoding::Server},
    // The line carries the key encoded twice; the field keeps it encoded once.
    {"openaikey", &Details::openaikey, Decoding::Server},
};

// "class" fills class_ because the plain word is reserved in C++; the key stays as the server
// sends it.
constexpr DetailsNumberField kVariableNumbers[] = {
    {"assessment", &Details::assessment}, {"studentadd", &Details::studentadd},
    {"studentedit", &Details::studentedit}, {"smtpport", &Details::smtpport},
    {"smtpemailhq", &Details::smtpemailhq}, {"smtppdf", &Details::smtppdf},
    {"smtpssl", &Details::smtpssl}, {"top", &Details::top},
    {"bottom", &Details::bottom}, {"header", &Details::header},
    {"footer", &Details::footer}, {"left", &Details::left},
    {"right", &Details::right}, {"start", &Details::start},
    {"page0", &Details::page0}, {"subbreaks", &Details::subbreaks},
    {"twospaces", &Details::twospaces}, {"forcedlimits", &Details::forcedlimits},
    {"boxw", &Details::boxw}, {"boxc", &Details::boxc},
    {"boxb", &Details::boxb}, {"boxm", &Details::boxm},
    {"borderw", &Details::borderw}, {"borderd", &Details::borderd},
    {"borderc", &Details::borderc}, {"border0", &Details::border0},
    {"border1", &Details::border1}, {"bullet", &Details::bullet},
    {"pupil", &Details::pupil}, {"class", &Details::class_},
    {"translate", &Details::translate}, {"dumb", &Details::dumb},
};

// Members of the details object that are fields of their own.
constexpr DetailsTextField kMemberTexts[] = {
    {"name", &Details::name, Decoding::Server},
    {"address", &Details::address, Decoding::Mode},
    {"telephone", &Details::telephone, Decoding::Mode},
    {"website", &Details::website, Decoding::Mode},
    {"email", &Details::email, Decoding::Mode},
    {"alert", &Details::alert, Decoding::Mode},
    {"banks", &Details::banks, Decoding::Mode},
    {"gdprname", &Details::gdprname, Decoding::Mode},
    {"gdprdelname", &Details::gdprdelname, Decoding::Mode},
};

// encrypt2 is more than a stored number: once all members are taken, ReadDetails passes it on to
// SetServerEncryption.
constexpr DetailsNumberField kMemberNumbers[] = {
    {"sessions", &Details::sessions}, {"report", &Details::report},
    {"headteacher", &Details::headteacher}, {"deputyhead", &Details::deputyhead},
    {"encrypt", &Details::encrypt}, {"encrypt2", &Details::encrypt2},
    {"image", &Details::image},
};

struct DateField {
  std::string_view key;
  DateValue Details::*field;
};
constexpr DateField kMemberDates[] = {
    {"gdprbackup", &Details::gdprbackup},
    {"gdprdate", &Details::gdprdate},
    {"gdprdelete", &Details::gdprdelete},
};

// A stamp is kept as the member's text, neither decoded nor read as a date.
struct StampField {
  std::string_view key;
  std::string SchoolListStampsRecord::*field;
};
constexpr StampField kListStamps[] = {
    {"forms", &SchoolListStampsRecord::forms},       {"profiles", &SchoolListStampsRecord::profiles},
    {"reports", &SchoolListStampsRecord::reports},   {"students", &SchoolListStampsRecord::students},
    {"subjects", &SchoolListStampsRecord::subjects}, {"users", &SchoolListStampsRecord::users},
    {"images", &SchoolListStampsRecord::images},
};

// Decoded fields that have a default: a new read starts them without a
// decoding failure.
constexpr std::string_view kDefaultedDecodedFields[] = {
    "gdprname", "gdprdelname", "vsubjects", "lportraits", "lportraitsosx", "openaiorg", "openaikey",
};

// Searches any of the key tables from the front with an exact comparison. The result points into
// the table itself, so it stays valid; nullptr means the key is not in this table and the caller
// goes on to the next one.
template <class Table>
auto FindKey(const Table& table, std::string_view key) -> decltype(&table[0]) {
  for (const auto& entry : table) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// Calls f for every piece of text cut at CR; a piece loses the LF of a CR LF
// line end.
template <class F>
void ForEachLine(std::string_view text, F&& f) {
  // f returns false to stop early. Text without a CR is one piece, so empty text still calls f
  // once with an empty piece, and a CR at the very end gives a last empty piece. An LF alone does
  // not cut: "a\r\nb\nc" gives "a" and "b\nc".
  for (;;) {
    const std::size_t cr = text.find('\r');
    std::string_view piece = text.substr(0, cr);
    if (!piece.empty() && piece.front() == '\n') piece.remove_prefix(1);
    if (!f(piece) || cr == std::string_view::npos) return;
    text.remove_prefix(cr + 1);
  }
}

// The key of a 'variables' line as the reader takes it.
std::string VariableKey(std::string_view line) {
  // Without "=" the whole line is the key. LFs are dropped before trimming, so "\n Top =5" gives
  // "top". WithoutAiKeyLines relies on this same function to recognise the lines the reader would
  // take.
  std::string key = ReplaceAll(line.substr(0, line.find('=')), "\n", "");
  return ToLowerText(TrimBlanks(key));
}

// The state of one read.
class DetailsReader {
 public:
  // import matters to Decoding::Mode alone; a Server field is read with the account key even from
  // a GDPR data file.
  explicit DetailsReader(bool import) : import_(import) {}

  // Stays true for a document that carries no status at all.
  bool saveAllowed() const { return saveAllowed_; }

  // Takes one member, its name already in lower case, and stores it at once. Where several members
  // feed one field, the order of the document decides, because the older forms further down look
  // at what is already there. A name that matches nothing is ignored.
  void Member(std::string_view name, const std::string& text) {
    if (name == "variables") return Variables(text);
    if (name == "actions") return Actions(text);
    if (name == "grades") return Grades(text);
    if (name == "status") {
      // This only holds back the local copy; the other members are still read and stored.
      if (ToLowerText(text) != "ok") saveAllowed_ = false;
      return;
    }
    if (const DetailsTextField* f = FindKey(kMemberTexts, name)) {
      SetText(*f, text);
      // Judged by the decoded text, so an address that is empty or did not decode leaves the way
      // open for "address2" and "postcode".
      if (name == "address" && !SchoolDetails.address.empty()) addressGiven_ = true;
      return;
    }
    if (const DetailsNumberField* f = FindKey(kMemberNumbers, name)) {
      SchoolDetails.*(f->field) = ReadWholeNumber(text);
      return;
    }
    if (const DateField* f = FindKey(kMemberDates, name)) {
      SchoolDetails.*(f->field) = ReadDate(text);
      return;
    }
    if (const StampField* f = FindKey(kListStamps, name)) {
      SchoolListStamps.*(f->field) = text;
      return;
    }
    if (name == "vsubjects") {
      // Unlike SetText, an empty or undecodable value leaves the field as it stands instead of
      // clearing it; a failure is still marked.
      std::string value = Decode("vsubjects", text, Decoding::Mode);
      if (!value.empty()) SchoolDetails.vsubjects = std::move(value);
      return;
    }
    // Members of older servers, taken as they stand.
    if (name == "name2") return SetWhileEmpty(SchoolDetails.name, text);
    if (name == "telephone2") return SetWhileEmpty(SchoolDetails.telephone, text);
    if (name == "email2") return SetWhileEmpty(SchoolDetails.email, text);
    // Backslashes stand for line ends here: "1 High Street\Town" becomes two lines joined by a CR.
    if (name == "address2" && !addressGiven_) {
      SchoolDetails.address = ReplaceAll(text, "\\", "\r");
      return;
    }
    // Added as one more line, so it has to come after "address2", whose assignment would drop a
    // postcode taken earlier.
    if (name == "postcode" && !addressGiven_) SchoolDetails.address += "\r" + text;
  }

 private:
  // Gives the text to store and keeps the field's mark in step with the outcome. A failure yields
  // empty text, so the mark is what tells a lost value from one that is really empty. Plain texts
  // return before the marks are touched.
  std::string Decode(std::string_view field, std::string_view text, Decoding decoding) {
    if (decoding == Decoding::Plain) return std::string(text);
    std::optional<std::string> value = (decoding == Decoding::Mode && import_)
                                           ? TryDecodeImportedValue(text)
                                           : TryDecodeServerValue(text);
    if (value) {
      // std::less<> lets find take a string_view, but erasing by such a key needs C++23, hence the
      // step through the iterator.
      if (const auto it = SchoolDetailsUndecodable.find(field); it != SchoolDetailsUndecodable.end()) {
        SchoolDetailsUndecodable.erase(it);
      }
      return std::move(*value);
    }
    SchoolDetailsUndecodable.emplace(field);
    return {};
  }

  void SetText(const DetailsTextField& f, std::string_view text) {
    SchoolDetails.*(f.field) = Decode(f.key, text, f.decoding);
  }

  // The guard works one way only: "name2" does not replace a name already there, but a "name" that
  // follows it overwrites it through SetText.
  static void SetWhileEmpty(std::string& field, const std::string& text) {
    if (field.empty()) field = text;
  }

  // A server date; one that does not read is no date (0).
  static DateValue ReadDate(std::string_view text) {
    const DateValue date = ParseDateByMask(ServerDateMask, text);
    return date < 0 ? 0 : date;
  }

  void Variables(std::string_view text) {
    ForEachLine(text, [this](std::string_view line) {
      // The first "=" ends the key, so a value may contain more of them: "fheader=a=b" stores
      // "a=b". Lines without "=" are passed over, and both returns are true so that the remaining
      // lines are still read.
      const std::size_t eq = line.find('=');
      if (eq == std::string_view::npos) return true;
      Variable(VariableKey(line), TrimBlanks(line.substr(eq + 1)));
      return true;
    });
  }

  void Variable(std::string_view key, std::string_view value) {
    if (const DetailsTextField* f = FindKey(kVariableTexts, key)) return SetText(*f, value);
    if (const DetailsNumberField* f = FindKey(kVariableNumbers, key)) {
      SchoolDetails.*(f->field) = ReadWholeNumber(value);
      return;
    }
    // Another spelling of the same font key; it has to be changed before the search below.
    if (key == "customf") key = "custom0f";
    for (int i = 0; i < SchoolFontCount; ++i) {
      if (SchoolFontKeys[i].key == key) {
        // Only the text is replaced. The font keeps its old colour until ConvertColourSettings
        // runs.
        SchoolDetails.fonts[i].spec = std::string(value);
        return;
      }
    }
  }

  // The position of a line is its index in the table, its first character the on/off flag and the
  // rest the name: "1as a poem" gives enabled 1 and "as a poem". An empty line clears its entry,
  // and the lines after it keep their places. When no line has any text, which includes a value
  // that did not decode, the built-in actions are put in, all enabled.
  void Actions(std::string_view encoded) {
    const std::string text = Decode("actions", encoded, Decoding::Server);
    int index = 0;
    bool anyNamed = false;
    ForEachLine(text, [&](std::string_view piece) {
      AiActionRecord& action = AiActionTable[static_cast<std::size_t>(index)];
      if (piece.empty()) {
        action = {};
      } else {
        action.enabled = piece.front() == '1' ? 1 : 0;
        action.name = std::string(piece.substr(1));
        // Set by a switched-off line too, so a school that has turned all its actions off does not
        // get the built-in ones back.
        anyNamed = true;
      }
      // Ends the walk when the table is full, so surplus lines never index past its end.
      return ++index < AiActionCount;
    });
    // Entries beyond the last line count as empty ones.
    for (; index < AiActionCount; ++index) AiActionTable[static_cast<std::size_t>(index)] = {};
    if (anyNamed) return;
    // The bound is the length of the built-in list, so AiActionTable must have at least that many
    // entries.
    for (std::size_t i = 0; i < BuiltinAiActions.size(); ++i) {
      AiActionTable[i] = {1, std::string(BuiltinAiActions[i])};
    }
  }

  // Each line sets the scale at its own position: "1Levels=A,B,C" gives enabled 1, title "Levels"
  // and grades "A,B,C". Unlike in Actions, an empty line leaves its scale unchanged, and so do
  // scales beyond the last line. The text is not decoded.
  void Grades(std::string_view text) {
    int index = 0;
    ForEachLine(text, [&](std::string_view piece) {
      if (!piece.empty()) {
        GradeScaleRecord& scale = GradeScaleTable[static_cast<std::size_t>(index)];
        scale.enabled = piece.front() == '1' ? 1 : 0;
        const std::string_view rest = piece.substr(1);
        const std::size_t eq = rest.find('=');
        // Both forms mean a scale without a title: "1A,B" and "1=A,B" store the same grades. The
        // leading "=" is needed when the grades contain one themselves, as "1=a=b" gives "a=b".
        if (eq == std::string_view::npos || eq == 0) {
          scale.title.clear();
          scale.grades = std::string(eq == 0 ? rest.substr(1) : rest);
        } else {
          scale.title = std::string(rest.substr(0, eq));
          scale.grades = std::string(rest.substr(eq + 1));
        }
      }
      return ++index < GradeScaleCount;
    });
  }

  bool import_;
  bool saveAllowed_ = true;
  bool addressGiven_ = false;  // an 'address' with a non-empty text came before
};

// The text of a member's value as JsonValueText gives it.
template <class Json>
std::string MemberText(const Json& value) {
  if constexpr (std::is_same_v<Json, nlohmann::json>) {
    return JsonValueText(value);
  } else {
    // Strings, objects and arrays are answered here, so only simple values such as numbers and
    // booleans are converted to nlohmann::json for JsonValueText.
    if (value.is_string()) return value.template get_ref<const std::string&>();
    if (value.is_object()) return "object";
    if (value.is_array()) return "array";
    return JsonValueText(nlohmann::json(value));
  }
}

void SaveDetailsCopy(const std::string& text, const std::filesystem::path& path) {
  using std::filesystem::perms;
  // A failed write only costs a download next time; the reply was read.
  (void)WriteFileAtomically(path, text, perms::owner_read | perms::owner_write);
}

// A line as the reader takes it (up to a CR) may hold further lines of a
// text edited elsewhere with LF alone as line ends; the reader never sees
// their keys, but an "openaikey" one among them still holds the key: it is
// left out with the LF before it.
void AppendWithoutKeyPieces(std::string& kept, std::string_view line) {
  // The first piece needs no test: if it were an "openaikey" line, its "=" would be the first of
  // the whole line, and WithoutAiKeyLines would have dropped the line already.
  std::size_t lf = line.find('\n');
  kept.append(line.substr(0, lf));
  // For "top=5\nopenaikey=x\nleft=3" the middle piece is skipped together with the LF before it,
  // which leaves "top=5\nleft=3".
  while (lf != std::string_view::npos) {
    const std::size_t next = line.find('\n', lf + 1);
    const std::string_view piece = line.substr(lf + 1, next == std::string_view::npos ? next : next - lf - 1);
    if (piece.find('=') == std::string_view::npos || VariableKey(piece) != "openaikey") {
      kept += '\n';
      kept.append(piece);
    }
    lf = next;
  }
}

// The 'variables' text without its "openaikey" lines (cut at CR, as the
// reader cuts them, and at LF within them), each with its line end; every
// other byte stays.
std::string WithoutAiKeyLines(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t cr = text.find('\r', pos);
    std::string_view line = text.substr(pos, cr == std::string_view::npos ? std::string_view::npos : cr - pos);
    // The LF of a CR LF line end begins the next piece; it ends the line before.
    if (!line.empty() && line.front() == '\n') {
      kept += '\n';
      line.remove_prefix(1);
    }
    // The same two tests as in Variables, so the copy loses exactly what the reader takes as the
    // key. The whole line up to its CR goes, any LFs inside it included, since the reader counts
    // all of that as the value.
    const bool isKey = line.find('=') != std::string_view::npos && VariableKey(line) == "openaikey";
    if (cr == std::string_view::npos) {
      if (!isKey) AppendWithoutKeyPieces(kept, line);
      break;
    }
    pos = cr + 1;
    if (!isKey) {
      AppendWithoutKeyPieces(kept, line);
      // The LF of the dropped line's CR LF must go too, or the next round would add it as a stray
      // line end. "top=5\r\nopenaikey=x\r\nleft=3" thus becomes "top=5\r\nleft=3".
      kept += '\r';
    } else if (pos < text.size() && text[pos] == '\n') {
      ++pos;
    }
  }
  return kept;
}

// The document as its local copy keeps it.
template <class Json>
Json DetailsCopy(const Json& document, AiKeyInCopy aiKey) {
  Json copy = document;
  if (aiKey == AiKeyInCopy::kKept || !copy.is_object()) return copy;
  for (auto it = copy.begin(); it != copy.end(); ++it) {
    // Names are lower-cased as in ReadDetails, so a member written "Variables" is cleaned too.
    // Only the copy changes; the caller's document keeps the line.
    if (ToLowerText(it.key()) == "variables" && it.value().is_string()) {
      it.value() = WithoutAiKeyLines(it.value().template get_ref<const std::string&>());
    }
  }
  return copy;
}

// An empty cachePath does double duty: it selects the import key and turns off writing. The
// defaults have to be set before the loop, or they would overwrite what the members stored, and
// the old marks of those fields are cleared with them.
template <class Json>
bool ReadDetails(const Json& document, const std::filesystem::path& cachePath, AiKeyInCopy aiKey) {
  DetailsReader reader(cachePath.empty());
  const bool isObject = document.is_object();
  if (isObject) {
    SetSchoolDetailsDefaults(SchoolDetails);
    for (const std::string_view field : kDefaultedDecodedFields) {
      if (const auto it = SchoolDetailsUndecodable.find(field); it != SchoolDetailsUndecodable.end()) {
        SchoolDetailsUndecodable.erase(it);
      }
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
      reader.Member(ToLowerText(it.key()), MemberText(it.value()));
    }
    // Waits for the end of the loop because encrypt2 may stand anywhere in the document. Members
    // decoded earlier are not affected: decoding goes by the "~" of a value, and the switch only
    // governs encoding.
    SetServerEncryption(SchoolDetails.encrypt2 != 0);
    ApplySubjectOverrides();
  }
  if (!cachePath.empty() && reader.saveAllowed()) {
    // With the default error handler, dump throws on text that is not valid UTF-8; replace writes
    // U+FFFD instead.
    SaveDetailsCopy(DetailsCopy(document, aiKey).dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                    cachePath);
  }
  return isObject;
}

// A hexadecimal pair read as far as its digits are valid.
std::int32_t HexPair(std::string_view pair) {
  // Stops at the first character that is no digit without padding: "ff" gives 15 * 16 + 15 = 255,
  // "4g" gives 4, and an empty pair 0.
  std::int32_t value = 0;
  for (const char c : pair.substr(0, 2)) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      break;
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

bool ReadSchoolDetails(const nlohmann::ordered_json& document, const std::filesystem::path& cachePath,
                       AiKeyInCopy aiKey) {
  return ReadDetails(document, cachePath, aiKey);
}

// Sorted members suit the fallbacks as well: in lower case, "address" comes before "address2" and
// "postcode", and "name" before "name2".
bool ReadSchoolDetails(const nlohmann::json& document, const std::filesystem::path& cachePath, AiKeyInCopy aiKey) {
  return ReadDetails(document, cachePath, aiKey);
}

// Red is the lowest byte: "Arial,12,B,#FF8000" gives 255 + 256 * 128 + 65536 * 0 = 33023.
std::int32_t FontSpecColour(std::string_view spec) {
  const std::string field = GetTextField(spec, 4, ",");
  const std::string_view colour = TrimBlanks(field);
  if (colour.empty() || colour.front() != '#') return 0;
  const auto pair = [&](std::size_t at) {
    // substr throws when it starts beyond the end, so a short colour is caught here and its
    // missing pairs count as 0: "#ff" gives 255.
    return at < colour.size() ? HexPair(colour.substr(at, 2)) : 0;
  };
  return pair(1) + 256 * pair(3) + 65536 * pair(5);
}

// Each colour is overwritten, so a font whose text has no "#" colour goes to 0. Call it again
// whenever the texts have changed.
void ConvertColourSettings() {
  for (SchoolFontSpec& font : SchoolDetails.fonts) font.colour = FontSpecColour(font.spec);
}

}  // namespace core
