/*
 * Runs the Layouts window, the normal and advanced layout editors, and the section dialogs they
 * open. ConnectLayoutWindows ties gadgets to the functions here, and HandleDrop takes drag and
 * drop. Both editors work on EditedSectionList, a ":"-joined string whose section i belongs to row
 * i of the visible list, so the two must keep the same count and order. SectionEditAdding and
 * EditedSectionIndex are set before a section dialog opens and tell its Ok whether to insert or
 * replace; LayoutEditMode tells a save whether to add or update. Section edits stay local until
 * the editor's own Ok uploads them.
 */
#include "layouts/layout_events.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <set>
#include <vector>

#include "core/builtin_tables.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/custom_surface_art.h"
#include "layouts/custom_surface_editor.h"
#include "layouts/grid_layout_editor.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/layout_file.h"
#include "layouts/layout_lists.h"
#include "layouts/picture_drops.h"
#include "layouts/layout_sections.h"
#include "layouts/section_dialogs.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"
#include "writing/editor_hooks.h"
#include "writing/student_document.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

namespace {

using namespace layouts;
constexpr int kStatusBar = 8;
constexpr std::string_view kPflPattern = "Layout (*.pfl)|*.pfl";

bool DoubleClick() { return CurrentEventIs(plat::GadgetEventType::kLeftDoubleClick); }

// Gives -1 when no row is current, so callers that must tell "nothing selected" from a row without
// a usable id test the gadget state themselves.
std::int32_t CurrentItemData(int list) {
  const int current = plat::GetGadgetState(list);
  return current >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(list, current)) : -1;
}

std::string WithPflEnding(std::string path) {
  // The length test comes first because size() - 4 would wrap around on a shorter path and make
  // substr throw. The ending is compared in lower case, so "Year7.PFL" stays as it is while
  // "Year7" becomes "Year7.pfl".
  if (path.size() < 4 || core::ToLowerText(path.substr(path.size() - 4)) != ".pfl") path += ".pfl";
  return path;
}

// Hides each layout (a "!" before its name); the names of those the server
// refused are collected for one message.
void HideLayouts(const std::vector<std::int32_t>& ids, std::vector<std::string>& failed) {
  for (std::int32_t id : ids) {
    // An id that is not in LayoutList, or a layout whose name already starts with "!", is skipped
    // without being counted as a failure. The second test also keeps a name from gaining a second
    // "!".
    core::LayoutRecord* layout = core::LayoutList.FindKeep([&](const core::LayoutRecord& l) { return l.id == id; });
    if (layout == nullptr || (!layout->name.empty() && layout->name.front() == '!')) continue;
    // The new name goes on a copy, and the record in LayoutList takes it only after the server has
    // accepted it. A refused upload therefore leaves the local list agreeing with the server.
    core::LayoutRecord hidden = *layout;
    hidden.name = "!" + layout->name;
    if (server::UploadProfileChanges(core::LoginUsername, core::LoginPassword, hidden, kStatusBar) != 0) {
      layout->name = hidden.name;
    } else {
      failed.push_back(layout->name + ": " + core::LastServerError);
    }
  }
}

// --- Layouts window ------------------------------------------------------------------

void ImportLayout() {
  const std::string chosen = plat::OpenFileRequester("Import layout", "", kPflPattern, 0);
  if (chosen.empty()) return;
  // The loader answers with the reason for a failure, so an empty string means success.
  const std::string reason =
      layouts::LoadLayoutFileForImport(WithPflEnding(chosen), core::AccountCode, core::LoginUsername, core::LoginPassword);
  if (reason.empty()) {
    writing::LoadStudentDocument(core::LoginUsername, core::LoginPassword, 1, 1);
    core::ShowClickOkMessage("Completed importing layout.");
  } else {
    core::ShowErrorMessage("Problem importing layout.\r\r" + reason);
  }
}

void ExportLayout() {
  const std::int32_t id = CurrentItemData(kLayoutsList);
  // The state is tested again because CurrentItemData gives -1 both for no current row and for a
  // row that carries -1. Only the first case deserves the "nothing selected" message; the second
  // ends silently at the null layout below.
  if (plat::GetGadgetState(kLayoutsList) < 0) {
    core::ShowNothingSelected(false);
    return;
  }
  const core::LayoutRecord* layout =
      id < 0 ? nullptr : core::LayoutList.FindKeep([&](const core::LayoutRecord& l) { return l.id == id; });
  if (layout == nullptr) return;
  // The suggested file name is the layout's own name. The chosen path still goes through
  // WithPflEnding, as the user may have typed one without the ending.
  const std::string chosen = plat::SaveFileRequester("Export layout", layout->name + ".pfl", kPflPattern, 0);
  if (chosen.empty()) return;
  if (!layouts::ExportLayoutDefinition(*layout, WithPflEnding(chosen))) {
    core::ShowErrorMessage("Cannot create export layout file.");
    return;
  }
  core::ShowClickOkMessage("Layout exported.");
}

// Collects the layout ids in use from students and forms, then hides the rest through HideLayouts
// instead of deleting them. A layout used only by a hidden form, or only by a student without a
// form, counts as unused.
void TidyLayouts() {
  if (!core::ConfirmAction("tidy by hiding any layouts that are not used by any [forms] or [student]s")) return;
  std::set<std::int32_t> used;
  for (const core::StudentRecord& student : core::StudentList)
    if (student.form_id != 0 && student.profile_id != 0) used.insert(student.profile_id);
  for (const core::FormRecord& form : core::FormList) {
    // A form whose name starts with "!" is hidden, so it does not keep its three layouts visible.
    if (!form.name.empty() && form.name.front() == '!') continue;
    for (std::int32_t id : {form.profile_id, form.profile1_id, form.profile2_id})
      if (id != 0) used.insert(id);
  }
  std::vector<std::int32_t> unused;
  // Layouts already hidden are left out here. The ids go into a separate vector first, so the walk
  // over LayoutList is finished before HideLayouts changes names in it.
  for (const core::LayoutRecord& layout : core::LayoutList)
    if (!used.contains(layout.id) && !(!layout.name.empty() && layout.name.front() == '!')) unused.push_back(layout.id);
  std::vector<std::string> failed;
  HideLayouts(unused, failed);
  core::ShowProgressStep("Downloading latest layout list", 1);
  RefreshLayoutLists();
  // The failures are shown after the refresh, so the list behind the message is already up to
  // date.
  ReportHideFailures(failed, "layout");
}

// Returns the ids stored in the rows, not row numbers, so the result stays usable after the list
// has been refilled.
std::vector<std::int32_t> SelectedLayoutIds() {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < plat::CountGadgetItems(kLayoutsList); ++i)
    if ((plat::GetGadgetItemState(kLayoutsList, i) & plat::ItemState::kSelected) != 0)
      ids.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kLayoutsList, i)));
  return ids;
}

