/*
 * Keeps the teacher's favourites as one string of CR-ended lines, core::FavouritesText, and edits
 * it in place by searching for whole topic, folder and statement lines. Searches run on an ASCII
 * lower-case copy of the same length, so an offset found there is used directly in the original.
 * BankList holds a separate copy of the text, which is why adding, deleting, clearing and
 * importing all finish their change with StoreFavouritesText, and do so before any search or
 * redraw. Import turns the file's bytes into the same CR-ended form first, while export writes the
 * string as it stands.
 */
#include "writing/favourites.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/code_page.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/personal_settings.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "server/ui_hooks.h"
#include "writing/statement_banks.h"

namespace writing {

namespace {

constexpr std::string_view kFavouritesFile = "favourites.txt";
// A favourites file larger than this is not imported.
constexpr std::uintmax_t kMaxFavouritesFileSize = 16u << 20;

// ASCII lower case: positions in the result are positions in the text.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(core::AsciiLower(static_cast<unsigned char>(c)));
  return lower;
}

// Cuts the topic whose folder lines follow the CR at `cr`: from the code
// letter of its heading to `end`. False when no heading precedes.
bool CutTopicBefore(std::string& text, std::size_t cr, std::size_t end) {
  // The last tab before the CR is the one after the heading's code letter, so the cut starts one
  // character earlier. In "T\tArt\r" the CR is at 5 and the tab at 1, and the cut starts at 0. A
  // tab at 0 has no code letter before it and is refused.
  const std::size_t tab = text.rfind('\t', cr);
  if (tab == std::string::npos || tab == 0) return false;
  text.erase(tab - 1, end - (tab - 1));
  return true;
}

// Appends lines, first ending an unended last line so that nothing joins it.
void AppendLines(std::string& text, std::string_view lines) {
  if (!text.empty() && text.back() != '\r' && text.back() != '\n') text += '\r';
  text += lines;
}

// The offset where the topic line at `topicStart` is followed by the next
// topic line ("T" or "t" and a tab at a line start), or the end.
std::size_t EndOfTopic(std::string_view text, std::size_t afterTopicLine) {
  // pos stands at a line start on each pass. After the CR of a CR LF pair it stands on the LF,
  // which the next pass steps over as an empty line.
  for (std::size_t pos = afterTopicLine; pos < text.size();) {
    if ((text[pos] == 'T' || text[pos] == 't') && pos + 1 < text.size() && text[pos + 1] == '\t') return pos;
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return text.size();
}

// The folder chooser's answer: nothing to do for an empty one, a warning for
// the bare root ("export to" or "import from"); nullopt when it can be used.
std::optional<FavouritesFileResult> RefusedFolder(std::string_view folder, std::string_view direction) {
  if (folder.empty()) return FavouritesFileResult::kNothing;
  if (folder != "\\" && folder != "/") return std::nullopt;
  server::ShowWarningMessage("Invalid location!\x1bYou should choose a valid location to " + std::string(direction) +
                             ".");
  return FavouritesFileResult::kInvalidLocation;
}

std::filesystem::path FavouritesFileIn(std::string_view folder) {
  return std::filesystem::path(std::string(folder)) / kFavouritesFile;
}

void RefreshFavouritesShown() {
  ShowStatementsForSubject(StatementPanel.bank, 0, "", 1);
  if (PanelHooks().layoutStatementPanel) PanelHooks().layoutStatementPanel();
}

}  // namespace

// The record gets its own copy, so a change to FavouritesText stays invisible to readers of
// BankList until this is called. A new record goes to the front of the list, and the iterator is
// taken from insert because the insertion may invalidate the old one.
void StoreFavouritesText(std::string_view text) {
  auto it = std::find_if(BankList.begin(), BankList.end(), IsFavouritesBank);
  if (it == BankList.end()) {
    BankRecord favourites;
    favourites.name = std::string(kFavouritesBankName);
    favourites.sortName = std::string(kFavouritesBankName);
    favourites.fileName = std::string(kFavouritesFileName);
    it = BankList.insert(BankList.begin(), std::move(favourites));
  }
  if (text.empty()) it->text.reset();
  else it->text = std::string(text);
}

// An empty topic is recognised by its default folder lines being followed directly by another
// topic line, or by the end of the text. A statement or an additional folder after those lines
// breaks the match and keeps the topic.
std::string RemoveEmptyFavouriteTopics(std::string text) {
  const std::string folders = Lower(DefaultFavouriteFolders);
  const std::string between = "\r" + folders + "t\t";
  for (;;) {
    // The text is lowered again on each pass because a cut shifts the offsets. The cut ends just
    // after the folder lines, so the "T\t" of the next topic stays. Each successful cut shortens
    // the text, which ends the loop.
    const std::size_t cr = Lower(text).find(between);
    if (cr == std::string::npos || !CutTopicBefore(text, cr, cr + 1 + folders.size())) break;
  }
  // The last topic has no topic line after it and needs its own test. The size comparison keeps
  // the subtraction for cr from going below zero.
  if (text.size() > folders.size() && Lower(text).ends_with(folders)) {
    const std::size_t cr = text.size() - folders.size() - 1;
    if (text[cr] == '\r') CutTopicBefore(text, cr, text.size());
  }
  return text;
}

// Only equality is tested here and no offset is carried back, so the lowered text need not keep
// its length.
bool HasFavouritesTopic(std::string_view text, std::string_view topic) {
  const std::string wanted = core::ToLowerText("t\t" + std::string(topic));
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t cr = text.find('\r', pos);
    if (cr == std::string_view::npos) cr = text.size();
    std::string line(text.substr(pos, cr - pos));
    // Splitting at CR leaves the LF of a CR LF pair at the front of the next line, where it would
    // spoil the comparison.
    std::erase(line, '\n');
    if (core::ToLowerText(line) == wanted) return true;
    pos = cr + 1;
  }
  return false;
}

