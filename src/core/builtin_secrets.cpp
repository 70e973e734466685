/*
 * Keeps the secrets in force in one process-wide atomic shared pointer, seeded with the defaults
 * on first use. Readers get an immutable snapshot that lives as long as they hold it, while a
 * setter swaps in a whole new set.
 */
#include "core/builtin_secrets.h"

#include <atomic>
#include <utility>

namespace core {

namespace {

std::atomic<std::shared_ptr<const BuiltinSecrets>>& SecretsSlot() {
  static std::atomic<std::shared_ptr<const BuiltinSecrets>> slot{
      std::make_shared<const BuiltinSecrets>(DefaultBuiltinSecrets())};
  return slot;
}

}  // namespace

BuiltinSecrets DefaultBuiltinSecrets() {
  BuiltinSecrets s;
  s.storedTextKey = "Trellismondova";
  s.serverValueIv = {0x56, 0x65, 0x6C, 0x74, 0x72, 0x61, 0x6E, 0x6F,
                     0x2D, 0x52, 0x65, 0x70, 0x6F, 0x72, 0x74, 0x73};
  s.requestCheckPrefix = "vQ7rpcK";
  s.passwordSalt = "vlt-pw-salt-2f9c41e";
  s.digestSuffix = "!z";
  s.lastLoginPrefix = "vLl6c9";
  return s;
}

std::shared_ptr<const BuiltinSecrets> BuiltinSecretsInForce() { return SecretsSlot().load(); }

void SetBuiltinSecrets(BuiltinSecrets secrets) {
  // Holders of the earlier set keep it; fetch again to see this one.
  SecretsSlot().store(std::make_shared<const BuiltinSecrets>(std::move(secrets)));
}

}  // namespace core
