#pragma once
// Picture files dropped from outside the program: the one dispatch of file
// drops by the gadget they land on, and the upload of dropped pictures.
//
// The gadgets that take dropped pictures are listed once (PictureDropTargets)
// with their drop kind, the kind the uploaded images get and the right a
// drop needs. What a drop does once its images are on the server (refill the
// Images list, show the new picture in a box, give a student the portrait) is
// plugged in by the window that owns the gadget (SetPictureDropAction); a
// gadget whose drop kind has no action takes no drops. A gadget that uses the
// dropped files otherwise (the image editor's picture) plugs in its own
// handler (SetFileDropHandler).
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace layouts {

enum PictureDropKind : int {
  kDropStudentList = 0,  // the report editor area of the main window: the current student's portrait
  kDropImagesList = 1,   // the Images window's list
  kDropSignature = 2,    // the teacher window's signature box
  kDropPortrait = 3,     // the student window's portrait box
  kDropSchoolLogo = 4,   // the School Details window's logo box
  kDropFormPhoto = 5,    // the form window's photo box
};

// Who may drop on a target.
enum class DropRight { kAdministrator, kStudentEditor };

struct PictureDropTarget {
  int gadget;
  int dropKind;   // PictureDropKind
  int imageKind;  // imagetype_id of the uploaded images
  DropRight right;
};
std::span<const PictureDropTarget> PictureDropTargets();

// What a drop kind does with the image of the drop's first file (its id).
void SetPictureDropAction(int dropKind, std::function<void(std::int32_t imageId)> action);
// A gadget that takes dropped files for another use: the dropped paths.
void SetFileDropHandler(int gadget, std::function<void(const std::vector<std::string>& paths)> handler);

// The paths of a file drop's text (paths separated by line feeds), each
// trimmed of blanks, empty lines left out.
std::vector<std::string> DroppedPaths(std::string_view files);

// Files dropped on a gadget: the gadget's own handler, else the upload of a
// picture target with its action. A drop without the target's right, or on
// the report with no current student, is refused with a warning before
// anything is sent. False when the gadget takes no file drops.
bool DispatchFileDrop(int gadget, std::string_view files);

struct ImageDropResult {
  std::int32_t firstImageId = 0;  // image of the drop's first picture, uploaded or found identical; 0 none
  int uploaded = 0;
  int failed = 0;
};

// Encodes every picture file of the list and uploads it as an image of
// imageKind: a file whose name and picture the school already has is not
// sent again, one with a known name but another picture replaces that image,
// others are added. Each upload is checked; a failed one is reported once
// after the loop and its image is never the result. Past report periods and
// group writing refuse the drop with their warnings.
ImageDropResult HandleImageFileDrop(const std::string& username, const std::string& password,
                                    std::string_view files, int imageKind);

}  // namespace layouts
