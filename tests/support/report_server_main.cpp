// report-server: the local report server on its own, for the demo.
//
//   report-server --data <school-folder-or-saved-file> [--save FILE [--overwrite]] [--port N]
//                 [--cert-dir DIR] [--chat-key KEY [--chat-reply TEXT]] [--new-school]
//
// It prints the base address and the certificate authority's file, which the
// program's connection settings name, and serves until interrupted. A school
// read from a saved file is saved back to it after every change (or to
// --save FILE), so a teacher's work is kept between runs. A --save FILE that
// already holds a school other than --data is not written over: the server
// does not start, unless --overwrite says to replace it.
//
// With --chat-key it also runs the stand-in for the AI chat service (under
// the same certificate authority), gives the school that key and prints the
// service's address for the program's AI address setting; --chat-reply is
// the text it answers every request with. --new-school starts the school
// without report periods, forms or students (MakeNewSchool).

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "support/chat_service.h"
#include "support/report_server.h"

namespace {

int Usage() {
  std::cerr << "usage: report-server --data <school-folder-or-saved-file> [--save FILE [--overwrite]] [--port N]"
               " [--cert-dir DIR] [--chat-key KEY [--chat-reply TEXT]] [--new-school]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  reportserver::ServerOptions options;
  std::string chat_key;
  std::string chat_reply;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--new-school") {
      options.new_school = true;
      continue;
    }
    if (arg == "--overwrite") {
      options.overwrite_save_file = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--data") {
      options.data = value;
    } else if (arg == "--save") {
      options.save_file = value;
    } else if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value, &end, 10);
      if (*end != '\0' || port < 0 || port > 65535) return Usage();
      options.port = static_cast<int>(port);
    } else if (arg == "--cert-dir") {
      options.cert_dir = value;
    } else if (arg == "--chat-key") {
      chat_key = value;
    } else if (arg == "--chat-reply") {
      chat_reply = value;
    } else {
      return Usage();
    }
  }
  if (options.data.empty() || (chat_key.empty() && !chat_reply.empty())) return Usage();
  if (options.save_file.empty() && std::filesystem::is_regular_file(options.data)) options.save_file = options.data;

  // Wait for the end signal on this thread; the server's threads never see it.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  reportserver::ReportServer server;
  std::string error;
  if (!server.Start(options, &error)) {
    std::cerr << "report-server: " << error << "\n";
    return 1;
  }
  reportserver::ChatService chat;
  if (!chat_key.empty()) {
    if (!chat.Start(server.CaFile().parent_path(), &error) ||
        !server.EditDetails({{"variables", {{"openaikey", chat_key}}}})) {
      std::cerr << "report-server: the AI chat service: " << (error.empty() ? server.LastError() : error) << "\n";
      server.Stop();
      return 1;
    }
    chat.SetKey(chat_key);
    chat.SetDefaultContent(chat_reply);
  }
  std::cout << "Account code: " << server.AccountCode() << "\n"
            << "Base address: " << server.BaseUrl() << "\n";
  if (!chat_key.empty()) std::cout << "AI service: " << chat.Address() << "\n";
  std::cout << "Certificate authority: " << std::filesystem::absolute(server.CaFile()).string() << "\n";
  if (!options.save_file.empty()) {
    std::cout << "Saving to: " << std::filesystem::absolute(options.save_file).string() << "\n";
  }
  std::cout << std::flush;

  int received = 0;
  sigwait(&signals, &received);
  chat.Stop();
  server.Stop();
  const std::string last_error = server.LastError();
  if (!last_error.empty()) {
    std::cerr << "report-server: " << last_error << "\n";
    return 1;
  }
  return 0;
}
