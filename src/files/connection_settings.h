#pragma once
// The connection settings of this computer in "proxy.txt" of the data folder,
// shared by every account: secure or plain addresses, the transport and host
// that last worked, and the proxy with its credentials. Read at start-up,
// edited by the log-in window's connection options, written back at the end
// of the log-in when they changed.

#include <cstdint>
#include <filesystem>
#include <string>

namespace core {

struct ConnectionSettingsValues {
  std::int32_t ServerSslEnabled = 1;   // "ServerSSL": 1 "https://", 0 "http://"
  std::int32_t ProxyEnabled = 1;       // "UseProxy": requests go through ProxyHost
  std::int32_t CompressionEnabled = 0; // "Compression": ask for gzip replies
  std::int32_t BetaUpdatesWanted = 0;  // "GetBetas"
  std::int32_t ConnectionMode = 0;     // "ServerConnection": 0 Auto Detect, 1 Direct, 2 cURL, 3 system settings
  std::int32_t ServerChoice = 0;       // "UsingServer": 2 x transport + host
  std::string ProxyHost;               // "Proxy": empty means none
  std::int32_t ProxyPort = 80;         // "Port"
  std::int32_t ProxyTunnel = 0;        // "Tunnel"
  std::int32_t ProxyType = 0;          // "Type": 0 HTTP, 1 SOCKS4, 2 SOCKS5
  std::string ProxyUser;               // "Username"
  std::string ProxyPassword;           // "Password", plain in memory, enciphered in the file
  std::int32_t MoveProgramOffer = 1;   // "MoveProgram": offer to copy the program to a better place
  std::int32_t SlateEnabled = 0;       // "RenderSlate": written, not read at start-up
  // Set in the file by hand, never written by the program:
  std::string ServerAddress;           // "ServerAddress": another base address of the report server
                                       // ("https://host:port"), for a local server; empty: the brand's hosts
  std::string CaFile;                  // "CaFile": a PEM file of certificate authorities trusted
                                       // besides the system's (the local server's own authority)
  std::string AiServiceAddress;        // "AiAddress": another "host:port" of the AI chat service;
                                       // empty: the service's own host
};

// The connection settings in force.
inline ConnectionSettingsValues Connection;

// The path of "proxy.txt", set by ReadConnectionSettings.
inline std::filesystem::path ProxySettingsFile;

// Changes made in the log-in window's connection options; the settings are
// written at the end of the log-in only when this is not 0.
inline std::int32_t ConnectionSettingsChanged = 0;

// Reads ServerDataFolder + "proxy.txt" into `Connection`; a missing or
// unreadable file, or a missing key, gives the default. "UsingServer" keeps
// only its transport part (the host bit is cleared), so every run starts on
// the first host; a password that does not decipher reads as empty.
void ReadConnectionSettings();

// Writes every connection setting but "UsingServer" (which a successful
// log-in writes alone) to ProxySettingsFile, keeping the file's other keys.
// The file is readable by its owner only. False (after reporting the failure)
// when it cannot be written; the settings in memory stay in force.
bool WriteConnectionSettings();

}  // namespace core
