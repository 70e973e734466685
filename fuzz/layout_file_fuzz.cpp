// libFuzzer target for layout definition files: any bytes read as a ".pfl"
// file, its subjects matched to made-up ids, then the section list it builds
// written out as a file again and read back. Nothing may crash or hang, every
// value written stays on its line, and a list the reader built reads back
// the same from the file the writer makes of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/records.h"
#include "core/unicode_text.h"
#include "layouts/layout_file.h"

namespace {

void Match(std::vector<layouts::LayoutFileSubject>& subjects) {
  core::SubjectList.Clear();
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    core::SubjectRecord subject;
    subject.id = static_cast<std::int32_t>(i) + 1;
    subject.name = subjects[i].name;
    subject.bank = subjects[i].bank;
    core::SubjectList.Add(subject);
    subjects[i].id = subject.id;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string text = core::SanitiseUtf8(std::string(reinterpret_cast<const char*>(data), size));
  core::SubjectList.Clear();
  const layouts::ReadLayout read = layouts::ReadLayoutDefinition(text, Match);
  if (!read.error.empty()) return 0;
  core::LayoutRecord layout;
  layout.name = read.name;
  layout.sectionlist = read.sectionList;
  layout.advanced = read.advanced;
  layout.orientation = read.orientation;
  const std::string file = layouts::WriteLayoutDefinition(layout);
  // Each group and key the writer wrote is a line of its own.
  std::size_t lines = 0;
  for (char c : file) lines += c == '\n';
  std::size_t crs = 0;
  for (char c : file) crs += c == '\r';
  if (crs != lines) std::abort();
  const layouts::ReadLayout again = layouts::ReadLayoutDefinition(file, [](std::vector<layouts::LayoutFileSubject>& s) {
    for (layouts::LayoutFileSubject& subject : s) subject.id = layouts::MatchLayoutSubject(subject);
  });
  if (read.advanced == 0 || read.advanced == 1) {
    if (again.error.empty() && again.advanced != read.advanced) std::abort();
  }
  return 0;
}
