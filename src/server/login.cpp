/*
 * Logs a teacher in and fills the program's lists. LogInAndDownloadAll takes the login window's
 * fields, calls ValidateLogin, then asks the data-protection question and runs the download steps
 * set in LoginStepsInForce. ValidateLogin asks the server first; when no answer counts as the
 * server's, it may read the reply kept from the last successful log-in, once the login and
 * password match the kept checks. ValidateLogin points DataFolder and LocalSyncFilePath at the
 * school's folder, so the helpers for the kept log-in work only after that. Results travel mostly
 * through shared variables such as LastServerError, LoginServerNotReached and LoginCompleted.
 */
#include "server/login.h"

#include <pwd.h>
#include <unistd.h>

#include <optional>
#include <vector>

#include "core/crypto_library.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/json_values.h"
#include "core/personal_settings.h"
#include "core/prefs_file.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/system_info.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "kit/help_links.h"
#include "server/ids.h"
#include "server/remembered_accounts.h"
#include "server/request.h"
#include "server/ui_hooks.h"
#include "server/update_check.h"

namespace server {

namespace {

// Put after a message's title, so that the message text which follows is told apart from it.
const std::string kEsc(1, kMessageTitleSeparator);
// The group of local.txt that holds the last log-in's checks; KeepLastLogin writes it and
// LoadLastLogin reads it, so both must use the same name.
constexpr std::string_view kLastGroup = "Last";

// The maker's registration with the Information Commissioner's Office.
constexpr std::string_view kDataProtectionRegistration = "ZB184467";

std::string Trimmed(std::string_view text) { return std::string(core::TrimBlanks(text)); }

constexpr std::string_view kNoCryptoText = "The password cannot be checked on this computer.";

// The first field of a kept password check. A kept value that does not begin with this text and
// "$" is compared as the older kind, so changing the text makes checks already on disk fail until
// the next online log-in.
constexpr std::string_view kOfflineCheckScheme = "pbkdf2-sha512";
// Written into each kept check, so a new count here leaves older values checkable as long as
// theirs lies between 1000 and ten times this number (2,100,000 now).
constexpr int kOfflineCheckIterations = 210000;
constexpr int kOfflineCheckSaltBytes = 16;
// Also the exact size a kept key must have: a change here makes OfflinePasswordMatches refuse the
// keys already on disk.
constexpr int kOfflineCheckKeyBytes = 32;

// Two lower-case digits per byte, high half first: the byte 175 gives "af". BytesOfHex reads lower
// case only, so the two must change together.
std::string HexOf(const unsigned char* bytes, size_t size) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  return out;
}

// The reverse of HexOf: "af" gives 10 * 16 + 15 = 175. An odd length or any other character,
// capital A to F included, gives nullopt. An empty text gives an empty string and not nullopt,
// which is why the caller tests the salt for emptiness itself.
std::optional<std::string> BytesOfHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = nibble(hex[i]);
    const int low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

// Gives the raw key bytes, not hex. The same password, salt and iteration count give the same key
// again, which is what the offline check rests on; nullopt when the library call does not report
// 1.
std::optional<std::string> DeriveOfflineKey(const core::CryptoApi& api, std::string_view password,
                                            std::string_view salt, int iterations) {
  std::string key(kOfflineCheckKeyBytes, '\0');
  if (api.PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                            reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                            iterations, api.EVP_sha512(), kOfflineCheckKeyBytes,
                            reinterpret_cast<unsigned char*>(key.data())) != 1) {
    return std::nullopt;
  }
  return key;
}

core::DateValue ReadServerDate(const nlohmann::json& value) {
  return core::ParseDateByMask(core::ServerDateMask, core::JsonValueText(value));
}

// What the teacher reads first when no answer came from the server: that the
// server could not be reached, then the transport's own words.
constexpr std::string_view kServerNotReachedText = "The report server could not be reached.";

