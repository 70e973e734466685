#pragma once
// The events of the student wizard (window 39): rows chosen and corrected in
// the fields under the list, the pronoun guessed from the forename list,
// rows added and deleted, names pasted from the clipboard or read from a
// text file, the CSV and CTF imports, Ok that sends every row to the report
// server, and Cancel.
//
// Ok matches a row to a stored student by its UPN, trimmed and in upper case
// on both sides: a match is a change of that student, keeping what the row
// leaves empty (and the student's own layout and year, which the wizard has
// no cells for); any other row with a form and pronouns adds a student. A
// UPN added once in a run is not sent again in that run.
//
// Window thread only.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/records.h"
#include "roster/student_wizard.h"

namespace roster {

// A UPN as rows and students are matched by (core::UpnKey): white space of
// every kind trimmed, in upper case.
std::string WizardUpnKey(std::string_view upn);

// What Ok does with one row.
enum class WizardRowOutcome {
  kUpdate,       // changes the stored student with the row's UPN
  kAdd,          // adds a new student
  kNoUpn,        // stays: no UPN, and rows without one were not allowed
  kIncomplete,   // stays: a new student without a form or pronouns
  kRepeatedUpn,  // stays: a student with this UPN was added or updated earlier in the run
};
struct WizardRowPlan {
  WizardRowOutcome outcome = WizardRowOutcome::kIncomplete;
  core::StudentRecord student;  // the values sent (id of the stored student for kUpdate)
};

// The plan for a row's cells against StudentList and FormList: rowsWithoutUpn
// when the user let rows without UPN through in this run, upnsAdded the UPN
// keys of the students added or updated earlier in the run.
WizardRowPlan PlanWizardRow(const WizardRow& cells, bool rowsWithoutUpn, const std::set<std::string>& upnsAdded);

// Sets the handlers of window 39's gadgets and its size.
void ConnectStudentWizard();

}  // namespace roster
