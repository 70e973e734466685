// libcrypto is loaded on the first digest, cipher or random number, not with
// the program. Without it every digest and cipher fails as a refusal of
// OpenSSL does, never with an empty digest taken for a real one; wiping
// secrets and the stored texts' own cipher do not need it.

#include "core/crypto_library.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/builtin_secrets.h"
#include "core/checksum.h"
#include "core/data_folders.h"
#include "core/file_util.h"
#include "core/memorable_password.h"
#include "core/server_value.h"
#include "core/stored_cipher.h"
#include "support/library_loader_cases.h"

namespace {

TEST(CryptoLibrary, LoadsOrSaysWhatIsMissing) {
  reportserver::ExpectLoadsOrSaysWhatIsMissing<core::CryptoApi>(
      core::LoadCryptoLibrary, "libcrypto.so.3", "EVP_Digest",
      [](const core::CryptoApi& api) { return api.CRYPTO_memcmp != nullptr; });
  std::string why;
  EXPECT_NE(core::Crypto(&why), nullptr) << why;
}

TEST(CryptoLibrary, WipeSecretZeroesTheBytes) {
  std::vector<unsigned char> secret{'k', 'e', 'y', 1, 2, 3};
  core::WipeSecret(secret.data(), secret.size());
  EXPECT_EQ(secret, std::vector<unsigned char>(6, 0));
  core::WipeSecret(nullptr, 0);
}

class WithoutLibcrypto : public ::testing::Test {
 protected:
  void SetUp() override {
    core::ClearValueKeys();
    core::SetServerEncryption(true);
    core::SetBuiltinSecrets(core::DefaultBuiltinSecrets());
  }
  void TearDown() override {
    core::HideCryptoLibraryForTesting(false);
    core::ClearValueKeys();
  }
};

TEST_F(WithoutLibcrypto, DigestsAndCiphersFailAndTheRestWorks) {
  const std::string longName(300, '.');
  const std::string text = "The quick brown fox jumps over";
  core::SetAccountKey("demo");
  const std::string enciphered = core::EncodeServerValue(text, true);
  ASSERT_EQ(enciphered.front(), '~');
  const std::string kept = core::EncipherWithProgramKey("proxy password");
  const std::vector<std::string_view> words1{"Red", "Frozen"};
  const std::vector<std::string_view> words2{"Box", "Elephant"};

  core::HideCryptoLibraryForTesting(true);
  std::string why;
  EXPECT_EQ(core::Crypto(&why), nullptr);
  EXPECT_TRUE(why.starts_with("The library libveltrano-hidden-crypto.so.3 cannot be loaded: ")) << why;
  EXPECT_EQ(core::Sha1HexOfText("abc"), "");
  EXPECT_EQ(core::Sha256HexOfText("abc"), "");
  // A name that needs its digest has no folder rather than one it shares.
  EXPECT_EQ(core::SafeFolderName(longName), "");
  EXPECT_TRUE(core::FolderForName("/tmp", longName, "").empty());
  EXPECT_EQ(core::SafeFolderName("j.smith"), "j%2Esmith");
  // An enciphered value cannot be read; a new one is written in the plain form.
  EXPECT_EQ(core::TryDecodeServerValue(enciphered), std::nullopt);
  EXPECT_EQ(core::EncodeServerValue(text, true), core::EncodeServerValue(text, false));
  // The stored texts' cipher and the password maker need no libcrypto.
  EXPECT_EQ(core::DecipherWithProgramKey(kept), "proxy password");
  EXPECT_GE(core::MakeMemorablePassword(0, words1, words2).size(), 11u);

  core::HideCryptoLibraryForTesting(false);
  EXPECT_EQ(core::Sha1HexOfText("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(core::SafeFolderName(longName).size(), 66u);
  EXPECT_EQ(core::TryDecodeServerValue(enciphered), text);
}

}  // namespace
