/*
 * Answers questions about records by searching the program-wide lists for an id or a login and
 * returning a copied text or a number, with a fallback value when nothing matches. Nearly all
 * searches go through FindKeep and leave the list's current element alone. UserImageIdById,
 * SubjectNameByIdMarkOptional and SubjectBankById use FindLeaveAtHit instead, so calling them
 * moves the current element that other code may depend on. The combo box builders at the end
 * settle which value is chosen, fill the entries, and then look up the position of that value
 * among them.
 */
#include "core/record_lookups.h"

#include <algorithm>

#include "core/builtin_tables.h"
#include "core/records.h"
#include "core/terminology.h"
#include "core/unicode_text.h"

namespace core {

namespace {

// T has to be named at each call, since it cannot be deduced from the id. The id is captured by
// value, so the predicate may outlive the call.
template <class T>
auto HasId(std::int32_t id) {
  return [id](const T& record) { return record.id == id; };
}

// Drops one leading character at most. It relies on IsHiddenName being false for an empty name,
// because substr(1) would throw on one.
std::string WithoutHiddenMark(std::string_view name) {
  return std::string(IsHiddenName(name) ? name.substr(1) : name);
}

// The pointer refers into YearGroupList itself; it is null when no year has the id.
const YearGroupRecord* FindYear(std::int32_t yearId) {
  const auto it = std::find_if(YearGroupList.begin(), YearGroupList.end(),
                               [yearId](const YearGroupRecord& y) { return y.id == yearId; });
  return it == YearGroupList.end() ? nullptr : &*it;
}

// The star goes to ids of 0 and above: id 5 "Art" gives "* Art", while id -2 "Art" stays "Art".
std::string MarkedSubjectName(const SubjectRecord& subject, bool plain) {
  if (plain || subject.id < 0) return subject.name;
  return "* " + subject.name;
}

// Both logins are lowered, so letter case does not count; of several matches the first in list
// order wins.
const UserRecord* FindUserByLogin(std::string_view login) {
  const std::string wanted = ToLowerText(login);
  return UserList.FindKeep([&](const UserRecord& u) { return ToLowerText(u.login) == wanted; });
}

// The index of the entry whose data equals value; the first entry when none does.
std::size_t IndexOfData(const std::vector<ComboItem>& items, std::int32_t value) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].data == value) return i;
  }
  // Empty items end here too, so a result of 0 does not prove that an entry exists or that the
  // value was found.
  return 0;
}

}  // namespace

// --- teachers ---------------------------------------------------------------------

std::string UsernameById(std::int32_t userId) {
  const UserRecord* user = UserList.FindKeep(HasId<UserRecord>(userId));
  return user ? user->login : std::string(NoneText);
}

std::string UserFullNameById(std::int32_t userId, bool loginFallback) {
  const UserRecord* user = UserList.FindKeep(HasId<UserRecord>(userId));
  if (!user) return {};
  // The login replaces only a blank full name of an existing user; an unknown id gives an empty
  // text even with loginFallback.
  if (loginFallback && TrimBlanks(user->fullname).empty()) return user->login;
  return user->fullname;
}

std::string UserFullNameByLogin(std::string_view login, std::string_view defaultText) {
  const UserRecord* user = FindUserByLogin(login);
  // The default stands in for a missing user only; a user found with an empty full name gives the
  // empty text.
  return user ? user->fullname : std::string(defaultText);
}

std::string UserEmailByLogin(std::string_view login, std::string_view defaultText) {
  const UserRecord* user = FindUserByLogin(login);
  return user ? user->email : std::string(defaultText);
}

std::int32_t UserImageIdById(std::int32_t userId) {
  // Returning before the search keeps the current user in place for id 0. Any other id moves it,
  // to the match or, on a miss, to the last user.
  if (userId == 0) return 0;
  const UserRecord* user = UserList.FindLeaveAtHit(HasId<UserRecord>(userId));
  return user ? user->image_id : 0;
}

// --- students ---------------------------------------------------------------------

std::string StudentNameById(std::int32_t studentId) {
  const StudentRecord* student = StudentList.FindKeep(HasId<StudentRecord>(studentId));
  if (!student) return std::string(DeletedStudentName);
  return student->knownas + " " + student->surname;
}

