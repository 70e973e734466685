// libFuzzer target for the report-text operations: any bytes as the text of
// the active report-text box, with the caret, selection, student and options
// taken from the first bytes. The tag operations, the bold toggle, the
// typed-word conversion and the editing commands (insertion at the caret,
// the word at the caret and its replacement, activating a box) must end
// without a crash and leave the caret and both selection ends inside the
// text (a locked box unchanged); placeholder expansion, plain-text
// resolution and templating must end without a crash.
//
// The unit tests replay the committed corpus (fuzz/report_text_seeds)
// through this same function.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/personal_settings.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "writing/editing_commands.h"
#include "writing/placeholders.h"
#include "writing/pronoun_conversion.h"
#include "writing/text_tags.h"
#include "writing/writer_box.h"

namespace {

constexpr std::size_t kOptionBytes = 8;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "report text operations: %s\n", what);
  std::abort();
}

struct Box {
  std::string text;
  std::int32_t caret = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t locked = 0;
  writing::ReportTextView View() { return {text, caret, start, end, locked}; }
};

void CheckInside(const Box& box, const char* operation) {
  const auto length = static_cast<std::int64_t>(core::ToUtf32(box.text).size());
  for (const std::int32_t p : {box.caret, box.start, box.end}) {
    if (p < 0 || p > length) Fail(operation);
  }
}

// Runs an operation on the box; a locked box must come back as it was.
template <class Operation>
void Run(Box& box, const char* name, Operation&& operation) {
  const Box before = box;
  operation(box);
  CheckInside(box, name);
  if (box.locked != 0 &&
      (box.text != before.text || box.caret != before.caret || box.start != before.start || box.end != before.end)) {
    Fail(name);
  }
}

