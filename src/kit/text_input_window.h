#pragma once
// The text input window (window 66): edits a text of several lines for the
// custom surface editor (window 32), in a loop of its own.
//
// Window thread only.

#include <string>
#include <string_view>

namespace core {

// Edits text, whose line breaks are written as "|", under the banner caption
// and icon value given. Ok gives the edited text with every line break
// turned into "|" again; Cancel and closing the window give the text as it
// was passed. Closing the main window ends the input the same way and leaves
// the main window open. Timer events taken meanwhile go to the main window's
// timer handler.
std::string AskForTextInput(std::string_view text, std::string_view caption, int icon);

}  // namespace core