std::int32_t CountActiveStudents(std::int32_t formId) {
  std::int32_t count = 0;
  for (const StudentRecord& s : StudentList) {
    if (s.deleted_id != 0) continue;
    // Form 0 asks for pupils in any form. With undeleted pupils in forms 3, 3, 0 and 7, formId 0
    // counts 3 and formId 3 counts 2.
    if (formId == 0 ? s.form_id != 0 : s.form_id == formId) ++count;
  }
  return count;
}

// --- forms, years, layouts, report periods ----------------------------------------

std::string FormNameById(std::int32_t formId) {
  const FormRecord* form = FormList.FindKeep(HasId<FormRecord>(formId));
  return form ? WithoutHiddenMark(form->name) : std::string(NoneText);
}

std::int32_t FormImageIdById(std::int32_t formId) {
  if (formId == 0) return 0;
  const FormRecord* form = FormList.FindKeep(HasId<FormRecord>(formId));
  return form ? form->image_id : 0;
}

// Goes from form to year in two searches; a miss in either gives NoneText.
std::string FormYearNameById(std::int32_t formId) {
  const FormRecord* form = FormList.FindKeep(HasId<FormRecord>(formId));
  if (!form) return std::string(NoneText);
  const YearGroupRecord* year = FindYear(form->year);
  return year ? std::string(year->name) : std::string(NoneText);
}

bool IsFormMissingOrHidden(std::int32_t formId) {
  const FormRecord* form = FormList.FindKeep(HasId<FormRecord>(formId));
  return !form || IsHiddenName(form->name);
}

std::string YearNameById(std::int32_t yearId) {
  const YearGroupRecord* year = FindYear(yearId);
  return year ? std::string(year->name) : std::string(NoneText);
}

std::string LayoutNameById(std::int32_t layoutId) {
  const LayoutRecord* layout = LayoutList.FindKeep(HasId<LayoutRecord>(layoutId));
  return layout ? WithoutHiddenMark(layout->name) : std::string(NoneText);
}

bool IsLayoutMissingOrHidden(std::int32_t layoutId) {
  const LayoutRecord* layout = LayoutList.FindKeep(HasId<LayoutRecord>(layoutId));
  return !layout || IsHiddenName(layout->name);
}

std::string ReportNameById(std::int32_t reportId) {
  const ReportRecord* report = ReportList.FindKeep(HasId<ReportRecord>(reportId));
  // Unlike form and layout names, a report's name is returned with its hidden mark still on.
  return report ? report->name : std::string(NoneText);
}

std::int32_t ReportSeasonById(std::int32_t reportId) {
  const ReportRecord* report = ReportList.FindKeep(HasId<ReportRecord>(reportId));
  // The season is read from layout_id; 0 is also the answer for an unknown report.
  return report ? report->layout_id : 0;
}

bool IsReportMissingOrHidden(std::int32_t reportId) {
  const ReportRecord* report = ReportList.FindKeep(HasId<ReportRecord>(reportId));
  return !report || IsHiddenName(report->name);
}

std::int32_t CountVisibleReports() {
  return static_cast<std::int32_t>(std::count_if(
      ReportList.begin(), ReportList.end(), [](const ReportRecord& r) { return !IsHiddenName(r.name); }));
}

// --- subjects ---------------------------------------------------------------------

std::string SubjectNameById(std::int32_t subjectId) {
  const SubjectRecord* subject = SubjectList.FindKeep(HasId<SubjectRecord>(subjectId));
  return subject ? MarkedSubjectName(*subject, false) : std::string(NoneText);
}

std::string SubjectNameByIdMarkOptional(std::int32_t subjectId, bool plain) {
  // On a miss the last subject becomes current, not the one that was current before.
  const SubjectRecord* subject = SubjectList.FindLeaveAtHit(HasId<SubjectRecord>(subjectId));
  return subject ? MarkedSubjectName(*subject, plain) : std::string(NoneText);
}

std::string SubjectBankById(std::int32_t subjectId) {
  const SubjectRecord* subject = SubjectList.FindLeaveAtHit(HasId<SubjectRecord>(subjectId));
  return subject ? subject->bank : std::string(NoneText);
}

