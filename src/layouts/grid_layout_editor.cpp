/*
 * Builds the grid layout editor, fills it from a stored section or with defaults, and draws its
 * live preview. The gadgets are the working copy of the grid: opening splits a section into them,
 * and both the preview and saving rebuild the specification from them. The height gadget's data
 * drives the preview's size; a measuring pass of the drawer writes it. Opening must build the
 * window first, then fill the gadgets, then lay them out, since the layout ends in a refresh that
 * sets the zoom and draws from those values. The ready-made templates are also here, as plain cell
 * text with a kind and a size.
 */
#include "layouts/grid_layout_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/builtin_tables.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/section_list.h"
#include "core/server_value.h"
#include "core/whole_number.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/custom_surface_art.h"
#include "layouts/grid_drawing.h"
#include "layouts/ids.h"
#include "layouts/layout_editors.h"
#include "layouts/layout_lists.h"
#include "layouts/writer_box_drawing.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace layouts {

namespace {

// The coordinates in GridBuildWindow are written for this size. ResizeGridLayoutWindow repeats
// them as distances from the right edge, so a change to one needs the matching change in the
// other.
constexpr int kGridEditorWidth = 944;
constexpr int kGridEditorHeight = 632;  // under the banner
// The banner runs across the top; the gadgets stand under it.
constexpr int kGridEditorTop = core::kTitleBannerHeight;
constexpr int kBlack = plat::RGB(0, 0, 0);
constexpr int kHeaderGrey = plat::RGB(238, 238, 238);
constexpr int kWhite = plat::RGB(255, 255, 255);

// The width and height last laid out, as ResizeGridLayoutWindow computes them and not as the
// window reports them. They outlive a closed window, which is why a newly created one has to force
// its layout.
int GridLaidOutWidth = -1;
int GridLaidOutHeight = -1;
// Whether the line width and colours hold a grid's values yet (the spin
// field cannot be empty, which marks the first new grid).
bool GridLookGiven = false;

// Returns a view into the caller's text, so the result must be used or copied before that text
// goes away. Text of blanks and tabs alone gives an empty view.
std::string_view GridTrim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Fields count from 1: the kind is field 1 of a specification.
std::string GridField(std::string_view text, int n) { return std::string(core::SectionField(text, n)); }

// An index outside the list, or a blank list, gives an empty text, which OpenGridLayoutEditWindow
// takes as a request to add a new grid. The negative test must come before the conversion to an
// unsigned index.
std::string GridEditedSectionText(std::int32_t index) {
  if (index < 0 || GridTrim(EditedSectionList).empty()) return {};
  const std::vector<std::string> sections = SplitSections(EditedSectionList);
  if (static_cast<std::size_t>(index) >= sections.size()) return {};
  return std::string(GridTrim(sections[static_cast<std::size_t>(index)]));
}

// Sets the number that is read back through the gadget's state together with the text the user
// sees.
void SetSpin(int gadget, std::int32_t value) {
  plat::SetGadgetState(gadget, value);
  plat::SetGadgetText(gadget, std::to_string(value));
}

// Keeps two copies in step: the data, which the preview and CheckGridNumbers use, and the text,
// which SaveGrid writes into the section. Setting just one would save a height that was never
// checked.
void SetHeight(std::int32_t height) {
  plat::SetGadgetData(kGridHeight, height);
  plat::SetGadgetText(kGridHeight, std::to_string(height));
}

// A colour field of a grid specification ("$" and hexadecimal digits, or the
// digits alone); the fallback when it is empty.
int ColourField(std::string_view field, int fallback) {
  // Reading stops at the first character that is not a hexadecimal digit, so "FFx" gives 255,
  // which is pure red. Only an empty field or a lone "$" takes the fallback; a text without a
  // leading digit gives 0, black.
  field = GridTrim(field);
  if (!field.empty() && field.front() == '$') field.remove_prefix(1);
  if (field.empty()) return fallback;
  unsigned value = 0;
  for (char c : field) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = (value << 4) | static_cast<unsigned>(digit);
  }
  // Of a longer field only the last six digits count: "12345678" gives 345678.
  return static_cast<int>(value & 0xFFFFFF);
}

