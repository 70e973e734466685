#pragma once
// Lookups over the school's record lists that every window uses: names,
// e-mail addresses and images by id, visibility tests of forms, layouts and
// report periods, counters, document state texts, the season of the month,
// and the items of the subject, school-year and season combo boxes.
//
// Every lookup walks its list from the first record and takes the first
// record whose field equals the argument. Unless a lookup says it leaves the
// list at the record found, the list's current element is the same after the
// call as before it. A name beginning with "!" marks a hidden form, layout or
// report period; "- - -" is the text for none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_text.h"

namespace core {

inline constexpr std::string_view NoneText = "- - -";
inline constexpr std::string_view DeletedStudentName = "*DELETED*";

// --- teachers (UserList) -------------------------------------------------------

// The login of the user; "- - -" when absent.
std::string UsernameById(std::int32_t userId);
// The full name; with loginFallback and a full name that is empty or only
// blanks, the login. Empty when absent.
std::string UserFullNameById(std::int32_t userId, bool loginFallback);
// The full name, or the e-mail, of the first user whose login equals the
// given one, both compared in lower case; defaultText when none does.
std::string UserFullNameByLogin(std::string_view login, std::string_view defaultText);
std::string UserEmailByLogin(std::string_view login, std::string_view defaultText);
// The user's image id; 0 when absent or for the id 0 (then without walking).
// Leaves UserList at the record found (the last one when none matched).
std::int32_t UserImageIdById(std::int32_t userId);

// --- students (StudentList) ----------------------------------------------------

// Known-as name, one blank and surname; "*DELETED*" when absent.
std::string StudentNameById(std::int32_t studentId);
// Students not deleted of the form; with 0, those not deleted of any form.
std::int32_t CountActiveStudents(std::int32_t formId);

// --- forms, years, layouts, report periods ------------------------------------

// The form's name without a leading "!"; "- - -" when absent.
std::string FormNameById(std::int32_t formId);
// The form's image id; 0 when absent or for the id 0.
std::int32_t FormImageIdById(std::int32_t formId);
// The name of the form's school year; "- - -" when the form or its year is absent.
std::string FormYearNameById(std::int32_t formId);
// True when no form has the id or its name begins with "!".
bool IsFormMissingOrHidden(std::int32_t formId);
// The school year's name; "- - -" when absent.
std::string YearNameById(std::int32_t yearId);
// The layout's name without a leading "!"; "- - -" when absent.
std::string LayoutNameById(std::int32_t layoutId);
bool IsLayoutMissingOrHidden(std::int32_t layoutId);
// The period's name as stored (a leading "!" stays); "- - -" when absent.
std::string ReportNameById(std::int32_t reportId);
bool IsReportMissingOrHidden(std::int32_t reportId);
// The period's season (its layout_id: which of a form's layouts it takes); 0 when absent.
std::int32_t ReportSeasonById(std::int32_t reportId);
// Report periods whose name does not begin with "!".
std::int32_t CountVisibleReports();

// --- subjects (SubjectList) ----------------------------------------------------

// The subject's name, with "* " before it for the school's own subjects
// (id 0 or above); "- - -" when absent.
std::string SubjectNameById(std::int32_t subjectId);
// The same, never with "* " when plain is set. Leaves SubjectList at the
// record found (the last one when none matched).
std::string SubjectNameByIdMarkOptional(std::int32_t subjectId, bool plain);
// The subject's statement bank (possibly empty); "- - -" when absent.
// Leaves SubjectList at the record found.
std::string SubjectBankById(std::int32_t subjectId);
// The subject's place in the layout being built (layoutOrder); 0 when absent.
std::int32_t SubjectNumberById(std::int32_t subjectId);

// --- texts without a list ------------------------------------------------------

// 0 "Not started", 1 "Empty", 2 "Started", 3 "Finished", else "- - -".
std::string DocumentStateText(std::int32_t state);
// The season of a month (1 to 12): January to April 1 (Spring), May to
// July 0 (Summer), August to December 2 (Winter).
std::int32_t SeasonOfMonth(int month);
// The season of today's month (of now's month).
std::int32_t SeasonOfCurrentMonth();
std::int32_t SeasonOfCurrentMonth(DateValue now);

// --- items of the combo boxes of the edit windows --------------------------------
//
// The window kit empties a combo box, adds these items in order and selects
// the one at `selected`. A combo box refreshed as one of a group whose value
// is chosen in another gadget (the target gadget is neither -1 nor itself)
// keeps its choice: the caller then passes keepChoice, and the value it has
// selected now as selectedData (none when nothing is selected).

struct ComboItem {
  std::string text;
  std::int32_t data = 0;
};

struct ComboFill {
  std::vector<ComboItem> items;
  std::size_t selected = 0;   // index into items
  std::int32_t chosen = 0;    // the value that was to be selected
};

// Subjects: with an empty SubjectList only "- - -" (0). Otherwise "- - -"
// first when withNone, then every subject whose name does not begin with "!"
// in list order, "* " before the school's own subjects, the id as data. The
// subject to select is subjectId (0 with keepChoice), else the selected
// entry's data; still 0 without withNone, the first subject listed. The bank
// field beside the subject combo of a layout section window shows
// SubjectBankById of `chosen`.
ComboFill BuildSubjectComboItems(std::int32_t subjectId, bool keepChoice,
                                 std::optional<std::int32_t> selectedData, bool withNone);

// The school years of YearGroupList, the year id as data; with
// withFormSetting (the student window's combo) first "Use [form] setting" with
// the terminology applied and data -3. The year to select is yearId (unless
// keepChoice); when that is -4 or less, the selected entry's data, or -3 when
// none is selected.
ComboFill BuildYearComboItems(std::int32_t yearId, bool keepChoice,
                              std::optional<std::int32_t> selectedData, bool withFormSetting);

// "Summer", "Spring", "Winter" with data 0, 1, 2. The season to select is
// season (unless keepChoice); when that is -1 or less, the selected entry's
// data, or 0 when none is selected.
ComboFill BuildSeasonComboItems(std::int32_t season, bool keepChoice,
                                std::optional<std::int32_t> selectedData);

}  // namespace core
