/*
 * Keeps SupportFileList in step with the register on disk, the package files beside it and the
 * server's reply. DownloadPackages runs the steps in a fixed order: load the register, merge the
 * reply, write back the packages whose dates differ. The list carries the state from step to step,
 * so the merge relies on the load having come first. The backup permission is a separate request
 * whose reply is judged by a function of its own.
 */
#include "server/support_packages.h"

#include "core/unicode_text.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "core/data_folders.h"
#include "core/date_text.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "server/list_downloads.h"
#include "server/server_globals.h"

namespace server {

namespace {

constexpr std::string_view kRegisterName = "files.txt";

std::filesystem::path RegisterPath() { return core::PackagesFolder / kRegisterName; }

std::string PackageFileName(const SupportFileRecord& package) { return package.name + "." + package.ext; }

// The name is checked before the path is built, so one with separators never reaches the file
// system. The error_code form turns a missing file into false instead of an exception.
bool HasPackageFile(const SupportFileRecord& package) {
  const std::string fileName = PackageFileName(package);
  if (!IsPlainFileName(fileName)) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(core::PackagesFolder / fileName, ec);
  return !ec && size > 0;
}

// The packages whose files are held, from the register.
void LoadPackageRegister() {
  // Emptied first, so that entries of an earlier download do not stay beside those of the
  // register.
  SupportFileList.Clear();
  const core::PrefsFile reg = core::PrefsFile::Load(RegisterPath());
  for (const core::PrefsGroup& group : reg.NamedGroups()) {
    SupportFileRecord package;
    package.id = ReplyInt32(Json(group.Name()));
    package.name = group.Text("Name");
    package.ext = group.Text("Ext");
    package.required = group.Number("Required");
    package.updated = group.Number64("Updated");
    package.downloaded = group.Number64("Downloaded");
    if (package.id > 0 && HasPackageFile(package)) SupportFileList.Add(std::move(package));
  }
}

void WritePackageRegister() {
  core::PrefsFile reg = core::PrefsFile::Load(RegisterPath());
  for (const SupportFileRecord& package : SupportFileList) {
    // Equal dates mean that the copy held is the server's, and its group stays as loaded. With
    // updated 200 and downloaded 150 the group is rewritten.
    if (package.downloaded == package.updated) continue;
    const std::string group = std::to_string(package.id);
    reg.SetText(group, "Name", package.name);
    reg.SetText(group, "Ext", package.ext);
    reg.SetNumber(group, "Required", package.required);
    reg.SetText(group, "Updated", std::to_string(package.updated));
    reg.SetText(group, "Downloaded", std::to_string(package.downloaded));
  }
  reg.Save(RegisterPath(), true);
}

}  // namespace

// A NUL is refused too, because it would cut the name short wherever it is passed on as a C
// string. "a.zip" passes, "a/b.zip" does not.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::int32_t ReadPackageList(const Json& root) {
  const Json* array = FindListArray(root, "packages");
  std::int32_t count = 0;
  if (array != nullptr) {
    for (const Json& element : *array) {
      if (!element.is_object()) continue;
      ++count;
      SupportFileRecord read;
      if (const Json* v = FindMember(element, "id")) read.id = ReplyInt32(*v);
      if (const Json* v = FindMember(element, "name")) read.name = ReplyText(*v);
      if (const Json* v = FindMember(element, "ext")) read.ext = ReplyText(*v);
      if (const Json* v = FindMember(element, "required")) read.required = ReplyInt32(*v);
      if (const Json* v = FindMember(element, "updated_on")) {
        read.updated = core::ParseDateByMask(core::ServerDateMask, ReplyText(*v));
      }
      // For a known id only the server's date moves; downloaded keeps its value, and the gap
      // between the two is what WritePackageRegister looks for. An id repeated within one reply is
      // found here as well, and its last date wins.
      SupportFileRecord* known =
          SupportFileList.FindKeep([&](const SupportFileRecord& p) { return p.id == read.id; });
      if (known != nullptr) {
        known->updated = read.updated;
      } else if (read.id > 0 && IsPlainFileName(PackageFileName(read))) {
        SupportFileList.Add(std::move(read));
      }
    }
  }
  std::vector<SupportFileRecord> sorted(SupportFileList.begin(), SupportFileList.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  SupportFileList.Clear();
  for (SupportFileRecord& package : sorted) SupportFileList.Add(std::move(package));
  SupportFileList.SetCurrentIndex(std::nullopt);
  return count;
}

std::int32_t DownloadPackages(int statusBar) {
  core::CreatePrivateFolder(core::PackagesFolder);
  LoadPackageRegister();
  // Offline the register stands as it is.
  if (WorkingOffline()) return 0;
  const std::optional<Json> reply =
      RequestReplyObject("getpackages", RequestMembers::object(), statusBar, FailureDisplay::kShow);
  // Without a reply the list still holds what the register gave.
  if (!reply) return 0;
  const std::int32_t count = ReadPackageList(*reply);
  WritePackageRegister();
  return count;
}

std::int32_t RefreshRequiredPackages(int statusBar) {
  // The count is dropped, so the result does not tell a failed download from a successful one.
  DownloadPackages(statusBar);
  return 0;
}

std::int32_t ReadBackupPermission(const Json& reply) {
  // 'status' and 'allow' are read apart: a reply that allows the export
  // allows it whatever its status says.
  if (const Json* status = FindMember(reply, "status")) {
    const std::string text = ReplyText(*status);
    if (core::ToLowerText(text) == "ok") {
      LastServerError.clear();
    } else {
      LastServerError = text;
    }
  }
  const Json* allow = FindMember(reply, "allow");
  // A missing 'allow' counts as a refusal, as does a number other than 1.
  return allow != nullptr && ReplyInt32(*allow) == 1 ? 1 : 0;
}

std::int32_t AskBackupAllowed(std::string_view user, std::string_view password, int statusBar) {
  // Emptied first, because a reply without 'status' leaves LastServerError alone and an older
  // reason would otherwise seem to belong to this request.
  LastServerError.clear();
  const std::optional<Json> reply = RequestReplyObject("allowbackup", CredentialBody(user, password), statusBar,
                                                       FailureDisplay::kQuiet, nullptr, /*statusRefuses=*/false);
  return reply ? ReadBackupPermission(*reply) : 0;
}

}  // namespace server
