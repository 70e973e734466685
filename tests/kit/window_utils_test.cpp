/*
 * Checks the helpers that disable, own and close windows, and those that change a gadget in place.
 * A blocking dialog goes through DialogWindowAvailable, AttachDialogToOwner and CloseDialogWindow
 * in that order; its window data names the owner while it is in use and is 0 when it is free. The
 * gadget cases apply a helper and read back attributes, item texts or, for the password field, the
 * picture as drawn.
 */
#include "kit/window_utils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/message_window.h"
#include "kit_fixture.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"

using namespace core;

namespace {

constexpr int kDialog = 24;
constexpr int kOther = 30;

void Open(int window, std::string_view title) { plat::OpenWindow(window, 0, 0, 300, 200, title, 0); }

// The gadget as drawn, as PNG bytes.
std::string RenderedGadget(int gadget) {
  // Every call writes to the same file, so the bytes are read into a string before the next
  // picture replaces them. Binary mode keeps them unchanged for the comparison.
  const std::filesystem::path file = std::filesystem::path(VELTRANO_BINARY_DIR) / "kit_gadget.png";
  EXPECT_TRUE(plat::test::RenderGadgetToPng(gadget, file.string()));
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(KitTest, DisabledWindowsLoseTheirTitleUntilEnabled) {
  Open(ids::kMainWindow, MainWindowTitle);
  Open(kOther, "Forms of Oakfield");
  SetWindowDisabled(ids::kMainWindow, true);
  EXPECT_TRUE(plat::IsWindowDisabled(ids::kMainWindow));
  EXPECT_EQ(plat::GetWindowTitle(ids::kMainWindow), "");
  SetWindowDisabled(ids::kMainWindow, false);
  EXPECT_FALSE(plat::IsWindowDisabled(ids::kMainWindow));
  EXPECT_EQ(plat::GetWindowTitle(ids::kMainWindow), MainWindowTitle);

  SetWindowDisabled(kOther, true);
  SetWindowDisabled(kOther, false);
  // Only the main window gets its own title back. Any title such as "Forms of Oakfield" is lost on
  // disabling, and enabling puts ProgramTitle in its place.
  EXPECT_EQ(plat::GetWindowTitle(kOther), ProgramTitle);

  // These three windows are exempt: the call changes neither their state nor their title, so they
  // stay usable while others are blocked.
  for (int w : {ids::kRequesterWindow, ids::kClueWindow, ids::kTutorialPlayerWindow}) {
    Open(w, "Clue");
    SetWindowDisabled(w, true);
    EXPECT_FALSE(plat::IsWindowDisabled(w)) << w;
    EXPECT_EQ(plat::GetWindowTitle(w), "Clue");
  }
  SetWindowDisabled(45, true);  // not open: nothing happens
}

TEST_F(KitTest, BlockingDialogProtocol) {
  Open(ids::kMainWindow, MainWindowTitle);
  Open(kDialog, "Veltrano");
  // Open but hidden is how a dialog waits between uses; closing it returns it to this state
  // instead of destroying the window.
  plat::HideWindow(kDialog, true);

  ASSERT_TRUE(DialogWindowAvailable(kDialog));
  AttachDialogToOwner(kDialog, ids::kMainWindow, true);
  EXPECT_EQ(plat::GetWindowData(kDialog), ids::kMainWindow);
  EXPECT_EQ(plat::GetWindowOwner(kDialog), ids::kMainWindow);
  EXPECT_TRUE(plat::IsWindowDisabled(ids::kMainWindow));
  EXPECT_EQ(plat::GetWindowTitle(ids::kMainWindow), "");
  EXPECT_FALSE(plat::IsWindowDisabled(kDialog)) << "the dialog itself stays usable";

  // A second opening is refused while the dialog is in use.
  plat::test::AnswerNextMessage(plat::kAnswerOk);
  EXPECT_FALSE(DialogWindowAvailable(kDialog));
  const auto log = plat::test::RequesterLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Cannot open window as it's already in use.");

  CloseDialogWindow(kDialog);
  EXPECT_TRUE(plat::IsWindowHidden(kDialog));
  EXPECT_EQ(plat::GetWindowData(kDialog), 0);
  EXPECT_FALSE(plat::IsWindowDisabled(ids::kMainWindow));
  EXPECT_EQ(plat::GetWindowTitle(ids::kMainWindow), MainWindowTitle);
  // The cleared window data makes the dialog available again, without opening the window anew.
  EXPECT_TRUE(DialogWindowAvailable(kDialog));

  // Closing a dialog that names no owner changes no other window.
  Open(kOther, "Other");
  // Disabled directly through plat, so the title stays. With the dialog's data at 0, a second
  // close must not enable this window or give it another title.
  plat::DisableWindow(kOther, true);
  CloseDialogWindow(kDialog);
  EXPECT_TRUE(plat::IsWindowDisabled(kOther));
  EXPECT_EQ(plat::GetWindowTitle(kOther), "Other");
}

TEST_F(KitTest, WindowOwnerNeedsBothWindows) {
  Open(ids::kMainWindow, MainWindowTitle);
  Open(kDialog, "Veltrano");
  SetWindowOwner(kDialog, 45);  // no such owner: nothing
  EXPECT_EQ(plat::GetWindowOwner(kDialog), plat::kNoOwner);
  SetWindowOwner(kDialog, ids::kMainWindow);
  EXPECT_EQ(plat::GetWindowOwner(kDialog), ids::kMainWindow);
  // An owner of 0 removes the owner, unlike the number of a window that is not open, which is
  // ignored.
  SetWindowOwner(kDialog, 0);
  EXPECT_EQ(plat::GetWindowOwner(kDialog), plat::kNoOwner);
}

TEST_F(KitTest, GadgetAttributesAndFlags) {
  Open(kOther, "Veltrano");
  const int area = plat::ScrollAreaGadget(plat::kAnyNumber, 0, 0, 200, 100, 300, 400);
  // kKeepAttribute leaves its own side alone, so width and height can be changed separately: the
  // area goes from 300 by 400 to 500 by 400, then the height to 250.
  SetGadgetAttributesIfChanged(area, kKeepAttribute, kKeepAttribute);
  EXPECT_EQ(plat::GetGadgetAttribute(area, plat::GadgetAttribute::kInnerWidth), 300);
  SetGadgetAttributesIfChanged(area, 500, kKeepAttribute);
  EXPECT_EQ(plat::GetGadgetAttribute(area, plat::GadgetAttribute::kInnerWidth), 500);
  EXPECT_EQ(plat::GetGadgetAttribute(area, plat::GadgetAttribute::kInnerHeight), 400);
  SetGadgetAttributesIfChanged(area, kKeepAttribute, 250);
  EXPECT_EQ(plat::GetGadgetAttribute(area, plat::GadgetAttribute::kInnerHeight), 250);

  const int button = plat::ButtonGadget(plat::kAnyNumber, 0, 0, 90, 25, "Ok");
  // The flag is stored as the gadget's data and also decides whether it shows: 2 hides the button,
  // 1 shows it.
  ShowGadgetWithFlag(button, 2);
  EXPECT_TRUE(plat::IsGadgetHidden(button));
  EXPECT_EQ(plat::GetGadgetData(button), 2);
  ShowGadgetWithFlag(button, 1);
  EXPECT_FALSE(plat::IsGadgetHidden(button));
  EXPECT_EQ(plat::GetGadgetData(button), 1);
}

TEST_F(KitTest, ListSelectionsAndColumns) {
  Open(kOther, "Veltrano");
  const int list = plat::ListIconGadget(plat::kAnyNumber, 0, 0, 300, 200, "Name", 100, plat::GadgetFlag::kMultiSelect);
  plat::AddGadgetColumn(list, -1, "Form", 100);
  plat::AddGadgetColumn(list, -1, "Year", 100);
  for (const char* name : {"Ann", "Ben", "Cat", "Dan"}) plat::AddGadgetItem(list, -1, name);
  plat::SetGadgetItemState(list, 1, plat::ItemState::kSelected);
  plat::SetGadgetItemState(list, 3, plat::ItemState::kSelected);
  EXPECT_EQ(CountListItemsInState(list), 2);
  // One character for each item in order, a dot if selected and a blank if not: Ann and Cat are
  // blanks, Ben and Dan dots.
  EXPECT_EQ(GadgetCheckedMask(list), " . .");

  const int combo = plat::ComboBoxGadget(plat::kAnyNumber, 0, 0, 100, 25);
  plat::AddGadgetItem(combo, -1, "a");
  plat::AddGadgetItem(combo, -1, "b");
  plat::SetGadgetState(combo, 1);
  // A combo box's current entry does not count as a selected item, so its mask is two blanks for
  // two items; an unknown gadget gives an empty mask.
  EXPECT_EQ(CountListItemsInState(combo), 0);
  EXPECT_EQ(GadgetCheckedMask(combo), "  ");
  EXPECT_EQ(GadgetCheckedMask(12345), "");

  // The last argument is the number of columns to cover. With 0 only the two given cells are
  // written and "old" stays; with 3 the third column has no text in the string and is emptied.
  plat::SetGadgetItemText(list, 0, "old", 2);
  SetListItemColumns(list, 0, "a\nb\n", 0);
  EXPECT_EQ(plat::GetGadgetItemText(list, 0, 0), "a");
  EXPECT_EQ(plat::GetGadgetItemText(list, 0, 1), "b");
  EXPECT_EQ(plat::GetGadgetItemText(list, 0, 2), "old");
  SetListItemColumns(list, 0, "a\nb\n", 3);
  EXPECT_EQ(plat::GetGadgetItemText(list, 0, 2), "");
}

TEST_F(KitTest, PasswordFieldShowsOrHidesItsCharacters) {
  Open(ids::kTeacherLoginWindow, "Veltrano");
  const int field = plat::StringGadget(80, 10, 10, 200, 25, "secret", plat::GadgetFlag::kPassword);
  const int other = plat::StringGadget(plat::kAnyNumber, 10, 50, 200, 25, "");
  // The focus starts on the other field, so that the switch can be seen to move it, and the first
  // picture is taken without the focus on the password field.
  plat::SetActiveGadget(other);

  const std::string masked = RenderedGadget(field);
  SwitchPasswordVisibility(ids::kTeacherLoginWindow, field, true);
  EXPECT_EQ(plat::GetGadgetText(field), "secret");
  EXPECT_FALSE(plat::IsGadgetDisabled(field));
  EXPECT_EQ(plat::ActiveGadget(ids::kTeacherLoginWindow), field) << "data 0: the field takes the focus";
  const std::string plain = RenderedGadget(field);
  EXPECT_NE(plain, masked) << "the characters show";

  // Data 1: the field is disabled and does not take the focus.
  plat::SetGadgetData(field, 1);
  plat::SetActiveGadget(other);
  SwitchPasswordVisibility(ids::kTeacherLoginWindow, field, false);
  EXPECT_TRUE(plat::IsGadgetDisabled(field));
  EXPECT_EQ(plat::GetGadgetText(field), "secret");
  EXPECT_NE(plat::ActiveGadget(ids::kTeacherLoginWindow), field);
  EXPECT_EQ(plat::GadgetX(field), 10);
  EXPECT_EQ(plat::GadgetWidth(field), 200);
  // Enabled again before drawing, since the first masked picture was taken of an enabled field
  // without the focus and the bytes have to match exactly.
  plat::DisableGadget(field, false);
  EXPECT_EQ(RenderedGadget(field), masked) << "the characters are masked again";
}
