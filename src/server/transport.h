#pragma once
// The HTTP transport of every request that sends or fetches data: the
// report server's commands, the AI service and the download of a new program
// version. Three transports carry a request: the platform's own HTTP client
// ("Direct"), libcurl ("cURL"), and libcurl with the system's proxy settings,
// taken from the environment ("IE Windows Setting"). A command is tried on
// the two hosts of the brand's report server and on the three transports in
// turn, but sent again only while it surely did not reach the server or when
// it only reads. Certificates are always verified; plain HTTP is used only
// for loopback hosts, which every transport reaches directly, never through
// a proxy.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/progress_window.h"

namespace server {

// Transports: ServerChoice / 2.
inline constexpr int kTransportHttpClient = 0;
inline constexpr int kTransportCurl = 1;
inline constexpr int kTransportSystem = 2;

// ConnectionMode ("ServerConnection"), with the menu texts of the log-in
// window's connection combo.
inline constexpr int kConnectionAutoDetect = 0;  // "Auto Detect"
inline constexpr int kConnectionDirect = 1;      // "Direct"
inline constexpr int kConnectionCurl = 2;        // "cURL"
inline constexpr int kConnectionSystem = 3;      // "IE Windows Setting"

// ProxyType ("Type").
inline constexpr int kProxyHttp = 0;
inline constexpr int kProxySocks4 = 1;
inline constexpr int kProxySocks5 = 2;

// The report server's hosts, the AI service's host and the brands' web sites.
struct BrandSites {
  std::string_view firstHost;
  std::string_view secondHost;
  std::string_view webSite;     // ends with "/"
  std::string_view statusPage;  // the server status page
};
inline constexpr BrandSites kMainBrandSites{"reports1.veltrano.net", "reports2.veltrano.net",
                                            "https://www.veltrano.net/", "https://status.veltrano.net/"};
inline constexpr BrandSites kSecondBrandSites{"reports1.corvinel.net", "reports2.corvinel.net",
                                              "https://www.corvinel.net/", "https://status.corvinel.net/"};
inline constexpr std::string_view kAiServiceHost = "api.openai.com";

// The settings a request is carried with, taken on the window thread when
// the request starts (the request thread reads only this copy).
struct TransportSettings {
  std::int32_t ServerSslEnabled = 1;    // "ServerSSL" (plain HTTP only for loopback hosts)
  std::int32_t ProxyEnabled = 0;        // "UseProxy"
  std::int32_t CompressionEnabled = 0;  // "Compression"
  std::int32_t ConnectionMode = kConnectionAutoDetect;  // "ServerConnection"
  std::string ProxyHost;                // "Proxy"
  std::int32_t ProxyPort = 80;          // "Port"
  std::int32_t ProxyTunnel = 0;         // "Tunnel"
  std::int32_t ProxyType = kProxyHttp;  // "Type"
  std::string ProxyUser;                // "Username"
  std::string ProxyPassword;            // "Password" (deciphered)
  // Another base address for the report server (and the update site), as
  // "https://host:port" or "host:port"; empty: the brand's hosts.
  std::string ServerAddress;
  // A PEM file of certificate authorities trusted besides the system's.
  std::string CaFile;
  std::int32_t SecondBrandActive = 0;
  std::string ProgramTitle = "Veltrano";
  // The school's AI key and organisation, decoded; sent only to the AI
  // service over HTTPS.
  std::string AiKey;
  std::string AiOrganisation;
  // Another "host:port" of the AI service (the tests' stand-in); empty:
  // kAiServiceHost.
  std::string AiServiceAddress;

