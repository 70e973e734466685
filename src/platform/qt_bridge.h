#pragma once
// Internal to the platform layer: how its parts reach each other's Qt objects.
// Never included outside src/platform/.

class QImage;
class QFont;

namespace plat::detail {

// Image objects: the QImage behind an image number, or nullptr when there is none.
QImage* ImageObject(int image);

// Fonts: the QFont loaded into a font slot; the default gadget font for an empty slot.
QFont FontForSlot(int slot);

// Canvas gadgets: the backing image a canvas shows, or nullptr when the gadget
// is not a canvas. Drawing goes into this image; CanvasChanged repaints the
// widget from it once a drawing ends.
QImage* CanvasBackingImage(int gadget);
void CanvasChanged(int gadget);
// A canvas's pixels were changed other than by a drawing (its size), or the
// canvas is gone (CanvasPaintNumber).
void CanvasPixelsChanged(int gadget, bool gone);
// Whether a drawing is open on a canvas gadget.
bool CanvasDrawingOpen(int gadget);

}  // namespace plat::detail
