// The update check, the update news and the update download.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/prefs_file.h"
#include "server/server_fixture.h"
#include "server/update_check.h"

namespace {

using server_test::ServerClientTest;

using Release = reportserver::Release;

// Runs the update check, the news form and the update download against the local report server,
// with the user's answers queued beforehand in `ui_`. A server test fills `options_`, starts the
// server, queues answers, calls into `server::`, and then compares the shared globals, the texts
// recorded in `ui_` and the requests the server received. Results such as `LatestVersionText`,
// `UpdateOnExit`, `BetasAllowed` and `ChangeNoteList` are globals that one call leaves for the
// next, so the order of calls within a test matters. The two plain tests at the top need no server
// and set the globals they depend on themselves.
class UpdateCheckTest : public ServerClientTest {
 protected:
  // The releases must be in `options_` before StartServer is called. A failed ASSERT here returns
  // from this helper only, so the calling test still runs on and reports further failures.
  void ServeReleases(std::vector<Release> releases) {
    options_.commands.releases = std::move(releases);
    ASSERT_TRUE(StartServer());
  }
};

TEST(VersionTexts, CompareByTheirNumbers) {
  EXPECT_TRUE(server::VersionIsNewer("2025.0400", "2025.0300"));
  EXPECT_FALSE(server::VersionIsNewer("2025.0300", "2025.0300"));
  EXPECT_FALSE(server::VersionIsNewer("2025.0299", "2025.0300"));
  // Compared as text, "10.0" would sort before "9.9"; compared as numbers, 10 is greater than 9.
  EXPECT_TRUE(server::VersionIsNewer("10.0", "9.9"));
  // With equal numbers, a trailing letter makes the version newer.
  EXPECT_TRUE(server::VersionIsNewer("2025.0300b", "2025.0300"));
  // An empty text counts as older than a real version, so it is never offered over one, while a
  // real version is newer than an unknown one.
  EXPECT_FALSE(server::VersionIsNewer("", "2025.0300"));
  EXPECT_TRUE(server::VersionIsNewer("2025.0300", ""));
}

TEST(UpdateQuestion, GroupsTheChangeNotesUnderTheirHeadings) {
  core::ProgramTitle = "Veltrano";
  core::SecondBrandActive = 0;
  server::UpdateOnExit = 0;
  server::BetasAllowed = 0;
  // Both this form with "r" and the form with a dot, "2025.0500", are shown to the user as "2025
  // (release ...)".
  server::LatestVersionText = "2025r0400";
  // The second field picks the heading: 0 has none and comes first, 1 is "Features Added", 2 is
  // "Improvements" and 4, used further down, is "Issues Resolved". Numbering starts again at 1
  // under each heading, so the two notes of type 1 become 1 and 2 and the note of type 2 is 1
  // again.
  server::ChangeNoteList = {{1, 0, "Untyped note"}, {1, 1, "Faster start"}, {1, 1, "Dark toolbar"},
                            {1, 2, "Clearer form list"}};
  EXPECT_EQ(server::UpdateQuestionText(),
            "Software update available.\x1bThere have been changes to this software and we recommend you update to "
            "Veltrano 2025 (release 0400) as soon as you can.\r"
            "1. Untyped note\r"
            "\r~small ~grey Features Added:\r\r1. Faster start\r2. Dark toolbar\r"
            "\r~small ~grey Improvements:\r\r1. Clearer form list\r"
            "~normal ~black \rDo you want to do this now?");
  // The second brand's words, as whole words only.
  core::SecondBrandActive = 1;
  // This flag and the next change the opening to "Important Beta" and the advice to the more
  // urgent wording.
  server::UpdateOnExit = 1;
  server::BetasAllowed = 1;
  // "Student" becomes "Pupil" and "Form" becomes "Class", keeping capitals and plurals. "format"
  // and "formula" also begin with "form" but must come through unchanged.
  server::ChangeNoteList = {{1, 4, "Student and Form names; forms, students and the format of a formula"}};
  EXPECT_EQ(server::UpdateQuestionText(),
            "Important Beta software update available.\x1bThere have been important changes to this software and you "
            "should update to Veltrano 2025 (release 0400) as soon as possible.\r"
            "\r~small ~red Issues Resolved:\r\r1. Pupil and Class names; classes, pupils and the format of a formula\r"
            "~normal ~black \rDo you want to do this now?");
  // No fixture cleans up after a plain TEST, so the brand and the notes are put back by hand for
  // the tests that follow.
  core::SecondBrandActive = 0;
  server::ChangeNoteList.clear();
}

TEST_F(UpdateCheckTest, ANewerVersionOnTheServerIsAnnounced) {
  // The check starts from 2025.0300, as the request body below shows. Two releases are newer; the
  // last one is offered, but the notes of the skipped 2025.0400 must appear in the question too.
  ServeReleases({{"2025.0300", false, false, {}},
                 {"2025.0400", false, false, {{1, "Reports can be printed two to a page."}}},
                 {"2025.0500", false, false, {{4, "A student's photograph keeps its place."}}}});
  ui_.yesNo.push_back(true);
  EXPECT_EQ(server::CheckForSoftwareUpdate(), 1);
  EXPECT_EQ(server::UpdateOnExit, 1);
  EXPECT_EQ(server::LatestVersionText, "2025.0500");
  ASSERT_EQ(ui_.questions.size(), 1u);
  EXPECT_TRUE(ui_.questions[0].starts_with("Software update available.\x1b")) << ui_.questions[0];
  EXPECT_NE(ui_.questions[0].find("Veltrano 2025 (release 0500)"), std::string::npos);
  EXPECT_NE(ui_.questions[0].find("1. Reports can be printed two to a page.\r"), std::string::npos);
  EXPECT_EQ(ui_.progress.front(), "Checking for update");
  const auto sent = server_.RequestsFor("version");
  ASSERT_EQ(sent.size(), 1u);
  // Parsed JSON is compared, so the order of the members does not matter here.
  EXPECT_EQ(sent[0].body, nlohmann::json::parse(R"({"changes":"1","from":"2025.0300"})"));
  // Declined.
  ui_.yesNo.push_back(false);
  // The server still offers the same release, and UpdateOnExit is still 1 from the accepted offer;
  // declining has to set it back to 0.
  EXPECT_EQ(server::CheckForSoftwareUpdate(), 0);
  EXPECT_EQ(server::UpdateOnExit, 0);
}

TEST_F(UpdateCheckTest, DecliningAnImportantUpdateStillEndsTheProgram) {
  // The second field of a release marks it as important, the third as a beta.
  ServeReleases({{"2025.0300", false, false, {}}, {"2025.0400", true, false, {}}});
  // No answer is queued, which counts as declining: UpdateOnExit ends at 0, yet the result is not
  // 0, unlike after declining an ordinary update.
  EXPECT_NE(server::CheckForSoftwareUpdate(), 0);
  EXPECT_EQ(server::UpdateOnExit, 0);
  EXPECT_TRUE(ui_.questions.at(0).starts_with("Important software update available."));
}

TEST_F(UpdateCheckTest, NoNewerVersionAsksNothing) {
  ServeReleases({{"2025.0200", false, false, {}}, {"2025.0300", false, false, {}}});
  // A leftover 1 from an earlier check must be cleared even when there is nothing to offer.
  server::UpdateOnExit = 1;
  EXPECT_EQ(server::CheckForSoftwareUpdate(), 0);
  EXPECT_EQ(server::UpdateOnExit, 0);
  EXPECT_EQ(server::LatestVersionText, "");
  EXPECT_TRUE(ui_.questions.empty());
  EXPECT_TRUE(ui_.warnings.empty());
}

TEST_F(UpdateCheckTest, BetaReleasesAreOfferedOnlyWhenWanted) {
  ServeReleases({{"2025.0300", false, false, {}},
                 {"2025.0400", false, false, {{2, "Stable note"}}},
                 {"2025.0410", false, true, {{2, "Beta note one"}}},
                 {"2025.0420", false, true, {{2, "Beta note two"}}}});
  // The server leaves beta releases out unless asked; with betas wanted the
  // last one is offered.
  core::Connection.BetaUpdatesWanted = 1;
  // Fetching only fills the globals and asks the user nothing, so the lists can be examined
  // directly.
  server::FetchVersionInfo("2025.0300", 0);
  EXPECT_EQ(server::LatestVersionText, "2025.0420");
  EXPECT_EQ(server::BetasAllowed, 1);
  // 2025.0400, 2025.0410 and 2025.0420; the release the request starts from is not among them.
  EXPECT_EQ(server::RevisionList.size(), 3u);
  // An nlohmann::json object keeps its keys sorted, so "beta" comes ahead of "changes" and "from"
  // when it is present.
  EXPECT_EQ(server_.RequestsFor("version").back().body.begin().key(), "beta");
  EXPECT_EQ(server::ChangeNoteList.size(), 3u);
  // Without betas wanted, a reply that ends with beta releases offers the
  // last release before them, without the betas' notes.
  server::KeepOfferedReleases(false);
  EXPECT_EQ(server::LatestVersionText, "2025.0400");
  EXPECT_EQ(server::BetasAllowed, 0);
  ASSERT_EQ(server::ChangeNoteList.size(), 1u);
  EXPECT_EQ(server::ChangeNoteList[0].description, "Stable note");
  // With nothing but a beta in the list, no release is left to offer and the version text becomes
  // empty.
  server::RevisionList = {{1, "2025.0410", 0, 1}};
  server::KeepOfferedReleases(false);
  EXPECT_EQ(server::LatestVersionText, "");
  // Asked of the server without betas, none come.
  core::Connection.BetaUpdatesWanted = 0;
  server::FetchVersionInfo("2025.0300", 0);
  EXPECT_EQ(server::LatestVersionText, "2025.0400");
}

TEST_F(UpdateCheckTest, TheVersionRequestBodies) {
  ServeReleases({{"2025.0300", false, false, {}}});
  // An empty version sends an empty object, "*" asks for the changes without a starting version,
  // and the capital "R" of the third call is sent as "r". The raw bodies are compared, so the
  // order of the members counts as well.
  server::FetchVersionInfo("", 0);
  server::FetchVersionInfo("*", 0);
  server::FetchVersionInfo("2025R0300", 0);
  const auto sent = server_.RequestsFor("version");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].raw_body, "{}");
  EXPECT_EQ(sent[1].raw_body, R"({"changes":"1"})");
  EXPECT_EQ(sent[2].raw_body, R"({"changes":"1","from":"2025r0300"})");
}