void AddStatementToFavourites(std::string_view topicName, std::string_view folder, std::string_view statement,
                              std::int32_t noRefresh) {
  const std::string topic = NormaliseSubjectName(topicName);
  std::string& text = core::FavouritesText;
  const std::string topicLine = "T\t" + topic + "\r";
  const std::string folderLine = "L\t" + std::string(folder) + "\r";
  const std::string statementLine = "S\t" + std::string(statement) + "\r";
  const std::string lower = Lower(text);
  // The CR is part of the line searched for, so "Art" does not match the start of "Art History".
  const std::size_t found = lower.find(Lower(topicLine));
  if (found == std::string::npos) {
    AppendLines(text, topicLine + folderLine + statementLine);
  } else {
    // The folder is looked for within this topic only, so that a folder of
    // the same name under a later subject never takes the statement.
    const std::size_t p = found + topicLine.size();
    // With "T\tArt\rL\tGood\rT\tMaths\r" and topic Art, p is 6 and topicEnd 13. Folder Good is
    // found at 6, and the statement goes in at 13, ahead of the Maths topic. A missing folder
    // would go in at 6, as the first of its topic.
    const std::size_t topicEnd = EndOfTopic(text, p);
    const std::size_t folderAt = lower.find(Lower(folderLine), p);
    if (folderAt != std::string::npos && folderAt < topicEnd) {
      text.insert(folderAt + folderLine.size(), statementLine);
    } else {
      text.insert(p, folderLine + statementLine);
    }
  }
  StoreFavouritesText(text);
  core::Settings.LastFavouriteText = std::string(folder);
  core::WriteSettingText("LastFavourite", folder);
  if (noRefresh == 0) SearchStatements("*favourites", 0, topic, 1, 0);
}

// Each line goes in at the top of the folder, so the lines end up in reverse order: "A\nB" leaves
// B above A. With noRefresh 0 the search runs once for each line added. The text must not be a
// view into FavouritesText, which changes during the loop.
std::int32_t AddLinesToFavourites(std::string_view topic, std::string_view folder, std::string_view text,
                                  std::int32_t noRefresh) {
  std::int32_t added = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = core::TrimBlanks(text.substr(pos, end - pos));
    if (!line.empty()) {
      AddStatementToFavourites(topic, folder, line, noRefresh);
      ++added;
    }
    pos = end + 1;
  }
  return added;
}

