/*
 * Builds and shows the six pages of a wizard, each in a window of its own that is opened when
 * first needed and kept afterwards. OpenPage is the one way in: it finds the owner, builds a
 * missing window, records the step, takes the place of the page before, and only then shows the
 * window. One table drives building and placing. A second one, with the same steps and windows in
 * the same order, gives the event code the buttons to connect. Page 1 is refilled from the draft
 * at each opening.
 */
#include "admin/setup_wizard.h"

#include <array>
#include <string_view>

#include "admin/ids.h"
#include "core/program_values.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

using namespace ids;

namespace {

// The banner strip across the top; the pages' gadgets lie under it.
constexpr int kWizardBannerHeight = 33;
// Gadget positions below are offsets from here, so another banner height moves the content of the
// pages and their window heights together.
constexpr int kWizardTop = kWizardBannerHeight;
// Windows open 33 + 371 = 404 high, which is also the least height of a resizable page.
constexpr int kPageHeight = 371;
// A resizable page can grow to 33 + 835 = 868 high.
constexpr int kTallestPage = 835;
constexpr int kWizardHintColour = plat::RgbColour(160, 0, 0);
// Back, Next (Ok on the last page) and Cancel sit at the same places on every
// page, and each page opens where the one before was: the second click of a
// double click on Next or Back does the same again on the page it opened,
// never cancels the wizard nor turns back.
constexpr int kBackX = 380;
// Each place is 94 after the last: a button 90 wide and a gap of 4.
constexpr int kNextX = 474;
constexpr int kCancelX = 568;

// Which of the previous page's place a page takes (y always).
enum Follow : unsigned { kTakeX = 1, kTakeHeight = 2 };

// What building and placing one page needs. `follow` is a sum of Follow bits; `addGadgets` runs
// once, after the window has opened.
struct PageLook {
  std::int32_t step;
  int window;
  int width;
  bool resizable;
  std::string_view caption;
  unsigned follow;
  void (*addGadgets)();
};

// A button of the top row, 90 wide unless a width is given.
void TopButton(int gadget, int x, std::string_view caption, int icon = 0, int width = core::kButtonWidth) {
  core::CreateImageButton(gadget, x, kWizardTop + 4, width, core::kButtonHeight, caption, core::kPushButton, icon);
}

// Labels take any free number because nothing addresses them later. They end at x 94, 4 before the
// fields at 98, and callers pass a y 4 lower than the field's so that the texts line up.
void WizardLabel(int y, int height, std::string_view text) {
  plat::TextGadget(plat::kAnyNumber, 4, kWizardTop + y, 90, height, text, plat::GadgetFlag::kRight);
}

// An empty list of rows, scrolled in steps of 10.
void Rows(int gadget, int y, int width, int height) {
  // The inner area of 100 by 100 is smaller than the visible sizes used here, so there is nothing
  // to scroll until the inner size is raised.
  plat::ScrollAreaGadget(gadget, 4, kWizardTop + y, width, height, 100, 100, 10);
}

// With no Back on this page, the import buttons can run on to 286 + 184 = 470, 4 short of Next.
// The fields start empty; FillSetupWizardSchoolFields puts the draft in.
void AddSchoolGadgets() {
  using plat::GadgetFlag;
  TopButton(kSetupSchoolHelpButton, 4, "Help");
  // The two import buttons share one place and only one is created. The choice is made at
  // building, so a page already built keeps its button if the brand value changes. kSchoolInert
  // names both.
  if (core::MainBrandActive != 0)
    TopButton(kSetupImportMainBrandButton, 98, "Import Veltrano", 0, 184);
  else
    TopButton(kSetupImportSecondBrandButton, 98, "Import Haldrune", kImageImportSecondBrand, 184);
  TopButton(kSetupImportCorvinelButton, 286, "Import Corvinel", kImageImportCorvinel, 184);
  TopButton(kSetupSchoolNextButton, kNextX, "Next");
  TopButton(kSetupSchoolCancelButton, kCancelX, "Cancel");
  WizardLabel(56, 54, "School Name:");
  WizardLabel(114, 25, "Address:");
  WizardLabel(201, 25, "Telephone:");
  WizardLabel(230, 25, "Website:");
  WizardLabel(259, 25, "E-Mail:");
  WizardLabel(288, 25, "Sessions:");
  plat::EditorGadget(kSetupSchoolNameField, 98, kWizardTop + 52, 278, 54, GadgetFlag::kWordWrap);
  plat::EditorGadget(kSetupAddressField, 98, kWizardTop + 110, 278, 83, GadgetFlag::kWordWrap);
  plat::StringGadget(kSetupTelephoneField, 98, kWizardTop + 197, 278, 25, "");
  plat::StringGadget(kSetupWebsiteField, 98, kWizardTop + 226, 278, 25, "");
  plat::StringGadget(kSetupEmailField, 98, kWizardTop + 255, 278, 25, "");
  plat::CheckBoxGadget(kSetupSessionsBox, 98, kWizardTop + 284, 43, 25, "");
  core::CreateImageButton(kSetupLogoButton, 149, kWizardTop + 284, 227, 25, "Select School Logo", core::kPushButton,
                          kImageSchoolLogo);
  plat::TextGadget(kSetupHintLine, 4, kWizardTop + 317, 748, 25, "", GadgetFlag::kCentre);
  plat::SetGadgetColour(kSetupHintLine, plat::ColourKind::kFront, kWizardHintColour);
  plat::ImageGadget(kSetupLogoImage, 380, kWizardTop + 52, 278, 257, -1);
}

void AddFormsGadgets() {
  TopButton(kSetupFormsHelpButton, 4, "Help");
  TopButton(kSetupFormsAddButton, 98, "Add");
  TopButton(kSetupFormsDeleteButton, 192, "Delete");
  TopButton(kSetupFormsBackButton, kBackX, "Back");
  TopButton(kSetupFormsNextButton, kNextX, "Next");
  TopButton(kSetupFormsCancelButton, kCancelX, "Cancel");
  Rows(kSetupFormsRows, 52, 654, 257);
}

// The four buttons on the left end at 286 + 90 = 376, so another one would not fit before Back at
// 380.
void AddTeachersGadgets() {
  TopButton(kSetupTeachersHelpButton, 4, "Help");
  TopButton(kSetupTeachersAddButton, 98, "Add");
  TopButton(kSetupTeachersHeadButton, 192, "Head", kImageTeachers);
  TopButton(kSetupTeachersDeleteButton, 286, "Delete");
  TopButton(kSetupTeachersBackButton, kBackX, "Back");
  TopButton(kSetupTeachersNextButton, kNextX, "Next");
  TopButton(kSetupTeachersCancelButton, kCancelX, "Cancel");
  Rows(kSetupTeachersRows, 52, 654, 257);
}

// This page is 850 wide because two buttons stand to the right of Cancel, the last ending at 756 +
// 90 = 846. Back, Next and Cancel keep the places they have on the other pages.
void AddSubjectsGadgets() {
  TopButton(kSetupSubjectsHelpButton, 4, "Help");
  TopButton(kSetupSubjectsAddButton, 98, "Add");
  TopButton(kSetupSubjectsUpButton, 192, "Up");
  TopButton(kSetupSubjectsDownButton, 286, "Down");
  TopButton(kSetupSubjectsBackButton, kBackX, "Back");
  TopButton(kSetupSubjectsNextButton, kNextX, "Next");
  TopButton(kSetupSubjectsCancelButton, kCancelX, "Cancel");
  TopButton(kSetupSubjectsBreakButton, 662, "Break", kImagePageGap);
  TopButton(kSetupSubjectsDeleteButton, 756, "Delete");
  WizardLabel(56, 25, "Predefined:");
  const int y = kWizardTop + 52;
  core::CreateImageButton(kSetupEnglishSetButton, 98, y, 90, 25, "English");
  core::CreateImageButton(kSetupEnglishWelshSetButton, 192, y, 184, 25, "English / Welsh");
  core::CreateImageButton(kSetupWelshEnglishSetButton, 380, y, 184, 25, "Welsh / English");
  core::CreateImageButton(kSetupWelshSetButton, 568, y, 90, 25, "Welsh");
  plat::ComboBoxGadget(kSetupBankChoiceCombo, 662, y, 184, 25);
  for (std::string_view choice : {"No statement banks", "Include levels", "Separate by year"})
    plat::AddGadgetItem(kSetupBankChoiceCombo, -1, choice);
  // Counts from 0, so 2 is the third choice, "Separate by year". Reordering the choices above
  // changes what is preselected.
  plat::SetGadgetState(kSetupBankChoiceCombo, 2);
  // Starts 29 lower than the rows of the other pages to leave room for the line of sets, and is 29
  // less high, so both end at the same y: 81 + 228 = 52 + 257 = 309.
  Rows(kSetupSubjectsRows, 81, 842, 228);
}

void AddLayoutGadgets() {
  TopButton(kSetupLayoutHelpButton, 4, "Help");
  TopButton(kSetupLayoutBackButton, kBackX, "Back");
  TopButton(kSetupLayoutNextButton, kNextX, "Next");
  TopButton(kSetupLayoutCancelButton, kCancelX, "Cancel");
}

// The last page has no Next; Ok stands in its place, and SetupWizardPages lists it under `ok` with
// `next` 0.
void AddChangesGadgets() {
  TopButton(kSetupChangesHelpButton, 4, "Help");
  TopButton(kSetupChangesBackButton, kBackX, "Back");
  TopButton(kSetupChangesOkButton, kNextX, "Ok");
  TopButton(kSetupChangesCancelButton, kCancelX, "Cancel");
}

// A page's index must be its step minus 1: OpenSetupWizardPage and LastOwners both count on it.
// Steps and windows must also agree with SetupWizardPages, which the event code walks.
constexpr std::array<PageLook, 6> kLooks = {{
    {1, kSetupSchoolWindow, 662, false, "Setup wizard 1/6 - School", kTakeHeight, AddSchoolGadgets},
    {2, kSetupFormsWindow, 662, true, "Setup wizard 2/6 - [Forms]", kTakeX, AddFormsGadgets},
    {3, kSetupTeachersWindow, 662, true, "Setup wizard 3/6 - Teachers", kTakeX | kTakeHeight, AddTeachersGadgets},
    {4, kSetupSubjectsWindow, 850, true, "Setup wizard 4/6 - Subjects", kTakeX | kTakeHeight, AddSubjectsGadgets},
    {5, kSetupLayoutWindow, 662, false, "Setup wizard 5/6 - Layout", kTakeX, AddLayoutGadgets},
    {6, kSetupChangesWindow, 662, false, "Setup wizard 6/6 - Make changes", kTakeX, AddChangesGadgets},
}};

// The owner of each page's last opening.
std::array<int, kLooks.size()> LastOwners{};

// Opens the window hidden and adds its gadgets; OpenPage shows it later. On failure it just
// returns, and the caller finds out by asking whether the window exists.
void BuildPage(const PageLook& look, int owner) {
  using plat::WindowFlag;
  plat::GadgetListScope keep;
  // Without a living owner the page is centred on the screen instead.
  const bool owned = plat::IsWindow(owner);
  unsigned flags = WindowFlag::kHidden | WindowFlag::kSystemMenu | WindowFlag::kToolWindow |
                   (owned ? WindowFlag::kCentreOwner : WindowFlag::kCentreScreen);
  if (look.resizable) flags |= WindowFlag::kSizeBox;
  if (plat::OpenWindow(look.window, 0, 0, look.width, kWizardTop + kPageHeight, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  // The width stays; the resizable pages grow only downwards.
  if (look.resizable)
    plat::SetWindowSizeBounds(look.window, look.width, kWizardTop + kPageHeight, look.width, kWizardTop + kTallestPage);
  // The window number is the index into the banner table. Caption, icon and height are set before
  // the banner is painted.
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(look.window)];
  banner.caption = std::string(look.caption);
  banner.icon = kImageSetup;
  banner.bannerHeight = kWizardBannerHeight;
  core::PaintWindowBanner(look.window);
  look.addGadgets();
}

// `previous` only lends its place and may already be hidden, but must still exist for that. With
// 0, the page stays where it is.
void OpenPage(const PageLook& look, int previous, int owner) {
  // A reference, so the assignment further down stores the owner for a later call with owner 0.
  int& lastOwner = LastOwners[static_cast<std::size_t>(look.step - 1)];
  if (owner == 0) owner = lastOwner;
  if (!plat::IsWindow(look.window)) {
    BuildPage(look, owner);
    // The window could not be opened: leave the current step and the remembered owner as they
    // were.
    if (!plat::IsWindow(look.window)) return;
  }
  lastOwner = owner;
  core::AttachDialogToOwner(look.window, owner, false);
  SetupWizardStep = look.step;
  if (previous != 0 && previous != look.window && plat::IsWindow(previous)) {
    const int keep = plat::kLeaveUnchanged;
    // Page 2 at x 200, y 150 and stretched to 500 high gives page 3 the same x, y and height.
    // Going on from page 4 to page 5 passes on x and y only, since page 5 has a fixed height. The
    // width is never taken over, as page 4 is wider than the rest.
    plat::ResizeWindow(look.window, (look.follow & kTakeX) != 0 ? plat::WindowX(previous) : keep,
                       plat::WindowY(previous), keep,
                       (look.follow & kTakeHeight) != 0 ? plat::WindowHeight(previous) : keep);
  }
  // Runs at each opening of page 1, Back from page 2 included, so the draft's values replace
  // whatever the fields held.
  if (look.window == kSetupSchoolWindow) FillSetupWizardSchoolFields();
  // Shown last, once the page has its place and its texts.
  plat::HideWindow(look.window, false);
  plat::ActivateWindow(look.window);
}

// SetupWizardPages keeps spans into these arrays, so they must last as long as the program. The
// counts are written out: listing one number too few would leave a 0 at the end, and gadget 0
// would then be given an empty handler.
constexpr std::array<int, 12> kSchoolInert = {
    kSetupImportSecondBrandButton, kSetupImportMainBrandButton, kSetupImportCorvinelButton, kSetupSchoolNameField,
    kSetupAddressField,            kSetupTelephoneField,        kSetupWebsiteField,         kSetupEmailField,
    kSetupSessionsBox,             kSetupLogoButton,            kSetupHintLine,             kSetupLogoImage};
constexpr std::array<int, 3> kFormsInert = {kSetupFormsRows, kSetupFormsAddButton, kSetupFormsDeleteButton};
constexpr std::array<int, 4> kTeachersInert = {kSetupTeachersRows, kSetupTeachersAddButton,
                                               kSetupTeachersDeleteButton, kSetupTeachersHeadButton};
constexpr std::array<int, 11> kSubjectsInert = {
    kSetupEnglishSetButton,  kSetupEnglishWelshSetButton, kSetupWelshEnglishSetButton, kSetupWelshSetButton,
    kSetupBankChoiceCombo,   kSetupSubjectsRows,          kSetupSubjectsAddButton,     kSetupSubjectsUpButton,
    kSetupSubjectsDownButton, kSetupSubjectsBreakButton,  kSetupSubjectsDeleteButton};

}  // namespace

void OpenSetupWizardSchool(int previous, int owner) { OpenPage(kLooks[0], previous, owner); }

void OpenSetupWizardPage(std::int32_t step, int previous, int owner) {
  // Checked before the cast, as step 0 would turn into a huge index.
  if (step >= 1 && step <= static_cast<std::int32_t>(kLooks.size()))
    OpenPage(kLooks[static_cast<std::size_t>(step - 1)], previous, owner);
}

void FillSetupWizardSchoolFields() {
  // Lets callers change the draft and call this without knowing whether page 1 has been built.
  if (!plat::IsWindow(kSetupSchoolWindow)) return;
  const SetupWizardSchoolDraftRecord& draft = SetupWizardSchoolDraft;
  plat::SetGadgetText(kSetupSchoolNameField, draft.name);
  plat::SetGadgetText(kSetupAddressField, draft.address);
  plat::SetGadgetText(kSetupTelephoneField, draft.telephone);
  plat::SetGadgetText(kSetupWebsiteField, draft.website);
  plat::SetGadgetText(kSetupEmailField, draft.email);
  plat::SetGadgetState(kSetupSessionsBox, draft.sessions != 0 ? 1 : 0);
}

std::span<const SetupWizardPage> SetupWizardPages() {
  // Static because the handlers set by ConnectSetupWizard keep references to these rows, and those
  // must stay valid after the call returns.
  static const std::array<SetupWizardPage, 6> pages = {{
      {1, kSetupSchoolWindow, kSetupSchoolHelpButton, 0, kSetupSchoolNextButton,
       kSetupSchoolCancelButton, 0, kSchoolInert},
      {2, kSetupFormsWindow, kSetupFormsHelpButton, kSetupFormsBackButton,
       kSetupFormsNextButton, kSetupFormsCancelButton, 0, kFormsInert},
      {3, kSetupTeachersWindow, kSetupTeachersHelpButton, kSetupTeachersBackButton,
       kSetupTeachersNextButton, kSetupTeachersCancelButton, 0, kTeachersInert},
      {4, kSetupSubjectsWindow, kSetupSubjectsHelpButton, kSetupSubjectsBackButton,
       kSetupSubjectsNextButton, kSetupSubjectsCancelButton, 0, kSubjectsInert},
      {5, kSetupLayoutWindow, kSetupLayoutHelpButton, kSetupLayoutBackButton,
       kSetupLayoutNextButton, kSetupLayoutCancelButton, 0, {}},
      {6, kSetupChangesWindow, kSetupChangesHelpButton, kSetupChangesBackButton, 0,
       kSetupChangesCancelButton, kSetupChangesOkButton, {}},
  }};
  return pages;
}

}  // namespace admin
