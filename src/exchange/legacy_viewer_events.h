#pragma once
// The events of the legacy past-reports viewer (window 55): its choosers,
// Search, Browse, Copy and the column count, and the canvas's selection,
// wheel and right-click "Copy".
//
// Window thread only.

namespace exchange {

// Sets the handlers of the viewer's gadgets and of its pop-up menu's Copy.
void ConnectLegacyViewer();

}  // namespace exchange