// Offers hiding first: Yes hides the selected layouts, No goes on to a second confirmation before
// deleting, and any other answer changes nothing. The ids are read once, before either path
// refills the list.
void DeleteLayouts() {
  const int n = core::CountListItemsInState(kLayoutsList);
  if (n == 0) {
    core::ShowNothingSelected(true);
    return;
  }
  const std::string plural = core::ChooseByCount(n, "", "s");
  const std::int32_t answer = core::AskYesNoCancel(
      "Important\x1b"
      "Deleting a layout is not recommended as it may permanently affect other report data.\r\r"
      "Would you rather hide the layout" + plural + " instead?",
      0, core::MessageFlags::kQuestion);
  const std::vector<std::int32_t> ids = SelectedLayoutIds();
  if (answer == core::MessageAnswer::kYes) {
    std::vector<std::string> failed;
    HideLayouts(ids, failed);
    core::ShowProgressStep("Downloading latest layout list", 1);
    RefreshLayoutLists();
    ReportHideFailures(failed, "layout");
    return;
  }
  if (answer != core::MessageAnswer::kNo) return;
  if (!core::ConfirmAction("delete " + std::to_string(n) + " layout" + plural, kIconDeleteLayout)) return;
  for (std::int32_t id : ids) {
    // A layout that is in use, or whose use cannot be established, is skipped with a message from
    // FreeOfDocuments, and the loop goes on with the other ids.
    if (!FreeOfDocuments(DocumentUse::kLayout, id, "Unable to delete layout")) continue;
    // A result of 0 is a failure. The message appears for each refused layout, and the later ones
    // are still tried.
    if (server::DeleteProfileOnServer(core::LoginUsername, core::LoginPassword, id, kStatusBar) == 0)
      core::ShowErrorWithDetail("Unable to delete layout.");
  }
  core::ShowProgressStep("Downloading latest layout list", 1);
  RefreshLayoutLists();
}

// Opens the editor for the current row. Mode 0 makes the later save update the existing layout and
// mode 2 makes it add a clone; mode 1, used for a new layout, is set by the Add button instead.
void OpenEditorFromList(std::int32_t mode, int clone) {
  if (plat::GetGadgetState(kLayoutsList) < 0) {
    core::ShowNothingSelected(false);
    return;
  }
  // Set only after the selection test, so a click with nothing selected leaves the mode of an
  // editor that is already open untouched.
  LayoutEditMode = mode;
  layouts::OpenLayoutEditorById(core::LoginUsername, core::LoginPassword, CurrentItemData(kLayoutsList),
                                kLayoutsWindow, clone);
}

// --- Section list editing (window 29) -------------------------------------------------

int SectionInsertPosition(int list) {
  const int current = plat::GetGadgetState(list);
  return current >= 0 ? current + 1 : plat::CountGadgetItems(list);
}

// An empty mask rebuilds the rows and a non-empty one rewrites them in place, so after a change in
// the number of rows either the gadget must already match EditedSectionList or the mask must be
// empty.
void Refill(int list, std::string_view mask) {
  if (list == kAdvancedEditSections) layouts::FillLayoutSectionsList(mask);
  else layouts::FormatSectionListLines(mask);
}

// Inserts one section into the string and a matching row into the list. The blank row has to exist
// before the mask is taken: the mask holds one character per row, and the refill writes into
// existing rows instead of creating them.
void InsertSectionAt(int list, int position, std::string_view section) {
  EditedSectionList = core::RemoveColonField(EditedSectionList, position, section, true);
  plat::AddGadgetItem(list, position, "");
  plat::SetGadgetState(list, position);
  plat::SetGadgetItemState(list, position, plat::ItemState::kSelected);
  Refill(list, core::GadgetCheckedMask(list));
}

void DirectInsert(int list, std::string_view section) { InsertSectionAt(list, SectionInsertPosition(list), section); }

// The last argument false replaces field i, where true inserts before it. The visible row is not
// touched, so a refill has to follow.
void SetSection(int i, std::string_view section) {
  EditedSectionList = core::RemoveColonField(EditedSectionList, i, section, false);
}

// Copies the tick boxes into the section string: an unticked row's section starts with "*" and a
// ticked one's does not. Unticking the row of "3,1" gives "*3,1", and ticking it again gives
// "3,1".
void ApplySectionTicks(int list) {
  std::vector<std::string> sections = SplitSections(EditedSectionList);
  const int rows = plat::CountGadgetItems(list);
  // Bounded by both counts, so sections without a row keep the mark they have.
  for (int i = 0; i < rows && i < static_cast<int>(sections.size()); ++i) {
    std::string section = sections[static_cast<std::size_t>(i)];
    // The old mark is looked for after any leading blanks and removed whatever the tick says, so a
    // row that stays unticked does not collect a second "*".
    const std::size_t first = section.find_first_not_of(' ');
    if (first != std::string::npos && section[first] == '*') section.erase(first, 1);
    if ((plat::GetGadgetItemState(list, i) & plat::ItemState::kChecked) == 0) section = "*" + section;
    sections[static_cast<std::size_t>(i)] = section;
  }
  std::string joined;
  for (std::size_t i = 0; i < sections.size(); ++i) joined += (i > 0 ? ":" : "") + sections[i];
  EditedSectionList = joined;
}

// Exchanges two sections in the string alone and ignores an index outside it. The rows are redrawn
// once by the caller after all its swaps.
void SwapSections(int a, int b) {
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  if (a < 0 || b < 0 || a >= static_cast<int>(sections.size()) || b >= static_cast<int>(sections.size())) return;
  std::vector<std::string> swapped = sections;
  std::swap(swapped[static_cast<std::size_t>(a)], swapped[static_cast<std::size_t>(b)]);
  std::string joined;
  for (std::size_t i = 0; i < swapped.size(); ++i) joined += (i > 0 ? ":" : "") + swapped[i];
  EditedSectionList = joined;
}

// Moves each selected section up one place, with the selection following. If the first row is
// selected nothing moves, because there is no room above the block.
void MoveSelectedSectionsUp(int list) {
  const int n = plat::CountGadgetItems(list);
  std::string mask = core::GadgetCheckedMask(list);
  if (mask.find('.') == std::string::npos || n <= 1) return;
  if (mask.front() != '.') {
    // Going from top to bottom lets neighbouring selected rows move as a block. With A, B, C and
    // the mask " ..", swapping 0 and 1 gives B, A, C, then swapping 1 and 2 gives B, C, A. The
    // opposite order would carry A between B and C.
    for (int i = 1; i < n; ++i)
      if (mask[static_cast<std::size_t>(i)] == '.') SwapSections(i - 1, i);
    // Dropping the first character shifts the marks up by one and the added blank keeps the
    // length, so " .." becomes ".. " and the moved sections stay selected.
    mask = mask.substr(1) + " ";
  }
  Refill(list, mask);
  plat::SetActiveGadget(list);
}

