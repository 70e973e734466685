/*
 * Makes buttons whose faces are pictures of an icon and a caption. CreateImageButton normally
 * draws the faces before it makes the gadget. Between StartButtonFacesBeside and
 * FinishButtonFacesBeside it makes the gadget with empty faces and queues jobs instead, which a
 * second thread draws into images of their own. FinishButtonFacesBeside helps with the rest of the
 * queue, waits for the thread and copies the pictures onto the faces. g_buttonFaces ties the two
 * ways together: it tells which images a button shows now.
 */
#include "kit/image_button.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ids.h"
#include "core/program_values.h"
#include "core/terminology.h"
#include "core/text_util.h"
#include "core/unicode_text.h"
#include "kit/icon_images.h"
#include "kit/scoped_image.h"
#include "platform/beside_thread.h"
#include "platform/colour.h"
#include "platform/draw.h"
#include "platform/gadget.h"
#include "platform/image.h"

namespace core {

namespace {

struct CaptionIcon {
  std::string_view caption;
  int image;
};

// Captions stand in lower case because IconForCaption lowers its argument before comparing. The
// whole caption must match: "Save" finds an icon, "Save all" does not.
constexpr std::array kCaptionIcons{
    CaptionIcon{"ok", ids::kImageOk},          CaptionIcon{"yes", ids::kImageOk},
    CaptionIcon{"continue", ids::kImageOk},    CaptionIcon{"next", ids::kImageOk},
    CaptionIcon{"back", ids::kImageLeft},      CaptionIcon{"save", ids::kImageSave},
    CaptionIcon{"cancel", ids::kImageCancel},  CaptionIcon{"no", ids::kImageCancel},
    CaptionIcon{"abort", ids::kImageCancel},   CaptionIcon{"skip", ids::kImageCancel},
    CaptionIcon{"help", ids::kImageHelp},      CaptionIcon{"refresh", ids::kImageRefresh},
    CaptionIcon{"retry", ids::kImageRefresh},  CaptionIcon{"add", ids::kImagePlus},
    CaptionIcon{"clone", ids::kImageClone},    CaptionIcon{"delete", ids::kImageRemove},
    CaptionIcon{"edit", ids::kImageEdit},      CaptionIcon{"up", ids::kImageUp},
    CaptionIcon{"down", ids::kImageDown},      CaptionIcon{"font", ids::kImageFont},
    CaptionIcon{"colour", ids::kImageColour},  CaptionIcon{"wizard", ids::kImageWizard},
    CaptionIcon{"search", ids::kImageSearchFiles}, CaptionIcon{"browse", ids::kImageBrowse},
    CaptionIcon{"options", ids::kImageOptions},  CaptionIcon{"import", ids::kImageImport},
    CaptionIcon{"export", ids::kImageExport},  CaptionIcon{"tidy", ids::kImageTidy},
};

// Stands between a title and the smaller lines below it; it is turned into a line break before
// drawing.
constexpr char kTitleSeparator = '\x1b';
constexpr int kMaxIconSide = 54;
constexpr int kActiveTextAlpha = 150;
constexpr int kInactiveTextAlpha = 130;
constexpr int kInactiveIconOpacity = 180;
constexpr int kPressedCaptionColour = 160;  // dark red: red 160, green 0, blue 0

// The face images of each image button, freed when the button is made again.
std::map<int, std::pair<int, int>> g_buttonFaces;

// Images that the new pair uses again are not freed. The call comes after the new gadget is made,
// so a failed attempt leaves the recorded pair alone.
void KeepFaces(int gadget, int face, int pressed) {
  if (auto it = g_buttonFaces.find(gadget); it != g_buttonFaces.end()) {
    for (int image : {it->second.first, it->second.second})
      if (image != plat::kNoImage && image != face && image != pressed) plat::FreeImage(image);
  }
  g_buttonFaces[gadget] = {face, pressed};
}

// Gives at least one line, even for empty text, and a break at the end gives a last empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cr = text.find('\r', start);
    lines.emplace_back(text.substr(start, cr == std::string_view::npos ? std::string_view::npos : cr - start));
    if (cr == std::string_view::npos) return lines;
    start = cr + 1;
  }
}

// One face of a button whose faces are drawn beside (FacesBeside): drawn
// into an image of its own, copied onto the face the button shows at the end.
struct FaceJob {
  int gadget = -1;
  int face = plat::kNoImage;  // the image the button shows
  int width = 0;
  int height = 0;
  // A copy of its own, since the thread may draw after the caller's text is gone.
  std::string caption;
  int icon = 0;
  int captionColour = 0;
  bool active = true;
  bool large = false;
  int drawn = plat::kNoImage;
};

// The faces of the buttons made between StartButtonFacesBeside and
// FinishButtonFacesBeside, drawn in turn on a thread of their own.
struct FacesBeside {
  // Guards jobs, next and closed while the thread runs. The thread does not touch open, which is
  // used without the lock.
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<FaceJob> jobs;
  std::size_t next = 0;
  bool closed = false;
  bool open = false;
  plat::BesideThread thread;  // last: waited for before the rest goes