  bool UsesProxy() const { return ProxyEnabled == 1 && !ProxyHost.empty(); }
};

// The AI service's chat-completions address: "https://" + its host (or the
// AiServiceAddress setting) + "/v1/chat/completions".
std::string AiChatUrl(const TransportSettings& settings);
// True when a parsed address is the AI service over HTTPS: its host equals
// the configured host (compared as a host, in any letter case, with its port
// when the setting names one). Only then does the school's key go along.
bool IsAiServiceAddress(std::string_view scheme, std::string_view host, int port, const TransportSettings& settings);

// The connection settings in force, the program's brand and title and the
// school's AI settings, as one copy.
TransportSettings TransportSettingsInForce();

// One request handed to a request thread. The caller owns it and reads it
// only after Done is 1 (ReceivedSize may be read at any time).
struct ServerRequestBlock {
  bool BinaryReply = false;                 // asks for the reply as bytes in ReplyData
  std::vector<std::uint8_t> ReplyData;      // a binary reply
  std::int64_t ReplySize = 0;               // size of ReplyData
  std::atomic<std::int64_t> ReceivedSize{0};  // bytes of a binary reply received so far
  std::string Command;                      // lower-case command word, or a full URL beginning "http"
  std::string Body;                         // the JSON body; empty for a GET
  std::string Reply;                        // the reply text (empty for a binary reply)
  std::string Error;                        // empty, or the text of the last transport failure
  std::atomic<std::int32_t> Done{0};        // 1 when the thread has finished
  TransportSettings Settings;
  // Facts of the last attempt: its HTTP status (0 when no answer came), and
  // whether the request surely never reached the server.
  std::int32_t LastHttpStatus = 0;
  bool NeverReachedServer = false;
};

// The working server choice: 2 x transport + host (0 to 5); -1 means offline
// and is shown as such; the next request takes it as 0. Written by request
// threads, read by the window thread. Until the first request it is
// kServerChoiceNotRead, and that request starts from the stored choice
// ("UsingServer" of the connection settings).
inline constexpr std::int32_t kServerChoiceNotRead = -2;
extern std::atomic<std::int32_t> ServerChoice;

// Set to 1 by Cancel during a request (core::CancelServerWait, the wait
// window's Cancel button): the running attempt is aborted and no further
// attempt is made. Cleared when a request starts.
using core::RequestAbortFlag;

// "https://" (or, for a loopback host with "ServerSSL" off or allowSecure 0,
// "http://") + the host + "/live/". The host is the second brand's pair under
// the second brand except for "version", else the main brand's; of the pair
// the first host when bit 0 of the choice is 0. ServerAddress, when set,
// stands for both hosts.
std::string BuildServerBaseUrl(std::int32_t serverChoice, std::int32_t allowSecure, std::string_view command,
                               const TransportSettings& settings);

// The site updates come from: the main brand's web site, or the origin of
// ServerAddress when that is set. Ends with "/".
std::string UpdateSiteUrl(const TransportSettings& settings);

// True for a request that only reads, which may be sent again: the "get..."
// commands, "validate", "version", "getusernames", "downloadimage",
// "downloaddocument", and a full URL fetched without a body.
bool RequestOnlyReads(std::string_view command, std::string_view body);

// True for "localhost", an IPv4 address literal in 127.0.0.0/8 and the IPv6
// loopback address (with or without brackets): the only hosts a request may
// reach over plain HTTP, and always directly. A name such as
// "127.example.org" is no loopback host.
bool IsLoopbackHost(std::string_view host);

// Performs the request of a block on a request thread: up to 11 attempts for
// a command (3 for a full URL) over the hosts and transports. Returns the
// reply text: empty for a binary reply and when nothing usable arrived, "*"
// when only a web page arrived. Failures go to block.Error; a binary reply
// to block.ReplyData. `channel` is 0 (general) or 1 (paragraphs).
std::string PerformHttpRequest(std::string_view command, std::string_view body, ServerRequestBlock& block,
                               int channel);

// The reachability test of links and help pages (core::SetUrlReachabilityProbe):
// a plain GET on the platform's client that gives up after 3 s without an
// answer. 1 when the address answered with status 200, -1 for another status
// or a failed transfer, 0 when no request could be made (also while working
// offline, when no test is made).
int ProbeUrlReachable(std::string_view address);

// The connections tried since the program started: every attempt of a
// request on a transport and every reachability test.
std::int64_t ConnectionAttemptCount();

// The tails of the transports' failure texts.
inline constexpr std::string_view kProxyTail =
    "\r\rIf you need to set proxy settings to use the Internet properly then you can find these in 'Options'.";
inline constexpr std::string_view kMaintenanceTail =
    "\r~grey \rWe perform a full database backup between 3AM and 5AM UK time.  We are 'offline' at some point "
    "during this time or it could be that our server is temporarily unavailable for some other reason.  You "
    "could try again later... ~black ";

}  // namespace server
