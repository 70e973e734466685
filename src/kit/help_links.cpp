/*
 * Builds help addresses, picks between an address and its fallback, and hands the result to a
 * replaceable opener. The probe and the opener are shared by the whole file. Only a probe answer
 * of -1 leads to another address; 0, which is also the answer without a probe, keeps the first
 * choice.
 */
#include "kit/help_links.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/program_values.h"
#include "core/text_util.h"
#include "kit/message_window.h"
#include "platform/system.h"

namespace core {

namespace {

std::function<int(std::string_view)> g_probe;

bool OpenWithShell(std::string_view target) {
  std::error_code error;
  // The error argument keeps exists from throwing on text that is no usable path; such text goes
  // on as a web address.
  if (std::filesystem::exists(std::filesystem::path(std::string(target)), error))
    return plat::OpenDocument(target);
  return plat::OpenUrl(target);
}

std::function<bool(std::string_view)> g_opener = OpenWithShell;

}  // namespace

void SetUrlReachabilityProbe(std::function<int(std::string_view)> probe) { g_probe = std::move(probe); }

int IsUrlReachable(std::string_view address) { return g_probe ? g_probe(address) : 0; }
bool UrlReachabilityProbeSet() { return bool(g_probe); }

void SetShellOpener(std::function<bool(std::string_view)> opener) {
  // An empty function brings back the default, so g_opener can be called without a check.
  g_opener = opener ? std::move(opener) : OpenWithShell;
}

void OpenHelpTopic(std::string_view topic) {
  const bool second = SecondBrandActive != 0;
  std::string path = topic.empty() ? std::string() : "/" + std::string(topic);
  if (second) path = ReplaceAll(path, "Veltrano", "Corvinel");
  std::string_view base = second ? kSecondHelpSite : kMainHelpSite;
  // The second brand tries the main site before giving up the topic. If that answers 0, the second
  // brand's address is kept with its topic.
  if (IsUrlReachable(std::string(base) + path) == -1) {
    if (!second) {
      path.clear();
    } else {
      const int main = IsUrlReachable(std::string(kMainHelpSite) + path);
      if (main == 1) base = kMainHelpSite;
      else if (main == -1) path.clear();
    }
  }
  OpenUrlWithFallback(std::string(base) + path);
}

namespace {

// The address to open: the fallback when there is one and the address does
// not answer.
std::string_view ChosenTarget(std::string_view address, std::string_view fallback) {
  // The fallback is tested first, so an address without one is opened without waiting for a
  // request.
  return !fallback.empty() && IsUrlReachable(address) == -1 ? fallback : address;
}

}  // namespace

bool OpenWithSystemShell(std::string_view address, std::string_view fallback) {
  if (address.empty()) return false;
  return g_opener(ChosenTarget(address, fallback));
}

void OpenUrlWithFallback(std::string_view address, std::string_view fallback) {
  if (address.empty()) return;
  // The choice is made once and kept, so the warning names the very target that the opener was
  // given.
  const std::string target(ChosenTarget(address, fallback));
  if (g_opener(target)) return;
  // Without a browser (or a program for the file) the user still needs to
  // know what to open: the address is given in full.
  std::error_code error;
  const bool local = std::filesystem::exists(std::filesystem::path(target), error);
  ShowWarningMessage(std::string("Unable to perform action.  Please check your system.\r\r") +
                     (local ? "The file or folder to open is:\r\r" : "The address to open is:\r\r") + target);
}

}  // namespace core