  FacesBeside() = default;
  FacesBeside(const FacesBeside&) = delete;
  FacesBeside& operator=(const FacesBeside&) = delete;
  ~FacesBeside() { Close(); }

  void Close() {
    {
      std::lock_guard lock(mutex);
      closed = true;
    }
    wake.notify_all();
  }

  // Draws the next face asked for, waiting for one until closed when `wait`;
  // false when none is left.
  bool DrawNextFace(bool wait) {
    FaceJob job;
    std::size_t index = 0;
    {
      std::unique_lock lock(mutex);
      // Closing does not drop work: once closed is set the wait ends at once, but faces still
      // queued are handed out until next reaches the end.
      if (wait) wake.wait(lock, [&] { return next < jobs.size() || closed; });
      if (next >= jobs.size()) return false;
      // Taking the index under the lock gives each face to one drawer only. The job is copied
      // because a push_back during the drawing may move the vector, which is also why the result
      // is stored by index.
      index = next++;
      job = jobs[index];
    }
    const int drawn = plat::CreateImage(plat::kNewImage, job.width, job.height, 32, plat::kTransparent);
    if (drawn != plat::kNoImage)
      DrawButtonCaptionImage(drawn, job.caption, job.icon, job.captionColour, job.active, job.large);
    std::lock_guard lock(mutex);
    jobs[index].drawn = drawn;
    return true;
  }
};
FacesBeside g_facesBeside;

void DrawFaceBeside(FaceJob job) {
  {
    std::lock_guard lock(g_facesBeside.mutex);
    g_facesBeside.jobs.push_back(std::move(job));
  }
  g_facesBeside.wake.notify_one();
}

}  // namespace

void StartButtonFacesBeside() {
  // Ends an earlier round first, so no thread is running when the shared fields are reset without
  // the lock.
  FinishButtonFacesBeside();
  g_facesBeside.jobs.clear();
  g_facesBeside.next = 0;
  g_facesBeside.closed = false;
  try {
    g_facesBeside.thread = plat::BesideThread([] {
      while (g_facesBeside.DrawNextFace(true)) {
      }
    });
    g_facesBeside.open = true;
  } catch (const std::system_error&) {
    // No thread: the faces are drawn as the buttons are made.
  }
}

void FinishButtonFacesBeside() {
  if (!g_facesBeside.open) return;
  g_facesBeside.open = false;
  g_facesBeside.Close();
  // The faces not begun yet are drawn here, beside the thread's last.
  while (g_facesBeside.DrawNextFace(false)) {
  }
  // From here on no other thread uses the jobs, so they are read below without the lock.
  g_facesBeside.thread = plat::BesideThread();  // waits for the thread's last face
  std::vector<int> buttons;
  for (const FaceJob& job : g_facesBeside.jobs) {
    if (job.drawn == plat::kNoImage) continue;
    // The button still shows this face: it takes the picture.
    const auto it = g_buttonFaces.find(job.gadget);
    if (it != g_buttonFaces.end() && (it->second.first == job.face || it->second.second == job.face)) {
      // The pixels go into the image the button already holds, so the numbers in g_buttonFaces
      // stay valid. If the button was made again meanwhile, its pair no longer names this face and
      // the picture is only freed.
      plat::CopyImage(job.drawn, job.face);
      // The two faces of a toggle button are queued one after the other, so comparing with the
      // last entry is enough to list the button once.
      if (buttons.empty() || buttons.back() != job.gadget) buttons.push_back(job.gadget);
    }
    plat::FreeImage(job.drawn);
  }
  g_facesBeside.jobs.clear();
  // Done after all the copying, so a button with two faces is set once, when both are filled.
  for (int button : buttons) plat::SetGadgetImage(button, g_buttonFaces[button].first);
}

int IconForCaption(std::string_view caption) {
  const std::string lower = ToLowerText(caption);
  for (const CaptionIcon& c : kCaptionIcons)
    if (lower == c.caption) return c.image;
  return 0;
}