// Labels numbered 714 to 717 have fixed numbers because ResizeGridLayoutWindow moves them; labels
// made with kAnyNumber cannot be addressed there and stay where they are put.
void GridBuildWindow() {
  core::CreateImageButton(kGridHelp, 4, kGridEditorTop + 4, 90, 25, "Help");
  core::CreateImageButton(kGridCalcHeight, 98, kGridEditorTop + 4, 115, 25, "Calc height");
  plat::TextGadget(kGridHeightLabel, 217, kGridEditorTop + 8, 65, 25, "Height:", plat::GadgetFlag::kRight);
  plat::TextGadget(kGridHeight, 286, kGridEditorTop + 8, 90, 25, "0");
  plat::ComboBoxGadget(kGridTemplates, 380, kGridEditorTop + 4, 372, 25);
  plat::AddGadgetItem(kGridTemplates, -1, "Select and load template...");
  const std::vector<GridTemplate>& templates = GridTemplateList();
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const int item = plat::AddGadgetItem(kGridTemplates, -1, templates[i].name);
    // One more than the list index, so that 0 stays free for the prompt; LoadGridTemplate
    // subtracts it again.
    plat::SetGadgetItemData(kGridTemplates, item, static_cast<std::int64_t>(i) + 1);
  }
  plat::SetGadgetState(kGridTemplates, 0);
  core::CreateImageButton(kGridOk, 756, kGridEditorTop + 4, 90, 25, "Ok");
  core::CreateImageButton(kGridCancel, 850, kGridEditorTop + 4, 90, 25, "Cancel");
  const unsigned right = plat::GadgetFlag::kRight;
  plat::TextGadget(kGridBorderLabel, 4, kGridEditorTop + 56, 90, 25, "Border:", right);
  plat::TextGadget(plat::kAnyNumber, 286, kGridEditorTop + 56, 43, 25, "Scale:", right);
  plat::TextGadget(714, 568, kGridEditorTop + 56, 90, 25, "Column:", right);
  plat::TextGadget(716, 756, kGridEditorTop + 56, 90, 25, "Outer gap:", right);
  plat::TextGadget(712, 4, kGridEditorTop + 85, 90, 25, "Subject:", right);
  plat::TextGadget(713, 315, kGridEditorTop + 85, 61, 25, "Type:", right);
  plat::TextGadget(715, 568, kGridEditorTop + 85, 90, 25, "Rows:", right);
  plat::TextGadget(717, 756, kGridEditorTop + 85, 90, 25, "Inner gap:", right);
  plat::ComboBoxGadget(kGridBorder, 98, kGridEditorTop + 52, 184, 25);
  // The item index is the stored border number, 0 to 2, the range OpenGridLayoutEditWindow clamps
  // to.
  for (std::size_t b = 0; b < 3; ++b)
    plat::AddGadgetItem(kGridBorder, -1, core::BorderShapeNames[b], core::GetSmallIconHandle(core::BorderShapeImages[b]));
  // Position 0 fits the page to the scroll area's width; position n from 1 to 9 shows it at 1/n of
  // its size in layout units.
  plat::TrackBarGadget(kGridScale, 380, kGridEditorTop + 52, 184, 25, 0, 9, plat::GadgetFlag::kTicks);
  plat::SpinGadget(kGridColumns, 662, kGridEditorTop + 52, 90, 25, 1, 30, plat::GadgetFlag::kNumeric);
  plat::SpinGadget(kGridOuterGap, 850, kGridEditorTop + 52, 90, 25, 0, 64, plat::GadgetFlag::kNumeric);
  plat::ComboBoxGadget(kGridEditSubject, 98, kGridEditorTop + 81, 184, 25);
  core::CreateImageButton(kGridAddSubject, 286, kGridEditorTop + 81, 25, 25, "", core::kPushButton, kImagePlus);
  plat::SetGadgetToolTip(kGridAddSubject, "Add subject");
  plat::ComboBoxGadget(kGridKind, 380, kGridEditorTop + 81, 184, 25);
  // The order is part of the stored format: the item index is saved as the kind, so item 1 must
  // stay the top header and item 2 the left one.
  for (std::string_view kind : {"Grid", "Grid (top header)", "Grid (left header)", "Grid (both headers)"})
    plat::AddGadgetItem(kGridKind, -1, kind);
  plat::SetGadgetState(kGridKind, 0);
  // The limit of 20 rows appears again in CheckGridNumbers and the two must agree, although the
  // drawer itself takes up to 30.
  plat::SpinGadget(kGridRows, 662, kGridEditorTop + 81, 90, 25, 1, 20, plat::GadgetFlag::kNumeric);
  // The spin fields cannot hold 0: a first grid's size is set here.
  SetSpin(kGridColumns, 5);
  SetSpin(kGridRows, 4);
  plat::SpinGadget(kGridInnerGap, 850, kGridEditorTop + 81, 90, 25, 0, 64, plat::GadgetFlag::kNumeric);
  plat::TextGadget(plat::kAnyNumber, 4, kGridEditorTop + 114, 90, 25, "Line width:", right);
  plat::SpinGadget(kGridLineWidth, 98, kGridEditorTop + 110, 90, 25, 0, 8, plat::GadgetFlag::kNumeric);
  plat::CanvasGadget(kGridLineColour, 192, kGridEditorTop + 110, 90, 25);
  plat::TextGadget(plat::kAnyNumber, 286, kGridEditorTop + 114, 90, 25, "Image scale:", right);
  plat::CheckBoxGadget(kGridImageScale, 380, kGridEditorTop + 110, 90, 25, "");
  plat::TextGadget(plat::kAnyNumber, 568, kGridEditorTop + 114, 90, 25, "Header:", right);
  plat::CanvasGadget(kGridHeaderColour, 662, kGridEditorTop + 110, 90, 25);
  plat::TextGadget(plat::kAnyNumber, 756, kGridEditorTop + 114, 90, 25, "Cell:", right);
  plat::CanvasGadget(kGridCellColour, 850, kGridEditorTop + 110, 90, 25);
  plat::ScrollAreaGadget(kGridScroll, 0, 0, 100, 100, 100, 100, 10);
  // The canvas belongs inside the scroll area, so the list is opened just for it and closed before
  // the text editor, which is the splitter's other half, is made.
  plat::OpenGadgetList(kGridScroll);
  // The offset of 25 is the margin around the page; RefreshGridLayoutPreview adds 50 to the
  // scrolled area for both sides. The size here lasts until the first refresh.
  plat::CanvasGadget(kGridCanvas, 25, 25, 50, 50, plat::GadgetFlag::kKeyboard);
  plat::CloseGadgetList();
  plat::EditorGadget(kGridCellText, 0, 0, 100, 100);
  plat::SplitterGadget(kGridSplitter, 4, kGridEditorTop + 139, kGridEditorWidth - 8, kGridEditorHeight - 143, kGridScroll, kGridCellText);
  // The preview starts with two thirds of the height.
  plat::SetGadgetState(kGridSplitter, (kGridEditorHeight - 143) * 2 / 3);
}

