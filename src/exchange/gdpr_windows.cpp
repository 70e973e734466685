/*
 * Builds and fills the GDPR export and information windows and works out the texts and date rules
 * they show. The export window is built once and emptied for each later run; its log grows from
 * the top, and the marking functions act on the top line alone. The information window gets its
 * labels, image and locks when it is built, and its field texts from core::SchoolDetails whenever
 * OpenGdprInformationWindow goes on to show it. The date rules go through YearOf, where an unset
 * date counts as year 0.
 */
#include "exchange/gdpr_windows.h"

#include <filesystem>
#include <system_error>

#include "admin/dialog_frame.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/school_details.h"
#include "exchange/ids.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/system.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace exchange {

using namespace ids;

namespace {

// Each height is the foot of the lowest gadget, measured from the banner, plus a margin of 4: 346
// + 21 + 4 = 371 for the export window and 139 + 25 + 4 = 168 for the information window. Moving a
// gadget means changing these too.
constexpr int kExportWidth = 662;
constexpr int kExportHeight = 371;
constexpr int kInformationWidth = 662;
constexpr int kInformationHeight = 168;
constexpr std::int64_t kDaySeconds = 24 * 60 * 60;

// The owner given at the last preparation, compared in PrepareGdprExportWindow so that a window
// kept from an earlier run is handed over only when its owner changes.
int GdprExportOwner = 0;
int GdprInformationOwner = 0;

// Zero and negative dates are answered here and never reach SplitDate, so comparisons with a year
// treat them as long past.
int YearOf(core::DateValue date) { return date <= 0 ? 0 : core::SplitDate(date).year; }

void BuildGdprExportWindow(int owner) {
  if (!admin::OpenBannerDialog(kGdprExportWindow, kExportWidth, kExportHeight, false, owner, "GDPR Data Export",
                               kImageGdprBackup))
    return;
  admin::DialogButton(kGdprExportHelpButton, 4, 4, "Help");
  admin::DialogButton(kGdprExportSaveButton, 98, 4, "Save");
  admin::DialogButton(kGdprExportCancelButton, 568, 4, "Cancel");
  plat::ListIconGadget(kGdprExportLog, 4, admin::kBannerFoot + 56, 654, 286, "Log", 620,
                       plat::GadgetFlag::kNoHeader | plat::GadgetFlag::kFullRowSelect);
  plat::ProgressBarGadget(kGdprExportProgress, 4, admin::kBannerFoot + 346, 654, 21, 0, 100);
}

void InformationLabel(int x, int y, int width, std::string_view text, unsigned flags) {
  plat::TextGadget(plat::kAnyNumber, x, admin::kBannerFoot + y, width, 25, text, flags);
}

void InformationField(int gadget, int x, int y, int width, bool readOnly) {
  plat::StringGadget(gadget, x, admin::kBannerFoot + y, width, 25, "", readOnly ? plat::GadgetFlag::kReadOnly : 0);
}

// The banner image and the locks on the forget fields are decided here, while the window is built.
// AskToForget therefore sets the same locks itself when a request succeeds in an open window.
void BuildGdprInformationWindow(int owner) {
  const core::SchoolDetailsRecord& details = core::SchoolDetails;
  if (!admin::OpenBannerDialog(kGdprInformationWindow, kInformationWidth, kInformationHeight, false, owner,
                               "General Data Protection Regulation (GDPR)",
                               YearOf(details.gdprdate) < 2018 ? kImageGdprWarning : kImageGdprShield))
    return;
  // The same year limit as in GdprContactDateText: while the date field shows "- - -", the name
  // and position can still be entered.
  const bool forgetAsked = YearOf(details.gdprdelete) >= 2018;
  admin::DialogButton(kGdprHelpButton, 4, 4, "Help");
  admin::DialogButton(kGdprForgetButton, 98, 4, "Forget !", core::kPushButton, kImageGdprRemove);
  admin::DialogButton(kGdprExportButton, 192, 4, "Export", core::kPushButton, kImageGdprBackup);
  admin::DialogButton(kGdprExitButton, 568, 4, "Exit");
  InformationLabel(98, 56, 184, "Name:", plat::GadgetFlag::kCentre);
  InformationLabel(286, 56, 90, "Position:", plat::GadgetFlag::kCentre);
  InformationLabel(380, 56, 90, "Date:", plat::GadgetFlag::kCentre);
  admin::DialogLabel(4, 85, "Officer:");
  admin::DialogLabel(4, 114, "Forget:");
  admin::DialogLabel(4, 143, "Exported:");
  InformationField(kGdprOfficerNameField, 98, 81, 184, true);
  InformationField(kGdprOfficerPositionField, 286, 81, 184, true);
  InformationField(kGdprOfficerDateField, 474, 81, 184, true);
  InformationField(kGdprForgetNameField, 98, 110, 184, forgetAsked);
  InformationField(kGdprForgetPositionField, 286, 110, 184, forgetAsked);
  InformationField(kGdprForgetDateField, 474, 110, 184, true);
  InformationField(kGdprExportedField, 98, 139, 560, true);
  plat::DisableGadget(kGdprForgetButton, forgetAsked);
}

}  // namespace

