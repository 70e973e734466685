#pragma once
// Request bodies for the local report server's own tests, built the way the
// program builds them.

#include <string>
#include <string_view>

#include "support/protocol_values.h"
#include "support/school.h"

namespace reportserver::testing {

// The credential part for a teacher: lower-case login, password digest, check.
inline Json Credentials(std::string_view login, std::string_view password,
                        const ProtocolConstants& constants = DefaultProtocolConstants()) {
  const std::string user = LowerCase(login);
  return Json{{"username", user},
              {"password", DigestPassword(constants, password)},
              {"check", ComputeRequestCheck(constants, user)}};
}

// Credentials followed by the command's own members.
inline Json WithMembers(Json body, const Json& members) {
  for (const auto& [key, value] : members.items()) body[key] = value;
  return body;
}

// The decoded text of an encoded member ("" when it does not decode).
inline std::string Decoded(const Json& value) {
  return DecodeServerValue(value.get<std::string>()).value_or("");
}

// A paragraph's text as another teacher's save leaves it: the text, its
// checksum and that teacher. False when the school has no such paragraph.
inline bool StoreParagraphText(School& school, long long id, std::string_view text, long long user) {
  Json* record = school.FindRecord("paragraphs", id);
  if (record == nullptr) return false;
  (*record)["body"] = EncodeServerValue(text);
  (*record)["checksum"] = TextChecksum(text);
  (*record)["user_id"] = user;
  return true;
}

}  // namespace reportserver::testing
