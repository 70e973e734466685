#include "exchange/gdpr_import_window.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "admin/dialog_frame.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/server_value.h"
#include "core/unicode_text.h"
#include "exchange/gdpr_file_check.h"
#include "exchange/gdpr_import_records.h"
#include "exchange/gdpr_import_run.h"
#include "exchange/gdpr_reader.h"
#include "exchange/gdpr_windows.h"
#include "exchange/ids.h"
#include "kit/help_links.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/modal_loop.h"
#include "kit/window_utils.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/requester.h"
#include "platform/window.h"

namespace exchange {

using namespace ids;

namespace {

constexpr int kImportWidth = 662;
constexpr int kImportHeight = 348;  // under the banner
constexpr int kImportWaitMs = 10;
constexpr int kImportLastStep = 11;

int ImportWindowOwner = 0;
std::string LastImportFile;

void BuildImportWindow(int owner) {
  if (!admin::OpenBannerDialog(kGdprImportWindow, kImportWidth, kImportHeight, false, owner, "GDPR Data Import",
                               kGdprImportIcon))
    return;
  const int top = admin::kBannerFoot;
  core::CreateImageButton(kGdprImportHelpButton, 4, top + 4, 90, 25, "Help");
  core::CreateImageButton(kGdprImportLoadButton, 98, top + 4, 90, 25, "Load");
  core::CreateImageButton(kGdprImportCancelButton, 568, top + 4, 90, 25, "Cancel");
  plat::ListIconGadget(kGdprImportLog, 4, top + 33, 654, 286, "Log", 620,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kNoHeader);
  plat::ProgressBarGadget(kGdprImportProgress, 4, top + 323, 654, 21, 0, 100);
}

void MarkTopLine(bool ok) {
  if (plat::CountGadgetItems(kGdprImportLog) == 0) return;
  plat::SetGadgetItemImage(kGdprImportLog, 0, core::IconImage(ok ? kImportTickImage : kImportCrossImage));
  plat::SetGadgetItemData(kGdprImportLog, 0, ok ? kLogTicked : kLogCrossed);
}

// The log list: lines at the top, marks on the top line.
class WindowLog : public ImportLog {
 public:
  void Add(std::string_view line) override { plat::AddGadgetItem(kGdprImportLog, 0, line); }
  void Mark(bool ok) override { MarkTopLine(ok); }
};

// The file the administrator chose, ".gdpr" added when its extension differs.
std::optional<std::filesystem::path> ChooseImportFile() {
  const std::string answer =
      plat::OpenFileRequester("GDPR Import", GdprChooserStart(LastImportFile, ""), "GDPR (*.gdpr)|*.gdpr");
  if (answer.empty()) return std::nullopt;
  LastImportFile = answer;
  std::filesystem::path path(answer);
  if (core::ToLowerText(path.extension().string()) != ".gdpr") path += ".gdpr";
  return path;
}

// Whether the file's teachers hold the administrator of the account: the
// teacher whose log-in is the account code (read with that code's key).
bool FileHoldsAdministrator(const GdprArchive& archive, const std::string& account) {
  if (account.empty()) return false;
  core::ClearImportKey();
  core::SetImportKey(account);
  const JsonEntry entry = ReadJsonEntry(archive, import_entries::kUsers);
  bool found = false;
  if (entry.state == JsonEntryState::kRead) {
    for (const core::UserRecord& user : ReadImportUsers(entry.document))
      found = found || core::ToLowerText(core::TrimBlanks(user.login)) == account;
  }
  core::ClearImportKey();
  return found;
}

struct ImportLoop {
  std::string account, user, password;
  WindowLog log;
  std::unique_ptr<GdprImportRun> run;
  bool open = true;

  // The account code of the school whose file it is: the file's name (as
  // the export proposes it), else the account signed in to, else the
  // code the administrator types; empty when none names an administrator
  // of the file (or the question was cancelled).
  // A file that names no administrator under those codes and is damaged
  // (or holds no school's lists) is refused for that, before anything is
  // asked: `refused` is then set and the result empty.
  std::string AccountOfFile(const GdprArchive& archive, const std::string& fileName, const std::string& stem,
                            bool* refused) {
    const auto code = [](std::string_view text) { return core::ToLowerText(core::TrimBlanks(text)); };
    for (const std::string& candidate : {code(stem), code(account)})
      if (FileHoldsAdministrator(archive, candidate)) return candidate;
    core::ClearImportKey();
    core::SetImportKey(code(stem));
    const GdprFileCheck check = CheckGdprFile(archive);
    if (check.Refused()) {
      *refused = true;
      Refuse(fileName + (check.noSchoolData ? " is not a GDPR data file." : " is damaged and was not imported."),
             check.refusals);
      return {};
    }
    core::ClearImportKey();
    const std::string typed = code(plat::InputRequester(
        "GDPR Import", "Which school's file is this? Type the school's account code:", ""));
    return FileHoldsAdministrator(archive, typed) ? typed : std::string();
  }