// The question of the offline log-in after a failed online validation;
// notReached: no answer came at all.
std::string OfflineQuestion(bool notReached) {
  // Three cases: no answer with transport words gives both sentences, no answer without them gives
  // the fixed sentence alone, and a server that answered with an error such as HTTP 503 gives
  // LastServerError alone.
  const std::string reason =
      notReached && !LastServerError.empty() ? std::string(kServerNotReachedText) + " " + LastServerError
      : notReached                           ? std::string(kServerNotReachedText)
                                             : LastServerError;
  return "Unable to validate online: " + reason + "\r\r" + "You are validated for offline use.\r\r" +
         "Important: If you are a jobshare, edit other teachers reports, or you use more than one computer then "
         "you may be editing out of date reports.\r\r" +
         "Do you want to use " + core::ProgramTitle + " in offline mode?";
}

// The caller raises LoginAttemptCount before calling this, so the first failure reads as attempt
// 1. The offline conditions are added by the mode at the time of the call.
std::string FailedLoginMessage() {
  std::string message = "Unable to log in (attempt " + std::to_string(LoginAttemptCount) + "/" +
                        std::to_string(kLoginAttemptLimit) + ").\r\r" +
                        "Important: Please make sure you have selected the correct username.";
  if (core::OfflineMode.load() == 1) {
    message += "\r\rOffline mode will only work if:\r\r"
               "1)\tThe program has previously been used online as it requires the school settings.\r"
               "2)\tYou are the last user of the program and you have selected your user name.\r"
               "3)\tYou have entered the correct password.\r\r"
               "If this is not the case then you cannot use offline mode.";
  }
  return message;
}

std::string DataProtectionText() {
  return std::string("We're constantly improving the technical and organisational security measures we have in "
                     "place to protect your data and are committed to being fully compliant with GDPR and our "
                     "role as a data processor.\r\n\r\n") +
         "It is our policy to keep data both private and safe.  We do this in several ways, including:\r\n\r\n" +
         "o   Data is collected only for specific, explicit and legitimate purposes.\r\n" +
         "o   Sensitive data is encoded whilst on and before it leaves your computer.\r\n" +
         "o   Data is also further encrypted with AES-256 encryption locally and/or with us.\r\n" +
         "o   Passwords are stored with us as one-way salted hashes.\r\n" +
         "o   SSL technology is used to ensure data is private during communication.\r\n" +
         "o   Data is retained only for as long as necessary.\r\n" +
         "o   Regular backups are made in-case we ever need to recover data.\r\n" +
         "o   Personal data can be exported in a machine-readable format.\r\n\r\n" +
         "We are registered with the Information Commissioners Office in the UK (ID: " +
         std::string(kDataProtectionRegistration) + ").\r\n\r\n";
}

// The contact's name and position are sent as one text joined by "|", so a bar typed in either
// would shift the split; "A|B" is sent as "AB".
std::string WithoutBars(std::string_view text) { return core::ReplaceAll(text, "|", ""); }

// Asks the school for its data-protection contact when it has none.
void AskForDataProtectionContact(bool commandLineLogin) {
  const core::DateValue now = core::NowDateValue();
  // GdprContactDate comes from the validation reply's "gdprdate", so ValidateLogin must have run
  // first. A date before 2018 counts as no contact given.
  const bool noContact = GdprContactDate < core::MakeDate(2018, 1, 1);
  if (!noContact || commandLineLogin) return;
  // Other teachers get a notice instead of a question, and none before 1 May 2018.
  if (core::UserIsAdministrator == 0 && now < core::MakeDate(2018, 5, 1)) return;

  // The administrator's answer is sent to the server: offline it is asked
  // at the next log-in online instead.
  if (core::UserIsAdministrator != 0 && WorkingOffline()) return;

  const std::string title = "General Data Protection Regulation (GDPR)" + kEsc;
  // The wait window is hidden while a question or notice is open. Each early return stands above
  // this line, so the call at the end of the function brings the window back on every path that
  // hid it.
  SetWaitWindowVisible(false);
  if (core::UserIsAdministrator != 0) {
    const std::string message =
        title + DataProtectionText() +
        "In addition, we may need to contact you regarding setup, security and invoicing.\r\n\r\n" +
        "We need to be able to store information and do all the above in order to provide our service.\r\n\r\n" +
        "Under the GDPR, those collecting or processing data at 'large scale', " +
        "collecting or processing certain types of sensitive data, " +
        "or who are a 'public authority or body' may need to designate a Data Protection Officer (DPO) and/or an "
        "EU representative.\r\n\r\n" +
        "If we need to contact someone at your school regarding data protection, who should this be?";
    const ContactFieldsAnswer answer = AskContactDetails(message, kGdprQuestionImage, 1, "", "");
    // Only Ok sends the fields. The close box (or Help) is no answer, as an
    // empty name is: nothing is sent, nothing is said, and the question
    // comes again at the next log-in.
    const std::string name = answer.button == kContactAnswerOk ? Trimmed(answer.name) : std::string();
    const std::string position = Trimmed(answer.second);
    // A name without a position is refused with a warning and nothing is sent; the fields are not
    // asked for again in this log-in.
    if (!name.empty() && position.empty()) {
      ShowWarningMessage("To accept you must also enter your position!");
    } else if (!name.empty()) {
      SetWaitWindowVisible(true);
      // A step that is not set is passed over without a warning; the warning is for a step that
      // ran and returned false.
      const auto& send = LoginStepsInForce().updateGdprContacts;
      if (send && !send(core::LoginUsername, core::LoginPassword, now, WithoutBars(name) + "|" + WithoutBars(position),
                        0, "", kWaitWindowStatusBar)) {
        SetWaitWindowVisible(false);
        ShowWarningMessage("Unable to update our data, please try again later...");
      }
    }
  } else {
    const std::string message =
        title + DataProtectionText() +
        "Your administrator hasn't informed us who is responsible for data protection at your school, they need "
        "to log into " +
        core::ProgramTitle + " to let us know.";
    ShowClickOkMessage(message, now >= core::MakeDate(2018, 5, 25) ? kGdprNoticeImage : kGdprQuestionImage);
  }
  SetWaitWindowVisible(true);
}

