#pragma once
// What the list downloads and readers ask of the subsystems above the server
// client once a list changed: refilling combos and list gadgets of the
// administration, layout and main windows, the writer boxes, the statement
// banks and the dictionary, and making pictures from image graphics. The
// subsystems that own those windows plug their procedures in at start-up
// (ListHooks().fillLayoutCombos = ...); a member left empty does nothing.
// All hooks run on the window thread.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <string_view>

namespace server {

struct ServerListHooks {
  // Teachers: the Head and Deputy combos of the school details window
  // (FillHeadDeputyCombos(-1, -1)) and every form combo (RefreshFormCombos(-1, -1)).
  std::function<void()> fillHeadDeputyCombos;
  std::function<void()> refreshFormCombos;
  // The signed-in teacher's favourites into the statement bank list
  // (StoreFavouritesText), user words into the dictionary (AddUserWords),
  // and the group buttons (RefreshGroupButtons(-1, 1)).
  std::function<void(std::string_view favourites)> storeFavouritesText;
  std::function<void(std::string_view words)> addUserWords;
  std::function<void()> refreshGroupButtons;
  // Layouts: the four layout choosers (FillLayoutCombos(-1, -1)).
  std::function<void()> fillLayoutCombos;
  // Subjects: the layout windows' subject combos and pick lists
  // (RefreshSubjectCombos(0, -1, 0)).
  std::function<void()> refreshSubjectCombos;
  // The open report's writer boxes take their subjects' titles, languages
  // and countries, and the school's labels, again (RefreshWriterBoxTexts).
  std::function<void()> refreshWriterBoxTexts;
  // Report periods: the wizard menu item (UpdateWizardMenuItem).
  std::function<void()> updateWizardMenuItem;
  // The administration windows' lists, refilled after a refresh of all lists.
  std::function<void()> fillTeachersList;
  std::function<void()> fillFormsListGadget;
  std::function<void()> fillStudentsListGadget;
  std::function<void()> fillSubjectsListGadget;
  std::function<void(int imageTypeFilter)> fillImagesList;
  std::function<void()> fillReportsListGadget;
  std::function<void()> fillDocumentsList;
  // Reopens the current student's report (LoadStudentDocument(user,
  // password, 1, 1)).
  std::function<void(std::string_view user, std::string_view password)> reloadStudentDocument;
  // A paragraph's text as received, without its short review markers
  // (StripReviewMarkers). Without it the text is kept as it came.
  std::function<std::string(std::string_view text)> stripReviewMarkers;
  // A picture made from a Base64 graphic (ImageFromBase64): an image number,
  // 0 when none could be made. Without it no picture is made.
  std::function<int(std::string_view base64)> imageFromBase64;
  // Returns once no report drawing thread reads core::ImageTable
  // (WaitUntilNoDrawingThreadDraws); called before the table is changed.
  std::function<void()> waitForImageReaders;
};

// The hooks in force (window thread only).
ServerListHooks& ListHooks();

// Calls a hook when it is set.
template <class Hook, class... Args>
void CallListHook(const Hook& hook, Args&&... args) {
  if (hook) hook(std::forward<Args>(args)...);
}

}  // namespace server
