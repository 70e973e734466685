#pragma once
// The report editor's menu commands: grades, the clipboard and paste
// variants, raw edit, placeholder variants, special characters, symbols and
// bullets, text scale, undo and redo, the style and colour tags, removing
// and refreshing the automatic page breaks, and putting
// an earlier text back into a box (recovery data, the last downloaded copy,
// a local restore copy, the section's own text).
//
// Every command that changes a box (its text, grade, state, assessment or
// text size) acts only on a box that writing::BoxEditable allows: unlocked,
// in the school's current report period, not drawn by a thread; the change
// marks the box edited for saving. The pure pieces below are what the
// commands insert; the commands themselves are menu handlers.
//
// Window thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mainwindow {

// True when the report on screen is of the school's current report period.
bool InCurrentReportPeriod();

// --- Grades ----------------------------------------------------------------------
inline constexpr int kGradeFieldCount = 49;
// The grade text with field `slot` (0 to 48) set to value: 49 fields, each
// followed by ","; the fields of `old` are kept, missing ones are empty.
std::string GradeTextWith(std::string_view old, int slot, std::string_view value);
// A typed grade value: every "," removed and blanks trimmed.
std::string TypedGradeValue(std::string_view typed);

// --- Clipboard -------------------------------------------------------------------
// The text the program keeps from its own cut and copy, placeholders unresolved.
inline std::string InternalClipboard;
// Text of another program: CR LF and lone CR become "\n".
std::string ClipboardToReportText(std::string_view clip);
// A report text for other programs: CR LF line ends, placeholders resolved
// for the current student.
std::string ReportTextForClipboard(std::string_view text);
// What a paste command (187 to 192) inserts, from the internal clipboard
// (187) or the system clipboard's text (the others).
std::string PastedText(int menu, std::string_view internalClipboard, std::string_view systemClipboard);

// --- Small insertions --------------------------------------------------------------
// The replacement of the highlighted placeholder group by menus 195 to 199;
// nullopt when the command inserts nothing.
std::optional<std::string> PlaceholderVariant(int menu, std::string_view highlighted);
// The character of menus 211 to 294 (UTF-8); empty for another id.
std::string SpecialCharacterText(int menu);
// The tag of menus 338 to 367; empty for another id.
std::string SymbolTag(int menu);

// --- Style and colour tags -------------------------------------------------------------
// The text that replaces the selection for a style pair: the selection
// without its own open and close tags (any case), closed before and opened
// again after when the style is open on both sides, closed before when it is
// open only before, wrapped otherwise.
std::string StyledSelection(std::string_view selected, std::string_view open, std::string_view close,
                            bool openBefore, bool openAfter);
// The colour word of menus 295 to 300; empty for another id.
std::string_view ColourWord(int menu);

// Sets the handlers of the commands above.
void ConnectEditorCommands();

}  // namespace mainwindow