// A step that is not set counts as done, so a log-in can complete with none of the downloads in
// place.
bool RunStep(const LoginSteps::ListDownload& step) {
  return !step || step(core::AccountCode, core::LoginUsername, core::LoginPassword, kWaitWindowStatusBar);
}

// The school details and the teacher list are required: when either fails, LoginCompleted goes
// back to 0, which LogInAndDownloadAll reports as kListsMissing, and the administrator flag is
// cleared. The steps after them cannot undo the log-in.
void DownloadSchoolLists() {
  const LoginSteps& steps = LoginStepsInForce();
  ShowProgressStep("Downloading latest school details list", 0);
  if (!RunStep(steps.schoolDetails)) {
    LoginCompleted = 0;
    core::UserIsAdministrator = 0;
    SetWaitWindowVisible(false);
    ShowWarningMessage(
        "School data could not be downloaded and saved, please try again later.\r\r"
        "If this happens constantly then it could be that your computer isn't allowing read/write access to: '" +
        core::DataFolder.string() + "'.\r\r" + "You can bypass temporarily this by copying " + core::ProgramTitle +
        " to a memory stick and running it from there.\r\r" +
        "In the long term you should have this issue fixed though as it may affect other programs too.");
    SetWaitWindowVisible(true);
    return;
  }
  ShowProgressStep("Downloading latest teacher list", 0);
  if (!RunStep(steps.users)) {
    LoginCompleted = 0;
    core::UserIsAdministrator = 0;
    ShowWarningMessage("Teacher data could not be downloaded, please try again later.");
    return;
  }
  // Failures of the other lists are reported by their downloads and do not
  // stop the log-in.
  ShowProgressStep("Downloading latest required packages", 0);
  RunStep(steps.requiredPackages);
  // Taken after the school details step and before the documents step, which is given this number
  // to know whose documents to fetch.
  core::CurrentReportId = core::SchoolDetails.report;
  const std::pair<std::string_view, const LoginSteps::ListDownload*> lists[] = {
      {"Downloading latest [form] list", &steps.forms},
      {"Downloading latest layouts list", &steps.profiles},
      {"Downloading latest [student] list", &steps.students},
      {"Downloading latest subject list", &steps.subjects},
      {"Downloading latest reports list", &steps.reports},
  };
  for (const auto& [text, step] : lists) {
    ShowProgressStep(text, 0);
    RunStep(*step);
  }
  ShowProgressStep("Downloading latest documents list", 0);
  if (steps.documents) {
    steps.documents(core::AccountCode, core::LoginUsername, core::LoginPassword, core::CurrentReportId,
                    kWaitWindowStatusBar);
  }
  ShowProgressStep("Downloading latest image list and images", 0);
  RunStep(steps.images);
  // Looked up after the reports step has run, since the layout comes from the current period's
  // record in ReportList. When no record has the id, the layout id becomes 0.
  const core::ReportRecord* current =
      core::ReportList.FindKeep([](const core::ReportRecord& r) { return r.id == core::CurrentReportId; });
  core::CurrentReportLayoutId = current != nullptr ? current->layout_id : 0;
}

