/*
 * Keeps a small certificate authority and a localhost server certificate as three PEM files in one
 * folder. PrepareCertificates lets CertificatesUsable read back what is there, and only when that
 * fails makes two new keys, a self-signed CA and a server certificate signed with the CA's key.
 * That key is never written out, so both certificates are replaced together, and a client must
 * then load the new CA file.
 */
#include "support/certificates.h"

#include <fcntl.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace reportserver {
namespace {

constexpr long kValidDays = 365;

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Builds the extension from OpenSSL's configuration text. The context carries issuer and subject
// because "hash" is computed from the subject's public key and "keyid" is taken from the issuer,
// so the key must be set on the certificate before this is called.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  // X509_add_ext stores a copy, so the extension made here is freed whether or not adding worked.
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

// A certificate for key, named common_name, issued by issuer (itself when
// issuer is null) and signed with issuer_key.
CertPtr MakeCertificate(EVP_PKEY* key, const char* common_name, X509* issuer, EVP_PKEY* issuer_key,
                        bool authority) {
  CertPtr cert(X509_new());
  // Versions count from zero: 2 means X.509 v3, which extensions need.
  if (!cert || X509_set_version(cert.get(), 2) != 1) return nullptr;
  BignumPtr serial(BN_new());
  // 63 random bits fit in eight bytes as a positive number and make a repeated serial unlikely.
  if (!serial || BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
      BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())) == nullptr) {
    return nullptr;
  }
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidDays * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Veltrano local report server"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                             -1, -1, 0);
  // For the CA the signer is the certificate itself, so its subject must be complete before it is
  // copied as the issuer name.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  // The subject key identifier comes first: the self-signed CA's authority key identifier is taken
  // from it.
  bool ok = AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  if (authority) {
    ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE") &&
         AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign") &&
         AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  } else {
    // Clients check the host they dial against the alternative names, so both the name and the
    // loopback address are listed.
    ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE") &&
         AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
         AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth") &&
         AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") &&
         AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  }
  if (!ok || X509_sign(cert.get(), issuer_key, EVP_sha256()) == 0) return nullptr;
  return cert;
}

// Writes one PEM file with the given permissions; false when any step fails.
template <typename Write>
bool WritePemFile(const std::filesystem::path& path, mode_t mode, Write write) {
  // The mode given to open counts only for a new file and is cut by the umask; setting it again on
  // the descriptor covers both cases.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  ::fchmod(fd, mode);
  FILE* f = ::fdopen(fd, "w");
  if (f == nullptr) {
    ::close(fd);
    return false;
  }
  const bool written = write(f);
  // Closing stands first in the condition so that it happens even after a failed write. It also
  // flushes, so a full disk may show up only here.
  return std::fclose(f) == 0 && written;
}

CertPtr ReadCertificate(const std::filesystem::path& path) {
  FilePtr f(std::fopen(path.c_str(), "r"));
  return CertPtr(f ? PEM_read_X509(f.get(), nullptr, nullptr, nullptr) : nullptr);
}

// The files are usable when the server certificate was signed by the CA,
// belongs to the key and is valid for at least another day.
bool CertificatesUsable(const CertificateFiles& files) {
  CertPtr ca = ReadCertificate(files.ca_file);
  CertPtr cert = ReadCertificate(files.cert_file);
  FilePtr f(std::fopen(files.key_file.c_str(), "r"));
  KeyPtr key(f ? PEM_read_PrivateKey(f.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!ca || !cert || !key) return false;
  std::time_t tomorrow = std::time(nullptr) + 24 * 3600;
  // X509_cmp_time gives 0 for a time it cannot read, so > 0 refuses that too. With 23 hours left a
  // certificate is refused, with 25 it passes.
  return X509_verify(cert.get(), X509_get0_pubkey(ca.get())) == 1 &&
         X509_check_private_key(cert.get(), key.get()) == 1 &&
         X509_cmp_time(X509_get0_notAfter(cert.get()), &tomorrow) > 0 &&
         X509_cmp_time(X509_get0_notAfter(ca.get()), &tomorrow) > 0;
}

}  // namespace

std::optional<CertificateFiles> PrepareCertificates(const std::filesystem::path& folder,
                                                    std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<CertificateFiles> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!std::filesystem::is_directory(folder)) return fail("cannot create " + folder.string());

  CertificateFiles files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
  if (CertificatesUsable(files)) return files;

  KeyPtr ca_key(EVP_EC_gen("P-256"));
  KeyPtr server_key(EVP_EC_gen("P-256"));
  if (!ca_key || !server_key) return fail("cannot make a key");
  CertPtr ca = MakeCertificate(ca_key.get(), "Veltrano local test CA", nullptr, ca_key.get(), true);
  if (!ca) return fail("cannot make the CA certificate");
  CertPtr cert = MakeCertificate(server_key.get(), "localhost", ca.get(), ca_key.get(), false);
  if (!cert) return fail("cannot make the server certificate");

  // A failure between these writes can leave a mixed set, such as a new key beside an old
  // certificate; the next call finds the mismatch and makes everything anew.
  const bool written =
      WritePemFile(files.key_file, 0600,
                   [&](FILE* f) {
                     return PEM_write_PrivateKey(f, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
                   }) &&
      WritePemFile(files.cert_file, 0644, [&](FILE* f) { return PEM_write_X509(f, cert.get()) == 1; }) &&
      WritePemFile(files.ca_file, 0644, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; });
  if (!written) return fail("cannot write the certificates in " + folder.string());
  return files;
}

}  // namespace reportserver
