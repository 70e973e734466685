#pragma once
// The local report server's own certificate authority: a CA certificate and
// a server certificate for "localhost" and 127.0.0.1 signed by it. The CA's
// key lives only in memory while the server certificate is signed.

#include <filesystem>
#include <optional>
#include <string>

namespace reportserver {

struct CertificateFiles {
  std::filesystem::path ca_file;    // "ca.pem": what the program is told to trust
  std::filesystem::path cert_file;  // "server.pem"
  std::filesystem::path key_file;   // "server-key.pem", readable by its owner only
};

// Uses the certificates in the folder when they are complete, match each
// other and stay valid for at least another day; otherwise makes a new
// authority and server certificate there. The folder is created when
// missing. nullopt with the reason in error on failure.
std::optional<CertificateFiles> PrepareCertificates(const std::filesystem::path& folder,
                                                    std::string* error);

}  // namespace reportserver
