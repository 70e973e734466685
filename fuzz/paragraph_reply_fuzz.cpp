// libFuzzer target for the readers of report texts from the server and from
// the offline paragraph files: any bytes as a 'downloaddocument' or
// 'getparagraphs' reply, or as an offline paragraph file. Every input must
// be read without a crash or a hang, and a reply that is a JSON object must
// be told apart from one that is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/data_folders.h"
#include "core/records.h"
#include "server/list_hooks.h"
#include "server/paragraph_download.h"
#include "writing/placeholders.h"

namespace {

// A folder of its own for the offline files, removed when the program ends
// (the replay's end; libFuzzer may end the process without it).
struct ScratchFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() /
                               ("paragraph_fuzz_" + std::to_string(::getpid()));
  ScratchFolder() { std::filesystem::create_directories(path / "data" / "3" / "7"); }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const std::filesystem::path& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  core::SetServerDataFolder(Folder());
  core::SubjectRecord subject;
  subject.id = 2;
  subject.name = "Maths";
  core::SubjectList.Add(subject);
  core::DocumentMap["3_7"].id = 1;
  server::ListHooks().stripReviewMarkers = writing::StripReviewMarkers;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  core::ParagraphMap.clear();
  core::ParagraphStatusList.Clear();
  switch (data[0] % 3) {
    case 0:
    case 1: {
      const server::ParagraphReplyRead read = server::ReadParagraphReply(text, data[0] % 3 == 1);
      if (!read.object && read.paragraphs != 0) std::abort();
      if (static_cast<std::size_t>(read.paragraphs) < core::ParagraphMap.size()) std::abort();
      break;
    }
    default: {
      const std::filesystem::path file = core::OfflineDataFolder / "3" / "7" / "12.txt";
      { std::ofstream(file, std::ios::binary | std::ios::trunc) << text; }
      const std::int32_t read = server::ReadOfflineParagraphFiles(3);
      if (read > 1 || (read == 1 && core::ParagraphMap.at("12").cached != 1)) std::abort();
      break;
    }
  }
  return 0;
}
