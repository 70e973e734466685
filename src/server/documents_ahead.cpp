/*
 * Holds 'downloaddocument' requests that were started before their replies are needed. A
 * DocumentsAheadRun opens the shared state, FetchDocumentAhead starts requests and adds them to
 * it, and TakeDocumentFetchedAhead moves one out to the caller. The body text is the key for both
 * calls, so a taker must build it exactly as DocumentRequestBody does. A block must outlive its
 * worker, so DocumentFetchedAhead waits for a started request before it lets go of the block.
 */
#include "server/documents_ahead.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/records.h"
#include "server/request.h"

namespace server {

namespace {

struct Held {
  std::string body;
  DocumentFetchedAhead fetched;
};

struct AheadState {
  bool open = false;
  std::size_t limit = kDocumentsAhead;
  std::vector<Held> held;  // in the order sent
};

// Window thread only.
AheadState& Ahead() {
  static AheadState state;
  return state;
}

}  // namespace

DocumentFetchedAhead::DocumentFetchedAhead() = default;
// Clearing the source's flag leaves one object responsible for the wait.
DocumentFetchedAhead::DocumentFetchedAhead(DocumentFetchedAhead&& other) noexcept
    : block(std::move(other.block)), started(std::exchange(other.started, false)) {}
DocumentFetchedAhead& DocumentFetchedAhead::operator=(DocumentFetchedAhead&& other) noexcept {
  if (this != &other) {
    // The block held so far is about to be freed, so its worker has to finish first.
    if (started && block) AwaitRequest(*block);
    block = std::move(other.block);
    started = std::exchange(other.started, false);
  }
  return *this;
}
DocumentFetchedAhead::~DocumentFetchedAhead() {
  if (started && block) AwaitRequest(*block);
}

std::string DocumentRequestBody(std::string_view user, std::string_view password, const DocumentRequest& request) {
  RequestMembers members = RequestMembers::object();
  if (request.documentId != 0) members["document"] = NumberText(request.documentId);
  if (request.idsOnly == 1) members["idonly"] = "1";
  members["student"] = NumberText(request.studentId);
  members["form"] = NumberText(request.formId);
  members["report"] = NumberText(request.reportId);
  members["profile"] = NumberText(request.layoutId);
  members["year"] = NumberText(request.yearId);
  return RequestBodyText(CredentialBody(user, password, members));
}

DocumentsAheadRun::DocumentsAheadRun(std::size_t limit) {
  AheadState& state = Ahead();
  state.held.clear();
  state.limit = limit;
  state.open = true;
}

DocumentsAheadRun::~DocumentsAheadRun() {
  AheadState& state = Ahead();
  state.open = false;
  // Each waits for its thread as it goes.
  state.held.clear();
}

bool FetchDocumentAhead(std::string_view user, std::string_view password, const DocumentRequest& request) {
  AheadState& state = Ahead();
  if (!state.open || core::OfflineMode.load() != 0) return false;
  std::string body = DocumentRequestBody(user, password, request);
  // Tested before the limit: with 3 of 3 held, asking again for one of them still gives true.
  if (std::any_of(state.held.begin(), state.held.end(), [&](const Held& h) { return h.body == body; })) return true;
  if (state.held.size() >= state.limit) return false;
  Held held;
  held.fetched.block = std::make_unique<ServerRequestBlock>();
  held.fetched.block->Command = "downloaddocument";
  held.fetched.block->Body = body;
  held.body = std::move(body);
  // Here started is still false, so dropping the local entry does not wait for a request that
  // never began.
  if (!StartRequestAhead(*held.fetched.block)) return false;
  held.fetched.started = true;
  state.held.push_back(std::move(held));
  return true;
}

DocumentFetchedAhead TakeDocumentFetchedAhead(std::string_view body) {
  AheadState& state = Ahead();
  const auto it = std::find_if(state.held.begin(), state.held.end(), [&](const Held& h) { return h.body == body; });
  if (it == state.held.end()) return {};
  DocumentFetchedAhead taken = std::move(it->fetched);
  // The entry's block has moved out, so erasing it waits for nothing and frees a place under the
  // limit.
  state.held.erase(it);
  return taken;
}

std::size_t DocumentsHeldAhead() { return Ahead().held.size(); }

}  // namespace server