// Keeps the answer of a successful validation for the offline log-in.
void KeepLastLogin(const nlohmann::json& reply, std::string_view login, std::string_view password) {
  core::CreatePrivateFolder(core::DataFolder);
  // The replace handler puts a substitute character in place of bytes that are not valid UTF-8;
  // with the library's default handler, dump would throw on such a reply.
  if (!core::WriteFileAtomically(LastLoginCacheFile(), reply.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))) {
    core::ReportFileFailure("The last log-in could not be kept for offline use. " + core::LastFileError());
    return;
  }
  // Empty when the crypto library or its random bytes are not available; local.txt is then left
  // unwritten.
  const std::string passwordCheck = OfflinePasswordCheck(password);
  if (passwordCheck.empty()) {
    core::ReportFileFailure("The last log-in could not be kept for offline use.");
    return;
  }
  core::PrefsFile local = core::PrefsFile::Load(LocalSyncFilePath);
  // The login is kept as a computed check and not as text. LoadLastLogin must compute it by the
  // same function from the same form of the login, or the last user is no longer recognised.
  local.SetText(kLastGroup, "Username", ComputeLastLoginCheck(login));
  local.SetText(kLastGroup, "Password", passwordCheck);
  if (!local.Save(LocalSyncFilePath)) {
    core::ReportFileFailure("The last log-in could not be kept for offline use. " + core::LastFileError());
  }
}

// The kept answer of the last log-in when the login and password are those
// of the last user; none otherwise, or when it cannot be read.
enum class CacheCheck { kOtherUser, kOtherPassword, kUnreadable, kLoaded };
// The login is compared before the password, so another user's attempt ends without the slow key
// derivation, and the result tells the caller which rule to show. Text that is valid JSON but no
// object still counts as kLoaded; ValidateLogin turns it down later.
CacheCheck LoadLastLogin(std::string_view login, std::string_view password, nlohmann::json& reply) {
  const core::PrefsFile local = core::PrefsFile::Load(LocalSyncFilePath);
  if (local.Text(kLastGroup, "Username") != ComputeLastLoginCheck(login)) return CacheCheck::kOtherUser;
  if (!OfflinePasswordMatches(local.Text(kLastGroup, "Password"), password)) return CacheCheck::kOtherPassword;
  const auto text = core::ReadWholeFile(LastLoginCacheFile());
  if (!text) return CacheCheck::kUnreadable;
  reply = core::ParseJsonText(*text);
  return reply.is_discarded() ? CacheCheck::kUnreadable : CacheCheck::kLoaded;
}

// The brand's server status page, for the teacher to see why the server
// cannot be reached. A browser that cannot be opened is not worth a message
// of its own here: the question that follows says what happened.
void OpenServerStatusPage() {
  // The second brand falls back to the main brand's page; the main brand has no fallback and
  // passes an empty text.
  const bool second = core::SecondBrandActive != 0;
  const std::string_view page = second ? kSecondBrandSites.statusPage : kMainBrandSites.statusPage;
  const std::string_view fallback = second ? kMainBrandSites.statusPage : std::string_view();
  if (UiHooks().openUrlWithFallback) {
    UiHooks().openUrlWithFallback(page, fallback);
  } else {
    core::OpenWithSystemShell(page, fallback);
  }
}

// Why no offline log-in was offered when the server could not serve, said
// after what the connection said.
constexpr std::string_view kOnlyTheLastTeacherText =
    "Offline work is only possible for the teacher who last signed in on this computer.";
constexpr std::string_view kOnlyTheLastPasswordText =
    "Offline work is only possible with the password of the last sign-in on this computer.";

// Adds the rule as a paragraph of its own below the connection's message, or as the whole message
// when there is none.
void AddOfflineRule(std::string_view rule) {
  if (!LastServerError.empty()) LastServerError += "\r\r";
  LastServerError += rule;
}