// Cells are joined by TAB and rows by CR LF. The row break depends on the text already holding
// something, so a first row that adds no characters would not be counted as a row.
void AddRow(std::string& text, const std::vector<std::string>& cells) {
  if (!text.empty()) text += "\r\n";
  for (std::size_t i = 0; i < cells.size(); ++i) text += (i > 0 ? "\t" : "") + cells[i];
}

// Builds one heading row, then for each label a row of that label and the same cells. The counts
// are given by the caller and not derived: the English template has four labels under its heading,
// so 5 rows, and two cells beside each label, so 3 columns.
GridTemplate MakeTemplate(std::string name, std::int32_t kind, std::int32_t columns, std::int32_t rows,
                          const std::vector<std::string>& first, const std::vector<std::string>& labels,
                          const std::vector<std::string>& cells) {
  GridTemplate t{std::move(name), {}, kind, columns, rows};
  AddRow(t.cellText, first);
  for (const std::string& label : labels) {
    std::vector<std::string> row{label};
    row.insert(row.end(), cells.begin(), cells.end());
    AddRow(t.cellText, row);
  }
  return t;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so references into it stay
// valid. Its order is the order of the combo box, whose item data refers to these positions.
const std::vector<GridTemplate>& GridTemplateList() {
  static const std::vector<GridTemplate> templates = [] {
    // The alternative marked "=" is what a new grid shows, here "Good"; the user moves the mark to
    // choose another.
    const std::string E = "Excellent/=Good/Satisfactory/Poor";
    const std::string W =
        "Working above national expectations/=Working at national expectations/Working towards national "
        "expectations/Working below national expectations";
    const std::string X = "Exceeding/=Expected/=Emerging";
    const std::string A = "Excellent/Above/=Average/Below/Poor";
    // Five smiles of which the third is marked, so the middle one shows.
    const std::string S = "!1/!2/=!3/!4/!5";
    // Every cell holds an icon but only the one marked "=" shows; "~" keeps the others empty.
    // Behind a label this puts tick 8 in the third column.
    const std::vector<std::string> T3 = {"~!7", "=!8", "~!9"};
    const std::vector<std::string> T4 = {"~!7", "=!6", "~!8", "~!9"};
    // The four tick cells plus one cell of alternatives, matching the five headings that follow
    // the subject in the core list.
    std::vector<std::string> T4A = T4;
    T4A.push_back(A);
    const std::vector<std::string> EW = {E, W};
    const std::vector<std::string> EX = {E, X};
    // "#900#" is a size prefix with a width alone, so the minimum row height is left out.
    const std::vector<std::string> eyfs = {"#900#Aspect", "Effort", "Attainment"};
    const std::vector<std::string> attain = {"#800#Aspect", "Exceeding", "Expected", "Emerging"};
    const std::vector<std::string> core = {"#550#Subject", "Secure", "Within", "Beginning", "Below", "Effort"};
    // A "|" breaks the heading into lines; the one in front of the first heading puts an empty
    // line above it.
    const std::vector<std::string> O = {"#600#|End of Year Outcomes", "Above Age-Related|Expectations",
                                        "In Line with Age-Related|Expectations", "Below Age-Related|Expectations"};
    // A prefix with nothing behind it sets the width of a cell that stays empty.
    const std::vector<std::string> O2 = {"#600#", "Above Age Related|Expectations", "In Line With Age|Related Expectations",
                                         "Below Age Related|Expectations"};
    const std::vector<std::string> english = {"Reading", "Writing", "Speaking", "Listening"};
    const std::vector<std::string> communication = {"Listening & attention", "Understanding", "Speaking"};
    const std::vector<std::string> physical = {"Moving & handling", "Health & self care"};
    const std::vector<std::string> maths = {"Numbers", "Shape, space & measures"};
    const std::vector<std::string> world = {"People & communities", "The World", "Technology"};
    const std::vector<std::string> arts = {"Exploring & using media & materials", "Being imaginative"};
    std::vector<GridTemplate> list;
    // Put together by hand because its second row has no label in front, which MakeTemplate would
    // add. The numbers are kind 1, then 2 columns and 2 rows.
    GridTemplate single{"Effort & attainment - Single subject", {}, 1, 2, 2};
    AddRow(single.cellText, {"Effort", "Attainment"});
    AddRow(single.cellText, EW);
    list.push_back(single);
    list.push_back(MakeTemplate("Effort & attainment - English", 3, 3, 5, {"#300#", "#500#Effort", "Attainment"},
                                english, EW));
    list.push_back(MakeTemplate("Effort & attainment - Other subjects", 1, 3, 12, {"Subject", "#250#Effort", "Attainment"},
                                {"Science", "Computing", "Design & Technology", "History", "Geography", "Art & Design",
                                 "Music", "Physical Education", "Religious Education", "PSHE & Citizenship", "Languages"},
                                EW));
    list.push_back(MakeTemplate("Effort & attainment - EYFS communication & language development", 1, 3, 4, eyfs,
                                communication, EX));
    list.push_back(MakeTemplate("Effort & attainment - EYFS physical development", 1, 3, 3, eyfs, physical, EX));
    list.push_back(MakeTemplate("Effort & attainment - EYFS personal, social and emotional development", 1, 3, 4, eyfs,
                                {"Self-confidence & self awareness", "Managing feelings and behaviour",
                                 "Making relationships"},
                                EX));
    list.push_back(MakeTemplate("Effort & attainment - EYFS literacy development", 1, 3, 5, eyfs, english, EX));
    list.push_back(MakeTemplate("Effort & attainment - EYFS mathematical development", 1, 3, 3, eyfs, maths, EX));
    list.push_back(MakeTemplate("Effort & attainment - EYFS understanding the World", 1, 3, 4, eyfs, world, EX));
    list.push_back(MakeTemplate("Effort & attainment - EYFS expressive arts & design", 1, 3, 3, eyfs, arts, EX));
    list.push_back(MakeTemplate("Attainment - EYFS communication & language development", 1, 4, 4, attain,
                                communication, T3));
    list.push_back(MakeTemplate("Attainment - EYFS physical development", 1, 4, 3, attain, physical, T3));
    list.push_back(MakeTemplate("Attainment - EYFS personal, social and emotional development", 1, 4, 4, attain,
                                {"Self-confidence & self awareness", "Managing feelings And behaviour",
                                 "Making relationships"},
                                T3));
    list.push_back(MakeTemplate("Attainment - EYFS literacy development", 1, 4, 5, attain, english, T3));
    list.push_back(MakeTemplate("Attainment - EYFS mathematical development", 1, 4, 3, attain, maths, T3));
    list.push_back(MakeTemplate("Attainment - EYFS understanding the World", 1, 4, 4, attain, world, T3));
    list.push_back(MakeTemplate("Attainment - EYFS expressive arts & design", 1, 4, 3, attain, arts, T3));
    list.push_back(MakeTemplate("Attainment & effort - Core subjects", 1, 6, 6, core,
                                {"Reading", "Writing", "Mathematics", "Science", "Computing"}, T4A));
    list.push_back(MakeTemplate("Attainment & effort - Other subjects", 1, 6, 9, core,
                                {"Art & Design", "Design & Technology", "Geography", "History", "Music",
                                 "Physical Education", "PSHE & Citizenship", "Languages"},
                                T4A));
    list.push_back(MakeTemplate("Outcomes - Single subject", 1, 4, 4, O, {""}, T3));
    list.push_back(MakeTemplate("Outcomes - English", 1, 4, 4, O, {"Speaking & Listening", "Reading", "Writing"}, T3));
    list.push_back(MakeTemplate("Outcomes - Other subjects", 1, 4, 12, O,
                                {"Science", "Computing", "History", "Geography", "Design & Technology", "Art & Design",
                                 "Music", "Religious Education", "PSHE & Citizenship", "Physical Education",
                                 "Languages"},
                                T3));
    list.push_back(MakeTemplate("Outcomes - EYFS", 1, 4, 8, O2,
                                {"Communication & Language", "Physical Development", "Personal, Social And Emotional",
                                 "Literacy", "Mathematics", "Understanding the World", "Expressive Arts & Design"},
                                T3));
    list.push_back(MakeTemplate("Behaviour for learning", 1, 5, 5,
                                {"#600#Behaviour for Learning", "Excellent", "Good", "Satisfactory", "Unsatisfactory"},
                                {"Effort in Class", "Homework", "Behaviour in Lesson", "Behaviour in the Playground"},
                                T4));
    // The same set of smiles is repeated for each of the three terms, so each term is marked on
    // its own.
    list.push_back(MakeTemplate("Personal qualities - Three terms", 1, 4, 6,
                                {"#700#", "Autumn Term", "Spring Term", "Summer Term"},
                                {"Enthusiasm & Effort", "Behaviour, Attitude & Manners", "Social Skills & Teamwork",
                                 "Independence & Organisation", "Application of Skills"},
                                {S, S, S}));
    list.push_back(MakeTemplate("Behaviour & attitude", 1, 4, 7,
                                {"#850#Behaviour & Attitude", "Always", "Usually", "Sometimes"},
                                {"Shows concern For others", "Cooperates well With others",
                                 "Demonstrates self discipline", "Is a good listener", "Is well behaved in class",
                                 "Is well behaved in the playground"},
                                T3));
    // Each row has its own wording, while MakeTemplate repeats the same cells behind every label,
    // so the rows are added one by one. Kind 3 makes both the first row and the first column
    // header cells.
    GridTemplate key{"Key - Attainment and attitude to learning", {}, 3, 3, 5};
    AddRow(key.cellText, {"#150#", "#1000#Attainment", "Attitude To Learning"});
    AddRow(key.cellText, {"A", "Advanced, within age related expectation", "Excellent effort"});
    AddRow(key.cellText, {"B", "Secure, at age related expectation", "Good effort"});
    AddRow(key.cellText, {"C", "Developing, within age related expectation", "Satisfactory effort"});
    AddRow(key.cellText, {"D", "Below age related expectation", "Unsatisfactory effort"});
    list.push_back(key);
    return list;
  }();
  return templates;
}

// Writes the digits without "$" or leading zeros, which ColourField reads back to the same value:
// black is "0", the header grey "EEEEEE" and pure red "FF". The mask keeps it to six digits, well
// within the buffer.
std::string GridColourText(int colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(colour) & 0xFFFFFFu);
  return text;
}

