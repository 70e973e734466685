#pragma once
// The local report server: a real HTTPS peer for the program's tests and the
// demo. It keeps one school in memory (seeded from tests/data/school or from
// a file it saved), answers POST base + "/live/" + command on 127.0.0.1 with
// a certificate of its own authority, and lets a test script faults per
// command, read the requests it received and change the school's data.
//
//   reportserver::ReportServer server;
//   ASSERT_TRUE(server.Start(reportserver::SeedSchoolOptions()));
//   // point the program at server.BaseUrl(), trusting server.CaFile()
//   server.AddFault("getstudents", reportserver::Fault::Status(503));
//   EXPECT_EQ(server.RequestsFor("validate").size(), 1u);

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/commands.h"
#include "support/school.h"

namespace reportserver {

// One scripted misbehaviour of the server for a command.
struct Fault {
  enum class Kind {
    HttpStatus,  // answer with this HTTP status and a short HTML error page
    HtmlPage,    // status 200 with a web page (a proxy's or captive portal's)
    NotJson,     // status 200 with a text that is not JSON
    Delay,       // wait this many milliseconds, then answer normally
    Drop,        // close the connection without answering
    LostAnswer,  // carry the command out (a change is kept), then close the connection without answering
    Padded,      // answer normally, but behind a byte-order mark and line breaks, with LF line ends
    Body,        // status 200 with exactly these bytes as JSON (a hostile or broken reply)
    Unkept,      // answer as the command would, but keep none of its changes (ok, yet not carried out)
  };
  Kind kind = Kind::HttpStatus;
  int value = 0;      // the status code, or the delay in milliseconds
  int times = 1;      // how many requests it answers; 0 or less: every request
  int after = 0;      // milliseconds the request is held before the fault plays
  int skip = 0;       // requests it would answer that it lets pass first
  // Set: once it has played, it plays again on each try of that same request
  // (the same command and body, coming next) and is used up by any other.
  bool every_try = false;
  std::string body;   // the bytes of a Body answer
  // When set, the fault answers only requests whose body has this member
  // with this value; the command's other requests pass it by.
  std::string when_member;
  Json when_value;

  static Fault Status(int code) { return Make(Kind::HttpStatus, code); }
  static Fault Html() { return Make(Kind::HtmlPage, 0); }
  static Fault NotJson() { return Make(Kind::NotJson, 0); }
  static Fault Delay(int milliseconds) { return Make(Kind::Delay, milliseconds); }
  static Fault Drop() { return Make(Kind::Drop, 0); }
  static Fault LostAnswer() { return Make(Kind::LostAnswer, 0); }
  static Fault Padded() { return Make(Kind::Padded, 0); }
  static Fault Reply(std::string bytes) {
    Fault fault = Make(Kind::Body, 0);
    fault.body = std::move(bytes);
    return fault;
  }
  // "ok" and nothing else: a list download's reply without its list.
  static Fault BareOk() { return Reply(R"({"status":"ok"})"); }
  // The command's own reply, its changes not kept: a change taken, not made.
  static Fault Unkept() { return Make(Kind::Unkept, 0); }
  // The server's refusal of the request, with its reason.
  static Fault Refusal(std::string_view reason) { return Reply(Json{{"status", std::string(reason)}}.dump()); }
  static Fault Make(Kind kind, int value) {
    Fault fault;
    fault.kind = kind;
    fault.value = value;
    return fault;
  }
  Fault& Times(int n) {
    times = n;
    return *this;
  }
  Fault& Always() { return Times(0); }
  // Lets the first n requests it would answer pass (Skip(2): the third plays).
  Fault& Skip(int n) {
    skip = n;
    return *this;
  }
  // Plays on one request and on every try of it again, then is used up.
  Fault& EveryTry() {
    every_try = true;
    return *this;
  }
  // Holds the request this long first (a slow server that then fails).
  Fault& After(int milliseconds) {
    after = milliseconds;
    return *this;
  }
  Fault& When(std::string member, Json value) {
    when_member = std::move(member);
    when_value = std::move(value);
    return *this;
  }
  bool Matches(const Json& request) const {
    if (when_member.empty()) return true;
    return request.is_object() && request.contains(when_member) && request[when_member] == when_value;
  }
};

// One request as the server received it.
struct LoggedRequest {
  std::string command;
  Json body;              // the parsed body (members in the order sent); discarded when not JSON
  std::string raw_body;
  std::multimap<std::string, std::string> headers;
  std::chrono::system_clock::time_point time;
  std::string fault;      // "" for a normal answer, else "status 503", "html", "not json", "delay", "drop",
                          // "lost answer", "padded", "body", "unkept"
  int client_port = 0;    // the client's end of the connection it came over
};

struct ServerOptions {
  std::filesystem::path data;       // a seed school folder, or a file the server saved
  std::filesystem::path save_file;  // when set: the school is written here at start and after each change
  // A save file that already holds something other than `data` (a school
  // saved by an earlier run) is written over only when this is set; else the
  // server does not start.
  bool overwrite_save_file = false;
  std::filesystem::path cert_dir;   // certificates; empty: a temporary folder removed at Stop
  int port = 0;                     // 0: a free port
  CommandSettings commands;         // protocol constants and program releases
  bool new_school = false;          // the school starts as MakeNewSchool leaves it
  std::string empty_account;        // when set: the school starts as MakeEmptyAccount makes it, with this code
  int made_pupils = 0;              // above 0: the school starts as MakeYearGroup makes it, with this many pupils
  // Files of the update site: GET <base>/downloads/<name> answers with the
  // bytes of `name` ("Veltrano.exe", "beta/Veltrano.exe", ...); logged and
  // faulted as the command "download".
  std::map<std::string, std::string> downloads;
};

// The file a server locks for as long as it runs on `save_file` (the save
// file with ".lock" added); while locked it holds the server's
// "Base address: ..." and "Certificate authority: ..." lines. A second
// server on the same save file does not start.
std::filesystem::path SaveFileLock(const std::filesystem::path& save_file);

// tests/data/school of the source tree, and options that serve it.
std::filesystem::path SeedSchoolFolder();
ServerOptions SeedSchoolOptions();

class ReportServer {
 public:
  ReportServer();
  ~ReportServer();
  ReportServer(const ReportServer&) = delete;
  ReportServer& operator=(const ReportServer&) = delete;

