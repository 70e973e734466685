#pragma once
// Students' documents fetched ahead: while a run over a list of students
// (printing, PDF files, e-mail) draws one student, the 'downloaddocument'
// requests of the next ones are already on their way, a few at a time and
// in the list's order. DownloadDocument takes a reply fetched ahead instead
// of asking again, but only for the very same request (account, password,
// student, period, document, form, layout and year all alike); whatever was
// not taken is dropped when the run ends.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/transport.h"

namespace server {

// What 'downloaddocument' is asked for (see DownloadDocument).
struct DocumentRequest {
  std::int32_t idsOnly = 0;
  std::int32_t documentId = 0;
  std::int32_t studentId = 0;
  std::int32_t formId = 0;
  std::int32_t reportId = 0;
  std::int32_t layoutId = 0;
  std::int32_t yearId = 0;
};
// The request's body text, with the credential part.
std::string DocumentRequestBody(std::string_view user, std::string_view password, const DocumentRequest& request);

// The requests fetched ahead at most at any time (sent or answered, not yet
// taken).
inline constexpr std::size_t kDocumentsAhead = 3;

// While one exists, FetchDocumentAhead may send requests (window thread
// only; one at a time). Its end drops the replies not taken, after waiting
// for the requests still on their way.
class DocumentsAheadRun {
 public:
  explicit DocumentsAheadRun(std::size_t limit = kDocumentsAhead);
  ~DocumentsAheadRun();
  DocumentsAheadRun(const DocumentsAheadRun&) = delete;
  DocumentsAheadRun& operator=(const DocumentsAheadRun&) = delete;
};

// Sends the request now, unless the same one is held already. False when
// no run is open, the limit is reached, the program works offline or no
// thread can be made: the caller asks again later (or DownloadDocument asks
// in its turn).
bool FetchDocumentAhead(std::string_view user, std::string_view password, const DocumentRequest& request);

// A request fetched ahead, taken out of the run: its block, filled by a
// request worker (waited for before the block goes).
struct DocumentFetchedAhead {
  std::unique_ptr<ServerRequestBlock> block;
  bool started = false;  // the block was handed to a request worker
  DocumentFetchedAhead();
  DocumentFetchedAhead(DocumentFetchedAhead&&) noexcept;
  DocumentFetchedAhead& operator=(DocumentFetchedAhead&&) noexcept;
  ~DocumentFetchedAhead();
};
// The request with exactly this body, taken out of the run; empty block
// when none is held.
DocumentFetchedAhead TakeDocumentFetchedAhead(std::string_view body);

// The requests held by the open run (for tests and the run's own bound).
std::size_t DocumentsHeldAhead();

}  // namespace server