std::int32_t SubjectNumberById(std::int32_t subjectId) {
  const SubjectRecord* subject = SubjectList.FindKeep(HasId<SubjectRecord>(subjectId));
  return subject ? subject->layoutOrder : 0;
}

// --- texts without a list ---------------------------------------------------------

std::string DocumentStateText(std::int32_t state) {
  switch (state) {
    case 0: return "Not started";
    case 1: return "Empty";
    case 2: return "Started";
    case 3: return "Finished";
    default: return std::string(NoneText);
  }
}

// The tests run upwards, so 1 to 4 is spring, 5 to 7 summer and 8 to 12 winter. The range is not
// checked: 0 gives spring and 13 winter.
std::int32_t SeasonOfMonth(int month) {
  if (month <= 4) return SeasonSpring;
  if (month <= 7) return SeasonSummer;
  return SeasonWinter;
}

std::int32_t SeasonOfCurrentMonth() { return SeasonOfCurrentMonth(NowDateValue()); }

std::int32_t SeasonOfCurrentMonth(DateValue now) { return SeasonOfMonth(SplitDate(now).month); }

// --- combo box items --------------------------------------------------------------

ComboFill BuildSubjectComboItems(std::int32_t subjectId, bool keepChoice,
                                 std::optional<std::int32_t> selectedData, bool withNone) {
  ComboFill fill;
  std::int32_t chosen = keepChoice ? 0 : subjectId;
  // 0 means no choice yet, so a subjectId of 0 falls back to selectedData just as keepChoice does.
  if (chosen == 0) chosen = selectedData.value_or(0);
  // Without subjects the none entry is added even when withNone is false, so the box is not left
  // empty.
  if (SubjectList.empty()) {
    fill.items.push_back({std::string(NoneText), 0});
    fill.chosen = chosen;
    return fill;
  }
  if (withNone) fill.items.push_back({std::string(NoneText), 0});
  for (const SubjectRecord& subject : SubjectList) {
    if (IsHiddenName(subject.name)) continue;
    fill.items.push_back({MarkedSubjectName(subject, false), subject.id});
    // Without a none entry, the first visible subject becomes the choice. With one, chosen stays 0
    // and matches that entry's data.
    if (chosen == 0 && !withNone) chosen = subject.id;
  }
  fill.chosen = chosen;
  // A hidden or removed subject has no entry: selected is then 0 while fill.chosen still holds its
  // id.
  fill.selected = IndexOfData(fill.items, chosen);
  return fill;
}

ComboFill BuildYearComboItems(std::int32_t yearId, bool keepChoice,
                              std::optional<std::int32_t> selectedData, bool withFormSetting) {
  constexpr std::int32_t kUseFormSetting = -3;
  ComboFill fill;
  // -3 is a real choice here, so "no choice" has to lie below it, at -4 or less.
  std::int32_t chosen = keepChoice ? -4 : yearId;
  if (chosen <= -4) chosen = selectedData.value_or(kUseFormSetting);
  if (withFormSetting) fill.items.push_back({ApplyTerminology("Use [form] setting"), kUseFormSetting});
  for (const YearGroupRecord& year : YearGroupList) fill.items.push_back({std::string(year.name), year.id});
  fill.chosen = chosen;
  fill.selected = IndexOfData(fill.items, chosen);
  return fill;
}

ComboFill BuildSeasonComboItems(std::int32_t season, bool keepChoice,
                                std::optional<std::int32_t> selectedData) {
  ComboFill fill;
  // Season 0 is a valid entry, so -1 marks "no choice". Data equals position: season 2 selects
  // entry 2 if the list reaches that far, otherwise entry 0.
  std::int32_t chosen = keepChoice ? -1 : season;
  if (chosen <= -1) chosen = selectedData.value_or(0);
  for (std::size_t i = 0; i < SeasonList.size(); ++i) {
    fill.items.push_back({std::string(SeasonList[i]), static_cast<std::int32_t>(i)});
  }
  fill.chosen = chosen;
  fill.selected = IndexOfData(fill.items, chosen);
  return fill;
}

}  // namespace core