TEST_F(UpdateCheckTest, UpdateNewsIsSentOnceAnswered) {
  core::AccountCode = "brookfield";
  core::LoginUsername = "hwright";
  core::UserRecord helen;
  helen.login = "hwright";
  helen.fullname = "Helen Wright";
  helen.email = "h.wright@brookfield.example";
  core::UserList.Add(helen);

  // Check failures keep the form for next time.
  ui_.contacts.push_back({0, "", "h.wright@brookfield.example"});
  ui_.contacts.push_back({0, "Helen Wright", "h.wright@brookfield"});
  server::AskForUpdateNews(server::kNewsNoteAtStartUp);
  server::AskForUpdateNews(server::kNewsNoteAtStartUp);
  ASSERT_EQ(ui_.warnings.size(), 2u);
  EXPECT_EQ(ui_.warnings[0], "You didn't enter your name.\r\n\r\nYou can try again using the main Help menu icon on "
                             "the toolbar.");
  EXPECT_EQ(ui_.warnings[1], "You entered an invalid E-Mail address.\r\n\r\nYou can try again using the main Help "
                             "menu icon on the toolbar.");
  EXPECT_EQ(core::Settings.SeenNewsletterFlag, 0);
  EXPECT_TRUE(server_.RequestsFor("subscribe").empty());

  // A good answer is sent and the server's reply shown.
  ui_.contacts.push_back({0, "Helen Wright", "h.wright@brookfield.example"});
  server::AskForUpdateNews("");
  // The flag is set in memory and also written to the settings file, so the answer outlasts this
  // run.
  EXPECT_EQ(core::Settings.SeenNewsletterFlag, 1);
  EXPECT_EQ(core::PrefsFile::Load(core::SettingsFilePath).Number("Settings", "SeenNewsletter"), 1);
  ASSERT_EQ(server_.Subscriptions().size(), 1u);
  EXPECT_EQ(server_.Subscriptions()[0]["appname"], "Veltrano");
  EXPECT_EQ(server_.Subscriptions()[0]["username"], "hwright");
  ASSERT_EQ(ui_.clickOk.size(), 1u);
  EXPECT_TRUE(ui_.clickOk[0].starts_with("Thank you, Helen Wright."));
  EXPECT_NE(ui_.contactForms.back().find("leave your E-Mail blank...\r\n"), std::string::npos);
}

