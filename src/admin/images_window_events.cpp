/*
 * Connects the gadgets of the Images window and the edit window to their actions. PickImageFor
 * notes which window asked for a picture, disables it and opens the list; EndPicking hands over
 * the chosen id and enables it again. In the edit window, changes set a mark on the Ok button, and
 * UploadEditedImage reads it to decide whether anything has to be sent. After a successful upload
 * or a deletion, the images are downloaded again and the list is refilled from the table, so the
 * rows follow what the server holds.
 */
#include "admin/images_window_events.h"

#include <filesystem>
#include <vector>

#include "admin/ids.h"
#include "admin/images_requester.h"
#include "admin/images_window.h"
#include "admin/picture_boxes.h"
#include "admin/school_windows_events.h"
#include "core/checksum.h"
#include "core/ids.h"
#include "core/records.h"
#include "core/unicode_text.h"
#include "core/whole_number.h"
#include "kit/help_links.h"
#include "kit/loop_handlers.h"
#include "kit/message_window.h"
#include "kit/progress_window.h"
#include "kit/window_utils.h"
#include "layouts/image_processing.h"
#include "layouts/image_store.h"
#include "layouts/pagination.h"
#include "layouts/picture_drops.h"
#include "layouts/writer_box_drawing.h"
#include "platform/event.h"
#include "platform/gadget.h"
#include "platform/gadget_items.h"
#include "platform/image.h"
#include "platform/requester.h"
#include "platform/window.h"
#include "server/list_downloads.h"
#include "server/uploads.h"
#include "writing/writer_boxes.h"