// The mirror of MoveSelectedSectionsUp: a selected last row stops the whole move.
void MoveSelectedSectionsDown(int list) {
  const int n = plat::CountGadgetItems(list);
  std::string mask = core::GadgetCheckedMask(list);
  if (mask.find('.') == std::string::npos || n <= 1) return;
  if (mask.back() != '.') {
    // Here the walk goes from bottom to top for the same reason. With A, B, C and the mask ".. ",
    // swapping 1 and 2 gives A, C, B, then swapping 0 and 1 gives C, A, B.
    for (int i = n - 2; i >= 0; --i)
      if (mask[static_cast<std::size_t>(i)] == '.') SwapSections(i, i + 1);
    mask = " " + mask.substr(0, mask.size() - 1);
  }
  Refill(list, mask);
  plat::SetActiveGadget(list);
}

// Puts the selected sections into the given clipboard as a ":"-joined string. The clipboard is
// emptied first, so copying with nothing selected makes the next paste do nothing. Each editor
// passes its own clipboard, since the two write sections in different forms.
void CopySelectedSections(int list, std::string& clipboard) {
  clipboard.clear();
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  const std::string mask = core::GadgetCheckedMask(list);
  for (std::size_t i = 0; i < mask.size() && i < sections.size(); ++i)
    if (mask[i] == '.') clipboard += sections[i] + ":";
  while (!clipboard.empty() && clipboard.back() == ':') clipboard.pop_back();
}

// The clipboard goes in as a single field, but the ":" inside it makes it count as several
// sections once the list is split again. It lands at the current row and pushes that row down, or
// goes to the front when no row is current.
void PasteSections(int list, const std::string& clipboard) {
  if (clipboard.empty()) return;
  const int current = plat::GetGadgetState(list);
  EditedSectionList = core::RemoveColonField(EditedSectionList, current >= 0 ? current : 0, clipboard, true);
  // One paste can add several sections while no rows were added, so the empty mask is needed to
  // rebuild the list.
  Refill(list, "");
}

void DeleteSelectedSections(int list) {
  const int n = plat::CountGadgetItems(list);
  if (n == 0) return;
  const std::string mask = core::GadgetCheckedMask(list);
  // Going backwards keeps the indexes still to be visited valid, as a removal shifts only what
  // comes after it. The field and the row go together, so row i and section i keep matching
  // throughout.
  for (int i = n - 1; i >= 0; --i) {
    if (mask[static_cast<std::size_t>(i)] != '.') continue;
    EditedSectionList = core::RemoveColonField(EditedSectionList, i, "", false);
    plat::RemoveGadgetItem(list, i);
  }
  // A single blank is not an empty mask: the remaining rows are rewritten in place, and with no
  // "." in it none of them is selected.
  Refill(list, " ");
}

// The type kept in the row's item data decides which dialog opens. Types not listed here, such as
// those without anything to edit, open none.
void EditCurrentSection() {
  const int line = plat::GetGadgetState(kLayoutEditSections);
  if (line < 0) return;
  const std::int32_t type = static_cast<std::int32_t>(plat::GetGadgetItemData(kLayoutEditSections, line));
  // Set before the dialog opens, because its Ok reads both values to replace this section instead
  // of inserting a new one.
  SectionEditAdding = 0;
  EditedSectionIndex = line;
  switch (type) {
    case 9: case 10: layouts::OpenSubjectSectionEditWindow(type, line, kLayoutEditWindow); break;
    case 0: case 5: layouts::OpenSubjectTextsEditWindow(type, line, kLayoutEditWindow); break;
    case 11: layouts::OpenCustomSurfaceEditWindow(line, kLayoutEditWindow); break;
    case 12: layouts::OpenGridLayoutEditWindow(line, kLayoutEditWindow); break;
    default: break;
  }
}

void AddSubject() {
  const int line = plat::GetGadgetState(kLayoutEditSubjects);
  if (line < 0) {
    core::ShowWarningMessage("Nothing selected!\x1bPlease select a subject from the list on the right to add.");
    return;
  }
  const std::int64_t id = plat::GetGadgetItemData(kLayoutEditSubjects, line);
  // A subject added this way carries only its id, for example "S,12". The text, height and word
  // fields appear once SubjectTextsOk writes the section.
  DirectInsert(kLayoutEditSections, "S," + std::to_string(id));
}

// The border of a normal layout is one value for the whole layout and is kept outside
// EditedSectionList. SaveNormalLayout and ConvertToAdvanced put it back in front of the list.
void SetBorder(std::int32_t border) {
  EditedLayoutBorder = border;
  layouts::ShowLayoutBorder(border);
}

void ConvertToAdvanced() {
  if (!core::ConfirmAction("change this layout into an 'advanced layout' as this cannot be undone")) return;
  // The converter takes the complete form of a normal list, so the border digit goes back in
  // front: border 1 with "S,12" becomes "1S,12".
  const std::string converted =
      layouts::ExpandLayoutSectionList(std::to_string(EditedLayoutBorder) + EditedSectionList);
  // The name, owner, id and orientation are all read before the window closes, because they live
  // in that window and its gadgets.
  const std::string name = plat::GetGadgetText(kLayoutEditName);
  const int owner = plat::GetWindowData(kLayoutEditWindow);
  const std::int32_t id = static_cast<std::int32_t>(plat::GetGadgetData(kLayoutEditName));
  const std::int32_t orientation = plat::GetGadgetState(kLayoutEditOrientation) != 0 ? 1 : 0;
  core::CloseDialogWindow(kLayoutEditWindow);
  // LayoutEditMode keeps its value, so saving from the advanced window still adds or updates as
  // the normal window would have. An empty result is passed as a blank because an empty preset
  // list would mean that there is no preset at all.
  layouts::OpenAdvancedLayoutEditWindow(core::LoginUsername, core::LoginPassword, id, LayoutEditMode == 0 ? 1 : 0,
                                        owner, converted.empty() ? std::string_view(" ") : converted, name, id, 0,
                                        orientation);
}

void SaveNormalLayout() {
  const std::string name = core::KeepFileNameCharacters(std::string(core::TrimBlanks(plat::GetGadgetText(kLayoutEditName))));
  // The cleaned name is written back so that the user sees what will be saved, even when the save
  // stops at the next test.
  plat::SetGadgetText(kLayoutEditName, name);
  if (name.empty()) {
    core::ShowWarningMessage("The layout name should be at least one alphanumeric character long.");
    return;
  }
  core::LayoutRecord layout;
  layout.name = name;
  // The stored form is one border digit directly followed by the sections, so only the first
  // character of the number is used.
  layout.sectionlist = std::to_string(EditedLayoutBorder).substr(0, 1) + EditedSectionList;
  layout.orientation = plat::GetGadgetState(kLayoutEditOrientation) != 0 ? 1 : 0;
  layout.advanced = 0;
  // Mode 1 is a new layout and mode 2 a clone: both are uploaded as additions, without an id.
  if (LayoutEditMode == 1 || LayoutEditMode == 2) {
    core::ShowProgressStep("Adding layout online", 1);
    // On failure the window stays open with the edits in place. The progress text is cleared here
    // because RefreshLayoutLists, which otherwise clears it, is not reached.
    if (server::UploadNewProfile(core::LoginUsername, core::LoginPassword, layout, kStatusBar) == 0) {
      core::ShowProgressStep("");
      core::ShowErrorWithDetail("Unable to add layout.");
      return;
    }
    RefreshLayoutLists();
    if (LayoutEditMode == 1 &&
        core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) == core::MessageAnswer::kYes) {
      // An owner of 0 lets the open editor window be used again for the next new layout, which is
      // why it is not closed on this path.
      layouts::OpenLayoutEditorById(core::LoginUsername, core::LoginPassword, -1, 0, 0);
      return;
    }
    core::CloseDialogWindow(kLayoutEditWindow);
    return;
  }
  // The id of the layout being updated is kept as data on the name gadget.
  layout.id = static_cast<std::int32_t>(plat::GetGadgetData(kLayoutEditName));
  core::ShowProgressStep("Updating layout online", 1);
  if (server::UploadProfileChanges(core::LoginUsername, core::LoginPassword, layout, kStatusBar) == 0) {
    core::ShowProgressStep("");
    core::ShowErrorWithDetail("Unable to update layout.");
    return;
  }
  RefreshLayoutLists();
  // Only an update gets here. The writer boxes are built again after the refresh, so that they are
  // based on the downloaded layouts.
  writing::BuildWriterBoxes();
  // The hook may be unset, and calling an empty std::function would throw.
  if (writing::EditorHooks().layoutReportEditor) writing::EditorHooks().layoutReportEditor(1);
  core::CloseDialogWindow(kLayoutEditWindow);
}

