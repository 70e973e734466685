/*
 * Opens and fills three dialogs that add or edit one section of a layout. Each opening follows the
 * same path: OpenDialog creates the hidden window with its gadgets or takes the existing one,
 * EditedSection reads the section from the shared EditedSectionList, and its fields go into the
 * gadgets before ShowDialog makes the window visible. An empty section means add mode. Windows are
 * reused with their old contents, so both modes must set the gadgets they rely on. The code here
 * only reads the section list; it does not write the edited values back.
 */
#include "layouts/section_dialogs.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/builtin_tables.h"
#include "core/program_values.h"
#include "core/section_list.h"
#include "core/server_value.h"
#include "core/whole_number.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/layout_lists.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"

namespace layouts {

namespace {

// By this text, -3 stands for three lines and 50 for 5 mm.
constexpr std::string_view kHeightTip = "Zero=Auto, less than zero is number of lines, more than zero is 10ths of a MM.";
constexpr int kDialogWidth = 795;
// The banner runs across the top; the gadgets stand under it.
constexpr int kSectionTop = core::kTitleBannerHeight;

// The section being edited: section index + 1 of the list, trimmed; empty
// (add mode) for an index below 0 or a section that is not there.
std::string EditedSection(std::int32_t index) {
  if (index < 0) return {};
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  if (static_cast<std::size_t>(index) >= sections.size()) return {};
  std::string_view section = sections[static_cast<std::size_t>(index)];
  while (!section.empty() && section.front() == ' ') section.remove_prefix(1);
  while (!section.empty() && section.back() == ' ') section.remove_suffix(1);
  // The view points into the local list, so the result must be a copy. A section of nothing but
  // blanks comes back empty as well, and the callers then open in add mode.
  return std::string(section);
}

std::string SectionField(std::string_view section, int n) { return std::string(core::SectionField(section, n)); }
// For the text fields, which are stored encoded. Numbers are read from the raw field instead.
std::string Decoded(std::string_view section, int n) { return core::DecodeServerValue(core::SectionField(section, n)); }

// The first row is a prompt and stays selected. Each template row carries its list index + 1 as
// data, so the template at index 0 carries 1; the prompt is given no data.
void FillTemplates(int gadget) {
  plat::AddGadgetItem(gadget, -1, "Select and load template...");
  const std::vector<core::SignatureTemplateRecord>& templates = core::SignatureTemplateList();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const int item = plat::AddGadgetItem(gadget, -1, templates[i].name);
    plat::SetGadgetItemData(gadget, item, static_cast<std::int64_t>(i) + 1);
  }
  plat::SetGadgetState(gadget, 0);
}

// Opens or reuses a dialog, `height` pixels high under its banner: false when
// it is in use from another opening.
bool OpenDialog(int window, int width, int height, int owner, const std::function<void()>& build) {
  // With owner 0 the availability test is skipped, and a window that is already open keeps the
  // owner it has.
  if (owner == 0) {
    owner = plat::IsWindow(window) ? plat::GetWindowOwner(window) : 0;
  } else if (!core::DialogWindowAvailable(window)) {
    // The callers return at once on false, before they touch a gadget, so the entries of the
    // dialog in use are kept.
    return false;
  }
  // The gadgets are built only when the window is created. Later openings find them with the
  // values and selections of the last use.
  if (!plat::IsWindow(window)) {
    plat::GadgetListScope keep;
    const bool owned = plat::IsWindow(owner);
    const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu |
                           (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
    // The window opens hidden, so the gadgets are built and filled out of sight. The given height
    // excludes the banner, which is added here. A failed opening returns before the banner table
    // is changed.
    if (plat::OpenWindow(window, 0, 0, width, kSectionTop + height, core::ProgramTitle, flags,
                         owned ? owner : plat::kNoOwner) < 0)
      return false;
    // The entry for this window number must be set before painting. The icon is a first one, which
    // Banner replaces once the section type is known.
    core::WindowBannerTable[static_cast<std::size_t>(window)].bannerHeight = kSectionTop;
    core::WindowBannerTable[static_cast<std::size_t>(window)].icon = kImageProfiles;
    core::PaintWindowBanner(window);
    build();
  }
  // Done for a reused window too, since this opening may come from another owner.
  if (plat::IsWindow(owner)) core::AttachDialogToOwner(window, owner, true);
  return true;
}

// A type outside 0 to 12 borrows the image of entry 0. The add or edit mark is chosen by image
// number: the overlay's number times the overlay step is added to the plain image.
void Banner(int window, std::string_view caption, std::int32_t type, bool edit) {
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.caption = std::string(caption);
  const int image = core::LayoutSectionTypeTable[static_cast<std::size_t>(type >= 0 && type <= 12 ? type : 0)].largeImage;
  banner.icon = image + (edit ? kOverlayEdit : kOverlayAdd) * kOverlayStep;
  core::PaintWindowBanner(window);
}

// Called last, once the gadgets are filled and sized. The gadget to focus should be one that is
// shown for the current section type.
void ShowDialog(int window, int focus) {
  plat::HideWindow(window, false);
  plat::ActivateWindow(window);
  plat::SetActiveGadget(focus);
}

// Makes one row at height y; the labels are made by the caller, 4 pixels lower. The button ends at
// 470 and the bank field starts at 523, which leaves room for the bank label between them.
void SubjectPicker(int combo, int addButton, int bank, int y) {
  plat::ComboBoxGadget(combo, 98, y, 343, 25);
  core::CreateImageButton(addButton, 445, y, 25, 25, "", core::kPushButton, kImagePlus);
  plat::SetGadgetToolTip(addButton, "Add subject");
  // The bank the subject's statements come from, after its label.
  plat::StringGadget(bank, 523, y, 268, 25, "", plat::GadgetFlag::kReadOnly);
}

// Serves both kinds of number gadget: heights are plain text fields, while word counts are spin
// gadgets that also get the number as their state. An empty field is shown as "0".
void SetNumber(int gadget, std::string_view value) {
  plat::SetGadgetText(gadget, value.empty() ? "0" : value);
  if (plat::GadgetType(gadget) == plat::GadgetKind::kSpin)
    plat::SetGadgetState(gadget, core::ReadWholeNumber(value));
}

// --- Window 31 ---------------------------------------------------------------------

void BuildSectionEditWindow() {
  core::CreateImageButton(kSectionEditHelp, 4, kSectionTop + 4, 90, 25, "Help");
  plat::ComboBoxGadget(kSectionEditTemplates, 98, kSectionTop + 4, 372, 25);
  FillTemplates(kSectionEditTemplates);
  // These x positions do not last: each opening moves Ok and Cancel to 607 and 701, or to 98 and
  // 192 in the narrow form.
  core::CreateImageButton(kSectionEditOk, 662, kSectionTop + 4, 90, 25, "Ok");
  core::CreateImageButton(kSectionEditCancel, 756, kSectionTop + 4, 90, 25, "Cancel");
  plat::TextGadget(plat::kAnyNumber, 4, kSectionTop + 56, 90, 25, "Border:", plat::GadgetFlag::kRight);
  plat::TextGadget(kSectionEditWordsLabel, 286, kSectionTop + 56, 117, 25, "Words min/max:", plat::GadgetFlag::kRight);
  plat::TextGadget(kSectionEditHeightLabel, 541, kSectionTop + 56, 117, 25, "Height min/max:", plat::GadgetFlag::kRight);
  plat::TextGadget(kSectionEditSubjectLabel, 4, kSectionTop + 85, 90, 25, "Subject:", plat::GadgetFlag::kRight);
  plat::TextGadget(kSectionEditBankLabel, 474, kSectionTop + 85, 45, 25, "Bank:", plat::GadgetFlag::kRight);
  plat::ComboBoxGadget(kSectionEditBorder, 98, kSectionTop + 52, 184, 25);
  // The row positions 0 to 2 serve as the border numbers: field 2 of a section is used directly as
  // the state of this list, so the order of the shapes must not change.
  for (int b = 0; b < 3; ++b)
    plat::AddGadgetItem(kSectionEditBorder, -1, core::BorderShapeNames[static_cast<std::size_t>(b)],
                        core::GetSmallIconHandle(core::BorderShapeImages[static_cast<std::size_t>(b)]));
  plat::SetGadgetState(kSectionEditBorder, 0);
  plat::SpinGadget(kSectionEditMinWords, 407, kSectionTop + 52, 63, 25, 0, 30000, plat::GadgetFlag::kNumeric);
  plat::SpinGadget(kSectionEditMaxWords, 474, kSectionTop + 52, 63, 25, 0, 30000, plat::GadgetFlag::kNumeric);
  // Heights use text fields, where a negative number of lines can be typed; the word counts beside
  // them are limited to 0 to 30000.
  plat::StringGadget(kSectionEditMinHeight, 662, kSectionTop + 52, 63, 25, "0");
  plat::StringGadget(kSectionEditMaxHeight, 729, kSectionTop + 52, 63, 25, "0");
  plat::SetGadgetToolTip(kSectionEditMinHeight, kHeightTip);
  plat::SetGadgetToolTip(kSectionEditMaxHeight, kHeightTip);
  plat::ComboBoxGadget(kSectionEditSubject, 98, kSectionTop + 81, 343, 25);
  core::CreateImageButton(kSectionEditAddSubject, 445, kSectionTop + 81, 25, 25, "", core::kPushButton, kImagePlus);
  plat::SetGadgetToolTip(kSectionEditAddSubject, "Add subject");
  plat::StringGadget(kSectionEditBank, 523, kSectionTop + 81, 268, 25, "", plat::GadgetFlag::kReadOnly);
  plat::EditorGadget(kSectionEditText, 4, kSectionTop + 110, 787, 170, plat::GadgetFlag::kWordWrap);
}

}  // namespace

// One window serves several section types. It is filled first, then the gadgets that the type does
// not use are hidden, and last the buttons and the window are fitted to what is left.
void OpenLayoutSectionEditWindow(std::int32_t sectionType, std::int32_t index, int owner) {
  if (!OpenDialog(kSectionEditWindow, kDialogWidth, 313, owner, BuildSectionEditWindow)) return;
  const std::string section = EditedSection(index);
  const bool edit = !section.empty();
  const std::int32_t type = sectionType;
  const std::string typeName(core::LayoutSectionTypeTable[static_cast<std::size_t>(type >= 0 && type <= 12 ? type : 0)].name);
  Banner(kSectionEditWindow, (edit ? "Edit " : "Add ") + typeName, type, edit);
  if (edit) {
    plat::SetGadgetState(kSectionEditBorder, core::SectionNumber(section, 2));
    // The field order depends on the type. Types 9 and 10 hold the text in field 3 and the subject
    // in field 4; the others hold the subject in 3, heights in 4 and 5, text in 6 and word counts
    // in 7 and 8. For 9 and 10 the number gadgets keep old values, but they are hidden below.
    if (type == 9 || type == 10) {
      plat::SetGadgetText(kSectionEditText, Decoded(section, 3));
      RefreshSubjectCombos(core::SectionNumber(section, 4), kSectionEditSubject, true);
    } else {
      RefreshSubjectCombos(core::SectionNumber(section, 3), kSectionEditSubject, false);
      SetNumber(kSectionEditMinHeight, SectionField(section, 4));
      SetNumber(kSectionEditMaxHeight, SectionField(section, 5));
      SetNumber(kSectionEditMinWords, SectionField(section, 7));
      SetNumber(kSectionEditMaxWords, SectionField(section, 8));
      plat::SetGadgetText(kSectionEditText, Decoded(section, 6));
    }
  } else {
    // Add mode keeps the border chosen in the last use of the window and falls back to the first
    // one only when none is selected.
    if (plat::GetGadgetState(kSectionEditBorder) < 0) plat::SetGadgetState(kSectionEditBorder, 0);
    RefreshSubjectCombos(0, kSectionEditSubject, false);
    for (int gadget : {kSectionEditMinHeight, kSectionEditMaxHeight, kSectionEditMinWords, kSectionEditMaxWords})
      SetNumber(gadget, "0");
    plat::SetGadgetText(kSectionEditText, "");
  }
  // The type is kept as data of the border gadget, which is shown for every section type.
  plat::SetGadgetData(kSectionEditBorder, type);
  plat::SetGadgetText(kSectionEditSubjectLabel, "Subject:");

  const bool borderOnly = type == 3 || type == 4 || type == 7;
  const bool subjectOnly = type == 0 || type == 5;
  const bool prePost = type == 9 || type == 10;
  // What is left counts as report text, including types outside the table. So type 3 shows only
  // the border, type 5 adds the subject, type 9 adds the text and templates, and type 1 has the
  // text with word counts and heights.
  const bool reportText = !borderOnly && !subjectOnly && !prePost;
  for (int gadget : {kSectionEditSubject, kSectionEditSubjectLabel, kSectionEditBankLabel, kSectionEditBank,
                     kSectionEditAddSubject})
    plat::HideGadget(gadget, borderOnly);
  plat::HideGadget(kSectionEditText, !(prePost || reportText));
  plat::HideGadget(kSectionEditTemplates, !prePost);
  for (int gadget : {kSectionEditMinHeight, kSectionEditMaxHeight, kSectionEditMinWords, kSectionEditMaxWords,
                     kSectionEditHeightLabel, kSectionEditWordsLabel})
    plat::HideGadget(gadget, !reportText);
  // The label was set back to "Subject:" above because a reused window may still show this wording
  // from an earlier section.
  if (reportText) plat::SetGadgetText(kSectionEditSubjectLabel, "Text for:");
  // Cancel stands 94 to the right of Ok and is 90 wide, so it ends at 282 in the narrow window of
  // 286 and at 791 in the full one of 795.
  const int okX = borderOnly ? 98 : 607;
  plat::ResizeGadget(kSectionEditOk, okX, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  plat::ResizeGadget(kSectionEditCancel, okX + 94, plat::kLeaveUnchanged, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  const int width = borderOnly ? 286 : kDialogWidth;
  const int height = borderOnly ? 110 : subjectOnly ? 139 : 313;
  // The subject form is 29 higher than the border form, which is one row of gadgets. The banner
  // was painted at the window's previous width, so it is painted again after the resize.
  plat::ResizeWindow(kSectionEditWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, width, kSectionTop + height);
  core::PaintWindowBanner(kSectionEditWindow);
  // The subject list is hidden in the border form, so the focus goes to the border there.
  ShowDialog(kSectionEditWindow, borderOnly ? kSectionEditBorder : kSectionEditSubject);
}

namespace {

// --- Window 34 ---------------------------------------------------------------------

void BuildSubjectTextsWindow() {
  // Three text blocks stand one above the other, each under a row of its own. Rows are 29 apart
  // and labels sit 4 below the top of their row, as with 52 and 56 here; a row that moves must
  // take its labels along.
  core::CreateImageButton(kSubjectTextsHelp, 4, kSectionTop + 4, 90, 25, "Help");
  core::CreateImageButton(kSubjectTextsOk, 607, kSectionTop + 4, 90, 25, "Ok");
  core::CreateImageButton(kSubjectTextsCancel, 701, kSectionTop + 4, 90, 25, "Cancel");
  plat::TextGadget(kSubjectTextsSubjectLabel, 4, kSectionTop + 56, 90, 25, "Subject:", plat::GadgetFlag::kRight);
  plat::TextGadget(kSubjectTextsBankLabel, 474, kSectionTop + 56, 45, 25, "Bank:", plat::GadgetFlag::kRight);
  SubjectPicker(kSubjectTextsSubject, kSubjectTextsAddSubject, kSubjectTextsBank, kSectionTop + 52);
  plat::TextGadget(plat::kAnyNumber, 4, kSectionTop + 85, 372, 25, "Pre text (leave blank for none):");
  plat::ComboBoxGadget(kSubjectTextsPreTemplates, 419, kSectionTop + 81, 372, 25);
  // The pre and post texts have separate template lists, each filled on its own; the report text
  // has none.
  FillTemplates(kSubjectTextsPreTemplates);
  plat::EditorGadget(kSubjectTextsPreText, 4, kSectionTop + 110, 787, 141, plat::GadgetFlag::kWordWrap);
  plat::TextGadget(plat::kAnyNumber, 4, kSectionTop + 259, 278, 25, "Report text (pre-written):");
  plat::TextGadget(kSubjectTextsWordsLabel, 286, kSectionTop + 259, 117, 25, "Words min/max:", plat::GadgetFlag::kRight);
  plat::TextGadget(kSubjectTextsHeightLabel, 541, kSectionTop + 259, 117, 25, "Height min/max:", plat::GadgetFlag::kRight);
  plat::SpinGadget(kSubjectTextsMinWords, 407, kSectionTop + 255, 63, 25, 0, 30000, plat::GadgetFlag::kNumeric);
  plat::SpinGadget(kSubjectTextsMaxWords, 474, kSectionTop + 255, 63, 25, 0, 30000, plat::GadgetFlag::kNumeric);
  plat::StringGadget(kSubjectTextsMinHeight, 662, kSectionTop + 255, 63, 25, "0");
  plat::StringGadget(kSubjectTextsMaxHeight, 729, kSectionTop + 255, 63, 25, "0");
  plat::SetGadgetToolTip(kSubjectTextsMinHeight, kHeightTip);
  plat::SetGadgetToolTip(kSubjectTextsMaxHeight, kHeightTip);
  plat::EditorGadget(kSubjectTextsReportText, 4, kSectionTop + 284, 787, 141, plat::GadgetFlag::kWordWrap);
  plat::SetGadgetToolTip(kSubjectTextsReportText, "Enter ';' as the first character for this section to skipped.");
  plat::TextGadget(plat::kAnyNumber, 4, kSectionTop + 433, 372, 25, "Post text (leave blank for none):");
  plat::ComboBoxGadget(kSubjectTextsPostTemplates, 419, kSectionTop + 429, 372, 25);
  FillTemplates(kSubjectTextsPostTemplates);
  plat::EditorGadget(kSubjectTextsPostText, 4, kSectionTop + 458, 787, 141, plat::GadgetFlag::kWordWrap);
}

// --- Window 35 ---------------------------------------------------------------------

void BuildSubjectSectionWindow() {
  core::CreateImageButton(kSubjectSectionHelp, 4, kSectionTop + 4, 90, 25, "Help");
  plat::ComboBoxGadget(kSubjectSectionTemplates, 98, kSectionTop + 4, 372, 25);
  FillTemplates(kSubjectSectionTemplates);
  core::CreateImageButton(kSubjectSectionOk, 607, kSectionTop + 4, 90, 25, "Ok");
  core::CreateImageButton(kSubjectSectionCancel, 701, kSectionTop + 4, 90, 25, "Cancel");
  plat::TextGadget(plat::kAnyNumber, 4, kSectionTop + 56, 90, 25, "Subject:", plat::GadgetFlag::kRight);
  plat::TextGadget(plat::kAnyNumber, 474, kSectionTop + 56, 45, 25, "Bank:", plat::GadgetFlag::kRight);
  SubjectPicker(kSubjectSectionSubject, kSubjectSectionAddSubject, kSubjectSectionBank, kSectionTop + 52);
  // The text starts one row higher than in the section edit window, which has a border row above
  // the subject, but both end at 280 under the banner.
  plat::EditorGadget(kSubjectSectionText, 4, kSectionTop + 81, 787, 199, plat::GadgetFlag::kWordWrap);
}

}  // namespace

// This window shows the same gadgets for every type, so sectionType only picks the banner's icon
// and is not kept in a gadget.
void OpenSubjectTextsEditWindow(std::int32_t sectionType, std::int32_t index, int owner) {
  if (!OpenDialog(kSubjectTextsWindow, kDialogWidth, 632, owner, BuildSubjectTextsWindow)) return;
  const std::string section = EditedSection(index);
  const bool edit = !section.empty();
  Banner(kSubjectTextsWindow, edit ? "Edit subject pre, report and post text" : "Add  subject pre, report and post text",
         sectionType, edit);
  if (edit) {
    // The fields differ from those of the section edit window: there is no border, and field 2 is
    // the subject. Fields 3 to 5 are the encoded texts, 6 and 7 the heights, 8 and 9 the word
    // counts.
    RefreshSubjectCombos(core::SectionNumber(section, 2), kSubjectTextsSubject, true);
    plat::SetGadgetText(kSubjectTextsPreText, Decoded(section, 3));
    plat::SetGadgetText(kSubjectTextsReportText, Decoded(section, 4));
    plat::SetGadgetText(kSubjectTextsPostText, Decoded(section, 5));
    SetNumber(kSubjectTextsMinHeight, SectionField(section, 6));
    SetNumber(kSubjectTextsMaxHeight, SectionField(section, 7));
    SetNumber(kSubjectTextsMinWords, SectionField(section, 8));
    SetNumber(kSubjectTextsMaxWords, SectionField(section, 9));
  } else {
    // Every field is cleared, since a reused window still holds the section edited before.
    RefreshSubjectCombos(0, kSubjectTextsSubject, false);
    for (int gadget : {kSubjectTextsMinHeight, kSubjectTextsMaxHeight, kSubjectTextsMinWords, kSubjectTextsMaxWords})
      SetNumber(gadget, "0");
    for (int gadget : {kSubjectTextsPreText, kSubjectTextsReportText, kSubjectTextsPostText})
      plat::SetGadgetText(gadget, "");
  }
  ShowDialog(kSubjectTextsWindow, kSubjectTextsSubject);
}

void OpenSubjectSectionEditWindow(std::int32_t sectionType, std::int32_t index, int owner) {
  if (!OpenDialog(kSubjectSectionWindow, kDialogWidth, 313, owner, BuildSubjectSectionWindow)) return;
  const std::string section = EditedSection(index);
  const bool edit = !section.empty();
  // Any type but 10 is named and pictured as 9, so the table is read only at these two entries.
  const std::string typeName(core::LayoutSectionTypeTable[static_cast<std::size_t>(sectionType == 10 ? 10 : 9)].name);
  Banner(kSubjectSectionWindow, (edit ? "Edit " : "Add ") + typeName, sectionType == 10 ? 10 : 9, edit);
  if (edit) {
    plat::SetGadgetText(kSubjectSectionText, Decoded(section, 3));
    // The subject is in field 2 and the text in field 3 here, while the section edit window reads
    // the subject of types 9 and 10 from field 4. A section must be opened in the window that
    // matches its field order.
    RefreshSubjectCombos(core::SectionNumber(section, 2), kSubjectSectionSubject, true);
  } else {
    RefreshSubjectCombos(0, kSubjectSectionSubject, false);
    plat::SetGadgetText(kSubjectSectionText, "");
  }
  // The type is kept on the Ok button as it was passed in, not as the 9 or 10 used for the banner.
  plat::SetGadgetData(kSubjectSectionOk, sectionType);
  ShowDialog(kSubjectSectionWindow, kSubjectSectionSubject);
}

}  // namespace layouts
