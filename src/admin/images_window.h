#pragma once
// The Images window (21), the list of the school's images, and the image edit
// window (22), where a picture is loaded, named, given a kind, shown at the
// size its kind has on the page and encoded for upload. This file builds and
// fills them; their events are images_window_events.
//
// Window thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/records.h"

namespace admin {

// The edit window's view of the working picture (ids::kImageEditPicture):
// canvas pixels per picture pixel, and the part of the picture shown, in
// picture pixels.
struct ImageContentBox {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};
extern double ImageEditZoom;
extern ImageContentBox ImageEditContentBox;

// The edit canvas of a kind for a picture of that size: fixed for logos (372
// x 344), signatures (466 x 228) and portraits (345 x 423); for any other
// kind the picture's own size, both sides divided by 1.1 (each rounded to the
// nearest, halves to even) until the area is below 786432, and 500 x 400
// without a picture.
struct CanvasSize {
  int width;
  int height;
};
CanvasSize ImageEditCanvasSize(int kind, int pictureWidth, int pictureHeight);

// The text of a list row: name, kind, picture width and height, resize W and
// H, offset X and Y, owner, created and updated, one per line.
std::string ImagesListRow(const core::ImageRecord& image);
// The width and height cells of a row: the picture's size, or "not
// downloaded" and nothing while the picture is not here.
inline constexpr std::string_view kNotDownloadedText = "not downloaded";
std::pair<std::string, std::string> PictureSizeCells(int picture);

// The row of the Images list that is chosen: the current row when it is
// selected, else the first selected row; -1 when no row is selected.
int ChosenImagesRow();

// mode -1 manages the images (no Ok and Cancel); a kind 0 to 3 picks an image
// of that kind. owner 0 keeps the last owner.
void OpenImagesWindow(int mode, int owner);
// Refills the list: -1 every image, a kind its images and those of kind 0,
// -2 the last filter again. The selected image stays selected. The list
// shows at once: each row gives its picture's size when the picture is held
// here (layouts::PictureHeldLocally), else "not downloaded" until
// TakeListedPictures has fetched it.
void FillImagesList(int filter);

// One step of fetching the pictures the list lacks, called by the main
// window's drawing timer: takes the answer of the download on its way (its
// row then gives the size) and, while the list shows, sends the next one,
// one at a time. A failed fetch is remembered for the run (not asked for
// again) and told once in the run, however many fail, and a request that
// failed ends the fetching until the list is filled again.
void TakeListedPictures();
// A picture is being fetched or waits to be.
bool ListedPicturesFetching();
// Waits for the download on its way and forgets the fetching and its
// failures (the end of a run).
void EndListedPictures();

// Opens the edit window for the image with the id (a new image for -1 or an
// id the table does not hold); owner 0 keeps the last owner, which stays
// disabled while the window is open.
void OpenImageEditWindow(const std::string& username, const std::string& password, std::int32_t imageId,
                         int owner);

void ShowImageSize();
void ResetImageEditState();
void RefreshImageEditView();
void DrawImageEditCanvas(bool withOverlays);
// The edited picture as its kind stores it, as Base64 text; "" without a
// picture. A portrait is its whole canvas; any other kind the picture at its
// zoom. The working picture stays, so that a failed upload can be tried
// again.
std::string EncodeEditedImage();

}  // namespace admin
