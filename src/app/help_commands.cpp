/*
 * Builds the links, texts and handlers behind the Help menu. ConnectHelpCommands ties menu items
 * to handlers, many of which take an address from the active brand's details and pass it to
 * core::OpenUrlWithFallback. A support request takes a longer path: SupportMessageText writes
 * plain text, SupportMessageLink percent-encodes it into a chat or e-mail link, and
 * ComposeSupportMessage opens that. The brand, account and user are global program values read
 * when a command runs, so a later log-in is followed without connecting the handlers again.
 */
#include "app/help_commands.h"

#include <ctime>
#include <filesystem>

#include <sys/stat.h>

#include "app/brand.h"
#include "core/date_text.h"
#include "core/number_text.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "core/system_info.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_text.h"
#include "kit/message_window.h"
#include "mainwindow/ids.h"
#include "platform/system.h"
#include "server/ids.h"
#include "server/referrals.h"
#include "server/transport.h"
#include "server/update_check.h"

namespace mainwindow {
namespace {

// Leaves a visible gap in the support text for a fact that is not known, such as a missing
// telephone number.
constexpr std::string_view kDots = "..........................................";

// Percent-escapes every byte but letters, digits and "-_.~"; with
// plusForSpace a blank becomes "+".
std::string EncodeUrlValue(std::string_view text, bool plusForSpace = false) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : text) {
    // char may be signed: without the cast a byte over 127 could turn negative, and c >> 4 would
    // then index outside kHex.
    const auto c = static_cast<unsigned char>(ch);
    // Plain ASCII ranges, which unlike std::isalnum do not depend on the locale.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      encoded += ch;
    } else if (c == ' ' && plusForSpace) {
      encoded += '+';
    } else {
      encoded += '%';
      // The high four bits, then the low four: a carriage return, 0x0D, gives 0 and 13 and becomes
      // %0D. A UTF-8 character is escaped byte by byte, so é becomes %C3%A9.
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return encoded;
}

// When the program was built: the running program file's time, as
// "dd/mm/yy hh:ii" on this computer's clock.
std::string ProgramBuildTime() {
  struct stat status {};
  if (::stat(plat::ProgramFilePath().c_str(), &status) != 0) return kDots.substr(0, 14).data();
  std::tm local{};
  const std::time_t seconds = status.st_mtime;
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
  return core::FormatDateByMask("%dd/%mm/%yy %hh:%ii",
                                core::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                               local.tm_min));
}

std::string SupportMessageText(std::string_view accountCode, std::string_view username) {
  std::string text;
  if (!username.empty()) text += "My name is " + core::UserFullNameByLogin(username, kDots) + ".\r\r";
  std::string version = core::FormatVersionText(core::ProgramVersion);
  // The version's last character is dropped, and the ")" written after the build time closes the
  // text instead. pop_back on an empty string is undefined, hence the check.
  if (!version.empty()) version.pop_back();
  text += "I'm using " + core::ProgramTitle + " " + version + " compiled " + ProgramBuildTime() + ") on " +
          core::OsVersionName() + ".\r\r";
  if (!accountCode.empty()) {
    text += "My school account code is '" + std::string(accountCode) + "'. ";
    if (core::UserIsAdministrator == 1)
      text += "I am the administrator of our school's account. ";
    else
      text += "My username is '" + std::string(username) + "'. ";
    // Trimmed first, so that a number made only of blanks counts as missing and gets the dots.
    const std::string telephone(core::TrimBlanks(core::SchoolDetails.telephone));
    text += "If you need to telephone me I can be reached on " + (telephone.empty() ? std::string(kDots) : telephone) +
            " (landline only).\r\r";
  }
  text += "I require help with...\r\r";
  // The pieces above break lines with a bare \r, and this one pass turns each into \r\n, which the
  // link carries as %0D%0A. A piece that already held \r\n would come out as \r\n\n.
  return core::ReplaceAll(text, "\r", "\r\n");
}

const server::BrandSites& ActiveSites() {
  return core::SecondBrandActive == 1 ? server::kSecondBrandSites : server::kMainBrandSites;
}

// A brand's web site without its closing "/".
std::string SiteBase(const server::BrandSites& sites) {
  std::string base(sites.webSite);
  // One slash is removed, so that a caller can add a path starting with "/" without doubling it.
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void ShareOnTwitter() {
  const BrandDetails& brand = ActiveBrandDetails();
  const std::string site(ActiveSites().webSite);
  const std::string post = "Our school writes its reports with " + std::string(brand.name) +
                           ", the report writer for teachers. Have a look: " + site;
  // Each value is encoded on its own, because a bare "&" or "#" inside one would cut it short.
  // Blanks become "+" in the post only.
  core::OpenUrlWithFallback("https://twitter.com/intent/tweet?status=" + EncodeUrlValue(post, true) +
                            "&url=" + EncodeUrlValue(site) + "&via=" + EncodeUrlValue(brand.twitterAccount));
}

}  // namespace