// Joins the ten fields in the order the drawer and OpenGridLayoutEditWindow expect, so a new
// setting must be added in all of them. A gadget reporting a negative state, such as a combo box
// without a selection, is written as 0.
std::string GridSpecificationFromGadgets() {
  auto state = [](int gadget) { return std::to_string(std::max(plat::GetGadgetState(gadget), 0)); };
  return state(kGridKind) + "," + state(kGridColumns) + "," + state(kGridRows) + "," + state(kGridOuterGap) + "," +
         state(kGridInnerGap) + "," + state(kGridLineWidth) + "," +
         GridColourText(static_cast<int>(plat::GetGadgetData(kGridLineColour))) + "," +
         GridColourText(static_cast<int>(plat::GetGadgetData(kGridHeaderColour))) + "," +
         GridColourText(static_cast<int>(plat::GetGadgetData(kGridCellColour))) + "," +
         (plat::GetGadgetState(kGridImageScale) != 0 ? "1" : "0");
}

// Returns the first problem found, or an empty text when all numbers are in range. SaveGrid passes
// the stored height and not the shown text, so a grid whose height is still 0 is sent back to be
// measured.
std::string CheckGridNumbers(std::int64_t height, int columns, int rows, int outerGap, int innerGap, int lineWidth) {
  if (height < 1 || height > 2970) return "The grid's height should be from 1 to 2970: use \"Calc height\".";
  if (columns < 1 || columns > 30) return "The number of columns should be from 1 to 30.";
  if (rows < 1 || rows > 20) return "The number of rows should be from 1 to 20.";
  if (outerGap < 0 || outerGap > 64 || innerGap < 0 || innerGap > 64) return "The gaps should be from 0 to 64.";
  if (lineWidth < 0 || lineWidth > 8) return "The line width should be from 0 to 8.";
  return {};
}