// --- The advanced layout editor (window 30) ----------------------------------------------

void OpenAdvancedSectionEditor(std::int32_t type, int index) {
  switch (type) {
    case 1: case 2: case 8: break;  // header, footer and page gap have no fields
    case 11: layouts::OpenCustomSurfaceEditWindow(index, kAdvancedEditWindow); break;
    case 12: layouts::OpenGridLayoutEditWindow(index, kAdvancedEditWindow); break;
    default: layouts::OpenLayoutSectionEditWindow(type, index, kAdvancedEditWindow); break;
  }
}

void EditAdvancedSection() {
  const int line = plat::GetGadgetState(kAdvancedEditSections);
  if (line < 0) return;
  SectionEditAdding = 0;
  EditedSectionIndex = line;
  OpenAdvancedSectionEditor(static_cast<std::int32_t>(plat::GetGadgetItemData(kAdvancedEditSections, line)), line);
}

// Adds a section of the palette's type after the current line (at the end
// without one): header, footer and page gap at once, the others through
// their editor, whose Ok inserts them.
void AddAdvancedSection() {
  const int item = plat::GetGadgetState(kAdvancedEditTypes);
  // Both ends are checked because the item data is read next and decides what gets inserted.
  if (item < 0 || item >= plat::CountGadgetItems(kAdvancedEditTypes)) {
    core::ShowNothingSelected(false);
    return;
  }
  const std::int32_t type = static_cast<std::int32_t>(plat::GetGadgetItemData(kAdvancedEditTypes, item));
  // These types have no fields, so the bare number is the complete section.
  if (type == 1 || type == 2 || type == 8) {
    DirectInsert(kAdvancedEditSections, std::to_string(type));
    return;
  }
  SectionEditAdding = 1;
  // The position is fixed when the dialog opens, not when Ok is pressed, so the new section goes
  // where the selection was at this moment.
  EditedSectionIndex = SectionInsertPosition(kAdvancedEditSections);
  OpenAdvancedSectionEditor(type, -1);
}

// Selects the subject around the current line: up to its Subject Start and
// down to its Subject End, never past a header or footer.
void SelectSubjectBlock() {
  const int rows = plat::CountGadgetItems(kAdvancedEditSections);
  if (rows == 0) return;
  const int current = plat::GetGadgetState(kAdvancedEditSections);
  if (current < 0) {
    core::ShowWarningMessage("You should select part of a subject first.");
    return;
  }
  auto type = [](int row) { return plat::GetGadgetItemData(kAdvancedEditSections, row); };
  auto select = [](int row) {
    // The selected bit is added to the row's present state, which keeps its tick.
    plat::SetGadgetItemState(kAdvancedEditSections, row,
                             plat::GetGadgetItemState(kAdvancedEditSections, row) | plat::ItemState::kSelected);
  };
  // Type 3 ends the upward walk and type 7 the downward one, and both of those rows are selected
  // too. With the types 1, 3, 6, 7, 2 and row 2 current, the first loop selects rows 2 and 1, the
  // second rows 2 and 3, and the header and footer stay out. When no type 7 follows, the walk runs
  // to the next header or footer, or to the end of the list.
  for (int row = current; row >= 0; --row) {
    if (type(row) == 1 || type(row) == 2) break;
    select(row);
    if (type(row) == 3) break;
  }
  for (int row = current; row < rows; ++row) {
    if (type(row) == 1 || type(row) == 2) break;
    select(row);
    if (type(row) == 7) break;
  }
  plat::SetActiveGadget(kAdvancedEditSections);
}

// The border is a section's second field; header, footer and page gap have
// none.
std::string WithBorder(std::string_view section, std::int32_t border) {
  // Changing "6,1,12" to border 2 gives "6,2,12". For "3,0" there is no second comma, so nothing
  // follows the new number and the result is "3,2". A section without any comma, such as "8", is
  // returned unchanged.
  const std::size_t first = section.find(',');
  if (first == std::string_view::npos) return std::string(section);
  const std::size_t second = section.find(',', first + 1);
  std::string result(section.substr(0, first + 1));
  result += std::to_string(border);
  if (second != std::string_view::npos) result += section.substr(second);
  return result;
}

// In an advanced layout each section carries its own border, so only the selected ones change. The
// number of rows stays the same, so the mask taken at the start can redraw the list and restore
// the selection.
void SetAdvancedBorder(std::int32_t border) {
  if (plat::CountGadgetItems(kAdvancedEditSections) == 0) return;
  const std::string mask = core::GadgetCheckedMask(kAdvancedEditSections);
  std::vector<std::string> sections = SplitSections(EditedSectionList);
  for (std::size_t i = std::min(mask.size(), sections.size()); i-- > 0;)
    if (mask[i] == '.') sections[i] = WithBorder(sections[i], border);
  std::string joined;
  for (std::size_t i = 0; i < sections.size(); ++i) joined += (i > 0 ? ":" : "") + sections[i];
  EditedSectionList = joined;
  layouts::FillLayoutSectionsList(mask);
  plat::SetActiveGadget(kAdvancedEditSections);
}

