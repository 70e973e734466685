#pragma once
// libcrypto (OpenSSL), loaded when the first digest, cipher or random number
// is needed rather than when the program starts: the log-in window shows
// sooner without it. Wiping secrets never needs the library (WipeSecret).

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstddef>
#include <string>

#include "core/shared_library.h"

namespace core {

#define VELTRANO_CRYPTO_FUNCTIONS(X)                                                                      \
  X(EVP_Digest) X(EVP_sha1) X(EVP_sha256) X(EVP_sha512) X(EVP_aes_256_cbc) X(EVP_CIPHER_CTX_new)         \
  X(EVP_CIPHER_CTX_free) X(EVP_CipherInit_ex) X(EVP_CIPHER_CTX_set_padding) X(EVP_CipherUpdate)         \
  X(EVP_CipherFinal_ex) X(PKCS5_PBKDF2_HMAC) X(RAND_bytes) X(CRYPTO_memcmp)

// The functions of libcrypto that the program calls.
struct CryptoApi {
  VELTRANO_CRYPTO_FUNCTIONS(VELTRANO_LIBRARY_FUNCTION)
};

// libcrypto's functions, the library loaded on the first call (from any
// thread). Null when it cannot be loaded; `error`, when given, then says why.
const CryptoApi* Crypto(std::string* error = nullptr);

// Loads the library `soname` into `api`: the loader behind Crypto(), open to
// the tests with a name of their own.
bool LoadCryptoLibrary(const char* soname, CryptoApi& api, std::string& error);

// Test hook: while on, Crypto() answers as a missing library does.
void HideCryptoLibraryForTesting(bool hidden);

// Overwrites `size` bytes with zeros in a way the compiler keeps.
void WipeSecret(void* bytes, std::size_t size);

}  // namespace core
