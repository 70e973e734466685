// Throughput of the server value codec and the text checksum on a report
// text of 10 KB, beside zlib's own CRC-32 and OpenSSL's own Base64.
#include "core/base64.h"
#include "core/checksum.h"
#include "core/server_value.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "ratio.h"

#include <string>
#include <vector>

namespace {

// About 10 KB of report paragraphs, with the curly apostrophes and the odd
// accented name that typed reports hold.
const std::string& ReportText() {
  // The text is built on the first call and kept. The benchmarks take it before their timed loop,
  // so building it is not part of any measurement.
  static const std::string text = [] {
    const std::string paragraph =
        "Amélie has worked hard this term and has made good progress in her reading. She "
        "reads a wide range of books with growing fluency and talks about the characters "
        "with real insight. In writing she plans her stories carefully, and her use of "
        "paragraphs has improved; her next step is to check her spelling of common words. "
        "She’s a kind and thoughtful member of the class who always helps others.\r\n";
    std::string t;
    while (t.size() < 10 * 1024) t += paragraph;
    // The loop above adds whole paragraphs and so overshoots 10,240 bytes; this cuts the text back
    // to one fixed length.
    t.resize(10 * 1024);
    while ((static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();  // whole characters
    return t;
  }();
  return text;
}

// Both calls change settings that live outside the benchmark, and nothing in this program turns
// them back. The plain pair is registered ahead of the enciphered pair, which calls this before
// its timed loop.
void SetUpKey() {
  core::SetAccountKey("benchschool");
  core::SetServerEncryption(true);
}

void BM_EncodePlain(benchmark::State& state) {
  const std::string& text = ReportText();
  for (auto _ : state) benchmark::DoNotOptimize(core::EncodeServerValue(text));
  // The bytes counted are those of the plain text, not of the longer or shorter encoded value, so
  // that the encoding and decoding rates can be compared directly.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EncodePlain);

void BM_DecodePlain(benchmark::State& state) {
  const std::string& text = ReportText();
  // Encoded once before the loop, so only the decoding is timed.
  const std::string value = core::EncodeServerValue(text);
  for (auto _ : state) benchmark::DoNotOptimize(core::TryDecodeServerValue(value));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodePlain);

void BM_EncodeEnciphered(benchmark::State& state) {
  SetUpKey();
  const std::string& text = ReportText();
  for (auto _ : state) benchmark::DoNotOptimize(core::EncodeServerValue(text, true));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_EncodeEnciphered);

void BM_DecodeEnciphered(benchmark::State& state) {
  SetUpKey();
  const std::string& text = ReportText();
  const std::string value = core::EncodeServerValue(text, true);
  // An enciphered value starts with '~'. Without this check a value that came back plain would be
  // timed as if it were enciphered. The empty test comes first because front() on an empty string
  // is undefined. After SkipWithError the loop below runs no iterations.
  if (value.empty() || value.front() != '~') state.SkipWithError("value was not enciphered");
  for (auto _ : state) benchmark::DoNotOptimize(core::TryDecodeServerValue(value));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DecodeEnciphered);

void BM_TextChecksum(benchmark::State& state) {
  const std::string& text = ReportText();
  for (auto _ : state) benchmark::DoNotOptimize(core::TextChecksum(text));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextChecksum);

void BM_ZlibCrc32(benchmark::State& state) {
  const std::string& text = ReportText();
  for (auto _ : state) {
    // crc32_z takes its length as a size_t, so the size needs no cast; 0 is zlib's starting value
    // for a new checksum.
    benchmark::DoNotOptimize(
        crc32_z(0L, reinterpret_cast<const Bytef*>(text.data()), text.size()));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ZlibCrc32);

void BM_OurBase64Encode(benchmark::State& state) {
  const std::string& text = ReportText();
  for (auto _ : state) benchmark::DoNotOptimize(core::Base64EncodeBuffer(core::TextBytes(text)));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_OurBase64Encode);

void BM_OpenSslBase64Encode(benchmark::State& state) {
  const std::string& text = ReportText();
  // EVP_EncodeBlock writes four characters for every three bytes begun, then a closing zero byte.
  // For 10,240 bytes that is 3414 * 4 + 1 = 13,657, and this reserves 3413 * 4 + 8 = 13,660. The
  // buffer is reused, so OpenSSL's side times no allocation.
  std::vector<unsigned char> out(text.size() / 3 * 4 + 8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<int>(text.size())));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_OpenSslBase64Encode);

void BM_OurBase64Decode(benchmark::State& state) {
  const std::string encoded = core::Base64EncodeBuffer(core::TextBytes(ReportText()));
  for (auto _ : state) benchmark::DoNotOptimize(core::Base64DecodeToNewBlock(encoded));
  // Both decoders count the decoded text's bytes, not the encoded ones, so their rates share one
  // measure.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ReportText().size()));
}
BENCHMARK(BM_OurBase64Decode);

void BM_OpenSslBase64Decode(benchmark::State& state) {
  const std::string encoded = core::Base64EncodeBuffer(core::TextBytes(ReportText()));
  // Decoding gives three bytes for four characters, so a buffer as long as the input has room to
  // spare.
  std::vector<unsigned char> out(encoded.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(encoded.data()),
                                             static_cast<int>(encoded.size())));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ReportText().size()));
}
BENCHMARK(BM_OpenSslBase64Decode);

}  // namespace

int main(int argc, char** argv) {
  // Each pair names the program's benchmark first and its reference second. The strings are the
  // names under which BENCHMARK registers the functions, so a renamed function has to be renamed
  // here too. The server value benchmarks have no reference and stand in no pair.
  return bench::RunWithRatios(argc, argv,
                              {{"BM_TextChecksum", "BM_ZlibCrc32"},
                               {"BM_OurBase64Encode", "BM_OpenSslBase64Encode"},
                               {"BM_OurBase64Decode", "BM_OpenSslBase64Decode"}});
}
