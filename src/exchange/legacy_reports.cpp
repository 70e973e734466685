/*
 * Reads a binary past-reports file into student records, and lays a report text out on a fixed
 * grid of cells that can be selected and copied. The two halves meet in the text's control bytes:
 * the reader puts byte 28 before each subject name and byte 29 before its report, and the layout
 * turns them into heading rows and gaps. Colour marks pass from the layout into the cells, where
 * copying turns them into placeholders such as "[he/she]". The grid must be laid out before a
 * selection means anything, and layout, selection and copying need the same column count. Read
 * failures are returned as an error value beside the students read so far.
 */
#include "exchange/legacy_reports.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <new>
#include <system_error>

#include <sys/stat.h>

#include "core/text_util.h"

namespace exchange {
namespace {

// Upper bounds on what a file may state about itself. They are tested before a size is used, so a
// damaged student size cannot ask for a buffer of more than 999999 bytes.
constexpr std::int32_t kLargestHeader = 49999;
constexpr std::int32_t kLargestStudent = 999999;
constexpr int kMostSubjects = 71;

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 sequences pass through
// unaltered.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::string TrimmedBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Least significant byte first: 10 27 00 00 (hex) gives 10000. On a short read the value is left
// as it was.
bool ReadInt32(std::istream& in, std::int32_t& value) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  // Widening to unsigned before the shift keeps a top byte of 0x80 or more from being shifted into
  // the sign bit of an int.
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                    static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

// Walks the fields of one student record; past its end every field reads as
// empty or zero, as the record's missing tail does.
class RecordFields {
 public:
  explicit RecordFields(std::string_view bytes) : bytes_(bytes) {}
  std::string Text() {
    // A text ends at its zero byte or, without one, at the record's end. From "Ann\0Lee" the calls
    // give "Ann", "Lee" and then empty texts, since the position never passes the size.
    const std::size_t end = std::min(bytes_.find('\0', at_), bytes_.size());
    std::string text(at_ < end ? bytes_.substr(at_, end - at_) : std::string_view());
    at_ = std::min(end + 1, bytes_.size());
    return text;
  }
  void Skip(std::size_t count) { at_ = std::min(at_ + count, bytes_.size()); }
  void SkipTexts(int count) {
    for (int i = 0; i < count; ++i) Text();
  }
  std::int16_t Int16() {
    // Low byte first; a byte beyond the record's end counts as zero.
    std::uint16_t value = 0;
    if (at_ < bytes_.size()) value = static_cast<unsigned char>(bytes_[at_]);
    if (at_ + 1 < bytes_.size()) value |= static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[at_ + 1]) << 8);
    Skip(2);
    return static_cast<std::int16_t>(value);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The start must be given in lower case, as only the text is lowered.
bool StartsWithNoCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && LowerAscii(text.substr(0, start.size())) == start;
}

// The fields carry no tags, only their position tells them apart. An unused field must therefore
// still be read or skipped with its exact kind and width, or everything after it shifts. The
// numbers at the line ends count the fields.
LegacyStudentRecord ReadStudentRecord(std::string_view bytes) {
  RecordFields fields(bytes);
  LegacyStudentRecord record;
  fields.Text();          // 1
  fields.Text();          // 2
  std::string first = fields.Text();  // 3
  fields.SkipTexts(3);    // 4, 5, 6
  record.displayName = first + " " + fields.Text();  // 7
  fields.Skip(4);         // 8
  fields.Text();          // 9
  fields.Skip(4);         // 10
  fields.Text();          // 11
  fields.Skip(4);         // 12
  fields.Skip(1);         // 13
  record.formName = TrimmedBlanks(fields.Text());  // 14
  fields.SkipTexts(4);    // 15 to 18
  fields.Skip(7);         // 19
  fields.SkipTexts(5);    // 20 to 24
  fields.Skip(1);         // 25
  // A signed count: zero or a negative value reads no subjects, and a large one stops at
  // kMostSubjects.
  const std::int16_t entries = fields.Int16();  // 26
  for (int read = 0; read < entries && read < kMostSubjects; ++read) {
    fields.Text();
    const std::string name = fields.Text();
    fields.Skip(1);
    std::string text = fields.Text();
    // Tested only after all four parts of the entry are consumed, so that the next entry starts at
    // the right byte.
    if (name.empty()) continue;
    // Drops a leading "grades:" line up to and including its carriage return: "Grades: B\rWorks
    // well" leaves "Works well". Without a carriage return the text stays whole.
    if (StartsWithNoCase(text, "grades:")) {
      const std::size_t cr = text.find('\r');
      if (cr != std::string::npos) text.erase(0, cr + 1);
    }
    if (core::IsBlankText(text)) continue;
    record.reportText += '\x1c';
    record.reportText += name;
    record.reportText += '\x1d';
    record.reportText += text;
    ++record.subjectCount;
  }
  return record;
}

// Keeps the first spelling met, in order of appearance: "7A" followed by "7a" leaves only "7A".
void AddFormName(std::vector<std::string>& names, const std::string& name) {
  if (name.empty()) return;
  const std::string lower = LowerAscii(name);
  for (const std::string& known : names)
    if (LowerAscii(known) == lower) return;
  names.push_back(name);
}

}  // namespace

