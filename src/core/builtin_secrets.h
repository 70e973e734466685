#pragma once
// The keys and check values that the program's files and the report server
// expect, gathered in one table of settings. Each has the value the stored
// files and the server were written with as its default; start-up may put
// other values in force (before any thread starts) with SetBuiltinSecrets.
// None of these values is ever logged or written into a message.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace core {

struct BuiltinSecrets {
  // Key of the stored-text cipher (the proxy password in "proxy.txt").
  std::string storedTextKey;
  // Initialisation vector of the enciphered server values ("~" form); it
  // must equal the vector the school's enciphered values were written with.
  std::array<std::uint8_t, 16> serverValueIv{};
  // The report server's check strings: the 'check' value of a request is
  // SHA-1 of requestCheckPrefix (7 characters), a text and digestSuffix
  // (2 characters); the 'password' value SHA-1 of passwordSalt (19
  // characters), the password and digestSuffix. The server holds the same
  // values.
  std::string requestCheckPrefix;
  std::string passwordSalt;
  std::string digestSuffix;
  // Prefix (6 characters) of the check values of the last log-in kept on
  // this computer ("local.txt"); never sent anywhere.
  std::string lastLoginPrefix;
};

// The table with its built-in defaults.
BuiltinSecrets DefaultBuiltinSecrets();

// The table in force: the defaults until SetBuiltinSecrets replaces them.
// Safe to call from any thread; the table is replaced whole.
std::shared_ptr<const BuiltinSecrets> BuiltinSecretsInForce();

// Puts another table in force.
void SetBuiltinSecrets(BuiltinSecrets secrets);

}  // namespace core
