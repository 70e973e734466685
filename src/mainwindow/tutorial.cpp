/*
 * Runs a guided tour of the toolbars: it picks a step from a fixed table, works out where that
 * step's button is, and draws a speech bubble pointing at it. ShowToolbarClue moves the shared
 * step index and hands the step to ShowClue, which creates the windows on first use, draws, stores
 * the offsets and has the windows placed. The player's buttons come back in through the handlers
 * set by ConnectTutorial and the functions given out by TutorialServices. A negative x runs
 * through the same calls and hides things instead.
 */
#include "mainwindow/tutorial.h"

#include <cmath>
#include <string>

#include "core/ids.h"
#include "core/records.h"
#include "core/terminology.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/modal_loop.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/toolbars.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/window.h"

namespace mainwindow {
namespace {

constexpr int kClueWidth = 300;
constexpr int kClueHeight = 600;
constexpr int kClueTop = 40;     // room for the pointer above the bubble
constexpr int kClueCorner = 30;
constexpr int kClueIcon = 32;
constexpr double kClueTextSize = 18;
constexpr int kClueFont = 110;   // bold Arial
constexpr int kWarningIcon = 75;
constexpr int kPlayIcon = 232;
constexpr int kPauseIcon = 233;
constexpr int kPreviousIcon = 234;
constexpr int kNextIcon = 235;
constexpr int kCancelIcon = 54;

// A row's position is its step index, and TourStepAt tests indexes 1 and 2 by number, so moving or
// inserting rows near the top means changing those tests too. Words in square brackets are passed
// through ApplyTerminology when the clue is shown.
constexpr TourStep kTourSteps[] = {
    {TourAnchor::kMainToolbar, "Help", "Help",
     "Find full instructions, request support, facebook & twitter pages and also to show this tutorial...", 64},
    {TourAnchor::kMainToolbar, "Assessment", "Assessment",
     "View assessment data, Import assessment data from other systems.", 142},
    {TourAnchor::kMainToolbar, "Admin", "Administration",
     "Add/edit school details, profiles, [students], [forms], and more...", 99},
    {TourAnchor::kStudentToolbar, "Previous", "Previous [student]",
     "Select the previous [student] in the [student] list.", 200},
    {TourAnchor::kStudentToolbar, "Next", "Next [student]", "Select the next [student] in the [student] list.", 200},
    {TourAnchor::kStudentToolbar, "Add", "Add [student]", "Add a new [student] to the [student] list.", 200},
    {TourAnchor::kStudentToolbar, "Edit", "Edit [student]", "Edit the details of the currently selected [student].",
     201},
    {TourAnchor::kStudentToolbar, "Sort", "Sort [students]", "Sort the [student] list by name, [form], year, etc...",
     201},
    {TourAnchor::kEditorToolbar, "Bold", "Bold text", "Set the currently selected text to bold.", 155},
    {TourAnchor::kEditorToolbar, "Italic", "Italic text", "Set the currently selected text to italics.", 156},
    {TourAnchor::kEditorToolbar, "Underline", "Underline text", "Underline currently selected text.", 157},
    {TourAnchor::kEditorToolbar, "Strike", "Strike through text", "Strike though the currently selected text.", 158},
};

int LastBubbleBottom = 0;

plat::Colour Opaque(int r, int g, int b) { return plat::RGBA(r, g, b, 255); }

void DrawClue(std::string_view text, std::string_view title, int icon) {
  if (!plat::StartDrawing(plat::CanvasOutput(ids::kClueCanvas))) return;
  const int w = kClueWidth;
  const int top = kClueTop;
  const int corner = kClueCorner;
  plat::ResetCoordinates();
  // The whole canvas first gets the key colour that OpenClueWindow made transparent. This wipes
  // the previous bubble and leaves only the new shape visible.
  plat::VectorSourceColour(Opaque(kClueKeyRed, kClueKeyGreen, kClueKeyBlue));
  plat::FillVectorOutput();
  plat::VectorFont(kClueFont, kClueTextSize);
  const double textWidth = w - corner;
  // The text is measured before anything is drawn, because the bubble's height follows from it.
  // The width is 300 - 30 = 270, and the font set above must be the one the text is later drawn
  // in.
  const double paragraph =
      plat::VectorParagraphHeight(text, textWidth, std::max<double>(kClueHeight - (top + corner), 1.0));
  // A paragraph 66 high gives 66 + 32 + 40 + 30 = 168 for the bubble's lower edge: text, icon row,
  // pointer room and corner space.
  const int bottom = static_cast<int>(std::lround(paragraph + kClueIcon + top + corner));
  LastBubbleBottom = bottom;
  const plat::Colour blue = Opaque(50, 150, 200);
  // The blank after each number keeps neighbouring values apart when the path text is joined
  // together.
  const auto n = [](int value) { return std::to_string(value) + " "; };
  // Starts below the top-left corner and runs clockwise. In each corner curve the first control
  // point repeats the start and the second is the square corner itself, which rounds it over 30
  // pixels.
  std::string bubble = "M " + n(0) + n(top + corner) + "C " + n(0) + n(top + corner) + n(0) + n(top) + n(corner) +
                       n(top) + "L " + n(w - corner) + n(top) + "C " + n(w - corner) + n(top) + n(w) + n(top) + n(w) +
                       n(top + corner) + "L " + n(w) + n(bottom - corner) + "C " + n(w) + n(bottom - corner) + n(w) +
                       n(bottom) + n(w - corner) + n(bottom) + "L " + n(corner) + n(bottom) + "C " + n(corner) +
                       n(bottom) + n(0) + n(bottom) + n(0) + n(bottom - corner) + "Z";
  plat::ResetPath();
  plat::AddPathSegments(bubble);
  plat::VectorSourceColour(blue);
  plat::FillPath();
  // The pointer, its tip at the canvas's top-left corner.
  const std::string pointer = "M " + n(corner * 4 / 10) + n(top + corner) + "C " + n(corner / 2) + n(top + corner) +
                              n(corner) + n(corner / 2) + n(0) + n(0) + "C " + n(0) + n(0) + n(corner * 14 / 10) +
                              n(top / 2) + n(corner * 18 / 10) + n(top) + "Z";
  plat::ResetPath();
  plat::AddPathSegments(pointer);
  plat::FillPath();
  // The icon on a white disc.
  plat::ResetPath();
  // The disc's centre is (29, 69). The image below starts at (16, 56) and is 25.6 wide, so its own
  // centre, about (28.8, 68.8), falls on the disc's.
  plat::AddPathCircle(corner - 1, top + corner - 1, kClueIcon / 2.0);
  plat::VectorSourceColour(Opaque(255, 255, 255));
  plat::FillPath();
  const int image = core::IconImage(icon);
  if (image != plat::kNoImage) {
    plat::MovePathCursor(corner / 2 + 1, top + corner / 2 + 1);
    plat::DrawVectorImage(image, 255, kClueIcon * 0.8, kClueIcon * 0.8);
  }
  // The title in amber with a black shadow, then the text in white with one.
  plat::VectorFont(kClueFont, kClueIcon * 0.6);
  // The shadow goes first, one pixel right and down of the title: (51, 61) against (50, 60). Drawn
  // in the other order, the black would cover the amber.
  plat::VectorSourceColour(Opaque(0, 0, 0));
  plat::MovePathCursor(corner / 2 + kClueIcon + 4, top + corner / 2 + 6);
  plat::DrawVectorText(title);
  plat::VectorSourceColour(Opaque(255, 200, 0));
  plat::MovePathCursor(corner / 2 + kClueIcon + 3, top + corner / 2 + 5);
  plat::DrawVectorText(title);
  plat::VectorFont(kClueFont, kClueTextSize);
  plat::VectorSourceColour(Opaque(0, 0, 0));
  // The text starts below the icon row, at (15, 90) with its shadow at (16, 91). The height given
  // has 32 to spare over the measured one.
  plat::MovePathCursor(corner / 2 + 1, top + corner / 2 + kClueIcon + 4);
  plat::DrawVectorParagraph(text, textWidth, paragraph + kClueIcon);
  plat::VectorSourceColour(Opaque(255, 255, 255));
  plat::MovePathCursor(corner / 2, top + corner / 2 + kClueIcon + 3);
  plat::DrawVectorParagraph(text, textWidth, paragraph + kClueIcon);
  plat::StopDrawing();
}

int AnchorX(const TourStep& step) {
  switch (step.anchor) {
    case TourAnchor::kMainToolbar: return ToolbarButtonX(step.button);
    case TourAnchor::kStudentToolbar: return StudentToolbarTipX(step.button);
    case TourAnchor::kEditorToolbar: return EditorToolbarTipX(step.button);
  }
  // Reached only by a value outside the enumeration, since each anchor returns from the switch.
  return 0;
}

int AnchorY(const TourStep& step) {
  switch (step.anchor) {
    case TourAnchor::kMainToolbar: return ToolbarClueY();
    case TourAnchor::kStudentToolbar: return StudentToolbarTipY();
    case TourAnchor::kEditorToolbar: return EditorToolbarTipY();
  }
  return 0;
}

void SetTourPlaying(bool playing) { core::TutorialPlaying = playing ? 1 : 0; }

void StopTutorial() {
  ShowTutorialOption = 0;
  // With x below 0 and player true this one call hides both the clue and the player; the text and
  // icon are not used.
  ShowClue(-1, 0, {}, {}, 0, true);
  core::ShowClickOkMessage(
      "You can show the tutorial again by clicking the toolbar 'Help' icon and selecting 'Show tutorial'.",
      ids::kImageTutorial);
}

}  // namespace

const TourStep* TourStepAt(int index) {
  // The table ends at index 11, while the tour counts up to 100. The indexes between give nullptr
  // here, and ShowToolbarClue passes over them.
  if (index < 0 || index >= static_cast<int>(std::size(kTourSteps))) return nullptr;
  if (index == 1 && core::SchoolDetails.assessment == 0) return nullptr;
  if (index == 2 && core::UserIsAdministrator != 1) return nullptr;
  return &kTourSteps[index];
}

int ClueBubbleBottom() { return LastBubbleBottom; }

// Finds the button by name, ignoring ASCII case and outer blanks on both sides, so "Help " matches
// "help". The first match wins. A button from 100 to 150 has its middle at 125, to which the left
// edges of the toolbar and its strip are added. An unknown name leaves 0 plus those edges.
int ToolbarButtonX(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!key.empty() && key.back() == ' ') key.pop_back();
  while (!key.empty() && key.front() == ' ') key.erase(0, 1);
  int x = 0;
  for (const ToolbarButton& button : MainToolbarButtons.buttons) {
    std::string own = button.name;
    for (char& c : own) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!own.empty() && own.back() == ' ') own.pop_back();
    while (!own.empty() && own.front() == ' ') own.erase(0, 1);
    if (own == key) {
      x = (button.left + button.right) / 2;
      break;
    }
  }
  // Each offset is held at 0 or more, so a negative position cannot pull the clue to the left.
  return x + std::max(plat::GadgetX(ids::kMainToolbar), 0) + std::max(plat::GadgetX(ids::kToolbarStrip), 0);
}

