#pragma once
// What the report editor's document loading and box building ask of the
// subsystems above report writing: the drawing threads and images of the
// layouts subsystem, and the main window's editor area and statement panel.
// The composition root plugs the procedures in at start-up
// (EditorHooks().layoutReportEditor = ...); a hook left empty does nothing
// (or, for one that gives a picture, gives none). Window thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace writing {

struct WriterBox;

struct ReportEditorHooks {
  // Waits until no writer box is being drawn, releases every box's canvas
  // and images, and empties WriterBoxList (WaitForDrawingThreads). Without
  // it the list is only emptied.
  std::function<void()> waitForDrawingThreads;
  // The picture of one of the school's images by its id, fetched when
  // needed (FetchImageById); 0 when there is none.
  std::function<int(const std::string& user, const std::string& password, std::int32_t imageId)> fetchImageById;
  // The picture of the portrait file that a UPN names in the school's
  // portraits folder (LoadImageFile); 0 when there is none.
  std::function<int(std::string_view upn)> loadPortraitFile;
  // Fetches the images that a layout's custom surfaces show
  // (FetchLayoutArtImages), moving the progress bar of a status bar.
  std::function<void(const std::string& user, const std::string& password, std::int32_t layoutId, int statusBar)>
      fetchLayoutArtImages;
  // Lays the report editor out (LayoutReportEditor).
  std::function<void(int force)> layoutReportEditor;
  // Brings the first box of a subject into view (ScrollToSubject).
  std::function<void(const std::string& subjectName)> scrollToSubject;
  // Redraws the statement list (DrawStatementList).
  std::function<void()> drawStatementList;
  // Points the statement panel at the subject of the box the caret went to,
  // as a click on the box does.
  std::function<void(WriterBox& box)> followCaretSubject;

  // The editing commands (editing_commands.h):
  // Measures a box of the editor again after its text changed, its word
  // areas recorded afresh (DrawWriterBox in measuring mode after emptying
  // DrawnWordAreaList); the next drawing step draws it.
  std::function<void(WriterBox& box)> measureEditedBox;
  // Sets the vertical position of the editor's scroll area, pixels.
  std::function<void(std::int32_t y)> scrollEditorTo;
  // Measures a box and fits its height to its content within its limits,
  // moving the boxes below (FitWriterBoxHeight).
  std::function<void(WriterBox& box)> fitWriterBoxHeight;
  // Records a box's text before a change, for Undo (PushUndoSnapshot).
  std::function<void(std::int32_t student, std::int32_t subject, const std::string& text, std::int32_t cursor,
                     std::int32_t clearRedo)>
      pushUndoSnapshot;
};

ReportEditorHooks& EditorHooks();

}  // namespace writing