std::string SupportMessageLink(std::string_view accountCode, std::string_view username, bool chat) {
  const BrandDetails& brand = ActiveBrandDetails();
  const std::string body = EncodeUrlValue(SupportMessageText(accountCode, username));
  // The text follows with nothing between, so supportChatLink has to end where the message begins.
  if (chat) return std::string(brand.supportChatLink) + body;
  // Blanks in the subject and body are %20, since mail programs may show a "+" in a mailto link as
  // a plus sign.
  return "mailto:" + std::string(brand.supportEmail) + "?subject=" + EncodeUrlValue("Please can you help me?") +
         "&body=" + body;
}

void OpenServerStatusPage() {
  if (core::SecondBrandActive == 1)
    core::OpenUrlWithFallback(server::kSecondBrandSites.statusPage, server::kMainBrandSites.statusPage);
  else
    core::OpenUrlWithFallback(server::kMainBrandSites.statusPage);
}

void ComposeSupportMessage(std::string_view accountCode, std::string_view username, int chat) {
  // Only the value 1 means chat; any other number gives the e-mail link.
  core::OpenUrlWithFallback(SupportMessageLink(accountCode, username, chat == 1));
}

void ShowLegalNotice() {
  const BrandDetails& brand = ActiveBrandDetails();
  const std::string company(brand.companyName);
  // One string carries both title and text, divided by the separator. It is wrapped in a
  // std::string because adding a bare character to the literal would move its pointer instead of
  // joining text.
  core::ShowClickOkMessage("Legal notice" + std::string(1, core::kMessageTitleSeparator) + core::ProgramTitle +
                           " and the data it holds are technology held in confidence by " + company +
                           ". They are licensed to your school for writing its reports and may not be copied, "
                           "passed on or examined without the written permission of " +
                           company + ".\r\rFor further information please telephone " +
                           std::string(brand.supportTelephone) + ".");
}

void ConnectHelpCommands() {
  using namespace ids;
  SetMenuHandler(kMenuInstructions, [] { core::OpenHelpTopic(""); });
  SetMenuHandler(kMenuServerStatus, OpenServerStatusPage);
  SetMenuHandler(kMenuReferral, [] {
    // The log-in values are read when the item is chosen, not when the handler is set.
    server::OpenReferralWindow(core::LoginUsername, core::LoginPassword, kMainWindow);
  });
  SetMenuHandler(kMenuSupportMessage, [] { core::OpenUrlWithFallback(ActiveBrandDetails().messengerPage); });
  SetMenuHandler(kMenuWhatsAppSupport, [] { ComposeSupportMessage(core::AccountCode, core::LoginUsername, 1); });
  SetMenuHandler(kMenuSupportEmail, [] { ComposeSupportMessage(core::AccountCode, core::LoginUsername, 0); });
  SetMenuHandler(kMenuReview, [] { core::OpenUrlWithFallback(ActiveBrandDetails().reviewPage); });
  SetMenuHandler(kMenuNewsletter, [] { server::AskForUpdateNews(""); });
  // This address is built from the main brand's site whichever brand is running.
  SetMenuHandler(kMenuCompetitions, [] { core::OpenUrlWithFallback(SiteBase(server::kMainBrandSites) + "/competition"); });
  SetMenuHandler(kMenuFacebookPage, [] { core::OpenUrlWithFallback(ActiveBrandDetails().facebookPage); });
  SetMenuHandler(kMenuFacebookWrite, [] {
    core::OpenUrlWithFallback("https://www.facebook.com/sharer/sharer.php?u=" +
                              EncodeUrlValue(ActiveSites().webSite));
  });
  SetMenuHandler(kMenuTwitterFeed, [] {
    core::OpenUrlWithFallback("https://twitter.com/" + std::string(ActiveBrandDetails().twitterAccount));
  });
  SetMenuHandler(kMenuTwitterWrite, ShareOnTwitter);
  SetMenuHandler(kMenuLegalNotice, ShowLegalNotice);
  // The referral window's Help and Refresh.
  SetGadgetHandler(server::kReferralHelpButton, [] {
    if (LeftClicked()) core::OpenHelpTopic("");
  });
  SetGadgetHandler(server::kReferralRefreshButton, [] {
    if (!LeftClicked()) return;
    // Download first, then fill: the other way round the list would be filled before the new data
    // was fetched.
    server::DownloadReferrals(core::LoginUsername, core::LoginPassword, kMainStatusBar);
    server::FillReferralList(core::LoginUsername);
  });
}

}  // namespace mainwindow
