#pragma once
// Message boxes: a text (line breaks start new lines), a caption, buttons and
// an icon, answered with the number of the button chosen.
#include "platform/base/UserMessage.h"

#include <string>

namespace plat {

class Control;

// Buttons, icons and answers: platform/base/UserMessage.h.

// Shows a modal message box over the owner's form (the active window when
// no owner is given) and returns the answer. Buttons or icons other than
// those listed are a programming fault (fatal).
int MessageBox(const std::string& text, const std::string& caption, unsigned flags, const Control* owner = nullptr);

// Withdraws the message box with this text while it is shown (the newest
// such box, when there are several): it goes away, and its MessageBox call
// returns the box's escape answer, IDOK for OK alone, IDNO for Yes and No,
// IDCANCEL where there is Cancel. For a question that events have overtaken
// while it waits for its answer. Returns false when no such box is shown.
bool WithdrawMessageBox(const std::string& text);

// Whether the newest message box shown takes the keys typed from now on: a
// box with OK alone at once, a question once it is on the screen (shown by
// the window system, in its frame under a window manager, and drawn).
bool MessageBoxTakesKeys();

} // namespace plat
