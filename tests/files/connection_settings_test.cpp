/*
 * Checks how the connection settings in proxy.txt are read into the global core::Connection and
 * written back. The fixture points the server data folder at a temporary folder, so a test can lay
 * down its own file, or none, before calling the read. Results are judged from the global, and for
 * writing also from the file's raw bytes and permission bits.
 */
#include "files/connection_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/data_folders.h"
#include "core/personal_settings.h"
#include "core/prefs_file.h"
#include "core/stored_cipher.h"
#include "core/temp_folder.h"

namespace {

using core_test::ReadBytes;
using core_test::TempFolder;
using core_test::WriteBytes;

class ConnectionSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::SetServerDataFolder(data_.path());
    // The settings are global and outlive a test, so values left by an earlier one would otherwise
    // show up here.
    core::Connection = core::ConnectionSettingsValues{};
    core::Connection.ProxyPort = -1;  // shows whether the reading set it
  }
  TempFolder data_;
};

TEST_F(ConnectionSettingsTest, NoFileGivesTheDefaults) {
  core::ReadConnectionSettings();
  EXPECT_EQ(core::ProxySettingsFile, data_ / "proxy.txt");
  const auto& c = core::Connection;
  EXPECT_EQ(c.ServerSslEnabled, 1);
  EXPECT_EQ(c.ProxyEnabled, 1);
  EXPECT_EQ(c.ProxyHost, "");
  EXPECT_EQ(c.ConnectionMode, 0);
  EXPECT_EQ(c.ServerChoice, 0);
  EXPECT_EQ(c.ProxyPort, 80);
  EXPECT_EQ(c.MoveProgramOffer, 1);
  EXPECT_EQ(c.ProxyPassword, "");
}

TEST_F(ConnectionSettingsTest, UsingServerStartsOnTheFirstHost) {
  // Each pair is the stored number and the ServerChoice read from it: odd numbers come back one
  // lower (3 gives 2, 5 gives 4), while 2 stays 2.
  for (auto [stored, expected] : {std::pair{3, 2}, {2, 2}, {1, 0}, {5, 4}}) {
    WriteBytes(data_ / "proxy.txt", "\xEF\xBB\xBF\r\nUsingServer = " + std::to_string(stored) + "\r\n");
    core::ReadConnectionSettings();
    EXPECT_EQ(core::Connection.ServerChoice, expected) << stored;
  }
}

TEST_F(ConnectionSettingsTest, WriteThenReadRoundTripsWithAPrivateFile) {
  core::ReadConnectionSettings();
  // ServerChoice is not set to match, yet the bytes below must hold 3: the full write keeps the
  // number already in the file.
  core::WriteSettingNumber("UsingServer", 3, core::ProxySettingsFile);
  // A reference to the global, so the checks after the second read see the reread values.
  auto& c = core::Connection;
  c.ProxyHost = "cache.school.local";
  c.ProxyPort = 3128;
  c.ProxyType = 2;
  c.ProxyUser = "office";
  c.ProxyPassword = "p\xC3\xA4ss word";
  c.ConnectionMode = 2;
  c.SlateEnabled = 1;
  ASSERT_TRUE(core::WriteConnectionSettings());

  struct stat st {};
  ASSERT_EQ(::stat(core::ProxySettingsFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  const std::string bytes = ReadBytes(core::ProxySettingsFile);
  EXPECT_EQ(bytes.find("p\xC3\xA4ss"), std::string::npos);  // never in the clear
  // This is the whole file, compared byte for byte, so key order, CRLF endings and the leading
  // byte order mark all count. The password line matches only if enciphering the same text twice
  // gives the same result.
  const std::string expected_start =
      "\xEF\xBB\xBF\r\n"
      "UsingServer = 3\r\n"
      "GetBetas = 0\r\n"
      "Compression = 0\r\n"
      "UseProxy = 1\r\n"
      "ServerSSL = 1\r\n"
      "ServerConnection = 2\r\n"
      "Proxy = cache.school.local\r\n"
      "Port = 3128\r\n"
      "Tunnel = 0\r\n"
      "Type = 2\r\n"
      "Username = office\r\n"
      "Password = " + core::EncipherWithProgramKey("p\xC3\xA4ss word") + "\r\n"
      "MoveProgram = 1\r\n"
      "RenderSlate = 1\r\n";
  EXPECT_EQ(bytes, expected_start);

  // The one-key write of a log-in keeps the file private.
  ASSERT_TRUE(core::WriteSettingNumber("UsingServer", 2, core::ProxySettingsFile));
  ASSERT_EQ(::stat(core::ProxySettingsFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Without this reset the checks below would pass on values still in memory.
  core::Connection = core::ConnectionSettingsValues{};
  core::ReadConnectionSettings();
  EXPECT_EQ(c.ProxyHost, "cache.school.local");
  EXPECT_EQ(c.ProxyPort, 3128);
  EXPECT_EQ(c.ProxyType, 2);
  EXPECT_EQ(c.ProxyUser, "office");
  EXPECT_EQ(c.ProxyPassword, "p\xC3\xA4ss word");
  EXPECT_EQ(c.ConnectionMode, 2);
  EXPECT_EQ(c.ServerChoice, 2);
  EXPECT_EQ(c.SlateEnabled, 0);  // written only
}

TEST_F(ConnectionSettingsTest, LocalServerAddressAndAuthorityAreReadAndKept) {
  WriteBytes(data_ / "proxy.txt",
             "\xEF\xBB\xBF\r\nServerAddress = https://127.0.0.1:8443\r\nCaFile = /srv/demo/ca.pem\r\n");
  core::ReadConnectionSettings();
  EXPECT_EQ(core::Connection.ServerAddress, "https://127.0.0.1:8443");
  EXPECT_EQ(core::Connection.CaFile, "/srv/demo/ca.pem");
  // The full write must put out both hand-entered keys again; in the round trip above, where
  // neither was set, they get no line.
  ASSERT_TRUE(core::WriteConnectionSettings());
  core::Connection = core::ConnectionSettingsValues{};
  core::ReadConnectionSettings();
  EXPECT_EQ(core::Connection.ServerAddress, "https://127.0.0.1:8443");
  EXPECT_EQ(core::Connection.CaFile, "/srv/demo/ca.pem");
}

TEST_F(ConnectionSettingsTest, PasswordThatDoesNotDecipherReadsEmpty) {
  // Username follows the bad password, so reading it shows that the failure does not stop later
  // lines.
  WriteBytes(data_ / "proxy.txt", "\xEF\xBB\xBF\r\nPassword = %%%not base64%%%\r\nUsername = u\r\n");
  core::ReadConnectionSettings();
  EXPECT_EQ(core::Connection.ProxyPassword, "");
  EXPECT_EQ(core::Connection.ProxyUser, "u");
}

}  // namespace
