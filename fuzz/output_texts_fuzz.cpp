// libFuzzer target for the texts an output reads from the user and the
// school's records: a page selection for a report of up to 255 pages, and a
// header value and addresses of an e-mail. Every page produced lies in the
// report (or is a blank page), no header value breaks its line, and no
// address with a line break or a second "@" is taken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "layouts/page_output.h"
#include "server/mail_sender.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::int32_t last = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string list = layouts::ParsePageRanges(text, last);
  for (const std::int32_t page : layouts::PageListEntries(list)) {
    if (page < -1 || page > last) __builtin_trap();
  }

  const std::string header = server::CleanHeaderValue(text);
  if (header.find('\r') != std::string::npos || header.find('\n') != std::string::npos) __builtin_trap();
  if (server::IsValidMailAddress(text)) {
    if (text.find('\n') != std::string_view::npos || text.find('\r') != std::string_view::npos) __builtin_trap();
    if (text.find('@') != text.rfind('@')) __builtin_trap();
  }
  server::MailMessage message;
  message.from = "office@school.example";
  message.to = {"parent@home.example"};
  message.subject = std::string(text);
  const std::string mail = server::ComposeMailText(message, "b");
  const std::size_t subject = mail.find("\r\nSubject: ");
  const std::size_t end = mail.find("\r\nX-Mailer", subject);
  const std::size_t mime = mail.find("\r\nMIME-Version", subject);
  const std::size_t next = end == std::string::npos ? mime : end;
  // Only folded lines (CR LF and a blank) may follow the subject's first line.
  for (std::size_t at = mail.find("\r\n", subject + 2); at < next; at = mail.find("\r\n", at + 2)) {
    if (mail[at + 2] != ' ') __builtin_trap();
  }
  return 0;
}
