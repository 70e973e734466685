#pragma once
// The two lists that belong to one report period: its students' documents
// ('getdocuments', merged into DocumentMap) and the statuses of its
// paragraphs ('getstatus', ParagraphStatusList). Each period has its own
// local copy of both, so one period's copy is never read for another.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "server/list_readers.h"

namespace server {

// --- Readers -----------------------------------------------------------------------

// Merges the reply's "documents" into DocumentMap under the key of each
// element's "report_id" and "student_id" (an element lacking either is
// skipped); rebuilds ReportFormMap from the forms of the documents read.
// nullopt, leaving the map as it was, when the reply holds no such array.
// keys, when given, receives the DocumentMap key of each document read.
std::optional<std::int32_t> ReadDocumentList(const Json& root, std::set<std::string>* keys = nullptr);
// The whole list of one report period's documents, just read from the
// server: read as above, then the period's documents that the list lacks are
// taken out of DocumentMap (the server no longer holds them). nullopt, the
// map as it was, without the list or when any element is not an object with
// an id, "report_id" and "student_id" each a whole number above 0: a reply
// the reader cannot read whole is no list of the period's documents.
std::optional<std::int32_t> ReadPeriodDocumentList(const Json& root, std::int32_t reportId);
// A local copy of a period's documents: older than memory (it was written
// from a reply read into memory at once), so it only adds the documents
// DocumentMap lacks and never removes or changes one; ReportFormMap takes
// the forms of every document of the period held. The number of documents
// the copy holds; nullopt without the list.
std::optional<std::int32_t> ReadDocumentCopy(const Json& root, std::int32_t reportId);

// Replaces ParagraphStatusList with the reply's "stats" of report period
// reportId, merges the queued paragraph saves into it and sorts it by
// student id. nullopt, leaving the list as it was, when the reply holds no
// such array. The count is of the reply's statuses.
std::optional<std::int32_t> ReadStatusList(const Json& root, std::int32_t reportId);

// Removes every document of a report period from DocumentMap.
void RemovePeriodDocuments(std::int32_t reportId);

// --- Local copies ---------------------------------------------------------------------
// Documents: OfflineDataFolder + period id + "getdocuments.json";
// statuses: the school folder + "getstatus-" + period id + ".json".
std::filesystem::path DocumentsCopyPath(std::int32_t reportId);
std::filesystem::path StatusCopyPath(std::int32_t reportId);

// --- Downloads ---------------------------------------------------------------------------

// The documents of a report period: asked for when the period's documents
// stamp (its 'documents' in ReportList) changed, the local copy cannot be
// trusted or force is 1, never offline. Online, a period without a documents
// stamp has no documents: its entries are removed and nothing is sent.
// Returns the number of documents read.
std::int32_t DownloadDocuments(std::string_view account, std::string_view user, std::string_view password,
                               std::int32_t reportId, int statusBar, std::int32_t force);

// The paragraph statuses of a report period: asked for when force is 1 or
// the period's local copy is missing or cannot be trusted, never offline;
// otherwise the copy is read (silently nothing when there is none). Sets
// NextStatusRefreshTime to 30 minutes after a request starts. Returns the
// number of statuses the reply held.
std::int32_t DownloadReportStatus(std::string_view user, std::string_view password, std::int32_t reportId,
                                  int statusBar, std::int32_t force);

}  // namespace server
