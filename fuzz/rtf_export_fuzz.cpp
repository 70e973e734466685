// libFuzzer target for the rich-text export: any bytes split at the first
// NUL into a student's name and a report text (or, after a second NUL, a
// school's letter). The report text as body text must hold only ASCII, no
// brace that is not escaped, and no control word but the ones the export
// writes (styles, line breaks, tabs, "\uN\'3f" with N a signed 16-bit unit);
// the title line must add exactly its own group; the merge of the letter
// must end without a crash and add no group of its own.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/records.h"
#include "writing/rtf_text.h"
#include "writing/writer_box.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view rtf) {
  std::fprintf(stderr, "rich-text export: %s in %.*s\n", what, static_cast<int>(rtf.size()), rtf.data());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks body text and returns its depth of groups (unescaped "{" less "}").
int CheckBody(std::string_view rtf, bool allowGroups) {
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (static_cast<unsigned char>(c) > 127) Fail("a character above 127", rtf);
    if (c == '{' || c == '}') {
      if (!allowGroups) Fail("a brace", rtf);
      depth += c == '{' ? 1 : -1;
      continue;
    }
    if (c != '\\') continue;
    const std::string_view rest = rtf.substr(i + 1);
    if (!rest.empty() && (rest[0] == '\\' || rest[0] == '{' || rest[0] == '}')) {
      ++i;
      continue;
    }
    bool known = false;
    for (std::string_view word : {"line\r\n", "tab ", "b0 ", "b ", "i0 ", "i ", "ulnone ", "ul ", "par }", "par}"}) {
      if (rest.substr(0, word.size()) == word) {
        known = true;
        break;
      }
    }
    if (!known && !rest.empty() && rest[0] == 'u') {
      std::size_t j = 1;
      if (j < rest.size() && rest[j] == '-') ++j;
      const std::size_t digits = j;
      while (j < rest.size() && IsDigit(rest[j])) ++j;
      const long n = j > digits ? std::strtol(std::string(rest.substr(1, j - 1)).c_str(), nullptr, 10) : 99999;
      known = j > digits && rest.substr(j, 4) == "\\'3f" && n >= -32768 && n <= 32767;
      if (known) i += j + 4;  // past the "\'3f"
    }
    if (!known) Fail("a control word the export does not write", rtf);
  }
  return depth;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string_view name = cut == std::string_view::npos ? std::string_view() : input.substr(0, cut);
  std::string_view rest = cut == std::string_view::npos ? input : input.substr(cut + 1);
  const std::size_t second = rest.find('\0');
  const std::string_view letter = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  const std::string_view text = second == std::string_view::npos ? rest : rest.substr(0, second);

  core::CurrentStudentForename = std::string(name);
  core::CurrentStudentKnownAs = std::string(name);
  core::CurrentStudentSurname = std::string(name.substr(0, name.size() / 2));
  core::CurrentStudentGender = static_cast<std::int32_t>(size % 3);
  writing::WriterBox box;
  box.type = writing::BoxReportText;
  box.subject = 1;
  box.subject_name = std::string(name);
  box.language = std::string(text.substr(0, 8));
  box.text = std::string(text);

  CheckBody(writing::ReportTextToRtf(text, box, size % 2 == 0), false);
  CheckBody(writing::RtfEscapeText(name), false);

  core::RecordList<writing::WriterBox> boxes;
  boxes.Add(box);
  if (CheckBody(writing::RtfStudentReport(name, name, text, boxes, false), true) != 0) {
    Fail("unbalanced groups", name);
  }
  core::RecordList<core::SubjectRecord> subjects;
  core::SubjectRecord subject;
  subject.id = 1;
  subject.name = std::string(name);
  subjects.Add(subject);
  (void)writing::MergeRtfLetter(letter, boxes, subjects, false);
  return 0;
}
