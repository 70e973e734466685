/*
 * Turns report texts and plain values into RTF, builds the pieces of an exported report and fills
 * the bracketed placeholders of a letter that is already RTF. Plain text passes through one
 * escaping loop, which is also where style tags finally become control words. Until then each tag
 * travels as a single control character, so that resolving placeholders leaves it alone. The
 * letter merge copies its source unescaped and escapes just the values it puts in, using the same
 * box conversion as the export.
 */
#include "writing/rtf_text.h"

#include <array>
#include <utility>

#include "core/text_util.h"
#include "core/unicode_text.h"
#include "writing/placeholders.h"

namespace writing {

namespace {

// The style tags stand as these control characters while the placeholders
// are resolved, and become control words when the text is escaped. The
// characters are taken out of the text and of the box's values first.
constexpr std::array<std::pair<std::string_view, char>, 6> kRtfStyleTags = {{
    {"[b]", '\x01'}, {"[/b]", '\x02'}, {"[i]", '\x03'}, {"[/i]", '\x04'}, {"[u]", '\x05'}, {"[/u]", '\x06'}}};
// Indexed directly by the mark's character value, so the order must follow kRtfStyleTags; entry 0
// only fills the gap. The trailing space ends the control word and is not shown by a reader.
constexpr std::array<std::string_view, 7> kRtfStyleWords = {"", "\\b ", "\\b0 ", "\\i ", "\\i0 ", "\\ul ",
                                                            "\\ulnone "};
constexpr std::array<std::string_view, 6> kRtfAlignmentTags = {"[l]", "[r]", "[c]", "[/l]", "[/r]", "[/c]"};

// The range must cover exactly the marks in kRtfStyleTags, since a character accepted here is used
// as an index into kRtfStyleWords.
bool IsStyleMark(char32_t c) { return c >= 1 && c <= 6; }

std::string WithoutStyleMarks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (!IsStyleMark(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

void AppendUnicodeEscape(std::string& out, char32_t c) {
  // The "?" that a reader without Unicode shows instead is written as
  // "\'3f": some readers take a "?" followed by letters for a word and skip
  // the letters with it.
  const auto unit = [&out](std::uint32_t u) {
    out += "\\u";
    out += std::to_string(static_cast<std::int16_t>(static_cast<std::uint16_t>(u)));
    out += "\\'3f";
  };
  if (c > 0xFFFF) {
    const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
    unit(0xD800 + (v >> 10));
    unit(0xDC00 + (v & 0x3FF));
  } else {
    unit(static_cast<std::uint32_t>(c));
  }
}

// Escapes the text; with styles, the style marks become their control words.
std::string EscapeForRtf(std::string_view text, bool styles) {
  const std::u32string chars = core::ToUtf32(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\r' || c == '\n') {
      // CR LF counts as one break; without the skip it would give two "\line" words.
      if (c == '\r' && i + 1 < chars.size() && chars[i + 1] == '\n') ++i;
      out += "\\line\r\n";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (styles && IsStyleMark(c)) {
      out += kRtfStyleWords[c];
    } else if (c < 32 || c == 127) {
      // Other control characters have no place in a document.
    } else if (c < 128) {
      out += static_cast<char>(c);
    } else {
      AppendUnicodeEscape(out, c);
    }
  }
  return out;
}

bool IsReportParagraph(std::int32_t type) { return type == BoxPreText || type == BoxReportText || type == BoxPostText; }

// A subject's name or a placeholder's as the merge compares them.
std::string MergeKey(std::string_view name) {
  std::string key;
  for (const char c : core::ToLowerText(name)) {
    if (c != ' ' && c != '_' && c != '>') key += c;
  }
  return key;
}

}  // namespace

// Backslashes and braces pass through unchanged, so this suits text that is already RTF; a plain
// value needs RtfEscapeText.
std::string RtfEscapeUnicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : core::ToUtf32(text)) {
    if (c < 128) out += static_cast<char>(c);
    else AppendUnicodeEscape(out, c);
  }
  return out;
}

std::string RtfEscapeText(std::string_view text) { return EscapeForRtf(text, false); }

std::string ReportTextToRtf(std::string_view text, const WriterBox& box, bool secondBrand) {
  std::string work = WithoutStyleMarks(text);
  // Must come before the placeholders are resolved, which removes the tags still standing.
  // "[B]Good[/b]" becomes mark 1, "Good", mark 2, and in the end "\b Good\b0 ".
  for (const auto& [tag, mark] : kRtfStyleTags) work = core::ReplaceAllNoCase(work, tag, std::string(1, mark));
  for (const std::string_view tag : kRtfAlignmentTags) work = core::ReplaceAllNoCase(work, tag, "");
  work = core::ReplaceAllNoCase(work, "[language]", WithoutStyleMarks(box.language));
  work = core::ReplaceAllNoCase(work, "[country]", WithoutStyleMarks(box.country));
  work = core::ReplaceAllNoCase(work, "[subject]", WithoutStyleMarks(box.subject_name));
  // Escaping comes last so that resolved values are escaped too, and so that the backslashes of
  // the style words are not themselves escaped.
  return EscapeForRtf(ResolvePronounPlaceholders(work, 1, secondBrand), true);
}

std::string RtfDocumentStart(std::string_view programTitle, std::string_view periodName, std::string_view company) {
  // The document's properties go in its information group, where word
  // processors read them rather than show them as text.
  return "{\\rtf1\\ansi\\ \r\n{\\info{\\title " + RtfEscapeText(std::string(programTitle) + " RTF Export") +
         "}{\\subject " + RtfEscapeText(core::KeepLettersAndDigits(periodName)) + "}{\\company " +
         RtfEscapeText(company) + "}}";
}

std::string RtfStudentReport(std::string_view forename, std::string_view surname, std::string_view periodName,
                             const core::RecordList<WriterBox>& boxes, bool secondBrand) {
  std::string out = "{\\b " +
                    RtfEscapeText(std::string(forename) + " " + std::string(surname) + "'s " +
                                  std::string(periodName) + " report.") +
                    "\\par }\r\n";
  for (const WriterBox& box : boxes) {
    if (box.type == BoxTitle || box.type == BoxSubHeading) {
      out += "{\\b " + ReportTextToRtf(box.text, box, secondBrand) + "\\par }\r\n";
    } else if (IsReportParagraph(box.type)) {
      // The braces keep a style within its paragraph: a [b] without its [/b] ends with the group
      // and does not run on into the next box.
      out += "{" + ReportTextToRtf(box.text, box, secondBrand) + "\\par}\r\n";
    }
  }
  return out;
}

// Works in one pass over the source; inserted text is not searched again for placeholders.
std::string MergeRtfLetter(std::string_view source, const core::RecordList<WriterBox>& boxes,
                           const core::RecordList<core::SubjectRecord>& subjects, bool secondBrand) {
  std::string out;
  out.reserve(source.size());
  std::size_t pos = 0;
  while (pos < source.size()) {
    std::size_t open = source.find('[', pos);
    if (open == std::string_view::npos) {
      out += source.substr(pos);
      break;
    }
    out += source.substr(pos, open - pos);
    const std::size_t close = source.find(']', open + 1);
    if (close == std::string_view::npos) {
      out += '[';
      pos = open + 1;
      continue;
    }
    const std::size_t inner = source.find('[', open + 1);
    // In "[see [name]" the first bracket is plain text, so "[see " is copied and the placeholder
    // starts at the second one. When no further "[" exists, inner is npos, the largest value, and
    // the test fails.
    if (inner < close) {
      out += source.substr(open, inner - open);
      open = inner;
    }
    // The name, and the codes a word processor put between the brackets.
    std::string name;
    std::string kept;
    bool inControlWord = false;
    for (const char c : source.substr(open + 1, close - open - 1)) {
      // A control word runs up to and including the next space. "[\b Na\b0 me]" gives the name
      // "Name" and the kept codes "\b \b0 ".
      if (inControlWord) {
        kept += c;
        if (c == ' ') inControlWord = false;
      } else if (c == '\\') {
        kept += c;
        inControlWord = true;
      } else if (c == '{' || c == '}' || c == '\r' || c == '\n') {
        kept += c;
      } else {
        name += c;
      }
    }
    const std::string placeholder = "[" + name + "]";
    const std::string value = ReplacePlaceholders(placeholder, 1, secondBrand);
    // An unchanged result means the name is no data placeholder, and the subjects are tried
    // instead.
    if (value != placeholder) {
      out += RtfEscapeText(value);
    } else {
      const std::string key = MergeKey(name);
      bool matched = false;
      // The loop goes on after a match, so every matching box adds its text, in the order of the
      // boxes.
      for (const WriterBox& box : boxes) {
        if (!IsReportParagraph(box.type)) continue;
        const core::SubjectRecord* subject = nullptr;
        for (const core::SubjectRecord& s : subjects) {
          if (s.id == box.subject) {
            subject = &s;
            break;
          }
        }
        if (subject == nullptr) continue;
        const std::string subjectKey = MergeKey(subject->name);
        // "[Maths]" reduces to "maths" and takes the texts of a subject named "Maths" as well as
        // one named "Maths Text".
        if (subjectKey == key || subjectKey == key + "text") {
          out += ReportTextToRtf(box.text, box, secondBrand);
          matched = true;
        }
      }
      // Written unescaped, as its characters come from the letter's own RTF.
      if (!matched) out += placeholder;
    }
    // Dropping these would unbalance the letter's groups when a brace inside the brackets has its
    // partner outside them.
    out += kept;
    pos = close + 1;
  }
  return out;
}

}  // namespace writing
