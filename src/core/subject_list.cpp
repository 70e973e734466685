/*
 * Keeps the built-in entries of SubjectList in step with the template table and the school's
 * renaming text, and derives the lookup keys in UserSubjectSet. Built-in entries carry their
 * template name and bank beside the shown ones, so overrides can be undone and applied again.
 * AppendTemplateSubjects ends by applying the overrides itself. RebuildSubjectNameSet is a
 * separate call that reads the names as they stand at that moment.
 */
#include "core/subject_list.h"

#include "core/builtin_tables.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"

namespace core {

std::set<std::string, std::less<>> UserSubjectSet;

namespace {

void RemoveAll(std::string& text, char c) { std::erase(text, c); }

// Calls f for every piece of text cut at sep.
template <class F>
void ForEachPiece(std::string_view text, char sep, F&& f) {
  // Empty text still gives one empty piece, and "a,,b" gives "a", "" and "b", so the callbacks
  // have to cope with empty pieces.
  for (;;) {
    const std::size_t at = text.find(sep);
    f(text.substr(0, at));
    if (at == std::string_view::npos) return;
    text.remove_prefix(at + 1);
  }
}

void EnterSubjectName(std::string_view name) {
  std::string key = NormaliseSubjectNameKey(name);
  if (!key.empty()) UserSubjectSet.insert(std::move(key));
}

}  // namespace

std::string NormaliseSubjectNameKey(std::string_view name) {
  // Blanks go first so that "[ C ]" also becomes "[c]" and is removed. "Art [c] [x]" runs through
  // "art[c][x]" and "art[x]" to "art".
  std::string key = ToLowerText(name);
  RemoveAll(key, ' ');
  key = ReplaceAll(key, "[c]", "");
  if (const std::size_t bracket = key.find('['); bracket != std::string::npos) key.resize(bracket);
  RemoveAll(key, ',');
  return key;
}

void AppendTemplateSubjects() {
  SubjectList.Clear();
  for (const TemplateSubjectRecord& t : TemplateSubjectList) {
    if (t.id == SkippedTemplateSubjectId) continue;
    SubjectRecord subject;
    // The negative sign marks the entry as built-in; ApplySubjectOverrides resets and renames by
    // that sign.
    subject.id = -t.id;
    subject.name = subject.templateName = std::string(t.name);
    subject.bank = subject.templateBank = std::string(t.title);
    SubjectList.Add(std::move(subject));
  }
  ApplySubjectOverrides();
}

void ApplySubjectOverrides() {
  auto keep = SubjectList.KeepPosition();
  for (SubjectRecord& subject : SubjectList) {
    if (subject.id >= 0) continue;
    subject.name = subject.templateName;
    subject.bank = subject.templateBank;
  }
  ForEachPiece(SchoolDetails.vsubjects, '\r', [](std::string_view piece) {
    // Trimmed of blanks, and of the LF of a CR LF line end.
    std::string_view line = piece;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\n')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.remove_suffix(1);
    if (line.empty()) return;
    const std::int32_t n = ReadWholeNumber(GetTextField(line, 1, "\t"));
    // Only built-in subjects are renamed: the school's own subjects are not
    // reset by the step above, so a rename of one would outlive its line.
    if (n <= 0) return;
    SubjectRecord* subject = SubjectList.FindKeep([n](const SubjectRecord& s) { return s.id == -n; });
    if (!subject) return;
    subject->name = GetTextField(line, 2, "\t");
    subject->bank = GetTextField(line, 3, "\t");
  });
}

void RebuildSubjectNameSet() {
  UserSubjectSet.clear();
  if (!UserSubjectsText.empty()) {
    ForEachPiece(UserSubjectsText, ',', EnterSubjectName);
    return;
  }
  for (const SubjectRecord& subject : SubjectList) EnterSubjectName(subject.name);
}

}  // namespace core
