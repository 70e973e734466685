/*
 * Connects the gadgets of two settings windows to handlers that write into the shared
 * core::SchoolDetails and then ask the report editor for as much redrawing as the change calls
 * for. Fonts travel from ChooseForEntry through TakeFontSpecification to kEntryUpdates, the table
 * that says what to refresh; margins travel through SetMargin. Ok goes through SaveSchoolDetails
 * and closes its window after a successful send, while Cancel copies the draft record back. The
 * drafts must therefore be filled before a window can be cancelled, and the handlers rely on
 * CurrentEventType describing the event being handled.
 */
#include "admin/page_settings_events.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

#include "admin/ids.h"
#include "admin/page_settings.h"
#include "core/records.h"
#include "core/settings_drafts.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/school_details_upload.h"
#include "writing/editor_hooks.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

using namespace admin::ids;
using Event = plat::GadgetEventType;

namespace {

// Handlers receive no arguments, so the kind of event is read from shared state; the answer has
// meaning only while a handler runs.
bool EventIs(Event type) { return CurrentEventType == static_cast<std::int32_t>(type); }
bool Clicked() { return EventIs(Event::kLeftClick); }

// --- The report editor ------------------------------------------------------------
void LayOut() {
  // The hook may be unset; then nothing is laid out and the caller carries on.
  if (const auto& layOut = writing::EditorHooks().layoutReportEditor) layOut(1);
}

// The layout comes first, so that boxes redrawn because of their cleared flags use the new
// positions.
void LayOutAndRedrawAll() {
  LayOut();
  writing::ClearAllDrawnFlags();
}

// A result of 0 from BuildBilingualNameMap leaves the writer boxes with the texts they have.
void RefreshTextsAfterModeChange(std::int32_t mode) {
  if (core::BuildBilingualNameMap(mode)) writing::RefreshWriterBoxTexts();
}

// What a font entry's change asks of the report editor.
enum class Update { kRedrawType, kRefitType, kRedrawAll, kLayOutRedrawAll, kLayOutRedrawType, kLayOutRefreshTexts };
// For an update that concerns no single box type, `type` stays 0 and UpdateEditor does not read
// it.
struct EditorUpdate {
  Update update;
  std::int32_t type = 0;  // the box type of the ...Type updates
};
// Font and colour are kept apart because a new font can shift the layout, whereas no colour update
// in the table calls the layout hook. Entry 6, for example, lays out and redraws everything for a
// font but redraws only the footer boxes for a colour.
struct EntryUpdates {
  EditorUpdate font;
  EditorUpdate colour;
};

// By entry, in window order. The command font is drawn in the report texts
// as well as in the footers: a change of it redraws every box.
const std::array<EntryUpdates, 23> kEntryUpdates = [] {
  using writing::BoxCustomSurface, writing::BoxGrid;
  // The position in this table is the entry number, so a row inserted or moved here must match the
  // order of admin::FontEntries and of the button gadgets.
  std::array<EntryUpdates, 23> updates{{
      {{Update::kRedrawType, writing::BoxHeader}, {Update::kRedrawType, writing::BoxHeader}},
      {{Update::kRefitType, writing::BoxTitle}, {Update::kRefitType, writing::BoxTitle}},
      {{Update::kRefitType, writing::BoxSubHeading}, {Update::kRefitType, writing::BoxSubHeading}},
      {{Update::kRefitType, writing::BoxPreText}, {Update::kRefitType, writing::BoxPreText}},
      {{Update::kRefitType, writing::BoxReportText}, {Update::kRefitType, writing::BoxReportText}},
      {{Update::kRefitType, writing::BoxPostText}, {Update::kRefitType, writing::BoxPostText}},
      {{Update::kLayOutRedrawAll}, {Update::kRedrawType, writing::BoxFooter}},
      {{Update::kLayOutRedrawAll}, {Update::kRedrawAll}},   // Command
      {{Update::kLayOutRedrawAll}, {Update::kRedrawAll}},   // Ruler
      {{Update::kLayOutRedrawType, BoxGrid}, {Update::kRefitType, BoxGrid}},
      {{Update::kLayOutRedrawType, BoxGrid}, {Update::kRefitType, BoxGrid}},
      {{Update::kLayOutRefreshTexts}, {Update::kRedrawAll}},  // Grades
      {{Update::kLayOutRefreshTexts}, {Update::kRedrawAll}},  // Signature
  }};
  // Rows 0 to 12 are written out above; rows 13 to 22, ten entries, share the custom surface
  // updates.
  for (std::size_t k = 13; k < updates.size(); ++k)
    updates[k] = {{Update::kLayOutRedrawType, BoxCustomSurface}, {Update::kRefitType, BoxCustomSurface}};
  return updates;
}();

// Where a case has two steps, the layout runs before the flags are cleared or the texts refreshed,
// since those depend on the new layout.
void UpdateEditor(const EditorUpdate& u) {
  switch (u.update) {
    case Update::kRedrawType: writing::ClearDrawnFlagOfType(u.type); break;
    case Update::kRefitType: writing::RefitBoxesOfType(u.type); break;
    case Update::kRedrawAll: writing::ClearAllDrawnFlags(); break;
    case Update::kLayOutRedrawAll: LayOutAndRedrawAll(); break;
    case Update::kLayOutRedrawType:
      LayOut();
      writing::ClearDrawnFlagOfType(u.type);
      break;
    case Update::kLayOutRefreshTexts:
      LayOut();
      writing::RefreshWriterBoxTexts();
      break;
  }
}

// --- Sending and closing ----------------------------------------------------------------
// Sends the whole school details; false, after telling the user, when they
// were not taken. Only the school's administrator may change them.
bool SaveSchoolDetails() {
  // Checked before the server is contacted, so a user without the right never starts an upload.
  if (core::UserIsAdministrator == 0) {
    core::ShowErrorMessage("Unable to save details.");
    return false;
  }
  // A result of 0 means failure. The edits stay in core::SchoolDetails, and as the callers return
  // on false, their window stays open for another try or a Cancel.
  if (server::UpdateSchoolDetails(core::LoginUsername, core::LoginPassword, 0) == 0) {
    core::ShowErrorWithDetail("Unable to save details.");
    return false;
  }
  return true;
}

// The download's result is not passed on; callers refill their gadgets from whatever
// core::SchoolDetails holds afterwards.
void DownloadLatestSchoolDetails() {
  core::ShowProgressStep("Downloading latest school details", 1);
  (void)server::DownloadSchoolDetails(core::AccountCode, core::LoginUsername, core::LoginPassword, 0, 1);
  core::ShowProgressStep("", 0);
}

// A window that is already gone is skipped, so callers need not check.
void CloseWindow(int window) {
  if (plat::IsWindow(window)) core::CloseDialogWindow(window);
}

// --- Fonts and Colours ------------------------------------------------------------------
std::string& EntrySpec(int entry) {
  // `entry` counts in window order, but the stored fonts are indexed by the entry's key, so the
  // number is translated here. The reference points into core::SchoolDetails: assigning to it
  // changes the live setting. There is no range check, so `entry` must lie between 0 and
  // kFontEntryCount - 1.
  const admin::FontEntry& e = admin::FontEntries()[static_cast<std::size_t>(entry)];
  return core::SchoolDetails.fonts[static_cast<std::size_t>(e.key)].spec;
}

void ChooseForEntry(int entry, bool font) {
  const std::string current = EntrySpec(entry);
  const std::string chosen = font ? admin::ChooseFontSpecFont(current) : admin::ChooseFontSpecColour(current);
  // False means the previous font was kept, so neither window nor report needs refreshing. A
  // description equal to the current one counts as taken, and the refresh below still runs.
  if (!TakeFontSpecification(entry, chosen, admin::LoadFontEntry)) return;
  admin::FillFontsAndColoursWindow();
  const EntryUpdates& updates = kEntryUpdates[static_cast<std::size_t>(entry)];
  UpdateEditor(font ? updates.font : updates.colour);
}

// The pointer to member lets one function serve the three swatches; the setting's present colour
// is handed to the requester as its starting value.
void PickSwatchColour(std::int32_t core::SchoolDetailsRecord::*member) {
  if (!Clicked()) return;
  const int colour = plat::ColourRequester(core::SchoolDetails.*member);
  // A negative answer carries no colour and leaves the setting alone. The test must not include 0,
  // which is black and a valid choice.
  if (colour <= -1) return;
  core::SchoolDetails.*member = colour;
  admin::FillFontsAndColoursWindow();
  writing::ClearAllDrawnFlags();
}

void TakeSpinValue(int gadget, std::int32_t core::SchoolDetailsRecord::*member) {
  // Typing and both arrows count as changes; other events, such as a change of focus, would only
  // cause needless redrawing.
  if (!EventIs(Event::kChange) && !EventIs(Event::kSpinUp) && !EventIs(Event::kSpinDown)) return;
  core::SchoolDetails.*member = plat::GetGadgetState(gadget);
  writing::ClearAllDrawnFlags();
}

void SaveFonts() {
  // On failure FontsWindowOpen keeps its value, in step with the window that remains open.
  if (!SaveSchoolDetails()) return;
  core::FontsWindowOpen = 0;
  CloseWindow(kFontsAndColoursWindow);
}

void CancelFonts() {
  core::FontsWindowOpen = 0;
  // Fields are copied one by one because the record also holds settings that this window does not
  // edit, such as the margins; copying a whole record would undo those too. A setting added to
  // this window needs a place in the draft and a line here.
  const core::FontsAndColoursDraftRecord& draft = core::FontsAndColoursDraft;
  core::SchoolDetailsRecord& s = core::SchoolDetails;
  s.fonts = draft.fonts;
  s.boxw = draft.boxw;
  s.boxc = draft.boxc;
  s.boxb = draft.boxb;
  s.borderw = draft.borderw;
  s.borderd = draft.borderd;
  s.borderc = draft.borderc;
  s.border0 = draft.border0;
  s.border1 = draft.border1;
  s.bullet = draft.bullet;
  admin::FillFontsAndColoursWindow();
  // Restored fonts can change sizes as well as looks, so a redraw without a new layout would not
  // be enough.
  LayOutAndRedrawAll();
  CloseWindow(kFontsAndColoursWindow);
}

void ConnectFontsAndColours() {
  for (int k = 0; k < kFontEntryCount; ++k) {
    // `k` is captured by value because the handler runs long after the loop has ended. The gadget
    // numbers must be consecutive: entry 3 belongs to kFontButtonFirst + 3 and
    // kFontColourButtonFirst + 3.
    SetGadgetHandler(kFontButtonFirst + k, [k] {
      if (Clicked()) ChooseForEntry(k, true);
    });
    SetGadgetHandler(kFontColourButtonFirst + k, [k] {
      if (Clicked()) ChooseForEntry(k, false);
    });
  }
  using R = core::SchoolDetailsRecord;
  SetGadgetHandler(kBoxBorderSwatch, [] { PickSwatchColour(&R::boxc); });
  SetGadgetHandler(kBoxAreaSwatch, [] { PickSwatchColour(&R::boxb); });
  SetGadgetHandler(kBorderColourSwatch, [] { PickSwatchColour(&R::borderc); });
  SetGadgetHandler(kBoxWidthSpin, [] { TakeSpinValue(kBoxWidthSpin, &R::boxw); });
  SetGadgetHandler(kBorderWidthSpin, [] { TakeSpinValue(kBorderWidthSpin, &R::borderw); });
  SetGadgetHandler(kBorderDistanceSpin, [] { TakeSpinValue(kBorderDistanceSpin, &R::borderd); });
  SetGadgetHandler(kBulletCombo, [] {
    if (!EventIs(Event::kChange)) return;
    // The row number of the combo box is itself the stored value, so reordering its items would
    // change the meaning of saved settings.
    core::SchoolDetails.bullet = plat::GetGadgetState(kBulletCombo);
    writing::ClearAllDrawnFlags();
  });
  SetGadgetHandler(kFontsHelpButton, [] {
    if (Clicked()) core::OpenHelpTopic("");
  });
  SetGadgetHandler(kFontsRefreshButton, [] {
    if (!Clicked()) return;
    DownloadLatestSchoolDetails();
    // The gadgets do not follow core::SchoolDetails by themselves, hence the refill after the
    // download.
    admin::FillFontsAndColoursWindow();
  });
  SetGadgetHandler(kFontsOkButton, [] {
    if (Clicked()) SaveFonts();
  });
  SetGadgetHandler(kFontsCancelButton, [] {
    if (Clicked()) CancelFonts();
  });
  // The samples, the page border boxes (followed by the idle work) and the
  // scroll area have nothing to do.
  for (int k = 0; k < kFontEntryCount; ++k) SetGadgetHandler(kFontPreviewFirst + k, [] {});
  for (int gadget : {kBorderPage0Box, kBorderPages1Box, kFontsScrollArea}) SetGadgetHandler(gadget, [] {});
}

// --- Format and page settings -----------------------------------------------------------
void SetMargin(const admin::MarginSetting& margin, std::int32_t value) {
  std::int32_t& stored = core::SchoolDetails.*margin.member;
  // Stops here when nothing changed. This also ends the round if refilling the fields below raises
  // another event for the same margin, because the value is stored before the refill.
  if (value == stored) return;
  stored = value;
  admin::RefreshPageSettingsFields();
  LayOut();
  // The left and right margins move the text sideways: every box is drawn again.
  if (margin.bar == kLeftMarginBar || margin.bar == kRightMarginBar) writing::ClearAllDrawnFlags();
}

void SavePageSettings() {
  core::SchoolDetailsRecord& s = core::SchoolDetails;
  // SaveSchoolDetails makes the same check, but here it comes before the gadgets are read, so a
  // refused Ok stores none of these values.
  if (core::UserIsAdministrator == 0) {
    core::ShowErrorMessage("Unable to save details.");
    return;
  }
  s.subbreaks = plat::GetGadgetState(kSubjectBreaksBox);
  s.twospaces = plat::GetGadgetState(kTwoSpacesBox);
  s.translate = plat::GetGadgetState(kTranslateCombo);
  s.dumb = plat::GetGadgetState(kNotSmartBox);
  s.forcedlimits = plat::GetGadgetState(kForcedLimitsBox);
  s.start = plat::GetGadgetState(kStartPageSpin);
  s.sessions = plat::GetGadgetState(kSessionsBox);
  // The names follow the translation mode, so the writer boxes are brought up to date even if the
  // send below fails.
  RefreshTextsAfterModeChange(s.translate);
  // After a failed send the draft stays marked as loaded and the window stays open, so Cancel can
  // still use the draft.
  if (!SaveSchoolDetails()) return;
  core::PageSettingsDraftLoaded = 0;
  CloseWindow(kPageSettingsWindow);
  LayOutAndRedrawAll();
}

void CancelPageSettings() {
  core::PageSettingsDraftLoaded = 0;
  const core::PageSettingsDraftRecord& d = core::PageSettingsDraft;
  core::SchoolDetailsRecord& s = core::SchoolDetails;
  s.top = d.top;
  s.bottom = d.bottom;
  s.left = d.left;
  s.right = d.right;
  s.header = d.header;
  s.footer = d.footer;
  s.boxm = d.boxm;
  s.oheader = d.oheader;
  s.eheader = d.eheader;
  s.ofooter = d.ofooter;
  s.efooter = d.efooter;
  s.fheader = d.fheader;
  s.ffooter = d.ffooter;
  s.translate = d.translate;
  s.dumb = d.dumb;
  // Runs after `translate` is restored, so the names are built for the old mode, and before the
  // layout, which then works with the refreshed texts.
  RefreshTextsAfterModeChange(s.translate);
  LayOutAndRedrawAll();
  CloseWindow(kPageSettingsWindow);
}

void ConnectPageSettings() {
  for (const admin::MarginSetting& margin : admin::MarginSettings()) {
    // Captures a reference to the list's element, so admin::MarginSettings must return a list that
    // outlives the handlers; the same holds for admin::PageTextSettings below.
    SetGadgetHandler(margin.bar, [&margin] { SetMargin(margin, plat::GetGadgetState(margin.bar)); });
    SetGadgetHandler(margin.field, [&margin] {
      // Waits until the focus leaves: reading at every keystroke would store half-typed numbers,
      // and the refill in SetMargin would overwrite the text being typed.
      if (!EventIs(Event::kLostFocus)) return;
      // A field left as it was filled changes nothing, also for a setting
      // beyond the track bar's range.
      const std::int32_t stored = core::SchoolDetails.*margin.member;
      const std::string text = plat::GetGadgetText(margin.field);
      if (text == admin::MarginFieldText(margin, stored)) return;
      SetMargin(margin, TypedMargin(text, margin.scale, margin.most));
    });
  }
  for (const admin::PageTextSetting& text : admin::PageTextSettings()) {
    SetGadgetHandler(text.field, [&text] {
      if (!EventIs(Event::kChange)) return;
      core::SchoolDetails.*text.member = plat::GetGadgetText(text.field);
      LayOut();
    });
  }
  // Needs no check of the event type, since storing the same row again does no harm beyond a
  // repeated refresh.
  SetGadgetHandler(kTranslateCombo, [] {
    core::SchoolDetails.translate = plat::GetGadgetState(kTranslateCombo);
    RefreshTextsAfterModeChange(core::SchoolDetails.translate);
  });
  SetGadgetHandler(kNotSmartBox, [] { core::SchoolDetails.dumb = plat::GetGadgetState(kNotSmartBox); });
  // Read by Ok.
  for (int gadget : {kSubjectBreaksBox, kTwoSpacesBox, kForcedLimitsBox, kStartPageSpin, kSessionsBox,
                     kPageSettingsNoteLine})
    SetGadgetHandler(gadget, [] {});
  SetGadgetHandler(kPageSettingsHelpButton, [] {
    if (Clicked()) core::OpenHelpTopic("");
  });
  SetGadgetHandler(kPageSettingsRefreshButton, [] {
    if (!Clicked()) return;
    DownloadLatestSchoolDetails();
    admin::RefreshPageSettingsFields();
    LayOutAndRedrawAll();
  });
  SetGadgetHandler(kPageSettingsOkButton, [] {
    if (Clicked()) SavePageSettings();
  });
  SetGadgetHandler(kPageSettingsCancelButton, [] {
    if (Clicked()) CancelPageSettings();
  });
}

}  // namespace

