/*
 * Fills four picture boxes from the first source that yields an image. The public functions choose
 * a box from the constants and pass its picture id on; ServerPicture fetches the image, an icon
 * stands in when that gives nothing, and Show fits the result into the box's own picture and hands
 * that to the gadget. The portrait tries a local file before the server.
 */
#include "admin/picture_boxes.h"

#include "admin/ids.h"
#include "kit/icon_images.h"
#include "layouts/ids.h"
#include "layouts/image_processing.h"
#include "layouts/image_store.h"
#include "platform/gadget.h"

namespace admin {

namespace {

using namespace ids;

enum BoxStyle { kPlain = 0, kSignatureLine = 1, kPortraitBackground = 2 };

// `picture` is the image the fitted result is drawn into, one per box, so filling one box leaves
// the others' images intact; `width` and `height` give the size to fit to.
struct PictureBox {
  int gadget;
  int picture;
  int width;
  int height;
  int style;
};

constexpr PictureBox kLogoBox = {kSchoolLogoImage, kSchoolLogoBoxImage, 278, 257, kPlain};
constexpr PictureBox kSignature = {kSignatureBox, kSignatureBoxImage, 466, 228, kSignatureLine};
constexpr PictureBox kFormPhoto = {kFormPhotoBox, kFormPhotoBoxImage, 278, 141, kPlain};
constexpr PictureBox kPortrait = {kPortraitBox, kPortraitBoxImage, 115, 141, kPortraitBackground};

// The server's picture of the image, 0 when there is none.
int ServerPicture(const std::string& username, const std::string& password, std::int32_t imageId) {
  if (imageId == 0) return 0;
  const int picture = layouts::FetchImageById(username, password, imageId, 0, 1);
  // An invalid picture becomes 0, so callers need only one test for both a missing id and a failed
  // fetch.
  return layouts::IsValidPicture(picture) ? picture : 0;
}

void Show(const PictureBox& box, int source, int yShift) {
  // When fitting fails, the gadget keeps the image it had.
  if (layouts::FitImageOnWhite(source, box.picture, box.width, box.height, box.style, yShift, true) != 0)
    plat::SetGadgetImage(box.gadget, box.picture);
}

void ShowWithDefault(const PictureBox& box, const std::string& username, const std::string& password,
                     std::int32_t imageId, int defaultIcon) {
  if (!plat::IsGadget(box.gadget)) return;
  const int picture = ServerPicture(username, password, imageId);
  Show(box, picture != 0 ? picture : core::IconImage(defaultIcon), 0);
}

}  // namespace

void ShowSchoolLogo(const std::string& username, const std::string& password, std::int32_t imageId) {
  ShowWithDefault(kLogoBox, username, password, imageId, layouts::kDemoImage);
}

void ShowSignatureImage(const std::string& username, const std::string& password, std::int32_t imageId) {
  ShowWithDefault(kSignature, username, password, imageId, kImageSampleSignature);
}

void ShowFormPhoto(const std::string& username, const std::string& password, std::int32_t imageId) {
  ShowWithDefault(kFormPhoto, username, password, imageId, layouts::kClassLogoImage);
}

void ShowStudentPortrait(const std::string& username, const std::string& password, std::int32_t imageId,
                         int pronounKind, std::string_view portraitFile) {
  if (!plat::IsGadget(kPortrait.gadget)) return;
  // An empty name or a file that does not load falls through to the server's image.
  if (!portraitFile.empty() && layouts::LoadImageFile(portraitFile) != 0) {
    Show(kPortrait, layouts::kPortraitFileImage, 0);
    return;
  }
  if (const int picture = ServerPicture(username, password, imageId); picture != 0) {
    Show(kPortrait, picture, 0);
    return;
  }
  const int icon = pronounKind == 1   ? layouts::kMaleImage
                   : pronounKind == 2 ? layouts::kFemaleImage
                   : pronounKind == 3 ? layouts::kMaleFemaleImage
                                      : kImageUnknownGender;
  // Only the default icon is shifted, by 25; files and server images use 0.
  Show(kPortrait, core::IconImage(icon), 25);
}

}  // namespace admin
