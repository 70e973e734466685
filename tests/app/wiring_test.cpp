// The program's composition: after WireProgram the hooks still empty are
// exactly those of the written list (each with the work that fills it), and
// every hook that a header under src/ declares is in the program's list of
// hooks, so neither list can go stale unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <string>
#include <vector>

#include "app/hooks_still_empty.h"
#include "app/runtime_error_handler.h"
#include "app/wiring.h"
#include "mainwindow/main_loop.h"

namespace {

namespace fs = std::filesystem;
using mainwindow::HookState;

// The last identifier of a hook's name: its member or setter as declared.
std::string DeclaredName(std::string_view name) {
  const std::size_t cut = name.find_last_of(".:");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

TEST(Wiring, TheHooksStillEmptyAreExactlyTheWrittenList) {
  mainwindow::ClearLoopHandlers();
  mainwindow::WireProgram();
  const std::vector<HookState> hooks = mainwindow::ProgramHooks();

  std::set<std::string> names;
  for (const HookState& hook : hooks) EXPECT_TRUE(names.insert(std::string(hook.name)).second) << hook.name;
  std::map<std::string, std::string> listed;
  for (const auto& entry : mainwindow::kHooksStillEmpty) {
    EXPECT_TRUE(listed.emplace(entry.name, entry.work).second) << "listed twice: " << entry.name;
    EXPECT_FALSE(entry.work.empty()) << entry.name;
    EXPECT_TRUE(names.contains(std::string(entry.name))) << "not a hook of the program: " << entry.name;
  }
  for (const HookState& hook : hooks) {
    const bool onList = listed.contains(std::string(hook.name));
    if (hook.set) {
      EXPECT_FALSE(onList) << hook.name << " is set now: take it off hooks_still_empty.h";
    } else if (!hook.fallsBack) {
      EXPECT_TRUE(onList) << hook.name << " is empty after WireProgram: assign it in wiring.cpp, or list the work "
                          << "that fills it in hooks_still_empty.h";
    }
    if (hook.fallsBack) {
      EXPECT_FALSE(onList) << hook.name << " falls back on purpose; it is not missing work";
    }
  }
  mainwindow::ClearLoopHandlers();
}

// The saver of the unsent texts survives the installation of the run-time
// error handler, which the start-up does after the composition.
TEST(Wiring, TheUnsentTextsSaverOutlivesTheErrorHandlersInstallation) {
  mainwindow::WireProgram();
  mainwindow::InstallRuntimeErrorHandler("/bin/true", {"/bin/true"});
  EXPECT_TRUE(mainwindow::UnsentWorkSaverSet());
  mainwindow::RemoveRuntimeErrorHandler();
}

// --- Reading the headers --------------------------------------------------------------

// The text without comments, white space runs made one space.
std::string Flattened(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "//") == 0) {
      i = text.find('\n', i);
      if (i == std::string::npos) break;
    } else if (text.compare(i, 2, "/*") == 0) {
      i = text.find("*/", i);
      if (i == std::string::npos) break;
      ++i;
      continue;
    }
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The end of the template argument list that opens at `open` ("<").
std::size_t ClosingAngle(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '<') ++depth;
    if (text[i] == '>' && --depth == 0) return i;
  }
  return std::string::npos;
}

struct Declared {
  std::string header;
  std::string name;
  bool operator<(const Declared& o) const { return std::tie(header, name) < std::tie(o.header, o.name); }
};

// The names of std::function types declared with "using Name = std::function<...>".
std::set<std::string> FunctionAliases(const std::vector<std::string>& texts) {
  std::set<std::string> aliases;
  static const std::regex alias(R"(using (\w+) = std::function<)");
  for (const std::string& text : texts)
    for (auto it = std::sregex_iterator(text.begin(), text.end(), alias); it != std::sregex_iterator(); ++it)
      aliases.insert((*it)[1]);
  return aliases;
}