namespace mainwindow {

namespace {

using namespace admin::ids;

constexpr int kStatusBar = core::ids::kInternetAccessStatusBar;
constexpr std::string_view kImageFilePatterns =
    "All images|*.jpg;*.jpeg;*.png;*.bmp|JPEG|*.jpg;*.jpeg|PNG|*.png|BMP|*.bmp";

bool Changed() { return CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kChange); }

// Shows the refusal itself, so a caller only has to return when this is false.
bool MayChangeImages() {
  if (core::UserIsAdministrator != 0) return true;
  core::ShowWarningMessage("Only the Administrator can change images.");
  return false;
}

// The mark lives in the Ok button's data. OpenImageEditWindow clears it and UploadEditedImage
// reads it.
void MarkImageChanged() { plat::SetGadgetData(kImageEditOkButton, 1); }

void ReloadImages() {
  core::ShowProgressStep("Downloading latest images list and images", 1);
  server::DownloadImages(core::AccountCode, core::LoginUsername, core::LoginPassword, kStatusBar, 1);
  core::ShowProgressStep("");
  // Refilled with the last filter, so a list opened to pick one kind still shows that kind after a
  // refresh.
  admin::FillImagesList(-2);
}

// The image ids of the selected rows, in list order.
std::vector<std::int32_t> SelectedImageIds() {
  std::vector<std::int32_t> ids;
  for (int i = 0; i < plat::CountGadgetItems(kImagesList); ++i)
    if ((plat::GetGadgetItemState(kImagesList, i) & plat::ItemState::kSelected) != 0)
      ids.push_back(static_cast<std::int32_t>(plat::GetGadgetItemData(kImagesList, i)));
  return ids;
}

std::string CountedImages(std::size_t n) { return std::to_string(n) + " image" + (n != 1 ? "s" : ""); }

void EditSelectedImage() {
  const int row = admin::ChosenImagesRow();
  if (row < 0) {
    core::ShowNothingSelected(false);
    return;
  }
  // Set before the window opens: UploadEditedImage goes by it to choose between changing an image
  // and adding one.
  ImageEditAdding = 0;
  admin::OpenImageEditWindow(core::LoginUsername, core::LoginPassword,
                             static_cast<std::int32_t>(plat::GetGadgetItemData(kImagesList, row)), kImagesWindow);
}

void DeleteSelectedImages() {
  if (!MayChangeImages()) return;
  // Ids are collected and not row numbers, because the rows and table positions can change while
  // the images are worked through; each id is looked up again in the loop.
  const std::vector<std::int32_t> ids = SelectedImageIds();
  if (ids.empty()) {
    core::ShowNothingSelected(true);
    return;
  }
  if (!core::ConfirmAction("delete " + CountedImages(ids.size()))) return;
  for (std::int32_t id : ids) {
    const int index = layouts::FindImageIndexById(id);
    if (index < 0) continue;
    // The server comes first. When it refuses, the local record and picture stay, and the loop
    // goes on with the next image.
    if (server::DeleteImageOnServer(core::LoginUsername, core::LoginPassword, id, kStatusBar) == 0) {
      core::ShowErrorWithDetail("Unable to delete image.");
      continue;
    }
    // The drawing threads read the image table, so a picture may be freed and its record emptied
    // only while none of them draws.
    layouts::WaitUntilNoDrawingThreadDraws();
    core::ImageRecord& image = core::ImageTable[static_cast<std::size_t>(index)];
    if (layouts::IsValidPicture(image.picture)) plat::FreeImage(image.picture);
    image = core::ImageRecord{};
  }
  // Runs after failures too, so the list shows what was really deleted when only some of the
  // images went.
  ReloadImages();
}

void SaveSelectedImages() {
  const std::vector<std::int32_t> ids = SelectedImageIds();
  if (ids.empty()) {
    core::ShowNothingSelected(true);
    return;
  }
  if (!core::ConfirmAction("save " + CountedImages(ids.size()) + " locally")) return;
  for (std::int32_t id : ids) {
    const int index = layouts::FindImageIndexById(id);
    if (index < 0) continue;
    // A picture the list has not fetched yet is fetched now.
    layouts::FetchImageById(core::LoginUsername, core::LoginPassword, id, kStatusBar, 1);
    const core::ImageRecord& image = core::ImageTable[static_cast<std::size_t>(index)];
    // An image whose picture could not be fetched is passed over, and the rest are still saved.
    if (!layouts::IsValidPicture(image.picture)) continue;
    const std::string path = plat::SaveFileRequester("Save image as...", SaveAsFileName(image.name), "Png (*.png)|*.png");
    // An empty path skips this one image; the file requester then comes up for the next.
    if (!path.empty()) plat::SaveImage(image.picture, path, plat::ImageFormat::kPng);
  }
}

// Gives the picked image to the window that asked for it.
void HandPickedImage(int requester, std::int32_t id) {
  const std::string& user = core::LoginUsername;
  const std::string& password = core::LoginPassword;
  switch (requester) {
    case kSchoolDetailsWindow:
      admin::TakeChosenSchoolLogo(id);
      break;
    case kTeacherEditWindow:
      // The button's data holds the chosen image's id, and 0 stands for no image. It is set along
      // with the picture shown, so that the two name the same image. The form photo and the
      // portrait below work alike.
      plat::SetGadgetData(kSignatureButton, id);
      admin::ShowSignatureImage(user, password, id);
      break;
    case kFormEditWindow:
      plat::SetGadgetData(kFormPhotoButton, id);
      admin::ShowFormPhoto(user, password, id);
      break;
    case kStudentEditWindow:
      plat::SetGadgetData(kPortraitButton, id);
      admin::ShowStudentPortrait(user, password, id,
                                 plat::IsGadget(kStudentPronounCombo) ? plat::GetGadgetState(kStudentPronounCombo) : 0,
                                 plat::IsGadget(kStudentUpnField) ? plat::GetGadgetText(kStudentUpnField) : "");
      break;
    default:
      break;
  }
}

// Ends a pick by Ok or Cancel. With Cancel nothing is handed over, so the asking window keeps the
// image it had. With Ok and no chosen row, id 0 is handed over, which blanks the image there.
void EndPicking(bool ok) {
  const int requester = admin::ImagesRequesterWindow;
  if (ok && requester != core::ids::kMainWindow) {
    const int row = admin::ChosenImagesRow();
    std::int32_t id = 0;
    if (row >= 0) {
      id = static_cast<std::int32_t>(plat::GetGadgetItemData(kImagesList, row));
    } else {
      core::ShowWarningMessage("Nothing selected, image set to blank.");
    }
    HandPickedImage(requester, id);
  }
  if (requester != 0 && (ok || requester != core::ids::kMainWindow) && plat::IsWindow(requester))
    core::SetWindowDisabled(requester, false);
  // While this is not 0, PickImageFor turns other windows away, so it has to be cleared whenever a
  // pick ends.
  admin::ImagesRequesterWindow = 0;
  plat::HideWindow(kImagesWindow, true);
}

void LoadImageFile() {
  const std::string path = plat::OpenFileRequester("Load Image", LastImageFile, kImageFilePatterns);
  // A file that cannot be loaded ends here, before the mark, the name and the remembered path
  // change.
  if (path.empty() || layouts::LoadImageBlackTransparent(kImageEditPicture, path) == 0) return;
  MarkImageChanged();
  admin::ShowImageSize();
  // The file's name replaces whatever name stood there, also for an image that is being edited:
  // loading crest.png names the image crest.png.
  plat::SetGadgetText(kImageEditName, std::filesystem::path(path).filename().string());
  LastImageFile = path;
}

std::int32_t FieldNumber(int gadget) { return core::ReadWholeNumber(plat::GetGadgetText(gadget)); }

// Works in stages: read the fields, close if nothing changed, check the rights, name and picture,
// send, then download the list again. Each refusal returns with the window still open and its
// contents kept, so the user can correct the entry and press Ok again.
void UploadEditedImage() {
  core::ImageRecord image;
  image.resizex = FieldNumber(kImageEditResizeW);
  image.resizey = FieldNumber(kImageEditResizeH);
  image.offsetx = FieldNumber(kImageEditOffsetX);
  image.offsety = FieldNumber(kImageEditOffsetY);
  image.id = static_cast<std::int32_t>(plat::GetGadgetData(kImageEditName));
  bool changed = plat::GetGadgetData(kImageEditOkButton) != 0;
  if (ImageEditAdding == 0 && image.id != 0) {
    const std::pair<int, std::int32_t> fields[] = {{kImageEditResizeW, image.resizex},
                                                   {kImageEditResizeH, image.resizey},
                                                   {kImageEditOffsetX, image.offsetx},
                                                   {kImageEditOffsetY, image.offsety}};
    // The placement fields have no change handler, so they are compared with the values stored
    // when the window opened. Offset X opened at 5 and now 8 counts as a change; typed back to 5
    // it does not. A new image skips this test, so placement numbers alone do not make it worth
    // sending.
    for (const auto& [gadget, value] : fields) changed = changed || plat::GetGadgetData(gadget) != value;
  }
  if (!changed) {
    admin::FillImagesList(-2);
    core::CloseDialogWindow(kImageEditWindow);
    return;
  }
  // Asked only once there is something to send, so a user who is not the administrator can still
  // look at an image and leave with Ok.
  if (!MayChangeImages()) return;
  image.name = std::string(core::TrimBlanks(plat::GetGadgetText(kImageEditName)));
  if (image.name.empty()) {
    core::ShowWarningMessage("Please give the image a name.");
    return;
  }
  // The picture stays in the window until the upload went through, so that
  // Ok can be pressed again after a failure.
  image.graphic = admin::EncodeEditedImage();
  if (image.graphic.empty()) {
    core::ShowWarningMessage("Please load a picture for the image.");
    return;
  }
  // The checksum is taken over the Base64 text, not over the picture's bytes, so it has to follow
  // the encoding.
  image.crc = core::TextChecksum(image.graphic);
  // With no kind chosen the box gives -1, which is sent as kind 0.
  image.imagetype_id = std::max(plat::GetGadgetState(kImageEditType), 0);
  const bool adding = ImageEditAdding != 0;
  core::ShowProgressStep(adding ? "Adding image online" : "Updating image online", 1);
  const std::int32_t sent = adding ? server::UploadNewImage(core::LoginUsername, core::LoginPassword, image, kStatusBar)
                                   : server::UploadImageChanges(core::LoginUsername, core::LoginPassword, image, kStatusBar);
  if (sent == 0) {
    core::ShowProgressStep("");
    core::ShowErrorWithDetail(adding ? "Unable to add image." : "Unable to update image.");
    return;
  }
  server::DownloadImages(core::AccountCode, core::LoginUsername, core::LoginPassword, kStatusBar, 1);
  core::ShowProgressStep("");
  admin::FillImagesList(-2);
  if (adding) {
    if (core::AskYesNo("Do you want to add another?", 0, core::MessageFlags::kQuestion) == plat::kAnswerYes) {
      // Owner 0 reuses the open window and its owner. ImageEditAdding is still set, so the next Ok
      // adds another image.
      admin::OpenImageEditWindow(core::LoginUsername, core::LoginPassword, -1, 0);
    } else {
      core::CloseDialogWindow(kImageEditWindow);
    }
    return;
  }
  // The open report shows the new picture.
  writing::BuildWriterBoxes();
  // The function may not be set, so it is tested before the call.
  if (layouts::LayoutEditorForOutput) layouts::LayoutEditorForOutput(1);
  core::CloseDialogWindow(kImageEditWindow);
}

// Files dropped on the edit window's picture: the first one is loaded.
void LoadDroppedPicture(const std::vector<std::string>& paths) {
  if (!paths.empty() && layouts::LoadImageBlackTransparent(kImageEditPicture, paths.front()) != 0) {
    MarkImageChanged();
    admin::ShowImageSize();
    plat::SetGadgetText(kImageEditName, std::filesystem::path(paths.front()).filename().string());
    LastImageFile = paths.front();
  }
  // Also runs when nothing was loaded; the picture already there is then shown whole again.
  admin::ResetImageEditState();
}

}  // namespace

