/*
 * Builds the wizard window and moves rows between its list and the fields below it. The list
 * gadget itself is the store of rows: they enter through AppendStudentWizardRow and are read back
 * as strings by StudentWizardRowCells. The list's gadget data holds the number of the row under
 * edit, -1 for none; LoadStudentWizardRow sets it and StudentWizardRowUnderEdit checks it against
 * the present row count. OpenStudentWizard has to run before the functions that use these gadgets,
 * because it creates them.
 */
#include "roster/student_wizard.h"

#include <utility>

#include "core/date_text.h"
#include "core/forename_genders.h"
#include "core/program_values.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "roster/ids.h"

namespace roster {

using namespace ids;

namespace {

constexpr int kWizardWidth = 1038;
constexpr int kWizardHeight = 574;
constexpr int kWizardListTop = 48;
constexpr int kWizardPanelHeight = 91;
constexpr std::string_view kWizardDateMask = "%dd/%mm/%yyyy";
// In column order from kUpnColumn to kSurnameColumn, because LoadStudentWizardRow uses the column
// number as the index.
constexpr int kWizardTextFields[] = {kStudentWizardUpnField, kStudentWizardForenameField,
                                     kStudentWizardKnownAsField, kStudentWizardSurnameField};

// The owner of the last opening, used when OpenStudentWizard is called with 0.
int StudentWizardOwner = 0;

void WizardLabel(int x, std::string_view text) {
  plat::TextGadget(plat::kAnyNumber, x, 8, 90, 25, core::ApplyTerminology(text), plat::GadgetFlag::kCentre);
}

void WizardButton(int gadget, int x, std::string_view caption, int icon = 0) {
  core::CreateImageButton(gadget, x, 62, core::kButtonWidth, core::kButtonHeight, caption, core::kPushButton, icon);
}

void BuildStudentWizard(int owner) {
  using plat::GadgetFlag;
  using plat::WindowFlag;
  plat::GadgetListScope keep;
  // An owner that is not an open window is left out, and the wizard is then centred on the screen.
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = WindowFlag::kHidden | WindowFlag::kSystemMenu | WindowFlag::kSizeBox |
                         (owned ? WindowFlag::kCentreOwner : WindowFlag::kCentreScreen);
  if (plat::OpenWindow(kStudentWizardWindow, 0, 0, kWizardWidth, kWizardHeight, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  // The list takes what the banner space and the panel leave: 574 - 48 - 91 = 435 pixels.
  const int listHeight = kWizardHeight - kWizardListTop - kWizardPanelHeight;
  plat::ListIconGadget(kStudentWizardList, 0, kWizardListTop, kWizardWidth, listHeight, "UPN", 140,
                       GadgetFlag::kMultiSelect | GadgetFlag::kFullRowSelect | GadgetFlag::kAlwaysShowSelection |
                           GadgetFlag::kHeaderDragDrop);
  // Column 0, the UPN, is made with the list itself, so the others start at 1. Their order has to
  // match WizardColumn, as cells are read and written by those numbers.
  int column = 1;
  for (const auto& [title, width] :
       {std::pair<std::string_view, int>{"Forename", 150}, {"Known as", 150}, {"Surname", 150}, {"DOB", 150},
        {"Pronouns", 100}, {"[Form]", 100}, {"E-Mail", 250}, {"User", 200}, {"Edited", 200}})
    plat::AddGadgetColumn(kStudentWizardList, column++, core::ApplyTerminology(title), width);
  plat::SetGadgetToolTip(kStudentWizardList, core::ApplyTerminology("Use CTRL or SHIFT to select multiple [students]."));
  // No row is under edit yet.
  plat::SetGadgetData(kStudentWizardList, -1);

  const int panel = plat::ContainerGadget(plat::kAnyNumber, 0, kWizardListTop + listHeight, kWizardWidth,
                                          kWizardPanelHeight);
  plat::OpenGadgetList(panel);
  // The UPN field holds a whole UPN (13 characters); the name fields give
  // up the room it takes.
  WizardLabel(4, "UPN:");
  WizardLabel(136, "Forename:");
  WizardLabel(310, "Known as:");
  WizardLabel(484, "Surname:");
  WizardLabel(658, "DOB:");
  WizardLabel(850, "Pronouns:");
  WizardLabel(944, "[Form]:");
  plat::StringGadget(kStudentWizardUpnField, 4, 33, 128, 25, "");
  plat::StringGadget(kStudentWizardForenameField, 136, 33, 170, 25, "");
  plat::StringGadget(kStudentWizardKnownAsField, 310, 33, 170, 25, "");
  plat::StringGadget(kStudentWizardSurnameField, 484, 33, 170, 25, "");
  plat::DateGadget(kStudentWizardDobField, 658, 33, 184, 25, kWizardDateMask);
  plat::ComboBoxGadget(kStudentWizardPronounCombo, 850, 33, 90, 25);
  // The order is a rule: an item's position equals its WizardPronounCode ("- - -" 0, "He" 1, "She"
  // 2, "They" 3), and the code is used directly as the combo's state.
  const std::pair<std::string_view, int> pronouns[] = {
      {kNoValue, kImagePronounNone}, {"He", kImagePronounHe}, {"She", kImagePronounShe}, {"They", kImagePronounThey}};
  for (const auto& [word, icon] : pronouns)
    plat::AddGadgetItem(kStudentWizardPronounCombo, -1, word, core::GetSmallIconHandle(icon));
  plat::ComboBoxGadget(kStudentWizardFormCombo, 944, 33, 90, 25);
  WizardButton(kStudentWizardHelpButton, 4, "Help");
  WizardButton(kStudentWizardClipboardButton, 98, "Clipboard");
  WizardButton(kStudentWizardTextButton, 192, "Text");
  WizardButton(kStudentWizardCsvButton, 286, "CSV", kImageCsvButton);
  WizardButton(kStudentWizardCtfButton, 380, "CTF", kImageCtfButton);
  WizardButton(kStudentWizardAddButton, 474, "Add");
  WizardButton(kStudentWizardDeleteButton, 568, "Delete");
  WizardButton(kStudentWizardPortraitsButton, 662, "Portraits");
  // Hidden, because the Ok button stands in the same place at 662.
  plat::HideGadget(kStudentWizardPortraitsButton, true);
  WizardButton(kStudentWizardOkButton, 662, "Ok");
  WizardButton(kStudentWizardCancelButton, 756, "Cancel");
  plat::CloseGadgetList();

  // The entry tells the banner code which gadget is the content and which container is the button
  // bar; the window is painted from it on opening and on resizing.
  core::WindowBannerEntry& banner = core::WindowBannerTable[kStudentWizardWindow];
  banner.caption = "[Student] wizard";
  banner.icon = kImageStudentsBanner;
  banner.contentGadget = kStudentWizardList;
  banner.buttonBar = panel;
}

// The item of a combo whose text is the text, in any case; -1 for none.
int WizardComboItemNamed(int combo, std::string_view text) {
  // Both sides are lowered, so "7b" finds "7B". With equal names the first item wins.
  const std::string wanted = core::ToLowerText(text);
  for (int i = 0; i < plat::CountGadgetItems(combo); ++i)
    if (core::ToLowerText(plat::GetGadgetItemText(combo, i)) == wanted) return i;
  return -1;
}

// A pasted name without the blanks and tabs around it.
std::string_view TrimPastedName(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // A text of blanks alone gives an empty view; without this test the positions below would not be
  // usable.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The "- - -" mark belongs to the list; an edit field shows an empty text in its place.
std::string WizardFieldText(const std::string& cell) { return cell == kNoValue ? std::string() : cell; }

}  // namespace

// The one shared instance, made on the first call. A hook left unset is skipped by
// OpenStudentWizard.
StudentWizardServices& StudentWizardHooks() {
  static StudentWizardServices services;
  return services;
}

std::int32_t WizardPronounCode(std::string_view text) {
  const std::string_view trimmed = core::TrimBlanks(text);
  // An empty text has no first letter to look at. "- - -" also ends as 0, through the default
  // case.
  if (trimmed.empty()) return 0;
  switch (trimmed.front()) {
    case 'H': case 'h': case 'M': case 'm': case 'B': case 'b': return 1;
    case 'S': case 's': case 'F': case 'f': case 'G': case 'g': return 2;
    case 'T': case 't': return 3;
    default: return 0;
  }
}

std::string_view WizardPronounWord(std::int32_t code) {
  switch (code) {
    case 1: return "He";
    case 2: return "She";
    case 3: return "They";
    default: return kNoValue;
  }
}

std::string GuessedPronoun(std::string_view forename) {
  // The forename is trimmed and lowered before the lookup, so " Anna " and "anna" ask for the same
  // entry.
  const std::string lower = core::ToLowerText(core::TrimBlanks(forename));
  if (lower.empty()) return {};
  switch (core::ForenameGender(lower)) {
    case 1: return "He";
    case 2: return "She";
    default: return {};
  }
}

// Takes the text apart line by line without touching the window, so the rows can be worked out
// apart from the list. A comma decides the name order first; the last blank is tried when there is
// none.
std::vector<WizardRow> PastedStudentRows(std::string_view text, std::string_view formText) {
  // Line ends are brought to one character. A CR LF pair becomes two of them, and the empty line
  // between is skipped below.
  std::string lines = core::ReplaceAll(text, "\n", "\r");
  // A no-break space in UTF-8 becomes a plain blank, so that trimming and the split at the last
  // blank see it.
  lines = core::ReplaceAll(lines, "\xC2\xA0", " ");
  std::vector<WizardRow> rows;
  std::size_t start = 0;
  // The test includes the size itself, which is harmless: the line there is empty, and start then
  // moves past the end and stops the loop.
  while (start <= lines.size()) {
    std::size_t end = lines.find('\r', start);
    // The last line need not have a line end.
    if (end == std::string::npos) end = lines.size();
    const std::string_view line = TrimPastedName(std::string_view(lines).substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    std::string forename;
    std::string surname;
    if (const std::size_t comma = line.find(','); comma != std::string_view::npos) {
      // "Smith, Anna, 7B" gives surname "Smith" and forename "Anna"; what follows a second comma
      // is dropped.
      surname = TrimPastedName(line.substr(0, comma));
      std::string_view rest = line.substr(comma + 1);
      rest = rest.substr(0, rest.find(','));
      forename = TrimPastedName(rest);
    } else if (const std::size_t blank = line.rfind(' '); blank != std::string_view::npos) {
      // "Mary Ann Smith" gives forename "Mary Ann" and surname "Smith".
      forename = TrimPastedName(line.substr(0, blank));
      surname = TrimPastedName(line.substr(blank + 1));
    } else {
      forename = line;
    }
    const std::string pronoun = GuessedPronoun(forename);
    // Cells not set below, such as the e-mail, stay empty strings and not "- - -".
    WizardRow row;
    row[kUpnColumn] = kNoValue;
    row[kForenameColumn] = forename;
    row[kKnownAsColumn] = forename;
    row[kSurnameColumn] = surname;
    row[kDobColumn] = kNoValue;
    row[kPronounsColumn] = pronoun.empty() ? std::string(kNoValue) : pronoun;
    row[kFormColumn] = formText;
    rows.push_back(std::move(row));
  }
  return rows;
}

void OpenStudentWizard(int owner) {
  // The check is made for a given owner alone; a call with 0 reopens or resets the wizard for the
  // remembered one.
  if (owner != 0 && !core::DialogWindowAvailable(kStudentWizardWindow)) return;
  if (owner == 0) owner = StudentWizardOwner;
  if (!plat::IsWindow(kStudentWizardWindow)) {
    BuildStudentWizard(owner);
    // Building can fail when the window cannot be opened; nothing after this may touch its gadgets
    // then.
    if (!plat::IsWindow(kStudentWizardWindow)) return;
  }
  core::AttachDialogToOwner(kStudentWizardWindow, owner, true);
  StudentWizardOwner = owner;
  // The combo is refilled before its first item is chosen below, so that the choice falls on the
  // new items.
  if (StudentWizardHooks().refillFormCombo) StudentWizardHooks().refillFormCombo();
  plat::ClearGadgetItems(kStudentWizardList);
  for (int field : kWizardTextFields) plat::SetGadgetText(field, "");
  plat::SetGadgetDate(kStudentWizardDobField, 0);
  plat::SetGadgetState(kStudentWizardPronounCombo, 0);
  plat::SetGadgetState(kStudentWizardFormCombo, 0);
  // Clearing the list leaves its gadget data alone, so the old row number is reset here. The text
  // fields stay disabled until a row is chosen or added.
  plat::SetGadgetData(kStudentWizardList, -1);
  EnableStudentWizardFields(false);
  // Fields and banner are ready before the window is shown.
  core::PaintWindowBanner(kStudentWizardWindow);
  plat::HideWindow(kStudentWizardWindow, false);
  plat::ActivateWindow(kStudentWizardWindow);
}

void LoadStudentWizardRow(int row) {
  // Stored even when the row is out of range: StudentWizardRowUnderEdit then reports -1, and the
  // fields keep what they show.
  plat::SetGadgetData(kStudentWizardList, row);
  if (row < 0 || row >= StudentWizardRowCount()) return;
  const WizardRow cells = StudentWizardRowCells(row);
  for (int column = kUpnColumn; column <= kSurnameColumn; ++column)
    plat::SetGadgetText(kWizardTextFields[column], WizardFieldText(cells[static_cast<std::size_t>(column)]));
  const std::string& dob = cells[kDobColumn];
  // The date 0 empties the field. Other texts are read by the same day/month/year mask the field
  // displays.
  plat::SetGadgetDate(kStudentWizardDobField,
                      dob == kNoValue ? 0 : core::ParseDateByMask(kWizardDateMask, core::TrimBlanks(dob)));
  // Pronoun cells in other words ("Male", "Female") show as the combo's.
  const std::string& pronoun = cells[kPronounsColumn];
  // A blank cell shows no item (-1), while "- - -" gives code 0 and so shows the first item.
  plat::SetGadgetState(kStudentWizardPronounCombo,
                       core::TrimBlanks(pronoun).empty() ? -1 : static_cast<int>(WizardPronounCode(pronoun)));
  const std::string& form = cells[kFormColumn];
  // A form name that the combo does not hold also shows no item; the list's cell keeps its text.
  plat::SetGadgetState(kStudentWizardFormCombo, form.empty() ? -1 : WizardComboItemNamed(kStudentWizardFormCombo, form));
}

void ParsePastedStudentNames(std::string_view text) {
  const int form = plat::GetGadgetState(kStudentWizardFormCombo);
  // The form chosen at this moment is given to each pasted row.
  const std::string formText =
      form >= 0 ? plat::GetGadgetItemText(kStudentWizardFormCombo, form) : std::string(kNoValue);
  for (const WizardRow& row : PastedStudentRows(text, formText)) AppendStudentWizardRow(row);
}

int StudentWizardRowCount() { return plat::CountGadgetItems(kStudentWizardList); }

// Copies the texts out, so the result stays usable after the row is removed from the list.
WizardRow StudentWizardRowCells(int row) {
  WizardRow cells;
  for (int column = 0; column < kWizardColumns; ++column)
    cells[static_cast<std::size_t>(column)] = plat::GetGadgetItemText(kStudentWizardList, row, column);
  return cells;
}

// The cells are joined with newlines, which part the columns of an added item. Empty cells keep
// their place this way: "A", "", "B" becomes "A\n\nB".
void AppendStudentWizardRow(const WizardRow& cells) {
  std::string text;
  for (int column = 0; column < kWizardColumns; ++column) {
    if (column > 0) text += '\n';
    text += cells[static_cast<std::size_t>(column)];
  }
  plat::AddGadgetItem(kStudentWizardList, -1, text);
}

int StudentWizardRowUnderEdit() {
  // Lets event code ask at a time when the window has not been built.
  if (!plat::IsGadget(kStudentWizardList)) return -1;
  const auto row = static_cast<int>(plat::GetGadgetData(kStudentWizardList));
  // The stored number can outlive its row, for instance after a removal, so it is checked against
  // the present count.
  return row >= 0 && row < StudentWizardRowCount() ? row : -1;
}

// The date field and the two combos are not touched and stay open, which lets them be set for a
// row that is about to be added.
void EnableStudentWizardFields(bool enable) {
  for (int field : kWizardTextFields) plat::DisableGadget(field, !enable);
}

}  // namespace roster
