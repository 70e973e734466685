#pragma once
// The reference of the benchmarks that talk to the local report server: a
// bare HTTPS client on libcurl's easy interface, one handle whose one
// connection is kept from request to request, the server's certificate and
// host name verified against the test authority as the program verifies
// them. It sends the program's request bodies as they stand and returns
// the reply bytes; nothing else.
#include <curl/curl.h>

#include <string>
#include <string_view>

namespace bench {

class BareHttpsClient {
 public:
  // base: "https://127.0.0.1:<port>"; caFile: the authority's PEM file.
  BareHttpsClient(std::string base, const std::string& caFile) : base_(std::move(base)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    handle_ = curl_easy_init();
    headers_ = curl_slist_append(nullptr, "Content-Type: application/json; charset=UTF-8");
    curl_easy_setopt(handle_, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle_, CURLOPT_PROXY, "");
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, &BareHttpsClient::Append);
    curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &reply_);
  }
  ~BareHttpsClient() {
    curl_easy_cleanup(handle_);
    curl_slist_free_all(headers_);
  }
  BareHttpsClient(const BareHttpsClient&) = delete;
  BareHttpsClient& operator=(const BareHttpsClient&) = delete;

  // POST base + "/live/" + command with the body; the reply's bytes, empty
  // when the transfer failed.
  const std::string& Post(std::string_view command, const std::string& body) {
    reply_.clear();
    const std::string url = base_ + "/live/" + std::string(command);
    curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.c_str());
    if (curl_easy_perform(handle_) != CURLE_OK) reply_.clear();
    long opened = 0;
    curl_easy_getinfo(handle_, CURLINFO_NUM_CONNECTS, &opened);
    connections_ += opened;
    return reply_;
  }

  // Connections opened so far (1 while the connection is kept).
  long Connections() const { return connections_; }

 private:
  static size_t Append(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  }

  std::string base_;
  CURL* handle_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::string reply_;
  long connections_ = 0;
};

}  // namespace bench