// Brings the editor's line ends to the single CR the drawer wants. The CR of a CR LF pair is
// dropped and its LF becomes a CR, so "a\r\nb\nc" gives "a\rb\rc"; a CR on its own stays. Empty
// rows survive, because each pair still yields one CR.
std::string GridCellTextOfEditor() {
  const std::string text = plat::GetGadgetText(kGridCellText);
  std::string rows;
  rows.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    rows += text[i] == '\n' ? '\r' : text[i];
  }
  return rows;
}

// Opens the editor for the section at the index, or for a new grid when there is none. An owner of
// 0 keeps the window's last owner; any other must first claim the editor, and a refused claim
// leaves everything as it was.
void OpenGridLayoutEditWindow(std::int32_t index, std::int32_t owner) {
  if (owner == 0) {
    owner = GridLayoutOwnerWindow;
  } else if (!ClaimSectionEditorWindow(kGridWindow, owner)) {
    return;
  }
  const std::string section = GridEditedSectionText(index);
  const bool edit = !section.empty();
  // Noted before the window is built, because afterwards the test could no longer tell a new
  // window from one that was already open.
  const bool created = !plat::IsWindow(kGridWindow);
  if (created) {
    plat::GadgetListScope keep;
    if (!OpenSectionEditorWindow(kGridWindow, owner, kGridEditorWidth, kGridEditorHeight, core::LayoutSectionTypeTable[12].largeImage))
      return;
    GridBuildWindow();
    // A new window starts from the default look again.
    GridLookGiven = false;
  } else if (owner != GridLayoutOwnerWindow) {
    core::SetWindowOwner(kGridWindow, owner);
  }
  // Reached only once the window exists, so a failed opening leaves the former owner on record.
  GridLayoutOwnerWindow = owner;
  // SaveGrid and Cancel take the owner from here, and SaveGrid chooses the section's form by it.
  plat::SetWindowData(kGridWindow, owner);
  const bool advanced = owner == kAdvancedEditWindow;
  // Only the advanced window's sections carry a border of their own. For other owners the gadget
  // is hidden but still set from EditedLayoutBorder, because the preview narrows the grid by it.
  plat::HideGadget(kGridBorderLabel, !advanced);
  plat::HideGadget(kGridBorder, !advanced);

  core::WindowBannerEntry& banner = core::WindowBannerTable[kGridWindow];
  const int icon = core::LayoutSectionTypeTable[12].largeImage;
  if (edit) {
    banner.caption = "Edit Grid Layout";
    banner.icon = icon;
    std::string spec;
    if (advanced) {
      plat::SetGadgetState(kGridBorder, std::clamp(core::ReadWholeNumber(GridField(section, 2)), 0, 2));
      RefreshSubjectCombos(core::SectionNumber(section, 3), kGridEditSubject, true);
      plat::SetGadgetText(kGridCellText, core::DecodeServerValue(GridField(section, 6)));
    } else {
      plat::SetGadgetState(kGridBorder, std::clamp(EditedLayoutBorder, 0, 2));
      RefreshSubjectCombos(core::SectionNumber(section, 2), kGridEditSubject, true);
      plat::SetGadgetText(kGridCellText, core::DecodeServerValue(GridField(section, 3)));
    }
    SetHeight(core::ReadWholeNumber(GridField(section, 4)));
    spec = core::DecodeServerValue(GridField(section, 5));
    // The clamp keeps the selection on one of the four items, whatever kind was stored.
    plat::SetGadgetState(kGridKind, std::clamp(core::ReadWholeNumber(GridField(spec, 1)), 0, 3));
    SetSpin(kGridColumns, core::ReadWholeNumber(GridField(spec, 2)));
    SetSpin(kGridRows, core::ReadWholeNumber(GridField(spec, 3)));
    SetSpin(kGridOuterGap, core::ReadWholeNumber(GridField(spec, 4)));
    SetSpin(kGridInnerGap, core::ReadWholeNumber(GridField(spec, 5)));
    const std::string width(GridTrim(GridField(spec, 6)));
    // An empty width means the usual 3, while a stored 0 means no lines, so the two cannot both be
    // read as a number.
    SetSpin(kGridLineWidth, width.empty() ? 3 : core::ReadWholeNumber(width));
    // The fallbacks are the drawer's own defaults for empty colour fields, so the editor shows
    // what the page shows.
    core::PaintColourSwatch(kGridLineColour, ColourField(GridField(spec, 7), kBlack));
    core::PaintColourSwatch(kGridHeaderColour, ColourField(GridField(spec, 8), kHeaderGrey));
    core::PaintColourSwatch(kGridCellColour, ColourField(GridField(spec, 9), kWhite));
    plat::SetGadgetState(kGridImageScale, core::ReadWholeNumber(GridField(spec, 10)) != 0 ? 1 : 0);
    // A grid added later in this same window then keeps the line width and colours just loaded.
    GridLookGiven = true;
  } else {
    banner.caption = "Add Grid Layout";
    banner.icon = icon + kOverlayAdd * kOverlayStep;
    if (advanced) {
      // In the advanced window the border chosen last carries over to the next grid; only a
      // missing selection becomes the first item.
      if (plat::GetGadgetState(kGridBorder) < 0) plat::SetGadgetState(kGridBorder, 0);
    } else {
      plat::SetGadgetState(kGridBorder, std::clamp(EditedLayoutBorder, 0, 2));
    }
    RefreshSubjectCombos(0, kGridEditSubject, true);
    // Only values that are not positive are replaced, so the size and gaps of the grid handled
    // before stay as a starting point while the window is open. A gap of 0 counts as unset and
    // becomes 10. The cell text is left alone.
    if (plat::GetGadgetData(kGridHeight) <= 0) SetHeight(250);
    if (plat::GetGadgetState(kGridColumns) <= 0) SetSpin(kGridColumns, 5);
    if (plat::GetGadgetState(kGridRows) <= 0) SetSpin(kGridRows, 4);
    if (plat::GetGadgetState(kGridOuterGap) <= 0) SetSpin(kGridOuterGap, 10);
    if (plat::GetGadgetState(kGridInnerGap) <= 0) SetSpin(kGridInnerGap, 10);
    // A flag is needed because the values cannot tell: 0 is a valid line width as well as the
    // colour black.
    if (!GridLookGiven) {
      GridLookGiven = true;
      SetSpin(kGridLineWidth, 3);
      core::PaintColourSwatch(kGridLineColour, kBlack);
      core::PaintColourSwatch(kGridHeaderColour, kHeaderGrey);
      core::PaintColourSwatch(kGridCellColour, kWhite);
    }
    plat::SetGadgetState(kGridImageScale, 0);
  }
  // A new window must be laid out even if its size equals the one remembered from an earlier
  // window.
  ResizeGridLayoutWindow(created ? 1 : 0);
  // With an unchanged size the call above returns early, yet the gadgets now hold another grid, so
  // the preview is refreshed in any case.
  RefreshGridLayoutPreview();
  // A grid saved without a height is shown at the height it needs.
  if (plat::GetGadgetData(kGridHeight) <= 0) {
    // Measuring stores the height; the refresh after it gives the canvas that height, as the one
    // before worked with 0.
    DrawGridLayoutPreview(1, -1, -1);
    RefreshGridLayoutPreview();
  }
  // Painted after the caption and icon are set, and the window is shown last, when its contents
  // are complete.
  core::PaintWindowBanner(kGridWindow);
  plat::HideWindow(kGridWindow, false);
  plat::ActivateWindow(kGridWindow);
}

