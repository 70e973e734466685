// libFuzzer target for the GDPR data file's reader: any bytes as a ".gdpr"
// file, read whole into memory with bounded sizes, and every entry through
// the import's readers (the JSON lists with the import key, the image
// replies, the report text files, the layouts' section lists rewritten),
// and the whole file judged as the import judges it before sending.
// Every input must be refused or read without a crash, an exception or a
// hang.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/server_value.h"
#include "exchange/gdpr_file_check.h"
#include "exchange/gdpr_import_records.h"
#include "exchange/gdpr_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  core::SetImportKey("brookfield");
  const std::optional<exchange::GdprArchive> archive = exchange::GdprArchive::OpenMemory(bytes);
  if (!archive) return 0;
  const exchange::GdprFileCheck check = exchange::CheckGdprFile(*archive);
  // Damage is always a refusal.
  if (!archive->Damage().empty() && !check.Refused()) __builtin_trap();
  exchange::ImportIdMap subjects;
  subjects.Set(1, 501);
  for (const exchange::GdprEntry& entry : archive->Entries()) {
    if (entry.state != exchange::GdprEntryState::kRead && !entry.bytes.empty()) __builtin_trap();
    if (archive->FindEntry(entry.name) == 0) __builtin_trap();
    if (exchange::IsParagraphEntry(entry.name)) {
      (void)exchange::ReadImportParagraph(entry.bytes);
      continue;
    }
    const exchange::JsonEntry read = exchange::ParseJsonEntry(entry);
    if (read.state != exchange::JsonEntryState::kRead) continue;
    (void)exchange::ReadImportUsers(read.document);
    (void)exchange::ReadImportSubjects(read.document);
    (void)exchange::ReadImportImages(read.document);
    (void)exchange::ReadImportForms(read.document);
    (void)exchange::ReadImportReports(read.document);
    (void)exchange::ReadImportStudents(read.document);
    (void)exchange::ReadImportDocuments(read.document);
    for (const core::LayoutRecord& layout : exchange::ReadImportLayouts(read.document))
      (void)exchange::RewriteSectionList(layout.sectionlist, layout.advanced, subjects);
    core::ImageRecord image;
    exchange::ReadImportImageReply(read.document, image);
  }
  return 0;
}
