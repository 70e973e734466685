#pragma once
// An SMTP server for the tests (smtp_peer.py, Debian's python3-aiosmtpd) on
// loopback, under the local report server's certificate authority, with a
// log-in; it keeps every message it takes in a folder of its own. The
// server ends with the object.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/certificates.h"
#include "support/child_process.h"

namespace reportserver {

class SmtpPeer {
 public:
  // mode: "starttls", "implicit" or "plain"; delay: seconds before a
  // message is taken; certificates: a folder of certificates to use (the
  // report server's, so that one authority covers both), else its own;
  // fault: "refuse:N", "reject:N", "drop:N", "lose:N", "hold:N" or
  // "stall:N" at the N-th message, "mute:N" at the N-th connection, or
  // "refuse:N-M" (and so on) at each of the N-th to the M-th (see
  // smtp_peer.py; with hold, stall and mute the delay is that message's
  // pause alone), empty for none.
  explicit SmtpPeer(const std::string& mode, double delay = 0, const std::filesystem::path& certificates = {},
                    const std::string& fault = {}) {
    folder_ = std::filesystem::temp_directory_path() /
              ("veltrano_smtp_" + mode + "_" + std::to_string(::getpid()) + "_" + std::to_string(++Count()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "mail");
    std::string error;
    const auto files = PrepareCertificates(certificates.empty() ? folder_ / "certificates" : certificates, &error);
    if (!files) return;
    ca_file_ = files->ca_file.string();
    int in[2];
    int out[2];
    // Everything the child needs is made before the fork: a child of a
    // process with other threads must not allocate (an allocator lock held
    // by another thread at the fork is never released in the child).
    const std::string script = std::string(VELTRANO_SOURCE_DIR) + "/tests/support/smtp_peer.py";
    const std::string mail = (folder_ / "mail").string();
    const std::string cert = files->cert_file.string();
    const std::string key = files->key_file.string();
    const std::string wait = std::to_string(delay);
    // Both pipes are closed in any other child this process starts later:
    // one that kept the server's input open would keep it running.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      execl("/usr/bin/python3", "python3", script.c_str(), mode.c_str(), cert.c_str(), key.c_str(), mail.c_str(),
            wait.c_str(), fault.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    FILE* reply = fdopen(out[0], "r");
    char line[128] = {};
    if (reply != nullptr && fgets(line, sizeof line, reply) != nullptr && sscanf(line, "READY %d", &port_) == 1) {
      ready_ = true;
    }
    if (reply != nullptr) fclose(reply);
  }
  ~SmtpPeer() {
    if (stdin_ >= 0) close(stdin_);
    AwaitOrKillChild(pid_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  SmtpPeer(const SmtpPeer&) = delete;
  SmtpPeer& operator=(const SmtpPeer&) = delete;

  bool ready() const { return ready_; }
  int port() const { return port_; }
  const std::string& ca_file() const { return ca_file_; }

  // The connections taken so far (a greeting held back or not).
  int Connections() const {
    std::ifstream in(folder_ / "mail" / "connections.log");
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line.empty() ? 0 : 1;
    return count;
  }

  // The messages kept so far, in the order they came, each with its
  // envelope lines first.
  std::vector<std::string> Messages() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "mail")) {
      if (entry.path().extension() == ".eml") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> messages;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      messages.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return messages;
  }

 private:
  static int& Count() {
    static int count = 0;
    return count;
  }
  std::filesystem::path folder_;
  std::string ca_file_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
  bool ready_ = false;
};

// The attachments of a kept message by file name, their Base64 text joined.
inline std::map<std::string, std::string> MessageAttachments(const std::string& message) {
  std::map<std::string, std::string> found;
  const std::string mark = "Content-Disposition: attachment; filename=\"";
  for (std::size_t at = message.find(mark); at != std::string::npos; at = message.find(mark, at + 1)) {
    const std::size_t nameEnd = message.find('"', at + mark.size());
    const std::size_t start = message.find("\r\n\r\n", nameEnd);
    const std::size_t end = message.find("\r\n--", start);
    if (nameEnd == std::string::npos || start == std::string::npos || end == std::string::npos) break;
    std::string data;
    for (const char c : message.substr(start + 4, end - start - 4))
      if (c != '\r' && c != '\n') data += c;
    found[message.substr(at + mark.size(), nameEnd - at - mark.size())] = data;
  }
  return found;
}

// The envelope's recipient of a kept message ("" when it names none).
inline std::string MessageEnvelopeTo(const std::string& message) {
  const std::size_t at = message.find("X-Envelope-To: ");
  if (at == std::string::npos) return {};
  const std::size_t end = message.find("\r\n", at);
  return message.substr(at + 15, end == std::string::npos ? std::string::npos : end - at - 15);
}

}  // namespace reportserver
