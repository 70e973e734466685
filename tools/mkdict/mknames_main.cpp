// mknames LIST OUTPUT: writes "names.dat" from the readable forename list.
#include <cstdio>
#include <string>

#include "names_writer.h"
#include "resource_text.h"

// Turns the readable list into the packed file in one pass: read, parse, build, write. The output
// is touched only after the list has parsed without error and holds a record, so a bad list leaves
// an earlier output as it was. Wrong usage exits with 2, other failures with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mknames LIST OUTPUT\n");
    return 2;
  }
  const auto text = mkdict::ReadWholeFile(argv[1]);
  if (!text) {
    std::fprintf(stderr, "mknames: cannot read %s\n", argv[1]);
    return 1;
  }
  const mkdict::ForenameList list = mkdict::ParseForenameList(*text);
  if (!list.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", argv[1], list.error.c_str());
    return 1;
  }
  if (list.records.empty()) {
    std::fprintf(stderr, "mknames: %s holds no forenames\n", argv[1]);
    return 1;
  }
  if (!mkdict::WriteWholeFile(argv[2], mkdict::BuildNamesFile(list.records))) {
    std::fprintf(stderr, "mknames: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("mknames: %zu forenames\n", list.records.size());
  return 0;
}
