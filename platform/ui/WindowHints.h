#pragma once
// What the window layer tells the window manager about a top-level window
// beyond Qt's own hints, and what it keeps up against a manager that does
// not listen. The layer's Qt side only.
class QWidget;

#include <cstdint>
#include <functional>

namespace plat {

// The functions a window offers the user through its window manager.
struct WindowFunctions {
    bool close = false;    // a close button and the system menu
    bool resize = false;   // a border the user may drag
    bool minimize = false; // a minimise button
    bool maximize = false; // a maximise button
};

// Sets the window manager hints (the Motif hints most X11 window managers
// honour, with an explicit list of functions) of a window that has been
// created and not yet shown. Qt leaves every function to the manager's
// choice when a window has no close, minimise or maximise button; this
// names them, so that a window without buttons cannot be minimised or
// maximised either. Nothing on other window systems.
void SetWindowFunctions(QWidget* window, const WindowFunctions& functions);

// Keeps a window that offers no minimise button from being minimised on its
// own by a window manager that offers it anyway (restored at once, so that
// it never vanishes while it is waited for). It goes into the minimised
// state along with the window it belongs to, and comes back with it.
// Installed on the window; lives with it.
void KeepFromMinimising(QWidget* window);

// Whether the window, shown next, is to be activated by the window manager
// (as the toolkit asks by default) or left to the user (the program shows
// it of its own accord while the user works in another program). Set before
// the window is shown.
void ActivateWhenShown(QWidget* window, bool activate);

// Sends the requests the program has made of the window system so far now,
// rather than when it next waits for events. Nothing on other window
// systems.
void SendRequestsNow();

// Watches the window system's events for the whole program from now on
// (nothing on other window systems):
// - the program takes no notice of the focus changes that a grab of the
//   keyboard makes (the toolkit's for a pop-up or menu, a window manager's
//   while the user works with it): they do not change the window the user
//   works in, and taking them for activations would deactivate the
//   program's windows for a moment. When the window system tells that a
//   window of the program took the keyboard, grabTaken runs (once the
//   program is back in its message loop);
// - a key sent to a window of the program that is gone (a menu's that
//   had the keyboard as it closed) reaches the window that has the keyboard;
// - the time of the user's last key or button is kept for
//   FocusWindowDirectly.
void WatchWindowSystem(void (*grabTaken)());

// Gives the window the keyboard focus of the window system directly, where a
// window manager passed over the program's request to activate it (one that
// took an older request of the program's as the newer, say). The request
// carries the time of the user's last key or button, so that the server
// refuses it when the user has chosen another window since; refused while
// the focus is in another window of the program (it came there after that
// input), it carries the server's time. With `going`, the window about to
// go leaves the screen in the same step, nobody else served meanwhile: a
// focus that a window manager gives it late (on the request it made as it
// came up) cannot then take the keys typed as it goes. Nothing on other
// window systems.
void FocusWindowDirectly(QWidget* window, QWidget* going = nullptr);

// Runs the step once the window is on the screen: the window system shows
// it (under a window manager, in its frame) and the program has drawn it
// since. Asked before the window is shown. False where that cannot be told
// (the step never runs).
bool WhenOnTheScreen(QWidget* window, std::function<void()> step);

// Asks the window system for a mark of its own time, which comes back in
// order with the user's input: a key stamped before the mark was typed before
// the request. `reached` is told the time once the mark has come (should the
// window go first, never). False where the window system keeps no time.
bool MarkServerTime(QWidget* window, std::function<void(std::uint32_t)> reached);

// Where the window system's keyboard focus is: in a window of the program,
// with nobody (no window, the desktop, or the window manager itself), in a
// window of another program, or unknown (a window system that cannot be
// asked).
enum class KeyboardFocus { Program, Nobody, OtherProgram, Unknown };
KeyboardFocus WhereTheKeyboardIs();

} // namespace plat