bool DeleteFavouriteLine(std::int32_t number, std::string_view statement) {
  std::string& text = core::FavouritesText;
  bool deleted = false;
  ForEachBankLine(text, [&](const BankLine& line) {
    if (line.number < number) return true;
    if (line.number == number) {
      const std::string_view whole = std::string_view(text).substr(line.start, line.end - line.start);
      const std::size_t tab = whole.find('\t');
      if (tab != std::string_view::npos && (whole[0] == 'S' || whole[0] == 'H') && whole.substr(tab + 1) == statement) {
        // The line's CR and a following LF go with it, so no blank line stays behind to shift the
        // numbering.
        std::size_t end = line.end;
        if (end < text.size() && text[end] == '\r') ++end;
        if (end < text.size() && text[end] == '\n') ++end;
        text.erase(line.start, end - line.start);
        deleted = true;
      }
    }
    // Stopping here also matters after an erase, since the text being walked has just changed.
    return false;
  });
  if (deleted) StoreFavouritesText(text);
  return deleted;
}

void DeleteAllFavourites() {
  core::FavouritesText.clear();
  // With no statements folder set, the path would be the bare file name, resolved against the
  // current directory. A file that cannot be removed does not stop the favourites from being
  // emptied.
  if (!core::StatementsFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove(core::StatementsFolder / kFavouritesFile, ignored);
  }
  StoreFavouritesText("");
}

std::string FavouritesFromFileBytes(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const std::string decoded = core::IsValidUtf8(bytes) ? std::string(bytes) : core::FromWindows1252(bytes);
  std::string text;
  std::size_t pos = 0;
  while (pos < decoded.size()) {
    std::size_t end = decoded.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = decoded.size();
    text.append(decoded, pos, end - pos);
    text += '\r';
    // A CR LF pair counts as one line end, so "A\r\nB" becomes "A\rB\r" with no empty line
    // between.
    if (end < decoded.size() && decoded[end] == '\r' && end + 1 < decoded.size() && decoded[end + 1] == '\n') ++end;
    pos = end + 1;
  }
  return text;
}

FavouritesFileResult ExportFavourites(std::string_view folder) {
  if (const auto refused = RefusedFolder(folder, "export to")) return *refused;
  const std::filesystem::path file = FavouritesFileIn(folder);
  if (!core::WriteUserFile(file, core::FavouritesText)) {
    core::ReportFileFailure("Unable to export favourites to \"" + file.string() + "\": " + core::LastFileError());
    return FavouritesFileResult::kFailed;
  }
  server::ShowClickOkMessage("Favourites exported.");
  return FavouritesFileResult::kDone;
}

FavouritesFileResult ImportFavourites(std::string_view folder) {
  if (const auto refused = RefusedFolder(folder, "import from")) return *refused;
  const std::filesystem::path file = FavouritesFileIn(folder);
  std::error_code ec;
  // Anything but a regular file counts as size 0. The size is checked before reading, so an
  // oversized file is never loaded, and the current favourites are replaced only once the bytes
  // are in hand.
  const std::uintmax_t size = std::filesystem::is_regular_file(file, ec) ? std::filesystem::file_size(file, ec) : 0;
  if (ec || size == 0 || size > kMaxFavouritesFileSize) return FavouritesFileResult::kNothing;
  const auto bytes = core::ReadWholeFile(file);
  if (!bytes || bytes->empty()) return FavouritesFileResult::kNothing;
  core::FavouritesText = FavouritesFromFileBytes(*bytes);
  StoreFavouritesText(core::FavouritesText);
  RefreshFavouritesShown();
  server::ShowClickOkMessage("Favourites imported.");
  return FavouritesFileResult::kDone;
}

}  // namespace writing
