/*
 * Converts a layout between its stored section list and a text file of "[Settings]", "[SubjectN]"
 * and "[SectionN]" groups. Reading goes line by line, collects one section at a time and appends
 * it to the list in stored form; subjects are numbered within the file and turned into server ids
 * by a matcher. An import adds missing subjects on the server first, because sections need their
 * ids, then sends the layout and downloads the lists again. The writer is the mirror of the
 * reader: field positions, omitted keys and line markers have to agree on both sides.
 */
#include "layouts/layout_file.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/builtin_tables.h"
#include "core/file_util.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/section_list.h"
#include "core/server_value.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/progress_window.h"
#include "layouts/layout_lists.h"
#include "server/list_downloads.h"
#include "server/list_hooks.h"
#include "server/uploads.h"

namespace layouts {

namespace {

constexpr int kStatusBar = 8;

std::string Lower(std::string_view text) { return core::ToLowerText(text); }

// Strips spaces and tabs only. The result is a view into the argument, so the caller's string must
// outlive it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Leaves spaces alone, unlike TrimBlanks. The writer puts a tab before each comment: "F\t; Front
// Page" is cut at ";" to "F\t", and the tab goes here, leaving "F" to compare with the section
// letters.
std::string_view TrimTabs(std::string_view text) {
  while (!text.empty() && text.front() == '\t') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\t') text.remove_suffix(1);
  return text;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// A number or type value: the part before its first ";", tabs trimmed.
std::string_view CommentFree(std::string_view value) { return TrimTabs(value.substr(0, value.find(';'))); }

// Every number of a file must fit its int32 field: one that does not is
// damage, and the file is refused rather than read with another value.
class NumberReader {
 public:
  // A number that fails the check reads as 0 and parsing goes on. The failure is remembered for
  // the whole file, so the caller must ask OutOfRange() before it uses any result.
  std::int32_t Read(std::string_view text) {
    const std::optional<std::int32_t> number = core::ReadCheckedWholeNumber(text);
    if (!number) outOfRange_ = true;
    return number.value_or(0);
  }
  // A number or type value.
  std::int32_t Value(std::string_view value) { return Read(CommentFree(value)); }
  // The number of a group header, read up to "]".
  std::int32_t Header(std::string_view rest) { return Read(rest.substr(0, rest.find(']'))); }
  bool OutOfRange() const { return outOfRange_; }

 private:
  bool outOfRange_ = false;
};

// A text value as the server stores it: "±" back to LF, "§" to CR, encoded.
std::string StoredText(std::string_view text) { return core::ConvertLineMarkersAndEncode(text); }

// The keys of one section group as read, with texts still unencoded. Keys absent from the file
// keep these defaults, which is why the writer may leave out empty texts and zero numbers. The
// subject is the number within the file, not a server id.
struct PendingSection {
  std::string type;
  std::string text, grid, preText, postText;
  std::int32_t height = 0, minHeight = 0, maxHeight = 0, minWords = 0, maxWords = 0, breakAfter = 0, subject = 0;
};

std::string Decimal(std::int32_t n) { return std::to_string(n); }

// Keeps empty fields in the middle, since fields are found by position, but drops trailing commas:
// {"G", "7", "", "3", ""} gives "G,7,,3". A reader of the list must therefore take missing end
// fields as empty.
std::string JoinFields(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& field : fields) {
    if (!out.empty() || &field != fields.begin()) out += ',';
    out += field;
  }
  while (!out.empty() && out.back() == ',') out.pop_back();
  return out;
}

// The section a group builds ("" for none).
std::string BuildSection(const PendingSection& s, bool advanced, std::int32_t border, std::int32_t subjectId) {
  // Only the type decides whether a section comes out empty; a subject id of 0 is still written as
  // a field. The field order here is the one WriteLayoutDefinition and SectionSubject read back,
  // so a change must be made in all three.
  const std::string id = Decimal(subjectId);
  if (!advanced) {
    const std::string letter = core::ToUpperText(s.type);
    if (letter == "F") return JoinFields({"F", StoredText(s.text), Decimal(s.height), Decimal(s.breakAfter)});
    if (letter == "S")
      return JoinFields({"S", id, StoredText(s.preText), StoredText(s.text), StoredText(s.postText),
                         Decimal(s.minHeight), Decimal(s.maxHeight), Decimal(s.minWords), Decimal(s.maxWords)});
    if (letter == "G") return JoinFields({"G", id, StoredText(s.text), Decimal(s.height), StoredText(s.grid)});
    if (letter == "<" || letter == ">") return JoinFields({letter, id, StoredText(s.text)});
    if (letter == "B") return "B";
    return {};
  }
  // A type that cannot be read becomes -1, which falls to the default case and builds nothing.
  const std::int32_t type = core::ReadCheckedWholeNumber(s.type).value_or(-1);
  const std::string t = Decimal(type);
  const std::string b = Decimal(border);
  // Types 1, 2 and 8 carry no border field; every other known type has it second. The subject id
  // is third for 0, 5, 6 and 12 but fourth for 9 and 10, after the text.
  switch (type) {
    case 1: case 2: case 8: return t;
    case 3: case 4: case 7: return JoinFields({t, b});
    case 0: case 5: return JoinFields({t, b, id});
    case 6:
      return JoinFields({t, b, id, Decimal(s.minHeight), Decimal(s.maxHeight), StoredText(s.text),
                         Decimal(s.minWords), Decimal(s.maxWords)});
    case 9: case 10: return JoinFields({t, b, StoredText(s.text), id});
    case 11: return JoinFields({t, b, Decimal(s.height), StoredText(s.text)});
    case 12: return JoinFields({t, b, id, Decimal(s.height), StoredText(s.grid), StoredText(s.text)});
    default: return {};
  }
}

// kNone holds until the first known header, and key lines met in that state are ignored.
enum class Group { kNone, kSettings, kSubject, kSection };

// A single pass that remembers the current group. Work that needs a finished group is done late,
// when a line of the next group shows that the earlier one has ended. Errors come back in the
// result's error text, with the list left unset.
ReadLayout ReadDefinition(std::string_view text, const LayoutSubjectMatcher& match) {
  ReadLayout result;
  if (Lower(text).find("[settings]") == std::string::npos) {
    result.error = std::string(kNotLayoutFile);
    return result;
  }
  std::string all(text);
  // A section is added only when a key of a differently numbered section follows, so this extra
  // group pushes out the last real one. Its "*" type is never built. It also makes the settings
  // and subject steps run when the file ends right after those groups.
  all += "\n[Section0]\nType=*\n";
  // Files with CR, LF or CRLF line ends all read the same: CRLF merely yields an extra empty line,
  // which is skipped.
  std::replace(all.begin(), all.end(), '\r', '\n');

  Group group = Group::kNone;
  Group handled = Group::kNone;
  std::int32_t subjectNumber = 0;
  std::int32_t sectionNumber = 0;
  std::int32_t lastSection = 0;
  std::int32_t noSubjects = 0;
  std::int32_t border = 0;  // the settings' Border, then the pending section's
  bool subjectsMatched = false;
  bool settingsDone = false;
  // Indexed by subject number minus one. A larger NoSubjects grows the table; a smaller one leaves
  // it as it is and limits only how many entries are matched and returned.
  std::vector<LayoutFileSubject> table(50);
  PendingSection pending;
  std::string list;
  NumberReader numbers;

  // Turns a subject number of the file into the matched id. It gives 0 for a number outside the
  // table and for any section met before the subjects were matched, so subject groups have to come
  // ahead of the sections that use them.
  auto subjectId = [&](std::int32_t number) -> std::int32_t {
    if (!subjectsMatched || number < 1 || number > static_cast<std::int32_t>(table.size())) return 0;
    return table[static_cast<std::size_t>(number - 1)].id;
  };
  // Adds the pending section to the list, with ":" after it; a section without a type is passed
  // over. Sections follow their order in the file, not their numbers.
  auto complete = [&] {
    if (pending.type.empty() || pending.type == "*") return;
    // Called only for its side effect: an advanced type too large for an int32 marks the file as
    // damaged, where BuildSection alone would silently drop the section.
    if (result.advanced != 0) numbers.Read(pending.type);
    const std::string section = BuildSection(pending, result.advanced != 0, border, subjectId(pending.subject));
    if (!section.empty()) list += section + ":";
    // In an advanced layout the border belongs to a single section, so the next one starts from 0
    // unless it has its own Border key.
    if (result.advanced != 0) border = 0;
  };
  // Hands the matcher the first NoSubjects entries in one call, so that it can add all missing
  // subjects together, then copies the ids back by position. With NoSubjects at 0 the matcher is
  // not called and the ids stay 0.
  auto matchSubjects = [&] {
    subjectsMatched = true;
    std::vector<LayoutFileSubject> used(table.begin(), table.begin() + std::min<std::size_t>(
                                                              table.size(), static_cast<std::size_t>(noSubjects)));
    if (match && !used.empty()) match(used);
    for (std::size_t i = 0; i < used.size(); ++i) table[i].id = used[i].id;
  };

  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    // Views into `all` stay valid through the loop because the string is not changed after this
    // point.
    const std::string_view line = std::string_view(all).substr(start, end - start);
    start = end + 1;
    // Headers are recognised in any case and with blanks around them, while the key lines further
    // down must start in the first column.
    const std::string trimmed = Lower(TrimBlanks(line));
    if (trimmed.empty()) continue;
    if (trimmed == "[settings]") {
      group = Group::kSettings;
      continue;
    }
    if (StartsWith(trimmed, "[subject")) {
      group = Group::kSubject;
      // "[subject" and "[section" are both 8 characters long, so "[subject12]" leaves "12]", which
      // Header reads as 12.
      subjectNumber = numbers.Header(std::string_view(trimmed).substr(8));
      continue;
    }
    if (StartsWith(trimmed, "[section")) {
      group = Group::kSection;
      sectionNumber = numbers.Header(std::string_view(trimmed).substr(8));
      continue;
    }
    // Compares kinds of group, not numbers: going from "[Subject1]" to "[Subject2]" changes
    // nothing here, and the matching runs once the subject groups are left. This stands before the
    // comment test, so even a comment line of the new group triggers it.
    if (group != handled) {
      if (handled == Group::kSubject) matchSubjects();
      handled = group;
    }
    // The settings are complete at the first line of another group: a
    // normal layout's list starts with its border digit.
    if (!settingsDone && group != Group::kSettings && group != Group::kNone) {
      settingsDone = true;
      // The prefix of a normal list is exactly one character wide, because readers take the first
      // character as the border and the rest as sections. An advanced list has no prefix and
      // starts empty.
      if (result.advanced == 0) list = Decimal(border).substr(0, 1);
    }
    if (line.front() == ';' || line.front() == ' ' || line.front() == '\t') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key = Lower(TrimBlanks(line.substr(0, equals)));
    std::string_view value = line.substr(equals + 1);
    // Takes off just the one space the writer puts after "=", so further leading blanks remain
    // part of a text value.
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);