// The error_code form makes a missing file an ordinary "no" instead of an exception. An empty file
// counts as no kept log-in.
bool HasKeptLastLogin() {
  std::error_code ec;
  const auto size = std::filesystem::file_size(LastLoginCacheFile(), ec);
  return !ec && size > 0;
}

}  // namespace

// One set of steps for the whole program, handed out by reference so that a caller can fill it in;
// the log-in reads the same object.
LoginSteps& LoginStepsInForce() {
  static LoginSteps steps;
  return steps;
}

// Passes the folder name in use now and the older one: "AB-12" gives "ab-12" and "ab12".
// LogInAndDownloadAll has already dropped other characters, so from there the two are the same.
// ValidateLogin treats an empty path as a failure.
std::filesystem::path SchoolFolderFor(std::string_view accountCode) {
  // One folder per school whatever the letter case the code was typed in;
  // an earlier version kept only the code's letters and digits.
  const std::string code = core::ToLowerText(accountCode);
  return core::FolderForName(core::ServerDataFolder, code, core::ToLowerText(core::KeepLettersAndDigits(code)));
}

// Worked out on each call because DataFolder changes with the school; a path held from before
// ValidateLogin could belong to another school.
std::filesystem::path LastLoginCacheFile() { return core::DataFolder / "last.json"; }

// Builds scheme, iteration count, salt and key joined by "$", 118 characters in all: 13 + 6 + 32 +
// 64 and three separators. The salt is new on each call, so two checks of one password differ and
// must be compared through OfflinePasswordMatches, never as texts. Empty means that no check could
// be made.
std::string OfflinePasswordCheck(std::string_view password) {
  const core::CryptoApi* api = core::Crypto();
  if (api == nullptr) return {};
  unsigned char salt[kOfflineCheckSaltBytes];
  if (api->RAND_bytes(salt, sizeof salt) != 1) return {};
  const std::string saltText(reinterpret_cast<const char*>(salt), sizeof salt);
  const auto key = DeriveOfflineKey(*api, password, saltText, kOfflineCheckIterations);
  if (!key) return {};
  return std::string(kOfflineCheckScheme) + "$" + std::to_string(kOfflineCheckIterations) + "$" +
         HexOf(salt, sizeof salt) + "$" +
         HexOf(reinterpret_cast<const unsigned char*>(key->data()), key->size());
}

// Derives a key from the typed password with the salt and count stored in the kept value, then
// compares the keys. An empty or malformed kept value matches no password.
bool OfflinePasswordMatches(std::string_view kept, std::string_view password) {
  if (!kept.starts_with(std::string(kOfflineCheckScheme) + "$")) {
    // The fast check value an earlier version kept.
    return !kept.empty() && kept == ComputeLastLoginCheck(password);
  }
  kept.remove_prefix(kOfflineCheckScheme.size() + 1);
  // The text is now count, salt and key. For a value written by OfflinePasswordCheck the
  // separators stand at 6 and 39. When the first is missing, second is npos as well, so the one
  // test below covers both.
  const size_t first = kept.find('$');
  const size_t second = first == std::string_view::npos ? first : kept.find('$', first + 1);
  if (second == std::string_view::npos) return false;
  const std::string_view iterationText = kept.substr(0, first);
  int iterations = 0;
  for (char c : iterationText) {
    // The limit is tested before multiplying: at most 100,000,000 * 10 + 9 is reached, which still
    // fits an int. An empty count stays 0 and fails the range check below.
    if (c < '0' || c > '9' || iterations > 100000000) return false;
    iterations = iterations * 10 + (c - '0');
  }
  const auto salt = BytesOfHex(kept.substr(first + 1, second - first - 1));
  const auto expected = BytesOfHex(kept.substr(second + 1));
  // A count outside what this program writes is no check of ours.
  if (iterations < 1000 || iterations > 10 * kOfflineCheckIterations || !salt || salt->empty() || !expected ||
      expected->size() != kOfflineCheckKeyBytes) {
    return false;
  }
  const core::CryptoApi* api = core::Crypto();
  if (api == nullptr) return false;
  const auto key = DeriveOfflineKey(*api, password, *salt, iterations);
  // CRYPTO_memcmp takes the same time wherever the keys differ. It reads 32 bytes from both sides,
  // which the size check above guarantees.
  return key && api->CRYPTO_memcmp(key->data(), expected->data(), expected->size()) == 0;
}

