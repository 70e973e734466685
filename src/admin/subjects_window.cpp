/*
 * Builds, fills and shows two windows: a list of subjects and a form for one of them. The list is
 * rewritten from core::SubjectList at each opening, a toggle letting hidden subjects in. The form
 * is built once and refilled for each subject or emptied for a new one; the bank chosen in it
 * decides whether its language and country can be set. The bank choices come through a hook, which
 * must be filled before the form opens. Neither window changes the subject list here.
 */
#include "admin/subjects_window.h"

#include <string_view>
#include <vector>

#include "admin/ids.h"
#include "core/builtin_tables.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/unicode_text.h"
#include "kit/image_button.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/colour.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/window.h"
#include "server/paragraph_saving.h"

namespace admin {

// One shared object, created at the first call. Its hook is empty until filled, and calling an
// empty std::function throws, so users test it first.
SubjectWindowServices& SubjectWindowHooks() {
  static SubjectWindowServices services;
  return services;
}

namespace {

using namespace ids;

constexpr plat::Colour kOwnSubjectColour = plat::RGB(32, 112, 48);
constexpr plat::Colour kBuiltInSubjectColour = plat::RGB(32, 48, 112);
constexpr plat::Colour kHiddenSubjectColour = plat::RGB(160, 0, 0);
constexpr std::string_view kNoChoice = "- - -";
constexpr int kOverlayAddSubject = 2;   // "o_add"
constexpr int kOverlayEditSubject = 4;  // "o_edit"
constexpr int kImageUnhideCross = 94;   // "cross4.ico"
constexpr int kImageUnhideTick = 88;    // "tick2.ico"
constexpr int kSubjectEditWidth = 568;
constexpr int kSubjectEditHeight = 197;

int SubjectsWindowOwner = 0;
// Owner of the form's last opening, used again when OpenSubjectEditWindow is called with owner 0.
int SubjectEditOwner = 0;

void SubjectLabel(int x, int y, std::string_view text) {
  plat::TextGadget(plat::kAnyNumber, x, y, 90, 25, text, plat::GadgetFlag::kRight);
}

// Creates the list as well as the toggle. OpenSubjectsWindow hands it to core::OpenToolWindow, and
// it needs the window's button bar to exist already.
void AddUnhideToggle() {
  plat::ListIconGadget(kSubjectsList, 0, 48, 850, 319, "Name", 250,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(kSubjectsList, 1, "Bank", 250);
  plat::AddGadgetColumn(kSubjectsList, 2, "Language", 150);
  plat::AddGadgetColumn(kSubjectsList, 3, "Country", 150);
  plat::SetGadgetToolTip(kSubjectsList, "Click 'Refresh' to see more accurate data.");
  plat::GadgetListScope keep;
  // The toggle goes into the button bar, so its position counts from there. 474 is 4 + 5 x 94,
  // which leaves room for five buttons 90 wide with gaps of 4, as many as the window's look lists.
  plat::OpenGadgetList(core::WindowBannerTable[kSubjectsWindow].buttonBar);
  core::CreateImageButton(kSubjectsUnhideToggle, 474, 4, 90, 25, "Unhide", core::kToggleButton, kImageUnhideCross, 0,
                          kImageUnhideTick);
  plat::CloseGadgetList();
}

// Opens the form hidden and fills the choices that stay the same between openings. The bank combo
// is left empty, as its entries come through the selectSubjectInPickLists hook.
void BuildSubjectEditWindow(int owner) {
  plat::GadgetListScope keep;
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox |
                         plat::WindowFlag::kToolWindow |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(kSubjectEditWindow, 0, 0, kSubjectEditWidth, kSubjectEditHeight, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  SubjectLabel(4, 56, "Name:");
  plat::ComboBoxGadget(kSubjectEditName, 98, 52, 466, 25, plat::GadgetFlag::kEditable);
  plat::AddGadgetItem(kSubjectEditName, -1, "");
  // The templates a school would add; the item data is the template's place.
  for (std::size_t i = 0; i < core::TemplateSubjectList.size(); ++i) {
    const core::TemplateSubjectRecord& entry = core::TemplateSubjectList[i];
    // Keeps a template when its title holds a "*" or a small "e"; the test is case-sensitive.
    if (entry.title.find('*') == std::string_view::npos && entry.title.find('e') == std::string_view::npos) continue;
    const int item = plat::AddGadgetItem(kSubjectEditName, -1, entry.name);
    // Index plus 1, counting the templates skipped above. If the first template is skipped, the
    // second is the first one offered but still carries 2, so the data and not the item's position
    // leads back to the template.
    plat::SetGadgetItemData(kSubjectEditName, item, static_cast<std::int64_t>(i) + 1);
  }
  SubjectLabel(4, 85, "Bank:");
  plat::ComboBoxGadget(kSubjectEditBank, 98, 81, 466, 25);
  SubjectLabel(4, 114, "Language:");
  plat::ComboBoxGadget(kSubjectEditLanguage, 98, 110, 184, 25, plat::GadgetFlag::kEditable);
  SubjectLabel(286, 114, "Country:");
  plat::ComboBoxGadget(kSubjectEditCountry, 380, 110, 184, 25, plat::GadgetFlag::kEditable);
  for (const core::LanguageRecord& record : core::LanguageList) {
    // One record can name several languages or countries, separated by commas; each becomes an
    // entry of its own.
    for (std::string_view language : CommaSeparatedParts(record.language))
      plat::AddGadgetItem(kSubjectEditLanguage, -1, language);
    for (std::string_view country : CommaSeparatedParts(record.country)) plat::AddGadgetItem(kSubjectEditCountry, -1, country);
  }
  plat::TextGadget(kSubjectEditHint, 4, 143, 466, 25, "", plat::GadgetFlag::kCentre);
  plat::SetGadgetColour(kSubjectEditHint, plat::ColourKind::kFront, plat::RGB(160, 0, 0));
  core::CreateImageButton(kSubjectEditHelpButton, 4, 168, 90, 25, "Help");
  core::CreateImageButton(kSubjectEditOkButton, 380, 168, 90, 25, "Ok");
  core::CreateImageButton(kSubjectEditCancelButton, 474, 168, 90, 25, "Cancel");
  plat::AddKeyboardShortcut(kSubjectEditWindow, plat::Key::kReturn, 0, kMenuSubjectEditReturn);
}

void SetChooser(int gadget, std::string_view text) { plat::SetGadgetText(gadget, text); }

}  // namespace

// The parts are views into `text`, which must outlive them. Nothing is trimmed or dropped: "a,,b"
// gives "a", "" and "b", and an empty text gives one empty part, so the result is never empty.
std::vector<std::string_view> CommaSeparatedParts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

bool IsLanguagesBank(std::string_view bank) { return core::ToLowerText(bank) == "languages"; }

bool SubjectHidden(const core::SubjectRecord& subject) { return !subject.name.empty() && subject.name.front() == '!'; }

bool SubjectLeftOffList(const core::SubjectRecord& subject) {
  // A negative id marks a built-in subject. With id -3 "Grid A" is left out, with id 7 it stays.
  // Names shorter than five characters are fine for substr and cannot match, because the space
  // counts.
  return subject.id < 0 && core::ToLowerText(subject.name.substr(0, 5)) == "grid ";
}

// Line breaks separate the columns, in the order in which AddUnhideToggle adds them.
// "!Art>Drawing" in a bank other than languages gives "Drawing", the bank, "- - -" and "- - -".
std::string SubjectsListRow(const core::SubjectRecord& subject) {
  std::string_view name = subject.name;
  if (SubjectHidden(subject)) name.remove_prefix(1);
  // Searches the full name, so the part after the first ">" replaces the name found so far, and
  // "A>B>C" shows as "B>C".
  if (const std::size_t strand = subject.name.find('>'); strand != std::string::npos)
    name = std::string_view(subject.name).substr(strand + 1);
  const bool language = IsLanguagesBank(subject.bank);
  std::string row(name);
  row += "\n" + subject.bank;
  row += "\n" + (language ? subject.language : std::string(kNoChoice));
  row += "\n" + (language ? subject.country : std::string(kNoChoice));
  return row;
}

void FillSubjectsListGadget() {
  if (!plat::IsGadget(kSubjectsList)) return;
  plat::ClearGadgetItems(kSubjectsList);
  // A missing toggle counts as not pressed.
  const bool unhide = plat::IsGadget(kSubjectsUnhideToggle) && plat::GetGadgetState(kSubjectsUnhideToggle) != 0;
  for (const core::SubjectRecord& subject : core::SubjectList) {
    if (SubjectLeftOffList(subject)) continue;
    const bool hidden = SubjectHidden(subject);
    if (hidden && !unhide) continue;
    const int item = plat::AddGadgetItem(kSubjectsList, -1, SubjectsListRow(subject));
    // Rows are skipped above, so a row's number says nothing about its place in SubjectList; the
    // id stored here does.
    plat::SetGadgetItemData(kSubjectsList, item, subject.id);
    // Hidden is tested first and wins over the other two colours; after that an id of 0 or more
    // means the school's own subject.
    plat::SetGadgetItemColour(kSubjectsList, item, plat::ColourKind::kFront,
                              hidden              ? kHiddenSubjectColour
                              : subject.id >= 0 ? kOwnSubjectColour
                                                : kBuiltInSubjectColour);
  }
  // Each cell reads whole: a column narrower than its widest cell widens
  // (the list scrolls sideways).
  plat::FitGadgetColumns(kSubjectsList, false);
}

void OpenSubjectsWindow(int owner) {
  if (server::SavingHooks().queueChangedParagraphs) server::SavingHooks().queueChangedParagraphs();
  const core::ToolWindowLook look = {kSubjectsWindow,
                                     850,
                                     400,
                                     "Subjects",
                                     kImageSubjects,
                                     {{kSubjectsHelpButton, "Help", 0},
                                      {kSubjectsRefreshButton, "Refresh", 0},
                                      {kSubjectsAddButton, "Add", 0},
                                      {kSubjectsEditButton, "Edit", 0},
                                      {kSubjectsDeleteButton, "Delete", 0}}};
  // The list gadget comes from AddUnhideToggle, so filling has to wait for this call. On false
  // nothing is filled or shown.
  if (!core::OpenToolWindow(look, owner, SubjectsWindowOwner, AddUnhideToggle)) return;
  FillSubjectsListGadget();
  core::PaintWindowBanner(kSubjectsWindow);
  plat::HideWindow(kSubjectsWindow, false);
  plat::ActivateWindow(kSubjectsWindow);
}

bool ShowLanguageFields(bool showNone) {
  // -1 stands for no choice, also when the combo does not exist. The test for more than 0 below
  // then rules out both that and the first entry.
  const int chosen = plat::IsGadget(kSubjectEditBank) ? plat::GetGadgetState(kSubjectEditBank) : -1;
  const bool language = chosen > 0 && IsLanguagesBank(plat::GetGadgetItemText(kSubjectEditBank, chosen));
  for (int gadget : {kSubjectEditLanguage, kSubjectEditCountry}) {
    plat::DisableGadget(gadget, !language);
    // Without showNone the choosers are disabled but keep their texts.
    if (!language && showNone) SetChooser(gadget, kNoChoice);
  }
  return language;
}

void OpenSubjectEditWindow(std::int32_t subjectId, int owner) {
  // Asked before anything changes, so a refusal leaves the form as it is for its present owner.
  if (owner != 0 && !core::DialogWindowAvailable(kSubjectEditWindow)) return;
  if (owner == 0) owner = SubjectEditOwner;
  const core::SubjectRecord* subject = nullptr;
  // An id that is not in the list gives null, and the form then opens as for a new subject.
  if (subjectId != 0) subject = core::SubjectList.FindKeep([&](const core::SubjectRecord& s) { return s.id == subjectId; });
  if (!plat::IsWindow(kSubjectEditWindow)) {
    BuildSubjectEditWindow(owner);
    if (!plat::IsWindow(kSubjectEditWindow)) return;
  }
  // Unlike the wizard's pages, this form disables its owner while it is open.
  core::AttachDialogToOwner(kSubjectEditWindow, owner, true);
  SubjectEditOwner = owner;
  core::WindowBannerEntry& banner = core::WindowBannerTable[kSubjectEditWindow];
  // Names the form's own combo, so the selection in the other bank combos is left alone. With the
  // hook unset nothing is selected.
  const auto selectBank = [](const std::string& bank) {
    if (SubjectWindowHooks().selectSubjectInPickLists)
      SubjectWindowHooks().selectSubjectInPickLists(bank, kSubjectEditBank);
  };
  if (subject != nullptr) {
    banner.caption = "Edit Subject";
    banner.icon = kImageSubjects + kOverlayEditSubject * core::ids::kOverlayStep;
    // The full stored name, with any "!" and the part before ">", which the list does not show.
    plat::SetGadgetText(kSubjectEditName, subject->name);
    // The name field carries the id of the subject being edited; 0 stands for a new one.
    plat::SetGadgetData(kSubjectEditName, subject->id);
    selectBank(subject->bank);
    // The bank must be selected first, because this reads the combo. For any other bank it has
    // already put "- - -" into both choosers, so the subject's own values are set only on true.
    if (ShowLanguageFields(true)) {
      SetChooser(kSubjectEditLanguage, subject->language);
      SetChooser(kSubjectEditCountry, subject->country);
    }
  } else {
    banner.caption = "Add Subject";
    banner.icon = kImageSubjects + kOverlayAddSubject * core::ids::kOverlayStep;
    // A name chosen from the list for the subject added before is no choice for this one.
    plat::SetGadgetState(kSubjectEditName, -1);
    plat::SetGadgetText(kSubjectEditName, "");
    plat::SetGadgetData(kSubjectEditName, 0);
    selectBank("*");
    // Both choosers start disabled whichever bank was just selected; ShowLanguageFields enables
    // them once a languages bank is chosen.
    for (int gadget : {kSubjectEditLanguage, kSubjectEditCountry}) {
      SetChooser(gadget, kNoChoice);
      plat::DisableGadget(gadget, true);
    }
  }
  // The form is reused, so a hint from the last opening would still be there.
  plat::SetGadgetText(kSubjectEditHint, "");
  // Painted after caption and icon are set, as these differ between adding and editing.
  core::PaintWindowBanner(kSubjectEditWindow);
  plat::HideWindow(kSubjectEditWindow, false);
  plat::ActivateWindow(kSubjectEditWindow);
  plat::SetActiveGadget(kSubjectEditName);
}

}  // namespace admin
