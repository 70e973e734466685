/*
 * Matches gadget events against a constant table of text fields and writes or clears the hint
 * labels. ShowFieldHints takes the event from CurrentEventType and CurrentEventGadget, looks the
 * field up with FindHint, gets the finished wording from FieldHintText and puts it in the label of
 * the row. No state is kept between calls: what a label shows now is read back from the gadget
 * itself. A new field needs a row in kFieldHints, and a new label must also go into kHintLabels,
 * or its text would stay after the focus has gone.
 */
#include "mainwindow/field_hints.h"

#include <array>

#include "core/program_values.h"
#include "core/terminology.h"
#include "core/unicode_text.h"
#include "kit/loop_handlers.h"
#include "mainwindow/ids.h"
#include "platform/event.h"
#include "platform/gadget.h"

namespace mainwindow {

using namespace ids;

namespace {

// Shared by the six millimetre margin rows, fields 464 to 469.
constexpr const char* kMarginMmHint = "Enter the size of the margin in mm.";
// The alert's hint names the program: its text is made when shown.
constexpr const char* kAlertHint = "";

// The size must match the number of rows. A missing row would leave an entry with field 0 and a
// null text, which FieldHintText would pass to std::string if gadget 0 were looked up.
constexpr std::array<FieldHint, 35> kFieldHints = {{
    {kHintTeacherName, kHintTeacherLabel, "Type the teachers name as it would be printed on the front of the report.",
     false},
    {kHintTeacherUsername, kHintTeacherLabel,
     "The username should be unique and at least 5 alphanumeric characters long.", false},
    {kHintTeacherPassword, kHintTeacherLabel,
     "Include at least 8 characters, use upper and lowercase letters and numbers.", false},
    {kHintTeacherPasswordAgain, kHintTeacherLabel, "Type the password in again to verify it.", false},
    {kHintTeacherForm, kHintTeacherLabel, "Choose the [form] the teacher will want to access most frequently.", true},
    {kHintTeacherAccess, kHintTeacherLabel,
     "Enter access rights (a list of [forms], empty for just the selected [form], * for all).", true},
    {kHintTeacherPastAccess, kHintTeacherLabel,
     "Enter past reports access rights (a list of [forms], empty for just the selected [form], * for all).", true},
    {kHintTeacherSubjects, kHintTeacherLabel, "Enter a list of subjects they teach (leave blank for all).", true},
    {kHintFormName, kHintFormLabel, "Type the [form] name as printed.  Tip: It's best to enter the last [forms] first.",
     true},
    {kHintFormCsvNames, kHintFormLabel,
     "Optional: Enter the name of the [form] as it appears in a csv file, usa a comma to separate variations.", true},
    {kHintLayoutName, kHintLayoutLabel, "Type the layout name (it is not normally displayed in reports).", false},
    {kHintSubjectName, kHintSubjectLabel, "Type the subject as it would be displayed in reports.", false},
    {kHintReportName, kHintReportLabel, "Type the report name.", false},
    {kHintStudentUpn, kHintStudentLabel, "Type the [student] UPN.", true},
    {kHintStudentForename, kHintStudentLabel, "Forename as printed on the front of the report.", false},
    {kHintStudentSurname, kHintStudentLabel, "Surname as printed on the front of the report.", false},
    {kHintStudentKnownAs, kHintStudentLabel, "Forename as printed within the report.", false},
    {kHintStudentEmail, kHintStudentLabel, "Parents e-mail address, use ';' for more than one.", false},
    {admin::ids::kSchoolNameField, kHintSchoolLabel, "Type the name of the school, you can use more than one line.",
     false},
    {admin::ids::kSchoolAddressField, kHintSchoolLabel, "Type the full school address.", false},
    {admin::ids::kSchoolTelephoneField, kHintSchoolLabel, "Type the school telephone number.", false},
    {admin::ids::kSchoolWebsiteField, kHintSchoolLabel, "Type the school internet website URL.", false},
    {admin::ids::kSchoolEmailField, kHintSchoolLabel, "Type the official e-mail contact for the school.", false},
    {admin::ids::kSchoolAlertField, kHintSchoolLabel, kAlertHint, false},
    {kHintFirstMarginMm, kHintPageLabel, kMarginMmHint, false},
    {kHintFirstMarginMm + 1, kHintPageLabel, kMarginMmHint, false},
    {kHintFirstMarginMm + 2, kHintPageLabel, kMarginMmHint, false},
    {kHintFirstMarginMm + 3, kHintPageLabel, kMarginMmHint, false},
    {kHintFirstMarginMm + 4, kHintPageLabel, kMarginMmHint, false},
    {kHintLastMarginMm, kHintPageLabel, kMarginMmHint, false},
    {kHintMarginPixels, kHintPageLabel, "Enter the size of the margin in pixels.", false},
    {kHintOddHeader, kHintPageLabel, "Type the header text, you can enter keywords in square brackets.", false},
    {kHintEvenHeader, kHintPageLabel, "Type the header text, you can enter keywords in square brackets.", false},
    {kHintOddFooter, kHintPageLabel, "Type the footer text, you can enter keywords in square brackets.", false},
    {kHintEvenFooter, kHintPageLabel, "Type the footer text, you can enter keywords in square brackets.", false},
}};

// Every label that a row of kFieldHints uses must be listed here, because ShowFieldHints clears by
// this list and not by the field that lost the focus.
constexpr std::array<int, 8> kHintLabels = {kHintTeacherLabel, kHintFormLabel,    kHintLayoutLabel,
                                            kHintSubjectLabel, kHintReportLabel,  kHintStudentLabel,
                                            kHintSchoolLabel,  kHintPageLabel};

// Linear search in which the first matching row wins, so a second row for the same field would
// never be used. The pointer stays valid for the whole run, since the table is static.
const FieldHint* FindHint(int field) {
  for (const FieldHint& hint : kFieldHints)
    if (hint.field == field) return &hint;
  return nullptr;
}

// CurrentEventType holds a plain integer, hence the cast of the enumerator before comparing.
bool EventIs(plat::GadgetEventType type) { return CurrentEventType == static_cast<std::int32_t>(type); }

}  // namespace

std::span<const FieldHint> FieldHints() { return kFieldHints; }

// Builds a new string on each call, so a changed program title shows up the next time.
std::string FieldHintText(int field) {
  const FieldHint* hint = FindHint(field);
  if (hint == nullptr) return {};
  // Tested before the table's text is used: the title is only known at run time and cannot be part
  // of a constexpr row.
  if (hint->field == admin::ids::kSchoolAlertField)
    return "The alert will be shown when a teachers starts " + core::ProgramTitle + ".";
  return hint->terminology ? core::ApplyTerminology(hint->text) : std::string(hint->text);
}

// Handles three event types and ignores the rest. A change event skips the test for an empty
// field, so the hint also appears while text is being typed.
void ShowFieldHints() {
  const bool change = EventIs(plat::GadgetEventType::kChange);
  if (change || EventIs(plat::GadgetEventType::kFocus)) {
    // The gadget must still exist before its text is read; the event may name one that is gone.
    const int field = CurrentEventGadget;
    if (!plat::IsGadget(field)) return;
    // Taking the focus of a field that holds text shows nothing; typing does.
    if (!change && !core::TrimBlanks(plat::GetGadgetText(field)).empty()) return;
    const FieldHint* hint = FindHint(field);
    if (hint == nullptr || !plat::IsGadget(hint->label)) return;
    // Goes through FieldHintText instead of using hint->text, so that terminology and the program
    // title are filled in.
    const std::string text = FieldHintText(field);
    // A change event can come with each key typed; comparing first avoids setting the same text
    // again.
    if (plat::GetGadgetText(hint->label) != text) plat::SetGadgetText(hint->label, text);
  } else if (EventIs(plat::GadgetEventType::kLostFocus)) {
    // The labels belong to different windows, so those whose window is not open are skipped.
    for (int label : kHintLabels)
      if (plat::IsGadget(label)) plat::SetGadgetText(label, "");
  }
}

}  // namespace mainwindow