// --- The export window ---------------------------------------------------------

bool PrepareGdprExportWindow(int owner) {
  if (owner == 0) owner = core::ids::kMainWindow;
  if (!plat::IsWindow(kGdprExportWindow)) {
    plat::GadgetListScope keep;
    BuildGdprExportWindow(owner);
    // The builder returns nothing, so the window's existence is the only sign that it succeeded.
    if (!plat::IsWindow(kGdprExportWindow)) return false;
  } else if (owner != GdprExportOwner) {
    core::SetWindowOwner(kGdprExportWindow, owner);
  }
  GdprExportOwner = owner;
  plat::SetWindowData(kGdprExportWindow, owner);
  // OpenGdprExportWindow hides the window at its end and does not close it, so the lines and
  // progress of the last run are still there.
  plat::ClearGadgetItems(kGdprExportLog);
  plat::SetGadgetState(kGdprExportProgress, 0);
  return true;
}

// Position 0 pushes the older lines down. A line must get its mark or its changed text before the
// next one is added, or these would land on the wrong line.
void AddGdprLogLine(std::string_view text) {
  if (plat::IsGadget(kGdprExportLog)) plat::AddGadgetItem(kGdprExportLog, 0, text);
}

void MarkGdprLogLine(bool done) {
  if (plat::IsGadget(kGdprExportLog) && plat::CountGadgetItems(kGdprExportLog) > 0)
    plat::SetGadgetItemImage(kGdprExportLog, 0, core::GetSmallIconHandle(done ? kImageLogTick : kImageLogCross));
}

void SetGdprLogLineText(std::string_view text) {
  if (plat::IsGadget(kGdprExportLog) && plat::CountGadgetItems(kGdprExportLog) > 0)
    plat::SetGadgetItemText(kGdprExportLog, 0, text);
}

bool GdprFullDownloadAllowed(core::DateValue lastExport, core::DateValue serverDate) {
  if (YearOf(lastExport) < 2008) return true;
  // An export on 1 March at 15:00 passes just after 29 May 15:00, while GdprNinetyDaysText names
  // 30 May. With 90 days here, the morning of the day named would still be refused.
  return serverDate > lastExport + 89 * kDaySeconds;
}

std::string GdprNinetyDaysText(core::DateValue lastExport) {
  return "Full backup allowed once every 90 days.\r\rYou can download the complete backup again after " +
         core::FormatDateByMask(core::DisplayDateMask, lastExport + 90 * kDaySeconds) +
         ".\r\rUntil then you can save the currently cached data.";
}

// --- The information window ------------------------------------------------------

std::string GdprExportedText(core::DateValue lastExport) {
  if (YearOf(lastExport) > 2018) return core::RelativeTimeText(lastExport);
  return "Never (limited to once per 90 days, contact us if you require this reset early).";
}

std::string GdprContactDateText(core::DateValue date) {
  return YearOf(date) < 2018 ? "- - -" : core::RelativeTimeText(date);
}

std::string GdprNameField(std::string_view nameAndPosition, int field) {
  const std::size_t bar = nameAndPosition.find('|');
  // Without a bar, find gives npos and substr takes the whole text. "A|B|C" gives A for field 0
  // and B for field 1; "A" alone gives an empty second field.
  if (field == 0) return std::string(nameAndPosition.substr(0, bar));
  if (bar == std::string_view::npos) return {};
  const std::string_view rest = nameAndPosition.substr(bar + 1);
  return std::string(rest.substr(0, rest.find('|')));
}

void OpenGdprInformationWindow(int owner) {
  if (!admin::RaiseBannerWindow(kGdprInformationWindow, GdprInformationOwner, owner, BuildGdprInformationWindow))
    return;
  const core::SchoolDetailsRecord& details = core::SchoolDetails;
  // The texts are set before the window is shown, so values of an earlier opening are not seen.
  plat::SetGadgetText(kGdprExportedField, GdprExportedText(details.gdprbackup));
  plat::SetGadgetText(kGdprOfficerNameField, GdprNameField(details.gdprname, 0));
  plat::SetGadgetText(kGdprOfficerPositionField, GdprNameField(details.gdprname, 1));
  plat::SetGadgetText(kGdprOfficerDateField, GdprContactDateText(details.gdprdate));
  plat::SetGadgetText(kGdprForgetNameField, GdprNameField(details.gdprdelname, 0));
  plat::SetGadgetText(kGdprForgetPositionField, GdprNameField(details.gdprdelname, 1));
  plat::SetGadgetText(kGdprForgetDateField, GdprContactDateText(details.gdprdelete));
  plat::HideWindow(kGdprInformationWindow, false);
  plat::ActivateWindow(kGdprInformationWindow);
}

std::string GdprChooserStart(const std::string& last, std::string_view name) {
  if (!last.empty()) return last;
  std::filesystem::path folder = plat::UserFolder(plat::UserFolderKind::kDocuments);
  std::error_code error;
  // The error_code overload does not throw, so a Documents folder that cannot be examined falls
  // back to the home folder. If that is empty too, the bare name is returned.
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
    folder = plat::UserFolder(plat::UserFolderKind::kHome);
  }
  return (folder / std::string(name)).string();
}

}  // namespace exchange
