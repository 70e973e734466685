/*
 * Builds and fills the list of the images in core::ImageTable and the editor that shows one
 * working picture on a canvas. Filling the list queues the pictures not held here;
 * TakeListedPictures, called again and again, fetches them one at a time and writes their sizes
 * into the rows. In the editor, ShowImageSize sizes the canvas for the chosen kind,
 * ResetImageEditState takes the whole picture as the content box, and RefreshImageEditView works
 * out the zoom and draws. EncodeEditedImage relies on the canvas, kind and zoom these leave
 * behind, so it has to come after them.
 */
#include "admin/images_window.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <utility>

#include "admin/ids.h"
#include "core/builtin_tables.h"
#include "core/date_text.h"
#include "core/ids.h"
#include "core/program_values.h"
#include "core/record_lookups.h"
#include "core/records.h"
#include "kit/icon_images.h"
#include "kit/image_button.h"
#include "kit/tool_window.h"
#include "kit/window_banner.h"
#include "kit/window_utils.h"
#include "layouts/image_store.h"
#include "layouts/writer_box_drawing.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/window.h"
#include "server/request.h"

namespace admin {

double ImageEditZoom = 1.0;
ImageContentBox ImageEditContentBox;

namespace {

using namespace ids;

// FillImagesList reads no more table entries than this, counting those its filter leaves out,
// however large the table is.
constexpr int kListedImages = 8000;
constexpr plat::Colour kRowColour = plat::RGB(32, 48, 112);
constexpr int kOverlayIn = 11;  // "o_in"
constexpr int kOverlayAdd = 2;  // "o_add"
constexpr int kOverlayEdit = 4;  // "o_edit"
// An icon with an overlay is numbered as the base image plus the overlay's number times the step,
// so kIconLoad is the logo plus eleven steps.
constexpr int kIconLoad = kImageSchoolLogo + kOverlayIn * core::ids::kOverlayStep;
constexpr int kIconAddImage = kImageSchoolLogo + kOverlayAdd * core::ids::kOverlayStep;
constexpr int kIconEditImage = kImageSchoolLogo + kOverlayEdit * core::ids::kOverlayStep;
// The kind list's icons, by kind.
constexpr int kKindIcons[] = {kImageEmpty, kImageSchoolLogo, kImageSignature, kImagePortraitKind};
constexpr int kEditWidth = 756;
constexpr int kEditHeight = 603;
constexpr int kEditBarHeight = 91;
constexpr int kBannerHeight = 48;
// The canvas's data before a kind is in force.
constexpr int kNoKindInForce = kImageEditArea;

// The filter of the last filling, which a call with -2 uses again. It starts at -1, so a first
// call with -2 lists every kind.
int LastImagesFilter = -1;
int ImagesWindowOwner = 0;
// The window the editor was last opened for. A call with owner 0 takes it again, as adding one
// image after another does.
int ImageEditOwner = 0;

// Turns a kind outside 0 to 3 into 0, so that a record with an unknown kind cannot index
// ImageTypeNames past its end or put the type box on an item it lacks.
int KindShown(int kind) { return kind >= 0 && kind < 4 ? kind : 0; }

bool HasWorkingPicture() { return plat::IsImage(kImageEditPicture); }

// Gives the kind ShowImageSize last laid the canvas out for, which is kept as the canvas's data.
// Drawing and encoding go by this and not by the type box, so that they agree with the canvas's
// present size. A value outside 0 to 3 counts as 0.
int KindInForce() {
  const std::int64_t kind = plat::GetGadgetData(kImageEditCanvas);
  return kind >= 0 && kind < 4 ? static_cast<int>(kind) : 0;
}

void RightText(int x, int y, std::string_view text) { plat::TextGadget(plat::kAnyNumber, x, y, 90, 25, text, plat::GadgetFlag::kRight); }

void BuildImagesList() {
  plat::ListIconGadget(kImagesList, 0, kBannerHeight, 800, 319, "Name", 200,
                       plat::GadgetFlag::kFullRowSelect | plat::GadgetFlag::kMultiSelect |
                           plat::GadgetFlag::kAlwaysShowSelection);
  // Name is column 0, so the added columns count from 1, which makes Width 2 and Height 3.
  // ShowRowSize writes to those two numbers and ImagesListRow gives its cells in this order, so a
  // column moved here has to move there too.
  int column = 1;
  for (const auto& [title, width] : {std::pair<std::string_view, int>{"Type", 120}, {"Width", 110}, {"Height", 80},
                                     {"Resize W", 80}, {"Resize H", 80}, {"Offset X", 80}, {"Offset Y", 80},
                                     {"Owner", 160}, {"Created", 160}, {"Updated", 160}})
    plat::AddGadgetColumn(kImagesList, column++, title, width);
  plat::SetGadgetToolTip(kImagesList, "Click 'Refresh' to see more accurate data.");
  plat::EnableGadgetFileDrop(kImagesList);
  // Ok and Cancel stand apart from the other buttons.
  plat::GadgetListScope keep;
  plat::OpenGadgetList(core::WindowBannerTable[kImagesWindow].buttonBar);
  core::CreateImageButton(kImagesOkButton, 612, 4, 90, 25, "Ok");
  core::CreateImageButton(kImagesCancelButton, 706, 4, 90, 25, "Cancel");
  plat::CloseGadgetList();
}

// Makes the window hidden and with empty fields; OpenImageEditWindow fills it and then shows it.
// When the window cannot be opened this returns early, and the caller finds out by testing for the
// window.
void BuildImageEditWindow(int owner) {
  plat::GadgetListScope keep;
  const bool owned = plat::IsWindow(owner);
  const unsigned flags = plat::WindowFlag::kHidden | plat::WindowFlag::kSizeBox | plat::WindowFlag::kToolWindow |
                         (owned ? plat::WindowFlag::kCentreOwner : plat::WindowFlag::kCentreScreen);
  if (plat::OpenWindow(kImageEditWindow, 0, 0, kEditWidth, kEditHeight, core::ProgramTitle, flags,
                       owned ? owner : plat::kNoOwner) < 0)
    return;
  // The bar takes the bottom 91 pixels, from 512 to 603. The scroll area below starts at 81 and is
  // 603 - 81 - 91 = 431 high, so it ends at 512, just where the bar begins.
  const int bar = plat::ContainerGadget(plat::kAnyNumber, 0, kEditHeight - kEditBarHeight, kEditWidth, kEditBarHeight);
  plat::OpenGadgetList(bar);
  RightText(4, 37, "Resize W:");
  plat::StringGadget(kImageEditResizeW, 98, 33, 90, 25, "");
  RightText(192, 37, "Resize H:");
  plat::StringGadget(kImageEditResizeH, 286, 33, 90, 25, "");
  RightText(380, 37, "Offset X:");
  plat::StringGadget(kImageEditOffsetX, 474, 33, 90, 25, "");
  RightText(568, 37, "Offset Y:");
  plat::StringGadget(kImageEditOffsetY, 662, 33, 90, 25, "");
  core::CreateImageButton(kImageEditHelpButton, 4, 62, 90, 25, "Help");
  core::CreateImageButton(kImageEditLoadButton, 98, 62, 90, 25, "Load", core::kPushButton, kIconLoad);
  plat::TextGadget(kImageEditWidthText, 192, 66, 184, 25, "Image Width:0", plat::GadgetFlag::kCentre);
  plat::TextGadget(kImageEditHeightText, 380, 66, 184, 25, "Image Height:0", plat::GadgetFlag::kCentre);
  core::CreateImageButton(kImageEditOkButton, 568, 62, 90, 25, "Ok");
  core::CreateImageButton(kImageEditCancelButton, 662, 62, 90, 25, "Cancel");
  plat::CloseGadgetList();

  RightText(4, 56, "Image Name:");
  plat::StringGadget(kImageEditName, 98, 52, 184, 25, "");
  RightText(286, 56, "Image Type:");
  plat::ComboBoxGadget(kImageEditType, 380, 52, 184, 25);
  // The items go in by kind, so an item's position in the box is the kind itself. ShowImageSize
  // and the upload read the box's state as a kind without any table between them.
  for (int kind = 0; kind < 4; ++kind)
    plat::AddGadgetItem(kImageEditType, -1, core::ImageTypeNames[static_cast<std::size_t>(kind)],
                        core::GetSmallIconHandle(kKindIcons[kind]));
  plat::SetGadgetState(kImageEditType, 0);
  // The size handling keeps the picture's area between the name row and the bar.
  plat::ScrollAreaGadget(kImageEditArea, 0, 81, kEditWidth, kEditHeight - 81 - kEditBarHeight, 100, 100, 10);
  plat::OpenGadgetList(kImageEditArea);
  // The canvas sits inside the scroll area, so one larger than the visible area can be scrolled.
  // Its size here is only a start: ShowImageSize sets the one that fits the kind.
  plat::CanvasGadget(kImageEditCanvas, 0, 0, 500, 400);
  plat::CloseGadgetList();
  plat::SetGadgetData(kImageEditCanvas, kNoKindInForce);
  plat::EnableGadgetFileDrop(kImageEditCanvas);

  core::WindowBannerEntry& banner = core::WindowBannerTable[kImageEditWindow];
  banner.icon = kIconAddImage;
  banner.caption = "Add Image";
  banner.buttonBar = bar;
}

// Puts the value in the field twice: as text for the user to edit, and as the gadget's data, which
// stays as it was. The upload compares the two to see whether a placement was changed.
void SetPlacementField(int gadget, std::int32_t value) {
  plat::SetGadgetText(gadget, std::to_string(value));
  plat::SetGadgetData(gadget, value);
}

// Draws the working picture at the zoom, its content box centred, on a
// white output of cw x ch.
void DrawEditPicture(plat::DrawTarget target, int cw, int ch, bool withOverlays) {
  if (!plat::StartDrawing(target)) return;
  plat::Box(0, 0, cw, ch, plat::kWhite);
  if (HasWorkingPicture()) {
    const int w = plat::ImageWidth(kImageEditPicture);
    const int h = plat::ImageHeight(kImageEditPicture);
    const ImageContentBox& box = ImageEditContentBox;
    const int sw = static_cast<int>(std::lround(w * ImageEditZoom));
    const int sh = static_cast<int>(std::lround(h * ImageEditZoom));
    // Twice the distance from the content box's centre to the picture's centre, in canvas pixels;
    // the halving below makes it the shift. In a picture 100 wide with a box from 10 to 60 at zoom
    // 1, this is 100 - 60 - 10 = 30, so the picture moves 15 to the right and the box's centre,
    // 35, lands in the middle of the canvas.
    const int r1 = static_cast<int>(std::lround((w - box.right - box.left) * ImageEditZoom));
    const int r2 = static_cast<int>(std::lround((h - box.bottom - box.top) * ImageEditZoom));
    if (sw > 0 && sh > 0) plat::DrawImage(kImageEditPicture, (cw - sw + r1) / 2, (ch - sh + r2) / 2, sw, sh);
  }
  // A black line for signatures, two pixels thick, at eleven twentieths of the height: 228 * 11 /
  // 20 gives row 125. It is a guide on the screen and is not part of the encoded picture.
  if (withOverlays && KindInForce() == 2) plat::Box(0, ch * 11 / 20, cw, 2, plat::kBlack);
  plat::StopDrawing();
}

}  // namespace

CanvasSize ImageEditCanvasSize(int kind, int pictureWidth, int pictureHeight) {
  switch (kind) {
    case 1: return {372, 344};
    case 2: return {466, 228};
    case 3: return {345, 423};
    default: break;
  }
  if (pictureWidth <= 0 || pictureHeight <= 0) return {500, 400};
  // The limit itself is already too large: 1024 x 768 is exactly 786432, so it is divided once, to
  // 931 x 698. Each side is rounded on every pass, so the proportions can drift slightly.
  double w = pictureWidth;
  double h = pictureHeight;
  // std::nearbyint rounds halves to even.
  while (w * h >= 786432.0) {
    w = std::nearbyint(w / 1.1);
    h = std::nearbyint(h / 1.1);
  }
  return {static_cast<int>(w), static_cast<int>(h)};
}

// Joins eleven cells with line breaks, one for each column of BuildImagesList and in the same
// order. The size comes from the picture held now, so a row made before its picture arrives says
// so until ShowRowSize corrects it.
std::string ImagesListRow(const core::ImageRecord& image) {
  const auto [width, height] = PictureSizeCells(image.picture);
  std::string row = image.name;
  for (const std::string& cell :
       {std::string(core::ImageTypeNames[static_cast<std::size_t>(KindShown(image.imagetype_id))]), width, height,
        std::to_string(image.resizex), std::to_string(image.resizey),
        std::to_string(image.offsetx), std::to_string(image.offsety), core::UsernameById(image.user_id),
        core::RelativeTimeOfDateText(image.created_on), core::RelativeTimeOfDateText(image.updated_on)})
    row += "\n" + cell;
  return row;
}

int ChosenImagesRow() {
  if (!plat::IsGadget(kImagesList)) return -1;
  const auto selected = [](int row) {
    return (plat::GetGadgetItemState(kImagesList, row) & plat::ItemState::kSelected) != 0;
  };
  // In a list with multiple selection the current row can be one that is no longer selected, so
  // its state is tested before it is taken.
  const int current = plat::GetGadgetState(kImagesList);
  if (current >= 0 && selected(current)) return current;
  for (int row = 0; row < plat::CountGadgetItems(kImagesList); ++row)
    if (selected(row)) return row;
  return -1;
}

namespace {

// The pictures the list lacks, fetched one at a time after it shows.
struct ListedPictures {
  std::deque<std::int32_t> waiting;  // the rows' image ids still to fetch, in list order
  std::set<std::int32_t> failed;     // ids whose fetch failed this run: not fetched again
  bool told = false;                 // the run's one message about a failed fetch was shown
  bool taking = false;               // a step is under way (a message it shows runs the timers)
  layouts::ImageDownload download;
};

// Made once and never destroyed: a request still running at the end of the
// run writes into its own block.
ListedPictures& Listed() {
  static ListedPictures* const listed = new ListedPictures;
  return *listed;
}

// EndPicking hides the Images window and leaves it in being, so a hidden window has to count as
// not shown here; otherwise the fetching would go on for a list nobody sees.
bool ListShown() {
  return plat::IsGadget(kImagesList) && plat::IsWindow(kImagesWindow) && !plat::IsWindowHidden(kImagesWindow);
}

// Two records of failure are asked: the ids that failed in this list's own fetching, and
// core::FailedImageSet, which holds ids as text.
bool MayFetch(std::int32_t id) {
  return !Listed().failed.contains(id) && !core::FailedImageSet.contains(std::to_string(id));
}

// The row's size cells from the image's picture as it stands.
void ShowRowSize(std::int32_t id) {
  if (!plat::IsGadget(kImagesList)) return;
  const int index = layouts::FindImageIndexById(id);
  if (index < 0) return;
  const auto [width, height] = PictureSizeCells(core::ImageTable[static_cast<std::size_t>(index)].picture);
  // The row is looked up by image id because the list may have been filled again, with another
  // filter or order, since the fetch began. An image that is no longer listed changes nothing.
  for (int row = 0; row < plat::CountGadgetItems(kImagesList); ++row) {
    if (plat::GetGadgetItemData(kImagesList, row) != id) continue;
    plat::SetGadgetItemText(kImagesList, row, width, 2);
    plat::SetGadgetItemText(kImagesList, row, height, 3);
  }
}

// A failed fetch: remembered for the run and, the first time, told. A
// request that failed (no answer, an HTTP error) ends this filling's
// fetches: the server is not asked for the rest until the list is filled
// again.
void NoteFailedFetch(const layouts::ImageDownload::Outcome& outcome) {
  ListedPictures& listed = Listed();
  listed.failed.insert(outcome.id);
  if (outcome.serverFailed) listed.waiting.clear();
  if (listed.told) return;
  listed.told = true;
  if (outcome.serverFailed) {
    server::ShowHttpStatusMessage(outcome.failure);
  } else {
    core::ShowWarningMessage(outcome.failure);
  }
}

}  // namespace

std::pair<std::string, std::string> PictureSizeCells(int picture) {
  if (!layouts::IsValidPicture(picture)) return {std::string(kNotDownloadedText), ""};
  return {std::to_string(plat::ImageWidth(picture)), std::to_string(plat::ImageHeight(picture))};
}

void TakeListedPictures() {
  ListedPictures& listed = Listed();
  // The drawing threads read the image table: a picture goes into it (taken
  // from its answer or made from a local copy) only while none draws.
  if (listed.taking || layouts::DrawingThreadsRunning()) return;
  // Set before anything that can show a message: the message keeps the timers running, and they
  // would call this function again in the middle of the step. Each way out below this line has to
  // clear it.
  listed.taking = true;
  // An answer is taken even when the list is hidden, so a finished download does not block the
  // next one. An outcome with neither a picture nor a failure text is passed over, and its row
  // stays as it is.
  if (listed.download.Started() && listed.download.Answered()) {
    const layouts::ImageDownload::Outcome outcome = listed.download.Take();
    if (outcome.picture != 0) {
      ShowRowSize(outcome.id);
    } else if (!outcome.failure.empty()) {
      NoteFailedFetch(outcome);
    }
  }
  if (!ListShown()) listed.waiting.clear();
  // Goes on until a download has started or nothing waits. Ids that may not be fetched or are held
  // by now are used up within the same step; a download that cannot start empties the queue, which
  // also ends the loop.
  while (!listed.download.Started() && !listed.waiting.empty()) {
    const std::int32_t id = listed.waiting.front();
    listed.waiting.pop_front();
    if (!MayFetch(id)) continue;
    // Made meanwhile (a window that showed it, the local copy): no request.
    if (layouts::PictureHeldLocally(id) != 0) {
      ShowRowSize(id);
      continue;
    }
    if (!listed.download.Start(core::LoginUsername, core::LoginPassword, id)) listed.waiting.clear();
  }
  listed.taking = false;
}

bool ListedPicturesFetching() { return Listed().download.Started() || !Listed().waiting.empty(); }

void EndListedPictures() {
  ListedPictures& listed = Listed();
  // The download goes first, then the queue and the failures, so that the next run starts afresh:
  // it may ask again for images that failed and may show its one message again.
  listed.download.Drop();
  listed.waiting.clear();
  listed.failed.clear();
  listed.told = false;
}

void FillImagesList(int filter) {
  if (!plat::IsGadget(kImagesList)) return;
  if (filter == -2) filter = LastImagesFilter;
  LastImagesFilter = filter;
  if (filter == -2) filter = -1;
  // The chosen image is remembered by its id and before the rows are cleared, since its row number
  // can change with the filter or the table.
  const int selected = ChosenImagesRow();
  const std::int64_t selectedId = selected >= 0 ? plat::GetGadgetItemData(kImagesList, selected) : 0;
  plat::ClearGadgetItems(kImagesList);
  ListedPictures& listed = Listed();
  listed.waiting.clear();
  int reselect = -1;
  // The table is read up to its first entry with id 0, so entries behind such a gap do not show.
  for (int i = 0; i < kListedImages && i < core::ImageTableSize; ++i) {
    const core::ImageRecord& image = core::ImageTable[static_cast<std::size_t>(i)];
    if (image.id == 0) break;
    if (filter != -1 && image.imagetype_id != filter && image.imagetype_id != 0) continue;
    // The list names each image's own size from the picture held here (made
    // before, or made now from the graphic the list carried or the local
    // copy); the others are fetched after the list shows.
    if (layouts::PictureHeldLocally(image.id) == 0 && MayFetch(image.id)) listed.waiting.push_back(image.id);
    // Made after the check above, which may itself have made the picture; the row then shows the
    // size at once and not the text for a missing picture.
    const int item = plat::AddGadgetItem(kImagesList, -1, ImagesListRow(image));
    plat::SetGadgetItemData(kImagesList, item, image.id);
    plat::SetGadgetItemColour(kImagesList, item, plat::ColourKind::kFront, kRowColour);
    if (selectedId != 0 && image.id == selectedId) reselect = item;
  }
  // This is -1 when no image was chosen or the chosen one is no longer listed, and then no row is
  // current.
  plat::SetGadgetState(kImagesList, reselect);
  // Each column as wide as its heading and cells ask: every cell reads whole.
  plat::FitGadgetColumns(kImagesList, true);
}

void OpenImagesWindow(int mode, int owner) {
  const core::ToolWindowLook look = {kImagesWindow,
                                     800,
                                     400,
                                     "Images",
                                     kImageSchoolLogo,
                                     {{kImagesHelpButton, "Help", 0},
                                      {kImagesRefreshButton, "Refresh", 0},
                                      {kImagesAddButton, "Add", 0},
                                      {kImagesEditButton, "Edit", 0},
                                      {kImagesDeleteButton, "Delete", 0},
                                      {kImagesSaveAsButton, "Save As...", 0}}};
  // BuildImagesList is handed over to add this window's own gadgets. When no window can be had,
  // nothing below may run, since it works on those gadgets.
  if (!core::OpenToolWindow(look, owner, ImagesWindowOwner, BuildImagesList)) return;
  // Ok and Cancel are for picking an image for another window. In mode -1 there is nobody to hand
  // one to, so both are hidden.
  for (int button : {kImagesOkButton, kImagesCancelButton}) plat::HideGadget(button, mode == -1);
  FillImagesList(mode);
  // The window opens wide enough to show every column.
  if (const int needed = plat::FitGadgetColumns(kImagesList, true); needed > plat::WindowWidth(kImagesWindow)) {
    plat::ResizeWindow(kImagesWindow, plat::kLeaveUnchanged, plat::kLeaveUnchanged, needed, plat::kLeaveUnchanged);
    if (plat::IsWindow(ImagesWindowOwner)) plat::CentreWindowOn(kImagesWindow, ImagesWindowOwner);
  }
  core::PaintWindowBanner(kImagesWindow);
  // Shown after the rows, the width and the banner are done, so the user does not see it being
  // filled and resized.
  plat::HideWindow(kImagesWindow, false);
  plat::ActivateWindow(kImagesWindow);
}

void OpenImageEditWindow(const std::string& username, const std::string& password, std::int32_t imageId,
                         int owner) {
  // Owner 0 skips this test because it is used while the editor is still open, when the user adds
  // one image after another; the window is then reused as it stands.
  if (owner != 0 && !core::DialogWindowAvailable(kImageEditWindow)) return;
  if (owner == 0) owner = ImageEditOwner;
  // The index decides between editing and adding: -1, or an id the table does not hold, leads to
  // the branch for a new image.
  const int index = imageId >= 0 ? layouts::FindImageIndexById(imageId) : -1;
  if (!plat::IsWindow(kImageEditWindow)) {
    BuildImageEditWindow(owner);
    if (!plat::IsWindow(kImageEditWindow)) return;
  }
  core::AttachDialogToOwner(kImageEditWindow, owner, true);
  ImageEditOwner = owner;
  // The picture of the image before is freed here, so that a new image starts without one and
  // EncodeEditedImage returns nothing until a file is loaded.
  if (HasWorkingPicture()) plat::FreeImage(kImageEditPicture);
  // The Ok button's data is the mark for unsaved changes. It is cleared on each opening and set by
  // the events when the name, kind or picture changes.
  plat::SetGadgetData(kImageEditOkButton, 0);
  core::WindowBannerEntry& banner = core::WindowBannerTable[kImageEditWindow];
  if (index >= 0) {
    banner.caption = "Edit Image";
    banner.icon = kIconEditImage;
    // Fetched before the record is read, because the graphic decoded below comes from that record.
    layouts::FetchImageById(username, password, imageId, 0, 1);
    const core::ImageRecord& image = core::ImageTable[static_cast<std::size_t>(index)];
    plat::SetGadgetText(kImageEditName, image.name);
    // The name field's data carries the image's id to the upload; for a new image it is 0.
    plat::SetGadgetData(kImageEditName, image.id);
    plat::SetGadgetState(kImageEditType, KindShown(image.imagetype_id));
    SetPlacementField(kImageEditResizeW, image.resizex);
    SetPlacementField(kImageEditResizeH, image.resizey);
    SetPlacementField(kImageEditOffsetX, image.offsetx);
    SetPlacementField(kImageEditOffsetY, image.offsety);
    // The kind and the working picture both have to be in place before ShowImageSize, which
    // measures the one and sizes the canvas by the other.
    layouts::ImageFromBase64(kImageEditPicture, image.graphic);
    ShowImageSize();
  } else {
    banner.caption = "Add Image";
    banner.icon = kIconAddImage;
    plat::SetGadgetText(kImageEditName, "");
    plat::SetGadgetData(kImageEditName, 0);
    // A new image starts without the placement of the image edited before.
    for (int field : {kImageEditResizeW, kImageEditResizeH, kImageEditOffsetX, kImageEditOffsetY})
      SetPlacementField(field, 0);
    // The type box is not reset, so a further image added in the same window starts with the kind
    // of the one before.
    if (plat::GetGadgetState(kImageEditType) >= 0) {
      plat::SetGadgetState(kImageEditType, plat::GetGadgetState(kImageEditType));
      ShowImageSize();
    }
  }
  core::PaintWindowBanner(kImageEditWindow);
  core::FitCutTexts(kImageEditWindow);
  plat::HideWindow(kImageEditWindow, false);
  plat::ActivateWindow(kImageEditWindow);
}

// Brings the window in line with the working picture and the type box. The canvas is resized and
// its kind stored before the reset at the end, because the zoom is worked out from both. With no
// kind chosen, only the two size texts change.
void ShowImageSize() {
  if (!plat::IsGadget(kImageEditCanvas)) return;
  const bool shown = HasWorkingPicture();
  const int w = shown ? plat::ImageWidth(kImageEditPicture) : 0;
  const int h = shown ? plat::ImageHeight(kImageEditPicture) : 0;
  plat::SetGadgetText(kImageEditWidthText, "Image Width:" + std::to_string(w));
  plat::SetGadgetText(kImageEditHeightText, "Image Height:" + std::to_string(h));
  const int kind = plat::GetGadgetState(kImageEditType);
  if (kind < 0) return;
  const CanvasSize canvas = ImageEditCanvasSize(kind, w, h);
  plat::ResizeGadget(kImageEditCanvas, plat::kLeaveUnchanged, plat::kLeaveUnchanged, canvas.width, canvas.height);
  core::SetGadgetAttributesIfChanged(kImageEditArea, canvas.width, canvas.height);
  plat::SetGadgetData(kImageEditCanvas, kind);
  ResetImageEditState();
}

void ResetImageEditState() {
  if (HasWorkingPicture()) {
    ImageEditZoom = 1.0;
    // The order is left, right, top, bottom, as ImageContentBox declares it, and not the more
    // usual left, top, right, bottom.
    ImageEditContentBox = {0, plat::ImageWidth(kImageEditPicture), 0, plat::ImageHeight(kImageEditPicture)};
  }
  RefreshImageEditView();
}

// Fits the content box to the canvas. A logo of 744 x 344 on its 372 x 344 canvas gives 0.5 across
// and 1 down; the smaller wins, so it is drawn 372 x 172 with 86 white rows above and below. A
// portrait of 846 x 846 on 345 x 423 takes 0.5 from the height, is drawn 423 wide and loses 39
// pixels on each side. An empty box or a missing picture leaves zoom and canvas alone.
void RefreshImageEditView() {
  if (!plat::IsGadget(kImageEditCanvas) || !HasWorkingPicture()) return;
  const double cw = plat::GadgetWidth(kImageEditCanvas);
  const double ch = plat::GadgetHeight(kImageEditCanvas);
  const ImageContentBox& box = ImageEditContentBox;
  const int bw = box.right - box.left;
  const int bh = box.bottom - box.top;
  if (bw <= 0 || bh <= 0) return;
  const double zx = cw / bw;
  const double zy = ch / bh;
  // A portrait fills the canvas's height; anything else fits whole.
  ImageEditZoom = KindInForce() == 3 ? zy : std::min(zx, zy);
  DrawImageEditCanvas(true);
}

void DrawImageEditCanvas(bool withOverlays) {
  if (!plat::IsGadget(kImageEditCanvas)) return;
  DrawEditPicture(plat::CanvasOutput(kImageEditCanvas), plat::GadgetWidth(kImageEditCanvas),
                  plat::GadgetHeight(kImageEditCanvas), withOverlays);
}

// A portrait is drawn afresh on an image of the canvas's size, so what the canvas cuts off is lost
// and what it leaves free is white. Other kinds are a scaled copy without margins: the 744 x 344
// logo at zoom 0.5 gives 372 x 172.
std::string EncodeEditedImage() {
  if (!HasWorkingPicture()) return {};
  int made = plat::kNoImage;
  if (KindInForce() == 3 && plat::IsGadget(kImageEditCanvas)) {
    const int cw = plat::GadgetWidth(kImageEditCanvas);
    const int ch = plat::GadgetHeight(kImageEditCanvas);
    made = plat::CreateImage(plat::kNewImage, cw, ch, 24, plat::kWhite);
    if (made != plat::kNoImage) DrawEditPicture(plat::ImageOutput(made), cw, ch, false);
  } else {
    made = plat::CopyImage(kImageEditPicture, plat::kNewImage);
    // A very flat or narrow picture can round to 0 on one side, so each side is kept at 1 or more.
    const int w = std::max(1, static_cast<int>(std::lround(plat::ImageWidth(kImageEditPicture) * ImageEditZoom)));
    const int h = std::max(1, static_cast<int>(std::lround(plat::ImageHeight(kImageEditPicture) * ImageEditZoom)));
    if (made != plat::kNoImage && !plat::ResizeImage(made, w, h)) {
      plat::FreeImage(made);
      made = plat::kNoImage;
    }
  }
  if (made == plat::kNoImage) return {};
  std::string text = layouts::EncodeSmallestImage(made);
  // The image made here belongs to this function, so it is freed once its text exists; the working
  // picture has its own number and is not touched.
  plat::FreeImage(made);
  return text;
}

}  // namespace admin
