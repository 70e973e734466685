#pragma once
// Help pages and links: the help site of each brand, opening an address or
// document with the system shell, and the reachability test that chooses a
// fallback.
//
// Window thread only.

#include <functional>
#include <string_view>

namespace core {

// The help site of each brand, without a trailing "/".
inline constexpr std::string_view kMainHelpSite = "https://help.veltrano.com";
inline constexpr std::string_view kSecondHelpSite = "https://help.corvinel.com";

// The reachability test: a plain GET with a short time-out, made by the
// server layer. It answers 1 when the address answered with status 200, -1
// for another status or a failed transfer, 0 when no request could be made.
// Without a probe every address counts as 0 (opened as it is).
void SetUrlReachabilityProbe(std::function<int(std::string_view address)> probe);
int IsUrlReachable(std::string_view address);
bool UrlReachabilityProbeSet();

// How an address is handed to the system shell (tests replace it). The
// default opens an existing file or folder with its program and anything
// else as a web address, the address passed as one argument. Gives false
// when the shell could not open it.
void SetShellOpener(std::function<bool(std::string_view target)> opener);

// Opens a help topic ("Emailing_reports"; empty: the home page) of the
// running brand's help site; a page that does not answer falls back to the
// main brand's page of that topic (second brand) or to the home page.
void OpenHelpTopic(std::string_view topic);

// Opens an address, a store link, a folder or a document with the system
// shell; with a fallback, the fallback when the address does not answer.
// A shell failure shows "Unable to perform action.  Please check your system."
// followed by the address (or the file's path) that could not be opened.
void OpenUrlWithFallback(std::string_view address, std::string_view fallback = {});
// The same without the message: false when there was nothing to open or
// the shell could not open it, for callers that say what happened
// themselves.
bool OpenWithSystemShell(std::string_view address, std::string_view fallback = {});

}  // namespace core
