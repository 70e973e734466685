/*
 * Switches the report editor in and out of group writing, where one text is written for several
 * selected students, and keeps the user's saved groups. Entering notes the current student and
 * subject, takes the selected text as the starting group text, sets the mode and rebuilds the
 * editor; leaving puts the student back and rebuilds again. The groups live in one string, each as
 * a name and student ids parted by "," and closed by "|". Who is in the group at the moment is
 * held in the selected flag of the listed students, which the group buttons set.
 */
#include "editor/group_writing.h"

#include <algorithm>

#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "editor/ai_windows.h"
#include "kit/help_links.h"
#include "kit/message_window.h"
#include "kit/save_list_window.h"
#include "mainwindow/ids.h"
#include "mainwindow/main_loop.h"
#include "mainwindow/main_window.h"
#include "mainwindow/student_list.h"
#include "mainwindow/toolbars.h"
#include "platform/gadget.h"
#include "platform/requester.h"
#include "writing/editing_commands.h"
#include "writing/group_text.h"
#include "writing/statement_text.h"
#include "writing/writer_box.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

using namespace ids;

namespace {

// Compared with the number of "|" in the group string, as each stored group ends with one.
constexpr int kMaxGroups = 10;

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// Gives a pointer into the student array itself, so callers can set flags through it. Id 0 means
// no student, and an id not in the present list gives nullptr, which a saved group can well
// contain.
core::StudentRecord* Listed(std::int32_t id) {
  if (id == 0) return nullptr;
  for (int i = 0; i < core::StudentArrayCount; ++i)
    if (core::StudentArray[Index(i)].id == id) return &core::StudentArray[Index(i)];
  return nullptr;
}

// Sets the current student's values together so that they don't describe two different students.
// An empty known-as name falls back to the forename.
void MakeCurrent(const core::StudentRecord& s) {
  core::CurrentStudentId = s.id;
  core::CurrentStudentForename = s.forename;
  core::CurrentStudentSurname = s.surname;
  core::CurrentStudentKnownAs = s.knownas.empty() ? s.forename : s.knownas;
  core::CurrentStudentGender = s.gender;
}

// Does nothing for a gadget that does not exist at the moment.
void EnableGadget(int gadget, bool enabled) {
  if (plat::IsGadget(gadget)) plat::DisableGadget(gadget, !enabled);
}

// Called after GroupWritingMode has changed, both on entering and on leaving. The boxes are built
// before they are laid out, and the scroll comes last because it needs the new positions.
void RebuildEditor() {
  writing::BuildWriterBoxes();
  if (Services().layoutReportEditor) Services().layoutReportEditor(1);
  writing::ScrollToSubject(core::CurrentSubjectName);
}

// Choose group n (buttons 21 to 30).
void ChooseGroup(int n) {
  RefreshGroupButtons(n, 0);
  // Buttons count from 0 and text fields from 1. A slot without a group ends here, with the
  // selection as it was.
  const std::string entry = core::GetTextField(core::CurrentUserGroups, n + 1, "|");
  if (std::string(core::TrimBlanks(entry)).empty()) return;
  const std::int32_t before = core::CurrentStudentId;
  for (int i = 0; i < core::StudentArrayCount; ++i) core::StudentArray[Index(i)].selected = 0;
  int count = 0;
  std::int32_t chosen = 0;
  // Field 1 is the name, so ids start at field 2: "Set A,12,15,9" has three commas, four fields
  // and ids in fields 2 to 4.
  const std::size_t fields = static_cast<std::size_t>(std::count(entry.begin(), entry.end(), ',')) + 1;
  for (std::size_t f = 2; f <= fields; ++f) {
    const std::int32_t id = core::ReadWholeNumber(core::GetTextField(entry, static_cast<std::int32_t>(f), ","));
    if (id == 0) continue;
    core::StudentRecord* s = Listed(id);
    if (s == nullptr) continue;
    s->selected = 1;
    ++count;
    // The first listed member is taken, unless the student on screen is a member too, who then
    // stays. With 15 on screen and ids 12, 15, 9, chosen goes 12, 15 and stays 15.
    if (chosen == 0 || s->id == before) chosen = s->id;
  }
  // When no member is in the present list, the student group writing was entered with is selected
  // instead, so that the group is not left empty, provided that student is listed.
  if (count == 0) {
    if (core::StudentRecord* start = Listed(GroupStartStudentId)) {
      start->selected = 1;
      chosen = start->id;
    }
  }
  if (chosen != 0) {
    // The editor is laid out again only when the student on screen really changes.
    if (const core::StudentRecord* now = Listed(chosen); now != nullptr && chosen != before) {
      MakeCurrent(*now);
      if (Services().layoutReportEditor) Services().layoutReportEditor(1);
    }
  }
  DrawStudentList();
}

// Changes only who is selected; the student on screen stays.
void SelectAll() {
  RefreshGroupButtons(-1, 1);
  for (int i = 0; i < core::StudentArrayCount; ++i) core::StudentArray[Index(i)].selected = 1;
  DrawStudentList();
}

// Acts on the pressed group button, or offers to delete all groups when none is pressed. Each case
// has its own confirmation, and refusing leaves everything as it was.
void DeleteGroup() {
  const int pressed = PressedGroupButtonIndex();
  if (pressed != -1) {
    const std::string name = core::GetTextField(core::GetTextField(core::CurrentUserGroups, pressed + 1, "|"), 1, ",");
    if (!core::ConfirmAction("delete the group called '" + name + "'")) return;
    SetGroupListEntry(pressed, "");
  } else {
    if (!core::ConfirmAction("delete all groups")) return;
    core::CurrentUserGroups.clear();
  }
  RefreshGroupButtons(-1, 1);
}

void NewGroup() {
  // The count of stored groups is also the index of the new one's button: with two groups c is 2,
  // the proposed name is "Group 3" and button 2 is refreshed at the end.
  const int c = static_cast<int>(std::count(core::CurrentUserGroups.begin(), core::CurrentUserGroups.end(), '|'));
  if (c >= kMaxGroups) {
    core::ShowWarningMessage("The maximum number of groups is " + std::to_string(kMaxGroups) + ".");
    return;
  }
  std::string name =
      plat::InputRequester("New group", "Enter the name of the new group.", "Group " + std::to_string(c + 1));
  // These two characters part the groups and their fields, so one left in a name would split the
  // entry. A name with nothing left after this makes no group.
  std::erase(name, '|');
  std::erase(name, ',');
  name = std::string(core::TrimBlanks(name));
  if (name.empty()) return;
  std::string entry = name;
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    const core::StudentRecord& s = core::StudentArray[Index(i)];
    // The student on screen joins the group even when not selected.
    if (s.selected != 0 || s.id == core::CurrentStudentId) entry += "," + std::to_string(s.id);
  }
  core::CurrentUserGroups += entry + "|";
  RefreshGroupButtons(c, 1);
}

