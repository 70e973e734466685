#pragma once
// The events of the grid layout editor (window 33): the settings and colours
// redraw the preview, "Calc height", a new kind and a template measure the
// grid, a click on a cell finds it, Ok writes the section back.
//
// Window thread only.

namespace mainwindow {

// Installs the handlers of window 33's gadgets and its size handler.
void ConnectGridEditor();

}  // namespace mainwindow