TEST_F(UpdateCheckTest, AnEmptyAddressIsAnAnswerAndAFailedSubscriptionIsShown) {
  core::AccountCode = "brookfield";
  core::LoginUsername = "nobody";  // not a teacher: the server refuses
  ui_.contacts.push_back({0, "Someone", "someone@school.example"});
  server::AskForUpdateNews("");
  ASSERT_EQ(ui_.warnings.size(), 1u);
  EXPECT_NE(ui_.warnings[0].find("Account code not found."), std::string::npos);
  // A refused subscription leaves the flag at 0, so the form can come again.
  EXPECT_EQ(core::Settings.SeenNewsletterFlag, 0);
  // An address of spaces counts as blank. That is a valid answer: the flag is set, but nothing is
  // sent, and the request count below stays at the one refused attempt.
  ui_.contacts.push_back({0, "Someone", "  "});
  server::AskForUpdateNews("");
  EXPECT_EQ(core::Settings.SeenNewsletterFlag, 1);
  EXPECT_EQ(server_.RequestsFor("subscribe").size(), 1u);
}

// The close box and Help (where a form shows it) answer no: the filled-in
// name and address are not sent, and the form does not come again.
TEST_F(UpdateCheckTest, OnlyOkSendsTheNewsForm) {
  core::AccountCode = "brookfield";
  core::LoginUsername = "hwright";
  for (const int button : {2, 1}) {
    // The previous pass set the flag, so it is cleared to show that this button sets it by itself.
    core::Settings.SeenNewsletterFlag = 0;
    ui_.contacts.push_back({button, "Helen Wright", "h.wright@brookfield.example"});
    server::AskForUpdateNews(server::kNewsNoteAtStartUp);
    EXPECT_EQ(core::Settings.SeenNewsletterFlag, 1) << button;
    EXPECT_TRUE(ui_.warnings.empty()) << button;
  }
  EXPECT_TRUE(server_.RequestsFor("subscribe").empty());
  // The same name and address with OK are sent, so it was the button alone that held them back
  // above.
  ui_.contacts.push_back({server::kContactAnswerOk, "Helen Wright", "h.wright@brookfield.example"});
  server::AskForUpdateNews("");
  EXPECT_EQ(server_.RequestsFor("subscribe").size(), 1u);
}

