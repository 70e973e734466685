/*
 * Loads libcrypto on first use and hands out its function table. A test flag, read on each
 * Crypto() call, chooses between the real loader and one given a library name meant not to exist.
 */
#include "core/crypto_library.h"

#include <string.h>

#include <atomic>

namespace core {

namespace {

std::atomic<bool> g_hidden{false};

}  // namespace

bool LoadCryptoLibrary(const char* soname, CryptoApi& api, std::string& error) {
  return LoadSharedLibrary(soname, error, [&api](const SharedLibraryResolver& resolve) {
    return VELTRANO_CRYPTO_FUNCTIONS(VELTRANO_RESOLVE_FUNCTION) true;
  });
}

const CryptoApi* Crypto(std::string* error) {
  if (g_hidden.load(std::memory_order_relaxed)) {
    // A separate static, so hiding leaves the real library's loader untouched and clearing the
    // flag brings it back.
    static LibraryOnFirstUse<CryptoApi> absent("libveltrano-hidden-crypto.so.3", LoadCryptoLibrary);
    return absent.Get(error);
  }
  static LibraryOnFirstUse<CryptoApi> library("libcrypto.so.3", LoadCryptoLibrary);
  return library.Get(error);
}

void HideCryptoLibraryForTesting(bool hidden) { g_hidden.store(hidden, std::memory_order_relaxed); }

void WipeSecret(void* bytes, std::size_t size) {
  if (bytes != nullptr && size > 0) ::explicit_bzero(bytes, size);
}

}  // namespace core