  // Loads the school, prepares the certificates and listens on 127.0.0.1.
  // False with the reason in error (and LastError) on failure.
  bool Start(const ServerOptions& options, std::string* error = nullptr);
  void Stop();
  bool Running() const;

  int Port() const;
  // "https://127.0.0.1:<port>": the base address the program is given.
  std::string BaseUrl() const;
  std::filesystem::path CaFile() const;
  std::string AccountCode() const;
  std::string LastError() const;

  // Faults: queued per command ("*" matches every command); the first fault
  // of a command answers its next request and is used up after its times.
  // With Skip and "*", AddFault("*", fault.Skip(n - 1).EveryTry()) faults
  // the n-th request from now, whatever its command, and its every try.
  void AddFault(std::string_view command, Fault fault);
  void ClearFaults();
  // Ends now the hold of every request the server holds (a Delay, or a
  // fault's After): each goes on as its fault says. A test whose input must
  // come during the hold ends it once the input is in.
  void EndHolds();

  // The requests received, oldest first.
  std::vector<LoggedRequest> Requests() const;
  std::vector<LoggedRequest> RequestsFor(std::string_view command) const;
  void ClearRequests();
  // The connections the logged requests came over (each has a client port
  // of its own).
  std::size_t ConnectionsUsed() const;
  // Closes every connection a client keeps open, as a server does with
  // connections left idle.
  void CloseConnections();
  // While on, every new connection is refused before a request can come
  // over it (its TLS handshake fails), as when the server cannot be
  // reached; turning it on closes the connections kept open. Nothing is
  // logged of a refused connection; ConnectionsRefused counts them.
  void RefuseConnections(bool refuse);
  std::size_t ConnectionsRefused() const;

  // The school's data. The plain forms take texts unencoded; the records
  // returned are in wire form.
  Json Record(std::string_view list, long long id) const;
  std::vector<Json> Records(std::string_view list) const;
  std::string Stamp(std::string_view list) const;  // "details" gives 'schoolupdate'
  void BumpStamp(std::string_view list);
  bool EditRecord(std::string_view list, long long id, const Json& plain_values);
  // New record from plain values; its id is the next free one unless given.
  long long AddRecord(std::string_view list, const Json& plain_values);
  bool EditDetails(const Json& plain_values);   // 'variables' given as an object is merged key by key
  bool SetPassword(std::string_view login, std::string_view password);
  std::vector<Json> Subscriptions() const;
  // Any other change, under the server's lock; saved afterwards.
  void Mutate(const std::function<void(School&)>& change);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace reportserver
