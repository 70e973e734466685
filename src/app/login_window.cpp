#include "app/login_window.h"

#include <array>
#include <optional>
#include <type_traits>
#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/brand.h"
#include "app/copy_offer.h"
#include "app/data_folder_choice.h"
#include "app/disassembler_library.h"
#include "app/help_commands.h"
#include "app/startup.h"
#include "app/startup_resources.h"
#include "core/data_folders.h"
#include "core/ids.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/records.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "files/connection_settings.h"
#include "kit/help_links.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "mainwindow/ids.h"
#include "mainwindow/startup_state.h"
#include "platform/beside_thread.h"
#include "platform/colour.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/window.h"
#include "server/ids.h"
#include "server/login.h"
#include "server/remembered_accounts.h"
#include "server/transport.h"
#include "server/update_check.h"

namespace mainwindow {

namespace {

constexpr int kGrey = 0x808080;
constexpr std::string_view kUserListTipDefault = "Can't see your username? Click 'Refresh'.";

// The three labels made with free numbers, freed with the window.
std::array<int, 3> gFreeLabels{-1, -1, -1};

// A colour of the server client's state (0xRRGGBB) as the platform's (0x00BBGGRR).
int PlatformColour(std::int32_t rrggbb) {
  return plat::RgbColour((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// The pictures of the log-in window and of the windows built with it, in the
// order the building needs them.
constexpr std::array kLoginPictures{
    core::ids::kImageShaded, core::ids::kImageInternet, core::ids::kImageCancel, ids::kImageLogin,
    core::ids::kImageSearchFiles, core::ids::kImageRefresh, ids::kImagePassword, core::ids::kImageOk,
    core::ids::kImageHelp, core::ids::kImageOptions, ids::kImageMessages, ids::kImageMessenger,
    ids::kImageSslOff, ids::kImageSsl, ids::kImageTunnel, ids::kImageGdprBackup,
    ids::kImagePaused, ids::kImageAutoPick, ids::kImageDirect, ids::kImageCurl,
    ids::kImageWindows, ids::kImageHttp, ids::kImageSocks4, ids::kImageSocks5,
    core::ids::kImageComment};

plat::BesideThread gLoginPictures;

// The connection options are hidden until "Options" is pressed: they are made
// once the window has been painted first, or when they are shown before
// that. True from the building of the window until they are made.
bool gConnectionOptionsToMake = false;

void MakeConnectionOptions();
void ShowConnectionOptionsState();

bool Pressed(int gadget) { return plat::GetGadgetState(gadget) != 0; }

// ---- Gadgets and the server client's state -----------------------------------------

// Copies the fields the log-in state reads from the gadgets.
void CopyFieldsToLoginState() {
  server::LoginWindowState& state = server::LoginWindow();
  state.accountText = plat::GetGadgetText(ids::kAccountCombo);
  state.password = plat::GetGadgetText(ids::kPasswordField);
  state.optionsPressed = Pressed(ids::kOptionsToggle);
  const int item = plat::GetGadgetState(ids::kUserList);
  if (item >= 0) {
    const auto index = static_cast<std::size_t>(plat::GetGadgetItemData(ids::kUserList, item));
    if (index < core::LoginUserList.size()) core::LoginUserList.SetCurrentIndex(index);
  }
}

void SetTextIfChanged(int gadget, std::string_view text) {
  if (plat::GetGadgetText(gadget) != text) plat::SetGadgetText(gadget, text);
}

}  // namespace

void ShowLoginWindowState() {
  const server::LoginWindowState& state = server::LoginWindow();

  // The account combo.
  bool sameItems = plat::CountGadgetItems(ids::kAccountCombo) == static_cast<int>(state.accountItems.size());
  for (std::size_t i = 0; sameItems && i < state.accountItems.size(); ++i)
    sameItems = plat::GetGadgetItemText(ids::kAccountCombo, static_cast<int>(i)) == state.accountItems[i];
  if (!sameItems) {
    const std::string text = plat::GetGadgetText(ids::kAccountCombo);
    plat::ClearGadgetItems(ids::kAccountCombo);
    for (const std::string& code : state.accountItems) plat::AddGadgetItem(ids::kAccountCombo, -1, code);
    plat::SetGadgetText(ids::kAccountCombo, text);
  }
  SetTextIfChanged(ids::kAccountCombo, state.accountText);

  // The user list, with the marked user's icon and colours.
  plat::ClearGadgetItems(ids::kUserList);
  for (std::size_t i = 0; i < core::LoginUserList.size(); ++i) {
    const core::LoginUserRecord& user = core::LoginUserList[i];
    const bool marked = static_cast<int>(i) == state.markedUser;
    core::AddColouredListItem(ids::kUserList, static_cast<std::int64_t>(i), user.login + "\n" + user.fullname,
                              marked ? server::kSelectedLoginIcon : 0, 0,
                              PlatformColour(marked ? server::kMarkedUserColour : server::kOtherUserColour));
  }
  const auto current = core::LoginUserList.CurrentIndex();
  plat::SetGadgetState(ids::kUserList, current ? static_cast<int>(*current) : -1);
  plat::SetGadgetToolTip(ids::kUserList, state.userListTip.empty() ? kUserListTipDefault : state.userListTip);

  SetTextIfChanged(ids::kPasswordField, state.password);

  // Buttons shown and enabled.
  plat::HideGadget(ids::kAccountSearchButton, !state.searchShown);
  plat::HideGadget(ids::kAccountRefreshButton, state.searchShown);
  plat::DisableGadget(ids::kAccountSearchButton, !state.searchEnabled);
  plat::DisableGadget(ids::kUserList, !state.userListEnabled);
  plat::DisableGadget(ids::kPasswordField, !state.passwordEnabled);
  plat::DisableGadget(ids::kShowPasswordToggle, !state.passwordEnabled);
  plat::DisableGadget(ids::kLoginButton, !state.loginEnabled);

  // The connection options: the window's height, the bottom row, which
  // buttons are shown.
  if (plat::WindowHeight(ids::kTeacherLoginWindow) != state.windowHeight) {
    plat::ResizeWindow(ids::kTeacherLoginWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, ids::kLoginWidth,
                       state.windowHeight);
    core::PaintWindowBanner(ids::kTeacherLoginWindow);
  }
  for (int gadget : {ids::kLoginHelpButton, ids::kOptionsToggle})
    plat::ResizeGadget(gadget, plat::kLeaveUnchanged, state.bottomRowY, plat::kLeaveUnchanged, plat::kLeaveUnchanged);
  for (int gadget : {ids::kEmailSupportButton, ids::kMessageSupportButton, ids::kServerStatusButton})
    plat::HideGadget(gadget, !state.supportButtonsShown);
  // Made when first shown, unless made already.
  if (state.connectionOptionsShown) MakeConnectionOptions();
  ShowConnectionOptionsState();
}

namespace {

// The connection options as the log-in state and the settings in force say;
// nothing while they are still to be made.
void ShowConnectionOptionsState() {
  if (gConnectionOptionsToMake) return;
  const server::LoginWindowState& state = server::LoginWindow();
  plat::DisableGadget(ids::kGdprExportButton, !state.gdprExportEnabled);
  plat::DisableGadget(ids::kOfflineModeButton, !state.offlineModeEnabled);
  for (int gadget = ids::kUseSslToggle; gadget <= ids::kGdprExportButton; ++gadget)
    plat::HideGadget(gadget, !state.connectionOptionsShown);

  // The connection options show the settings in force.
  const core::ConnectionSettingsValues& c = core::Connection;
  plat::SetGadgetState(ids::kUseSslToggle, c.ServerSslEnabled != 0);
  plat::SetGadgetState(ids::kProxyToggle, c.ProxyEnabled != 0);
  plat::SetGadgetState(ids::kBetaToggle, c.BetaUpdatesWanted != 0);
  plat::SetGadgetState(ids::kConnectionCombo, c.ConnectionMode);
  SetTextIfChanged(ids::kProxyHostField, c.ProxyHost);
  plat::SetGadgetState(ids::kProxyPortSpin, c.ProxyPort);
  SetTextIfChanged(ids::kProxyUserField, c.ProxyUser);
  SetTextIfChanged(ids::kProxyPasswordField, c.ProxyPassword);
  plat::SetGadgetState(ids::kTunnelToggle, c.ProxyTunnel != 0);
  plat::SetGadgetState(ids::kProxyTypeCombo, c.ProxyType);
}

// Calls a procedure of the server client's log-in state with the window's
// fields, then shows the state.
template <typename Call>
auto WithLoginState(Call call) {
  CopyFieldsToLoginState();
  // What the user types into the fields while the call waits on the server
  // stays, unless the call itself changed the field's value.
  const std::string account = server::LoginWindow().accountText;
  const std::string password = server::LoginWindow().password;
  const auto keepTyped = [&] {
    server::LoginWindowState& state = server::LoginWindow();
    if (state.accountText == account) state.accountText = plat::GetGadgetText(ids::kAccountCombo);
    if (state.password == password) state.password = plat::GetGadgetText(ids::kPasswordField);
  };
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    keepTyped();
    ShowLoginWindowState();
  } else {
    auto result = call();
    keepTyped();
    ShowLoginWindowState();
    return result;
  }
}

// The index of a login in the user list.
std::optional<std::size_t> UserIndex(std::string_view login) {
  if (login.empty()) return std::nullopt;
  for (std::size_t i = 0; i < core::LoginUserList.size(); ++i)
    if (core::LoginUserList[i].login == login) return i;
  return std::nullopt;
}

// Brings the state up to date. When the refresh reads the account's
// remembered users again, the user chosen so far (and the one marked) stays
// chosen: the list read again would otherwise choose its last user.
void RefreshLoginWindow(std::string_view password = {}) {
  CopyFieldsToLoginState();
  server::LoginWindowState& state = server::LoginWindow();
  const core::LoginUserRecord* chosen = core::LoginUserList.Current();
  const std::string chosenLogin = chosen != nullptr ? chosen->login : std::string();
  const std::string markedLogin =
      state.markedUser >= 0 && static_cast<std::size_t>(state.markedUser) < core::LoginUserList.size()
          ? core::LoginUserList[static_cast<std::size_t>(state.markedUser)].login
          : std::string();
  server::RefreshLoginWindow(password);
  if (const auto index = UserIndex(chosenLogin)) {
    core::LoginUserList.SetCurrentIndex(*index);
    state.userListTip = server::UserListTip(core::LoginUserList[*index].fullname);
  }
  if (const auto index = UserIndex(markedLogin)) state.markedUser = static_cast<int>(*index);
  ShowLoginWindowState();
}

// The account code field keeps only letters and digits (as it does when the
// focus leaves it).
void CleanAccountCode() {
  const std::string text = plat::GetGadgetText(ids::kAccountCombo);
  const std::string kept = core::KeepLettersAndDigits(text);
  if (kept != text) plat::SetGadgetText(ids::kAccountCombo, kept);
}

// The search cleans the field first: the account is searched by its letters
// and digits, and the list it brings must not be read again (losing the
// user's choice) when the focus leaves the field afterwards.
void FindAccountUsers() {
  CleanAccountCode();
  WithLoginState([] { server::FindAccountUsers(); });
}

// The user list's tip for the selected user, and the focus on the password.
void AfterUserSelected() {
  const core::LoginUserRecord* user = core::LoginUserList.Current();
  if (plat::GetGadgetState(ids::kUserList) < 0 || user == nullptr) return;
  plat::SetGadgetToolTip(ids::kUserList, server::UserListTip(user->fullname));
  plat::SetActiveGadget(ids::kPasswordField);
}

// Logs in online or from the kept last log-in; the end of the loop when the
// log-in ended it.
std::optional<LoginEnd> LogIn(bool offline, bool commandLine = false) {
  core::OfflineMode = offline ? 1 : 0;
  const server::LoginOutcome outcome = WithLoginState([&] { return server::LogInAndDownloadAll(commandLine); });
  switch (outcome) {
    case server::LoginOutcome::kCompleted:
      LoginAccepted = 1;
      return LoginEnd::kSignedIn;
    case server::LoginOutcome::kQuitForUpdate:
      QuitRequested = 1;
      return LoginEnd::kQuit;
    case server::LoginOutcome::kEndProgram:
      return LoginEnd::kEndProgram;
    default:
      return std::nullopt;  // the window stays for another try
  }
}

// The GDPR export of all data, for the administrator only.
void StartGdprExport() {
  CopyFieldsToLoginState();
  const core::LoginUserRecord* user = core::LoginUserList.Current();
  if (plat::GetGadgetState(ids::kUserList) < 0 || user == nullptr) {
    core::ShowWarningMessage("Please select the Administrator.");
    return;
  }
  core::AccountCode = std::string(core::TrimBlanks(plat::GetGadgetText(ids::kAccountCombo)));
  core::LoginPassword = std::string(core::TrimBlanks(plat::GetGadgetText(ids::kPasswordField)));
  if (core::ToLowerText(core::AccountCode) != core::ToLowerText(user->login)) {
    core::ShowWarningMessage("Only the Administrator can export the data.");
    return;
  }
  if (!server::ValidateLogin(core::AccountCode, user->login, core::LoginPassword,
                             core::ids::kInternetAccessStatusBar)) {
    core::ShowWarningMessage("Incorrect Administrator password.");
    return;
  }
  core::SetUpAccountFolders(core::AccountCode, core::AccountCode);
  if (StartupHooks::openGdprExportWindow)
    StartupHooks::openGdprExportWindow(user->login, core::LoginPassword, 0, ids::kTeacherLoginWindow);
}

// A help request to support with the account and the selected user.
void SendSupportRequest() {
  if (!StartupHooks::composeSupportMessage) return;
  const core::LoginUserRecord* user = core::LoginUserList.Current();
  const bool selected = plat::GetGadgetState(ids::kUserList) >= 0 && user != nullptr;
  StartupHooks::composeSupportMessage(core::TrimBlanks(plat::GetGadgetText(ids::kAccountCombo)),
                                      selected ? std::string_view(user->login) : std::string_view(), 0);
}

// A connection option changed by the user.
void OptionChanged(const plat::Event& event) {
  core::ConnectionSettingsValues& c = core::Connection;
  const bool edited =
      event.type == plat::GadgetEventType::kChange || event.type == plat::GadgetEventType::kLostFocus;
  switch (event.gadget) {
    case ids::kProxyHostField:
      if (!edited) return;
      c.ProxyHost = plat::GetGadgetText(event.gadget);
      break;
    case ids::kProxyUserField:
      if (!edited) return;
      c.ProxyUser = plat::GetGadgetText(event.gadget);
      break;
    case ids::kProxyPasswordField:
      if (!edited) return;
      c.ProxyPassword = plat::GetGadgetText(event.gadget);
      break;
    case ids::kProxyPortSpin:
      if (!edited) return;
      c.ProxyPort = plat::GetGadgetState(event.gadget);
      break;
    case ids::kProxyTypeCombo:
      c.ProxyType = plat::GetGadgetState(event.gadget);
      break;
    case ids::kConnectionCombo:
      c.ConnectionMode = plat::GetGadgetState(event.gadget);
      break;
    case ids::kTunnelToggle:
      c.ProxyTunnel = Pressed(event.gadget) ? 1 : 0;
      break;
    case ids::kUseSslToggle:
      c.ServerSslEnabled = Pressed(event.gadget) ? 1 : 0;
      break;
    case ids::kProxyToggle:
      c.ProxyEnabled = Pressed(event.gadget) ? 1 : 0;
      break;
    case ids::kBetaToggle:
      c.BetaUpdatesWanted = Pressed(event.gadget) ? 1 : 0;
      break;
    default:
      return;
  }
  ++core::ConnectionSettingsChanged;
}

std::optional<LoginEnd> HandleGadget(const plat::Event& event) {
  switch (event.gadget) {
    case ids::kAccountCombo:
      if (event.type == plat::GadgetEventType::kChange) {
        RefreshLoginWindow();
      } else if (event.type == plat::GadgetEventType::kLostFocus) {
        const std::string text = plat::GetGadgetText(ids::kAccountCombo);
        CleanAccountCode();
        if (plat::GetGadgetText(ids::kAccountCombo) != text) RefreshLoginWindow();
      }
      break;
    case ids::kAccountSearchButton:
    case ids::kAccountRefreshButton:
      FindAccountUsers();
      break;
    case ids::kUserList:
      CopyFieldsToLoginState();
      AfterUserSelected();
      RefreshLoginWindow();
      AfterUserSelected();
      break;
    case ids::kShowPasswordToggle:
      core::SwitchPasswordVisibility(ids::kTeacherLoginWindow, ids::kPasswordField, Pressed(ids::kShowPasswordToggle));
      break;
    case ids::kPasswordField:
      if (event.type == plat::GadgetEventType::kChange) RefreshLoginWindow();
      break;
    case ids::kLoginButton:
      return LogIn(false);
    case ids::kOfflineModeButton:
      return LogIn(true);
    case ids::kEmailSupportButton:
      SendSupportRequest();
      break;
    case ids::kMessageSupportButton:
      core::OpenUrlWithFallback(ActiveBrandDetails().messagingPage);
      break;
    case ids::kServerStatusButton:
      OpenServerStatusPage();
      break;
    case ids::kGdprExportButton:
      StartGdprExport();
      break;
    case ids::kLoginHelpButton:
      core::OpenHelpTopic(Pressed(ids::kOptionsToggle) ? "Login_options" : "The_Login_Window");
      break;
    case ids::kOptionsToggle:
      RefreshLoginWindow();
      break;
    default:
      OptionChanged(event);
      break;
  }
  return std::nullopt;
}

std::optional<LoginEnd> HandleMenu(const plat::Event& event) {
  switch (event.menu) {
    case ids::kMenuOpenCacheLocation:
      core::OpenUrlWithFallback(core::ServerDataFolder.string());
      break;
    case ids::kMenuLegalNotice:
      ShowLegalNotice();
      break;
    case ids::kLoginReturnMenu:
      switch (plat::ActiveGadget(ids::kTeacherLoginWindow)) {
        case ids::kAccountCombo:
          FindAccountUsers();
          break;
        case ids::kPasswordField:
          return LogIn(false);
        case ids::kOfflineModeButton:
          return LogIn(true);
        default:
          break;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

// One event of the log-in window's loop; the end when the loop ends.
std::optional<LoginEnd> HandleLoginEvent(const plat::Event& event) {
  switch (event.kind) {
    case plat::EventKind::kClose:
      if (event.window != ids::kTeacherLoginWindow) break;
      if (core::ConnectionSettingsChanged != 0 &&
          core::AskYesNo("Do you want to save any changes?") != core::MessageAnswer::kYes)
        core::ConnectionSettingsChanged = 0;
      // The teacher only closed the window: an update check that found no
      // server (no network, the server down) is not worth a message then.
      server::CheckForSoftwareUpdate(server::UnansweredCheck::kSayNothing);
      QuitRequested = 1;
      return LoginEnd::kQuit;
    case plat::EventKind::kSize:
      if (event.window == ids::kTeacherLoginWindow) core::PaintWindowBanner(ids::kTeacherLoginWindow);
      break;
    case plat::EventKind::kGadget:
      if (plat::GadgetWindow(event.gadget) == ids::kTeacherLoginWindow) return HandleGadget(event);
      break;
    case plat::EventKind::kMenu:
      if (event.window == ids::kTeacherLoginWindow) return HandleMenu(event);
      break;
    case plat::EventKind::kTimer:
      // The slate renderer is never in use here: only its frame count is reset.
      if (event.window == ids::kTeacherLoginWindow && event.timer == ids::kLoginSlateTimer) SlateFrameCount = 0;
      break;
    default:
      break;
  }
  return std::nullopt;
}

int RightAlignedLabel(int gadget, int x, int y, std::string_view text) {
  return plat::TextGadget(gadget, x, y, 90, 25, text, plat::GadgetFlag::kRight);
}

}  // namespace

void StartDecodingLoginPictures() {
  WaitForLoginPictures();
  try {
    // A damaged picture is left without one, as on its first use.
    gLoginPictures = plat::BesideThread([] {
      for (const int image : kLoginPictures) plat::IsImage(image);
      MakeSizedIconCopies();
    });
  } catch (const std::system_error&) {
    // No thread: each picture is decoded when the window first needs it.
    MakeSizedIconCopies();
  }
}

void WaitForLoginPictures() {
  if (!gLoginPictures.Started()) return;
  const std::shared_future<void> done = gLoginPictures.Done();
  gLoginPictures = {};
  done.get();
}

namespace {

// The connection options' gadgets (ShowConnectionOptionsState then shows the
// settings in force on them).
void MakeConnectionOptions() {
  if (!gConnectionOptionsToMake || !plat::IsWindow(ids::kTeacherLoginWindow)) return;
  gConnectionOptionsToMake = false;
  using core::CreateImageButton;
  using core::kToggleButton;
  plat::GadgetListScope keep;
  plat::UseGadgetList(ids::kTeacherLoginWindow);
  plat::SetDefaultGadgetFont(core::ids::kFontButtonCaption);
  RightAlignedLabel(ids::kConnectionLabel, 4, 549, "Connection:");
  plat::ComboBoxGadget(ids::kConnectionCombo, 98, 545, 184, 25);
  CreateImageButton(ids::kUseSslToggle, 286, 545, 184, 25, "Use SSL", kToggleButton, ids::kImageSslOff, 0,
                    ids::kImageSsl);
  CreateImageButton(ids::kProxyToggle, 474, 545, 184, 25, "Proxy settings off", kToggleButton, ids::kImageCancel, 0,
                    core::ids::kImageOk, "Proxy settings on");
  RightAlignedLabel(ids::kProxyLabel, 4, 578, "Proxy:");
  RightAlignedLabel(ids::kPortLabel, 474, 578, "Port:");
  RightAlignedLabel(ids::kProxyUserLabel, 4, 607, "Username:");
  RightAlignedLabel(ids::kProxyPasswordLabel, 286, 607, "Password:");
  plat::StringGadget(ids::kProxyHostField, 98, 574, 372, 25, "");
  plat::SpinGadget(ids::kProxyPortSpin, 568, 574, 90, 25, 0, 65535);
  plat::StringGadget(ids::kProxyUserField, 98, 603, 184, 25, "");
  plat::StringGadget(ids::kProxyPasswordField, 380, 603, 90, 25, "", plat::GadgetFlag::kPassword);
  CreateImageButton(ids::kTunnelToggle, 474, 603, 90, 25, "Tunnel", kToggleButton, ids::kImageTunnel);
  plat::ComboBoxGadget(ids::kProxyTypeCombo, 568, 603, 90, 25);
  CreateImageButton(ids::kBetaToggle, 192, 632, 90, 25, "Beta", kToggleButton, ids::kImageCancel, 0, core::ids::kImageOk);
  CreateImageButton(ids::kGdprExportButton, 286, 632, 184, 25, "GDPR Export", core::kPushButton,
                    ids::kImageGdprBackup);
  CreateImageButton(ids::kOfflineModeButton, 474, 632, 184, 25, "Offline mode", core::kPushButton,
                    ids::kImagePaused);

  const std::pair<std::string_view, int> connections[] = {
      {"Auto Detect", ids::kImageAutoPick}, {"Direct", ids::kImageDirect}, {"cURL", ids::kImageCurl},
      {"IE Windows Setting", ids::kImageWindows}};
  for (const auto& [text, image] : connections) core::AddListItemWithIcon(ids::kConnectionCombo, -1, text, image, 0);
  const std::pair<std::string_view, int> proxies[] = {
      {"HTTP", ids::kImageHttp}, {"SOCKS4", ids::kImageSocks4}, {"SOCKS5", ids::kImageSocks5}};
  for (const auto& [text, image] : proxies) core::AddListItemWithIcon(ids::kProxyTypeCombo, -1, text, image, 0);
  plat::SetGadgetToolTip(ids::kBetaToggle, "Check for latest version includes beta releases.");
  plat::SetGadgetToolTip(ids::kGdprExportButton, "GDPR export of all data (can be done once every 90 days).");
}

}  // namespace

void BuildTeacherLoginWindow() {
  using core::CreateImageButton;
  using core::kToggleButton;
  plat::SetDefaultGadgetFont(core::ids::kFontButtonCaption);
  std::string title = core::ProgramTitle;
  if (!core::ProgramVersion.empty()) title += " " + core::FormatVersionText(core::ProgramVersion);
  plat::OpenWindow(ids::kTeacherLoginWindow, 0, 0, ids::kLoginWidth, ids::kLoginHeight, title,
                   plat::WindowFlag::kHidden | plat::WindowFlag::kCentreScreen | plat::WindowFlag::kToolWindow |
                       plat::WindowFlag::kCloseBox);
  core::WindowBannerEntry& banner = core::WindowBannerTable[ids::kTeacherLoginWindow];
  banner.caption = "Teacher login";
  banner.icon = ids::kImageLogin;
  // The banner and the buttons' faces are drawn beside the window's other
  // gadgets, which are made meanwhile.
  core::StartWindowBanner(ids::kTeacherLoginWindow);
  core::StartButtonFacesBeside();
  core::ConnectionSettingsChanged = 0;

  InstallKindText = mainwindow::InstallKindTextFor(InstallKind);
  gFreeLabels[0] = RightAlignedLabel(plat::kAnyNumber, 4, 56, "Account:");
  gFreeLabels[1] = RightAlignedLabel(plat::kAnyNumber, 4, 85, "Username:");
  gFreeLabels[2] = RightAlignedLabel(plat::kAnyNumber, 4, 491, "Password:");
  plat::ComboBoxGadget(ids::kAccountCombo, 98, 52, 466, 25, plat::GadgetFlag::kEditable);
  CreateImageButton(ids::kAccountSearchButton, 568, 52, 90, 25, "Search");
  CreateImageButton(ids::kAccountRefreshButton, 568, 52, 90, 25, "Refresh");
  plat::ListIconGadget(ids::kUserList, 98, 81, 560, 402, "Username", 250,
                       plat::GadgetFlag::kNoHeader | plat::GadgetFlag::kFullRowSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  plat::AddGadgetColumn(ids::kUserList, 1, "Teacher's name", 240);
  plat::StringGadget(ids::kPasswordField, 98, 487, 437, 25, "", plat::GadgetFlag::kPassword);
  CreateImageButton(ids::kShowPasswordToggle, 539, 487, 25, 25, "", kToggleButton, ids::kImagePassword);
  CreateImageButton(ids::kLoginButton, 568, 487, 90, 25, "Login", core::kPushButton, core::ids::kImageOk);
  plat::TextGadget(ids::kInstallKindLabel, 4, 520, 560, 25, InstallKindText, plat::GadgetFlag::kCentre);
  CreateImageButton(ids::kLoginHelpButton, 4, 545, 90, 25, "Help");
  CreateImageButton(ids::kOptionsToggle, 98, 545, 90, 25, "Options", kToggleButton);
  CreateImageButton(ids::kEmailSupportButton, 192, 545, 139, 25, "Email Support", core::kPushButton,
                    ids::kImageMessages);
  const int messageX = plat::GadgetX(ids::kEmailSupportButton) + plat::GadgetWidth(ids::kEmailSupportButton) + 4;
  CreateImageButton(ids::kMessageSupportButton, messageX, 545, 184, 25, "Message Support", core::kPushButton,
                    ids::kImageMessenger);
  const int statusX = plat::GadgetX(ids::kMessageSupportButton) + plat::GadgetWidth(ids::kMessageSupportButton) + 4;
  CreateImageButton(ids::kServerStatusButton, statusX, 545, 135, 25, "Server Status", core::kPushButton,
                    core::ids::kImageInternet);
  plat::SetGadgetColour(ids::kInstallKindLabel, plat::ColourKind::kFront, kGrey);
  plat::SetGadgetToolTip(ids::kAccountCombo, "Enter your school's account code here.");
  plat::SetGadgetToolTip(ids::kUserList, kUserListTipDefault);
  plat::SetGadgetToolTip(ids::kOptionsToggle,
                         "Click here if you need to alter connection settings, such as adding a proxy server.");
  gConnectionOptionsToMake = true;
  plat::AddWindowTimer(ids::kTeacherLoginWindow, ids::kLoginSlateTimer, ids::kLoginSlateTimerInterval);
  // The progress and message windows are made when first shown.
  core::DeferRequesterWindow(ids::kTeacherLoginWindow);

  // The remembered accounts, with the command line's account, user and password.
  server::LoginWindow() = server::LoginWindowState{};
  WithLoginState([] { server::LoadRememberedAccounts(core::AccountCode, core::LoginUsername); });
  RefreshLoginWindow(core::LoginPassword);
  AfterUserSelected();

  plat::AddKeyboardShortcut(ids::kTeacherLoginWindow, plat::Key::kReturn, 0, ids::kLoginReturnMenu);
  plat::AddKeyboardShortcut(ids::kTeacherLoginWindow, 'L', plat::Modifier::kControl, ids::kMenuLegalNotice);
  plat::AddKeyboardShortcut(ids::kTeacherLoginWindow, 'D', plat::Modifier::kControl, ids::kMenuOpenCacheLocation);
  core::FinishButtonFacesBeside();
  core::FinishWindowBanner(ids::kTeacherLoginWindow);
}

LoginEnd RunTeacherLoginWindow() {
  BuildTeacherLoginWindow();
  ProgramFolder = ProgramFilePath.parent_path();
  StoreInstall = 0;
  if (OfferProgramCopy()) return LoginEnd::kEndProgram;

  plat::HideWindow(ids::kTeacherLoginWindow, false);
  plat::SetWindowTopMost(ids::kTeacherLoginWindow, true);
  // The dictionary's thread would hold the window's first picture up (its
  // memory is claimed while the window's is); it starts once the window is
  // painted, or at the latest when the log-in ends. So does the loading of
  // the error report's disassembler.
  plat::AfterWindowPainted(ids::kTeacherLoginWindow, [] {
    StartDictionaryIndexing();
    LoadDisassemblerInBackground();
  });
  // Hidden until "Options" is pressed, the connection options are not needed
  // for the first picture.
  plat::AfterWindowPainted(ids::kTeacherLoginWindow, [] {
    MakeConnectionOptions();
    ShowConnectionOptionsState();
  });
  LoginAccepted = 0;
  QuitRequested = 0;

  std::optional<LoginEnd> end;
  if (!core::LoginPassword.empty()) {
    AutoLoginRequested = 1;
    if (!core::LoginUsername.empty() && plat::CountGadgetItems(ids::kUserList) == 0) FindAccountUsers();
    core::WaitWhileProcessingEvents(120);
    end = LogIn(false, true);
  }
  if (!end) server::RemindUsersListRefresh(plat::GetGadgetText(ids::kAccountCombo));

  while (!end) {
    plat::PutBackHeldEvents();  // what was typed during a wait or under a message
    const plat::Event event = plat::WaitEvent(1);
    if (event) {
      end = HandleLoginEvent(event);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  plat::SetWindowTopMost(ids::kTeacherLoginWindow, false);
  plat::HideWindow(ids::kTeacherLoginWindow, true);
  return *end;
}

void FreeTeacherLoginWindow() {
  gConnectionOptionsToMake = false;
  for (int& label : gFreeLabels) {
    if (label >= 0) plat::FreeGadget(label);
    label = -1;
  }
  for (int gadget = ids::kFirstLoginGadget; gadget <= ids::kLastLoginGadget; ++gadget)
    if (plat::IsGadget(gadget)) plat::FreeGadget(gadget);
  core::ReleaseWindowBanner(ids::kTeacherLoginWindow);
  plat::FreeWindow(ids::kTeacherLoginWindow);
}

}  // namespace mainwindow
