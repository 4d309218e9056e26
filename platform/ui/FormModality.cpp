// The windows that keep the user from others (a modal form, a dialog that
// disabled its owner), and the toolkit's own dialogs (Form.h).
#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/WindowHints.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

namespace plat {

Form* Form::BlockingModal() const
{
    Form* modal = RunningModal();
    return modal == nullptr || LiesOver(modal) ? nullptr : modal;
}

Form* Form::Keeper() const
{
    if (Form* modal = BlockingModal()) return modal;
    if (m_window->isEnabled() || !m_window->isVisible() || m_destroying) return nullptr;
    // A disabled form is kept by the window that disabled it: the one the
    // keyboard went to, else the newest on the screen.
    auto keeps = [this](Form* f) { return f != nullptr && f != this && !f->IsPopup() && f->Usable(); };
    if (keeps(Keyboard::Owner())) return Keyboard::Owner();
    const std::vector<Form*>& shown = Keyboard::Shown();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (keeps(*it)) return *it;
    return nullptr;
}

bool Form::LiesOver(const Form* other) const
{
    for (const Form* f = this; f != nullptr; f = f->OwnerForm())
        if (f == other) return true;
    return false;
}

void Form::SetFocus()
{
    BringBack();
    RestoreFocusControl();
}

void Form::BringBack()
{
    if (!m_window->isVisible()) return;
    if (IsPopup()) {
        m_window->raise();
        return;
    }
    // This window is chosen: the pop-ups close.
    std::shared_ptr<bool> alive = m_alive;
    DismissPopups();
    if (!*alive) return;
    TakeKeyboard();
    BringToFront(m_window);
}

// Sees every mouse event in the program before the widget under it: a form
// that another window keeps from the user takes none, and a press on it
// brings that window back; where a button goes down the keyboard goes.
class PointerGuard : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        const bool pointer = press || type == QEvent::MouseButtonRelease || type == QEvent::Wheel ||
                             type == QEvent::ContextMenu;
        if (!pointer) return false;
        Form* form = LiveFormOf(qobject_cast<QWidget*>(watched));
        if (form == nullptr) return false;
        if (Form* keeper = form->Keeper()) {
            if (press) GuardHandler([keeper] { keeper->BringBack(); });
            return true;
        }
        if (press && form->m_window->isEnabled()) GuardHandler([form] { form->ClickedIn(); });
        return false;
    }
};

// Sees the toolkit's own dialogs (message boxes, file and printer dialogs)
// come and go: a dialog is activated as it comes up, as the program's own
// windows are, also where no window manager does it; when it closes with
// the activation, the window beneath it is activated again.
class DialogWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate &&
            type != QEvent::WindowDeactivate)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow()) return false;
        switch (type) {
        case QEvent::Show: dialog->activateWindow(); break;
        case QEvent::WindowActivate: m_active = dialog; break;
        case QEvent::WindowDeactivate:
            // The user went elsewhere while it stood (the platform may take
            // the activation from a window as it hides it, which is no
            // such step).
            if (!dialog->isHidden() && m_active == dialog) m_active = nullptr;
            break;
        default: {
            // Hidden with the activation (not after the user went to
            // another window or program): the window beneath takes it.
            const bool hadActivation = dialog->isActiveWindow() || m_active == dialog;
            if (m_active == dialog) m_active = nullptr;
            if (!hadActivation) break;
            if (Form* beneath = FormBeneath(dialog, true))
                GuardHandler([beneath] { beneath->BringBack(); });
            else
                Keyboard::SetLeftOver(true); // the window beneath is disabled: it takes it once enabled
            break;
        }
        }
        return false;
    }

private:
    // The dialog that has the activation, as far as the watcher knows.
    QPointer<QDialog> m_active;
};

void WatchWindows()
{
    WatchPopups();
    IgnoreFocusChangesOfGrabs();
    static bool watching = [] {
        for (QObject* watcher : {static_cast<QObject*>(new PointerGuard()), static_cast<QObject*>(new DialogWatcher())}) {
            watcher->setParent(qApp); // goes with the application
            qApp->installEventFilter(watcher);
        }
        return true;
    }();
    (void)watching;
}

} // namespace plat
