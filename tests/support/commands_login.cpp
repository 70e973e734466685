// Log-in ('validate'), the log-in window's user list ('getusernames'), the
// update check ('version') and update news ('subscribe').

#include <ctime>

#include "support/commands.h"

namespace reportserver {
namespace {

// The pointer refers into the release list it was picked from, so an entry is good only while that
// list stays unchanged.
struct OfferedRelease {
  int id;  // place in the release list, from 1
  const Release* release;
};

// The releases newer than the version (all of them when it is empty), oldest
// first; beta releases only when they are asked for.
std::vector<OfferedRelease> OfferedReleases(const std::vector<Release>& releases, std::string_view from,
                                            bool betas) {
  std::vector<OfferedRelease> offered;
  for (size_t i = 0; i < releases.size(); ++i) {
    const Release& release = releases[i];
    // A skipped release still uses up its place: of three releases with a beta in the middle, the
    // others are offered as 1 and 3. The ids therefore do not depend on what the program asked
    // for.
    if (release.beta && !betas) continue;
    if (!from.empty() && CompareVersions(release.version, from) <= 0) continue;
    offered.push_back({static_cast<int>(i + 1), &release});
  }
  return offered;
}

// The newest release the program may take, whatever its own version.
const Release* LatestRelease(const std::vector<Release>& releases, bool betas) {
  // The last entry is the newest because the list is kept oldest first. The returned pointer
  // outlives this local vector, as it refers to the caller's list.
  const auto all = OfferedReleases(releases, "", betas);
  return all.empty() ? nullptr : all.back().release;
}

// One forced release among those offered is enough, even when a later one is not forced: a program
// at 1.0 that is offered 1.1 (forced) and 1.2 must update.
bool AnyForced(const std::vector<OfferedRelease>& offered) {
  for (const auto& o : offered) {
    if (o.release->forced) return true;
  }
  return false;
}

}  // namespace

void HandleValidate(CommandContext& context) {
  School& school = context.school;
  const long long user_id = context.user->value("id", 0LL);
  // context.user is read-only, so the signed-in teacher's record is fetched again by its id to be
  // written to.
  Json* user = school.FindRecord("users", user_id);
  // What the teacher's record tells of the last log-in; the list's stamp is
  // left alone, so a log-in does not make every computer fetch the teachers.
  (*user)["weblogincount"] = user->value("weblogincount", 0) + 1;
  (*user)["weblastlogin"] = FormatServerDate(std::time(nullptr));
  // A member the program did not send keeps its stored value; one sent empty overwrites it with
  // "".
  for (const char* member : {"sysuser", "sysname", "sysdesk", "sysos", "version"}) {
    if (context.Has(member)) (*user)[member] = context.Text(member);
  }
  // Set although no Touch is called: the log-in data is to be saved even though no stamp moves.
  context.changed = true;

  const bool betas = context.Text("beta") == "1";
  const Release* latest = LatestRelease(context.settings.releases, betas);
  // Unlike 'latest', this list starts after the program's own version. With 1.1 (forced) and 1.2
  // released, a program at 1.2 is told version "1.2" but forced 0, as nothing newer is left to
  // force.
  const auto newer = OfferedReleases(context.settings.releases, context.Text("version"), betas);
  const Json& details = school.details;
  Json& reply = context.reply;
  reply["id"] = user_id;
  reply["customer"] = school.customer_id;
  reply["version"] = latest != nullptr ? latest->version : "";
  reply["forced"] = AnyForced(newer) ? 1 : 0;
  reply["beta"] = latest != nullptr && latest->beta ? 1 : 0;
  reply["schoolupdate"] = school.details_stamp;
  reply["serverdate"] = FormatServerDate(std::time(nullptr));
  reply["gdprbackup"] = details.value("gdprbackup", "");
  reply["gdprdate"] = details.value("gdprdate", "");
  reply["hebrew"] = school.hebrew;
}

// Runs before anyone has logged in, so it makes its own tests of the licence and the check. Both
// refusals carry an empty 'results' list, so that member is there in every reply.
void HandleGetUsernames(CommandContext& context) {
  const School& school = context.school;
  const std::string licence = context.Text("licence");
  Json& reply = context.reply;
  if (LowerCase(licence) != school.account) {
    reply = Json{{"status", kRefusedAccount}, {"results", Json::array()}};
    return;
  }
  // Here the check covers the licence, not a username, and in the spelling sent: "ABC1" passes the
  // account test in lower case, but its check must be made from "ABC1".
  if (context.Text("check") != ComputeRequestCheck(context.settings.constants, licence)) {
    reply = Json{{"status", kRefusedCheck}, {"results", Json::array()}};
    return;
  }
  // Only what the log-in window shows; the address of the last log-in stays
  // on the server.
  reply["results"] = Json::array();
  for (const Json& user : *school.FindList("users")) {
    Json entry = Json::object();
    // These members go out without a password having been given, so weigh that before adding a
    // name. The record is const, so reading a member does not create it: each one must exist in
    // every teacher's record.
    for (const char* member : {"id", "login", "fullname", "weblogincount", "tokens", "weblastlogin", "avatar_id"}) {
      entry[member] = user[member];
    }
    reply["results"].push_back(std::move(entry));
  }
}

// Reports only what is newer than 'from'. A program that is up to date gets an empty 'revision',
// zero flags and an empty 'revisions' list, whereas 'validate' names the latest release in any
// case.
void HandleVersion(CommandContext& context) {
  const bool betas = context.Text("beta") == "1";
  const auto offered = OfferedReleases(context.settings.releases, context.Text("from"), betas);
  Json& reply = context.reply;
  reply["beta"] = !offered.empty() && offered.back().release->beta ? 1 : 0;
  reply["revision"] = offered.empty() ? "" : offered.back().release->version;
  reply["forced"] = AnyForced(offered) ? 1 : 0;
  reply["revisions"] = Json::array();
  for (const auto& o : offered) {
    reply["revisions"].push_back(Json{{"id", o.id},
                                      {"version", o.release->version},
                                      {"forced", o.release->forced ? 1 : 0},
                                      {"beta", o.release->beta ? 1 : 0}});
  }
  // Without this request the reply has no 'changes' member at all, not an empty one.
  if (context.Text("changes") == "1") {
    reply["changes"] = Json::array();
    for (const auto& o : offered) {
      for (const ChangeNote& note : o.release->changes) {
        // The notes of all offered releases form one flat list, oldest release first;
        // 'liverevision_id' repeats the 'id' in 'revisions' and ties each note to its release.
        reply["changes"].push_back(
            Json{{"liverevision_id", o.id}, {"changetype_id", note.type}, {"description", note.description}});
      }
    }
  }
}

// No password is asked for: the check over the username, the licence and a known username must do.
void HandleSubscribe(CommandContext& context) {
  School& school = context.school;
  const std::string username = context.Text("username");
  if (context.Text("check") != ComputeRequestCheck(context.settings.constants, username)) {
    context.Refuse(kRefusedCheck);
    return;
  }
  if (LowerCase(context.Text("licence")) != school.account || school.FindUser(username) == nullptr) {
    context.Refuse(kRefusedAccount);
    return;
  }
  const std::string fullname = context.Text("fullname");
  const std::string email = context.Text("email");
  const size_t at = email.find('@');
  if (fullname.empty() || at == 0 || at == std::string::npos || email.find('.', at) == std::string::npos) {
    context.Refuse("Please give your name and a valid e-mail address.");
    return;
  }
  // Each accepted request adds an entry; an earlier one with the same address is neither looked
  // for nor replaced.
  school.subscriptions.push_back(Json{{"fullname", fullname},
                                      {"email", email},
                                      {"appname", context.Text("appname")},
                                      {"licence", LowerCase(context.Text("licence"))},
                                      {"username", username},
                                      {"date", FormatServerDate(std::time(nullptr))}});
  context.changed = true;
  context.reply["reply"] = "Thank you, " + fullname + ". News of updates will be sent to " + email + ".";
}

}  // namespace reportserver