// Follows the same steps as SaveNormalLayout, but the section list is stored without a leading
// border digit, because advanced sections hold their own borders, and the record is marked as
// advanced.
void SaveAdvancedLayout() {
  const std::string name =
      core::KeepFileNameCharacters(std::string(core::TrimBlanks(plat::GetGadgetText(kAdvancedEditName))));
  plat::SetGadgetText(kAdvancedEditName, name);
  if (name.empty()) {
    core::ShowWarningMessage("The layout name should be at least one alphanumeric character long.");
    return;
  }
  core::LayoutRecord layout;
  layout.name = name;
  layout.sectionlist = EditedSectionList;
  layout.orientation = plat::GetGadgetState(kAdvancedEditOrientation) != 0 ? 1 : 0;
  layout.advanced = 1;
  if (LayoutEditMode == 1 || LayoutEditMode == 2) {
    core::ShowProgressStep("Adding advanced layout online", 1);
    if (server::UploadNewProfile(core::LoginUsername, core::LoginPassword, layout, kStatusBar) == 0) {
      core::ShowProgressStep("");
      core::ShowErrorWithDetail("Unable to add advanced layout.");
      return;
    }
    RefreshLayoutLists();
    // New layouts start in the normal editor; this window closes either way.
    const bool another =
        LayoutEditMode == 1 &&
        core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) == core::MessageAnswer::kYes;
    // The window closes before the next editor opens, as OpenLayoutEditWindow refuses while a
    // window 30 is in use, unless it is called with an owner of 0.
    core::CloseDialogWindow(kAdvancedEditWindow);
    if (another) layouts::OpenLayoutEditorById(core::LoginUsername, core::LoginPassword, -1, 0, 0);
    return;
  }
  layout.id = static_cast<std::int32_t>(plat::GetGadgetData(kAdvancedEditName));
  core::ShowProgressStep("Updating advanced layout online", 1);
  if (server::UploadProfileChanges(core::LoginUsername, core::LoginPassword, layout, kStatusBar) == 0) {
    core::ShowProgressStep("");
    core::ShowErrorWithDetail("Unable to update advanced layout.");
    return;
  }
  RefreshLayoutLists();
  writing::BuildWriterBoxes();
  if (writing::EditorHooks().layoutReportEditor) writing::EditorHooks().layoutReportEditor(1);
  core::CloseDialogWindow(kAdvancedEditWindow);
}

// --- Section dialogs ----------------------------------------------------------------------

std::int32_t ChosenSubject(int combo) {
  const int item = plat::GetGadgetState(combo);
  return item >= 0 ? static_cast<std::int32_t>(plat::GetGadgetItemData(combo, item)) : 0;
}

void ShowChosenBank(int combo, int bank) {
  const std::int32_t id = ChosenSubject(combo);
  plat::SetGadgetText(bank, id != 0 ? core::SubjectBankById(id) : std::string());
}

// Row 0 of the template list stands for no choice, and the data of the other rows counts from 1,
// so a row with data 3 loads templates[2].
void LoadTemplate(int combo, int editor) {
  const int item = plat::GetGadgetState(combo);
  if (item <= 0) return;
  const std::int64_t index = plat::GetGadgetItemData(combo, item) - 1;
  const auto& templates = core::SignatureTemplateList();
  if (index >= 0 && index < static_cast<std::int64_t>(templates.size())) {
    // The question comes only when there is text to lose; a blank editor is filled at once.
    if (core::IsBlankText(plat::GetGadgetText(editor)) ||
        core::ConfirmAction("load this template, it will replace what you have now."))
      plat::SetGadgetText(editor, templates[static_cast<std::size_t>(index)].text);
  }
  // Returning to row 0, even after a refusal, lets the same template be picked again as a real
  // change.
  plat::SetGadgetState(combo, 0);
}

// Shared by Ok and Cancel. The refill redraws the rows from EditedSectionList with the present
// selection, so an Ok must store its section before calling this.
void CloseSectionDialog(int dialog, int list) {
  Refill(list, core::GadgetCheckedMask(list));
  core::CloseDialogWindow(dialog);
}

// Ends the dialogs handled in this group. Depending on SectionEditAdding it inserts at the
// remembered position or replaces the section there, then redraws the list and closes the dialog.
void StoreSection(int dialog, int list, const std::string& section) {
  if (SectionEditAdding != 0) {
    InsertSectionAt(list, EditedSectionIndex, section);
    if (dialog == kSectionEditWindow) {
      const int item = plat::GetGadgetState(kAdvancedEditTypes);
      // After an insertion from the advanced dialog the palette moves on to the row likely to be
      // wanted next: normally the one below, but row 9 leads to row 2 and row 10 to row 1. These
      // are palette rows, and a step past the last one leaves the choice alone.
      const int next = item == 9 ? 2 : item == 10 ? 1 : item + 1;
      if (item >= 0 && next < plat::CountGadgetItems(kAdvancedEditTypes)) plat::SetGadgetState(kAdvancedEditTypes, next);
    }
  } else {
    SetSection(EditedSectionIndex, section);
  }
  CloseSectionDialog(dialog, list);
}

// Turns the field into plain digits, so blanks around a number or an empty field do not end up in
// the section string. It serves the word limits as well as the heights.
std::string HeightText(int gadget) { return std::to_string(core::ReadWholeNumber(plat::GetGadgetText(gadget))); }

// Free text passes through the encoder before it joins a string in which "," and ":" act as
// separators.
std::string Encoded(int editor) { return core::EncodeServerValue(plat::GetGadgetText(editor)); }

// Shows the problem and returns false, so the caller leaves before storing anything and the dialog
// stays open for correction.
bool LimitsAccepted(int minHeight, int maxHeight, int minWords, int maxWords) {
  const std::string problem = CheckSectionLimits(plat::GetGadgetText(minHeight), plat::GetGadgetText(maxHeight),
                                                 plat::GetGadgetText(minWords), plat::GetGadgetText(maxWords));
  if (problem.empty()) return true;
  core::ShowWarningMessage(problem);
  return false;
}

void SubjectTextsOk() {
  if (!LimitsAccepted(kSubjectTextsMinHeight, kSubjectTextsMaxHeight, kSubjectTextsMinWords, kSubjectTextsMaxWords))
    return;
  // The field order is subject, text before, report text, text after, minimum and maximum height,
  // then minimum and maximum words. For subject 12 the section starts with "S,12,".
  const std::string section = "S," + std::to_string(ChosenSubject(kSubjectTextsSubject)) + "," +
                              Encoded(kSubjectTextsPreText) + "," + Encoded(kSubjectTextsReportText) + "," +
                              Encoded(kSubjectTextsPostText) + "," + HeightText(kSubjectTextsMinHeight) + "," +
                              HeightText(kSubjectTextsMaxHeight) + "," + HeightText(kSubjectTextsMinWords) + "," +
                              HeightText(kSubjectTextsMaxWords);
  StoreSection(kSubjectTextsWindow, kLayoutEditSections, section);
}

void SubjectSectionOk() {
  // The Ok gadget's data holds the type the dialog was opened for: 9 writes "<" and anything else
  // ">".
  const std::string letter = plat::GetGadgetData(kSubjectSectionOk) == 9 ? "<" : ">";
  StoreSection(kSubjectSectionWindow, kLayoutEditSections,
               letter + "," + std::to_string(ChosenSubject(kSubjectSectionSubject)) + "," + Encoded(kSubjectSectionText));
}

