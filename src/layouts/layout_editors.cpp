/*
 * Opens and fills the two windows that edit a layout's list of sections, a normal one and an
 * advanced one, and opens the windows for single sections. An opening claims or creates the
 * window, builds its gadgets if it is new, loads a layout, a preset or blank defaults, draws the
 * list and then shows the window. Both editors work on the shared EditedSectionList, sections
 * joined by ":" with a leading "*" on one that is switched off. The normal editor keeps the border
 * digit apart in EditedLayoutBorder, while the advanced editor keeps the stored list whole. A
 * window's data holds its owner's number while it is in use, and 0 means it is free.
 */
#include "layouts/layout_editors.h"

#include <algorithm>
#include <vector>

#include "core/builtin_tables.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/section_list.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/custom_surface_art.h"
#include "layouts/ids.h"
#include "layouts/layout_sections.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"

namespace layouts {

namespace {

// SectionSubjectName compares looked-up names with this exact text to notice a missing subject, so
// it has to stay equal to what the subject lookups return for one.
constexpr std::string_view kNone = "- - -";
constexpr std::string_view kDeletedSubject = "Deleted subject";
constexpr int kOwnSubjectColour = plat::RGB(32, 112, 48);
// The banner runs across the top; the gadgets stand under it.
constexpr int kEditorTop = core::kTitleBannerHeight;
constexpr std::string_view kMultiSelectTip =
    "You can select more than one item by using the CTRL and/or SHIFT keys whilst clicking.";

// Strips spaces and tabs at both ends, no other characters. The result is a view into the caller's
// text, so that text has to outlive it.
std::string_view TrimText(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The section without a leading "*", and whether it was switched off.
std::string_view KindPart(std::string_view section, bool& off) {
  // Trimming comes first so that a "*" behind leading blanks is still found: " *S" gives "S" with
  // off set to true. An empty section gives an empty view and off false.
  section = TrimText(section);
  off = !section.empty() && section.front() == '*';
  if (off) section.remove_prefix(1);
  return section;
}

// The type is used as a table index without a check. Callers pass what NormalSectionType returns
// or a type they have already held to 0 to 12.
int TypeColour(std::int32_t type) {
  const core::LayoutSectionTypeRecord& t = core::LayoutSectionTypeTable[static_cast<std::size_t>(type)];
  return plat::RGB(t.red, t.green, t.blue);
}

int TypeIcon(std::int32_t type) {
  return core::GetSmallIconHandle(core::LayoutSectionTypeTable[static_cast<std::size_t>(type)].smallImage);
}

// "min/max", with "- - -" for "/" and "0/0".
std::string Pair(std::string_view section, int first) {
  // Joins field `first` and the one after it, so Pair(section, 6) reads fields 6 and 7. Two empty
  // fields give "/" and two zeros "0/0", both shown as none; "0/50" stays as it is because one
  // limit is set.
  const std::string pair = std::string(core::SectionField(section, first)) + "/" +
                           std::string(core::SectionField(section, first + 1));
  return pair == "/" || pair == "0/0" ? std::string(kNone) : pair;
}

// Borders are numbered 0 to 2 as in BorderShapeNames; a number outside that range shows as none
// instead of indexing past the names.
std::string BorderName(std::int32_t border) {
  return border >= 0 && border <= 2 ? std::string(core::BorderShapeNames[static_cast<std::size_t>(border)])
                                    : std::string(kNone);
}

bool OwnSubject(std::int32_t id) { return id > 0; }

int ProfilesIcon(int overlay, bool advanced) {
  // The icon variants lie kOverlayStep apart from a base image, so the overlay number picks the
  // variant and `advanced` picks the base.
  return (advanced ? kImageAdvanced : kImageProfiles) + overlay * kOverlayStep;
}

// Window 29 or 30 is open from some window.
bool EditorInUse() {
  // An existing window is not enough to count as in use: its data must also hold an owner. Both
  // windows are checked because both edit the one EditedSectionList, and a second editor would
  // overwrite the first one's list.
  for (int window : {kLayoutEditWindow, kAdvancedEditWindow})
    if (plat::IsWindow(window) && plat::GetWindowData(window) != 0) return true;
  return false;
}

bool OpenEditorWindow(int window, int width, int owner, int& lastOwner) {
  // Owner 0 reopens the window for the owner remembered from last time, without the in-use check
  // and without disabling that owner again.
  if (owner == 0) {
    owner = lastOwner;
  } else {
    // Checked before the owner is disabled, so a refused opening leaves the owner usable.
    if (EditorInUse()) {
      core::ShowClickOkMessage("Cannot open window as it's already in use.");
      return false;
    }
    core::SetWindowDisabled(owner, true);
  }
  // The window is created once and reused on later openings, when at most its owner changes.
  if (!plat::IsWindow(window)) {
    const bool owned = plat::IsWindow(owner);
    const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kSizeBox |
                           plat::WindowFlag::kToolWindow |
                           (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
    if (plat::OpenWindow(window, 0, 0, width, kEditorTop + 632, core::ProgramTitle, flags, owned ? owner : plat::kNoOwner) <
        0)
      return false;
    // The same width serves as lower and upper bound, so the user can change the height alone, and
    // not below the opening height. The gadgets are placed for this fixed width.
    plat::SetWindowSizeBounds(window, width, kEditorTop + 632, width, plat::kLeaveUnchanged);
    core::WindowBannerTable[static_cast<std::size_t>(window)].bannerHeight = kEditorTop;
    core::WindowBannerTable[static_cast<std::size_t>(window)].icon = kImageProfiles;
    core::PaintWindowBanner(window);
  } else if (owner != lastOwner) {
    core::SetWindowOwner(window, owner);
  }
  lastOwner = owner;
  // This is the mark EditorInUse looks for: from here on the window counts as taken until its data
  // is 0 again.
  plat::SetWindowData(window, owner);
  return true;
}

// Caption and icon are painted while a new window is still hidden, so it does not first appear
// with a bare banner. The name field gets the focus last, once the window is active.
void ShowEditor(int window, std::string_view caption, int icon, int nameField) {
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.caption = std::string(caption);
  banner.icon = icon;
  core::PaintWindowBanner(window);
  plat::HideWindow(window, false);
  plat::ActivateWindow(window);
  plat::SetActiveGadget(nameField);
}

// State 0 of the toggle stands for Portrait and state 1 for Landscape; the loading code sets 1 for
// a layout whose orientation is not 0.
void OrientationToggle(int gadget, int x) {
  core::CreateImageButton(gadget, x, kEditorTop + 62, 115, 25, "Portrait", core::kToggleButton, kImagePortrait, 0,
                          kImageLandscape, "Landscape");
}

// The row under the two rows of buttons: the layout's name, the note
// between it and the orientation toggle at `orientationX`.
void NameRow(int name, int orientation, int note, int orientationX) {
  // The note fills the gap between the name field, which ends at 282, and the toggle, with 4 free
  // on both sides. With the toggle at 825 the note is 825 - 290 = 535 wide and runs from 286 to
  // 821.
  plat::TextGadget(plat::kAnyNumber, 4, kEditorTop + 66, 90, 25, "Name:", plat::GadgetFlag::kRight);
  plat::StringGadget(name, 98, kEditorTop + 62, 184, 25, "");
  OrientationToggle(orientation, orientationX);
  plat::TextGadget(note, 286, kEditorTop + 66, orientationX - 290, 25, "", plat::GadgetFlag::kCentre);
  plat::SetGadgetColour(note, plat::ColourKind::kFront, plat::RGB(160, 0, 0));
}

// Sets the page size shared with the designer, where a value other than 0 swaps the two sides.
// Each place that sets the orientation toggle here calls this too, since a size left from the
// layout edited before would not match the toggle.
void SetPageSize(std::int32_t orientation) {
  DesignerPageWidth = orientation != 0 ? 2970 : 2100;
  DesignerPageHeight = orientation != 0 ? 2100 : 2970;
}

// Needs the window's gadget list to be current, and runs once for a window, when it has just been
// created.
void BuildNormalWindowGadgets() {
  core::CreateImageButton(kLayoutEditUp, 98, kEditorTop + 4, 90, 25, "Up");
  core::CreateImageButton(kLayoutEditCopy, 192, kEditorTop + 4, 90, 25, "Copy", core::kPushButton, kImageCopy);
  core::CreateImageButton(kLayoutEditPaste, 286, kEditorTop + 4, 90, 25, "Paste", core::kPushButton, kImagePaste);
  // The three border buttons are toggles, but nothing here links them: ShowLayoutBorder sets all
  // three so that one is down.
  core::CreateImageButton(kLayoutEditNoBorder, 380, kEditorTop + 4, 27, 25, "", core::kToggleButton, kImageNoBorder);
  core::CreateImageButton(kLayoutEditSquareBorder, 411, kEditorTop + 4, 27, 25, "", core::kToggleButton, kImageSquareBorder);
  core::CreateImageButton(kLayoutEditRoundBorder, 442, kEditorTop + 4, 27, 25, "", core::kToggleButton, kImageRoundBorder);
  core::CreateImageButton(kLayoutEditFront, 474, kEditorTop + 4, 90, 25, "Front", core::kPushButton, kImageCustomSurface);
  core::CreateImageButton(kLayoutEditPre, 568, kEditorTop + 4, 90, 25, "Pre", core::kPushButton, kImagePreText);
  core::CreateImageButton(kLayoutEditPost, 662, kEditorTop + 4, 90, 25, "Post", core::kPushButton, kImagePostText);
  core::CreateImageButton(kLayoutEditGrid, 756, kEditorTop + 4, 90, 25, "Grid", core::kPushButton, kImageGrid);
  core::CreateImageButton(kLayoutEditBreak, 850, kEditorTop + 4, 90, 25, "Break", core::kPushButton, kImagePageGap);
  core::CreateImageButton(kLayoutEditHelp, 4, kEditorTop + 33, 90, 25, "Help");
  core::CreateImageButton(kLayoutEditDown, 98, kEditorTop + 33, 90, 25, "Down");
  core::CreateImageButton(kLayoutEditAdd, 192, kEditorTop + 33, 90, 25, "Add");
  core::CreateImageButton(kLayoutEditEdit, 286, kEditorTop + 33, 90, 25, "Edit");
  core::CreateImageButton(kLayoutEditDelete, 380, kEditorTop + 33, 90, 25, "Delete");
  core::CreateImageButton(kLayoutEditAdvanced, 662, kEditorTop + 33, 90, 25, "Advanced");
  core::CreateImageButton(kLayoutEditOk, 756, kEditorTop + 33, 90, 25, "Ok");
  core::CreateImageButton(kLayoutEditCancel, 850, kEditorTop + 33, 90, 25, "Cancel");
  NameRow(kLayoutEditName, kLayoutEditOrientation, kLayoutEditNote, 825);
  const int h = 632 - 153;
  // A row's check box shows whether its section is switched on. The column order Section, Height,
  // Words has to match the order of the cells in NormalSectionRow.
  plat::ListIconGadget(kLayoutEditSections, 4, kEditorTop + 91, 560, h, "Section", 360,
                       plat::GadgetFlag::kCheckBoxes | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(kLayoutEditSections, 1, "Height", 90);
  plat::AddGadgetColumn(kLayoutEditSections, 2, "Words", 90);
  plat::SetGadgetToolTip(kLayoutEditSections, kMultiSelectTip);
  plat::TreeGadget(kLayoutEditSubjects, 568, kEditorTop + 91, 372, h, plat::GadgetFlag::kAlwaysShowSelection);
  // The tree and the section list share one private drag type, which is what lets a subject be
  // dropped on the sections. The advanced window uses a different type for its section types.
  plat::EnableGadgetDragSource(kLayoutEditSubjects, kSubjectDragType);
  plat::EnableGadgetPrivateDrop(kLayoutEditSections, kSubjectDragType);
  // Key 13 is Return; it arrives as a menu event of this window.
  plat::AddKeyboardShortcut(kLayoutEditWindow, 13, 0, kLayoutEditReturnMenu);
}

void BuildAdvancedWindowGadgets() {
  core::CreateImageButton(kAdvancedEditSubject, 4, kEditorTop + 4, 90, 25, "Subject");
  core::CreateImageButton(kAdvancedEditUp, 98, kEditorTop + 4, 90, 25, "Up");
  core::CreateImageButton(kAdvancedEditCopy, 192, kEditorTop + 4, 90, 25, "Copy", core::kPushButton, kImageCopy);
  core::CreateImageButton(kAdvancedEditPaste, 286, kEditorTop + 4, 90, 25, "Paste", core::kPushButton, kImagePaste);
  // Push buttons here, not toggles as in the normal window: an advanced section carries its own
  // border in field 2, so there is no single border of the layout to show.
  core::CreateImageButton(kAdvancedEditNoBorder, 380, kEditorTop + 4, 27, 25, "", core::kPushButton, kImageNoBorder);
  core::CreateImageButton(kAdvancedEditSquareBorder, 411, kEditorTop + 4, 27, 25, "", core::kPushButton, kImageSquareBorder);
  core::CreateImageButton(kAdvancedEditRoundBorder, 442, kEditorTop + 4, 27, 25, "", core::kPushButton, kImageRoundBorder);
  core::CreateImageButton(kAdvancedEditHelp, 4, kEditorTop + 33, 90, 25, "Help");
  core::CreateImageButton(kAdvancedEditDown, 98, kEditorTop + 33, 90, 25, "Down");
  core::CreateImageButton(kAdvancedEditAdd, 380, kEditorTop + 33, 90, 25, "Add");
  core::CreateImageButton(kAdvancedEditEdit, 474, kEditorTop + 33, 90, 25, "Edit");
  core::CreateImageButton(kAdvancedEditDelete, 568, kEditorTop + 33, 90, 25, "Delete");
  core::CreateImageButton(kAdvancedEditOk, 662, kEditorTop + 33, 90, 25, "Ok");
  core::CreateImageButton(kAdvancedEditCancel, 756, kEditorTop + 33, 90, 25, "Cancel");
  NameRow(kAdvancedEditName, kAdvancedEditOrientation, kAdvancedEditNote, 731);
  const int h = 632 - 153;
  // The five columns take the cells of AdvancedSectionRow in order, so a column added or moved
  // here needs the same change there.
  plat::ListIconGadget(kAdvancedEditSections, 4, kEditorTop + 91, 654, h, "Section Type", 180,
                       plat::GadgetFlag::kCheckBoxes | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(kAdvancedEditSections, 1, "Details", 190);
  plat::AddGadgetColumn(kAdvancedEditSections, 2, "Box", 70);
  plat::AddGadgetColumn(kAdvancedEditSections, 3, "Height", 90);
  plat::AddGadgetColumn(kAdvancedEditSections, 4, "Words", 90);
  plat::SetGadgetToolTip(kAdvancedEditSections, kMultiSelectTip);
  plat::TreeGadget(kAdvancedEditTypes, 662, kEditorTop + 91, 184, h, plat::GadgetFlag::kAlwaysShowSelection);
  // The order in which the types are offered, each of 0 to 12 once. It differs from the type
  // numbers, so the row position says nothing about the type.
  for (std::int32_t type : {11, 1, 3, 0, 5, 9, 4, 6, 10, 7, 2, 8, 12}) {
    const int item = plat::AddGadgetItem(kAdvancedEditTypes, -1,
                                         core::LayoutSectionTypeTable[static_cast<std::size_t>(type)].name,
                                         TypeIcon(type));
    // The type number is stored with the item because the first row, for example, is type 11 and
    // not 0.
    plat::SetGadgetItemData(kAdvancedEditTypes, item, type);
    plat::SetGadgetItemColour(kAdvancedEditTypes, item, plat::ColourKind::kFront, TypeColour(type));
  }
  plat::EnableGadgetDragSource(kAdvancedEditTypes, kSectionTypeDragType);
  plat::EnableGadgetPrivateDrop(kAdvancedEditSections, kSectionTypeDragType);
  plat::AddKeyboardShortcut(kAdvancedEditWindow, 13, 0, kAdvancedEditReturnMenu);
}

// The owner each editor was last opened for, used again when it is opened with owner 0. They are
// kept apart because the two windows can have different owners.
int NormalWindowOwner = 0;
int AdvancedWindowOwner = 0;

// Rewrites row i of a list (or adds it when rebuilding) and gives it its
// state, colours and item data.
void PutRow(int list, int row, bool rebuild, std::string_view text, std::int32_t type, bool on, bool selected,
            bool ownSubjectColumn, int ownColumn) {
  // The text holds the row's cells separated by line feeds. When rebuilding, the row is appended,
  // so callers must pass rows in order from 0 on a cleared list; otherwise the colours and state
  // set below would land on another row.
  const int columns = plat::CountGadgetColumns(list);
  if (rebuild) {
    plat::AddGadgetItem(list, -1, core::ApplyTerminology(text), TypeIcon(type));
  } else {
    // Cuts off one cell per column. "Break\n\n" gives "Break" and two empty cells, and columns
    // beyond the text are emptied as well, so nothing of the section that stood in this row before
    // remains.
    std::string_view rest = text;
    for (int c = 0; c < columns; ++c) {
      const std::size_t nl = rest.find('\n');
      plat::SetGadgetItemText(list, row, core::ApplyTerminology(rest.substr(0, nl)), c);
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    }
    plat::SetGadgetItemImage(list, row, TypeIcon(type));
  }
  // The type's colour is set for the row first and the own-subject colour for the one column after
  // it, so that the special colour is the one that stays.
  plat::SetGadgetItemColour(list, row, plat::ColourKind::kFront, TypeColour(type));
  if (ownSubjectColumn) plat::SetGadgetItemColour(list, row, plat::ColourKind::kFront, kOwnSubjectColour, ownColumn);
  // Checked and selected are written together as one state, so a row that has neither loses
  // whatever it had before.
  plat::SetGadgetItemState(list, row, (on ? plat::ItemState::kChecked : 0) | (selected ? plat::ItemState::kSelected : 0));
  plat::SetGadgetItemData(list, row, type);
}

// The name a section shows for its subject: a subject deleted from the
// school leaves its sections in the layouts, which say so rather than show
// no name (0 names no subject: "- - -").
std::string SectionSubjectName(std::int32_t subjectId, std::string name) {
  // A section counts as orphaned when it names a subject, the lookup gave no name and the list
  // holds no such id. The last test keeps a listed subject whose name merely reads as none from
  // being called deleted.
  if (subjectId != 0 && name == kNone &&
      core::SubjectList.FindKeep([subjectId](const core::SubjectRecord& s) { return s.id == subjectId; }) == nullptr)
    return std::string(kDeletedSubject);
  return name;
}

// Type numbers as they stand in field 1 of an advanced section.
constexpr std::int32_t kSubjectStartType = 3;
constexpr std::int32_t kSubjectEndType = 7;

// For each section of an advanced list, the subject of the subject block it
// belongs to (from a Subject Start to its Subject End): the first subject a
// section of the block names; 0 outside a block or in a block naming none.
std::vector<std::int32_t> SubjectBlockSubjects(const std::vector<std::string>& sections) {
  // The result has one entry per section, at the same index. Sections of types 3, 0 (subject 42),
  // 7 and 2 give 42, 42, 42, 0: the block covers its start and end, and the last section lies
  // outside.
  std::vector<std::int32_t> subjects(sections.size(), 0);
  std::size_t i = 0;
  while (i < sections.size()) {
    bool off = false;
    if (core::SectionNumber(KindPart(sections[i], off), 1) != kSubjectStartType) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    std::int32_t subject = 0;
    for (; end < sections.size(); ++end) {
      const std::string_view kind = KindPart(sections[end], off);
      const std::int32_t type = core::SectionNumber(kind, 1);
      // A new start ends a block that had no end of its own. `end` is not moved past it, so the
      // outer loop takes it up as the next block. A block with neither runs to the end of the
      // list.
      if (type == kSubjectStartType) break;
      // These are the types that carry a subject in field 3. Once a subject other than 0 is found,
      // later ones in the block are ignored. Switched-off sections count too, as KindPart has
      // removed their "*".
      if (subject == 0 && (type == 0 || type == 5 || type == 6 || type == 12)) subject = core::SectionNumber(kind, 3);
      if (type == kSubjectEndType) {
        ++end;
        break;
      }
    }
    for (std::size_t j = i; j < end && j < sections.size(); ++j) subjects[j] = subject;
    // `end` is at least i + 1, so the loop always moves on, even for a start that is the last
    // section.
    i = end;
  }
  return subjects;
}

}  // namespace

// A blank list gives no sections, not one empty section. Otherwise empty pieces are kept: "F::B"
// gives three sections and "F:" gives two. Pieces are not trimmed and keep their "*", which the
// readers handle through KindPart.
std::vector<std::string> SplitSections(std::string_view list) {
  std::vector<std::string> sections;
  if (TrimText(list).empty()) return sections;
  std::size_t start = 0;
  while (true) {
    const std::size_t colon = list.find(':', start);
    sections.emplace_back(list.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return sections;
}

// Translates the letter of a normal section, in either case, to the type number of the advanced
// editor, so that both lists share icons and colours. An unknown or missing letter counts as type
// 4.
std::int32_t NormalSectionType(std::string_view section) {
  bool off = false;
  const std::string_view kind = KindPart(section, off);
  const std::string letter = core::ToUpperText(core::SectionField(kind, 1));
  if (letter == "F") return 11;
  if (letter == "G") return 12;
  if (letter == "<") return 9;
  if (letter == ">") return 10;
  if (letter == "B") return 8;
  if (letter == "S") {
    const std::string name = core::SubjectNameByIdMarkOptional(core::SectionNumber(kind, 2), true);
    // A ">" in the subject's name makes it type 5 instead of 0; FormatSectionListLines applies the
    // same test to the subjects it offers.
    return name.find('>') != std::string::npos ? 5 : 0;
  }
  return 4;
}

// Each result has exactly two line feeds, for the three columns. A subject section takes its
// height from fields 6 and 7 and its words from 8 and 9: with 0, 0, 50, 100 there, the cells after
// the name are "- - -" and "50/100".
std::string NormalSectionRow(std::string_view section) {
  bool off = false;
  const std::string_view kind = KindPart(section, off);
  const std::string letter = core::ToUpperText(core::SectionField(kind, 1));
  const std::int32_t subject = core::SectionNumber(kind, 2);
  if (letter == "F") return "Frontpage\n" + std::to_string(core::SectionNumber(kind, 3)) + "\n";
  if (letter == "S")
    return SectionSubjectName(subject, core::SubjectNameByIdMarkOptional(subject, true)) + "\n" + Pair(kind, 6) + "\n" +
           Pair(kind, 8);
  if (letter == "G") return "Grid: " + SectionSubjectName(subject, core::SubjectNameById(subject)) + "\n\n";
  if (letter == "<" || letter == ">") return SectionSubjectName(subject, core::SubjectNameById(subject)) + "\n\n";
  if (letter == "B") return "Break\n\n";
  return std::string(kNone) + "\n\n";
}

// Each row returned for types 0 to 12 has four line feeds, for five columns; other types give an
// empty text and FillLayoutSectionsList leaves them out. The fields lie differently from the
// normal form: type in 1, border in 2, and the subject, where there is one, in 3.
std::string AdvancedSectionRow(std::string_view section) {
  bool off = false;
  const std::string_view kind = KindPart(section, off);
  const std::int32_t type = core::SectionNumber(kind, 1);
  if (type < 0 || type > 12) return {};
  const std::string name(core::LayoutSectionTypeTable[static_cast<std::size_t>(type)].name);
  const std::string box = BorderName(core::SectionNumber(kind, 2));
  // Called just by the types that have a subject. For type 11 field 3 is the value of the Height
  // column, and reading it as a subject id would show a wrong name.
  auto subject = [&] {
    const std::int32_t id = core::SectionNumber(kind, 3);
    return SectionSubjectName(id, core::SubjectNameByIdMarkOptional(id, true));
  };
  switch (type) {
    case 0: case 5: {
      std::string details = subject();
      // Keeps what follows the first ">": "Maths>Algebra" becomes "Algebra". Types 6 and 12 show
      // the name in full.
      if (const std::size_t gt = details.find('>'); gt != std::string::npos) details = details.substr(gt + 1);
      return name + "\n" + details + "\n" + box + "\n\n";
    }
    case 6: return name + "\n" + subject() + "\n" + box + "\n" + Pair(kind, 4) + "\n" + Pair(kind, 7);
    case 11: return name + "\n\n" + box + "\n" + std::string(core::SectionField(kind, 3)) + "\n";
    case 12: return name + "\n" + subject() + "\n" + box + "\n" + std::string(core::SectionField(kind, 4)) + "\n";
    case 1: case 2: case 8: return name + "\n\n" + std::string(kNone) + "\n\n";
    default: return name + "\n\n" + box + "\n\n";
  }
}

// Makes the three toggles act as one choice by setting all of them. A border outside 0 to 2 leaves
// them as they are.
void ShowLayoutBorder(std::int32_t border) {
  if (border < 0 || border > 2) return;
  plat::SetGadgetState(kLayoutEditNoBorder, border == 0 ? 1 : 0);
  plat::SetGadgetState(kLayoutEditSquareBorder, border == 1 ? 1 : 0);
  plat::SetGadgetState(kLayoutEditRoundBorder, border == 2 ? 1 : 0);
}

// Redraws both the tree of subjects and the section list from EditedSectionList. A "." in the mask
// selects the section at that position; other characters, and positions past its end, leave it
// unselected.
void FormatSectionListLines(std::string_view mask) {
  if (!plat::IsGadget(kLayoutEditSections)) return;
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  // The subjects not yet in the layout.
  std::vector<std::int32_t> used;
  // Collects the subjects that S and G sections name, so that the tree below does not offer them
  // again.
  for (const std::string& section : sections) {
    const std::string letter = core::ToUpperText(core::SectionField(TrimText(section), 1));
    if (letter == "S" || letter == "G") used.push_back(core::SectionNumber(TrimText(section), 2));
  }
  plat::ClearGadgetItems(kLayoutEditSubjects);
  for (const core::SubjectRecord& subject : core::SubjectList) {
    // Subjects whose name starts with "!" or, in either case, with "grid " are not offered.
    if (!subject.name.empty() && subject.name.front() == '!') continue;
    if (core::ToLowerText(subject.name.substr(0, 5)) == "grid ") continue;
    if (std::find(used.begin(), used.end(), subject.id) != used.end()) continue;
    std::string text = subject.name;
    const std::string bank(TrimText(subject.bank));
    // The bank is added when it says more than the name: "Maths" with bank "maths" stays "Maths",
    // while bank "Junior" gives "Maths (Junior)".
    if (!bank.empty() && core::ToLowerText(bank) != core::ToLowerText(TrimText(subject.name))) text += " (" + bank + ")";
    const std::int32_t type = subject.name.find('>') != std::string::npos ? 5 : 0;
    const int item = plat::AddGadgetItem(kLayoutEditSubjects, -1, text, TypeIcon(type));
    // Items of this tree carry the subject's id, whereas rows of the section list carry a type
    // number.
    plat::SetGadgetItemData(kLayoutEditSubjects, item, subject.id);
    plat::SetGadgetItemColour(kLayoutEditSubjects, item, plat::ColourKind::kFront,
                              subject.id >= 0 ? kOwnSubjectColour : TypeColour(type));
  }
  // Rows are rewritten in place when a mask is given and the number of rows still fits. With three
  // rows and four sections the list is rebuilt, and the mask still sets the selection.
  const bool rebuild = mask.empty() || plat::CountGadgetItems(kLayoutEditSections) != static_cast<int>(sections.size());
  if (rebuild) plat::ClearGadgetItems(kLayoutEditSections);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    bool off = false;
    const std::string_view kind = KindPart(sections[i], off);
    const std::string letter = core::ToUpperText(core::SectionField(kind, 1));
    const bool own = (letter == "S" || letter == "G") && OwnSubject(core::SectionNumber(kind, 2));
    const bool selected = i < mask.size() && mask[i] == '.';
    PutRow(kLayoutEditSections, static_cast<int>(i), rebuild, NormalSectionRow(sections[i]),
           NormalSectionType(sections[i]), !off, selected, own, 0);
  }
}

// The advanced counterpart of FormatSectionListLines, with the same meaning of the mask. The tree
// of types does not depend on the layout and is left alone.
void FillLayoutSectionsList(std::string_view mask) {
  if (!plat::IsGadget(kAdvancedEditSections)) return;
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  int rows = 0;
  for (const std::string& section : sections) {
    // Counts just the sections that will get a row. Compared with the full number of sections, a
    // list holding an unknown type would be rebuilt on each call.
    const std::int32_t type = core::SectionNumber(TrimText(section).substr(TrimText(section).starts_with('*') ? 1 : 0), 1);
    if (type >= 0 && type <= 12) ++rows;
  }
  const bool rebuild = mask.empty() || plat::CountGadgetItems(kAdvancedEditSections) != rows;
  if (rebuild) plat::ClearGadgetItems(kAdvancedEditSections);
  const std::vector<std::int32_t> blockSubjects = SubjectBlockSubjects(sections);
  int row = 0;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    bool off = false;
    const std::string_view kind = KindPart(sections[i], off);
    const std::int32_t type = core::SectionNumber(kind, 1);
    if (type < 0 || type > 12) continue;
    const std::int32_t subjectField = (type == 0 || type == 5 || type == 6 || type == 12) ? 3 : 0;
    const bool own = subjectField != 0 && OwnSubject(core::SectionNumber(kind, subjectField));
    // The mask is read by section position, while `row` counts shown sections. With types 3, 99
    // and 0 the last section stands in row 1 but takes its selection from mask[2].
    const bool selected = i < mask.size() && mask[i] == '.';
    std::string text = AdvancedSectionRow(sections[i]);
    // A Subject Start or Subject End names no subject of its own: its
    // Details show the subject of its block, or every block's would look the same.
    if ((type == kSubjectStartType || type == kSubjectEndType) && blockSubjects[i] != 0) {
      // Two line feeds in a row after the type's name mean an empty Details cell. The subject goes
      // in between them, so the later cells keep their columns.
      if (const std::size_t nl = text.find('\n'); nl != std::string::npos && text.compare(nl, 2, "\n\n") == 0)
        text.insert(nl + 1, SectionSubjectName(blockSubjects[i], core::SubjectNameByIdMarkOptional(blockSubjects[i], true)));
    }
    PutRow(kAdvancedEditSections, row, rebuild, text, type, !off, selected, own, 1);
    ++row;
  }
}

void OpenLayoutEditWindow(const std::string& user, const std::string& password, std::int32_t, int existing,
                          int owner, int clone) {
  // Has to be read before OpenEditorWindow, which creates the window: asked afterwards it would be
  // true the first time too, and the gadgets would not be built.
  const bool built = plat::IsWindow(kLayoutEditWindow);
  if (!OpenEditorWindow(kLayoutEditWindow, 944, owner, NormalWindowOwner)) return;
  if (!built) {
    plat::GadgetListScope keep;
    plat::UseGadgetList(kLayoutEditWindow);
    BuildNormalWindowGadgets();
  }
  // `existing` tells just that a layout is to be loaded; which one is the current element of
  // LayoutList, so the caller must have selected it. Without a current element the window opens
  // for adding.
  const core::LayoutRecord* layout = existing != 0 ? core::LayoutList.Current() : nullptr;
  std::string caption;
  int icon = 0;
  if (layout != nullptr) {
    plat::SetGadgetText(kLayoutEditName, clone != 0 ? layout->name + " clone" : layout->name);
    // The name field's data carries the id of the layout being edited. A clone gets 0, as a new
    // layout does, so it is not taken for the layout it was copied from.
    plat::SetGadgetData(kLayoutEditName, clone != 0 ? 0 : layout->id);
    // The first character of the stored list is the border and the rest the sections: "2F:B" gives
    // border 2 and "F:B". The test for an empty list is needed because substr(1) throws on an
    // empty string.
    EditedSectionList = layout->sectionlist.empty() ? std::string() : layout->sectionlist.substr(1);
    EditedLayoutBorder = core::ReadWholeNumber(std::string_view(layout->sectionlist).substr(0, 1));
    plat::SetGadgetState(kLayoutEditOrientation, layout->orientation != 0 ? 1 : 0);
    SetPageSize(layout->orientation);
    // Uses the source layout's id for a clone as well, because the art belongs to that layout.
    FetchLayoutArtImages(user, password, layout->id, 0);
    caption = clone != 0 ? "Clone Layout" : "Edit Layout";
    icon = ProfilesIcon(clone != 0 ? kOverlayAdd : kOverlayEdit, false);
  } else {
    plat::SetGadgetText(kLayoutEditName, "");
    plat::SetGadgetData(kLayoutEditName, 0);
    // A new layout starts with a front page, border 1 and portrait.
    EditedSectionList = std::string(kNewFrontPage);
    EditedLayoutBorder = 1;
    plat::SetGadgetState(kLayoutEditOrientation, 0);
    SetPageSize(0);
    caption = "Add Layout";
    icon = ProfilesIcon(kOverlayAdd, false);
  }
  // The drawing reads the shared border and section list, so it has to follow the loading above.
  ShowLayoutBorder(EditedLayoutBorder);
  FormatSectionListLines("");
  ShowEditor(kLayoutEditWindow, caption, icon, kLayoutEditName);
}

void OpenAdvancedLayoutEditWindow(const std::string& user, const std::string& password, std::int32_t, int existing,
                                  int owner, std::string_view presetList, std::string_view presetName,
                                  std::int32_t presetId, int clone, std::int32_t presetOrientation) {
  // As in the normal editor, read before the window can be created, so that the gadgets are built
  // exactly when it is new.
  const bool built = plat::IsWindow(kAdvancedEditWindow);
  if (!OpenEditorWindow(kAdvancedEditWindow, 850, owner, AdvancedWindowOwner)) return;
  if (!built) {
    plat::GadgetListScope keep;
    plat::UseGadgetList(kAdvancedEditWindow);
    BuildAdvancedWindowGadgets();
  }
  const core::LayoutRecord* layout = existing != 0 ? core::LayoutList.Current() : nullptr;
  // A preset list takes precedence over the stored one, and its name and id are used as given,
  // even for a clone. The current layout then supplies just its art and the wording of the
  // caption.
  if (!presetList.empty()) {
    EditedSectionList = std::string(presetList);
    plat::SetGadgetText(kAdvancedEditName, presetName);
    plat::SetGadgetData(kAdvancedEditName, presetId);
    // A preset orientation other than 0 or 1 leaves the toggle and the page size as they were.
    if (presetOrientation == 0 || presetOrientation == 1) {
      plat::SetGadgetState(kAdvancedEditOrientation, presetOrientation);
      SetPageSize(presetOrientation);
    }
    if (layout != nullptr) FetchLayoutArtImages(user, password, layout->id, 0);
  } else if (layout != nullptr) {
    plat::SetGadgetText(kAdvancedEditName, clone != 0 ? layout->name + " clone" : layout->name);
    plat::SetGadgetData(kAdvancedEditName, clone != 0 ? 0 : layout->id);
    // Taken whole, without cutting off a border digit, since borders stand within the sections
    // here.
    EditedSectionList = layout->sectionlist;
    plat::SetGadgetState(kAdvancedEditOrientation, layout->orientation != 0 ? 1 : 0);
    SetPageSize(layout->orientation);
    FetchLayoutArtImages(user, password, layout->id, 0);
  } else {
    plat::SetGadgetText(kAdvancedEditName, "");
    plat::SetGadgetData(kAdvancedEditName, 0);
    EditedSectionList.clear();
    plat::SetGadgetState(kAdvancedEditOrientation, 0);
    SetPageSize(0);
  }
  FillLayoutSectionsList("");
  // Item -1 clears the selection, so no type stays chosen from the previous use of the window.
  plat::SetGadgetState(kAdvancedEditTypes, -1);
  // Decided by the layout, not by the preset: a preset list opened without a layout is titled as
  // an addition.
  const bool adding = layout == nullptr || clone != 0;
  const std::string caption = layout == nullptr ? "Add Advanced Layout"
                              : clone != 0      ? "Clone Advanced Layout"
                                                : "Edit Advanced Layout";
  ShowEditor(kAdvancedEditWindow, caption, ProfilesIcon(adding ? kOverlayAdd : kOverlayEdit, true), kAdvancedEditName);
}

// Tests that the window is free and disables the owner, but does not mark the window as taken.
// That happens when its data is set to a value other than 0, which is left to the caller. A
// refusal leaves the owner enabled.
bool ClaimSectionEditorWindow(int window, int owner) {
  if (plat::IsWindow(window) && plat::GetWindowData(window) != 0) {
    core::ShowClickOkMessage("Cannot open window as it's already in use.");
    return false;
  }
  core::SetWindowDisabled(owner, true);
  return true;
}

// Creates the window hidden and paints its banner; filling and showing it are left to the caller.
// It neither looks for an existing window nor disables the owner, which is
// ClaimSectionEditorWindow's part. `height` is the space below the banner, whose height is added
// to it.
bool OpenSectionEditorWindow(int window, int owner, int width, int height, int bannerIcon) {
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kSizeBox |
                         plat::WindowFlag::kToolWindow |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(window, 0, 0, width, kEditorTop + height, core::ProgramTitle, flags, owned ? owner : plat::kNoOwner) <
      0)
    return false;
  core::WindowBannerTable[window].bannerHeight = kEditorTop;
  core::WindowBannerTable[window].icon = bannerIcon;
  core::PaintWindowBanner(window);
  return true;
}

}  // namespace layouts