// With recalculate set, the grid is measured, its height stored and the preview then drawn by a
// second call. Otherwise the point goes on to the drawer: -1, -1 draws, and a point in layout
// units looks for the cell under it. A point leaves the canvas white, so the caller has to draw
// again.
void DrawGridLayoutPreview(int recalculate, double pointX, double pointY) {
  if (!plat::IsGadget(kGridCanvas)) return;
  const std::string cells = GridCellTextOfEditor();
  // A grid without a height yet is measured against the whole page.
  const std::int64_t stored = plat::GetGadgetData(kGridHeight);
  // A stored height is cut to the page. Without one, a measuring call gets the whole page to work
  // in and a drawing call gets 0, which ends it on the next line.
  const std::int64_t height =
      stored > 0 ? std::min<std::int64_t>(stored, DesignerPageHeight) : recalculate != 0 ? DesignerPageHeight : 0;
  if (height <= 0 || !plat::StartDrawing(plat::CanvasOutput(kGridCanvas))) return;
  // Taken from the canvas's real width and not from GridLayoutZoom, since the canvas was rounded
  // to whole pixels. A canvas 1050 wide for a page of 2100 units would give 0.5.
  double scale = static_cast<double>(plat::OutputWidth()) / DesignerPageWidth;
  if (scale == 0) scale = 1.0;
  // The output size is in pixels, so the background has to be painted before the scaling changes
  // what a coordinate means.
  plat::Box(0, 0, plat::OutputWidth(), plat::OutputHeight(), kWhite);
  plat::ScaleCoordinates(scale, scale);
  const std::string spec = GridSpecificationFromGadgets();
  const bool secondBrand = BoxDrawingOptionsInForce().art.secondBrand != 0;
  std::int32_t left = core::SchoolDetails.left;
  std::int32_t right = DesignerPageWidth - core::SchoolDetails.right;
  // A border takes its line and its margin from both sides, so the grid is measured and drawn at
  // the narrower width it has inside it.
  if (plat::GetGadgetState(kGridBorder) > 0) {
    left += core::SchoolDetails.boxw + core::SchoolDetails.boxm;
    right -= core::SchoolDetails.boxw + core::SchoolDetails.boxm;
  }
  if (recalculate != 0) {
    // The point 0, -1 selects the drawer's measuring mode, which returns the height without
    // drawing.
    SetHeight(DrawGridItem(left, right, static_cast<std::int32_t>(height), spec, cells, 0, -1, secondBrand));
  } else {
    DrawGridItem(left, right, static_cast<std::int32_t>(height), spec, cells, pointX, pointY, secondBrand);
  }
  // The drawing must be closed before the call below opens the same canvas again. That call passes
  // 0, so it goes no deeper.
  plat::StopDrawing();
  if (recalculate != 0) DrawGridLayoutPreview(0, pointX, pointY);
}

