#pragma once
// The codec of the text values exchanged with the report server.
//
// A value is URL-safe Base64, without padding, of the text's UTF-8 bytes; the
// exact text "null" and the empty text read as the empty text. A value that
// starts with "~" is enciphered: AES-256 in CBC mode, under the account key
// and the fixed initialisation vector of the secrets table, of the UTF-8
// bytes filled up with zero bytes to a whole number of 16-byte blocks. The
// cipher has no integrity check and its key comes from the account code, so
// it hides values from casual view only.
#include <optional>
#include <string>
#include <string_view>

namespace core {

// The two key buffers. Each takes its source trimmed of blanks and in lower
// case; a source that is empty after that leaves its buffer unchanged.
// AccountKeyBuffer: from the school account code, set when the account's
// folders are set up after the log-in. ImportKeyBuffer: from the name of the
// GDPR data file being imported, without folder and extension.
void SetAccountKey(std::string_view accountCode);
void SetImportKey(std::string_view fileBaseName);
// Zero-fills both buffers (log-out, tests).
void ClearValueKeys();
// Zero-fills the import key only (a GDPR data file opened or closed).
void ClearImportKey();

// The school's server encryption choice (the school details' 'encrypt2',
// on by default); EncodeServerValue enciphers only while it is on.
void SetServerEncryption(bool on);
bool ServerEncryption();

// The value of a text. With encipher set, the value is enciphered when the
// school's server encryption is on, the account key is set and the text has
// at least 20 bytes; otherwise it is the plain form. The empty text stays empty.
std::string EncodeServerValue(std::string_view text, bool encipher = false);
// Whether EncodeServerValue(text, true) gives the enciphered form now.
bool EnciphersServerValue(std::string_view text);

// The text of a value, deciphering with the account key; none when the value
// does not decode (bad Base64, an enciphered value that is not whole blocks,
// does not decipher under the key or is not UTF-8). "null", "", "~" and
// blanks give the empty text, which is not a failure.
std::optional<std::string> TryDecodeServerValue(std::string_view value);
// The same with the empty text for a failure, for callers that show the text.
std::string DecodeServerValue(std::string_view value);

// The same two with the import key, for the values of a GDPR data file.
std::optional<std::string> TryDecodeImportedValue(std::string_view value);
std::string DecodeImportedValue(std::string_view value);

// For layout definition files, which keep section texts on one line: the
// decoded text with CR as "§" and then LF as "±"; and back ("±" to LF, then
// "§" to CR, then the plain value).
std::string DecodeServerTextWithLineMarkers(std::string_view value);
std::string ConvertLineMarkersAndEncode(std::string_view text);

}  // namespace core
