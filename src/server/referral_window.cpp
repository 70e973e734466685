// The "Commission based referral" window (window 40): built once, then only
// hidden and shown again; filled from the referrer texts and ReferralList.
// Its buttons are handled by the main event loop.

#include <string>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "kit/image_button.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/referrals.h"
#include "server/server_globals.h"

namespace server {

namespace {

// The right-hand gadgets end at x 658 (568 + 90 for "Exit", 4 + 654 for the list), so this width
// leaves the same 4 pixel margin as on the left.
constexpr int kReferralWindowWidth = 662;
// The banner runs across the top; the gadgets stand under it.
constexpr int kReferralTop = core::kTitleBannerHeight;
// The list ends at kReferralTop + 483 (197 + 286), which leaves 33 pixels below it.
constexpr int kReferralWindowHeight = kReferralTop + 516;
// The position of "Completed" in kReferralStates of referrals.cpp. FillReferralList compares state
// ids with it, so the two have to change together.
constexpr int kCompletedState = 5;
constexpr int kCompletedColour = plat::RgbColour(0, 160, 0);
constexpr int kFailedColour = plat::RgbColour(160, 0, 0);

struct ListColumn {
  std::string_view title;
  int width;
};
// The order has to match the fields that ReferralRowText joins with line feeds, because a row
// carries no column names. Adding, removing or moving a column here means the same change there.
constexpr ListColumn kListColumns[] = {
    {"State", 100},   {"Rate", 75},        {"Paid", 75},     {"A/C name", 150},
    {"A/C sort", 100}, {"A/C number", 100}, {"Paid on", 100}, {"Created", 100},
};

// A text field with its label to the left of it.
void LabelledField(int gadget, int x, int y, int width, std::string_view label, int labelWidth,
                   unsigned flags = 0) {
  // The label ends 4 pixels before the field and is right-aligned against it. With x 98 and
  // labelWidth 90 it starts at 4, the window's left margin; y + 4 lowers its text towards the
  // middle of the 25 pixel field.
  plat::TextGadget(plat::kAnyNumber, x - labelWidth - 4, y + 4, labelWidth, 21, label, plat::GadgetFlag::kRight);
  plat::StringGadget(gadget, x, y, width, 25, "", flags);
}

// Creates the window hidden, with its texts and list still empty, so that OpenReferralWindow can
// fill it before it is seen. A parent that is no window leaves it without an owner and centred on
// the screen.
void BuildReferralWindow(int parentWindow) {
  plat::GadgetListScope keep;
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSystemMenu | plat::WindowFlag::kCloseBox |
                         (plat::IsWindow(parentWindow) ? plat::WindowFlag::kCentreOwner
                                                       : plat::WindowFlag::kCentreScreen);
  // A negative result means that the window was not created. The function then leaves without
  // making gadgets, and OpenReferralWindow notices it with its own IsWindow test.
  if (plat::OpenWindow(kReferralWindow, 0, 0, kReferralWindowWidth, kReferralWindowHeight, core::ProgramTitle, flags,
                       plat::IsWindow(parentWindow) ? parentWindow : plat::kNoOwner) < 0) {
    return;
  }
  // PaintWindowBanner is given only the window number, so caption, icon and height are put into
  // the table entry before it is called.
  core::WindowBannerEntry& banner = core::WindowBannerTable[kReferralWindow];
  banner.caption = "Commission based referral";
  banner.icon = core::ids::kImageInternet;
  banner.bannerHeight = kReferralTop;
  core::PaintWindowBanner(kReferralWindow);

  core::CreateImageButton(kReferralHelpButton, 4, kReferralTop + 4, 90, 25, "Help");
  core::CreateImageButton(kReferralRefreshButton, 98, kReferralTop + 4, 90, 25, "Refresh");
  plat::CheckBoxGadget(kReferIndividualTeachersBox, 192, kReferralTop + 9, 278, 23, "Refer to individual teachers?");
  plat::HideGadget(kReferIndividualTeachersBox, true);
  core::CreateImageButton(kReferralUpdateButton, 474, kReferralTop + 4, 90, 25, "Update");
  core::CreateImageButton(kReferralExitButton, 568, kReferralTop + 4, 90, 25, "Exit");

  plat::TextGadget(kReferralOfferLine1, 4, kReferralTop + 56, 654, 25, "", plat::GadgetFlag::kCentre);
  plat::TextGadget(kReferralOfferLine2, 4, kReferralTop + 81, 654, 25, "", plat::GadgetFlag::kCentre);
  LabelledField(kReferrerNameField, 98, kReferralTop + 110, 184, "Your name:", 90);
  LabelledField(kReferrerEmailField, 380, kReferralTop + 110, 278, "E-Mail:", 90);
  // Read-only because the code comes from the server: UpdateReferrer neither reads this field nor
  // sends it.
  LabelledField(kReferralCodeField, 98, kReferralTop + 139, 184, "Code:", 90, plat::GadgetFlag::kReadOnly);
  LabelledField(kReferrerAccountNameField, 98, kReferralTop + 168, 184, "Pay to:", 90);
  LabelledField(kReferrerSortCodeField, 335, kReferralTop + 168, 63, "Sort:", 45);
  LabelledField(kReferrerAccountNumberField, 474, kReferralTop + 168, 90, "A/C no:", 68);

  plat::ListIconGadget(kReferralList, 4, kReferralTop + 197, 654, 286, kListColumns[0].title, kListColumns[0].width,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kAlwaysShowSelection);
  // Starts at 1, since column 0 was created together with the list itself.
  for (std::size_t i = 1; i < std::size(kListColumns); ++i) {
    plat::AddGadgetColumn(kReferralList, static_cast<int>(i), kListColumns[i].title, kListColumns[i].width);
  }
  plat::SetGadgetToolTip(kReferralList, "Click 'Refresh' to see more accurate data.");
}

}  // namespace

// The existence of the list stands for the whole window, so this may be called before the window
// was ever built. Everything shown comes from the records in memory; nothing is downloaded here.
void FillReferralList(std::string_view user) {
  if (!plat::IsGadget(kReferralList)) return;
  if (core::SecondBrandActive != 0) {
    plat::SetGadgetText(kReferralOfferLine1,
                        "We pay you \u00a3" + std::to_string(100) + " for each new school that purchases as a result of your");
    plat::SetGadgetText(kReferralOfferLine2, "referral AND the school will also save half the setup fee.");
  } else {
    plat::SetGadgetText(kReferralOfferLine1,
                        "We pay you 33% commission for each new school that purchases from your referral...");
    plat::SetGadgetText(kReferralOfferLine2, "...AND the school will immediately receive our 33% loyalty discount.");
  }
  // The looked-up name is stored in ReferrerName itself, not only shown, so it stays until
  // UpdateReferrer or a server reply replaces it.
  if (ReferrerName.empty()) ReferrerName = core::UserFullNameByLogin(user, "");
  plat::SetGadgetText(kReferrerNameField, ReferrerName);
  plat::SetGadgetText(kReferrerEmailField, ReferrerEmail);
  plat::SetGadgetText(kReferralCodeField, ReferralCode);
  plat::SetGadgetText(kReferrerAccountNameField, ReferrerAccountName);
  plat::SetGadgetText(kReferrerSortCodeField, ReferrerSortCode);
  plat::SetGadgetText(kReferrerAccountNumberField, ReferrerAccountNumber);

  // The rows are rebuilt from nothing, so repeated calls do not double them.
  plat::ClearGadgetItems(kReferralList);
  for (const core::ReferralRecord& referral : core::ReferralList) {
    const int item = plat::AddGadgetItem(kReferralList, -1, ReferralRowText(referral));
    // State 5 turns green and higher ids, such as 7 "Already referred", turn red. States 0 to 4
    // are still under way and keep the list's normal colour.
    if (referral.state_id == kCompletedState) {
      plat::SetGadgetItemColour(kReferralList, item, plat::ColourKind::kFront, kCompletedColour);
    } else if (referral.state_id > kCompletedState) {
      plat::SetGadgetItemColour(kReferralList, item, plat::ColourKind::kFront, kFailedColour);
    }
  }
}

// The first call builds, downloads, fills and then shows the window. Later calls only show it
// again and refill it from memory, without asking the server.
void OpenReferralWindow(std::string_view user, std::string_view password, int parentWindow) {
  if (plat::IsWindow(kReferralWindow)) {
    // The owner follows the latest valid parent, because ExitReferralWindow enables whichever
    // window is the owner at that moment.
    if (plat::IsWindow(parentWindow) && plat::GetWindowOwner(kReferralWindow) != parentWindow) {
      core::SetWindowOwner(kReferralWindow, parentWindow);
    }
    plat::HideWindow(kReferralWindow, false);
    FillReferralList(user);
    return;
  }
  BuildReferralWindow(parentWindow);
  if (!plat::IsWindow(kReferralWindow)) return;
  // Runs while the window is still hidden, so it appears with its data in place. The result is not
  // tested: after a failed download the fill simply shows the records already held.
  DownloadReferrals(user, password, 0);
  FillReferralList(user);
  plat::HideWindow(kReferralWindow, false);
}

namespace {

std::string ReferralFieldText(int gadget) { return std::string(core::TrimBlanks(plat::GetGadgetText(gadget))); }

// Moves the five editable fields into the shared referrer texts and sends them. The texts are
// changed before the server answers, so after a failed update they still hold what was typed, and
// the fields are left as they are.
void UpdateReferrer() {
  ReferrerName = ReferralFieldText(kReferrerNameField);
  ReferrerEmail = ReferralFieldText(kReferrerEmailField);
  ReferrerAccountName = ReferralFieldText(kReferrerAccountNameField);
  ReferrerSortCode = ReferralFieldText(kReferrerSortCodeField);
  ReferrerAccountNumber = ReferralFieldText(kReferrerAccountNumberField);
  if (UpdateReferrerDetails(core::LoginUsername, core::LoginPassword, ReferrerName, ReferrerEmail,
                            ReferrerAccountName, ReferrerSortCode, ReferrerAccountNumber, 0) == 0) {
    core::ShowErrorWithDetail("Unable to update your details.");
    return;
  }
  // Rows without bank details of their own show the referrer's, so the list has to be rebuilt
  // after these change.
  FillReferralList(core::LoginUsername);
  core::ShowClickOkMessage("Your details have been updated.");
}

// The window is hidden, not closed, which lets OpenReferralWindow take its short path next time.
// The owner is enabled again only if it still exists.
void ExitReferralWindow() {
  const int owner = plat::GetWindowOwner(kReferralWindow);
  plat::HideWindow(kReferralWindow, true);
  if (plat::IsWindow(owner)) plat::DisableWindow(owner, false);
}

}  // namespace

// Connects only "Update" and "Exit"; the handlers take no arguments and work with the signed-in
// user's login and password.
void ConnectReferralWindow() {
  mainwindow::SetGadgetHandler(kReferralUpdateButton, UpdateReferrer);
  mainwindow::SetGadgetHandler(kReferralExitButton, ExitReferralWindow);
}

}  // namespace server
