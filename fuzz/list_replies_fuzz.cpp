// libFuzzer target for the readers of the school's list replies: any bytes
// as a server's reply (or as the local copy of one) through the reply reader
// and the one JSON parse that every reader uses, the steps after reading (a
// copy, a comparison, the indented local copy) and every list reader. Every
// input must be refused or read without a crash, an exception or a hang.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json_values.h"
#include "server/image_list.h"
#include "server/list_readers.h"
#include "server/report_period_lists.h"
#include "server/request.h"
#include "server/support_packages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  server::ServerRequestBlock block;
  block.Reply = std::string(text);
  const server::ServerReply reply = server::ReadServerReply(block);
  if (reply.state == server::ReplyState::kNotJson && reply.failure.empty()) __builtin_trap();

  const server::Json document = core::ParseJsonText(text);
  if (document.is_discarded()) {
    if (core::JsonErrorText(text).empty()) __builtin_trap();  // refused without a reason
    return 0;
  }
  const server::Json copy = document;
  if (copy != document) __builtin_trap();
  (void)document.dump(2, ' ', false, server::Json::error_handler_t::replace);

  (void)server::ReadUserList(document);
  (void)server::ReadFormList(document);
  (void)server::ReadStudentList(document);
  (void)server::ReadLayoutList(document);
  (void)server::ReadSubjectList(document);
  (void)server::ReadReportList(document);
  (void)server::ReadImageList(document);
  (void)server::ReadDocumentList(document);
  (void)server::ReadStatusList(document, 1);
  (void)server::ReadPackageList(document);
  return 0;
}
