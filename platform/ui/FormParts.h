#pragma once
// What the files of a form share; for the window layer alone.
#include "platform/ui/Form.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace plat {

// The form's window: passes resizing, closing, activation and hiding on.
class FormWindow : public QWidget {
public:
    FormWindow() : QWidget(nullptr, Qt::Window) {}
    Form* form = nullptr;
    bool Live() const { return form != nullptr && !form->m_destroying; } // its form is still there
    // The close box: a framed form takes the request (true), closing as Close
    // does unless kept from the user; a pop-up leaves it to the toolkit.
    bool TakeCloseRequest();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};

// Watches the keys of the form's widgets and runs its deferred steps.
class FormHost : public QObject {
public:
    explicit FormHost(Form* owner) : form(owner) {}
    Form* form;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Who has the keyboard: the one owner of that state.
class Keyboard {
public:
    // The framed form the keyboard belongs to (Form.h), or null.
    static Form* Owner() { return s_owner; }
    static void SetOwner(Form* form);
    static void Forget(const Form* form); // the form goes, and the keyboard with it
    // The window that had the keyboard went and none could take it (the one
    // beneath was disabled): the next form enabled takes it.
    static bool LeftOver() { return s_leftOver; }
    static void SetLeftOver(bool leftOver) { s_leftOver = leftOver; }
    // The window system's keyboard focus is in a window of the program, or
    // (while with nobody, or where it cannot be asked) one of the program's
    // windows is active or about to be, at the program's request.
    static bool ProgramActive();
    // The program may activate a window of its own accord: while it has the
    // activation, or as it starts (no framed form on the screen yet).
    static bool MayActivate();
    // Keys typed at the window reach nothing: its form is disabled, and no
    // window keeps it (the program is busy).
    static bool ReachNothingAt(const QWidget* window);
    static bool UsableAt(const QWidget* window); // a framed form's that is Usable
    static bool KeysWaitAt(const QWidget* window); // its keys wait (SetKeysWaitForNextWindow)
    // The forms on the screen, the newest shown last.
    static const std::vector<Form*>& Shown() { return s_shown; }
    static void NoteShown(Form* form);
    static void NoteHidden(const Form* form);

private:
    static Form* s_owner;
    static bool s_leftOver;
    static std::vector<Form*> s_shown;
};

struct KeptFocus {
    QPointer<QWidget> widget;
};

// The window beneath one of the program's, which the keyboard goes back to
// when it closes: its owner's form (at any depth; for a toolkit dialog the
// window it came up over), else the form it is transient for, else the
// running modal form, else the main form. With usableOnly, forms that cannot
// take the keyboard now are passed over; null when none is left.
Form* FormBeneath(const QWidget* window, bool usableOnly);

// The form whose window the widget lies on, while the program has it.
Form* LiveFormOf(const QWidget* widget);
// Raises the window (where the platform can) and activates it.
void BringToFront(QWidget* window);

// Installs, once, the watchers of every window's events: the pointer guard
// and the toolkit's dialogs (FormModality.cpp), the pop-ups (FormPopups.cpp)
// and the keys meant for a window still to come (FormKeys.cpp).
void WatchWindows();
void WatchPopups();
void WatchHeldKeys();
// The program shows a window that is to have the keyboard. The keys typed
// behind the command (or held key) that brings it up, and those arriving as a
// toolkit dialog comes up, reach it in order once it is active; keys typed
// before a question came up never do. A pop-up has the keys at once.
enum class ComingUp { Popup, Form, Dialog, Question };
void WindowComesUp(QWidget* window, ComingUp kind);

// The active pop-up gives up the keyboard and pointer grabs the toolkit takes
// for it (as it shows, and again as a menu over it closes).
void GiveUpPopupGrabs();

// The window's focus control; in a window that has not chosen one yet, the
// one its activation would give it (which gets it now); null when none.
QWidget* ChooseFocusControl(QWidget* window);
// A key or input method event that arrived at a window of the program, to
// another window's focus control (ChooseFocusControl), or that window itself.
void HandEventTo(QWidget* window, const QEvent& event);
std::unique_ptr<QEvent> CopyOfKey(const QEvent& event); // to send on

// Installs a watcher of all the program's events, once, for good.
template <typename Watcher>
void InstallWatcherOnce()
{
    [[maybe_unused]] static Watcher* const watcher = [] {
        auto* installed = new Watcher();
        installed->setParent(qApp);
        qApp->installEventFilter(installed);
        return installed;
    }();
}

// Runs the step as the scope it is declared in ends.
template <typename Step>
struct AtScopeEnd {
    Step step;
    ~AtScopeEnd() { step(); }
};
template <typename Step>
AtScopeEnd(Step) -> AtScopeEnd<Step>;

} // namespace plat
