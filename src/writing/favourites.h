#pragma once
// The teacher's favourites: statements kept for reuse under a topic per
// subject and a folder, held in FavouritesText (core/records.h) as CR-ended
// lines of the bank format ("T\t" topic, "L\t" folder, "S\t" statement) and
// mirrored into the favourites record of BankList, which the statement
// search reads. The text reaches the server as the teacher's 'favourites';
// a copy may be exported to and imported from a file "favourites.txt".
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace writing {

// The folder lines a new favourites topic starts with.
inline constexpr std::string_view DefaultFavouriteFolders =
    "L\tGeneral\rL\tExcellent\rL\tGood\rL\tSatisfactory\rL\tParagraphs\rL\tTargets\r";

// Puts the favourites text into the favourites record of BankList (no text
// when it is empty); the record is made when the list has none.
void StoreFavouritesText(std::string_view text);

// The text without its empty topics (a topic line followed by only the
// default folder lines), compared without regard to case.
std::string RemoveEmptyFavouriteTopics(std::string text);

// True when a line of the text is "T\t" + topic, without regard to case.
bool HasFavouritesTopic(std::string_view text, std::string_view topic);

// Adds a statement under the subject's topic (NormaliseSubjectName) and the
// folder, first in the folder; makes the topic or the folder when missing.
// Remembers the folder as "LastFavourite"; with noRefresh 0 the favourites
// are searched again.
void AddStatementToFavourites(std::string_view topic, std::string_view folder, std::string_view statement,
                              std::int32_t noRefresh);

// Adds each line of a text (CR or LF ended), trimmed and not empty, as a
// favourite; the number added.
std::int32_t AddLinesToFavourites(std::string_view topic, std::string_view folder, std::string_view text,
                                  std::int32_t noRefresh);

// Deletes the favourite whose line (numbered as the search numbered it)
// still holds `statement`; false, changing nothing, when the favourites
// changed so that it does not.
bool DeleteFavouriteLine(std::int32_t line, std::string_view statement);

// Empties the favourites and deletes "favourites.txt" from the statements folder.
void DeleteAllFavourites();

enum class FavouritesFileResult { kNothing, kInvalidLocation, kDone, kFailed };

// Writes FavouritesText unchanged to "favourites.txt" in the folder chosen
// (its text as the folder chooser gave it) and says so; a failed write is
// reported. An empty folder does nothing; "\" or "/" is refused.
FavouritesFileResult ExportFavourites(std::string_view folder);

// Replaces the favourites by the lines of "favourites.txt" in the folder
// chosen and shows them; a missing or empty file changes nothing.
FavouritesFileResult ImportFavourites(std::string_view folder);

// The favourites text of a file's bytes: the lines (CR, LF or CR LF ended),
// each followed by CR; UTF-8 (a byte-order mark skipped), or Windows-1252
// when the bytes are not UTF-8.
std::string FavouritesFromFileBytes(std::string_view bytes);

}  // namespace writing
