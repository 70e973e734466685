/*
 * Builds the main window: opens it hidden, creates the gadget tree, joins the parts with
 * splitters, then fills the toolbars and pop-up menus. BuildMainWindow drives a local Builder,
 * whose panel methods each create one container with its contents; a new gadget lands in whichever
 * gadget list is open at that moment. Containers must exist before the splitter that joins them.
 * Many sizes start at zero because the splitters and the layout functions set them later. The
 * setup supplies texts and conditions, and the services supply optional hooks that are tested
 * before they are called.
 */
#include "mainwindow/main_window.h"

#include "core/text_util.h"
#include "mainwindow/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/ui_types.h"
#include "platform/window.h"

namespace mainwindow {

namespace {

using namespace ids;
using plat::GadgetFlag;

constexpr int kButtonHeight = 25;

// Holds only references, so the setup and the services must outlive it; BuildMainWindow keeps it
// as a local for that reason. Each panel method closes every gadget list it opens. One close too
// few would put the next panel inside the previous one.
class Builder {
 public:
  Builder(const MainWindowSetup& setup, const MainWindowServices& services) : setup_(setup), services_(services) {}

  // With the image service, the caption is handed over as written. The plain fallback passes it
  // through ShownText itself and drops the icon and the pressed caption, so "Finish editing"
  // appears only with the service.
  int Button(int gadget, int x, int y, int w, std::string_view caption, bool toggle = false, int icon = 0,
             std::string_view pressed = {}) {
    if (services_.imageButton) return services_.imageButton(gadget, x, y, w, kButtonHeight, caption, toggle, icon, pressed);
    return plat::ButtonGadget(gadget, x, y, w, kButtonHeight, ShownText(caption), toggle ? GadgetFlag::kToggle : 0u);
  }

  void StudentSide() {
    plat::ContainerGadget(kStudentSide, 0, 0, 0, 0);
    plat::OpenGadgetList(kStudentSide);
    plat::CanvasGadget(kStudentToolbar, 0, 0, 0, kToolbarHeight);
    plat::ContainerGadget(kStudentPanel, 0, 0, 0, 0, GadgetFlag::kFlat);
    plat::OpenGadgetList(kStudentPanel);
    plat::TextGadget(plat::kAnyNumber, 4, 8, 65, 25, "Report", GadgetFlag::kRight);
    plat::ComboBoxGadget(kReportCombo, 73, 4, 209, 25);
    // This is the arrangement for a wide panel. LayoutStudentPanel moves the form label and combo
    // to a second row when the panel gets too narrow.
    plat::TextGadget(kFormLabel, 286, 8, 65, 25, ShownText("[Form]"), GadgetFlag::kRight);
    plat::ComboBoxGadget(kFormCombo, 355, 4, 209, 25);
    Button(kEditAttendanceButton, 568, 4, 184, "Edit Attendance", true, kImageAttendance, "Finish editing");
    plat::ContainerGadget(kStudentListArea, 0, 0, 0, 0, GadgetFlag::kFlat);
    plat::OpenGadgetList(kStudentListArea);
    // The canvas needs kContainer because the edit field is created inside it. Its list is closed
    // right after that field, which makes the scroll bars siblings of the canvas and not children
    // that it would clip.
    plat::CanvasGadget(kStudentListCanvas, 0, 0, 175, 200, GadgetFlag::kKeyboard | GadgetFlag::kContainer);
    plat::OpenGadgetList(kStudentListCanvas);
    plat::StringGadget(kStudentListEditor, 100, 100, 60, 27, "Test");
    plat::CloseGadgetList();
    plat::ScrollBarGadget(kStudentListScrollBar, 175, 0, 25, 200, 0, 100, 1, GadgetFlag::kVertical);
    // Shown while the list's columns are wider than the canvas.
    plat::ScrollBarGadget(kStudentListSideScrollBar, 0, 200, 175, 25, 0, 100, 1);
    // LayoutStudentPanel reads this hidden state: while the bar is hidden, the rows get the full
    // height of the list area.
    plat::HideGadget(kStudentListSideScrollBar, true);
    plat::CloseGadgetList();
    plat::CloseGadgetList();
    plat::CloseGadgetList();
    // Both bars share one callback, so the handler has to tell from the event which of them moved.
    // An empty std::function is not bound.
    if (services_.studentListScrolled) {
      plat::BindGadgetCallback(kStudentListScrollBar, services_.studentListScrolled);
      plat::BindGadgetCallback(kStudentListSideScrollBar, services_.studentListScrolled);
    }
  }