// Cuts the name at its last dot, trims blanks and adds the ending that matches the PNG format it
// is saved in: "crest.final.jpg" becomes "crest.final.png", and "logo" becomes "logo.png".
std::string SaveAsFileName(std::string_view imageName) {
  std::string_view name = imageName;
  if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(core::TrimBlanks(name)) + ".png";
}

void PickImageFor(int requesterWindow, int kind) {
  // The window that already holds the Images window may ask again, which opens the list with the
  // newly asked kind; a different window is refused until EndPicking has run.
  if (admin::ImagesRequesterWindow != 0 && admin::ImagesRequesterWindow != requesterWindow) {
    core::ShowClickOkMessage("Images system being used by another window, please close the other window first.");
    return;
  }
  admin::ImagesRequesterWindow = requesterWindow;
  core::SetWindowDisabled(requesterWindow, true);
  // The main window is the owner here, not the asking window, which is remembered in
  // ImagesRequesterWindow and stays disabled.
  admin::OpenImagesWindow(kind, core::ids::kMainWindow);
}

void ConnectImagesWindows() {
  SetGadgetHandler(kImagesList, [] {
    if (CurrentEventType == static_cast<std::int32_t>(plat::GadgetEventType::kLeftDoubleClick)) EditSelectedImage();
  });
  SetGadgetHandler(kImagesHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kImagesRefreshButton, ReloadImages);
  SetGadgetHandler(kImagesAddButton, [] {
    // As with editing, this is set before the window opens, here to make the next Ok add an image.
    ImageEditAdding = 1;
    admin::OpenImageEditWindow(core::LoginUsername, core::LoginPassword, -1, kImagesWindow);
  });
  SetGadgetHandler(kImagesEditButton, EditSelectedImage);
  SetGadgetHandler(kImagesDeleteButton, DeleteSelectedImages);
  SetGadgetHandler(kImagesSaveAsButton, SaveSelectedImages);
  SetGadgetHandler(kImagesOkButton, [] { EndPicking(true); });
  SetGadgetHandler(kImagesCancelButton, [] { EndPicking(false); });

  SetGadgetHandler(kImageEditName, [] {
    if (Changed()) MarkImageChanged();
  });
  SetGadgetHandler(kImageEditType, [] {
    if (!Changed()) return;
    // A new kind means another canvas size and zoom, so the picture is laid out again. The result
    // to be stored changes with it, which is why the change is marked.
    admin::ShowImageSize();
    MarkImageChanged();
  });
  SetGadgetHandler(kImageEditLoadButton, LoadImageFile);
  SetGadgetHandler(kImageEditHelpButton, [] { core::OpenHelpTopic(""); });
  SetGadgetHandler(kImageEditOkButton, UploadEditedImage);
  SetGadgetHandler(kImageEditCancelButton, [] {
    admin::FillImagesList(-2);
    core::CloseDialogWindow(kImageEditWindow);
  });

  layouts::SetFileDropHandler(kImageEditCanvas, LoadDroppedPicture);
  // Lists every kind, so the dropped picture shows whatever its kind. This also becomes the last
  // filter, which later refreshes then use.
  layouts::SetPictureDropAction(layouts::kDropImagesList, [](std::int32_t) { admin::FillImagesList(-1); });
  layouts::SetPictureDropAction(layouts::kDropSchoolLogo, admin::TakeChosenSchoolLogo);
}

}  // namespace mainwindow
