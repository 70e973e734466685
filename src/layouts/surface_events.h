#pragma once
// The events of the custom surface editor (window 32): the mouse on the
// preview adds, selects, moves and resizes objects by rewriting their lines
// in the art text editor, which is the only model of the surface; the kind
// buttons, Up, Down, Delete, the templates, Ok and Cancel.
//
// Window thread only.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mainwindow {

// The selected object (its line, from 1; 0 none), whether a drag runs, the
// grabbed edges (8 top, 4 bottom, 2 left, 1 right; 0 the whole object), where
// the last drag step ended and the last mouse position (canvas dots), and
// the canvas dots per layout unit.
inline std::int32_t SurfaceSelectedObject = 0;
inline bool SurfaceDragActive = false;
inline std::int32_t SurfaceGrabbedEdges = 0;
inline std::array<double, 2> SurfaceDragAnchor = {0, 0};
inline std::array<double, 2> SurfaceLastMouse = {0, 0};
inline double SurfaceCanvasScale = 1.0;

// The check of the height typed into the editor before Ok: empty when it is
// a whole number from 1 to 2970, else the message that refuses it.
std::string CheckSurfaceHeight(std::string_view typed);

// One mouse event of the preview canvas (CurrentEvent).
void HandleSurfaceCanvas();

// Installs the handlers of window 32's gadgets and its size handler.
void ConnectSurfaceEditor();

}  // namespace mainwindow