// The layout is "er" and a digit, the student count, the header size, the header itself, then a
// size and a record for each student. A count of zero or less gives no students and no error.
LegacyReportsFile ReadLegacyReports(std::istream& in, const LegacyReadLimits& limits) {
  LegacyReportsFile file;
  char mark[3];
  if (!in.read(mark, 3) || mark[0] != 'e' || mark[1] != 'r' || (mark[2] != '0' && mark[2] != '1')) {
    file.error = LegacyReadError::kUnknownHeader;
    return file;
  }
  if (mark[2] == '1') {
    file.error = LegacyReadError::kEncrypted;
    return file;
  }
  std::int32_t count = 0;
  std::int32_t headerSize = 0;
  // Reaching the file's end inside ignore does not make the stream test false, so a cut header
  // shows only in gcount.
  if (!ReadInt32(in, count) || !ReadInt32(in, headerSize) || headerSize < 1 || headerSize > kLargestHeader ||
      !in.ignore(headerSize) || in.gcount() != headerSize) {
    file.error = LegacyReadError::kHeaderSize;
    return file;
  }
  std::string buffer;
  std::uint64_t recordBytes = 0;
  for (std::int32_t number = 1; number <= count; ++number) {
    std::int32_t size = 0;
    // The order matters: the size is looked at only once it was read, and is known to be positive
    // before the cast to unsigned. With 900 bytes already counted and a limit of 1000, a record of
    // 200 ends the reading before its bytes are touched.
    if (file.students.size() >= limits.students || !ReadInt32(in, size) || size < 1 || size > kLargestStudent ||
        recordBytes + static_cast<std::uint64_t>(size) > limits.recordBytes) {
      file.error = LegacyReadError::kStudentSize;
      break;
    }
    recordBytes += static_cast<std::uint64_t>(size);
    try {
      buffer.assign(static_cast<std::size_t>(size), '\0');
    } catch (const std::bad_alloc&) {
      file.error = LegacyReadError::kStudentMemory;
      break;
    }
    // A record cut short by the file's end reads its missing fields as empty.
    in.read(buffer.data(), size);
    // If 300 of 500 bytes arrive, the student is still added from those 300, and the error is set
    // afterwards.
    const bool cut = in.gcount() < size;
    buffer.resize(static_cast<std::size_t>(in.gcount()));
    file.students.push_back(ReadStudentRecord(buffer));
    AddFormName(file.formNames, file.students.back().formName);
    if (cut) {
      file.error = LegacyReadError::kStudentSize;
      break;
    }
  }
  return file;
}

LegacyReportsFile ReadLegacyReportsFile(const std::filesystem::path& path) {
  // Binary mode, because the sizes in the file count raw bytes and a line-end translation would
  // shift them.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LegacyReportsFile file;
    file.error = LegacyReadError::kCannotOpen;
    return file;
  }
  return ReadLegacyReports(in);
}

std::string LegacyReadErrorText(LegacyReadError error) {
  switch (error) {
    case LegacyReadError::kEncrypted: return "Unable to read encrypted files.";
    case LegacyReadError::kUnknownHeader: return "Unknown file header, not a reports file.";
    case LegacyReadError::kHeaderSize: return "Header missing or too big to read.";
    case LegacyReadError::kHeaderMemory: return "Unable to allocate header memory.";
    case LegacyReadError::kStudentSize: return "Student data missing or too big to read.";
    case LegacyReadError::kStudentMemory: return "Unable to allocate student memory.";
    case LegacyReadError::kCannotOpen: return "The file cannot be opened for reading.";
    default: return "Unknown error!";
  }
}

