// The report-server program of the demo: its command line, what it prints,
// and the data file it keeps between runs.

#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/report_server.h"
#include "support/test_requests.h"

namespace reportserver {
namespace {

// One run of the program, ended with SIGTERM.
class ProgramRun {
 public:
  explicit ProgramRun(const std::vector<std::string>& arguments) {
    const std::string program = std::string(VELTRANO_BINARY_DIR) + "/tests/support/report-server";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_ = out[0];
  }
  ~ProgramRun() {
    if (pid_ > 0) Stop();  // a failed test still ends the program
    if (output_ >= 0) ::close(output_);
  }

  // The "Name: value" lines printed at start, read until the CA line.
  std::map<std::string, std::string> ReadBanner() {
    std::map<std::string, std::string> lines;
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.find("Certificate authority:") == std::string::npos || text.back() != '\n') {
      pollfd p{output_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline || ::poll(&p, 1, 200) < 0) break;
      if (p.revents == 0) continue;
      char buffer[512];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    read_ += text;
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      const size_t colon = line.find(": ");
      if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }

  // Everything the program wrote, once it has ended (after Wait or Stop).
  std::string Output() {
    char buffer[512];
    for (ssize_t n; (n = ::read(output_, buffer, sizeof buffer)) > 0;) read_.append(buffer, size_t(n));
    return read_;
  }

  // Ends the program as Ctrl-C would; gives its exit status.
  int Stop() {
    ::kill(pid_, SIGTERM);
    return Wait();
  }