// With scale 10, "12.34" becomes 123.4 and then 123; "-3" becomes -30 and is held at 0. Reading
// stops at the first character that does not fit, so "12,5" counts as 12 and gives 120. `most`
// must not be negative, as std::clamp needs ordered bounds.
std::int32_t TypedMargin(std::string_view text, int scale, std::int32_t most) {
  const std::string_view typed = core::TrimBlanks(text);
  double value = 0;
  const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), value);
  (void)end;
  // std::from_chars also accepts "inf" and "nan", which the second test turns into 0; a NaN would
  // pass through the clamp. Numbers too large for a double, such as "1e999", report an error and
  // also become 0.
  if (error != std::errc{} || !std::isfinite(value)) value = 0;
  const double tenths = std::round(value * scale);
  // Clamping while still a double keeps the conversion within the integer's range, even for a huge
  // typed number.
  return static_cast<std::int32_t>(std::clamp(tenths, 0.0, static_cast<double>(most)));
}

bool TakeFontSpecification(int entry, const std::string& chosen, const FontEntryLoader& load) {
  if (entry < 0 || entry >= kFontEntryCount) return false;
  std::string& spec = EntrySpec(entry);
  if (chosen == spec) return true;
  // The description is stored only after its font has loaded, so a font that fails never reaches
  // core::SchoolDetails. `spec` still holds the old text for the reload below.
  if (load(entry, chosen)) {
    spec = chosen;
    return true;
  }
  // The fonts the report is drawn in stay as they were.
  (void)load(entry, spec);
  core::ShowWarningMessage("Font not changed.\x1bThe chosen font cannot be loaded on this computer, so the "
                           "previous font is kept.");
  return false;
}

void ConnectPageSettingsWindows() {
  ConnectFontsAndColours();
  ConnectPageSettings();
}

}  // namespace mainwindow
