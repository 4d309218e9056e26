#pragma once
// Drivers of the window layer for tests: key strokes and mouse events sent
// through the real event path, keys queued as a fast typist types them, a
// window activated from outside, and controls rendered to PNG files.
//
// They stay in the tests: the programs never call them. They keep the
// layer's namespace, beside the seams the layer itself reads
// (platform/ui/TestHooks.h: scripted dialogs, work area, window frames).
#include "platform/base/ShiftState.h"
#include "platform/ui/Control.h"

#include <functional>
#include <string>

namespace plat {

class Form;

// Sends a key stroke (key-down, characters, key-up) to the control of the
// form that has the focus (the form itself when none has), the way the
// window system delivers it: while a pop-up is shown, to the pop-up's. Letters type in lower case unless ssShift is
// held; Ctrl with a letter types its control code. An exception that a
// handler raised comes out of these calls.
void SendKey(Form& form, int virtualKey, ShiftState shift = {});
// Types each character of a UTF-8 text ("\r" is Enter, "\x1b" Esc).
void TypeText(Form& form, const std::string& text);
// Keys typed faster than the program takes them: the strokes of the text
// (as TypeText types them) are queued on the form's window all at once.
// Once the program next processes messages they arrive in order, each at
// the control of that window that has the focus when it arrives.
void QueueText(Form& form, const std::string& text);
// One key stroke queued likewise, as SendKey sends it.
void QueueKey(Form& form, int virtualKey, ShiftState shift = {});
// The window system makes the form the active window on its own, as a
// window manager may while it settles the focus of a new window: the
// program did not ask for it. Keys queued before arrive first; the form is
// active when the call returns, unless it went meanwhile (a pop-up that
// closed).
void ActivateFromOutside(Form& form);

// Processes the program's events until the condition holds or the time-out
// passes, and returns the condition: for what the window system does in its
// own time (a window manager activating a window). On the offscreen
// platform that is at once; the time-out only keeps a fault from hanging the
// run. An exception that a handler raised comes out of the call.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 20000);
// Processes the program's events until everything posted to it before the
// call has been taken: the keys queued, and the steps that handlers put off
// until the message loop (a command, a form to free). A test that checks
// that a key or a press did nothing waits for this first: what it was to
// do, it has done by then. False only when the time-out passed.
bool WaitForPosted(int timeoutMs = 20000);
// Processes the program's events until the given time has passed, and
// waits for nothing else: only for a check that something does not happen,
// once the program's own steps a moment later (the window layer's second
// try at an activation) have had their chance. False only when the program
// stalled long past the time.
bool LetTimePass(int ms);

// Mouse events on a control at client coordinates, delivered as the window
// system delivers them (a grid's go to its cell area). The buttons held
// during a move are those pressed and not yet released through these
// calls; a double click is the second press of a pair (send Down, Up,
// DoubleClick, Up). A press outside a pop-up that is shown reaches the
// window it was made on, as the window system delivers it. An exception that
// a handler raised comes out of these calls.
enum class MouseAction { Down, Move, Up, DoubleClick };
void SendMouse(Control& control, MouseAction action, int x, int y, MouseButton button = mbLeft, ShiftState shift = {});
// A press and release at one point.
void ClickAt(Control& control, int x, int y, MouseButton button = mbLeft, ShiftState shift = {});
// A turn of the wheel by `notches` (positive away from the user).
void SendWheel(Control& control, int notches, int x, int y, ShiftState shift = {});
// The keyboard's menu key pressed over a control.
void SendMenuKey(Control& control);

// Renders a control (a form: its whole window, menu bar included) as it
// looks now and saves it as a PNG file; false when the file could not be
// written.
bool SavePng(const Control& control, const std::string& path);

} // namespace plat
