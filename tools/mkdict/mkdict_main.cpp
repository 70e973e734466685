// mkdict WORDLIST... OUTPUT: writes "dictionary.dat" from word lists of one
// UTF-8 word a line (Debian's British English list at build time, and our
// own words that it lacks).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_writer.h"
#include "resource_text.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: mkdict WORDLIST... OUTPUT\n");
    return 2;
  }
  std::vector<std::string> texts;
  for (int i = 1; i + 1 < argc; ++i) {
    auto text = mkdict::ReadWholeFile(argv[i]);
    if (!text) {
      std::fprintf(stderr, "mkdict: cannot read %s\n", argv[i]);
      return 1;
    }
    texts.push_back(std::move(*text));
  }
  std::vector<std::string_view> words;
  for (const std::string& text : texts) {
    const std::vector<std::string_view> lines = mkdict::SplitLines(text);
    words.insert(words.end(), lines.begin(), lines.end());
  }
  const mkdict::DictionaryFile file = mkdict::BuildDictionaryFile(words);
  if (file.fullWords == 0) {
    std::fprintf(stderr, "mkdict: %s holds no words\n", argv[1]);
    return 1;
  }
  if (!mkdict::WriteWholeFile(argv[argc - 1], file.bytes)) {
    std::fprintf(stderr, "mkdict: cannot write %s\n", argv[argc - 1]);
    return 1;
  }
  std::printf("mkdict: %zu entries (%zu words, %zu endings, %zu of them \"'s\"), %zu bytes; %zu words not in Latin-1 left out\n",
              file.fullWords + file.endings, file.fullWords, file.endings, file.emptyEndings, file.bytes.size(),
              file.skipped);
  return 0;
}
