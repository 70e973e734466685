#pragma once
// The events of the layout windows: the Layouts window (add, clone, edit,
// hide, tidy, delete, import, export), the normal layout editor (its section
// list editing, border, conversion and Ok), the section dialogs' Ok and
// Cancel, and the drops of subjects and section types on the editors' lists.
//
// Window thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// 0 edit an existing layout, 1 add a new one, 2 clone one: set before a
// layout editor opens, read by its Ok.
inline std::int32_t LayoutEditMode = 0;
// The section dialogs' contract with the layout editors: add (1) at or
// replace (0) the section at EditedSectionIndex.
inline std::int32_t SectionEditAdding = 0;
inline std::int32_t EditedSectionIndex = 0;
// Sections copied in the normal layout editor, kept for the whole run.
inline std::string NormalSectionClipboard;
// Sections copied in the advanced layout editor, kept apart from the normal
// editor's.
inline std::string AdvancedSectionClipboard;

// Installs the handlers of the layout windows' gadgets (the Layouts menu
// item's is set beside it, in app/run_main_window.cpp).
void ConnectLayoutWindows();

// The drop events (the main loop's handleDrop): files dropped from outside
// the program go to their gadget's picture target (picture_drops.h); a
// subject dragged onto the normal editor's list, a section type onto the
// advanced editor's.
void HandleDrop();

// A section editor's Ok for the layout editor `owner` (29 or 30): inserts the
// section at EditedSectionIndex when adding, else replaces that section; then
// moves the advanced editor's palette to `nextType` (a palette line, -1 to
// leave it) after an add, refills the owner's list and closes `dialog`.
void StoreEditorSection(int dialog, int owner, const std::string& section, int nextType);
// A section editor's Cancel: refills the owner's list and closes `dialog`.
void CloseEditorSection(int dialog, int owner);

// Downloads the layouts again and refills the lists that show them.
void RefreshLayoutLists();

// What a document names that may keep a record from being deleted.
enum class DocumentUse { kLayout, kForm, kReportPeriod };

// Whether a document of any report period uses the layout, form or report
// period with the id: the documents of this run, then the documents asked
// of the server (every period's; for a report period, its own). nullopt when
// that cannot be told (offline, or a period's documents did not come).
std::optional<bool> UsedByDocuments(DocumentUse use, std::int32_t id);
std::optional<bool> LayoutUsedByDocuments(std::int32_t layoutId);
// Whether the record may be deleted as no document uses it; false, after an
// error message titled `title` ("Unable to delete layout"), when a document
// uses it or when that cannot be told.
bool FreeOfDocuments(DocumentUse use, std::int32_t id, std::string_view title);

// One error message for the records a hide request failed for ("Unable to
// hide 2 layouts." and a line "name: the server's reason" each); noun is the
// record's word ("layout", "[form]", "report"). Nothing when none failed.
void ReportHideFailures(const std::vector<std::string>& failed, std::string_view noun);

// The check of a dialog's height and word fields before Ok: empty when they
// are fine, else the message that refuses them.
std::string CheckSectionLimits(std::string_view minHeight, std::string_view maxHeight, std::string_view minWords,
                               std::string_view maxWords);

}  // namespace mainwindow