  // Waits a minute at most for the program to end by itself; gives its exit
  // status (-1 when it had to be killed).
  int Wait() {
    int status = 0;
    std::string failure;
    const bool ended = AwaitChild(pid_, std::chrono::seconds(60), "the report server to end", status, failure);
    pid_ = -1;
    if (!ended) {
      ADD_FAILURE() << failure;
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string read_;  // what ReadBanner read
};

Json PostTo(const std::map<std::string, std::string>& banner, std::string_view command, const Json& body) {
  const std::string base = banner.at("Base address");
  httplib::SSLClient client("127.0.0.1", std::stoi(base.substr(base.rfind(':') + 1)));
  client.set_ca_cert_path(banner.at("Certificate authority").c_str());
  client.enable_server_certificate_verification(true);
  const auto result = client.Post(("/live/" + std::string(command)).c_str(), body.dump(), "application/json");
  return result ? Json::parse(result->body, nullptr, false) : Json();
}

TEST(ReportServerProgram, ServesTheSchoolAndKeepsItsWorkBetweenRuns) {
  const auto folder = std::filesystem::temp_directory_path() / ("report-server-demo-" + std::to_string(::getpid()));
  const std::string saved = (folder / "school.json").string();
  const std::string certs = (folder / "certs").string();
  const Json login = testing::WithMembers(testing::Credentials("hwright", "Blåbær-7A"), {{"licence", "brookfield"}});
  {
    ProgramRun run({"--data", SeedSchoolFolder().string(), "--save", saved, "--cert-dir", certs});
    const auto banner = run.ReadBanner();
    ASSERT_EQ(banner.count("Base address"), 1u);
    EXPECT_EQ(banner.at("Account code"), "brookfield");
    EXPECT_EQ(banner.at("Certificate authority"), certs + "/ca.pem");
    EXPECT_EQ(PostTo(banner, "validate", login)["status"], "ok");
    EXPECT_EQ(run.Stop(), 0);
  }
  {
    // A saved file as data is saved back to itself.
    ProgramRun run({"--data", saved, "--port", "0", "--cert-dir", certs});
    const auto banner = run.ReadBanner();
    ASSERT_EQ(banner.count("Saving to"), 1u);
    EXPECT_EQ(banner.at("Saving to"), saved);
    EXPECT_EQ(PostTo(banner, "validate", login)["status"], "ok");
    const Json users = PostTo(banner, "getusers", testing::Credentials("hwright", "Blåbær-7A"));
    EXPECT_EQ(users["users"][3]["weblogincount"], 2);
    // A second server on the same file does not start (it would write its
    // own copy of the school over this one's saves); the lock file names
    // the server that runs.
    ProgramRun second({"--data", saved, "--cert-dir", certs});
    EXPECT_EQ(second.Wait(), 1);
    std::ifstream lock(SaveFileLock(saved));
    const std::string named((std::istreambuf_iterator<char>(lock)), std::istreambuf_iterator<char>());
    EXPECT_EQ(named, "Base address: " + banner.at("Base address") + "\nCertificate authority: " +
                         banner.at("Certificate authority") + "\n");
    EXPECT_EQ(run.Stop(), 0);
  }
  std::string error;
  const auto school = LoadSchool(saved, DefaultProtocolConstants(), &error);
  ASSERT_TRUE(school) << error;
  EXPECT_EQ(school->FindRecord("users", 4)->value("weblogincount", 0), 2);

  ProgramRun wrong({"--data", (folder / "missing").string(), "--cert-dir", certs});
  EXPECT_EQ(wrong.Wait(), 1);
  std::filesystem::remove_all(folder);
}

// A --save file that holds a school saved earlier is not written over with
// the --data school: the server does not start and says how to go on with
// the saved school or replace it; --overwrite replaces it. An empty file
// holds nothing to keep.
TEST(ReportServerProgram, ASavedSchoolIsWrittenOverOnlyWhenAsked) {
  const auto folder = std::filesystem::temp_directory_path() / ("report-server-kept-" + std::to_string(::getpid()));
  const std::string saved = (folder / "school.json").string();
  const std::string certs = (folder / "certs").string();
  const std::string seed = SeedSchoolFolder().string();
  const Json login = testing::WithMembers(testing::Credentials("hwright", "Blåbær-7A"), {{"licence", "brookfield"}});
  const auto logIns = [&saved] {
    std::string error;
    const auto school = LoadSchool(saved, DefaultProtocolConstants(), &error);
    EXPECT_TRUE(school) << error;
    return school ? school->FindRecord("users", 4)->value("weblogincount", -1) : -1;
  };
  {
    ProgramRun run({"--data", seed, "--save", saved, "--cert-dir", certs});
    const auto banner = run.ReadBanner();
    ASSERT_EQ(banner.count("Base address"), 1u);
    EXPECT_EQ(PostTo(banner, "validate", login)["status"], "ok");
    EXPECT_EQ(run.Stop(), 0);
  }
  ASSERT_EQ(logIns(), 1);
  std::ifstream before(saved, std::ios::binary);
  const std::string kept((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());

  ProgramRun refused({"--data", seed, "--save", saved, "--cert-dir", certs});
  EXPECT_EQ(refused.ReadBanner().count("Base address"), 0u);  // read until it ends, or serves
  EXPECT_EQ(refused.Stop(), 1);
  const std::string said = refused.Output();
  EXPECT_NE(said.find(saved + " already holds a school saved earlier"), std::string::npos) << said;
  EXPECT_NE(said.find("--overwrite"), std::string::npos) << said;
  std::ifstream after(saved, std::ios::binary);
  EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>()) == kept)
      << "the saved school was written over";

  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "an empty file" : "--overwrite");
    if (emptied) std::ofstream(saved, std::ios::trunc);
    std::vector<std::string> arguments{"--data", seed, "--save", saved, "--cert-dir", certs};
    if (!emptied) arguments.push_back("--overwrite");
    ProgramRun run(arguments);
    ASSERT_EQ(run.ReadBanner().count("Base address"), 1u);
    EXPECT_EQ(run.Stop(), 0);
    EXPECT_EQ(logIns(), 0);  // the seed school, saved over the file
  }
  std::filesystem::remove_all(folder);
}

// With --chat-key the demo also runs the AI chat stand-in under the same
// certificate authority, and the school's details carry the key.
TEST(ReportServerProgram, RunsTheChatStandInWithTheSchoolsKey) {
  ProgramRun run({"--data", SeedSchoolFolder().string(), "--chat-key", "sk-demo", "--chat-reply", "Rewritten."});
  const auto banner = run.ReadBanner();
  ASSERT_EQ(banner.count("AI service"), 1u);
  const Json details = PostTo(banner, "getdetails", testing::Credentials("hwright", "Blåbær-7A"));
  const std::string variables = details.value("variables", std::string());
  const std::string key = "openaikey=" + EncodeServerValue(EncodeServerValue("sk-demo"));
  EXPECT_NE(variables.find(key), std::string::npos) << variables;

  const std::string address = banner.at("AI service");
  httplib::SSLClient client("127.0.0.1", std::stoi(address.substr(address.rfind(':') + 1)));
  client.set_ca_cert_path(banner.at("Certificate authority").c_str());
  client.enable_server_certificate_verification(true);
  const std::string request = R"({"messages":[{"role":"system","content":"rewrite\rSome text"}]})";
  for (const auto& [bearer, status] : {std::pair<std::string, int>{"Bearer sk-demo", 200}, {"Bearer sk-other", 401}}) {
    const auto result =
        client.Post("/v1/chat/completions", httplib::Headers{{"Authorization", bearer}}, request, "application/json");
    ASSERT_TRUE(result) << bearer;
    EXPECT_EQ(result->status, status) << bearer;
    if (status == 200) EXPECT_EQ(Json::parse(result->body)["choices"][0]["message"]["content"], "Rewritten.");
  }
  EXPECT_EQ(run.Stop(), 0);

  // A reply without a key is refused as a usage error.
  ProgramRun lone({"--data", SeedSchoolFolder().string(), "--chat-reply", "Rewritten."});
  EXPECT_EQ(lone.Wait(), 2);
}

}  // namespace
}  // namespace reportserver
