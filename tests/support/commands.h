#pragma once
// The commands of the local report server: one handler per command in one
// table. The dispatcher checks the credentials before a handler runs, so a
// handler only reads its own members and writes its reply.
//
// Adding a command: write a handler `void Handle...(CommandContext&)` (in the
// file of its family), declare it below, and add one row to the table in
// commands.cpp with the access it needs. A handler that changes the school
// calls `context.school.Touch(...)` for each changed record and sets
// `context.changed`, so that the server saves its data file.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/school.h"

namespace reportserver {

// A release of the program, for the update check ('version') and the
// latest-version members of 'validate'. Change types: 1 feature added,
// 2 improvement, 3 amendment, 4 issue resolved.
struct ChangeNote {
  int type = 1;
  std::string description;
};
struct Release {
  std::string version;
  bool forced = false;
  bool beta = false;
  std::vector<ChangeNote> changes;
};

// What the commands need besides the school.
struct CommandSettings {
  ProtocolConstants constants = DefaultProtocolConstants();
  std::vector<Release> releases;  // oldest first
};

// Who may send a command.
enum class Access {
  Open,           // no credential part ('getusernames', 'version', 'subscribe', 'getpackages')
  LogIn,          // 'licence' names the school, then the credential part as for Teacher
  Teacher,        // any teacher of the school with the right password and check
  Administrator,  // the administrator only (the login that equals the account code)
};

// The refusal texts of the server: a reply whose 'status' is not "ok".
inline constexpr std::string_view kRefusedBody = "The request could not be read.";
inline constexpr std::string_view kRefusedCheck = "This request did not come from a recognised program.";
inline constexpr std::string_view kRefusedLogin = "Incorrect username or password.";
inline constexpr std::string_view kRefusedAccount = "Account code not found.";
inline constexpr std::string_view kRefusedRights = "You do not have permission to do this.";
inline constexpr std::string_view kRefusedUnknown = "Unknown command.";
inline constexpr std::string_view kRefusedNotFound = "The record could not be found.";

struct CommandContext {
  School& school;
  const CommandSettings& settings;
  const Json& body;             // the request object
  // The signed-in teacher (all but Open commands); valid until the handler
  // adds a teacher.
  const Json* user = nullptr;
  Json reply = Json{{"status", "ok"}};
  bool changed = false;         // the handler changed the school

  // A request member as text ("" when missing; numbers give their digits).
  std::string Text(std::string_view key) const;
  // A request member read as a whole number (0 when missing).
  long long Number(std::string_view key) const;
  bool Has(std::string_view key) const;
  // Replaces the reply by a refusal.
  void Refuse(std::string_view text);
};

using CommandHandler = void (*)(CommandContext&);

// A new record of a list in wire form: the next free id, every other member
// at its default, the school's customer id.
Json NewRecord(CommandContext& context, std::string_view list);

struct CommandEntry {
  std::string_view command;
  Access access;
  CommandHandler run;
};

std::span<const CommandEntry> CommandTable();

struct CommandResult {
  int http_status = 200;
  Json reply;
  bool changed = false;
};

// Runs one command on a request body (a parsed JSON value, or a discarded
// value when the body was not JSON).
CommandResult RunCommand(std::string_view command, const Json& body, School& school,
                         const CommandSettings& settings);

// Report rights shared by the report-text commands (commands_lists.cpp):
// whether the signed-in teacher may read and write the reports of a form in
// a report period; the form of a student's report in a period; the
// student's document of a period (nullptr when none).
bool MayReadForm(const CommandContext& context, long long formId, long long report);
long long ReportForm(const School& school, const Json& student, const Json* document);
Json* FindDocument(School& school, long long report, long long student);

// Log-in, user names, version and update news (commands_login.cpp).
void HandleValidate(CommandContext& context);
void HandleGetUsernames(CommandContext& context);
void HandleVersion(CommandContext& context);
void HandleSubscribe(CommandContext& context);

// List downloads and report texts (commands_lists.cpp).
void HandleGetDetails(CommandContext& context);
void HandleGetUsers(CommandContext& context);
void HandleGetForms(CommandContext& context);
void HandleGetProfiles(CommandContext& context);
void HandleGetStudents(CommandContext& context);
void HandleGetSubjects(CommandContext& context);
void HandleGetReports(CommandContext& context);
void HandleGetImages(CommandContext& context);
void HandleGetDocuments(CommandContext& context);
void HandleGetStatus(CommandContext& context);
void HandleGetParagraphs(CommandContext& context);
void HandleDownloadDocument(CommandContext& context);
void HandleDownloadImage(CommandContext& context);
void HandleGetPackages(CommandContext& context);
void HandleAllowBackup(CommandContext& context);

// Uploads and deletions, the school details upload and the referrals
// (commands_uploads.cpp).
void HandleUploadStudent(CommandContext& context);
void HandleDeleteStudent(CommandContext& context);
void HandleMarkInactive(CommandContext& context);
void HandleUploadForm(CommandContext& context);
void HandleDeleteForm(CommandContext& context);
void HandleUploadProfile(CommandContext& context);
void HandleDeleteProfile(CommandContext& context);
void HandleUploadSubject(CommandContext& context);
void HandleDeleteSubject(CommandContext& context);
void HandleUploadReport(CommandContext& context);
void HandleDeleteReport(CommandContext& context);
void HandleUploadImage(CommandContext& context);
void HandleDeleteImage(CommandContext& context);
void HandleUpdateDocument(CommandContext& context);
void HandleCreateUser(CommandContext& context);
void HandleUpdateUser(CommandContext& context);
void HandleDeleteUser(CommandContext& context);
void HandleUpdateDetails(CommandContext& context);
void HandleGetReferrals(CommandContext& context);
void HandleUpdateReferral(CommandContext& context);
void HandleUpdateTokens(CommandContext& context);

// Saving report texts (commands_paragraphs.cpp).
void HandleSaveParagraph(CommandContext& context);

}  // namespace reportserver
