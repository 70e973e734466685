// The report editor's left clicks: the subject a report text belongs to,
// the margin controls of report-text boxes (state, assessment, AI, copy,
// text size), a heading's jump to its report text, and grid boxes.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/builtin_tables.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/selection_services.h"
#include "core/student_array.h"
#include "core/unicode_text.h"
#include "editor/ai_windows.h"
#include "editor/editor_commands.h"
#include "editor/report_editor.h"
#include "editor/report_editor_events.h"
#include "kit/message_window.h"
#include "kit/window_utils.h"
#include "layouts/grid_cell_text.h"
#include "layouts/grid_drawing.h"
#include "layouts/writer_box_drawing.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_window.h"
#include "mainwindow/menus.h"
#include "platform/draw.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/image.h"
#include "platform/menu.h"
#include "platform/system.h"
#include "platform/ui_types.h"
#include "writing/editing_commands.h"
#include "writing/paragraph_queue.h"
#include "writing/placeholders.h"
#include "writing/statement_banks.h"

namespace mainwindow {

using writing::WriterBox;

namespace {

constexpr int kCopyBeepHz = 2000;
constexpr int kResetBeepHz = 500;
// StepTextSize adds 5 Hz for each unit of the step: 755 for 1, 800 for 10 and 1000 for 50.
constexpr int kSizeStepBeepBaseHz = 750;
constexpr std::int32_t kScalerBound = 100;

enum class Zone { kNone, kLeft, kRight };

// Takes x in layout units. The left zone is just the outer quarter of the left margin, so with a
// margin of 100 it ends before 25, and the rest of that margin counts as kNone. The right zone is
// the whole right margin.
Zone ZoneOf(int x) {
  if (x < core::SchoolDetails.left / 4) return Zone::kLeft;
  if (x > writing::PageWidth - core::SchoolDetails.right) return Zone::kRight;
  return Zone::kNone;
}

// Halves go away from zero: 6.5 gives 7 and -6.5 gives -7. The margin rows pass a negative value
// for a box less than 37.5 high.
int RoundHalfUp(double v) { return static_cast<int>(std::lround(v)); }

void SetCurrentSubject(std::int32_t subjectId) {
  // The id is taken even when the list has no such subject; the name then stays as it was.
  core::CurrentSubjectId = subjectId;
  for (const core::SubjectRecord& subject : core::SubjectList) {
    if (subject.id == subjectId) {
      core::CurrentSubjectName = subject.name;
      return;
    }
  }
}

// Points the statement panel at the box's subject and sub-heading, unless
// it already shows them.
void PointStatementPanel(const WriterBox& box, const std::string& subHeading) {
  // Title and sub-heading joined by a dot, such as "Art.Skills", or "Art." without a sub-heading.
  // An equal key skips loading the statements again.
  const std::string key = box.subject_title + "." + subHeading;
  if (key == StatementPanelSubjectKey) return;
  StatementPanelLanguage = box.language;
  StatementPanelCountry = box.country;
  StatementPanelSubjectKey = key;
  writing::ShowStatementsForSubject(box.subject_title, 0, subHeading, 1);
}

// The paragraph status list follows the box's marks.
void UpdateParagraphStatus(WriterBox& box) {
  core::ParagraphStatusRecord* found = nullptr;
  for (core::ParagraphStatusRecord& status : core::ParagraphStatusList) {
    // One record stands for one student, subject and report; all three must match.
    if (status.student_id == core::CurrentStudentId && status.subject_id == box.subject &&
        status.report_id == core::CurrentReportId) {
      found = &status;
      break;
    }
  }
  const bool existed = found != nullptr;
  if (!existed) {
    core::ParagraphStatusRecord added;
    added.id = box.paragraph_id;
    added.report_id = core::CurrentReportId;
    added.subject_id = box.subject;
    added.student_id = core::CurrentStudentId;
    // Points into the list itself, so nothing may be added to the list before the fields below are
    // written.
    found = &core::ParagraphStatusList.Add(added);
  }
  found->state_id = box.state;
  found->words = box.words;
  found->assessment_id = box.assessment;
  found->assesstext = box.assesstext;
  // The statuses and the assessment grid are refreshed just for a record that was already there.
  // The hook may be unset, hence the test.
  if (existed) {
    core::UpdateStudentStatuses(-1);
    if (core::SelectionHooks.buildAssessmentGrid) core::SelectionHooks.buildAssessmentGrid(-1);
  }
  // The marks are part of the box's picture, so it has to be painted again.
  box.drawn = 0;
}

void OpenAiMenu(WriterBox& box) {
  if (core::SchoolDetails.openaikey.empty()) {
    // The administrator is taken to the AI settings.
    if (core::UserIsAdministrator != 0) {
      plat::PostMenuEvent(ids::kMainWindow, ids::kMenuAiSettings);
      return;
    }
    core::ShowClickOkMessage(
        "Sorry!\x1bYour administrator hasn't entered any AI settings.\r\rAI isn't available until they have done this.",
        ids::kImageAi);
    return;
  }
  plat::CreatePopupMenu(ids::kAiActionsMenu);
  // Counts the entries added, so the menu numbers have no gaps: with the second of three entries
  // disabled, the first and third get offsets 0 and 1.
  int items = 0;
  if (box.text.empty()) {
    for (std::size_t i = 0; i < core::NextStepsSeedTable.size(); ++i) {
      // The next steps have no switch of their own; the AI action at the same index decides, so
      // that table must be at least as long as the seed table.
      if (core::AiActionTable[i].enabled == 0) continue;
      AddMenuItemWithIcon(ids::kMenuFirstNextSteps + items, core::NextStepsSeedTable[i].word, 0, kItemPlain,
                          ids::kAiActionsMenu);
      ++items;
    }
  } else {
    // The whole text of the box stands as the selection, whatever part of it is marked.
    writing::ActiveSelectionText = box.text;
    AiResultText.clear();
    for (const core::AiActionRecord& action : core::AiActionTable) {
      if (action.enabled == 0) continue;
      AddMenuItemWithIcon(ids::kMenuFirstAiAction + items, action.name, 0, kItemPlain, ids::kAiActionsMenu);
      ++items;
    }
  }
  // With every entry disabled, a beep takes the place of an empty menu.
  if (items == 0) {
    core::PlayBeep(kLimitBeepHz, kBeepMs);
    return;
  }
  plat::ShowPopupMenu(ids::kAiActionsMenu, ids::kMainWindow);
}

// The box's text as it reads for the student, with CR LF line breaks.
void CopyBoxText(const WriterBox& box) {
  plat::SetClipboardText(ReportTextForClipboard(box.text));
  core::PlayBeep(kCopyBeepHz, kBeepMs);
}

}  // namespace

// Shift steps by 50, Control by 1, neither by 10, and both together reset the size. The box is
// refitted afterwards because another text size changes the height its content needs.
void StepTextSize(WriterBox& box, bool larger, int modifiers) {
  if (!BoxEditable(box)) return;
  const bool shift = (modifiers & plat::Modifier::kShift) != 0;
  const bool control = (modifiers & plat::Modifier::kControl) != 0;
  // A reset leaves the step at 10, so its second beep sounds like that of a plain step.
  int step = 10;
  if (shift && control) {
    box.scaler = 0;
    core::PlayBeep(kResetBeepHz, kBeepMs);
  } else {
    step = shift ? 50 : control ? 1 : 10;
    box.scaler += larger ? step : -step;
    // Tested before clamping, so reaching 100 exactly gives no limit beep, while 95 plus 10 is cut
    // back to 100 with one.
    if (box.scaler > kScalerBound || box.scaler < -kScalerBound) {
      box.scaler = std::clamp(box.scaler, -kScalerBound, kScalerBound);
      core::PlayBeep(kLimitBeepHz, kBeepMs);
    }
  }
  writing::MarkBoxEdited(box);
  FitWriterBoxHeight(box);
  core::PlayBeep(kSizeStepBeepBaseHz + 5 * step, kBeepMs);
}

namespace {

// The AI button of a report-text box's margin (main brand, no assessment label).
bool OnAiButton(int x, int y, int h) {
  const int page = writing::PageWidth;
  // The margin controls are 37.5 high, a button row of 25 over a size row of 12.5, centred in the
  // box. For h = 100, c is 31 and the buttons take y from 31 to 56. MarginAction works out the
  // same rows; the two must agree.
  const int c = RoundHalfUp((h - 37.5) / 2);
  return core::MainBrandActive != 0 && core::SchoolDetails.assessment == 0 && c <= y && y <= c + 25 &&
         page - 54 < x && x < page - 29;
}

// The state control: finished (3), or back to the state the text stands
// for; the box is marked edited.
void ToggleFinishedState(WriterBox& box) {
  if (box.state == 3) {
    // Cleared first, so that WritingStateOf judges the box without the finished mark.
    box.state = 0;
    box.state = writing::WritingStateOf(box);
  } else {
    box.state = 3;
  }
  writing::MarkBoxEdited(box);
}

// The caller has made sure that the box is editable and the zone is not kNone.
void MarginAction(WriterBox& box, Zone zone, int x, int y, int h, int modifiers) {
  const int page = writing::PageWidth;
  if (zone == Zone::kLeft) {
    ToggleFinishedState(box);
    return;
  }
  if (core::SchoolDetails.assessment != 0) {
    // Goes round 0, 1, 2, 3 and back to 0. With assessment on, the whole right margin does this
    // and the buttons below are out of reach.
    box.assessment = box.assessment >= 3 ? 0 : box.assessment + 1;
    writing::MarkBoxEdited(box);
    return;
  }
  const int c = RoundHalfUp((h - 37.5) / 2);
  const bool buttonRow = c <= y && y <= c + 25;
  // For h = 100 this is y from 57 to 68. Left of PageWidth - 16 makes the text smaller, right of
  // it larger.
  const bool sizeRow = c + 25 < y && y <= c + 37.5;
  if (OnAiButton(x, y, h)) OpenAiMenu(box);
  else if (buttonRow && x > page - 29) CopyBoxText(box);
  else if (sizeRow && page - 29 < x && x <= page - 16) StepTextSize(box, false, modifiers);
  else if (sizeRow && x > page - 16) StepTextSize(box, true, modifiers);
}

// Subject tracking: the nearest heading and sub-heading above the box.
void TrackSubject(WriterBox& box) {
  std::string subHeading;
  bool subHeadingSeen = false;
  std::size_t index = 0;
  for (; index < writing::WriterBoxList.size(); ++index)
    if (&writing::WriterBoxList[index] == &box) break;
  // Walks up from the box to its heading. Below the title "Art" and the sub-headings "Skills" and
  // "Effort", a text gets the name "Art" and the sub-heading "Effort".
  while (index > 0) {
    --index;
    const WriterBox& above = writing::WriterBoxList[index];
    if (above.type == writing::BoxSubHeading && !subHeadingSeen) {
      subHeading = above.text;
      // A flag and not a test for an empty string, so that a nearest sub-heading without text
      // still hides those further up.
      subHeadingSeen = true;
    } else if (above.type == writing::BoxTitle) {
      core::CurrentSubjectName = above.text;
      break;
    } else if (above.type == writing::BoxSubjectEnd) {
      // The end of another subject: the box has no title of its own, and the current name stays.
      break;
    }
  }
  PointStatementPanel(box, subHeading);
}

// A picture of the grid, half size, on the clipboard.
void CopyGridPicture(const WriterBox& box) {
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  // What remains between the page margins and the box columns on both sides. With a page of 800,
  // margins of 60, boxw 40 and boxm 10 that is 580, and the copied picture is 290 wide.
  const int width = writing::PageWidth - s.right - s.left - 2 * (s.boxw + s.boxm);
  if (width <= 0 || box.height <= 0) return;
  const int image = plat::CreateImage(plat::kNewImage, width, box.height, 24, plat::kWhite);
  if (image == plat::kNoImage) return;
  if (plat::StartDrawing(plat::ImageOutput(image))) {
    // -1, -1 stands where HandleGridClick passes the position of the click.
    layouts::DrawGridItem(0, width, box.height, box.grid_spec, box.text, -1, -1, core::MainBrandActive == 0);
    plat::StopDrawing();
    plat::ResizeImage(image, width / 2, box.height / 2);
    plat::SetClipboardImage(image);
    core::PlayBeep(kCopyBeepHz, kBeepMs);
  }
  // Reached whether or not drawing could start, so the image is released either way.
  plat::FreeImage(image);
}

}  // namespace

void HandleReportTextClick(WriterBox& box, int x, int y, int h, int modifiers) {
  // Done before the zone is looked at, so a click in the margin or on a box that can't be edited
  // changes the subject too.
  SetCurrentSubject(box.subject);
  const Zone zone = ZoneOf(x);
  if (BoxEditable(box) && zone != Zone::kNone) {
    MarginAction(box, zone, x, y, h, modifiers);
    // Must follow the action, since it copies the box's new state and assessment into the status
    // list. Returning here leaves the statement panel as it was.
    UpdateParagraphStatus(box);
    return;
  }
  // The AI button is drawn in every period; in a past one it says why it
  // does nothing.
  if (zone == Zone::kRight && OnAiButton(x, y, h)) (void)AiAllowedInShownPeriod();
  if (BoxSelectable(box)) TrackSubject(box);
}

// Opens the file's own TrackSubject to callers elsewhere, for a caret that moves without a click.
void FollowCaretSubject(WriterBox& box) { TrackSubject(box); }

void HandleHeadingClick(WriterBox& heading, bool rightClick) {
  core::CurrentSubjectName = heading.text;
  std::string subHeading;
  std::size_t index = 0;
  for (; index < writing::WriterBoxList.size(); ++index)
    if (&writing::WriterBoxList[index] == &heading) break;
  WriterBox* text = nullptr;
  // Walks down to the first report text of the subject. A heading that is not in the list leaves
  // the index past the end, so no text is found.
  for (++index; index < writing::WriterBoxList.size(); ++index) {
    WriterBox& below = writing::WriterBoxList[index];
    if (below.type == writing::BoxReportText) {
      text = &below;
      break;
    }
    if (below.type == writing::BoxSubjectEnd) break;
    // Each sub-heading replaces the one before, so the one nearest above the text is kept.
    if (below.type == writing::BoxSubHeading) subHeading = below.text;
  }
  if (text == nullptr) return;
  // Set here as well, because PointStatementPanel returns before setting them when its key is
  // unchanged.
  StatementPanelLanguage = text->language;
  StatementPanelCountry = text->country;
  PointStatementPanel(*text, subHeading);
  // Replaces the name taken from the heading by the one in the subject list, if the id is found
  // there.
  SetCurrentSubject(text->subject);
  // A report text that a drawing thread still draws is not activated.
  if (text->canvas != 0 && plat::IsGadget(text->canvas) && text->busy.load() == 0) {
    plat::SetActiveGadget(text->canvas);
    CurrentWriterBoxId = text->id.value();
    CurrentWriterBoxText = text->text;
    // The box that was active must lose its mark and be painted again, so that just one box is
    // left active.
    for (WriterBox& other : writing::WriterBoxList) {
      if (&other != text && other.active != 0) {
        other.active = 0;
        other.drawn = 0;
      }
    }
    // The caret counts code points, not bytes: "café" is 5 bytes in UTF-8 but puts the caret at 4.
    const auto end = static_cast<std::int32_t>(core::ToUtf32(text->text).size());
    text->caret = text->selection_start = text->selection_end = end;
    text->active = 1;
    ActiveWriterBoxId = text->id.value();
    layouts::DrawWriterBox(*text, 1);
    EditorMouseDragging = 0;
  }
  if (rightClick && text->locked == 0) ShowGradesMenu();
}

void HandleGridClick(WriterBox& box, int x, int y, int h) {
  if (!BoxEditable(box)) return;
  const core::SchoolDetailsRecord& s = core::SchoolDetails;
  const Zone zone = ZoneOf(x);
  if (zone != Zone::kNone) {
    core::CurrentSubjectId = box.subject;
    if (zone == Zone::kLeft) {
      ToggleFinishedState(box);
    } else if (s.assessment == 0) {
      // One button of 25, centred in the height: for h = 100 it takes y from 37 to 62. There is no
      // size row as in a report text.
      const int g = (h - 25) / 2;
      if (x > writing::PageWidth - 29 && g <= y && y <= g + 25) CopyGridPicture(box);
    }
    // Runs for every click in either margin, also when nothing was changed.
    UpdateParagraphStatus(box);
    return;
  }
  // The hit test draws on a scratch picture that is never shown.
  const int scratch = plat::CreateImage(plat::kNewImage, 1, 1, 24, plat::kWhite);
  if (scratch == plat::kNoImage) return;
  // The hit comes back through globals, so an earlier one must be cleared or it could be taken for
  // this click. The row is read only when the column is above 0.
  layouts::GridHitColumn = 0;
  if (plat::StartDrawing(plat::ImageOutput(scratch))) {
    layouts::DrawGridItem(s.left, writing::PageWidth - s.right, box.height, box.grid_spec, box.text, x, y,
                          core::MainBrandActive == 0);
    plat::StopDrawing();
  }
  plat::FreeImage(scratch);
  if (layouts::GridHitColumn > 0) {
    box.text = layouts::EditGridCellText(box.text, layouts::GridHitColumn, layouts::GridHitRow);
    box.drawn = 0;
    writing::MarkBoxEdited(box);
  }
}

}  // namespace mainwindow