int ToolbarClueY() {
  // A toolbar 60 high at y 2, in a strip at y 0, gives 30 + 2 + 0 = 32.
  return std::max(plat::GadgetHeight(ids::kMainToolbar), 0) / 2 + std::max(plat::GadgetY(ids::kMainToolbar), 0) +
         std::max(plat::GadgetY(ids::kToolbarStrip), 0);
}

void OpenClueWindow() {
  if (!plat::IsWindow(ids::kMainWindow)) return;
  if (!plat::IsWindow(ids::kClueWindow)) {
    plat::GadgetListScope keep;
    using plat::WindowFlag;
    if (plat::OpenWindow(ids::kClueWindow, 0, 0, kClueWidth, kClueHeight, "",
                         WindowFlag::kHidden | WindowFlag::kBorderless | WindowFlag::kTopMost, ids::kMainWindow) < 0)
      return;
    // This must be the colour DrawClue fills with; with any other, the area around the bubble
    // would show as a solid rectangle.
    const int key = plat::RGB(kClueKeyRed, kClueKeyGreen, kClueKeyBlue);
    plat::SetWindowColour(ids::kClueWindow, key);
    plat::SetWindowTransparentColour(ids::kClueWindow, key);
    plat::CanvasGadget(ids::kClueCanvas, 0, 0, kClueWidth, kClueHeight);
  }
  // Applied on each call, also to a clue window that already existed.
  plat::SetWindowTopMost(ids::kClueWindow, true);
}

