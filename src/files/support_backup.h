#pragma once
// The ZIP backup of the data folder that a teacher sends to support: every
// file below ServerDataFolder, each under its path relative to that folder,
// except what holds a secret or another teacher's work:
//   "proxy.txt"        the connection settings with the proxy password
//   "licenses.txt"     the remembered log-ins
//   "local.txt"        the offline log-in checks (with the sync stamps)
//   "last.json"        the last log-in's reply, kept for the offline log-in
//   "getdetails.json"  the school details with the AI service key
// and the school's GDPR data files wherever they were saved below it (any
// file ending ".gdpr", or a ZIP archive holding "getdetails.json"),
// and the account folders of every teacher but the signed-in one (an
// account folder is one holding "personal.txt" or "istack.txt").
// The archive is written readable by its owner only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// True when the support backup leaves out this file below `root`.
// `ownAccount` is the signed-in teacher's account folder (empty: none).
bool SupportBackupLeavesOut(const std::filesystem::path& root, const std::filesystem::path& file,
                            const std::filesystem::path& ownAccount);

// Writes the archive of `root` to `zipFile` (replacing it). False when the
// archive could not be created or a file could not be added; `error` then
// says why.
bool WriteSupportBackup(const std::filesystem::path& root, const std::filesystem::path& ownAccount,
                        const std::filesystem::path& zipFile, std::string* error = nullptr);

}  // namespace core
