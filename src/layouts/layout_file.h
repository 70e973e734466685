#pragma once
// Layout definition files (".pfl"): one layout with the subjects its
// sections name, in a form another school can import. An ini-style UTF-8
// text: a "[Settings]" group (Advanced, Orientation, Name, NoSubjects,
// NoSections and, for a normal layout, Border), one "[SubjectN]" group per
// subject (Name, Bank, Country, Language) and one "[SectionN]" group per
// section (Type and the keys of its kind). Texts are plain, with "§" for CR
// and "±" for LF so that every value stays on its line; subjects travel by
// name and bank and are matched with the importing school's subjects.
//
// The reader and the import: ReadLayoutDefinition, ImportLayoutDefinition,
// LoadLayoutFileForImport. The writer: WriteLayoutDefinition and
// ExportLayoutDefinition.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace layouts {

inline constexpr std::string_view kNotLayoutFile = "Not a valid layout file!";
inline constexpr std::string_view kNoSectionsToImport = "No layout sections to import!";
inline constexpr std::string_view kFileEmpty = "File is empty!";
inline constexpr std::string_view kFileTooBig = "Unable to allocate memory, file too big?";
inline constexpr std::string_view kCannotOpenFile = "Unable to open file!";

// A subject group of a file: what the file says and the id it was matched to.
struct LayoutFileSubject {
  std::string name;
  std::string bank;
  std::string language;
  std::string country;
  std::int32_t id = 0;  // the school's subject; 0 while unmatched
};

// What the reader made of a file.
struct ReadLayout {
  std::string error;  // empty, kNotLayoutFile or kNoSectionsToImport
  std::int32_t advanced = 0;
  std::int32_t orientation = 0;
  std::string name;
  std::string sectionList;                  // with the server's subject ids
  std::vector<LayoutFileSubject> subjects;  // subject numbers 1 to NoSubjects
};

// The most subject groups a file may name; NoSubjects above it is read as it.
inline constexpr std::int32_t kMaxFileSubjects = 1000;

// Gives the file's subjects (numbers 1 to NoSubjects, in order) their ids.
// Called once, when the subject groups have been read.
using LayoutSubjectMatcher = std::function<void(std::vector<LayoutFileSubject>& subjects)>;

// Reads a definition text and builds its section list. The sections
// completed before the subject groups were matched carry subject id 0. A
// number that does not fit its int32 field (a group's number too) makes the
// file kNotLayoutFile. The matcher is called only for a file that gives no
// error.
ReadLayout ReadLayoutDefinition(std::string_view text, const LayoutSubjectMatcher& match);

// The first subject of SubjectList whose name (a hidden subject's leading
// "!" left out) and bank equal the file's, trimmed and without case; 0 when
// none does.
std::int32_t MatchLayoutSubject(const LayoutFileSubject& subject);

// Imports a definition text for the signed-in user: matches the subjects,
// adds the missing ones on the server, then adds the layout or replaces the
// one of the same name, and downloads the subjects and layouts again. Empty
// on success (LastImportedLayoutName then names the layout as sent), else
// the reason: the reader's messages, or a refused upload's "Unable to ..."
// with the server's reason. withFrontPage 0 leaves out a normal layout's
// front pages.
std::string ImportLayoutDefinition(std::string_view text, std::string_view account, std::string_view user,
                                   std::string_view password, int withFrontPage);
inline std::string LastImportedLayoutName;

// Reads a file (UTF-8) and imports it; the file's own messages when it is
// missing, empty or too big.
std::string LoadLayoutFileForImport(const std::filesystem::path& file, std::string_view account,
                                     std::string_view user, std::string_view password);
inline constexpr std::uintmax_t kMaxLayoutFileSize = 16u * 1024u * 1024u;

// The definition text of a layout, its subjects taken from SubjectList and
// numbered in the order the sections first name them. Switched-off sections
// are left out.
std::string WriteLayoutDefinition(const core::LayoutRecord& layout);

// Writes the definition of a layout to a file (replacing it, owner-only);
// false when the file cannot be written.
bool ExportLayoutDefinition(const core::LayoutRecord& layout, const std::filesystem::path& file);

}  // namespace layouts