    switch (group) {
      case Group::kSettings:
        if (key == "advanced") result.advanced = numbers.Value(value);
        else if (key == "orientation") result.orientation = numbers.Value(value);
        else if (key == "name") result.name = std::string(value);
        else if (key == "border") border = numbers.Value(value);
        else if (key == "nosubjects") {
          // The clamp bounds the memory a file can ask for and rules out a negative size. This key
          // must come before the subject groups, since it sets the room for their entries.
          noSubjects = std::clamp(numbers.Value(value), 0, kMaxFileSubjects);
          if (static_cast<std::size_t>(noSubjects) > table.size()) table.resize(static_cast<std::size_t>(noSubjects));
        }
        break;
      case Group::kSubject: {
        if (subjectNumber < 1 || subjectNumber > static_cast<std::int32_t>(table.size())) break;
        LayoutFileSubject& subject = table[static_cast<std::size_t>(subjectNumber - 1)];
        if (key == "name") {
          subject.name = std::string(value);
          // A name also serves as bank and language until those are given, in either order of the
          // keys. The writer relies on this when it omits a Bank or Language equal to the name.
          if (subject.bank.empty()) subject.bank = subject.name;
          if (subject.language.empty()) subject.language = subject.name;
        } else if (key == "bank") {
          subject.bank = std::string(value);
        } else if (key == "language") {
          subject.language = std::string(value);
        } else if (key == "country") {
          subject.country = std::string(value);
        }
        break;
      }
      case Group::kSection:
        // The pending section must be completed before the new key is stored: the Border key below
        // writes to the variable that the finished section still needs. Groups in a row with the
        // same number run together into one section.
        if (sectionNumber != lastSection) {
          complete();
          pending = PendingSection{};
          lastSection = sectionNumber;
        }
        if (key == "type") pending.type = std::string(CommentFree(value));
        else if (key == "grid") pending.grid = std::string(value);
        else if (key == "text") pending.text = std::string(value);
        else if (key == "pretext") pending.preText = std::string(value);
        else if (key == "posttext") pending.postText = std::string(value);
        else if (key == "height") pending.height = numbers.Value(value);
        else if (key == "minheight") pending.minHeight = numbers.Value(value);
        else if (key == "maxheight") pending.maxHeight = numbers.Value(value);
        else if (key == "minwords") pending.minWords = numbers.Value(value);
        else if (key == "maxwords") pending.maxWords = numbers.Value(value);
        else if (key == "break") pending.breakAfter = numbers.Value(value);
        else if (key == "border") border = numbers.Value(value);
        else if (key == "subject") pending.subject = numbers.Value(value);
        break;
      case Group::kNone:
        break;
    }
  }
  // Tested after the whole file is read and ahead of the test for an empty list, so a damaged file
  // is reported as damaged even if no section came out of it.
  if (numbers.OutOfRange()) {
    result.error = std::string(kNotLayoutFile);
    return result;
  }
  while (!list.empty() && list.back() == ':') list.pop_back();
  // A normal list always holds its border character, so "0" alone means that there are no
  // sections.
  const bool onlyBorder = result.advanced == 0 && list.size() <= 1;
  if (list.empty() || onlyBorder) {
    result.error = std::string(kNoSectionsToImport);
    return result;
  }
  result.sectionList = std::move(list);
  result.subjects.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                            table.size(), static_cast<std::size_t>(noSubjects))));
  return result;
}

}  // namespace