// Creation and visibility are separate steps: the window is created hidden, and the lines at the
// end then show or hide it, whether it is new or old. If it could not be created, the call ends
// without effect.
void OpenTutorialPlayer(int x) {
  if (plat::IsWindow(ids::kMainWindow) && plat::IsWindow(ids::kClueWindow) &&
      !plat::IsWindow(ids::kTutorialPlayerWindow)) {
    plat::GadgetListScope keep;
    using plat::WindowFlag;
    if (plat::OpenWindow(ids::kTutorialPlayerWindow, 0, 0, 286, 62, "",
                         WindowFlag::kHidden | WindowFlag::kBorderless | WindowFlag::kTopMost, ids::kMainWindow) >= 0) {
      plat::CanvasGadget(ids::kTutorialPlayerCanvas, 0, 0, 286, 62, plat::GadgetFlag::kContainer);
      if (plat::StartDrawing(plat::CanvasOutput(ids::kTutorialPlayerCanvas))) {
        // The red box fills the canvas and the white one, a pixel smaller on each side, leaves a
        // red frame one pixel wide.
        plat::Box(0, 0, 286, 62, plat::RGB(160, 0, 0));
        plat::Box(1, 1, 284, 60, plat::RGB(255, 255, 255));
        plat::StopDrawing();
      }
      // The buttons created until CloseGadgetList go inside the canvas, which is why it was made a
      // container. Three buttons 90 wide at 4, 98 and 192 leave gaps of 4 and end at 282, 4 short
      // of the edge.
      plat::OpenGadgetList(ids::kTutorialPlayerCanvas);
      core::CreateImageButton(core::ids::kTutorialPlayPauseButton, 4, 4, 90, 25, "Play", core::kToggleButton,
                              kPlayIcon, 0, kPauseIcon, "Pause");
      core::CreateImageButton(core::ids::kTutorialPreviousButton, 98, 4, 90, 25, "Prev.", core::kPushButton,
                              kPreviousIcon);
      core::CreateImageButton(core::ids::kTutorialNextButton, 192, 4, 90, 25, "Next", core::kPushButton, kNextIcon);
      core::CreateImageButton(core::ids::kTutorialStopButton, 4, 33, 278, 25, "Stop tutorial", core::kPushButton,
                              kCancelIcon);
      plat::CloseGadgetList();
      plat::SetWindowTopMost(ids::kTutorialPlayerWindow, true);
    }
  }
  if (!plat::IsWindow(ids::kTutorialPlayerWindow)) return;
  plat::HideWindow(ids::kTutorialPlayerWindow, x < 0);
  plat::DisableWindow(ids::kTutorialPlayerWindow, x < 0);
}