void SetStudent(std::uint8_t choice) {
  struct Student {
    const char* forename;
    const char* knownAs;
    const char* surname;
  };
  static constexpr Student kStudents[] = {
      {"Samantha", "Sam", "Jones"}, {"James", "James", "O'Neil"},     {"", "", ""},
      {"[he/she]", "[*his/her]", "[surname]"}, {"Zoë", "Zo", "Ünal-Smith"}, {"Mary Ann", "Mary Ann", "de la Cruz"},
  };
  const Student& s = kStudents[choice % std::size(kStudents)];
  core::CurrentStudentForename = s.forename;
  core::CurrentStudentKnownAs = s.knownAs;
  core::CurrentStudentSurname = s.surname;
  core::SchoolDetails.name = choice & 8 ? "[school] of [forename]" : "Hill School";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t o[kOptionBytes] = {};
  for (std::size_t i = 0; i < kOptionBytes && i < size; ++i) o[i] = data[i];
  const std::size_t skip = size < kOptionBytes ? size : kOptionBytes;
  const std::string text(reinterpret_cast<const char*>(data) + skip, size - skip);
  const auto length = static_cast<std::int32_t>(core::ToUtf32(text).size());

  core::CurrentStudentGender = o[0] % 4;  // 3 is outside the codes
  core::SchoolDetails.dumb = o[0] >> 2 & 1;
  core::Settings.ShowCommands = o[0] >> 3 & 1;
  const bool secondBrand = (o[0] >> 4 & 1) != 0;
  const std::int32_t nameMode = o[0] >> 5 & 1;
  const std::int32_t nameAsPronoun = o[0] >> 7 & 1;
  SetStudent(o[7]);

  Box box{text, o[1] % (length + 1), o[2] % (length + 1), o[3] % (length + 1), o[0] >> 6 & 1};
  static constexpr const char* kStyles[] = {"b", "i", "u", "s"};
  const char* style = kStyles[o[4] % 4];
  const std::string open = "[" + std::string(style) + "]";
  const std::string close = "[/" + std::string(style) + "]";

  Run(box, "tidy", [](Box& b) { writing::TidyFormattingTags(b.View()); });
  Run(box, "expand", [](Box& b) {
    if (writing::ExpandSelectionToTags(b.View()) && b.start > b.end) Fail("expand order");
  });
  Run(box, "find", [&](Box& b) {
    const std::int32_t before = writing::FindTagBeforeSelection(b.View(), open, close);
    const std::int32_t after = writing::FindTagAfterSelection(b.View(), close, open);
    if ((before | after) > 1 || (b.locked != 0 && (before | after) != 0)) Fail("find result");
  });
  Run(box, "toggle", [&](Box& b) {
    const std::string toggled = writing::StyleToggleText(b.View(), style);
    writing::ReplaceSelectionText(b.View(), toggled);
    writing::TidyFormattingTags(b.View());
  });
  Run(box, "convert", [](Box& b) { writing::ConvertWordAtCursor(b.View()); });
  Run(box, "strip", [](Box& b) { writing::StripAllFormattingTags(b.View()); });

  // Positions far outside the text read as its ends.
  Box wild{text, static_cast<std::int8_t>(o[1]) * 1000, -static_cast<std::int32_t>(o[2]), length + o[3], 0};
  writing::ExpandSelectionToTags(wild.View());
  writing::FindTagBeforeSelection(wild.View(), open, close);
  writing::FindTagAfterSelection(wild.View(), close, open);
  writing::ConvertWordAtCursor(wild.View());
  writing::ReplaceSelectionText(wild.View(), style);
  CheckInside(wild, "wild");

  // The word that ends at an offset, with the character after it.
  const std::u32string characters = core::ToUtf32(text);
  const std::size_t cut = characters.empty() ? 0 : o[5] % characters.size();
  const std::size_t from = cut - std::min<std::size_t>(cut, o[6] % 12);
  const std::string word = core::FromUtf32(std::u32string_view(characters).substr(from, cut - from));
  const std::string next = cut < characters.size() ? core::FromUtf32(characters.substr(cut, 1)) : std::string();
  writing::WordToPronounPlaceholder(word, next, core::CurrentStudentGender, static_cast<std::int32_t>(from));
  writing::LeadingWord(text);

  // The editing commands on the same text as the active box of a report,
  // inserting a piece of the text itself (tags and placeholders included).
  writing::WriterBoxList.Clear();
  writing::WriterBox& active = writing::WriterBoxList.Add();
  active.type = writing::BoxReportText;
  active.active = 1;
  active.canvas = 9999;  // no such gadget: nothing is focused
  active.locked = o[0] >> 6 & 1;
  active.text = text;
  active.caret = o[1] % (length + 1);
  active.selection_start = o[2] % (length + 1);
  active.selection_end = o[3] % (length + 1);
  const auto edited = [&active](const char* name, auto&& command) {
    Box before{active.text, active.caret, active.selection_start, active.selection_end, active.locked};
    command();
    Box after{active.text, active.caret, active.selection_start, active.selection_end, active.locked};
    CheckInside(after, name);
    if (active.locked != 0 && (after.text != before.text || after.caret != before.caret ||
                               after.start != before.start || after.end != before.end)) {
      Fail(name);
    }
  };
  const std::int32_t flags = o[5];
  edited("insert", [&] {
    writing::InsertTextAtCaret(word, flags & 1, flags >> 1 & 1, flags >> 2 & 1, 0, flags >> 3 & 1, flags >> 4 & 1);
  });
  edited("insert tag", [&] { writing::InsertTextAtCaret(open, 0, 0, 0, 0, flags >> 5 & 1, 0); });
  edited("word", [&] {
    const std::string atCaret = writing::WordAtCaret();
    if (active.locked != 0 && !atCaret.empty()) Fail("word of a locked box");
    writing::ReplaceWordAtCaret(next + word);
  });
  edited("convert", [] { writing::ConvertWordAtCursor(); });
  edited("tidy", [] {
    writing::TidyFormattingTags();
    writing::ExpandSelectionToTags();
  });
  edited("activate", [&] {
    const std::int32_t from = o[6] % 3 - 1;
    const std::int32_t index = writing::ActivateNextReportBox(from);
    if (index != (active.locked != 0 || from > 0 ? -1 : 0)) Fail("activated box");
  });
  writing::WriterBoxList.Clear();

  const std::string replaced = writing::ReplacePlaceholders(text, o[4] & 1, secondBrand);
  const std::string plain = writing::ResolvePronounPlaceholders(text, nameMode, secondBrand);
  if (text.find('[') == std::string::npos && (replaced != text || plain != text)) Fail("text without groups");
  writing::HasNoAlternativeGroups(text);
  writing::DecodeImportedPlaceholders(text);
  const std::string templated = writing::TemplatiseText(text, nameAsPronoun);
  if (core::SchoolDetails.dumb == 0 && !templated.empty() &&
      (templated.size() < 2 || templated.compare(templated.size() - 2, 2, "  ") != 0)) {
    Fail("template ending");
  }
  return 0;
}
