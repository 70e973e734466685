/*
 * Moves the connection settings between the global Connection and a file of keys in the data
 * folder. Reading takes each value by its key; writing loads the file again, replaces the keys it
 * manages and saves the result. ServerDataFolder must be set before reading, which derives the
 * file's path from it.
 */
#include "files/connection_settings.h"

#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/prefs_file.h"
#include "core/stored_cipher.h"

namespace core {
namespace {

// Group and others get no access, because the file holds the proxy's user name and password.
constexpr std::filesystem::perms kOwnerOnly =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

}  // namespace

void ReadConnectionSettings() {
  ProxySettingsFile = ServerDataFolder / "proxy.txt";
  const PrefsFile file = PrefsFile::Load(ProxySettingsFile);
  // Fresh values, not those in Connection, serve as fallbacks, so reading again does not keep an
  // old value whose key has gone from the file.
  const ConnectionSettingsValues defaults;
  ConnectionSettingsValues& c = Connection;
  c.ServerSslEnabled = file.Number("", "ServerSSL", defaults.ServerSslEnabled);
  c.ProxyEnabled = file.Number("", "UseProxy", defaults.ProxyEnabled);
  c.CompressionEnabled = file.Number("", "Compression", defaults.CompressionEnabled);
  c.BetaUpdatesWanted = file.Number("", "GetBetas", defaults.BetaUpdatesWanted);
  c.ConnectionMode = file.Number("", "ServerConnection", defaults.ConnectionMode);
  // Clears the lowest bit, the host: a stored 5 (transport 2, host 1) becomes 4 (transport 2, host
  // 0).
  c.ServerChoice = file.Number("", "UsingServer", defaults.ServerChoice) & 254;
  c.ProxyHost = file.Text("", "Proxy", defaults.ProxyHost);
  c.ProxyPort = file.Number("", "Port", defaults.ProxyPort);
  c.ProxyTunnel = file.Number("", "Tunnel", defaults.ProxyTunnel);
  c.ProxyType = file.Number("", "Type", defaults.ProxyType);
  c.ProxyUser = file.Text("", "Username", defaults.ProxyUser);
  c.ProxyPassword = DecipherWithProgramKey(file.Text("", "Password"));
  c.MoveProgramOffer = file.Number("", "MoveProgram", defaults.MoveProgramOffer);
  c.ServerAddress = file.Text("", "ServerAddress", defaults.ServerAddress);
  c.CaFile = file.Text("", "CaFile", defaults.CaFile);
  c.AiServiceAddress = file.Text("", "AiAddress", defaults.AiServiceAddress);
}

bool WriteConnectionSettings() {
  // Covers a write made before any read has set the path.
  if (ProxySettingsFile.empty()) ProxySettingsFile = ServerDataFolder / "proxy.txt";
  // Loading first carries over the keys not set below, such as "UsingServer" and "CaFile";
  // starting empty would drop them on saving.
  PrefsFile file = PrefsFile::Load(ProxySettingsFile);
  const ConnectionSettingsValues& c = Connection;
  file.SetNumber("", "GetBetas", c.BetaUpdatesWanted);
  file.SetNumber("", "Compression", c.CompressionEnabled);
  file.SetNumber("", "UseProxy", c.ProxyEnabled);
  file.SetNumber("", "ServerSSL", c.ServerSslEnabled);
  file.SetNumber("", "ServerConnection", c.ConnectionMode);
  file.SetText("", "Proxy", c.ProxyHost);
  file.SetNumber("", "Port", c.ProxyPort);
  file.SetNumber("", "Tunnel", c.ProxyTunnel);
  file.SetNumber("", "Type", c.ProxyType);
  file.SetText("", "Username", c.ProxyUser);
  file.SetText("", "Password", EncipherWithProgramKey(c.ProxyPassword));
  file.SetNumber("", "MoveProgram", c.MoveProgramOffer);
  file.SetNumber("", "RenderSlate", c.SlateEnabled);
  if (file.Save(ProxySettingsFile, false, kOwnerOnly)) return true;
  ReportFileFailure("The connection settings could not be saved. " + LastFileError());
  return false;
}

}  // namespace core