// With a key the text goes out with the AI rewrite. Without one, an administrator gets the
// settings window to enter it and other users are told to wait for theirs.
void AddUsingAi() {
  if (!core::SchoolDetails.openaikey.empty()) {
    AddGroupText(1);
  } else if (core::UserIsAdministrator != 0) {
    OpenAiSettingsWindow(core::LoginUsername, core::LoginPassword, kMainWindow);
  } else {
    core::ShowClickOkMessage(
        "Sorry!\x1bYour administrator hasn't entered any AI settings.\r\rAI isn't available until they have done this.",
        kImageAi);
  }
}

}  // namespace

// The checks come before any state is touched, so a refused entry changes nothing. A report other
// than the school's current one is refused without a message, and choosing the command while
// already in the mode offers to leave it.
void EnterGroupWriting() {
  if (core::CurrentReportId != core::SchoolDetails.report) return;
  if (core::SchoolDetails.dumb != 0) {
    core::ShowWarningMessage(
        "Tandemloom:\x1bSmart mode has been turned off for your school.\r\n\r\nTandemloom won't function whilst Smart "
        "mode is turned off, please contact your administrator.\r\n\r\n(The setting is in 'Admin>Format and page "
        "settings')");
    return;
  }
  if (core::GroupWritingMode == 1) {
    if (core::AskYesNo("Tandemloom:\x1bYou are already in Tandemloom.\r\rWould you like to leave Tandemloom?", 0,
                       core::MessageFlags::kQuestion) == 6)
      LeaveGroupWritingMode();
    return;
  }
  if (core::CurrentSubjectId == 0) {
    core::ShowWarningMessage("Tandemloom:\x1bYou need to click within a subject before you can enter Tandemloom!");
    return;
  }
  RefreshGroupButtons(-1, 1);
  if (core::StudentRecord* current = Listed(core::CurrentStudentId)) current->selected = 1;

  // Must be taken before the mode starts: choosing a group changes the current student, and
  // LeaveGroupWritingMode restores from this copy.
  GroupWritingSaved = GroupWritingStart{core::CurrentStudentId, core::CurrentStudentForename,
                                        core::CurrentStudentSurname, core::CurrentStudentKnownAs,
                                        core::CurrentStudentGender, core::CurrentSubjectId,
                                        core::SubjectNameById(core::CurrentSubjectId)};
  GroupStartStudentId = core::CurrentStudentId;
  const writing::WriterBox* active = writing::ActiveReportTextBox();
  // Read before RebuildEditor builds the boxes anew. Without an active box the group text starts
  // empty.
  writing::GroupText = active != nullptr ? writing::SelectedBoxText(*active) : std::string();
  writing::GroupSubjectId = core::CurrentSubjectId;
  writing::GroupWritingSubjectName = GroupWritingSaved.subjectName;
  writing::GroupAiRewrite = 0;
  if (Services().queueChangedParagraphs) Services().queueChangedParagraphs();
  // Set after the changed paragraphs are queued and before the rebuild, which has to see the new
  // mode.
  core::GroupWritingMode = 1;

  for (int gadget : {kReportCombo, kFormCombo, kEditAttendanceButton}) EnableGadget(gadget, false);
  SetToolbarButtonsEnabled(1);
  RebuildEditor();
}