// Everything a header declares that holds a function for others to call:
// members (and variables) of a std::function type or one of its aliases,
// function-pointer members, and setters that take such a function.
std::multiset<Declared> ScanHeader(const std::string& header, const std::string& text,
                                   const std::set<std::string>& aliases) {
  std::multiset<Declared> found;
  auto isIdentifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // std::function<...> name ; (or = / {)
  for (std::size_t at = text.find("std::function<"); at != std::string::npos;
       at = text.find("std::function<", at + 1)) {
    const std::size_t close = ClosingAngle(text, at + 13);
    if (close == std::string::npos) break;
    std::size_t i = close + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = i;
    while (end < text.size() && isIdentifierChar(text[end])) ++end;
    if (end == i) continue;
    std::size_t after = end;
    while (after < text.size() && text[after] == ' ') ++after;
    if (after < text.size() && (text[after] == ';' || text[after] == '=' || text[after] == '{'))
      found.insert({header, text.substr(i, end - i)});
  }
  // Alias name ; (or = / {)
  for (const std::string& alias : aliases) {
    const std::regex member("\\b" + alias + R"( (\w+) ?[;={])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), member); it != std::sregex_iterator(); ++it)
      found.insert({header, (*it)[1]});
  }
  // Type (*name)(...) ; or = ...
  static const std::regex pointer(R"(\( ?\* ?(\w+) ?\) ?\([^()]*\) ?[;=])");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pointer); it != std::sregex_iterator(); ++it)
    found.insert({header, (*it)[1]});
  // Setters (a name with "Set", or beginning "Install", "Register" or "Bind")
  // whose parameters take a function: once per name. Functions that take a
  // callback for one call only are not hooks.
  static const std::regex setterName(R"(^(\w*Set|Install|Register|Bind)[A-Z]\w*$)");
  std::set<std::string> functions;
  // (A parameter's default may be "{}".)
  static const std::regex function(R"(\b([A-Za-z]\w*) ?\(((?:[^;{}]|\{\})*?)\) ?(const )?[;{])");
  static const std::regex pointerParameter(R"(\( ?\* ?\w* ?\) ?\()");
  static const std::set<std::string> keywords = {"if", "for", "while", "switch", "return", "sizeof", "catch"};
  for (auto it = std::sregex_iterator(text.begin(), text.end(), function); it != std::sregex_iterator(); ++it) {
    const std::string parameters = (*it)[2];
    if (keywords.contains((*it)[1]) || !std::regex_match(std::string((*it)[1]), setterName)) continue;
    bool takesFunction = parameters.find("std::function<") != std::string::npos ||
                         std::regex_search(parameters, pointerParameter);
    for (const std::string& alias : aliases)
      takesFunction |= std::regex_search(parameters, std::regex("\\b" + alias + "\\b"));
    if (takesFunction) functions.insert((*it)[1]);
  }
  for (const std::string& name : functions) found.insert({header, name});
  return found;
}

// Declarations that take a function but are not hooks of the composition.
struct NotAHook {
  const char* header;
  const char* name;
  const char* why;
};
constexpr NotAHook kNotHooks[] = {
    {"src/kit/loop_handlers.h", "SetMenuHandler", "the loop's dispatch table by menu id, filled by each window"},
    {"src/kit/loop_handlers.h", "SetGadgetHandler", "the loop's dispatch table by gadget, filled by each window"},
    {"src/kit/loop_handlers.h", "SetWindowSizeHandler", "the loop's size table by window, filled by each window"},
    {"src/mainwindow/admin_commands.h", "SetWindowOpener", "the window commands' openers by menu id, filled by each window"},
    {"src/layouts/picture_drops.h", "SetPictureDropAction", "the picture drops' actions by drop kind, filled by each window"},
    {"src/layouts/picture_drops.h", "SetFileDropHandler", "the file drops' handlers by gadget, filled by each window"},
    {"src/app/runtime_error_handler.h", "SetUnsentWorkSaver",
     "sets RuntimeErrorServices.saveUnsentWork, which is listed"},
    {"src/pdf/pdf_writer.h", "PdfSetHeaderProcedure", "set per document by the code that writes it"},
    {"src/pdf/pdf_writer.h", "PdfSetFooterProcedure", "set per document by the code that writes it"},
    {"src/pdf/pdf_writer.h", "PdfSetAcceptPageBreakProcedure", "set per document by the code that writes it"},
    {"src/pdf/pdf_writer.h", "PdfSetCompressProcedure", "set per document by the code that writes it"},
    {"src/pdf/writer_state.h", "headerProcedure", "the writer's copy of a per-document procedure"},
    {"src/pdf/writer_state.h", "footerProcedure", "the writer's copy of a per-document procedure"},
    {"src/pdf/writer_state.h", "acceptPageBreakProcedure", "the writer's copy of a per-document procedure"},
    {"src/pdf/writer_state.h", "compressProcedure", "the writer's copy of a per-document procedure"},
};

TEST(Wiring, EveryHookDeclaredUnderSrcIsInTheProgramsList) {
  const fs::path source = fs::path(VELTRANO_SOURCE_DIR);
  std::vector<std::pair<std::string, std::string>> headers;  // relative path, flattened text
  for (const auto& entry : fs::recursive_directory_iterator(source / "src")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
    const std::string relative = fs::relative(entry.path(), source).generic_string();
    if (relative.starts_with("src/platform/")) continue;  // the platform's own callbacks are not hooks
    headers.emplace_back(relative, Flattened(entry.path()));
  }
  ASSERT_GT(headers.size(), 20u);
  std::vector<std::string> texts;
  for (const auto& [path, text] : headers) texts.push_back(text);
  const std::set<std::string> aliases = FunctionAliases(texts);

  std::multiset<Declared> declared;
  for (const auto& [path, text] : headers) declared.merge(ScanHeader(path, text, aliases));

  std::multiset<Declared> listed;
  for (const HookState& hook : mainwindow::ProgramHooks())
    listed.insert({std::string(hook.header), DeclaredName(hook.name)});
  for (const NotAHook& other : kNotHooks) listed.insert({other.header, other.name});

  for (const Declared& d : declared)
    EXPECT_EQ(declared.count(d), listed.count(d))
        << d.header << ": " << d.name << " is declared " << declared.count(d) << " time(s) but listed "
        << listed.count(d) << " time(s): add it to ProgramHooks in wiring.cpp (or to kNotHooks here)";
  for (const Declared& l : listed)
    EXPECT_TRUE(declared.contains(l)) << l.header << ": " << l.name << " is listed but no longer declared there";
}

}  // namespace