void ShowClue(int x, int y, std::string_view text, std::string_view title, int icon, bool player) {
  if (!plat::IsWindow(ids::kClueWindow)) OpenClueWindow();
  if (!plat::IsWindow(ids::kClueWindow)) return;
  // Comes before the test for a negative x, so that hiding the clue can hide the player as well.
  if (player) OpenTutorialPlayer(x);
  if (x < 0) {
    plat::HideWindow(ids::kClueWindow, true);
    plat::DisableWindow(ids::kClueWindow, true);
    return;
  }
  if (icon == 0) icon = kWarningIcon;
  DrawClue(core::ApplyTerminology(text), core::ApplyTerminology(title.empty() ? "Information" : title), icon);
  // The offsets are stored before the windows are placed, and a hidden clue is unhidden last, so
  // it appears with its new drawing.
  ClueWindowOffsetX = x;
  ClueWindowOffsetY = y;
  PositionTutorialWindows();
  plat::HideWindow(ids::kClueWindow, false);
  plat::DisableWindow(ids::kClueWindow, false);
}

// Backwards from step 0 the index becomes -1, wraps to 100 and runs down through the empty indexes
// to 11. Forwards from 11 it runs up to 101, wraps to 0 and shows that step. The index stays in
// core::ToolbarTourStep between calls.
void ShowToolbarClue(int start, int step) {
  if (start >= 0) {
    core::ToolbarTourStep = start;
    step = 0;
  }
  // At most one full turn: a tour without any step that applies shows nothing.
  for (int tries = 0; tries <= kLastTourStep + 2; ++tries) {
    core::ToolbarTourStep += step;
    if (step <= 0 && core::ToolbarTourStep < 0) core::ToolbarTourStep = kLastTourStep;
    if (step > 0 && core::ToolbarTourStep > kLastTourStep) core::ToolbarTourStep = 0;
    if (const TourStep* shown = TourStepAt(core::ToolbarTourStep)) {
      ShowClue(AnchorX(*shown), AnchorY(*shown), shown->text, shown->title, shown->icon, true);
      return;
    }
    // A given start that does not apply is followed by a forward search: start 1 without the
    // assessment tries 2, and for a teacher goes on to 3.
    if (step == 0) step = 1;
  }
}

void ConnectTutorial() {
  // Relies on the four player buttons having consecutive ids, from Play/Pause to Stop. Each
  // handler keeps its own copy of the id, since it runs long after the loop has ended.
  for (int gadget = core::ids::kTutorialPlayPauseButton; gadget <= core::ids::kTutorialStopButton; ++gadget) {
    SetGadgetHandler(gadget, [gadget] {
      if (!LeftClicked()) return;
      bool playing = core::TutorialPlaying == 1;
      core::HandleTutorialPlayerButton(gadget, playing);
      // Written back after the call, so the local value replaces whatever was put in
      // TutorialPlaying during it.
      core::TutorialPlaying = playing ? 1 : 0;
    });
  }
}

// The functions are matched to the structure's members by position, so their order here matters.
core::TutorialPlayerServices TutorialServices() { return {ShowToolbarClue, StopTutorial, SetTourPlaying}; }

}  // namespace mainwindow