ReadLayout ReadLayoutDefinition(std::string_view text, const LayoutSubjectMatcher& match) {
  // The matcher may add subjects on the server: a file that is refused is
  // found so before it is called.
  if (match) {
    // The trial run has no subject ids, but its verdict holds for the real run: an id of 0 changes
    // a field and does not remove a section.
    ReadLayout check = ReadDefinition(text, nullptr);
    if (!check.error.empty()) return check;
  }
  return ReadDefinition(text, match);
}

// Finds the first subject whose name and bank both match, ignoring case and outer blanks, or
// returns 0. Leading "!" marks are dropped from the record's name because the writer leaves them
// out of the file: a record "!Maths" is found by "Maths".
std::int32_t MatchLayoutSubject(const LayoutFileSubject& subject) {
  const std::string name = Lower(TrimBlanks(subject.name));
  const std::string bank = Lower(TrimBlanks(subject.bank));
  for (const core::SubjectRecord& record : core::SubjectList) {
    std::string_view recordName = TrimBlanks(record.name);
    while (!recordName.empty() && recordName.front() == '!') recordName.remove_prefix(1);
    if (Lower(TrimBlanks(recordName)) == name && Lower(TrimBlanks(record.bank)) == bank) return record.id;
  }
  return 0;
}

namespace {

// The bank text a new subject is sent with.
std::string BankToSend(const LayoutFileSubject& subject) {
  if (Lower(TrimBlanks(subject.bank)) == "languages") return subject.bank + "," + subject.language + "," + subject.country;
  return subject.bank;
}

// Drops a normal list's front pages (the quick-start wizard's "no front page").
std::string WithoutFrontPages(std::string_view list) {
  // The border digit is set aside first so that it is not taken for part of the first section:
  // "2F,a,0,1:B" becomes "2B". If every section was a front page, only the digit remains, and the
  // caller tests for that.
  if (list.empty()) return {};
  std::string out(list.substr(0, 1));
  std::string_view rest = list.substr(1);
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view section = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    const std::string_view letter = TrimBlanks(section);
    if (!letter.empty() && (letter.front() == 'F' || letter.front() == 'f')) continue;
    out += std::string(section) + ":";
  }
  while (!out.empty() && out.back() == ':') out.pop_back();
  return out;
}

}  // namespace

