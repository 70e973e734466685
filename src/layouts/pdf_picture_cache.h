#pragma once
// The box pictures of one output run encoded once: many boxes of a report
// (the gaps and borders between the texts, often the headers) look the same
// for every student, so a picture whose pixels equal those of a picture
// encoded earlier in the run takes that picture's bytes instead of being
// encoded again. Pictures are told apart by a full comparison of their
// pixels; the hash only finds the candidates.
//
// Only pictures of at most kMaxPixelBytes of pixels are kept: at the
// output's usual width of 1050 dots the gaps and borders (25 rows) and the
// headers (about 100 rows), not the boxes of text (134 rows and more), which
// differ from student to student. Hashing a picture costs about a
// fourteenth of its encoding and finding it about as much again; a picture
// met for the first time also costs its copy (a third to a twelfth of its
// encoding), so a kind of box seldom met again costs more than it saves. At
// most kMaxEntries pictures are kept, the one used longest ago going first. Made for one
// run and dropped at its end. Safe from any thread: the work threads that
// encode ask it at the same time; a thread asking for a picture another
// thread is encoding waits for that encoding rather than doing it again.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace layouts {

// A picture's encoded file, shared by every box that shows it. The bytes do
// not change once made. `document` and `name` say where the run's pages
// last placed it (the PDF writer's document number and the image's name), so
// that a document holds one image object for all the boxes that show it;
// only the thread writing the pages, which alone uses the PDF writer then,
// reads or writes them.
struct PdfEncodedPicture {
  std::vector<std::uint8_t> bytes;
  std::uint64_t document = 0;
  std::string name;
};

class PdfPictureCache {
 public:
  static constexpr std::size_t kMaxEntries = 32;
  static constexpr std::size_t kMaxPixelBytes = 448 * 1024;

  // Whether pictures of this size are kept.
  static bool Keeps(int width, int height);

  // The encoded file of the picture under image number `image` in format
  // `format` (the caller's own code for how it encodes): that of an equal
  // picture encoded before, or what `encode` makes now, kept for the next
  // ones. nullptr when `encode` fails (nothing is kept then) or the picture
  // does not exist.
  using Encoder = std::function<std::optional<std::vector<std::uint8_t>>()>;
  std::shared_ptr<PdfEncodedPicture> Encoded(int image, int format, const Encoder& encode);

  // The pictures kept, and how many times `encode` was called.
  std::size_t size() const;
  std::size_t encodings() const;

 private:
  struct Entry;
  // The rows of a picture as the image holds them.
  struct Pixels {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int depth = 0;
  };
  static std::uint64_t Hash(const Pixels& pixels);
  std::shared_ptr<Entry> FindLocked(std::uint64_t hash, int format, const Pixels& pixels) const;
  void DropLocked(const std::shared_ptr<Entry>& entry);

  mutable std::mutex mutex_;
  std::condition_variable encoded_;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::uint64_t clock_ = 0;
  std::size_t encodings_ = 0;
};

}  // namespace layouts