void SectionEditOk() {
  // The type being edited is kept as data on the border gadget. It decides which fields are
  // checked and written.
  const std::int32_t type = static_cast<std::int32_t>(plat::GetGadgetData(kSectionEditBorder));
  if (type == 6 && !LimitsAccepted(kSectionEditMinHeight, kSectionEditMaxHeight, kSectionEditMinWords, kSectionEditMaxWords))
    return;
  // A gadget state of -1, meaning no choice, is stored as border 0.
  const int border = std::max(plat::GetGadgetState(kSectionEditBorder), 0);
  std::string section = std::to_string(type) + "," + std::to_string(border);
  const std::string subject = std::to_string(ChosenSubject(kSectionEditSubject));
  // Every type starts with its number and border. Types 0, 5 and 6 put the subject next, and 6
  // then adds heights, text and word limits, while 9 and 10 put the text before the subject. Type
  // 3 with border 1 is just "3,1".
  if (type == 0 || type == 5 || type == 6) section += "," + subject;
  if (type == 6)
    section += "," + HeightText(kSectionEditMinHeight) + "," + HeightText(kSectionEditMaxHeight) + "," +
               Encoded(kSectionEditText) + "," + HeightText(kSectionEditMinWords) + "," + HeightText(kSectionEditMaxWords);
  if (type == 9 || type == 10) section += "," + Encoded(kSectionEditText) + "," + subject;
  StoreSection(kSectionEditWindow, kAdvancedEditSections, section);
}

// Whole number of a field: nullopt when it holds anything else.
std::optional<std::int32_t> WholeField(std::string_view text) {
  // Blanks are trimmed first because from_chars does not skip them. An empty field counts as 0.
  text = core::TrimBlanks(text);
  if (text.empty()) return 0;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end pointer must reach the last character, so "12a" is rejected instead of read as 12. A
  // number too large for 32 bits sets the error and is rejected too.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Gives every gadget the same way in: the action is moved into the handler, so it lives as long as
// the handler does.
void Handle(int gadget, std::function<void()> action) {
  SetGadgetHandler(gadget, [action = std::move(action)] { action(); });
}

}  // namespace

// The counterpart of StoreSection for editors that can be opened from either layout window: the
// owner decides which list receives the section. The caller names the palette row to select next,
// and a negative value leaves the palette alone.
void StoreEditorSection(int dialog, int owner, const std::string& section, int nextType) {
  const int list = owner == kAdvancedEditWindow ? kAdvancedEditSections : kLayoutEditSections;
  if (SectionEditAdding != 0) {
    InsertSectionAt(list, EditedSectionIndex, section);
    if (owner == kAdvancedEditWindow && nextType >= 0 && nextType < plat::CountGadgetItems(kAdvancedEditTypes))
      plat::SetGadgetState(kAdvancedEditTypes, nextType);
  } else {
    SetSection(EditedSectionIndex, section);
  }
  CloseSectionDialog(dialog, list);
}

void CloseEditorSection(int dialog, int owner) {
  CloseSectionDialog(dialog, owner == kAdvancedEditWindow ? kAdvancedEditSections : kLayoutEditSections);
}

// Returns the first problem found as a message, or an empty string when the limits can be stored.
// Positive heights are tenths of a millimetre, negative ones count lines, and 0 means automatic.
std::string CheckSectionLimits(std::string_view minHeight, std::string_view maxHeight, std::string_view minWords,
                               std::string_view maxWords) {
  const std::optional<std::int32_t> low = WholeField(minHeight);
  const std::optional<std::int32_t> high = WholeField(maxHeight);
  if (!low || !high)
    return "The heights should be whole numbers: 0 for automatic, a negative number of lines, or 1 to 2970 "
           "tenths of a millimetre.";
  for (std::int32_t h : {*low, *high})
    if (h > 2970 || h < -100)
      return "The heights should be from 1 to 2970 tenths of a millimetre, 0 for automatic, or -1 to -100 lines.";
  // Heights are compared only when both have the same sign, since lines and millimetres cannot be
  // ordered against each other and 0 sets no limit.
  if (*low > 0 && *high > 0 && *low > *high) return "The minimum height should not be above the maximum height.";
  // Line counts are negative, so the comparison is reversed: -10 with -5 asks for at least ten
  // lines and at most five and is refused, while -5 with -10 is accepted.
  if (*low < 0 && *high < 0 && *low < *high) return "The minimum number of lines should not be above the maximum.";
  const std::optional<std::int32_t> fewest = WholeField(minWords);
  const std::optional<std::int32_t> most = WholeField(maxWords);
  if (!fewest || !most || *fewest < 0 || *most < 0 || *fewest > 30000 || *most > 30000)
    return "The word limits should be whole numbers from 0 to 30000.";
  // A maximum of 0 sets no upper limit, so 50 with 0 is accepted while 50 with 40 is refused.
  if (*most > 0 && *fewest > *most) return "The minimum number of words should not be above the maximum.";
  return {};
}

// Shows one message for all refusals, with the count first and then a line for each layout or
// other item named by the noun. Without failures it shows nothing, so callers need not test first.
void ReportHideFailures(const std::vector<std::string>& failed, std::string_view noun) {
  if (failed.empty()) return;
  std::string body = "Unable to hide " + std::to_string(failed.size()) + " " + std::string(noun) +
                     core::ChooseByCount(static_cast<std::int64_t>(failed.size()), "", "s") + ".\r";
  for (const std::string& line : failed) body += "\r" + line;
  core::ShowErrorMessage(core::ApplyTerminology(body));
}

namespace {

// The id a document names for the use: a reply's member as a number or text.
std::int64_t DocumentMemberId(const server::Json& document, std::string_view member) {
  const auto value = document.find(std::string(member));
  // A missing member, or one that is neither a whole number nor text, gives 0.
  if (value == document.end()) return 0;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_string()) return core::ReadWholeNumber(value->get<std::string>());
  return 0;
}

bool DocumentUses(const core::DocumentRecord& document, DocumentUse use, std::int32_t id) {
  switch (use) {
    case DocumentUse::kLayout: return document.profile_id == id;
    case DocumentUse::kForm: return document.form_id == id;
    case DocumentUse::kReportPeriod: return document.report_id == id;
  }
  return false;
}

}  // namespace

// Has three answers: true when a document uses the id, false when none was found, and nullopt when
// that could not be established, with the reason normally in LastServerError. The documents held
// locally are searched first, so a match there needs no server and works offline too.
std::optional<bool> UsedByDocuments(DocumentUse use, std::int32_t id) {
  for (const auto& [key, document] : core::DocumentMap)
    if (DocumentUses(document, use, id)) return true;
  if (core::OfflineMode.load() != 0) {
    core::LastServerError = "The program is offline.";
    return std::nullopt;
  }
  // The member name matters only for layouts and forms. For a report period the id is never read
  // from the reply, so the "form_id" it gets here has no effect.
  const std::string_view member = use == DocumentUse::kLayout ? "profile_id" : "form_id";
  for (const core::ReportRecord& report : core::ReportList) {
    // A period's own documents are the only ones that can name it.
    if (use == DocumentUse::kReportPeriod && report.id != id) continue;
    const std::optional<server::Json> reply = server::RequestReplyObject(
        "getdocuments",
        server::CredentialBody(core::LoginUsername, core::LoginPassword,
                               server::RequestMembers{{"report", std::to_string(report.id)}}),
        kStatusBar, server::FailureDisplay::kQuiet);
    // One unanswered period is enough to give up: the documents in it might use the id, so false
    // could no longer be justified.
    if (!reply) return std::nullopt;
    const auto documents = reply->find("documents");
    if (documents == reply->end() || !documents->is_array()) {
      // A more exact reason left by the request is kept; this text only fills an empty one.
      if (core::LastServerError.empty()) core::LastServerError = "The server's list of documents could not be read.";
      return std::nullopt;
    }
    for (const server::Json& document : *documents) {
      if (!document.is_object()) continue;
      // For a report period the request was already limited to that period, so any document in the
      // reply proves that it is used.
      if (use == DocumentUse::kReportPeriod || DocumentMemberId(document, member) == id) return true;
    }
  }
  return false;
}

