#pragma once
// The register of support packages ("files.txt" in PackagesFolder, one group
// per package id with "Name", "Ext", "Required", "Updated" and "Downloaded")
// kept up to date from 'getpackages', and the server's permission for a
// full export of the school's data ('allowbackup').

#include <cstdint>
#include <string_view>

#include "server/list_readers.h"

namespace server {

// True for a plain file name: not empty, no folder separators, not "." or
// "..". Package names from the server name files only when they are.
bool IsPlainFileName(std::string_view name);

// Merges the reply's "packages" into SupportFileList: a known id takes the
// package's date, an unknown one (with a plain file name) is added with
// downloaded 0; then sorts the list by id. The number of package objects in
// the reply.
std::int32_t ReadPackageList(const Json& root);

// Reads the register into SupportFileList (a group counts only when its id
// is positive and its package file, PackagesFolder + name + "." + ext,
// exists with more than 0 bytes), asks the server for its packages (not
// while working offline: then 0), merges them and rewrites the register
// groups of the packages whose copy is not the server's; the register is
// left untouched when the request fails. The number of package objects in
// the reply.
std::int32_t DownloadPackages(int statusBar);
// DownloadPackages for the log-in; 0.
std::int32_t RefreshRequiredPackages(int statusBar);

// 1 when the server allows a full export now, else 0 with the reason (or
// the refusal) in LastServerError. Shows nothing; also sent offline.
std::int32_t AskBackupAllowed(std::string_view user, std::string_view password, int statusBar);
// The judgement of an 'allowbackup' reply: 1 when 'allow' reads as the whole
// number 1, whatever 'status' says; 'status' "ok" (any case) empties
// LastServerError, another status becomes it.
std::int32_t ReadBackupPermission(const Json& reply);

}  // namespace server
