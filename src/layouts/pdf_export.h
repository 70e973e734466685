#pragma once
// PDF export of report pages: the selected pages of the current student's
// report added to the open PDF document, each page made of the writer
// boxes' output images placed one under the other; and the names of the
// files of a run that writes one file per student.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "layouts/pdf_picture_cache.h"
#include "platform/beside_thread.h"
#include "platform/image.h"

namespace layouts {

// Adds one PDF page per entry of the page list to the document open in the
// PDF writer ("P" when the report is portrait, else "L"); a blank entry adds
// an empty page. Every box on a page becomes an image named student id, "_",
// page, "_", rounded y, "." and "jpg" (JPEG quality 9 when jpeg is 1) or
// "png" (24-bit PNG). A non-empty bookmark title marks the first page.
// Advances progress gadget `progressGadget` (0 for none) after each box.
// The caller has laid the pages out and drawn the boxes (BeginPageOutput).
// Returns the number of images that could not be encoded or placed (left
// out of their page).
std::int32_t ExportPagesToPdf(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg,
                              std::string_view bookmark, int progressGadget);

// ExportPagesToPdf in two steps, so that a run goes on to the next student
// while the pictures of this one are encoded: made after BeginPageOutput,
// it takes the output images of the boxes on the listed pages out of
// WriterBoxList (ReleaseOutputImages leaves them alone then) with their
// places and the page's size and direction, and encodes them on the work
// threads in the background. Write adds the pages to the PDF document then
// open, as ExportPagesToPdf does, whatever student the editor shows by then
// and on whatever thread (one at a time, the progress gadget 0 off the
// window's thread). Its end frees the images.
//
// Small pictures go through `pictures`, the run's cache (a cache of its own
// when none is given): one whose pixels equal a picture's encoded before
// takes its bytes, and in a document where that picture was placed already
// it is placed again by the earlier image's name, so the file holds one
// image object for every box alike. The cache must outlast this object.
class PdfPagesAhead {
 public:
  PdfPagesAhead(std::int32_t studentId, std::string_view pageList, std::int32_t jpeg,
                PdfPictureCache* pictures = nullptr);
  ~PdfPagesAhead();
  PdfPagesAhead(const PdfPagesAhead&) = delete;
  PdfPagesAhead& operator=(const PdfPagesAhead&) = delete;

  // Waits for the pictures and adds the pages; the number of images that
  // could not be encoded or placed. Once only.
  std::int32_t Write(std::string_view bookmark, int progressGadget);
  // Every box on the listed pages, placed or not: the steps Write advances
  // the progress gadget by.
  std::int32_t BoxCount() const;

 private:
  struct Placed {
    std::size_t picture;  // index into images_
    double pageY;
    double height;
  };
  struct Page {
    std::int32_t page;  // -1: blank
    std::vector<Placed> boxes;
    std::int32_t boxesOnPage = 0;  // every box of the page, for the progress
  };
  std::int32_t studentId_;
  bool jpeg_;
  bool portrait_;
  std::int32_t pageHeight_;
  std::vector<Page> pages_;
  std::vector<int> images_;
  // Each picture's size, and the part of it that is not white (set when it
  // is encoded; nothing is placed for a white picture): only that part is
  // encoded and placed where it lies in the box.
  std::vector<std::pair<int, int>> sizes_;
  std::vector<plat::InkBounds> ink_;
  // The part the drawing found, when it looked.
  std::vector<std::optional<plat::InkBounds>> found_;
  std::vector<std::optional<std::vector<std::uint8_t>>> encoded_;
  // The small pictures' files, from the cache (nullptr for the others and
  // when encoding failed).
  std::vector<bool> kept_;
  std::vector<std::shared_ptr<PdfEncodedPicture>> shared_;
  std::unique_ptr<PdfPictureCache> ownPictures_;
  PdfPictureCache* pictures_;
  std::vector<std::optional<plat::PngPieces>> pieces_;
  std::vector<std::pair<std::size_t, std::size_t>> pieceWork_;
  std::unique_ptr<plat::BackgroundWork> encoding_;
};

// The names of the per-student files of one run: the name a template gave
// for a student, with only the characters a file name keeps; the student id
// when nothing is left; and " (2)", " (3)" ... when another student of the
// run already has that name (compared without regard to case). The name
// with its extension (".pdf", ".rtf") is at most kLongestFileName bytes:
// a longer one is cut at a character's start, before its suffix, so that
// the suffix still keeps two students apart.
inline constexpr std::size_t kLongestFileName = 255;

class PdfFileNames {
 public:
  // The name with the extension appended.
  std::string Take(std::string_view expandedTemplate, std::int32_t studentId, std::string_view extension);

 private:
  std::set<std::string> taken_;
};

}  // namespace layouts
