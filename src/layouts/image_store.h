#pragma once
// The school's images (logos, signatures, portraits, form photos): the
// records of core::ImageTable, their pictures made from the Base64 graphic
// when first needed, the lookups by id, name and picture, and the encoding
// of a picture for storage and upload.
//
// Pictures are the platform's numbered image objects. A record's picture is
// valid when its number is not 0 and the image exists. The store never frees
// pictures itself. These operations run on the window thread; the drawing
// threads only read the table while no download changes it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "server/transport.h"

namespace layouts {

// A picture made from a Base64 graphic (URL-safe or standard alphabet,
// padding optional; PNG, JPEG or BMP data) under the number (-1 for a new
// one); 0 when the text is empty, does not decode or is no picture.
int ImageFromBase64(int picture, std::string_view text);

// True when the number is not 0 and names an existing image.
bool IsValidPicture(int picture);

// Index of the first record whose name equals the name, both trimmed of
// blanks and compared without regard to case (every index is compared);
// -1 for an empty name or none.
int FindImageIndexByName(std::string_view name);
// Index of the record with the id; -1 for id 0 or none.
int FindImageIndexById(std::int32_t id);
// Index of the first record holding the picture; -1 for 0 or none.
int FindImageIndexByHandle(int picture);

// The picture of the image with the id as far as it can be had without the
// server: the record's picture when valid, else one made from its graphic,
// else one from the image's local copy in server::ImagesFolder. 0 for id 0,
// an id the table does not hold, or none held here. Window thread only.
int PictureHeldLocally(std::int32_t id);

// The picture of the image with the id: the record's picture when valid,
// else one made from its graphic, else one from the image's local copy in
// server::ImagesFolder (also offline), else, online and unless the id is in
// core::FailedImageSet, one downloaded with 'downloadimage' on a request
// thread while the window thread waits (statusBar: a status bar whose
// progress field moves, or 0; showProgress 1: the progress window shows
// "Downloading image: " and the name when the server is slow to answer,
// server::WaitStepWhenSlow). 0 for id 0, an id the table does not
// hold, or no picture; a failure of the request is told.
// Window thread only.
int FetchImageById(const std::string& username, const std::string& password, std::int32_t id, int statusBar,
                   int showProgress);

// One image's 'downloadimage' request sent on a request worker while the
// window thread goes on (a window that shows first and fetches the pictures
// it lacks after): started, looked at until answered, then taken into the
// table entry of its image as FetchImageById takes a download, without a
// message. Window thread only. A request still running when the object goes
// is left to end on its own.
class ImageDownload {
 public:
  ImageDownload();
  ~ImageDownload();
  ImageDownload(const ImageDownload&) = delete;
  ImageDownload& operator=(const ImageDownload&) = delete;

  // Sends the request (an earlier one is waited for and dropped); false,
  // with nothing sent, while working offline or when no request worker can
  // be had.
  bool Start(const std::string& username, const std::string& password, std::int32_t id);
  // A request was started and not yet taken.
  bool Started() const { return started_; }
  // Its answer (or its failure) is in.
  bool Answered() const;
  std::int32_t Id() const { return id_; }

  struct Outcome {
    std::int32_t id = 0;
    int picture = 0;      // 0 when none was made (or the image is no longer listed)
    std::string failure;  // what would have been told; "" with a picture or no longer listed
    bool serverFailed = false;  // the request failed (no answer, an HTTP error), not its reply
  };
  // Waits for the answer when it is not in yet, and takes it.
  Outcome Take();
  // Waits for a started request and forgets it.
  void Drop();

 private:
  std::unique_ptr<server::ServerRequestBlock> block_;
  std::int32_t id_ = 0;
  bool started_ = false;
};

// The picture as Base64 text (URL-safe, no padding) of its smaller encoding:
// JPEG at quality 9, or PNG with a palette of at most 256 colours (the PNG
// when both are the same size); "" when the picture does not exist or
// neither encoding works.
std::string EncodeSmallestImage(int picture);

}  // namespace layouts
