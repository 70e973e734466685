#pragma once
// Report texts from the server: one student's document with its paragraphs
// ('downloaddocument'), read into ParagraphMap and DocumentMap, and the
// offline paragraph files (files/offline_cache.h) read back when the server
// cannot be reached or the program works offline.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server {

// What a failed 'downloaddocument' adds to its error text.
inline constexpr std::string_view kOfflineNotice =
    "\r\rOffline mode has been activated.  If you are a jobshare or edit other teachers reports then the text you "
    "edit might not be up to date.\r\rIdeally you should restore your Internet connection before editing any more "
    "reports.";

// Reads a reply of 'downloaddocument' (or 'getparagraphs', whose paragraphs
// also stamp their documents as fetched now): each element of 'paragraphs'
// with a non-empty 'id' is applied, member by member in the reply's order,
// to the ParagraphMap record of that id (made when missing) and to its
// status in ParagraphStatusList; 'document' (when it names its report
// period and student) fills its DocumentMap record. The number of
// paragraphs read; nullopt when the text is not a JSON object.
struct ParagraphReplyRead {
  std::int32_t paragraphs = 0;
  bool object = false;  // the reply was a JSON object
  bool list = false;    // it held the 'paragraphs' array
  std::set<std::string> ids;  // the ids of the paragraphs read
};
ParagraphReplyRead ReadParagraphReply(std::string_view replyText, bool stampDocuments);
// The same of a reply read already, in its members' order.
ParagraphReplyRead ReadParsedParagraphReply(const nlohmann::ordered_json& root, bool stampDocuments);

// Reads the offline paragraph files of a report period into ParagraphMap:
// OfflineDataFolder + report id + one folder per student + one file per
// paragraph, named by its id. Files of ids that ParagraphMap holds already
// are skipped, so that downloaded paragraphs win. The number read.
std::int32_t ReadOfflineParagraphFiles(std::int32_t reportId);

// Fetches a student's document with its paragraphs (just the document with
// idsOnly 1); documentId 0 sends none, -1 asks for the document of the
// student and period. Outside offline mode the request runs on channel 0
// while the window waits (statusBar: the status bar whose progress field
// moves, 0 for none); a failure leaves its reason in LastServerError (the
// offline notice added when the server could not be reached, which also
// sets ServerUnreachable). After a failure, or offline, the offline
// paragraph files of the current report period are read; after a success
// the paragraphs are written to them. A reply with the student's paragraphs
// (idsOnly 0) holds all of them: those of the student and period it lacks
// are taken out as DownloadParagraphs does. A reply without its 'document'
// (or, idsOnly 0, its 'paragraphs'), or with a paragraph or document whose
// id, report period or student is not a whole number above 0, is a failed
// download: nothing of it is read and nothing is taken out. The number of
// paragraphs the reply held. Shows no message: the caller decides.
std::int32_t DownloadDocument(std::string_view user, std::string_view password, std::int32_t idsOnly,
                              std::int32_t documentId, std::int32_t studentId, std::int32_t formId,
                              std::int32_t reportId, std::int32_t layoutId, std::int32_t yearId, int statusBar);

// Fetches every paragraph of a report period ('getparagraphs') into
// ParagraphMap, stamping each document it names as fetched now, then writes
// the offline paragraph files (whatever the outcome). The reply is the whole
// list: the period's paragraphs it lacks are taken out of ParagraphMap and
// their offline files removed (a paragraph with a change still waiting to be
// saved apart: it stays, with its file, and goes at the next save as a new
// text). Nothing is sent in offline mode. A failure, a refusal, a reply
// without the list or with a paragraph whose id, report period or student is
// not a whole number above 0 leaves its reason in LastServerError (empty
// after a success) and reads and takes out nothing. The number of paragraphs read. Shows no
// message.
std::int32_t DownloadParagraphs(std::string_view user, std::string_view password, std::int32_t reportId,
                                int statusBar);

}  // namespace server