void DrawButtonCaptionImage(int image, std::string_view caption, int icon, int captionColour, bool active,
                            bool large) {
  // Made before drawing starts on the button's image, because putting on an overlay starts and
  // stops a drawing of its own.
  ScopedImage picture(icon != 0 ? CopyIconWithOverlay(icon, true) : plat::kNoImage);
  if (!plat::StartDrawing(plat::ImageOutput(image))) return;
  const int w = plat::OutputWidth();
  const int h = plat::OutputHeight();
  if (UnsupportedSystem != 0) {
    plat::SetDrawMode(plat::kDrawDefault);
    plat::Box(0, 0, w, h, plat::RGB(0xE0, 0xE0, 0xE0));
  }
  plat::SetDrawMode(plat::kDrawAlphaBlend | plat::kDrawTransparent);

  int x0 = 4;
  if (!caption.empty()) {
    std::string text(caption);
    plat::DrawingFont(large ? ids::kFontButtonLarge : ids::kFontButtonCaption);
    // Counts line breaks, so the text has n + 1 lines. The separator is not counted until it is
    // turned into a break below.
    int n = static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    const int lh = plat::TextHeight("|");
    int total = lh * (n + 1);
    const bool titled = text.find(kTitleSeparator) != std::string::npos;
    if (titled) {
      // The subline font is chosen only to measure it, then the caption font is set again for the
      // title. With heights 20 and 14, a title over two sublines takes 20 + 14 x 2 = 48.
      plat::DrawingFont(ids::kFontButtonSubline);
      const int lh2 = plat::TextHeight("|");
      plat::DrawingFont(large ? ids::kFontButtonLarge : ids::kFontButtonCaption);
      total = lh + lh2 * (n + 1);
      text = ReplaceAll(text, std::string(1, kTitleSeparator), "\r");
      ++n;
    }
    // A single small line is centred together with its icon, which takes a square of side h. For w
    // = 120, h = 30 and a text 50 wide, x0 is (120 - 80) / 2 = 20 and the text starts at 20 + 30 -
    // 4 = 46. Larger or longer captions beside an icon keep the left margin of 4.
    if (!picture) x0 = 0;
    else if (n == 0 && !large) x0 = (w - (plat::TextWidth(text) + h)) / 2;

    const bool centred = !picture;
    const int textX = x0 + h - 4 + (large ? 8 : 0);
    const plat::Colour colour =
        plat::WithAlpha(static_cast<plat::Colour>(captionColour), active ? kActiveTextAlpha : kInactiveTextAlpha);
    int y = (h - total) / 2 + 1;
    for (const std::string& line : SplitLines(text)) {
      // Measured before the font changes, so y moves on by the height of the line just drawn. The
      // title is the first line, and the change to the subline font after it holds for the rest.
      const int lineHeight = plat::TextHeight("|");
      const int x = centred ? static_cast<int>(std::lround((w - plat::TextWidth(line)) / 2.0)) : textX;
      plat::DrawText(x, y, line, colour);
      if (titled) plat::DrawingFont(ids::kFontButtonSubline);
      y += lineHeight;
    }
  }

  if (picture && h > 8) {
    // Leaves 4 pixels above and below until the limit is reached: h = 30 gives a side of 22, h =
    // 80 gives 54. The test for h > 8 keeps the side above 0.
    const int s = std::min(h - 8, kMaxIconSide);
    // The icon is dimmed only beside a caption; an icon standing alone stays at full strength even
    // when inactive.
    const int opacity = (active || caption.empty()) ? 255 : kInactiveIconOpacity;
    plat::DrawImage(picture.get(), x0 + (h - s) / 2 - 4, (h - s) / 2, s, s, opacity);
  }
  plat::StopDrawing();
}

int CreateImageButton(int gadget, int x, int y, int width, int height, std::string_view caption, int flags,
                      int icon, int captionColour, int pressedIcon, std::string_view pressedCaption, bool large) {
  // Looked up from the caption as passed in, before the school's terminology can change the word.
  // The pressed face takes over this icon and the shown caption unless it has its own.
  if (icon == 0) icon = IconForCaption(caption);
  const std::string shown = ApplyTerminology(caption);
  if (pressedIcon == 0) pressedIcon = icon;
  const std::string pressedShown = pressedCaption.empty() ? shown : ApplyTerminology(pressedCaption);
  const bool toggle = (flags & plat::GadgetFlag::kToggle) != 0;
  const unsigned buttonFlags = toggle ? plat::GadgetFlag::kToggle : 0u;

  const int face = plat::CreateImage(plat::kNewImage, width, height, 32, plat::kTransparent);
  // Without a face image the button still appears, as a plain one with its text.
  if (face == plat::kNoImage) return plat::ButtonGadget(gadget, x, y, width, height, shown, buttonFlags);

  const bool beside = g_facesBeside.open;
  const int pressedColour = plat::RgbColour(kPressedCaptionColour, 0, 0);
  int pressed = plat::kNoImage;
  // The normal face of a toggle button is drawn as inactive, so it looks fainter than the pressed
  // face, which is active and dark red.
  if (!beside) DrawButtonCaptionImage(face, shown, icon, captionColour, !toggle, large);
  if (toggle) {
    pressed = plat::CreateImage(plat::kNewImage, width, height, 32, plat::kTransparent);
    if (pressed != plat::kNoImage && !beside)
      DrawButtonCaptionImage(pressed, pressedShown, pressedIcon, pressedColour, true, large);
  }
  const int number = plat::ButtonImageGadget(gadget, x, y, width, height, face, buttonFlags, pressed);
  // No gadget took the images, so they are freed here.
  if (number < 0) {
    plat::FreeImage(face);
    if (pressed != plat::kNoImage) plat::FreeImage(pressed);
    return number;
  }
  KeepFaces(number, face, pressed);
  if (beside) {
    // Queued only now because a job needs the number of the finished gadget. Until
    // FinishButtonFacesBeside runs, the button shows the empty transparent face.
    DrawFaceBeside({number, face, width, height, shown, icon, captionColour, !toggle, large});
    if (pressed != plat::kNoImage)
      DrawFaceBeside({number, pressed, width, height, pressedShown, pressedIcon, pressedColour, true, large});
  }
  return number;
}

}  // namespace core