TEST_F(UpdateCheckTest, TheNewProgramIsDownloadedIntoAPrivateFile) {
  // The literal is split because "E" is a hex digit and would otherwise join the "\x7f" escape.
  // The explicit length carries the string past the zero byte, where a plain C string would end
  // after 16 bytes; the download must not stop there either.
  const std::string program = std::string("\x7f" "ELF new program\0with a zero byte", 32);
  options_.downloads["Veltrano.exe"] = program;
  options_.downloads["beta/Veltrano.exe"] = "beta program";
  ASSERT_TRUE(StartServer());
  EXPECT_EQ(server::UpdateDownloadAddress(), server_.BaseUrl() + "/downloads/Veltrano.exe");

  const std::filesystem::path file = server::DownloadUpdateProgram(0);
  ASSERT_FALSE(file.empty()) << server::LastServerError;
  EXPECT_EQ(core_test::ReadBytes(file), program);
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask leaves the permission bits only. 0700 lets the owner alone read, write and run the
  // program, and the folder around it is closed to others in the same way.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The download leaves its file and folder to the caller, who removes both.
  std::filesystem::remove_all(file.parent_path());

  // With betas allowed, the program comes from the "beta/" folder of the download site.
  server::BetasAllowed = 1;
  const std::filesystem::path beta = server::DownloadUpdateProgram(0);
  ASSERT_FALSE(beta.empty()) << server::LastServerError;
  EXPECT_EQ(core_test::ReadBytes(beta), "beta program");
  std::filesystem::remove_all(beta.parent_path());
  EXPECT_EQ(ui_.progress.front(), "Downloading update");

  // A missing file is a failure, and the update site is secure whatever "ServerSSL" says.
  core::Connection.ServerSslEnabled = 0;
  core::SecondBrandActive = 1;  // "Corvinel.exe" is not on the site
  core::Connection.ConnectionMode = server::kConnectionDirect;
  // An empty path is the sign of failure; the reason is then in LastServerError.
  EXPECT_TRUE(server::DownloadUpdateProgram(0).empty());
  EXPECT_EQ(server::HttpStatusMessageBody(server::LastServerError), server::HttpStatusSentence(404));
  core::SecondBrandActive = 0;
}

}  // namespace