// Returns an empty string on success, else the message to show. The last imported name is cleared
// at the start and set only once the server has taken the layout, so a failed import leaves it
// empty.
std::string ImportLayoutDefinition(std::string_view text, std::string_view account, std::string_view user,
                                   std::string_view password, int withFrontPage) {
  LastImportedLayoutName.clear();
  std::string failure;
  auto match = [&](std::vector<LayoutFileSubject>& subjects) {
    bool missing = false;
    for (LayoutFileSubject& subject : subjects) {
      // An entry with neither name nor bank is a number the file left unfilled; it keeps id 0 and
      // is not added to the server.
      if (subject.name.empty() && subject.bank.empty()) continue;
      subject.id = MatchLayoutSubject(subject);
      missing = missing || subject.id == 0;
    }
    if (!missing) return;
    bool added = false;
    // The count covers one step for each subject, including those already known, plus the download
    // that follows.
    core::ShowProgressStep("Adding subjects", static_cast<std::int32_t>(subjects.size()) + 1);
    for (LayoutFileSubject& subject : subjects) {
      core::ShowProgressStep("Adding " + subject.name);
      if (subject.id != 0 || (subject.name.empty() && subject.bank.empty())) continue;
      // Only the first failure is kept, with the server's error at that moment, as later uploads
      // may replace it. The loop still tries the remaining subjects.
      if (server::UploadNewSubject(user, password, subject.name, BankToSend(subject), kStatusBar) == 0) {
        if (failure.empty()) failure = "Unable to add subject \"" + subject.name + "\".\r\r" + core::LastServerError;
        continue;
      }
      added = true;
    }
    // New ids are taken from the downloaded list, not from the upload's result, so the list must
    // be fetched before matching again. This also runs after a partial failure, so that the local
    // list shows the subjects that were added.
    if (added) {
      core::ShowProgressStep("Downloading latest subjects list");
      server::DownloadSubjects(account, user, password, kStatusBar, 1);
      server::CallListHook(server::ListHooks().fillSubjectsListGadget);
      for (LayoutFileSubject& subject : subjects)
        if (subject.id == 0) subject.id = MatchLayoutSubject(subject);
    }
    core::ShowProgressStep("");
  };
  ReadLayout read = ReadLayoutDefinition(text, match);
  if (!read.error.empty()) return read.error;
  // When a subject could not be added the layout is not sent, since its sections would name
  // subject 0. Subjects added before that stay on the server.
  if (!failure.empty()) return failure;
  // Only normal layouts have front pages to drop. The size test has to be repeated because the
  // list was found non-empty before they were removed.
  if (withFrontPage == 0 && read.advanced == 0) {
    read.sectionList = WithoutFrontPages(read.sectionList);
    if (read.sectionList.size() <= 1) return std::string(kNoSectionsToImport);
  }

  core::LayoutRecord layout;
  layout.name = core::KeepFileNameCharacters(TrimBlanks(read.name));
  layout.sectionlist = read.sectionList;
  layout.advanced = read.advanced;
  layout.orientation = read.orientation;
  const std::string wanted = Lower(TrimBlanks(read.name));
  const core::LayoutRecord* existing = core::LayoutList.FindKeep(
      [&](const core::LayoutRecord& l) { return Lower(TrimBlanks(l.name)) == wanted; });
  std::int32_t sent = 0;
  // A layout with the same name, ignoring case and outer blanks, is updated under its own id;
  // otherwise a new one is added.
  if (existing != nullptr) {
    layout.id = existing->id;
    sent = server::UploadProfileChanges(user, password, layout, kStatusBar);
  } else {
    sent = server::UploadNewProfile(user, password, layout, kStatusBar);
  }
  if (sent == 0) {
    core::ShowProgressStep("");
    return std::string(existing != nullptr ? "Unable to update layout." : "Unable to add layout.") + "\r\r" +
           core::LastServerError;
  }
  LastImportedLayoutName = layout.name;
  core::ShowProgressStep("Downloading latest layouts list", 1);
  // The new record reaches the local list through this download, so the lists on screen are
  // refilled only after it.
  server::DownloadProfiles(account, user, password, kStatusBar, 1);
  core::ShowProgressStep("");
  FillLayoutsList();
  server::CallListHook(server::ListHooks().fillFormsListGadget);
  server::CallListHook(server::ListHooks().fillDocumentsList);
  return {};
}

