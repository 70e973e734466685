// mkdict WORDLIST OUTPUT: writes "dictionary.dat" from a word list of one
// UTF-8 word a line (Debian's British English list at build time).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_writer.h"
#include "resource_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkdict WORDLIST OUTPUT\n");
    return 2;
  }
  const auto text = mkdict::ReadWholeFile(argv[1]);
  if (!text) {
    std::fprintf(stderr, "mkdict: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::string_view> words = mkdict::SplitLines(*text);
  const mkdict::DictionaryFile file = mkdict::BuildDictionaryFile(words);
  if (file.fullWords == 0) {
    std::fprintf(stderr, "mkdict: %s holds no words\n", argv[1]);
    return 1;
  }
  if (!mkdict::WriteWholeFile(argv[2], file.bytes)) {
    std::fprintf(stderr, "mkdict: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("mkdict: %zu entries (%zu words, %zu endings, %zu of them \"'s\"), %zu bytes; %zu words not in Latin-1 left out\n",
              file.fullWords + file.endings, file.fullWords, file.endings, file.emptyEndings, file.bytes.size(),
              file.skipped);
  return 0;
}
