#pragma once
// The legacy past-reports viewer (window 55): the report files of an older
// program found in the usual folders or the one the user chose, one
// student's old report shown as a grid of character cells, and the copy of a
// selection with the marked names and pronouns turned into placeholders.
//
// Window thread only.

#include <string>
#include <vector>

#include "exchange/legacy_reports.h"

namespace exchange {

// The files found, as full paths (the file chooser's item data indexes it).
inline std::vector<std::string> LegacyReportFileList;
// The students of the chosen file and its form names.
inline LegacyReportsFile LegacyStudentList;
// The report text of the student shown; empty when none.
inline std::string LegacyReportText;

// Builds window 55 on first use (and finds the files), later only gives it
// the owner and redraws; shows it.
void OpenLegacyPastReportsWindow(int owner);

// Finds the files in PastReportsFolder, or in the usual folders when it is
// empty; shows the first file's students; warns when none was found.
void FindLegacyPastReports();
// Reads the file chosen in the file chooser into LegacyStudentList and fills
// the form filter and the student chooser; names a read error in a warning.
void ReadLegacyPastReportsFile();
// Fills the student chooser through the two filters; the first listed
// student's report becomes LegacyReportText.
void FillLegacyStudentChooser();
// Lays LegacyReportText out again when it or the column count changed,
// scrolls to the top and redraws.
void DrawLegacyPastReport();

// Canvas input: 0 redraws, 1 starts a selection at (x, y), 2 moves its end
// there, 3 ends selecting.
void DrawPastReportCells(int mode, double x, double y);
// Puts the selection on the clipboard, resolved for the current student.
void CopyLegacyReportSelection();

// The grid as laid out last (for the tests).
const PastReportGrid& LegacyViewerGrid();

}  // namespace exchange