// Ends the mode from the Exit button or the question on entry, and is also handed to
// DistributeGroupText. It restores the student, leaves only that one selected, then clears the
// mode before the editor is rebuilt.
void LeaveGroupWritingMode() {
  const GroupWritingStart& saved = GroupWritingSaved;
  core::CurrentStudentId = saved.studentId;
  core::CurrentStudentForename = saved.forename;
  core::CurrentStudentSurname = saved.surname;
  core::CurrentStudentKnownAs = saved.knownAs;
  core::CurrentStudentGender = saved.gender;
  RefreshGroupButtons(-1, 1);
  for (int i = 0; i < core::StudentArrayCount; ++i) {
    core::StudentRecord& s = core::StudentArray[Index(i)];
    s.selected = s.id == saved.studentId ? 1 : 0;
  }
  core::GroupWritingMode = 0;
  DrawStudentList();
  EnableGadget(kFormCombo, true);
  EnableGadget(kEditAttendanceButton, true);
  SetToolbarButtonsEnabled(0);
  // Unlike the other two gadgets, the report list stays disabled while the program is offline.
  EnableGadget(kReportCombo, core::OfflineMode.load() == 0);
  RebuildEditor();
}

// Takes 1 for the AI rewrite and 0 for the text as written. Setting it on each call keeps an
// earlier AI choice from carrying over to a plain add.
void AddGroupText(std::int32_t aiRewrite) {
  writing::GroupAiRewrite = aiRewrite;
  (void)writing::DistributeGroupText(LeaveGroupWritingMode, core::FillPendingUploadList);
}

void InstallGroupWritingHandlers() {
  SetMenuHandler(kMenuGroupWriting, EnterGroupWriting);
  // n is captured by value, since the loop is long over when a button is pressed.
  for (int n = 0; n < kGroupSlotCount; ++n) SetGadgetHandler(kFirstGroupSlotButton + n, [n] { ChooseGroup(n); });
  SetGadgetHandler(kGroupSelectAllButton, SelectAll);
  SetGadgetHandler(kGroupDeleteButton, DeleteGroup);
  SetGadgetHandler(kGroupAddButton, NewGroup);
  SetGadgetHandler(kGroupExitButton, LeaveGroupWritingMode);
  SetGadgetHandler(kGroupHelpButton, [] { core::OpenHelpTopic("Using_Tandemloom"); });
  SetGadgetHandler(kGroupAddUsingAiButton, AddUsingAi);
  SetGadgetHandler(kGroupAddStudentButton, [] { AddGroupText(0); });
}

}  // namespace mainwindow