std::optional<bool> LayoutUsedByDocuments(std::int32_t layoutId) {
  return UsedByDocuments(DocumentUse::kLayout, layoutId);
}

// Permits a deletion only on a definite false. An unknown answer is treated like a use and the
// item is kept, with a message saying why.
bool FreeOfDocuments(DocumentUse use, std::int32_t id, std::string_view title) {
  const std::optional<bool> inUse = UsedByDocuments(use, id);
  if (!inUse) {
    core::ShowErrorMessage(std::string(title) + "\x1b" "The report server could not be asked whether "
                           "documents use it, so it is kept.\r\r" + core::LastServerError);
    return false;
  }
  if (*inUse) {
    // The literal is split after \x1b because a hex escape takes in every hex digit that follows,
    // and the "D" of "Documents" is one.
    core::ShowErrorMessage(std::string(title) + "\x1b" "Documents exist that uses it, delete these first!");
    return false;
  }
  return true;
}

// The download comes first, since the layouts, forms and documents lists are all filled from what
// it brings. It also clears the progress text that callers set before calling.
void RefreshLayoutLists() {
  server::DownloadProfiles(core::AccountCode, core::LoginUsername, core::LoginPassword, kStatusBar, 1);
  core::ShowProgressStep("");
  layouts::FillLayoutsList();
  server::CallListHook(server::ListHooks().fillFormsListGadget);
  server::CallListHook(server::ListHooks().fillDocumentsList);
}

void HandleDrop() {
  // Files from outside the program: the picture targets' one dispatch.
  if (CurrentDropType == static_cast<std::int32_t>(plat::DropType::kFiles)) {
    layouts::DispatchFileDrop(CurrentEventGadget, CurrentEvent.dropFiles);
    return;
  }
  if (CurrentDropType != static_cast<std::int32_t>(plat::DropType::kPrivate)) return;
  if (CurrentEventGadget == kLayoutEditSections) {
    const int item = plat::GetGadgetState(kLayoutEditSubjects);
    if (item < 0 || plat::CountGadgetItems(kLayoutEditSubjects) == 0) return;
    // The subject id has to be read before its row is removed below.
    const std::int64_t subject = plat::GetGadgetItemData(kLayoutEditSubjects, item);
    const int selected = plat::GetGadgetState(kLayoutEditSections);
    // A drop lands at the selected row and pushes it down, unlike the buttons, which insert after
    // it. Without a selection it goes to the end.
    const int row = selected >= 0 ? selected : plat::CountGadgetItems(kLayoutEditSections);
    plat::RemoveGadgetItem(kLayoutEditSubjects, item);
    InsertSectionAt(kLayoutEditSections, row, "S," + std::to_string(subject));
    return;
  }
  if (CurrentEventGadget == kAdvancedEditSections) {
    const int item = plat::GetGadgetState(kAdvancedEditTypes);
    if (item < 0) return;  // no section type is chosen: nothing to add
    const std::int32_t type = static_cast<std::int32_t>(plat::GetGadgetItemData(kAdvancedEditTypes, item));
    const int selected = plat::GetGadgetState(kAdvancedEditSections);
    const int row = selected >= 0 ? selected : plat::CountGadgetItems(kAdvancedEditSections);
    if (type == 1 || type == 2 || type == 8) {
      InsertSectionAt(kAdvancedEditSections, row, std::to_string(type));
      return;
    }
    // As in AddAdvancedSection, the remaining types need their fields first, so the position is
    // remembered and the dialog's Ok does the insertion.
    SectionEditAdding = 1;
    EditedSectionIndex = row;
    OpenAdvancedSectionEditor(type, -1);
  }
}

