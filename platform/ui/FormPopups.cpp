// Pop-ups (forms without border) among the other windows (Form.h).
#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/WindowHints.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace plat {

namespace {

// The pop-up form the toolkit routes input to, unless a menu lies over it.
Form* ActivePopupForm()
{
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) return nullptr;
    Form* form = LiveFormOf(popup);
    return form != nullptr && form->Widget() == popup ? form : nullptr;
}
} // namespace

void GiveUpPopupGrabs()
{
    // The toolkit's own routing brings the pop-ups their keys: a press on
    // another program reaches it, and the window manager keeps its keys.
    Form* popup = ActivePopupForm();
    QWindow* handle = popup != nullptr ? popup->Widget()->windowHandle() : nullptr;
    if (handle == nullptr) return;
    handle->setKeyboardGrabEnabled(false);
    handle->setMouseGrabEnabled(false);
    // At once: another program may want either before the program next waits.
    SendRequestsNow();
}

// A press on another window of the program closes the pop-ups (committing
// what they hold) before it goes on; whenever the toolkit takes the grabs
// for one, they are given up. (The toolkit closes them as the program loses
// activation.)
class PopupWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && watched->isWindowType()) {
            // The pop-up would take the press and drop it as it closes.
            const auto* window = static_cast<QWindow*>(watched);
            if (window->type() != Qt::Popup && ActivePopupForm() != nullptr) GuardHandler([] { Form::DismissPopups(); });
            return false;
        }
        // The toolkit takes the grabs for a pop-up as it shows it (moving the
        // focus to it right after) and as a menu over it closes (hiding the
        // menu; the menu's window goes): given up at once, since a window
        // manager that cannot take the keyboard moves no window.
        const bool popupFocus = (type == QEvent::FocusIn || type == QEvent::FocusOut) &&
                                static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
        const auto* widget = type == QEvent::Hide || type == QEvent::WinIdChange ? qobject_cast<QWidget*>(watched) : nullptr;
        if (popupFocus || (widget != nullptr && widget->windowType() == Qt::Popup && widget->isWindow())) GiveUpPopupGrabs();
        return false;
    }
};

void WatchPopups() { InstallWatcherOnce<PopupWatcher>(); }

void Form::DismissPopups()
{
    while (QWidget* top = QApplication::activePopupWidget()) {
        if (LiveFormOf(top) != nullptr) break;
        top->close();
        if (QApplication::activePopupWidget() == top) top->hide();
    }
    std::vector<QPointer<QWidget>> popups;
    for (Form* f : Keyboard::Shown())
        if (f->IsPopup() && !f->m_destroying) popups.emplace_back(f->m_window);
    for (auto it = popups.rbegin(); it != popups.rend(); ++it)
        if (Form* popup = LiveFormOf(*it)) popup->Dismiss();
}

void Form::Dismiss()
{
    if (!IsPopup() || !m_window->isVisible()) return;
    std::shared_ptr<bool> alive = m_alive;
    ReportDeactivation();
    if (*alive) HideWindow();
}

void Form::DismissPopupsOver()
{
    for (Form* f : Keyboard::Shown())
        if (f->IsPopup() && !f->m_destroying && FormBeneath(f->m_window, false) == this) {
            DismissPopups();
            return;
        }
}

} // namespace plat