  void EditorSide() {
    plat::ContainerGadget(kEditorSide, 0, 0, 0, 0);
    plat::OpenGadgetList(kEditorSide);
    plat::CanvasGadget(kEditorToolbar, 0, 0, 0, kToolbarHeight);
    plat::ContainerGadget(kGroupBar, 0, 0, 0, kToolbarHeight, GadgetFlag::kFlat);
    plat::OpenGadgetList(kGroupBar);
    Button(kGroupAddButton, 4, 4, 90, "Add");
    Button(kGroupDeleteButton, 98, 4, 90, "Delete");
    Button(kGroupSelectAllButton, 192, 4, 90, "Select All");
    // Slots sit 94 pixels apart, 90 for the button and 4 for the gap: slot 0 at x 286, slot 3 at
    // 568. Gadget numbers run on from kFirstGroupSlotButton, which RefreshGroupButtons and
    // PressedGroupButtonIndex rely on. The captions are user data, so they bypass Button and
    // ShownText.
    for (int i = 0; i < kGroupSlotCount; ++i)
      plat::ButtonGadget(kFirstGroupSlotButton + i, 286 + 94 * i, 4, 90, kButtonHeight,
                         GroupSlotCaption(setup_.userGroups, i), GadgetFlag::kToggle);
    plat::CloseGadgetList();
    // The writer boxes are created inside the scroll area at run time. A
    // click on the page around them takes no text: the keyboard stays where it was.
    plat::ScrollAreaGadget(kEditorArea, 0, 0, 0, 0, 0, 0, 20,
                           GadgetFlag::kFlat | GadgetFlag::kCentred | GadgetFlag::kNoKeyboard);
    plat::ContainerGadget(kGroupButtonsBar, 0, 0, 0, kToolbarHeight, GadgetFlag::kFlat);
    plat::OpenGadgetList(kGroupButtonsBar);
    Button(kGroupHelpButton, 4, 4, 90, "Help");
    // Created only for the main brand, so code that touches this button must allow for its
    // absence. The buttons after it keep their fixed positions either way.
    if (setup_.conditions.mainBrand) Button(kGroupAddUsingAiButton, 4, 4, 184, "Add using AI", false, kImageAi);
    Button(kGroupAddStudentButton, 192, 4, 90, "Add");
    Button(kGroupExitButton, 286, 4, 184, "Exit Tandemloom", false, kImageCancel);
    plat::CloseGadgetList();
    plat::CloseGadgetList();
  }

  void SearchPanel() {
    plat::ContainerGadget(kSearchPanel, 0, 0, 0, 0, GadgetFlag::kFlat);
    plat::OpenGadgetList(kSearchPanel);
    // The zero widths and the x position shared by the three toggles are only starting values.
    // LayoutStatementSearchPanel sets the widths and puts the toggles side by side.
    plat::ComboBoxGadget(kBankCombo, 4, 4, 0, 25);
    const int favourites = setup_.conditions.mainBrand ? kImageFavouriteMain : kImageFavouriteSecond;
    Button(kFavouritesToggle, 4, 33, 184, "Favourites", true, favourites);
    Button(kCurriculumToggle, 4, 33, 184, "Curriculum", true);
    Button(kGeneralToggle, 4, 33, 184, "General", true);
    plat::StringGadget(kSearchField, 4, 62, 0, 25, "");
    Button(kSearchButton, 192, 62, 90, "Search", true, kImageSearch);
    plat::ListViewGadget(kSearchHistoryList, 4, 91, 0, 0);
    plat::CloseGadgetList();
    // The window starts with Favourites pressed. The three are separate toggle buttons, so whoever
    // handles a click must release the other two.
    plat::SetGadgetState(kFavouritesToggle, 1);
    plat::SetGadgetToolTip(kBankCombo, ShownText("Change the current statement bank."));
    plat::SetGadgetToolTip(kSearchField, ShownText("Enter a word you want to search all statements for."));
    plat::SetGadgetToolTip(kSearchButton, ShownText("Click to start the search."));
    plat::SetGadgetToolTip(kSearchHistoryList, ShownText("Easy access to past searches."));
  }

  void BankPanel() {
    plat::ContainerGadget(kBankPanel, 0, 0, 0, 0, GadgetFlag::kFlat);
    plat::OpenGadgetList(kBankPanel);
    plat::PanelGadget(kBankTabs, 0, 0, 0, 0);
    plat::ContainerGadget(kChoiceButtons, 0, 0, 0, 0, GadgetFlag::kFlat);
    plat::OpenGadgetList(kChoiceButtons);
    // Consecutive numbers let a handler get the choice's index by subtracting
    // kFirstStatementChoice.
    for (int i = 0; i < kStatementChoiceCount; ++i) plat::OptionGadget(kFirstStatementChoice + i, 0, 0, 0, 0, "");
    plat::CloseGadgetList();
    plat::CanvasGadget(kStatementsCanvas, 0, 0, 0, 0, GadgetFlag::kKeyboard | GadgetFlag::kKeepMouse);
    plat::ScrollBarGadget(kStatementsScrollBar, 0, 0, 20, 100, 0, 5, 1, GadgetFlag::kVertical);
    plat::CloseGadgetList();
  }

