/*
 * Routes one named request to its handler. RunCommand finds the command's row in a fixed table,
 * tests the request against the access level of that row, and lets the handler fill the reply of a
 * CommandContext that lives for this one call. The context refers to the caller's school, settings
 * and body without copying them, so a handler changes the school itself. Refusals by access or
 * body go out with HTTP status 200 and their text in 'status'; only an unknown command gets 404.
 */
#include "support/commands.h"

#include <algorithm>

namespace reportserver {

namespace {

// The search takes the first row whose name matches exactly, case included, so a second row with
// the same name would never run.
constexpr CommandEntry kCommands[] = {
    {"validate", Access::LogIn, HandleValidate},
    {"getusernames", Access::Open, HandleGetUsernames},
    {"version", Access::Open, HandleVersion},
    {"subscribe", Access::Open, HandleSubscribe},
    {"getdetails", Access::Teacher, HandleGetDetails},
    {"getusers", Access::Teacher, HandleGetUsers},
    {"getforms", Access::Teacher, HandleGetForms},
    {"getprofiles", Access::Teacher, HandleGetProfiles},
    {"getstudents", Access::Teacher, HandleGetStudents},
    {"getsubjects", Access::Teacher, HandleGetSubjects},
    {"getreports", Access::Teacher, HandleGetReports},
    {"getimages", Access::Teacher, HandleGetImages},
    {"getdocuments", Access::Teacher, HandleGetDocuments},
    {"getstatus", Access::Teacher, HandleGetStatus},
    {"getparagraphs", Access::Teacher, HandleGetParagraphs},
    {"downloaddocument", Access::Teacher, HandleDownloadDocument},
    {"downloadimage", Access::Teacher, HandleDownloadImage},
    {"getpackages", Access::Open, HandleGetPackages},
    {"allowbackup", Access::Administrator, HandleAllowBackup},
    {"uploadstudent", Access::Teacher, HandleUploadStudent},
    {"deletestudent", Access::Teacher, HandleDeleteStudent},
    {"markinactive", Access::Administrator, HandleMarkInactive},
    {"uploadform", Access::Administrator, HandleUploadForm},
    {"deleteform", Access::Administrator, HandleDeleteForm},
    {"uploadprofile", Access::Administrator, HandleUploadProfile},
    {"deleteprofile", Access::Administrator, HandleDeleteProfile},
    {"uploadsubject", Access::Administrator, HandleUploadSubject},
    {"deletesubject", Access::Administrator, HandleDeleteSubject},
    {"uploadreport", Access::Administrator, HandleUploadReport},
    {"deletereport", Access::Administrator, HandleDeleteReport},
    {"uploadimage", Access::Teacher, HandleUploadImage},
    {"deleteimage", Access::Administrator, HandleDeleteImage},
    {"updatedocument", Access::Teacher, HandleUpdateDocument},
    {"createuser", Access::Administrator, HandleCreateUser},
    {"updateuser", Access::Teacher, HandleUpdateUser},
    {"updatetokens", Access::Teacher, HandleUpdateTokens},
    {"deleteuser", Access::Administrator, HandleDeleteUser},
    {"updatedetails", Access::Administrator, HandleUpdateDetails},
    {"getreferrals", Access::Teacher, HandleGetReferrals},
    {"updatereferral", Access::Administrator, HandleUpdateReferral},
    {"saveparagraph", Access::Teacher, HandleSaveParagraph},
};

Json Refusal(std::string_view text) { return Json{{"status", std::string(text)}}; }

// The credential part: 'check' proves the program, 'username' and
// 'password' (the digest) the teacher. Returns the teacher or null with the
// refusal text.
const Json* CheckCredentials(const CommandContext& context, std::string_view& refusal) {
  const std::string username = context.Text("username");
  const std::string digest = context.Text("password");
  const std::string check = context.Text("check");
  // Text gives "" for a missing member and for an empty one alike, so presence is tested apart: a
  // missing member is an unreadable request, an empty one goes on to the tests below.
  if (!context.Has("username") || !context.Has("password") || !context.Has("check")) {
    refusal = kRefusedBody;
    return nullptr;
  }
  // The check is computed from the username as the request spells it, before any look-up; a
  // request with both a wrong check and a wrong password is told of the check.
  if (check != ComputeRequestCheck(context.settings.constants, username)) {
    refusal = kRefusedCheck;
    return nullptr;
  }
  const Json* user = context.school.FindUser(username);
  // An unknown name and a wrong password share one refusal, so the reply does not tell which it
  // was. The null test has to stay first, as the second half reads the record.
  if (user == nullptr || !context.school.CheckPasswordDigest(user->value("id", 0), digest)) {
    refusal = kRefusedLogin;
    return nullptr;
  }
  return user;
}

}  // namespace

std::string CommandContext::Text(std::string_view key) const {
  if (!body.is_object()) return {};
  const auto it = body.find(std::string(key));
  if (it == body.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  // Other values give their JSON text: 12 becomes "12" and true becomes "true".
  return it->dump();
}

// Going through Text lets a member sent as 12 and one sent as "12" give the same number.
long long CommandContext::Number(std::string_view key) const { return LeadingNumber(Text(key)); }

// A member that is present but null counts here, although Text gives "" for it.
bool CommandContext::Has(std::string_view key) const {
  return body.is_object() && body.contains(std::string(key));
}

// Members already put in the reply are lost, but 'changed' keeps its value, so refuse before
// altering the school.
void CommandContext::Refuse(std::string_view text) { reply = Refusal(text); }

std::span<const CommandEntry> CommandTable() { return kCommands; }

// The record is only built, not stored: the caller adds it to its list. If WireRecord gives
// nothing, the result is an empty object and the error text is dropped.
Json NewRecord(CommandContext& context, std::string_view list) {
  std::string error;
  Json record = WireRecord(list, Json{{"id", context.school.NextId(list)}}, &error).value_or(Json::object());
  if (record.contains("customer_id")) record["customer_id"] = context.school.customer_id;
  return record;
}

CommandResult RunCommand(std::string_view command, const Json& body, School& school,
                         const CommandSettings& settings) {
  const auto entry = std::find_if(std::begin(kCommands), std::end(kCommands),
                                  [&](const CommandEntry& e) { return e.command == command; });
  if (entry == std::end(kCommands)) return CommandResult{404, Refusal(kRefusedUnknown), false};
  if (body.is_discarded() || !body.is_object()) return CommandResult{200, Refusal(kRefusedBody), false};

  CommandContext context{school, settings, body};
  // Only the sent licence is put in lower case, so "ABC1" matches an account stored as "abc1".
  // This comes before the credentials, so a wrong school is named first.
  if (entry->access == Access::LogIn && LowerCase(context.Text("licence")) != school.account) {
    return CommandResult{200, Refusal(kRefusedAccount), false};
  }
  // For Open commands 'user' stays null; their handlers must not read it and have to make their
  // own tests.
  if (entry->access != Access::Open) {
    std::string_view refusal;
    context.user = CheckCredentials(context, refusal);
    if (context.user == nullptr) return CommandResult{200, Refusal(refusal), false};
    if (entry->access == Access::Administrator && !school.IsAdministrator(*context.user)) {
      return CommandResult{200, Refusal(kRefusedRights), false};
    }
  }
  entry->run(context);
  return CommandResult{200, std::move(context.reply), context.changed};
}

}  // namespace reportserver
