#pragma once
// A print queue for the tests: Debian's cupsd, started on a loopback port
// with a configuration of its own in a temporary folder, and one queue whose
// device is printer-driver-cups-pdf's backend, which writes each job as a
// PDF file into the folder. The server ends with the object.
//
// The cups-pdf backend reads its settings only from /etc/cups and refuses to
// run without root privileges, so the server runs in a mount namespace of
// its own in which the folder's settings stand in for /etc/cups (the real
// one is never touched). Without root, or without the packages, the queue
// is not ready and reason() says why.
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"

namespace reportserver {

class CupsQueue {
 public:
  static constexpr const char* kQueue = "veltrano-pdf";

  CupsQueue() {
    namespace fs = std::filesystem;
    for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/lpstat", "/usr/bin/unshare",
                             "/usr/lib/cups/backend/cups-pdf", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"}) {
      if (!fs::exists(tool)) {
        reason_ = std::string(tool) + " is missing (scripts/install-deps.sh installs cups-daemon, cups-client, "
                                      "cups-filters and printer-driver-cups-pdf)";
        return;
      }
    }
    if (::geteuid() != 0) {
      reason_ = "the cups-pdf backend runs only with root privileges and reads its settings only from /etc/cups";
      return;
    }
    folder_ = fs::temp_directory_path() / ("veltrano_cups_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    for (const char* sub : {"etc", "etc/ppd", "spool", "cache", "state", "log", "out", "pdf-spool", "cups-pdf"}) {
      fs::create_directories(folder_ / sub);
    }
    // The filters run as the lp user: they reach the folder and its
    // temporary files.
    fs::create_directories(folder_ / "tmp");
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
    port_ = FreePort();
    const std::string d = folder_.string();
    Write("etc/cupsd.conf", "Listen 127.0.0.1:" + std::to_string(port_) +
                                "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                "  </Limit>\n</Policy>\n");
    Write("etc/cups-files.conf", "ServerRoot " + d + "/etc\nRequestRoot " + d + "/spool\nTempDir " + d +
                                     "/tmp\nCacheDir " + d + "/cache\nStateDir " + d + "/state\nErrorLog " + d +
                                     "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                                     "/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                     "FileDevice No\n");
    Write("cups-pdf/cups-pdf.conf", "Out " + d + "/out\nAnonDirName " + d + "/out\nSpool " + d + "/pdf-spool\nLog " +
                                        d + "/log\nGrp lp\n");
    // Made before the fork: the child of a process with other threads must
    // not allocate.
    const std::string script = "mount --bind '" + d + "/cups-pdf' /etc/cups && exec /usr/sbin/cupsd -f -c '" + d +
                               "/etc/cupsd.conf' -s '" + d + "/etc/cups-files.conf' >'" + d + "/log/cupsd.out' 2>&1";
    pid_ = fork();
    if (pid_ == 0) {
      // The server ends with the test even when the test is killed.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execl("/usr/bin/unshare", "unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) {
      reason_ = "fork failed";
      return;
    }
    const std::string server = "127.0.0.1:" + std::to_string(port_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Run("lpstat -h " + server + " -r").find("scheduler is running") == std::string::npos) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_ || std::chrono::steady_clock::now() > deadline) {
        pid_ = -1;
        reason_ = "cupsd did not start: " + Read("log/cupsd.out") + Read("log/error_log");
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::string added = Run("lpadmin -h " + server + " -p " + kQueue +
                                  " -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E && lpadmin -h " +
                                  server + " -d " + kQueue + " && lpstat -h " + server + " -d");
    if (added.find(std::string("destination: ") + kQueue) == std::string::npos) {
      reason_ = "the queue could not be added: " + added;
      return;
    }
    server_ = server;
    ready_ = true;
  }
  ~CupsQueue() {
    if (used_) {
      ::unsetenv("CUPS_SERVER");
      SetClientServer(nullptr);
    }
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      AwaitOrKillChild(pid_);
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  CupsQueue(const CupsQueue&) = delete;
  CupsQueue& operator=(const CupsQueue&) = delete;

  bool ready() const { return ready_; }
  const std::string& reason() const { return reason_; }
  // "127.0.0.1:port".
  const std::string& server() const { return server_; }

  // Points this process's CUPS client at the queue's server: CUPS_SERVER
  // for a client not yet started, and, when the printing support has loaded
  // the client already (an earlier test asked for printers), its own call.
  // The object gives the default server back when it ends.
  void UseFromThisProcess() {
    ::setenv("CUPS_SERVER", server_.c_str(), 1);
    SetClientServer(server_.c_str());
    used_ = true;
  }

  // Waits until the queue has finished every job (false after the time
  // limit); then the PDF files cups-pdf wrote, sorted by name.
  bool WaitUntilIdle(std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (Run("lpstat -h " + server_ + " -o " + kQueue).empty() &&
          Run("lpstat -h " + server_ + " -W completed -o " + kQueue).find(kQueue) != std::string::npos) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "out")) {
      if (entry.path().extension() == ".pdf") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  // The scheduler's log, for a failure's message.
  std::string Log() const { return Read("log/error_log"); }

  static std::string Run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
  }

 private:
  static void SetClientServer(const char* server) {
    void* client = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (client == nullptr) return;
    using SetServer = void (*)(const char*);
    if (auto set = reinterpret_cast<SetServer>(dlsym(client, "cupsSetServer"))) set(server);
    dlclose(client);
  }
  static int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
    close(s);
    return port;
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path folder_;
  std::string server_;
  std::string reason_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool ready_ = false;
  bool used_ = false;
};

}  // namespace reportserver