  void Load() {
    if (run && run->End() == ImportEnd::kRunning) {
      core::ShowWarningMessage("Already uploading GDPR data file.");
      return;
    }
    const std::optional<std::filesystem::path> path = ChooseImportFile();
    if (!path) return;
    plat::ClearGadgetItems(kGdprImportLog);
    const std::string fileName = path->filename().string();
    std::string why;
    std::optional<GdprArchive> archive = GdprArchive::OpenFile(*path, &why);
    if (!archive) {
      std::error_code ec;
      Refuse(fileName + (std::filesystem::is_regular_file(*path, ec) ? " is not a GDPR data file." : " cannot be opened."),
             {why});
      return;
    }
    bool refused = false;
    const std::string adminName = AccountOfFile(*archive, fileName, path->stem().string(), &refused);
    if (refused) return;
    if (adminName.empty()) {
      Refuse(fileName + " was not imported: the school's account code is not known.",
             {"The account code typed names no administrator among the file's teachers."});
      return;
    }
    core::ClearImportKey();
    core::SetImportKey(adminName);
    // The whole file is judged before the first request: an import cannot be undone.
    const GdprFileCheck check = CheckGdprFile(*archive);
    if (check.Refused()) {
      Refuse(fileName + (check.noSchoolData ? " is not a GDPR data file." : " is damaged and was not imported."),
             check.refusals);
      return;
    }
    log.Add("Checked " + fileName + ": " + std::to_string(archive->Entries().size()) + " entries.");
    log.Mark(true);
    for (const std::string& line : check.unresolved) log.Add(line);
    plat::DisableGadget(kGdprImportLoadButton, true);
    run = std::make_unique<GdprImportRun>(std::move(*archive), adminName, ImportCredentials{account, user, password},
                                          log);
  }

  // A file refused before anything was sent: the reasons in the log and the
  // first in a message; Load stays enabled for another file.
  void Refuse(const std::string& what, const std::vector<std::string>& reasons) {
    core::ClearImportKey();
    log.Add(what);
    log.Mark(false);
    for (const std::string& reason : reasons)
      if (!reason.empty()) log.Add("  " + reason);
    std::string text = what;
    if (!reasons.empty() && !reasons.front().empty()) text += "\r\r" + reasons.front();
    core::ShowWarningMessage(text + "\r\rNothing was sent to the server.");
  }

  void Handle(const plat::Event& event) {
    if (event.kind == plat::EventKind::kTimer) {
      core::ForwardTimerEvent(event);
      return;
    }
    if (event.window != kGdprImportWindow) return;
    if (event.kind == plat::EventKind::kClose) {
      open = false;
      return;
    }
    if (event.kind != plat::EventKind::kGadget || event.type != plat::GadgetEventType::kLeftClick) return;
    switch (event.gadget) {
      case kGdprImportCancelButton: open = false; break;
      case kGdprImportHelpButton: core::OpenHelpTopic(""); break;
      case kGdprImportLoadButton: Load(); break;
      default: break;
    }
  }

  // One step; at the end of a run, what follows it.
  void Step() {
    if (run->RunStep()) return;
    switch (run->End()) {
      case ImportEnd::kCompleted:
        core::ShowClickOkMessage("Completed importing GDPR data.\r\rYou should now restart " + core::ProgramTitle +
                                 " as soon as possible.");
        open = false;
        break;
      case ImportEnd::kCancelled:
        open = false;
        break;
      default: {
        // The window stays open with its log; Load may start again.
        plat::DisableGadget(kGdprImportLoadButton, false);
        const int failures = run->Failures();
        core::ShowWarningMessage(run->Step() > kImportLastStep
                                     ? "Completed importing GDPR data with " + std::to_string(failures) + " failure" +
                                           (failures == 1 ? "" : "s") +
                                           ".\r\rThe lines marked with a cross in the log were not imported."
                                     : std::string("The GDPR import stopped before it finished; the log says why."));
        break;
      }
    }
  }
};

}  // namespace

int OpenGdprImportWindow(std::string_view accountCode, std::string_view username, std::string_view password,
                         int parent) {
  if (parent == 0) parent = core::ids::kMainWindow;
  if (!admin::RaiseBannerWindow(kGdprImportWindow, ImportWindowOwner, parent, BuildImportWindow)) return 0;
  plat::ClearGadgetItems(kGdprImportLog);
  plat::DisableGadget(kGdprImportLoadButton, false);
  if (!core::ConfirmAction("upload data (no undo, will destroy existing data)")) return 0;
  ImportLoop loop{std::string(accountCode), std::string(username), std::string(password), {}, nullptr, true};
  // Cancel also acts while a request waits: the run then ends after it.
  plat::BindGadgetCallback(kGdprImportCancelButton, [&loop](const plat::Event& event) {
    if (event.type == plat::GadgetEventType::kLeftClick && loop.run) loop.run->Cancel();
  });
  plat::DisableWindow(parent, true);
  plat::HideWindow(kGdprImportWindow, false);
  while (loop.open) {
    const plat::Event event = plat::WaitEvent(kImportWaitMs);
    if (event) {
      loop.Handle(event);
    } else if (loop.run && loop.run->End() == ImportEnd::kRunning) {
      loop.Step();
    }
  }
  plat::BindGadgetCallback(kGdprImportCancelButton, {});
  core::ClearImportKey();
  plat::HideWindow(kGdprImportWindow, true);
  plat::DisableWindow(parent, false);
  return 0;
}

}  // namespace exchange
