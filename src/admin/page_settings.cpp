/*
 * Builds the school-wide page format window and the fonts window on demand, fills them from the
 * shared school details record and shows them to the window that asked. Opening runs in a fixed
 * order: settle the owner, create the window hidden or hand an existing one its new owner,
 * remember that owner, fill the gadgets, then show. Tables pair gadgets with record members, so
 * building, refilling and the accessors for other code work from the same rows. The two choosers
 * at the end take a font description as text and return a new one, leaving the storing to the
 * caller.
 */
#include "admin/page_settings.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "admin/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/school_details.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/fonts.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace admin {

using namespace ids;
namespace sf = core::school_font;

namespace {

constexpr int kBarHeight = 33;
constexpr int kWindowWidth = 850;
constexpr int kPageSettingsHeight = 603;
constexpr int kFontsHeight = 545;
constexpr int kFontsTallest = 976;
constexpr int kNoteColour = plat::RgbColour(160, 0, 0);
constexpr int kWhite = plat::RgbColour(255, 255, 255);
// The rows of the font entries inside the scroll area.
constexpr int kEntryStep = 87;

// Goes into the last-variant column of the font table: a family row loads a run of style variants
// starting at its slot, while a row with 0 loads one font.
constexpr int kFamily = layouts::kFamilyVariants;
// The position in this table is the entry number that the preview and button gadget numbers are
// counted from, so moving a row also moves its gadgets. Each row keeps its own record key and
// slot, which need not follow the table order.
const std::array<FontEntry, 23> kFontEntries = {{
    {"Header:", sf::headerf, layouts::kHeaderFontSlot, kFamily},
    {"Title:", sf::titlef, layouts::kTitleFontSlot, 0},
    {"Subheading:", sf::subtitlef, layouts::kSubtitleFontSlot, 0},
    {"PreText:", sf::pref, layouts::kPreTextFontSlot, kFamily},
    {"Report:", sf::reportf, layouts::kReportFontSlot, kFamily},
    {"PostText:", sf::postf, layouts::kPostTextFontSlot, kFamily},
    {"Footer:", sf::footerf, layouts::kFooterFontSlot, kFamily},
    {"Command:", sf::commandf, layouts::kCommandFontSlot, 0},
    {"Ruler:", sf::rulerf, layouts::kRulerFontSlot, 0},
    {"Grid Hdr:", sf::gridhf, layouts::kGridHeadingFontSlot, 0},
    {"Grid Text:", sf::gridtf, layouts::kGridTextFontSlot, 0},
    {"Grades:", sf::gradesf, layouts::kGradesFontSlot, 0},
    {"Signature:", sf::signaturef, layouts::kSignatureFontSlot, 0},
    {"Custom 0:", sf::custom0f, layouts::kCustomFontSlot + 0, 0},
    {"Custom 1:", sf::custom1f, layouts::kCustomFontSlot + 1, 0},
    {"Custom 2:", sf::custom2f, layouts::kCustomFontSlot + 2, 0},
    {"Custom 3:", sf::custom3f, layouts::kCustomFontSlot + 3, 0},
    {"Custom 4:", sf::custom4f, layouts::kCustomFontSlot + 4, 0},
    {"Custom 5:", sf::custom5f, layouts::kCustomFontSlot + 5, 0},
    {"Custom 6:", sf::custom6f, layouts::kCustomFontSlot + 6, 0},
    {"Custom 7:", sf::custom7f, layouts::kCustomFontSlot + 7, 0},
    {"Custom 8:", sf::custom8f, layouts::kCustomFontSlot + 8, 0},
    {"Custom 9:", sf::custom9f, layouts::kCustomFontSlot + 9, 0},
}};

using R = core::SchoolDetailsRecord;
// The order places the gadgets: even rows go to the left column, odd rows to the right, two to a
// line, and the box margin must stay last because the building loop stops before it. The last
// column repeats the track bar limits given when the bars are created (500 is 50.0 mm), so the two
// have to change together.
constexpr std::array<MarginSetting, 7> kMargins = {{
    {kTopMarginBar, kTopMarginField, &R::top, 10, 500},
    {kBottomMarginBar, kBottomMarginField, &R::bottom, 10, 500},
    {kLeftMarginBar, kLeftMarginField, &R::left, 10, 500},
    {kRightMarginBar, kRightMarginField, &R::right, 10, 500},
    {kHeaderMarginBar, kHeaderMarginField, &R::header, 10, 500},
    {kFooterMarginBar, kFooterMarginField, &R::footer, 10, 500},
    {kBoxMarginBar, kBoxMarginField, &R::boxm, 1, 29},
}};
// The window's labels are matched to these rows by position, so the order must stay that of the
// label list in the building code.
constexpr std::array<PageTextSetting, 6> kPageTexts = {{
    {kFrontHeaderField, &R::fheader},
    {kOddHeaderField, &R::oheader},
    {kEvenHeaderField, &R::eheader},
    {kFrontFooterField, &R::ffooter},
    {kOddFooterField, &R::ofooter},
    {kEvenFooterField, &R::efooter},
}};

// The owner of the latest successful opening, reused when a caller passes 0. It is set only once
// the window exists, so a failed build leaves the earlier owner in place.
int PageSettingsOwner = 0;
int FontsOwner = 0;

void Label(int x, int y, int width, std::string_view text) {
  plat::TextGadget(plat::kAnyNumber, x, y, width, 25, text, plat::GadgetFlag::kRight);
}

// The bar of buttons at the window's foot: Help and Refresh at the left,
// Ok and Cancel at the right.
int ButtonBar(int height, const std::array<int, 4>& buttons) {
  // Buttons inside the container are placed relative to it, so the bar can sit at any window
  // height without changing their positions.
  const int bar = plat::ContainerGadget(plat::kAnyNumber, 0, height - kBarHeight, kWindowWidth, kBarHeight);
  plat::OpenGadgetList(bar);
  constexpr std::array<int, 4> kX = {4, 98, 662, 756};
  constexpr std::array<std::string_view, 4> kCaptions = {"Help", "Refresh", "Ok", "Cancel"};
  // Captions and positions are matched by index, so callers must pass the gadget numbers in the
  // order Help, Refresh, Ok, Cancel.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    core::CreateImageButton(buttons[i], kX[i], 4, core::kButtonWidth, core::kButtonHeight, kCaptions[i]);
  plat::CloseGadgetList();
  return bar;
}

// The window is created hidden so that it can be filled before the user sees it. If the owner is
// not an open window, it is centred on the screen and gets no owner. The 0, 0 position is only a
// placeholder, as one of the centring flags is set in either case.
bool OpenSettingsWindow(int window, int height, unsigned flags, int owner) {
  const bool owned = plat::IsWindow(owner);
  flags |= plat::WindowFlag::kHidden | plat::WindowFlag::kToolWindow |
           (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  return plat::OpenWindow(window, 0, 0, kWindowWidth, height, core::ProgramTitle, flags,
                          owned ? owner : plat::kNoOwner) >= 0;
}

void Banner(int window, std::string_view caption, int icon, int bar) {
  // The table is indexed by window number. The entry is filled before the painting call, which is
  // given nothing but that number.
  core::WindowBannerEntry& banner = core::WindowBannerTable[static_cast<std::size_t>(window)];
  banner.caption = std::string(caption);
  banner.icon = icon;
  banner.buttonBar = bar;
  core::PaintWindowBanner(window);
}

void MarginField(int gadget, int x, int y, std::string_view tip) {
  plat::StringGadget(gadget, x, y, 90, 25, "0");
  plat::SetGadgetToolTip(gadget, tip);
}

void BuildPageSettingsWindow(int owner) {
  using plat::GadgetFlag;
  // Lives until the function returns, by the early return too, and so spans every gadget list
  // switch made below.
  plat::GadgetListScope keep;
  // A failed opening is not reported from here; the caller finds out by testing again whether the
  // window exists.
  if (!OpenSettingsWindow(kPageSettingsWindow, kPageSettingsHeight, plat::WindowFlag::kSystemMenu, owner)) return;
  const int bar = ButtonBar(kPageSettingsHeight, {kPageSettingsHelpButton, kPageSettingsRefreshButton,
                                                  kPageSettingsOkButton, kPageSettingsCancelButton});
  // Directs the gadgets that follow to the window itself rather than to the button bar.
  plat::UseGadgetList(kPageSettingsWindow);

  plat::FrameGadget(plat::kAnyNumber, 4, 52, 842, 141, "Formatting");
  plat::CheckBoxGadget(kSubjectBreaksBox, 12, 81, 184, 25, "Allow subject breaks");
  plat::CheckBoxGadget(kTwoSpacesBox, 12, 110, 184, 25, "Two space rule");
  Label(12, 143, 90, "Start page");
  plat::SpinGadget(kStartPageSpin, 106, 139, 90, 25, -10, 10);
  plat::CheckBoxGadget(kSessionsBox, 200, 81, 184, 25, "Sessions");
  plat::CheckBoxGadget(kForcedLimitsBox, 200, 110, 184, 25, "Forced limits");
  plat::CheckBoxGadget(kNotSmartBox, 388, 81, 176, 25, "Not Smart");
  Label(568, 85, 90, "Translate:");
  plat::ComboBoxGadget(kTranslateCombo, 662, 81, 180, 25);
  // The stored translation mode is the index of the item: 0 English, 1 Welsh, 2 English / Welsh, 3
  // Welsh / English. Reordering the items would change the meaning of saved settings.
  for (std::string_view mode : {"English", "Welsh", "English / Welsh", "Welsh / English"})
    plat::AddGadgetItem(kTranslateCombo, -1, mode);

  plat::FrameGadget(plat::kAnyNumber, 4, 197, 842, 149, "Margins");
  constexpr std::array<int, 4> kRows = {230, 259, 288, 317};
  constexpr std::array<std::string_view, 4> kLeftLabels = {"Top:", "Left:", "Header:", "Box:"};
  constexpr std::array<std::string_view, 3> kRightLabels = {"Bottom:", "Right:", "Footer:"};
  for (std::size_t row = 0; row < kRows.size(); ++row) {
    Label(12, kRows[row], 90, kLeftLabels[row]);
    // The fourth row holds only the box margin, so it has no label on the right.
    if (row < kRightLabels.size()) Label(388, kRows[row], 90, kRightLabels[row]);
  }
  // Top, left and header on the left; bottom, right and footer on the right.
  for (std::size_t i = 0; i + 1 < kMargins.size(); ++i) {
    // Two margins share a row, and gadgets sit 4 pixels above their label to line up with its
    // text. For example, the right margin has i = 3: row 3 / 2 = 1, y = 259 - 4 = 255, and the odd
    // index puts it in the right column.
    const int y = kRows[i / 2] - 4;
    const bool right = i % 2 == 1;
    plat::TrackBarGadget(kMargins[i].bar, right ? 527 : 106, y, 184, 25, 0, 500);
    MarginField(kMargins[i].field, right ? 715 : 294, y, "Set margin in mm");
  }
  // The box margin is counted in whole pixels, so it gets its own range and tip instead of the
  // loop's tenths of a millimetre. Its y of 313 is the fourth row, 317 - 4.
  plat::TrackBarGadget(kBoxMarginBar, 106, 313, 184, 25, 0, 29, GadgetFlag::kTicks);
  MarginField(kBoxMarginField, 294, 313, "Set box margin in pixels");

  constexpr std::array<std::string_view, 6> kTextLabels = {"Front header:", "Odd header:",  "Even header:",
                                                            "Front footer:", "Odd footer:", "Even footer:"};
  for (std::size_t i = 0; i < kPageTexts.size(); ++i) {
    const int y = 371 + 29 * static_cast<int>(i);
    Label(4, y + 4, 98, kTextLabels[i]);
    plat::StringGadget(kPageTexts[i].field, 106, y, 740, 25, "");
  }
  plat::TextGadget(kPageSettingsNoteLine, 4, 549, 842, 25, "", GadgetFlag::kCentre);
  plat::SetGadgetColour(kPageSettingsNoteLine, plat::ColourKind::kFront, kNoteColour);
  Banner(kPageSettingsWindow, "Format and page Settings", kImageMargins, bar);
}

void BuildFontsAndColoursWindow(int owner) {
  plat::GadgetListScope keep;
  if (!OpenSettingsWindow(kFontsAndColoursWindow, kFontsHeight, plat::WindowFlag::kSizeBox, owner)) return;
  // Only the height changes.
  plat::SetWindowSizeBounds(kFontsAndColoursWindow, kWindowWidth, kFontsHeight, kWindowWidth, kFontsTallest);
  const int bar =
      ButtonBar(kFontsHeight, {kFontsHelpButton, kFontsRefreshButton, kFontsOkButton, kFontsCancelButton});
  plat::UseGadgetList(kFontsAndColoursWindow);

  // The visible part starts below the 48 pixel banner and ends at the 33 pixel button bar, which
  // together make the 81 taken off the height. The inner height of 2146 has to hold every font
  // entry.
  plat::ScrollAreaGadget(kFontsScrollArea, 0, 48, kWindowWidth, kFontsHeight - 81, 760, 2146, 10);
  plat::OpenGadgetList(kFontsScrollArea);
  Label(4, 8, 90, "Border W.:");
  Label(192, 8, 90, "Colour:");
  Label(380, 8, 90, "Distance:");
  plat::SpinGadget(kBorderWidthSpin, 98, 4, 90, 25, 0, 200);
  plat::CanvasGadget(kBorderColourSwatch, 286, 4, 90, 25);
  plat::SpinGadget(kBorderDistanceSpin, 474, 4, 90, 25, 0, 300);
  plat::CheckBoxGadget(kBorderPage0Box, 568, 4, 90, 25, "Page 0");
  plat::CheckBoxGadget(kBorderPages1Box, 662, 4, 90, 25, "Pages 1+");
  Label(4, 37, 90, "Box width:");
  Label(192, 37, 90, "Box border:");
  Label(380, 37, 90, "Box area:");
  Label(568, 37, 90, "Bullets:");
  plat::SpinGadget(kBoxWidthSpin, 98, 33, 90, 25, 0, 29);
  plat::CanvasGadget(kBoxBorderSwatch, 286, 33, 90, 25);
  plat::CanvasGadget(kBoxAreaSwatch, 474, 33, 90, 25);
  plat::ComboBoxGadget(kBulletCombo, 662, 33, 43, 25);
  // The items carry a picture and no text, and the stored bullet setting is the item index, so the
  // icons must stay consecutive and in this order.
  for (int i = 0; i < kBulletCount; ++i) plat::AddGadgetItem(kBulletCombo, -1, "", core::IconImage(kImageFirstBullet + i));
  // Entry k starts 87 * k pixels below the first. The last one, k = 22, has its preview at 120 +
  // 1914 = 2034 and ends at 2117, inside the scroll area's 2146; one more entry would end at 2204
  // and need a taller area.
  for (int k = 0; k < kFontEntryCount; ++k) {
    const FontEntry& entry = kFontEntries[static_cast<std::size_t>(k)];
    Label(4, 153 + kEntryStep * k, 90, entry.label);
    plat::EditorGadget(kFontPreviewFirst + k, 98, 120 + kEntryStep * k, 560, 83, plat::GadgetFlag::kWordWrap);
    core::CreateImageButton(kFontButtonFirst + k, 662, 133 + kEntryStep * k, core::kButtonWidth,
                            core::kButtonHeight, "Font");
    core::CreateImageButton(kFontColourButtonFirst + k, 662, 165 + kEntryStep * k, core::kButtonWidth,
                            core::kButtonHeight, "Colour");
  }
  plat::CloseGadgetList();
  Banner(kFontsAndColoursWindow, "Fonts and Colours", kImageFontsColours, bar);
}

// Shows a window for its owner: owner 0 keeps the last one; the owner is
// blocked while the window is open.
void ShowForOwner(int window, int owner) {
  // The owner is attached before the window is shown, so a freshly built window never appears
  // while its owner still accepts input.
  core::AttachDialogToOwner(window, owner, true);
  plat::HideWindow(window, false);
  plat::ActivateWindow(window);
}

// The lowest byte of the colour is red and is written first, so 255 gives "FF0000". Masking each
// part to 8 bits keeps it at two digits, so six digits and the terminator fit the buffer, and
// higher bits are ignored.
std::string HexColour(std::int32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
  return text;
}

// Brings its own leading comma, so that black adds nothing at all to the description rather than
// an empty field.
std::string ColourField(std::int32_t colour) { return colour != 0 ? ",#" + HexColour(colour) : std::string(); }

// Fields count from 1: face, size, style letters. Blanks around a field are dropped, so "Serif,
// 12" gives "12" for field 2.
std::string Field(std::string_view spec, int n) {
  return std::string(core::TrimBlanks(core::GetTextField(spec, n, ",")));
}

}  // namespace

const std::array<FontEntry, 23>& FontEntries() { return kFontEntries; }
// The spans point at tables that last as long as the program, so callers may keep them.
std::span<const MarginSetting> MarginSettings() { return kMargins; }
std::span<const PageTextSetting> PageTextSettings() { return kPageTexts; }

// Only a scale of 1 is shown as a whole number; any other scale is treated as tenths of a
// millimetre. A value of 12 reads "12" for the box margin and "1.2" for the others.
std::string MarginFieldText(const MarginSetting& margin, std::int32_t value) {
  return margin.scale == 1 ? std::to_string(value) : FormatMillimetres(value);
}

std::string FormatMillimetres(std::int32_t value) {
  // Widened to 64 bits because the lowest 32-bit value has no positive counterpart. The sign is
  // written separately, since dividing -5 by 10 gives 0 and would lose it; this way -5 becomes
  // "-0.5".
  const std::int64_t v = value;
  const std::int64_t magnitude = v < 0 ? -v : v;
  return (v < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

void OpenFormatAndPageSettingsWindow(int owner) {
  if (owner == 0) owner = PageSettingsOwner;
  if (!plat::IsWindow(kPageSettingsWindow)) {
    BuildPageSettingsWindow(owner);
    // If the window could not be opened, nothing is filled or shown and the remembered owner stays
    // as it was.
    if (!plat::IsWindow(kPageSettingsWindow)) return;
  } else if (owner != PageSettingsOwner) {
    core::SetWindowOwner(kPageSettingsWindow, owner);
  }
  PageSettingsOwner = owner;
  RefreshPageSettingsFields();
  ShowForOwner(kPageSettingsWindow, owner);
}

// Does nothing while the window has not been built. Otherwise the record wins: whatever the
// gadgets show that differs from it is overwritten.
void RefreshPageSettingsFields() {
  if (!plat::IsWindow(kPageSettingsWindow)) return;
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  for (const MarginSetting& margin : kMargins) {
    // The field and the track bar are set from the same member, so both agree after a refresh. The
    // bar takes the raw stored number, the field its formatted text.
    plat::SetGadgetText(margin.field, MarginFieldText(margin, s.*margin.member));
    plat::SetGadgetState(margin.bar, s.*margin.member);
  }
  for (const PageTextSetting& text : kPageTexts) plat::SetGadgetText(text.field, s.*text.member);
  // Any non-zero setting counts as on and is brought to exactly 1 for the check box.
  plat::SetGadgetState(kSubjectBreaksBox, s.subbreaks != 0 ? 1 : 0);
  plat::SetGadgetState(kTwoSpacesBox, s.twospaces != 0 ? 1 : 0);
  plat::SetGadgetState(kStartPageSpin, s.start);
  plat::SetGadgetState(kSessionsBox, s.sessions != 0 ? 1 : 0);
  plat::SetGadgetState(kForcedLimitsBox, s.forcedlimits != 0 ? 1 : 0);
  plat::SetGadgetState(kNotSmartBox, s.dumb != 0 ? 1 : 0);
  plat::SetGadgetState(kTranslateCombo, s.translate);
}

void OpenFontsAndColoursWindow(int owner) {
  if (owner == 0) owner = FontsOwner;
  if (!plat::IsWindow(kFontsAndColoursWindow)) {
    BuildFontsAndColoursWindow(owner);
    if (!plat::IsWindow(kFontsAndColoursWindow)) return;
  } else if (owner != FontsOwner) {
    core::SetWindowOwner(kFontsAndColoursWindow, owner);
  }
  FontsOwner = owner;
  // The sample text must be in place before the fill, because loading an entry shrinks the font to
  // fit the text its preview holds at that moment.
  for (int k = 0; k < kFontEntryCount; ++k) plat::SetGadgetText(kFontPreviewFirst + k, kFontSampleText);
  FillFontsAndColoursWindow();
  core::FitCutTexts(kFontsAndColoursWindow);
  ShowForOwner(kFontsAndColoursWindow, owner);
}

// The font slots are loaded whether or not the preview exists, so this also works while the window
// is closed. An entry number outside the table, or a font that fails to load, returns false and
// leaves the preview as it was.
bool LoadFontEntry(int entry, std::string_view spec) {
  if (entry < 0 || entry >= kFontEntryCount) return false;
  const FontEntry& e = kFontEntries[static_cast<std::size_t>(entry)];
  if (!layouts::LoadFontWithFallback(e.slot, spec, e.lastVariant, 1)) return false;
  const int preview = kFontPreviewFirst + entry;
  if (plat::IsGadget(preview)) {
    plat::SetGadgetColour(preview, plat::ColourKind::kBack, kWhite);
    // A family entry is previewed with the font in its first slot only.
    plat::SetGadgetFont(preview, e.slot);
    // The sample shows its whole text: a font too large for the box is shown smaller.
    plat::ShrinkGadgetTextToFit(preview);
    plat::SetGadgetColour(preview, plat::ColourKind::kFront, core::FontSpecColour(spec));
  }
  return true;
}

bool FillFontsAndColoursWindow() {
  // Runs before any setting is read, so the fonts and swatches below are taken from the converted
  // values.
  core::ConvertColourSettings();
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  bool loaded = true;
  for (int k = 0; k < kFontEntryCount; ++k) {
    const FontEntry& entry = kFontEntries[static_cast<std::size_t>(k)];
    // The load stands to the left of && on purpose: with the operands swapped, the first failure
    // would short-circuit the rest and leave the later entries unloaded.
    loaded = LoadFontEntry(k, s.fonts[static_cast<std::size_t>(entry.key)].spec) && loaded;
  }
  // With the window closed the work ends here: the fonts are loaded and only the gadgets are
  // skipped.
  if (!plat::IsWindow(kFontsAndColoursWindow)) return loaded;
  plat::SetGadgetState(kBoxWidthSpin, s.boxw);
  core::PaintColourSwatch(kBoxBorderSwatch, s.boxc);
  core::PaintColourSwatch(kBoxAreaSwatch, s.boxb);
  plat::SetGadgetState(kBorderWidthSpin, s.borderw);
  plat::SetGadgetState(kBorderDistanceSpin, s.borderd);
  core::PaintColourSwatch(kBorderColourSwatch, s.borderc);
  plat::SetGadgetState(kBulletCombo, s.bullet);
  plat::SetGadgetState(kBorderPage0Box, s.border0 != 0 ? 1 : 0);
  plat::SetGadgetState(kBorderPages1Box, s.border1 != 0 ? 1 : 0);
  return loaded;
}

std::string ChooseFontSpecFont(std::string_view spec) {
  // Lower case lets "BI" and "bi" mean the same, and the letters are searched for one by one, so
  // their order does not matter.
  const std::string style = core::ToLowerText(Field(spec, 3));
  plat::FontChoice initial;
  initial.face = Field(spec, 1);
  const double size = layouts::ReadFontSpec(spec).size;
  // The chooser takes whole sizes, so a fraction is rounded to the nearest one, halves upwards:
  // 10.5 becomes 11. After Ok the description holds the whole size, even if the user changed
  // something else.
  initial.size = static_cast<int>(size + 0.5);
  initial.bold = style.find('b') != std::string::npos;
  initial.italic = style.find('i') != std::string::npos;
  initial.underline = style.find('u') != std::string::npos;
  initial.strikeOut = style.find('s') != std::string::npos;
  initial.colour = core::FontSpecColour(spec);
  const std::optional<plat::FontChoice> chosen = plat::FontRequester(initial);
  // Cancelling returns the text exactly as it came, including its spacing, letter case and any
  // fractional size.
  if (!chosen) return std::string(spec);
  std::string styles;
  if (chosen->bold) styles += 'b';
  if (chosen->italic) styles += 'i';
  if (chosen->underline) styles += 'u';
  if (chosen->strikeOut) styles += 's';
  // The comma after the size is written even without styles, which keeps the colour in the fourth
  // field. Bold italic in colour 255 gives "Serif,12,bi,#FF0000"; with no style it is
  // "Serif,12,,#FF0000", and in black "Serif,12,".
  return chosen->face + "," + std::to_string(chosen->size) + "," + styles + ColourField(chosen->colour & 0xFFFFFF);
}

std::string ChooseFontSpecColour(std::string_view spec) {
  const int colour = plat::ColourRequester(core::FontSpecColour(spec));
  // A negative result means that no colour was chosen; 0 is a valid choice, black.
  if (colour < 0) return std::string(spec);
  // The size is copied as text rather than as a number, so 10.5 survives a change of colour.
  // Choosing black for "Serif,10.5,B,#FF0000" gives "Serif,10.5,b".
  return Field(spec, 1) + "," + Field(spec, 2) + "," + core::ToLowerText(Field(spec, 3)) +
         ColourField(colour & 0xFFFFFF);
}

}  // namespace admin
