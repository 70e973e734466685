#pragma once
// Gadget numbers that the core services use. Numbers are unique across the
// program; the windows that own these gadgets are built by the subsystems
// named beside them.

namespace core::ids {

// Main window (main window and event loop).
inline constexpr int kReportCombo = 10;          // report periods
inline constexpr int kFormCombo = 12;            // form filter of the student list
inline constexpr int kStudentListScrollBar = 17;

// School Details window (administration).
inline constexpr int kSchoolDetailsReportCombo = 286;

// Student Manager window (administration).
inline constexpr int kStudentManagerContainer = 830;
inline constexpr int kStudentManagerStudentScrollBar = 832;
inline constexpr int kStudentManagerSubjectScrollBar = 833;

// Subject combos of the layout section windows and the bank fields beside them.
inline constexpr int kSectionSubjectCombo1 = 646;
inline constexpr int kSectionBankField1 = 647;
inline constexpr int kSectionSubjectCombo2 = 663;
inline constexpr int kSectionBankField2 = 664;
inline constexpr int kSectionSubjectCombo3 = 678;
inline constexpr int kSectionBankField3 = 679;

// Student window (administration): its year combo offers "Use [form] setting".
inline constexpr int kStudentYearCombo = 788;

}  // namespace core::ids
