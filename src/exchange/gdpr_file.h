#pragma once
// The GDPR data file (".gdpr"): a ZIP archive of the school's local copies
// of its server data, one entry per file under a bare name that this file
// makes (never one read from outside), every entry deflated at level 6.
// The names and layouts below are shared by the export, which writes the
// file, and the import, which reads it back.
//
// Order of the entries: the seven list replies of kGdprListEntries; then,
// per report period in the order of the copied "getreports.json", its
// "documents<r>.json" followed by its "paragraph<p>.txt" files; then
// "getimages.json"; then one "image<i>.json" per cached image.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct archive;

namespace exchange {

inline constexpr std::string_view kGdprExtension = "gdpr";
inline constexpr std::string_view kGdprPattern = "GDPR (*.gdpr)|*.gdpr";

// A list reply entry and the member that holds its records (empty: the
// whole object is one record).
struct GdprListEntry {
  std::string_view name;
  std::string_view listMember;
};
inline constexpr std::string_view kGdprDetailsEntry = "getdetails.json";
inline constexpr std::string_view kGdprReportsEntry = "getreports.json";
inline constexpr std::string_view kGdprImagesEntry = "getimages.json";
// Written first, in this order.
inline constexpr std::array<GdprListEntry, 7> kGdprListEntries = {{
    {kGdprDetailsEntry, ""},
    {"getusers.json", "users"},
    {"getforms.json", "forms"},
    {"getprofiles.json", "profiles"},
    {"getstudents.json", "students"},
    {"getsubjects.json", "subjects"},
    {kGdprReportsEntry, "reports"},
}};
inline constexpr std::string_view kGdprImagesListMember = "images";
inline constexpr std::string_view kGdprDocumentsListMember = "documents";

// The entries named by a record id: prefix + id in decimal + extension.
inline constexpr std::string_view kGdprDocumentsPrefix = "documents";
inline constexpr std::string_view kGdprParagraphPrefix = "paragraph";
inline constexpr std::string_view kGdprImagePrefix = "image";
std::string DocumentsEntryName(std::int32_t reportId);
std::string ParagraphEntryName(std::int32_t paragraphId);
std::string ImageEntryName(std::int32_t imageId);

// The keys of a paragraph entry (the offline paragraph file: "Key = Value"
// lines ending CR LF).
inline constexpr std::array<std::string_view, 19> kGdprParagraphKeys = {
    "Report", "Document", "Student", "Subject",  "State",   "Assessment", "Assesstext",
    "Words",  "User",     "Created", "Updated",  "Locked",  "Body",       "Grade",
    "Original", "OGrade", "Scaler",  "OScaler",  "Checksum"};

// The record id a local file name stands for: the name is the id's decimal
// digits followed by the extension (".txt", ".json"), the id above 0 and
// within 32 bits. nullopt for any other name.
std::optional<std::int32_t> RecordIdOfFileName(std::string_view fileName, std::string_view extension);

// The report period ids of a copied "getreports.json": the first "id"
// member (any letter case) of each object of its "reports" array, read as a
// decimal number; the ids that read as 0 are left out. Empty when the file
// cannot be read.
std::vector<std::int32_t> ReportIdsOfCopy(const std::filesystem::path& reportsCopy);

// A local file and the entry it becomes.
struct GdprSourceFile {
  std::int32_t id = 0;
  std::filesystem::path path;
  std::string entry;
};
// The paragraph files of a report period's offline folder: in each student
// folder (a name that is a record id), each "<paragraph id>.txt", in the
// order of their ids.
std::vector<GdprSourceFile> ParagraphFilesOfPeriod(const std::filesystem::path& periodFolder);
// The images of the images folder: "<image id>.json", in the order of ids.
std::vector<GdprSourceFile> ImageFilesInFolder(const std::filesystem::path& imagesFolder);

// A school details reply as the file carries it: the members and settings
// lines of the AI service's key and organisation taken out, the rest kept.
// nullopt when the text is not a JSON object.
std::optional<std::string> DetailsWithoutSecrets(std::string_view detailsReply);

// Writes a GDPR data file. The archive is written under a temporary name
// beside the file and takes the file's name only when Finish succeeds; an
// archive abandoned, or destroyed before it is finished, leaves no file.
class GdprArchiveWriter {
 public:
  GdprArchiveWriter() = default;
  GdprArchiveWriter(const GdprArchiveWriter&) = delete;
  GdprArchiveWriter& operator=(const GdprArchiveWriter&) = delete;
  ~GdprArchiveWriter();

  // Starts the archive for `file`; false, with the reason, when it cannot.
  bool Create(const std::filesystem::path& file, std::string* error = nullptr);
  bool IsOpen() const { return archive_ != nullptr; }
  // Adds a local file's bytes unchanged under the entry name; false (and
  // counted) when the file is missing or cannot be read or written.
  bool AddFile(const std::filesystem::path& source, std::string_view entry);
  // Adds bytes under the entry name; false (and counted) when they cannot
  // be written.
  bool AddBytes(std::string_view entry, std::string_view bytes);
  // Closes the archive and gives it the file's name, replacing a file of
  // that name. False when the archive could not be completed: nothing is
  // left then.
  bool Finish();
  // Closes the archive and deletes what was written.
  void Abandon();

  // An entry that could not be made from its source.
  void CountFailedEntry() { ++failed_; }
  int FailedEntries() const { return failed_; }
  int WrittenEntries() const { return written_; }
  // The temporary file being written (empty while none is open).
  const std::filesystem::path& PartPath() const { return part_; }

 private:
  bool BeginEntry(std::string_view entry, std::int64_t size);
  bool Close();

  ::archive* archive_ = nullptr;
  int fd_ = -1;
  bool broken_ = false;
  int failed_ = 0;
  int written_ = 0;
  std::filesystem::path file_;
  std::filesystem::path part_;
};

}  // namespace exchange