// Brings zoom, canvas size and scrolled area in line with the scale setting and the stored height,
// then draws. ClickCell divides by the zoom set here. It does not measure, so a height that no
// longer suits the text stays as it is.
void RefreshGridLayoutPreview() {
  if (!plat::IsGadget(kGridCanvas)) return;
  // The 75 pixels cover the margins of 25 on both sides and leave some room besides. The lower
  // limit of 1 keeps the zoom above zero in a very narrow window.
  const double fitting = std::max(1.0, static_cast<double>(plat::GadgetWidth(kGridScroll) - 75));
  const int scale = plat::GetGadgetState(kGridScale);
  // A setting of 4 gives 0.25, so four layout units fall on one pixel.
  GridLayoutZoom = scale <= 0 ? fitting / DesignerPageWidth : 1.0 / scale;
  const std::int64_t height = std::max<std::int64_t>(0, plat::GetGadgetData(kGridHeight));
  const int w = static_cast<int>(std::lround(GridLayoutZoom * DesignerPageWidth));
  const int h = static_cast<int>(std::lround(GridLayoutZoom * static_cast<double>(height)));
  // A grid without a height would make the canvas 0 high, so each side is kept to at least one
  // pixel.
  plat::ResizeGadget(kGridCanvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, std::max(w, 1), std::max(h, 1));
  core::SetGadgetAttributesIfChanged(kGridScroll, w + 50, h + 50);
  DrawGridLayoutPreview(0, -1, -1);
}

