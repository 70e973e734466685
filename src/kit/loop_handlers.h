#pragma once
// The main loop's handlers by id, and the event it is handling: the
// registry the main loop (mainwindow/main_loop.h) dispatches from, kept
// below the main window so that the windows of every room above the kit
// (the layout tools, the administration windows, the editor) plug their
// events in without including the main window. A menu id or gadget without
// a handler does nothing.
//
// Namespace mainwindow: the loop's own names, as the handlers use them.
//
// Window thread only.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/event.h"

namespace mainwindow {

// --- State of the event being handled ---------------------------------------
inline std::int32_t CurrentEventKind = 0;  // plat::EventKind of the last event; 0 on an idle pass
inline std::int32_t CurrentEventWindow = -1;
inline std::int32_t CurrentEventMenu = -1;
inline std::int32_t CurrentEventGadget = -1;
inline std::int32_t CurrentEventType = 0;  // plat::GadgetEventType
inline std::int32_t CurrentDropType = 0;   // plat::DropType
inline std::int32_t CurrentEventTimer = -1;
inline plat::Event CurrentEvent;  // the whole event (canvas position, modifiers, posted data)

// The window the Images window picks an image for (the main window while it
// only shows the images), disabled meanwhile; 0 while nobody uses it.
inline std::int32_t ImagesRequesterWindow = 0;

// --- Handlers ---------------------------------------------------------------
using LoopHandler = std::function<void()>;
// Sets the handler of menu ids first to last (replacing what was there).
void SetMenuHandler(int first, int last, LoopHandler handler);
inline void SetMenuHandler(int menu, LoopHandler handler) { SetMenuHandler(menu, menu, std::move(handler)); }
// The handler of one gadget's events.
void SetGadgetHandler(int gadget, LoopHandler handler);
// The handler of every gadget event no gadget handler claims (the report
// editor's canvases, created at run time).
void SetDefaultGadgetHandler(LoopHandler handler);
bool DefaultGadgetHandlerSet();
// Size handler of a window (replacing the built-in table's action).
void SetWindowSizeHandler(int window, LoopHandler handler);
// Forgets every handler set above.
void ClearLoopHandlers();

// --- For the loop's dispatch -------------------------------------------------
// The handler of a menu id, of a gadget (the default handler when the gadget
// has none of its own) and of a window's size; null when there is none.
const LoopHandler* MenuHandlerOf(int menu);
const LoopHandler* GadgetHandlerOf(int gadget);
const LoopHandler* WindowSizeHandlerOf(int window);

}  // namespace mainwindow