std::string LoadLayoutFileForImport(const std::filesystem::path& file, std::string_view account,
                                     std::string_view user, std::string_view password) {
  // With the error_code overloads a missing or unreadable file gives a message instead of an
  // exception. The size is checked before reading, so a file over the limit is not loaded into
  // memory.
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::string(kCannotOpenFile);
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error) return std::string(kCannotOpenFile);
  if (size == 0) return std::string(kFileEmpty);
  if (size > kMaxLayoutFileSize) return std::string(kFileTooBig);
  const std::optional<std::string> text = core::ReadWholeFile(file);
  if (!text) return std::string(kCannotOpenFile);
  // Tested again because the file may have been emptied between the size check and the read.
  if (text->empty()) return std::string(kFileEmpty);
  return ImportLayoutDefinition(core::SanitiseUtf8(*text), account, user, password, 1);
}

// --- The writer -----------------------------------------------------------------

namespace {

// Every value on its own line: a line break becomes "§" (CR) or "±" (LF).
std::string OneLine(std::string_view text) {
  // The two byte pairs are the UTF-8 forms of "§" and "±", so a CRLF in a text becomes "§±".
  // StoredText turns them back on import.
  std::string out;
  for (char c : text) {
    if (c == '\r') out += "\xC2\xA7";
    else if (c == '\n') out += "\xC2\xB1";
    else out += c;
  }
  return out;
}

std::string BorderValue(std::int32_t border) {
  // The name after ";" is for human readers; CommentFree cuts it off on import. The range test
  // guards the index into the table of names, and a border outside 0 to 2 is still written with
  // its number.
  const std::string comment = border >= 0 && border <= 2 ? std::string(core::BorderShapeNames[static_cast<std::size_t>(border)])
                                                         : std::string("Unknown!");
  return Decimal(border) + "\t; " + comment;
}

std::string_view WithoutBang(std::string_view name) {
  while (!name.empty() && name.front() == '!') name.remove_prefix(1);
  return name;
}

// Compares the first nine characters, the length of "languages", so a bank with more text after
// that word counts as well.
bool IsLanguagesBank(std::string_view bank) { return Lower(bank.substr(0, 9)) == "languages"; }

class Writer {
 public:
  // The byte order mark gets a line of its own. The reader skips that line for having no "=",
  // whereas a mark directly before "[Settings]" would keep the header from being recognised.
  Writer() { out_ = "\xEF\xBB\xBF\r\n"; }
  void Group(std::string_view header) {
    if (groups_++ > 0) out_ += "\r\n";
    out_ += "[" + std::string(header) + "]\r\n";
  }
  void Key(std::string_view key, std::string_view value) {
    out_ += std::string(key) + " = " + OneLine(value) + "\r\n";
  }
  void Number(std::string_view key, std::int32_t value) { Key(key, Decimal(value)); }
  // Takes a field in its stored, encoded form and decodes it before writing. An empty text gets no
  // key, which reads back as empty.
  void TextIfAny(std::string_view key, std::string_view encoded) {
    const std::string text = core::DecodeServerTextWithLineMarkers(encoded);
    if (!text.empty()) Key(key, text);
  }
  void NumberIfAny(std::string_view key, std::int32_t value) {
    if (value != 0) Number(key, value);
  }
  // Moves the text out, so the writer must not be used afterwards.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
  int groups_ = 0;
};

// The subject a section names: field 2 of G, S, < and >; field 3 of
// advanced types 0, 5, 6 and 12, field 4 of types 9 and 10; 0 for none.
std::optional<std::int32_t> SectionSubject(std::string_view section, bool advanced) {
  // Returns nullopt for a section type that has no subject field, which differs from a field
  // holding 0.
  if (!advanced) {
    const std::string letter = core::ToUpperText(core::SectionField(section, 1));
    if (letter == "G" || letter == "S" || letter == "<" || letter == ">") return core::SectionNumber(section, 2);
    return std::nullopt;
  }
  switch (core::SectionNumber(section, 1)) {
    case 0: case 5: case 6: case 12: return core::SectionNumber(section, 3);
    case 9: case 10: return core::SectionNumber(section, 4);
    default: return std::nullopt;
  }
}

}  // namespace