// Judges by name and size alone. "demo.rp" is refused but "demo1.rp" accepted, and only the part
// after the last dot counts, in either case.
bool IsLegacyReportsFileName(std::string_view name, std::uintmax_t size) {
  if (size == 0) return false;
  const std::string lower = LowerAscii(name);
  if (lower.compare(0, 5, "demo.") == 0) return false;
  const std::size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string_view extension = std::string_view(lower).substr(dot + 1);
  return extension == "rp" || extension == "rf" || extension == "er";
}

// Appends to the list without clearing it and does not enter subfolders. A folder that does not
// exist adds nothing.
void ListLegacyReportFilesInFolder(const std::filesystem::path& folder, std::vector<std::string>& files) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    // Kept apart from the loop's error, so one unreadable entry is passed over while the listing
    // goes on.
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::uintmax_t size = it->file_size(entryError);
    if (entryError) continue;
    if (IsLegacyReportsFileName(it->path().filename().string(), size)) files.push_back(it->path().string());
  }
}

void CollectLegacyPastReportsFiles(const std::filesystem::path& folder, std::vector<std::string>& files) {
  ListLegacyReportFilesInFolder(folder, files);
  ListLegacyReportFilesInFolder(folder / "past reports", files);
  ListLegacyReportFilesInFolder(folder / "admin", files);
}

// Files named "reports" in different folders would look alike in a list, so their local
// modification time is appended. If it cannot be had, the bare name is returned.
std::string LegacyFileChooserText(const std::string& path) {
  const std::filesystem::path file(path);
  std::string text = file.stem().string();
  if (LowerAscii(text) != "reports") return text;
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return text;
  const std::time_t seconds = status.st_mtime;
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
  return text + " (" + stamp + ")";
}

// --- The grid ----------------------------------------------------------------

int LegacyColourCode(char letter, int current) {
  // The result is an index into the placeholders of SelectedText: 'N' gives 2, "[surname]". Zero
  // returns to plain text, and an unknown letter leaves the colour unchanged.
  switch (letter) {
    case 'M': case 'E': case 'L': case 'O': case 'P': case 'Q': case 'V': return 0;
    case 'A': case 'C': return 1;
    case 'N': return 2;
    case 'F': return 3;
    case 'G': return 4;
    case 'H': return 5;
    case 'I': return 6;
    case 'J': return 7;
    case 'K': return 8;
    case 'T': return 9;
    case 'U': return 10;
    case 'B': case 'D': return 11;
    default: return current;
  }
}

PastReportGrid::PastReportGrid() : cells_(static_cast<std::size_t>(kLegacyGridRows) * kLegacyGridColumns) {}

// Empties the cells from first up to, but not including, columns.
void PastReportGrid::ClearRowTail(int first, int row, int columns) {
  if (row < 0 || row >= kLegacyGridRows) return;
  for (int column = std::max(first, 0); column < std::min(columns, kLegacyGridColumns); ++column)
    cells_[Index(row, column)] = PastReportCell{};
}

