#pragma once
// The window layer's own Qt side: conversions between the layer's terms and
// Qt's, and the guard at every place where Qt calls into the programs' code.
// For the layer and for tests that need Qt; the programs' code never
// includes it.
#include "platform/base/Rect.h"
#include "platform/base/ShiftState.h"

#include <QRect>
#include <QString>
#include <Qt>

#include <exception>
#include <functional>
#include <string>
#include <utility>

class QDialog;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QObject;
class QPointF;
class QWidget;

namespace plat {

class Control;

// The control whose widget this is (or whose widget holds it), else null.
Control* ControlOfWidget(const QWidget* widget);
void BindWidget(QWidget* widget, Control* control);
// The top-level widget whose window of the window system the object is;
// null for any other object.
QWidget* WidgetOfWindow(const QObject* window);

// Virtual-key code of a Qt key; 0 for keys that have none.
int VirtualKeyOf(int qtKey);
// Qt key of a virtual-key code; 0 for codes that have none.
int QtKeyOf(int virtualKey);
ShiftState ShiftOf(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ModifiersOf(ShiftState shift);
// The character a key event types, or 0 (see Keys.h).
char32_t CharacterOf(const QKeyEvent& event);

// The shift state of a mouse event: modifier keys and the buttons held.
ShiftState MouseShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
// Calls the control's mouse handler for a mouse or wheel event (positions
// taken as the control's client coordinates); true when a wheel handler
// kept the turn for itself.
bool ReportMouseEvent(Control& control, QEvent* event);
// Calls OnEnter or OnExit for a focus event that moves the focus within the
// window.
void ReportFocusChange(Control& control, const QFocusEvent& event);
// The focus that the widget loses goes to a pop-up over its window (a
// pop-up editor or a menu): for the program the widget keeps it, as the
// pop-up hands it back when it closes. Asked as the focus leaves.
bool FocusGoesToPopup(const QWidget* widget);
// Remembers the desktop position of the latest mouse event (CursorPos).
void NoteCursorPos(const QPointF& global);

// The Qt shape of a Cursor (Control.h).
Qt::CursorShape ToQCursorShape(int cursor);

inline QString ToQString(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }
// Exclusive right and bottom edges on our side, Qt's own on the other.
inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline Rect FromQRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

// An exception that leaves a handler called from the toolkit's event loop
// cannot pass through the toolkit. It is shown to the user in an error box
// (caption: the application title), or, while a test script answers the
// dialogs, kept for the test to see (TestHooks.h).
void ReportHandlerException(std::exception_ptr error);
template <typename Fn>
void GuardHandler(Fn&& fn)
{
    try {
        std::forward<Fn>(fn)();
    } catch (...) {
        ReportHandlerException(std::current_exception());
    }
}
// Rethrows an exception kept by ReportHandlerException (tests).
void RethrowKeptException();

// The frame margins (left, top, right, bottom) a test has the forms report
// in place of the window system's (TestHooks.h), else null.
const Rect* FrameMarginsOverride();

class Form;
// Whether Application::Quit was called during the current run.
bool QuitRequested();
// The main form was closed or destroyed: the message loop ends.
void MainFormGone(const Form* form);
// The main form of the running message loop, or null.
Form* RunningMainForm();

// Runs a command (a menu item chosen, a shortcut typed) once the program is
// back in its message loop, after those given before it. The keys typed
// behind it wait for it, and reach whatever it brings up (a dialog, once
// that is active) in the order they were typed, or the window they were
// typed at when it brings up nothing.
void RunCommandLater(std::function<void()> command);

// Runs one of the toolkit's dialogs (a message box, a file or printer
// dialog) as the program's modal forms run, and returns its result once it
// is done. The window system is told nothing of the modality, so that the
// keys typed at a window of the program as the dialog comes up are not
// dropped: they wait until the dialog is active and then reach it, in the
// order they were typed (RunCommandLater). Every form of the program is
// kept from the user while the dialog runs (Form.h): a key that arrives at
// one is the dialog's, and a press on one brings the dialog back. A question
// (IsQuestion; also one the toolkit brings up itself, over a dialog of its
// own) takes none of the keys typed before it came up.
int RunDialog(QDialog& dialog);
// A message box of more than one button: it asks something.
bool IsQuestion(const QDialog& dialog);
// The toolkit dialog that runs (the newest on the screen), or null.
QDialog* RunningDialog();
// The window of the modal form or toolkit dialog that runs (the newest), or
// null.
QWidget* RunningModalWindow();

} // namespace plat