std::string WriteLayoutDefinition(const core::LayoutRecord& layout) {
  std::string_view list = layout.sectionlist;
  const bool advanced = layout.advanced != 0;
  Writer w;
  w.Group("Settings");
  w.Number("Advanced", layout.advanced);
  w.Number("Orientation", layout.orientation);
  w.Key("Name", layout.name);
  std::int32_t border = 0;
  if (!advanced) {
    // The first character is removed as the border even if it is no digit; the border is then
    // written as 0.
    if (!list.empty() && list.front() >= '0' && list.front() <= '9') border = list.front() - '0';
    if (!list.empty()) list.remove_prefix(1);
  }
  const std::vector<std::string_view> sections = core::ActiveSections(list);

  // Subjects are numbered from 1 in the order sections first name them: sections naming ids 40, 12
  // and 40 give 40 the number 1 and 12 the number 2. An id missing from the subject list gets no
  // number, so its sections are written with subject 0.
  std::map<std::int32_t, std::int32_t> numbers;  // subject id -> number in the file
  for (std::string_view section : sections) {
    const std::optional<std::int32_t> id = SectionSubject(section, advanced);
    if (!id || numbers.contains(*id)) continue;
    if (core::SubjectList.FindKeep([&](const core::SubjectRecord& s) { return s.id == *id; }) == nullptr) continue;
    const std::int32_t next = static_cast<std::int32_t>(numbers.size()) + 1;
    numbers[*id] = next;
  }
  w.Number("NoSubjects", static_cast<std::int32_t>(numbers.size()));
  // Counts every active section, including those of unknown letters that get no group below. The
  // reader makes no use of this key.
  w.Number("NoSections", static_cast<std::int32_t>(sections.size()));
  if (!advanced) w.Key("Border", BorderValue(border));

  // Groups follow the order of the subject list, so "[Subject2]" may stand before "[Subject1]".
  // That does no harm, since the reader files each one by its number.
  for (const core::SubjectRecord& subject : core::SubjectList) {
    const auto it = numbers.find(subject.id);
    if (it == numbers.end()) continue;
    w.Group("Subject" + Decimal(it->second));
    const std::string_view name = WithoutBang(subject.name);
    if (!name.empty()) w.Key("Name", name);
    if (subject.bank != name) w.Key("Bank", subject.bank);
    if (IsLanguagesBank(subject.bank)) {
      if (!subject.country.empty()) w.Key("Country", subject.country);
      if (!subject.language.empty() && subject.language != name) w.Key("Language", subject.language);
    }
  }

  // Gives the file's number with the subject's name as a comment, such as "2\t; French". The
  // import goes by the number alone.
  auto subjectValue = [&](std::int32_t id) {
    const auto it = numbers.find(id);
    return Decimal(it == numbers.end() ? 0 : it->second) + "\t; " + core::SubjectNameById(id);
  };
  auto field = [](std::string_view section, int n) { return core::SectionField(section, n); };
  auto number = [](std::string_view section, int n) { return core::SectionNumber(section, n); };

  std::int32_t count = 0;
  for (std::string_view section : sections) {
    ++count;
    if (!advanced) {
      // The field numbers in this branch are the positions BuildSection gives each letter, counted
      // from 1 with the letter itself as the first.
      const std::string letter = core::ToUpperText(field(section, 1));
      std::string type;
      if (letter == "F") type = "F\t; Front Page";
      else if (letter == "S") type = "S\t; Subject";
      else if (letter == "B") type = "B\t; Break";
      else if (letter == "G") type = "G\t; " + std::string(core::LayoutSectionTypeTable[12].name);
      else if (letter == "<") type = "<\t; " + std::string(core::LayoutSectionTypeTable[9].name);
      else if (letter == ">") type = ">\t; " + std::string(core::LayoutSectionTypeTable[10].name);
      else continue;  // the section keeps its number, but no group is written
      w.Group("Section" + Decimal(count));
      w.Key("Type", type);
      if (letter == "F") {
        w.TextIfAny("Text", field(section, 2));
        w.NumberIfAny("Height", number(section, 3));
        w.Number("Break", number(section, 4));
      } else if (letter == "G") {
        w.TextIfAny("Text", field(section, 3));
        w.TextIfAny("Grid", field(section, 5));
        w.Number("Height", number(section, 4));
        w.Key("Subject", subjectValue(number(section, 2)));
      } else if (letter == "S") {
        w.TextIfAny("PreText", field(section, 3));
        w.TextIfAny("Text", field(section, 4));
        w.TextIfAny("PostText", field(section, 5));
        w.NumberIfAny("MinHeight", number(section, 6));
        w.NumberIfAny("MaxHeight", number(section, 7));
        w.NumberIfAny("MinWords", number(section, 8));
        w.NumberIfAny("MaxWords", number(section, 9));
        w.Key("Subject", subjectValue(number(section, 2)));
      } else if (letter == "<" || letter == ">") {
        w.TextIfAny("Text", field(section, 3));
        w.Key("Subject", subjectValue(number(section, 2)));
      }
      continue;
    }
    const std::int32_t type = number(section, 1);
    w.Group("Section" + Decimal(count));
    // Guards the index into the type table. Such a section is written with its type alone, and an
    // import builds nothing from it.
    if (type < 0 || type > 12) {
      w.Key("Type", Decimal(type) + "\t; Unknown!");
      continue;
    }
    w.Key("Type", Decimal(type) + "\t; " + std::string(core::LayoutSectionTypeTable[static_cast<std::size_t>(type)].name));
    // These three types have no border field, so field 2 must not be read as one.
    if (type != 1 && type != 2 && type != 8) w.Key("Border", BorderValue(number(section, 2)));
    switch (type) {
      case 0: case 5:
        w.Key("Subject", subjectValue(number(section, 3)));
        break;
      case 6:
        w.TextIfAny("Text", field(section, 6));
        w.NumberIfAny("MinHeight", number(section, 4));
        w.NumberIfAny("MaxHeight", number(section, 5));
        w.NumberIfAny("MinWords", number(section, 7));
        w.NumberIfAny("MaxWords", number(section, 8));
        w.Key("Subject", subjectValue(number(section, 3)));
        break;
      case 9: case 10:
        w.TextIfAny("Text", field(section, 3));
        w.Key("Subject", subjectValue(number(section, 4)));
        break;
      case 11:
        w.TextIfAny("Text", field(section, 4));
        w.NumberIfAny("Height", number(section, 3));
        break;
      case 12:
        w.TextIfAny("Grid", field(section, 5));
        w.TextIfAny("Text", field(section, 6));
        w.Number("Height", number(section, 4));
        w.Key("Subject", subjectValue(number(section, 3)));
        break;
      default:
        break;
    }
  }
  return w.Take();
}

// Writes the full text in one call and passes on whether that worked; the layout record itself is
// not changed.
bool ExportLayoutDefinition(const core::LayoutRecord& layout, const std::filesystem::path& file) {
  return core::WriteUserFile(file, WriteLayoutDefinition(layout));
}

}  // namespace layouts