 private:
  const MainWindowSetup& setup_;
  const MainWindowServices& services_;
};

}  // namespace

// One shared object, constructed on the first call. BuildMainWindow uses the services passed to
// it, so hooks stored here reach it only when the caller passes this object.
MainWindowServices& MainWindowHooks() {
  static MainWindowServices services;
  return services;
}

// For program "Demo", version "2024.3.1" and user "user1" offline, this gives "Demo - 2024 Edition
// (release 3.1) - Logged in as user1 (OFFLINE MODE)".
std::string MakeMainWindowTitle(std::string_view programTitle, std::string_view programVersion,
                                std::string_view username, bool offline) {
  std::string title(programTitle);
  title += " - ";
  title += programVersion.substr(0, 4);
  title += " Edition (release ";
  // substr throws when its start lies past the end, so a version shorter than five characters must
  // not get here. Such a version leaves the release empty: "(release )".
  if (programVersion.size() > 5) title += programVersion.substr(5);
  title += ")";
  title += " - Logged in as ";
  title += username;
  if (offline) title += " (OFFLINE MODE)";
  return title;
}

// GetTextField counts fields from 1, hence slot + 1. With "7A,12|8B,9", slot 1 picks "8B,9" and
// then "8B".
std::string GroupSlotCaption(std::string_view userGroups, int slot) {
  return core::GetTextField(core::GetTextField(userGroups, slot + 1, "|"), 1, ",");
}

bool BuildMainWindow(const MainWindowSetup& setup, const MainWindowServices& services) {
  // Stored before the window is opened, so the shared title changes even when the function returns
  // false.
  MainWindowTitle = MakeMainWindowTitle(setup.programTitle, setup.programVersion, setup.loginUsername,
                                        setup.conditions.offline);
  using plat::WindowFlag;
  const unsigned flags = WindowFlag::kHidden | WindowFlag::kCentreScreen | WindowFlag::kSystemMenu |
                         WindowFlag::kCloseBox | WindowFlag::kMinimizeBox | WindowFlag::kMaximizeBox |
                         WindowFlag::kSizeBox;
  if (plat::OpenWindow(kMainWindow, 0, 0, kMainWindowWidth, kMainWindowHeight, MainWindowTitle, flags) < 0)
    return false;

  Builder build(setup, services);
  build.StudentSide();
  // Runs once the student gadgets exist and before the editor side is created, so the hook must
  // not rely on editor, search or bank gadgets.
  if (services.prepareStudentPanel) services.prepareStudentPanel();
  build.EditorSide();
  plat::SetGadgetToolTip(kReportCombo, ShownText("Change the current reporting period / view a past report."));
  plat::SetGadgetToolTip(kFormCombo, ShownText("Change the current [form]."));

  // The splitters nest from the inside out: student beside editor, search beside bank, the first
  // pair above the second, and the toolbar strip above them all. Each takes gadgets that already
  // exist, so this order cannot be turned round.
  plat::SplitterGadget(kSidesSplitter, 0, 0, 0, 0, kStudentSide, kEditorSide,
                       GadgetFlag::kVertical | GadgetFlag::kFirstFixed);
  build.SearchPanel();
  build.BankPanel();
  plat::SplitterGadget(kBankSplitter, 0, 0, 0, 0, kSearchPanel, kBankPanel,
                       GadgetFlag::kVertical | GadgetFlag::kFirstFixed);
  // The search and bank gadgets exist by now, but the outer splitters do not.
  if (services.layoutStatementPanels) services.layoutStatementPanels();

  plat::SplitterGadget(kPanelsSplitter, 0, 0, 0, 0, kSidesSplitter, kBankSplitter, GadgetFlag::kSecondFixed);
  plat::ContainerGadget(kToolbarStrip, 0, 0, 0, 0, GadgetFlag::kFlat);
  plat::OpenGadgetList(kToolbarStrip);
  // Like the other two toolbars, it takes no keyboard focus (HandleToolbarEvent).
  plat::CanvasGadget(kMainToolbar, 0, 0, 0, 0);
  plat::CloseGadgetList();
  // The outermost splitter: HandleMainWindowSize resizes only this one, and the rest of the tree
  // hangs below it.
  plat::SplitterGadget(kToolbarSplitter, 0, 0, 0, 0, kToolbarStrip, kPanelsSplitter, GadgetFlag::kFirstFixed);
  plat::SetGadgetAttribute(kToolbarSplitter, plat::GadgetAttribute::kFirstMinimumSize, 20);
  plat::SetGadgetAttribute(kPanelsSplitter, plat::GadgetAttribute::kSecondMinimumSize, 5);
  plat::SetGadgetAttribute(kSidesSplitter, plat::GadgetAttribute::kFirstMinimumSize, 5);
  plat::SetGadgetAttribute(kBankSplitter, plat::GadgetAttribute::kFirstMinimumSize, 5);
  if (services.statementListScrolled) plat::BindGadgetCallback(kStatementsScrollBar, services.statementListScrolled);

  ClearToolbars();
  BuildMainToolbar(setup.conditions, {setup.programVersion, setup.latestVersion});
  BuildStudentToolbar();
  SetEditorToolbarTips(setup.conditions);
  BuildPopupMenus(setup.conditions);
  return true;
}

}  // namespace mainwindow