std::string SystemUserText() {
  std::string name;
  std::string display;
  // Holds the texts that the passwd entry points to, so it must live until they have been copied.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    name = found->pw_name != nullptr ? found->pw_name : "";
    const std::string gecos = found->pw_gecos != nullptr ? found->pw_gecos : "";
    // Keeps the part of the field before its first comma, at most 260 bytes: "Staff Room,Block 4"
    // gives "Staff Room". Without a comma, find returns npos and the 260 limit applies.
    display = Trimmed(gecos.substr(0, std::min<size_t>(gecos.find(','), 260)));
  }
  if (name.empty()) {
    if (const char* user = std::getenv("USER")) name = user;
  }
  return display.empty() ? name : name + " (" + display + ")";
}

std::string ComputerNameText() {
  char buffer[256] = {};
  // One byte less than the buffer is offered, so the last zero byte stays and a name cut short
  // still ends.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return {};
  return buffer;
}

// Returns 1 when the reply used, fresh or kept, has the status "ok", and 0 otherwise. On 0 the
// caller reads LastServerError for the reason and LoginServerNotReached to tell a missing answer
// from a refusal.
std::int32_t ValidateLogin(std::string_view accountCode, std::string_view login, std::string_view password,
                           int statusBar) {
  // Cleared before the first possible return, so that the caller never sees the outcome of an
  // earlier attempt.
  LastServerError.clear();
  core::ServerUnreachable.store(0);
  LoginServerNotReached = 0;
  // The password is sent and kept only as digests: without libcrypto there is
  // no log-in, online or offline.
  std::string cryptoError;
  if (core::Crypto(&cryptoError) == nullptr) {
    LastServerError = std::string(kNoCryptoText) + " " + cryptoError;
    return 0;
  }
  const std::filesystem::path schoolFolder = SchoolFolderFor(accountCode);
  const std::string user = core::ToLowerText(login);
  const std::string passwordDigest = DigestPassword(password);
  const std::string check = ComputeRequestCheck(user);
  // Tested before DataFolder is changed: a log-in that stops here leaves the program on the folder
  // it had.
  if (schoolFolder.empty() || passwordDigest.empty() || check.empty()) {
    LastServerError = std::string(kNoCryptoText);
    return 0;
  }
  // Must come before the request's result is handled: reading and keeping the last log-in both go
  // through these two paths.
  core::DataFolder = schoolFolder;
  LocalSyncFilePath = core::DataFolder / "local.txt";
  // The mode at the start. OfflineMode may be set to 1 further down, and the later tests need to
  // know whether the run began offline.
  const bool offline = core::OfflineMode.load() == 1;

  RequestMembers body = RequestMembers::object();
  if (core::Connection.BetaUpdatesWanted == 1) body["beta"] = "1";
  body["username"] = user;
  body["password"] = passwordDigest;
  body["licence"] = core::ToLowerText(accountCode);
  body["check"] = check;
  body["version"] = core::ProgramVersion;
  body["sysuser"] = SystemUserText();
  body["sysname"] = ComputerNameText();
  body["sysdesk"] = core::DisplayModesText();
  body["sysos"] = core::OsVersionName();

  // The request is sent in offline mode too: a server that answers is believed.
  ServerRequestBlock block;
  block.Command = "validate";
  block.Body = RequestBodyText(body);
  std::optional<nlohmann::json> fresh;
  bool serverAnswered = false;
  bool notReached = false;  // no answer of the server at all
  // When the request could not be started, serverAnswered stays false, so the kept log-in is still
  // tried.
  if (!RunRequestAndWait(block, kGeneralChannel, statusBar)) {
    LastServerError = std::string(kThreadFailedText);
  } else {
    ServerReply reply = ReadServerReply(block);
    // A reply that is not an object is also an answer of the server, so it rules out the offline
    // log-in; the object test further down then ends the attempt.
    if (reply.state == ReplyState::kObject || reply.state == ReplyState::kNotObject) {
      fresh = std::move(reply.document);
      serverAnswered = true;
    } else {
      LastServerError = reply.failure;
      // An HTTP refusal (4xx) is an answer of the server too.
      serverAnswered = block.LastHttpStatus >= 400 && block.LastHttpStatus < 500;
      // Three outcomes: status 403 is an answer, so no offline log-in; status 503 is no answer,
      // yet the server was reached; status 0 with a transport error or no reply means it was not
      // reached.
      notReached = block.LastHttpStatus == 0 &&
                   (reply.state == ReplyState::kTransportError || reply.state == ReplyState::kNoReply);
    }
  }

  LoginServerNotReached = notReached ? 1 : 0;
  // The offline log-in: only when the server could not be reached. In
  // offline mode the failed log-in lists the conditions itself.
  bool fromCache = false;
  if (!serverAnswered && !HasKeptLastLogin()) {
    if (!offline) AddOfflineRule(kOnlyTheLastTeacherText);
  } else if (!serverAnswered) {
    nlohmann::json cached;
    switch (LoadLastLogin(login, password, cached)) {
      case CacheCheck::kOtherUser:
        if (!offline) AddOfflineRule(kOnlyTheLastTeacherText);
        break;
      case CacheCheck::kOtherPassword:
        if (!offline) AddOfflineRule(kOnlyTheLastPasswordText);
        break;
      case CacheCheck::kUnreadable:
        // Login and password did match, so no rule is added and LastServerError keeps the
        // request's own failure.
        return 0;
      case CacheCheck::kLoaded:
        // A run that began offline uses the kept reply without asking.
        if (!offline) {
          OpenServerStatusPage();
          // Set before the question, so it stays 1 after a No as well, until the next
          // ValidateLogin clears it.
          core::ServerUnreachable.store(1);
          // No to offline mode: the log-in fails for want of the server, its
          // reason kept for the message that says so.
          if (!AskYesNo(OfflineQuestion(notReached))) return 0;
          // The teacher chose to work offline: from here on the run reads
          // its kept copies, as a log-in in offline mode does.
          core::OfflineMode.store(1);
        }
        // From here the kept reply goes through the same reading as a fresh one; fromCache marks
        // the two places that treat it differently.
        fresh = std::move(cached);
        fromCache = true;
        break;
    }
  }
  // No reply of either kind; LastServerError already holds the reason.
  if (!fresh) return 0;
  if (!fresh->is_object()) {
    LastServerError = std::string(kNotAnObjectText);
    return 0;
  }

  // Stays 0 unless a status of "ok" is met, so a reply without a status is a failed log-in.
  std::int32_t result = 0;
  // The members are stored as they come, whatever the status says, so a refused log-in can still
  // change values such as CurrentUserId or ServerDate.
  for (const auto& [key, value] : fresh->items()) {
    const std::string name = core::ToLowerText(key);
    if (name == "status") {
      const std::string text = core::JsonValueText(value);
      if (core::ToLowerText(text) == "ok") {
        result = 1;
      } else {
        // Any other status is taken as the server's message to the teacher.
        LastServerError = text;
      }
    } else if (name == "id") {
      core::CurrentUserId = ReplyNumber(value);
    } else if (name == "customer") {
      CurrentCustomerId = ReplyNumber(value);
    } else if (name == "version") {
      LatestVersionText = core::JsonValueText(value);
    } else if (name == "forced") {
      // Skipped when a run that began online fell back to the kept reply; UpdateOnExit then keeps
      // the value it had.
      if (!fromCache || offline) UpdateOnExit = ReplyNumber(value);
    } else if (name == "beta") {
      BetasAllowed = ReplyNumber(value) == 1 ? 1 : 0;
    } else if (name == "schoolupdate") {
      core::SchoolListStamps.details = core::JsonValueText(value);
    } else if (name == "serverdate") {
      ServerDate = ReadServerDate(value);
    } else if (name == "gdprbackup") {
      GdprBackupDate = ReadServerDate(value);
    } else if (name == "gdprdate") {
      GdprContactDate = ReadServerDate(value);
    } else if (name == "hebrew") {
      HebrewOption = ReplyNumber(value);
    }
  }
  // A kept reply is not written again. Done after the reading, and its failure leaves the result
  // at 1.
  if (result == 1 && !fromCache) KeepLastLogin(*fresh, login, password);
  return result;
}

