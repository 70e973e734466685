#pragma once
// A stand-in for the outside chat-completions service: HTTPS on 127.0.0.1
// with a certificate of the tests' own authority (the report server's when
// both are given the same certificate folder). It answers POST
// /v1/chat/completions as each test asks, checks the key header and logs
// every request it received (method, path, headers and body), also those
// to another path.
//
//   reportserver::ChatService chat;
//   ASSERT_TRUE(chat.Start(server.CaFile().parent_path()));
//   chat.SetKey("sk-test");
//   chat.Answer(reportserver::ChatAnswer::Completion("New text", 10, 5));
//   // point the program's AI address at chat.Address()

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace reportserver {

// One scripted answer. Without a scripted answer the service answers each
// request with the completion "AI: " + the last line of the system message
// (or the default content set), 7 prompt and 3 completion tokens.
struct ChatAnswer {
  enum class Kind {
    Completion,  // a normal reply with content and usage
    Body,        // status 200 with exactly these bytes
    Status,      // this HTTP status with an error object
    Lost,        // status 200 and a length, then the connection closes before the body
  };
  Kind kind = Kind::Completion;
  std::string text;  // the content, the bytes of Body, or the error message of Status
  int prompt_tokens = 7;
  int completion_tokens = 3;
  int status = 200;
  int held_ms = 0;  // the answer goes this long after the request came (cut short by Stop)

  static ChatAnswer Completion(std::string content, int prompt = 7, int completion = 3);
  static ChatAnswer Raw(std::string bytes);
  static ChatAnswer Error(int status, std::string message);
  static ChatAnswer Lost();
  // This answer, held back ms milliseconds: a slow service.
  ChatAnswer Held(int ms) const;
};

struct ChatRequest {
  std::string method;  // "POST" ...
  std::string path;    // "/v1/chat/completions"; requests to any other path are logged and answered 404
  std::string raw_body;
  nlohmann::ordered_json body;  // discarded (null) when the body is not valid JSON
  bool valid_json = false;
  std::multimap<std::string, std::string> headers;  // names in lower case
  bool key_accepted = false;                        // the Authorization header carried the expected key
  std::string SystemMessage() const;                // messages[0].content, or empty
};

class ChatService {
 public:
  ChatService();
  ~ChatService();
  ChatService(const ChatService&) = delete;
  ChatService& operator=(const ChatService&) = delete;

  // Listens on 127.0.0.1 with the certificates of the folder (made when
  // missing; a temporary folder when empty).
  bool Start(const std::filesystem::path& cert_dir = {}, std::string* error = nullptr);
  void Stop();

  std::string Address() const;  // "127.0.0.1:<port>"
  std::filesystem::path CaFile() const;

  // The key the "Authorization: Bearer" header must carry; a request with
  // another key is answered 401 with an error object.
  void SetKey(std::string key);
  // Queued answers, used in order.
  void Answer(ChatAnswer answer);
  // The content of the completion given when no answer is queued (instead
  // of "AI: " + the last line of the system message).
  void SetDefaultContent(std::string content);
  std::vector<ChatRequest> Requests() const;
  void ClearRequests();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace reportserver
