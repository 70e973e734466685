#pragma once
// Report files of the older desktop report programs ("legacy past reports"):
// finding them in the usual folders, reading one into its students and their
// subject texts, and laying a report out as the viewer's grid of character
// cells, with the selection and its copy as placeholders. Files are only
// read, never written; every read is bounds-checked.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// --- The files ---------------------------------------------------------------

struct LegacyStudentRecord {
  std::string displayName;  // field 3, a space, field 7
  std::string formName;     // field 14, trimmed
  std::int16_t subjectCount = 0;
  // The kept subjects, each as char 28, the subject's name, char 29, its text.
  std::string reportText;
};

// Why a file was not read to its end; the students read before stay.
enum class LegacyReadError {
  kNone = 0,
  kEncrypted = 1,
  kUnknownHeader = 2,
  kHeaderSize = 3,
  kHeaderMemory = 4,
  kStudentSize = 5,
  kStudentMemory = 6,
  kCannotOpen = 7,
};

struct LegacyReportsFile {
  std::vector<LegacyStudentRecord> students;
  // The distinct non-empty form names, in order of first appearance,
  // compared without regard to case (the first spelling kept).
  std::vector<std::string> formNames;
  LegacyReadError error = LegacyReadError::kNone;
};

// What one file may hold, sized to the largest real school (5,000 pupils)
// with room to spare: a file is one year's reports, so its records are at
// most four times that school's pupils, and their bytes at most 256 MiB
// (50 KiB of texts for each of 5,000 pupils). The records past either bound
// are not read: the file is refused as too big (kStudentSize) after the
// records within them.
struct LegacyReadLimits {
  std::size_t students = 20000;
  std::uint64_t recordBytes = std::uint64_t{256} << 20;
};

// Reads a past-reports file from the stream.
LegacyReportsFile ReadLegacyReports(std::istream& in, const LegacyReadLimits& limits = {});
// Reads the file at path; one that cannot be opened gives kCannotOpen.
LegacyReportsFile ReadLegacyReportsFile(const std::filesystem::path& path);

// The body of the "Cannot open past reports." warning for an error.
std::string LegacyReadErrorText(LegacyReadError error);

// Whether a file of this name and size is a past-reports file: extension
// "rp", "rf" or "er" in any case, not empty, not named "demo.*".
bool IsLegacyReportsFileName(std::string_view name, std::uintmax_t size);

// Adds to files the past-reports files of one folder (not deeper); nothing
// when it is not a folder.
void ListLegacyReportFilesInFolder(const std::filesystem::path& folder, std::vector<std::string>& files);
// The folder itself, and its sub-folders "past reports" and "admin".
void CollectLegacyPastReportsFiles(const std::filesystem::path& folder, std::vector<std::string>& files);

// What the file chooser shows for a path: the file's name without its
// extension; "reports" gets its modification time " (yyyy-mm-dd hh:ii)".
std::string LegacyFileChooserText(const std::string& path);

// --- The viewer's grid ---------------------------------------------------------

inline constexpr int kLegacyGridRows = 1001;  // rows 0 to 1000
inline constexpr int kLegacyGridColumns = 161;  // columns 0 to 160

struct PastReportCell {
  std::string text;  // one character (UTF-8), or empty
  std::uint8_t heading = 0;
  std::uint8_t colour = 0;  // 0 to 11: a marked word's colour code
  std::uint8_t highlight = 0;
  std::uint8_t selected = 0;
};

class PastReportGrid {
 public:
  PastReportGrid();

  // Lays text out in rows of columns cells (the report's codes applied,
  // characters wrapped, cut after row 1000); returns the rows used.
  int LayOut(std::string_view text, int columns);
  // Marks the cells from (startRow, startColumn) to (endRow, endColumn) in
  // reading order, either way round, as selected and every other unselected.
  void Select(int startColumn, int startRow, int endColumn, int endRow, int columns);
  // The selected cells as text: a line feed where a selected empty cell ends
  // a row, each marked word as its placeholder ("[He/She]" at a sentence
  // start), trailing line feeds removed.
  std::string SelectedText(int columns) const;
  // Empties the cells of a row from first to columns - 1.
  void ClearRowTail(int first, int row, int columns);

  const PastReportCell& At(int row, int column) const { return cells_[Index(row, column)]; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row) * kLegacyGridColumns + static_cast<std::size_t>(column);
  }
  std::vector<PastReportCell> cells_;
};

// The colour code the letter after char 27 gives; current when it names none.
int LegacyColourCode(char letter, int current);

}  // namespace exchange