// The window's fields are checked in turn, and a missing one gives kNotStarted before anything is
// sent. After that the order matters: validation, remembering the choices, a forced update, the
// contact question and last the downloads.
LoginOutcome LogInAndDownloadAll(bool commandLineLogin) {
  LoginWindowState& window = LoginWindow();
  core::AccountCode = core::KeepLettersAndDigits(core::TrimBlanks(window.accountText));
  if (core::AccountCode.empty()) {
    ShowWarningMessage("Please enter your school's account code.");
    return LoginOutcome::kNotStarted;
  }
  const core::LoginUserRecord* user = core::LoginUserList.Current();
  if (user == nullptr) {
    ShowWarningMessage("You must select a username.");
    return LoginOutcome::kNotStarted;
  }
  core::LoginUsername = user->login;
  LoginFullName = user->fullname;
  // Blanks at the ends are dropped before the password is used, so one made of blanks alone counts
  // as missing.
  core::LoginPassword = Trimmed(window.password);
  if (core::LoginPassword.empty()) {
    ShowWarningMessage("You must enter a password.");
    return LoginOutcome::kNotStarted;
  }

  LoginCompleted = 0;
  // Read before ValidateLogin, which may switch the mode to offline.
  const bool offline = core::OfflineMode.load() == 1;
  SetWaitWindowBanner(offline ? "Offline cache access" : "Internet access",
                      offline ? kOfflineCacheImage : kInternetAccessImage);
  ShowProgressStep("Logging in", 11);

  if (!ValidateLogin(core::AccountCode, core::LoginUsername, core::LoginPassword, kWaitWindowStatusBar)) {
    SetWaitWindowVisible(false);
    if (LoginServerNotReached != 0 && !offline) {
      // No answer came: no wrong username or password, and no failed
      // log-in counted towards the limit.
      ShowErrorWithDetail(std::string(kServerNotReachedText), LastServerError);
      SetWaitWindowVisible(true);
      ShowProgressStep("", 0);
      return LoginOutcome::kRefused;
    }
    // Raised before the message is built, which shows the number. Refusals by the server and
    // failures in offline mode count here; at kLoginAttemptLimit the outcome becomes kEndProgram.
    ++LoginAttemptCount;
    ShowErrorWithDetail(FailedLoginMessage(), LastServerError);
    SetWaitWindowVisible(true);
    ShowProgressStep("", 0);
    return LoginAttemptCount >= kLoginAttemptLimit ? LoginOutcome::kEndProgram : LoginOutcome::kRefused;
  }

  // Read once, so that the settings in memory and proxy.txt get the same value even if
  // ServerChoice changes meanwhile. This is done after a successful validation, so a failed log-in
  // leaves the stored choice alone.
  const std::int32_t choice = ServerChoice.load();
  core::Connection.ServerChoice = choice;
  core::WriteSettingNumber("UsingServer", choice, core::ServerDataFolder / "proxy.txt");
  RememberLogin(core::AccountCode, core::LoginUsername, LoginFullName);

  // Both are needed: a newer version on the server and its forced flag. The program then leaves
  // before any list is fetched, with LoginCompleted still 0.
  if (VersionIsNewer(LatestVersionText, core::ProgramVersion) && UpdateOnExit == 1) {
    CheckForSoftwareUpdate();
    ShowProgressStep("", 0);
    return LoginOutcome::kQuitForUpdate;
  }
  // Drops a forced flag that came without a newer version, so it has no effect later in the run.
  UpdateOnExit = 0;

  // Set before the downloads because DownloadSchoolLists can only take it back to 0; the last line
  // of this method reads what is left.
  LoginCompleted = 1;
  // The administrator is the user whose login equals the account code, letter case aside. It must
  // be set before the contact question, which differs for the administrator.
  core::UserIsAdministrator = core::ToLowerText(core::AccountCode) == core::ToLowerText(core::LoginUsername) ? 1 : 0;
  AskForDataProtectionContact(commandLineLogin);
  DownloadSchoolLists();
  ShowProgressStep("", 0);
  return LoginCompleted == 1 ? LoginOutcome::kCompleted : LoginOutcome::kListsMissing;
}

}  // namespace server
