/*
 * Encodes texts for the server and decodes what it sends: either plain Base64, or "~" and the
 * Base64 of AES-256-CBC bytes. Two key buffers, for the account and for an import, sit behind one
 * mutex; each operation copies the key it needs under the lock and then works on the copy.
 * Decoding picks the form by the "~" alone. Encoding enciphers only when asked to, with the switch
 * on, a key set and a text long enough, and gives plain Base64 otherwise.
 */
#include "core/server_value.h"

#include "core/base64.h"
#include "core/builtin_secrets.h"
#include "core/code_page.h"
#include "core/crypto_library.h"
#include "core/text_util.h"
#include "core/unicode_text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace core {

namespace {

constexpr std::size_t kKeyBufferSize = 64;
// Smaller than the buffer, so a zero byte follows even the longest key text.
constexpr std::size_t kKeyTextLimit = 60;
constexpr std::size_t kAesKeySize = 32;
constexpr std::size_t kAesBlock = 16;
// Compared with the length of the text in bytes, not characters.
constexpr std::size_t kMinEncipheredBytes = 20;

using KeyBuffer = std::array<std::uint8_t, kKeyBufferSize>;

enum class KeyKind { Account, Import };

// The key buffers: written on the window thread, read by request threads.
struct ValueKeys {
  std::mutex lock;
  KeyBuffer account{};
  KeyBuffer import{};
  ~ValueKeys() {
    WipeSecret(account.data(), account.size());
    WipeSecret(import.data(), import.size());
  }
};

ValueKeys& Keys() {
  // Built once even if two threads arrive together, and destroyed at program exit, when the
  // destructor wipes both buffers.
  static ValueKeys keys;
  return keys;
}

std::atomic<bool> g_serverEncryption{true};

// Trimming and lower-casing make " ABC1" and "abc1" the same key. A blank source changes nothing,
// so the previous key stays; use the Clear functions to remove one.
void FillKeyBuffer(KeyKind kind, std::string_view source) {
  std::string bytes = ToWindows1252(ToLowerText(TrimBlanks(source)));
  if (bytes.empty()) return;
  if (bytes.size() > kKeyTextLimit) bytes.resize(kKeyTextLimit);
  ValueKeys& keys = Keys();
  std::lock_guard guard(keys.lock);
  KeyBuffer& buffer = kind == KeyKind::Account ? keys.account : keys.import;
  // Clears the whole buffer first, or a shorter key would keep the tail of a longer one before it.
  WipeSecret(buffer.data(), buffer.size());
  std::copy(bytes.begin(), bytes.end(), buffer.begin());  // the zero byte after it stays
  WipeSecret(bytes.data(), bytes.size());
}

// The AES key of a buffer: its first 32 bytes. Wiped when it goes.
struct AesKey {
  std::array<std::uint8_t, kAesKeySize> bytes{};
  bool set = false;
  ~AesKey() { WipeSecret(bytes.data(), bytes.size()); }
};

// Key text shorter than 32 bytes is filled up with zeros: 10 bytes of text are followed by 22 zero
// bytes. A first byte of zero means no key was set.
void LoadAesKey(KeyKind kind, AesKey& key) {
  ValueKeys& keys = Keys();
  std::lock_guard guard(keys.lock);
  const KeyBuffer& buffer = kind == KeyKind::Account ? keys.account : keys.import;
  std::copy_n(buffer.begin(), kAesKeySize, key.bytes.begin());
  key.set = buffer[0] != 0;
}

// The free function comes from the loaded library, so the deleter has to carry the table it is
// called through.
struct CipherContextFree {
  const CryptoApi* api;
  void operator()(EVP_CIPHER_CTX* ctx) const { api->EVP_CIPHER_CTX_free(ctx); }
};

// AES-256-CBC without padding over whole blocks; none when OpenSSL refuses
// or cannot be loaded.
std::optional<ByteBlock> AesCbc(bool encrypt, const AesKey& key, std::span<const std::uint8_t> in) {
  // With padding off, CBC takes whole blocks only, so the caller fills up the text before
  // enciphering.
  if (in.empty() || in.size() % kAesBlock != 0) return std::nullopt;
  const CryptoApi* api = Crypto();
  if (api == nullptr) return std::nullopt;
  const auto secrets = BuiltinSecretsInForce();
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(api->EVP_CIPHER_CTX_new(), CipherContextFree{api});
  if (!ctx) return std::nullopt;
  if (api->EVP_CipherInit_ex(ctx.get(), api->EVP_aes_256_cbc(), nullptr, key.bytes.data(),
                             secrets->serverValueIv.data(), encrypt ? 1 : 0) != 1 ||
      api->EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return std::nullopt;
  }
  // EVP_CipherUpdate may need up to a block more room than its input; the resize below cuts the
  // result to what was produced.
  ByteBlock out(in.size() + kAesBlock);
  int len = 0;
  int tail = 0;
  if (api->EVP_CipherUpdate(ctx.get(), out.data(), &len, in.data(), static_cast<int>(in.size())) != 1 ||
      api->EVP_CipherFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
    return std::nullopt;
  }
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

// The text of deciphered bytes: UTF-8, then nothing but the zero bytes that
// fill the last block. Anything else means another key or a damaged value.
std::optional<std::string> TextOfDeciphered(const ByteBlock& plain) {
  const auto zero = std::find(plain.begin(), plain.end(), std::uint8_t{0});
  const auto fill = static_cast<std::size_t>(plain.end() - zero);
  // EncodeServerValue adds at most 15 zeros; a full block of 16 is accepted here as well.
  if (fill > kAesBlock || !std::all_of(zero, plain.end(), [](std::uint8_t b) { return b == 0; })) {
    return std::nullopt;
  }
  std::string text(plain.begin(), zero);
  if (!IsValidUtf8(text)) return std::nullopt;
  return text;
}

// "null", a blank value and a "~" with nothing after it are successes with empty text; nullopt is
// kept for values that cannot be read. The kind of key matters only after a "~". Plain Base64 ends
// at its first zero byte and passes through SanitiseUtf8 instead of being refused.
std::optional<std::string> DecodeWithKey(std::string_view value, KeyKind kind) {
  if (value == "null") return std::string();
  const bool enciphered = !value.empty() && value.front() == '~';
  if (enciphered) value.remove_prefix(1);
  value = TrimBlanks(value);
  if (value.empty()) return std::string();
  const auto block = Base64DecodeToNewBlock(value);
  if (!block) return std::nullopt;
  if (!enciphered) {
    const auto zero = std::find(block->begin(), block->end(), std::uint8_t{0});
    const std::string_view bytes(reinterpret_cast<const char*>(block->data()),
                                 static_cast<std::size_t>(zero - block->begin()));
    return SanitiseUtf8(bytes);
  }
  AesKey key;
  LoadAesKey(kind, key);
  auto plain = AesCbc(false, key, *block);
  if (!plain) return std::nullopt;
  auto text = TextOfDeciphered(*plain);
  WipeSecret(plain->data(), plain->size());
  return text;
}

}  // namespace

void SetAccountKey(std::string_view accountCode) { FillKeyBuffer(KeyKind::Account, accountCode); }

void SetImportKey(std::string_view fileBaseName) { FillKeyBuffer(KeyKind::Import, fileBaseName); }

void ClearValueKeys() {
  ValueKeys& keys = Keys();
  std::lock_guard guard(keys.lock);
  WipeSecret(keys.account.data(), keys.account.size());
  WipeSecret(keys.import.data(), keys.import.size());
}

// The account key stays, so server values can still be read after an import.
void ClearImportKey() {
  ValueKeys& keys = Keys();
  std::lock_guard guard(keys.lock);
  WipeSecret(keys.import.data(), keys.import.size());
}

void SetServerEncryption(bool on) { g_serverEncryption.store(on); }

bool ServerEncryption() { return g_serverEncryption.load(); }

std::string EncodeServerValue(std::string_view text, bool encipher) {
  if (text.empty()) return {};
  if (encipher && ServerEncryption() && text.size() >= kMinEncipheredBytes) {
    AesKey key;
    LoadAesKey(KeyKind::Account, key);
    if (key.set) {
      // Rounds up to whole blocks: 21 bytes give (21 + 15) / 16 * 16 = 32, while 32 bytes stay 32.
      // TextOfDeciphered removes the zeros again.
      ByteBlock padded((text.size() + kAesBlock - 1) / kAesBlock * kAesBlock, 0);
      std::copy(text.begin(), text.end(), padded.begin());
      const auto sealed = AesCbc(true, key, padded);
      WipeSecret(padded.data(), padded.size());
      if (sealed) {
        std::string value = "~";
        value += Base64EncodeBlock(*sealed);
        return value;
      }
    }
  }
  // Also reached when the cipher fails; without the "~" the value is read back as plain Base64.
  return Base64EncodeBlock(TextBytes(text));
}

// Repeats the conditions of EncodeServerValue, so the two must be changed together.
bool EnciphersServerValue(std::string_view text) {
  if (!ServerEncryption() || text.size() < kMinEncipheredBytes) return false;
  AesKey key;
  LoadAesKey(KeyKind::Account, key);
  return key.set;
}

std::optional<std::string> TryDecodeServerValue(std::string_view value) {
  return DecodeWithKey(value, KeyKind::Account);
}

// A failure looks like an empty text here; callers that must tell them apart use
// TryDecodeServerValue.
std::string DecodeServerValue(std::string_view value) {
  return TryDecodeServerValue(value).value_or(std::string());
}

std::optional<std::string> TryDecodeImportedValue(std::string_view value) {
  return DecodeWithKey(value, KeyKind::Import);
}

std::string DecodeImportedValue(std::string_view value) {
  return TryDecodeImportedValue(value).value_or(std::string());
}

// "a\r\nb" becomes "a§±b"; ConvertLineMarkersAndEncode turns it back, so both characters are
// reserved as markers.
std::string DecodeServerTextWithLineMarkers(std::string_view value) {
  return ReplaceAll(ReplaceAll(DecodeServerValue(value), "\r", "§"), "\n", "±");
}

std::string ConvertLineMarkersAndEncode(std::string_view text) {
  return EncodeServerValue(ReplaceAll(ReplaceAll(text, "±", "\n"), "§", "\r"));
}

}  // namespace core