// Moves the right-hand gadgets with the window's edge and gives the extra width to the scale, type
// and template fields and the splitter. At a width of 944, w is 940 and the offsets reproduce the
// built positions: 940 - 756 is the 184 of the scale field, 940 - 90 the 850 of the gap fields.
void ResizeGridLayoutWindow(int force) {
  if (!plat::IsWindow(kGridWindow)) return;
  const int inner = plat::WindowWidth(kGridWindow);
  const int w = inner - 4;
  const int h = plat::WindowHeight(kGridWindow) - kGridEditorTop - 114;
  // A repeated call for the same size stops here, before it moves gadgets and redraws; force gets
  // past it.
  if (w == GridLaidOutWidth && h == GridLaidOutHeight && force == 0) return;
  GridLaidOutWidth = w;
  GridLaidOutHeight = h;
  constexpr int keep = plat::kLeaveUnchanged;
  // The lower limit of 1 keeps the width positive when the window is narrower than the fixed
  // gadgets need.
  for (int gadget : {kGridScale, kGridKind}) plat::ResizeGadget(gadget, keep, keep, std::max(w - 756, 1), keep);
  for (int gadget : {716, 717}) plat::ResizeGadget(gadget, w - 184, keep, keep, keep);
  for (int gadget : {kGridOuterGap, kGridInnerGap}) plat::ResizeGadget(gadget, w - 90, keep, keep, keep);
  for (int gadget : {714, 715}) plat::ResizeGadget(gadget, w - 372, keep, keep, keep);
  for (int gadget : {kGridColumns, kGridRows}) plat::ResizeGadget(gadget, w - 278, keep, keep, keep);
  plat::ResizeGadget(kGridTemplates, keep, keep, std::max(w - 568, 1), keep);
  plat::ResizeGadget(kGridSplitter, keep, keep, std::max(w - 4, 1), std::max(h - 58, 1));
  // These two offsets count from the full window width and not from w: 944 - 94 is 850 and 944 -
  // 188 is 756, as built.
  plat::ResizeGadget(kGridCancel, inner - 94, keep, keep, keep);
  plat::ResizeGadget(kGridOk, inner - 188, keep, keep, keep);
  // With the scale at 0 the zoom depends on the scroll area's width, so this must follow the
  // splitter's resize.
  RefreshGridLayoutPreview();
}

}  // namespace layouts