// Returns the number of rows used, at least 1 even for empty text. "\x1cArt\x1dGood" puts the
// heading in row 0, leaves row 1 empty and writes "Good" in row 2, so 3 is returned; a further
// subject's heading would go to row 4.
int PastReportGrid::LayOut(std::string_view text, int columns) {
  columns = std::clamp(columns, 1, kLegacyGridColumns);
  int row = 0;
  int column = 0;
  std::uint8_t heading = 0;
  std::uint8_t colour = 0;
  std::uint8_t highlight = 0;
  const auto endRow = [&] {
    ClearRowTail(column, row, columns);
    ++row;
    column = 0;
  };
  const auto leaveEmptyRow = [&] {
    ClearRowTail(0, row, columns);
    ++row;
  };
  std::size_t at = 0;
  while (at < text.size() && row < kLegacyGridRows) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // One cell holds one character: a UTF-8 sequence stays whole.
    std::size_t length = 1;
    // The lead byte tells the length; a sequence cut off by the text's end takes what is left.
    if (c >= 0xC0) {
      length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
      length = std::min(length, text.size() - at);
    }
    switch (c) {
      case 28:
        // The first heading sits at the very top; later ones end the current row and leave an
        // empty one.
        if (row != 0) {
          endRow();
          if (row < kLegacyGridRows) leaveEmptyRow();
        }
        heading = 1;
        colour = 0;
        highlight = 0;
        column = 0;
        break;
      case 29:
        heading = 0;
        colour = 0;
        highlight = 0;
        endRow();
        if (row < kLegacyGridRows) leaveEmptyRow();
        column = 0;
        break;
      case 13: endRow(); break;
      case 27:
        if (at + 1 < text.size()) colour = static_cast<std::uint8_t>(LegacyColourCode(text[at + 1], colour));
        // Steps over the colour letter too, which would otherwise appear as text.
        length = 2;
        break;
      case 20: highlight = 1; break;
      case 26: highlight = 0; break;
      case 7: colour = 0; break;
      case 10: case 15: case 16: case 17: case 18: case 19: case 21: case 22: case 23: case 24: case 25: break;
      default: {
        // The index is in range here: the loop tests the row, and the wrap below resets the column
        // as soon as it reaches the width.
        PastReportCell& cell = cells_[Index(row, column)];
        cell.text.assign(text.substr(at, length));
        cell.heading = heading;
        cell.colour = colour;
        cell.highlight = highlight;
        cell.selected = 0;
        if (++column >= columns) {
          column = 0;
          ++row;
        }
      }
    }
    at += length;
  }
  if (row < kLegacyGridRows) ClearRowTail(column, row, columns);
  const int rowsUsed = std::min(row + 1, kLegacyGridRows);
  // Removes what an earlier, longer text left below, across the full width since that text may
  // have been laid out wider.
  for (int r = rowsUsed; r < kLegacyGridRows; ++r) ClearRowTail(0, r, kLegacyGridColumns);
  return rowsUsed;
}

// Treats the grid as one line of cells, with both ends included. At 80 columns, row 2, column 5 is
// position 165. A selection dragged backwards has its ends swapped.
void PastReportGrid::Select(int startColumn, int startRow, int endColumn, int endRow, int columns) {
  columns = std::clamp(columns, 1, kLegacyGridColumns);
  const std::int64_t last = static_cast<std::int64_t>(columns) * (kLegacyGridRows - 1);
  std::int64_t s = static_cast<std::int64_t>(columns) * startRow + startColumn;
  std::int64_t e = static_cast<std::int64_t>(columns) * endRow + endColumn;
  if (e < s) std::swap(s, e);
  s = std::max<std::int64_t>(s, 0);
  e = std::min(e, last);
  for (std::int64_t i = 0; i <= last; ++i) {
    const int row = static_cast<int>(i / columns);
    const int column = static_cast<int>(i % columns);
    cells_[Index(row, column)].selected = (i >= s && i <= e) ? 1 : 0;
  }
}

// Rebuilds running text from the selected cells. A row filled to its last column adds no line
// break, so wrapped lines join up again.
std::string PastReportGrid::SelectedText(int columns) const {
  static constexpr std::string_view kPlaceholders[] = {
      "",           "",            "[surname]",   "[himself/herself]", "[he/she]", "[his/hers]",
      "[his/her]",  "[boy/girl]",  "[him/her]",   "[He/She]",          "[His/Her]", ""};
  columns = std::clamp(columns, 1, kLegacyGridColumns);
  std::string result;
  bool sentenceStart = true;
  int currentColour = 0;
  for (int row = 0; row < kLegacyGridRows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const PastReportCell& cell = At(row, column);
      if (!cell.selected) continue;
      // An empty cell marks the end of the row's text: one line break stands for it and the rest
      // of the row is passed over.
      if (cell.text.empty()) {
        result += '\n';
        break;
      }
      if (cell.colour != 0) {
        // A run of cells in one colour yields a single placeholder, even across a wrap. With "He"
        // in colour 1, "He is" becomes "[He/She] is" at a sentence start and "[he/she] is"
        // elsewhere.
        if (cell.colour != currentColour) {
          if (cell.colour == 1) result += sentenceStart ? "[He/She]" : "[he/she]";
          else if (cell.colour == 11) result += sentenceStart ? "[His/Her]" : "[his/her]";
          else if (cell.colour < 12) result += kPlaceholders[cell.colour];
          currentColour = cell.colour;
        }
        continue;
      }
      result += cell.text;
      // Plain text ends the run, so the same colour after it writes its placeholder again.
      currentColour = 0;
      const char c = cell.text.front();
      // Spaces and digits change nothing, so the state lasts from the closing mark to the next
      // letter.
      if (c == '.' || c == '?' || c == '!' || c == ':' || c == '*') sentenceStart = true;
      else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) sentenceStart = false;
    }
  }
  while (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

}  // namespace exchange