// Registers the handlers by gadget number; it opens no window itself. Handlers look at the current
// event where a gadget reports several kinds, so that a mere selection does not open an editor or
// load a template.
void ConnectLayoutWindows() {
  // The Layouts window.
  Handle(kLayoutsList, [] {
    if (DoubleClick() && plat::GetGadgetState(kLayoutsList) >= 0) OpenEditorFromList(0, 0);
  });
  Handle(kLayoutsHelp, [] { core::OpenHelpTopic(""); });
  Handle(kLayoutsRefresh, [] {
    core::ShowProgressStep("Downloading latest layouts list", 1);
    RefreshLayoutLists();
  });
  Handle(kLayoutsImport, ImportLayout);
  Handle(kLayoutsExport, ExportLayout);
  Handle(kLayoutsTidy, TidyLayouts);
  // Only refills the list; no layout is renamed or uploaded.
  Handle(kLayoutsUnhide, layouts::FillLayoutsList);
  Handle(kLayoutsAdd, [] {
    // Mode 1 makes the later save add a layout and offer another one; the id of -1 asks for an
    // empty editor.
    LayoutEditMode = 1;
    layouts::OpenLayoutEditorById(core::LoginUsername, core::LoginPassword, -1, kLayoutsWindow, 0);
  });
  Handle(kLayoutsClone, [] { OpenEditorFromList(2, 1); });
  Handle(kLayoutsEdit, [] { OpenEditorFromList(0, 0); });
  Handle(kLayoutsDelete, DeleteLayouts);

  // The normal layout editor.
  Handle(kLayoutEditOrientation, [] {
    // The designer's page size follows the orientation: A4 in tenths of a millimetre, with the
    // long side as the width for landscape.
    const bool landscape = plat::GetGadgetState(kLayoutEditOrientation) != 0;
    layouts::DesignerPageWidth = landscape ? 2970 : 2100;
    layouts::DesignerPageHeight = landscape ? 2100 : 2970;
  });
  Handle(kLayoutEditSections, [] {
    // A tick box clicked (a change when the toolkit reports it as one).
    if (LeftClicked() || CurrentEventIs(plat::GadgetEventType::kChange)) ApplySectionTicks(kLayoutEditSections);
    else if (DoubleClick()) EditCurrentSection();
  });
  Handle(kLayoutEditSubjects, [] {
    if (DoubleClick()) AddSubject();
  });
  Handle(kLayoutEditHelp, [] { core::OpenHelpTopic(""); });
  Handle(kLayoutEditUp, [] { MoveSelectedSectionsUp(kLayoutEditSections); });
  Handle(kLayoutEditDown, [] { MoveSelectedSectionsDown(kLayoutEditSections); });
  Handle(kLayoutEditCopy, [] { CopySelectedSections(kLayoutEditSections, NormalSectionClipboard); });
  Handle(kLayoutEditPaste, [] { PasteSections(kLayoutEditSections, NormalSectionClipboard); });
  Handle(kLayoutEditNoBorder, [] { SetBorder(0); });
  Handle(kLayoutEditSquareBorder, [] { SetBorder(1); });
  Handle(kLayoutEditRoundBorder, [] { SetBorder(2); });
  Handle(kLayoutEditFront, [] { DirectInsert(kLayoutEditSections, layouts::kNewFrontPage); });
  Handle(kLayoutEditBreak, [] { DirectInsert(kLayoutEditSections, "B"); });
  for (int button : {kLayoutEditPre, kLayoutEditPost}) {
    // The button number is captured by value, because the handler runs long after this loop has
    // ended.
    Handle(button, [button] {
      SectionEditAdding = 1;
      EditedSectionIndex = SectionInsertPosition(kLayoutEditSections);
      layouts::OpenSubjectSectionEditWindow(button == kLayoutEditPre ? 9 : 10, -1, kLayoutEditWindow);
    });
  }
  Handle(kLayoutEditGrid, [] {
    SectionEditAdding = 1;
    EditedSectionIndex = SectionInsertPosition(kLayoutEditSections);
    layouts::OpenGridLayoutEditWindow(-1, kLayoutEditWindow);
  });
  Handle(kLayoutEditAdd, AddSubject);
  Handle(kLayoutEditEdit, [] {
    if (plat::GetGadgetState(kLayoutEditSections) < 0) core::ShowNothingSelected(false);
    else EditCurrentSection();
  });
  Handle(kLayoutEditDelete, [] { DeleteSelectedSections(kLayoutEditSections); });
  Handle(kLayoutEditAdvanced, ConvertToAdvanced);
  Handle(kLayoutEditOk, SaveNormalLayout);
  // The edits are dropped simply by not uploading them.
  Handle(kLayoutEditCancel, [] {
    layouts::FillLayoutsList();
    core::CloseDialogWindow(kLayoutEditWindow);
  });

  // The advanced layout editor.
  Handle(kAdvancedEditOrientation, [] {
    const bool landscape = plat::GetGadgetState(kAdvancedEditOrientation) != 0;
    layouts::DesignerPageWidth = landscape ? 2970 : 2100;
    layouts::DesignerPageHeight = landscape ? 2100 : 2970;
  });
  Handle(kAdvancedEditTypes, [] {
    if (DoubleClick()) AddAdvancedSection();
  });
  Handle(kAdvancedEditAdd, AddAdvancedSection);
  Handle(kAdvancedEditSections, [] {
    if (LeftClicked() || CurrentEventIs(plat::GadgetEventType::kChange)) ApplySectionTicks(kAdvancedEditSections);
    else if (DoubleClick()) EditAdvancedSection();
  });
  Handle(kAdvancedEditHelp, [] { core::OpenHelpTopic(""); });
  Handle(kAdvancedEditUp, [] {
    // Acts on a left click only, so other events from the same button do not move the sections a
    // second time.
    if (LeftClicked()) MoveSelectedSectionsUp(kAdvancedEditSections);
  });
  Handle(kAdvancedEditDown, [] {
    if (LeftClicked()) MoveSelectedSectionsDown(kAdvancedEditSections);
  });
  Handle(kAdvancedEditSubject, SelectSubjectBlock);
  Handle(kAdvancedEditCopy, [] { CopySelectedSections(kAdvancedEditSections, AdvancedSectionClipboard); });
  Handle(kAdvancedEditPaste, [] { PasteSections(kAdvancedEditSections, AdvancedSectionClipboard); });
  Handle(kAdvancedEditEdit, [] {
    if (plat::GetGadgetState(kAdvancedEditSections) < 0) core::ShowNothingSelected(false);
    else EditAdvancedSection();
  });
  Handle(kAdvancedEditDelete, [] { DeleteSelectedSections(kAdvancedEditSections); });
  Handle(kAdvancedEditNoBorder, [] { SetAdvancedBorder(0); });
  Handle(kAdvancedEditSquareBorder, [] { SetAdvancedBorder(1); });
  Handle(kAdvancedEditRoundBorder, [] { SetAdvancedBorder(2); });
  Handle(kAdvancedEditOk, SaveAdvancedLayout);
  Handle(kAdvancedEditCancel, [] {
    layouts::FillLayoutsList();
    core::CloseDialogWindow(kAdvancedEditWindow);
  });

  // The section dialogs.
  for (int help : {kSectionEditHelp, kSubjectTextsHelp, kSubjectSectionHelp})
    Handle(help, [] { core::OpenHelpTopic(""); });
  Handle(kSectionEditTemplates, [] {
    // Only a change of the choice loads a template; other events from the box are ignored.
    if (CurrentEventIs(plat::GadgetEventType::kChange)) LoadTemplate(kSectionEditTemplates, kSectionEditText);
  });
  Handle(kSubjectTextsPreTemplates, [] {
    if (CurrentEventIs(plat::GadgetEventType::kChange)) LoadTemplate(kSubjectTextsPreTemplates, kSubjectTextsPreText);
  });
  Handle(kSubjectTextsPostTemplates, [] {
    if (CurrentEventIs(plat::GadgetEventType::kChange)) LoadTemplate(kSubjectTextsPostTemplates, kSubjectTextsPostText);
  });
  Handle(kSubjectSectionTemplates, [] {
    if (CurrentEventIs(plat::GadgetEventType::kChange)) LoadTemplate(kSubjectSectionTemplates, kSubjectSectionText);
  });
  for (auto [combo, bank] : {std::pair{kSectionEditSubject, kSectionEditBank}, {kSubjectTextsSubject, kSubjectTextsBank},
                             {kSubjectSectionSubject, kSubjectSectionBank}}) {
    // Both numbers are copied into the handler, which outlives the loop's pairs.
    Handle(combo, [combo = combo, bank = bank] {
      if (CurrentEventIs(plat::GadgetEventType::kChange)) ShowChosenBank(combo, bank);
    });
  }
  Handle(kSectionEditOk, SectionEditOk);
  Handle(kSubjectTextsOk, SubjectTextsOk);
  Handle(kSubjectSectionOk, SubjectSectionOk);
  // Cancel goes through the same closing step as Ok, without storing, so the list keeps its
  // sections and selection.
  Handle(kSectionEditCancel, [] { CloseSectionDialog(kSectionEditWindow, kAdvancedEditSections); });
  Handle(kSubjectTextsCancel, [] { CloseSectionDialog(kSubjectTextsWindow, kLayoutEditSections); });
  Handle(kSubjectSectionCancel, [] { CloseSectionDialog(kSubjectSectionWindow, kLayoutEditSections); });
}

}  // namespace mainwindow
