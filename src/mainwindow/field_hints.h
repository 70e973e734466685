#pragma once
// The field hints: a one-line explanation of the text field being edited,
// shown in the hint label of its window (the teacher, form, student, subject
// and report windows, the advanced layout editor, School Details and the
// format and page settings). Every gadget event passes here before its
// handler: a field that takes the focus while empty, or whose text changes,
// shows its hint; any field losing the focus empties every hint label.
//
// Window thread only.

#include <span>
#include <string>

namespace mainwindow {

struct FieldHint {
  int field;
  int label;
  const char* text;
  bool terminology;  // the text's "[form]", "[forms]" and "[student]" in the school's words
};
// Every field that has a hint.
std::span<const FieldHint> FieldHints();

// The hint of a field as shown (terminology applied, the program title put
// in); "" for a field without a hint.
std::string FieldHintText(int field);

// The step of the main loop, for the event being handled.
void ShowFieldHints();

}  // namespace mainwindow
