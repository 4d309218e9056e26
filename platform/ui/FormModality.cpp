// The windows that keep the user from others (a modal form, a dialog that
// disabled its owner), and the toolkit's own dialogs (Form.h).
#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/WindowHints.h"

#include "platform/base/Fatal.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace plat {

namespace {
// The modal forms that run, the newest last.
std::vector<Form*> g_modalForms;
// The toolkit's dialogs that run (RunDialog), the newest last, each with the
// message loop that waits for it and ends as it hides (DialogWatcher).
struct RunningToolkitDialog {
    QPointer<QDialog> dialog;
    QEventLoop* loop;
};
std::vector<RunningToolkitDialog> g_dialogs;
} // namespace

// ---- modal forms ----

void Form::SetModalResult(int result)
{
    m_modalResult = result;
    if (m_modal && result != mrNone && m_loop != nullptr) m_loop->exit();
}

void Form::EndModal()
{
    m_modal = false;
    m_loop = nullptr;
    LeaveModalList();
    HideWindow();
}

Form* Form::RunningModal()
{
    // A modal form whose result is set is ending: it keeps no one from the
    // other windows any more.
    for (auto it = g_modalForms.rbegin(); it != g_modalForms.rend(); ++it)
        if ((*it)->m_modalResult == mrNone) return *it;
    return nullptr;
}

int Form::ShowModal()
{
    if (Visible() || m_modal) Fatal("Cannot make a visible window modal");
    std::shared_ptr<bool> alive = m_alive;
    m_modalResult = mrNone;
    m_modal = true;
    // The window system is told nothing of the modality: a window it knew
    // to be blocked would drop the keys typed at it while this form is not
    // yet active, which the form itself hands on (see Form.h).
    g_modalForms.push_back(this);
    AtScopeEnd cleanup{[this, alive] {
        if (*alive && m_modal) EndModal();
    }};

    Show();
    if (ScopedDialogScript* script = ScopedDialogScript::Current()) {
        std::function<void(Form&)> driver = script->TakeDriver(m_caption);
        driver(*this);
        if (!*alive) return mrCancel;
        if (m_modalResult != mrNone && !CloseQuery()) m_modalResult = mrNone;
        if (!*alive) return mrCancel;
        if (m_modalResult == mrNone)
            throw UnscriptedDialog("the modal form \"" + m_caption + "\" is still open after its driver");
    } else {
        QEventLoop loop;
        for (;;) {
            m_loop = &loop;
            if (m_modalResult == mrNone && !QuitRequested()) loop.exec();
            if (!*alive) return mrCancel;
            m_loop = nullptr;
            if (QuitRequested()) {
                // The application ends: no question asked.
                if (m_modalResult == mrNone) m_modalResult = mrCancel;
                break;
            }
            if (m_modalResult == mrNone) continue;
            if (CloseQuery()) break;
            if (!*alive) return mrCancel;
            m_modalResult = mrNone;
        }
    }
    if (OnClose) OnClose();
    if (!*alive) return mrCancel;
    const int result = m_modalResult;
    EndModal();
    return result;
}

void Form::LeaveModalList() { g_modalForms.erase(std::remove(g_modalForms.begin(), g_modalForms.end(), this), g_modalForms.end()); }

// ---- the toolkit's dialogs ----

bool IsQuestion(const QDialog& dialog)
{
    const auto* box = qobject_cast<const QMessageBox*>(&dialog);
    return box != nullptr && box->buttons().size() > 1;
}

int RunDialog(QDialog& dialog)
{
    WatchWindows();
    // The window system is told nothing of the modality (see ShowModal).
    dialog.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    g_dialogs.push_back({&dialog, &loop});
    AtScopeEnd cleanup{[&loop] { std::erase_if(g_dialogs, [&loop](const auto& d) { return d.loop == &loop; }); }};
    // The window manager is told as well whether it is to be activated.
    const bool activate = Keyboard::MayActivate();
    ActivateWhenShown(&dialog, activate);
    dialog.show();
    if (dialog.isVisible() && !QuitRequested()) loop.exec(QEventLoop::DialogExec);
    if (dialog.isVisible()) dialog.hide();
    return dialog.result();
}

QDialog* RunningDialog()
{
    for (auto it = g_dialogs.rbegin(); it != g_dialogs.rend(); ++it)
        if (!it->dialog.isNull() && it->dialog->isVisible()) return it->dialog.data();
    return nullptr;
}

QWidget* RunningModalWindow()
{
    // A dialog comes up over the modal form it belongs to, never the other
    // way round: the dialog is the newer.
    if (QDialog* dialog = RunningDialog()) return dialog;
    Form* modal = Form::RunningModal();
    return modal != nullptr ? modal->Widget() : nullptr;
}

// ---- the windows that keep others ----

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

bool Form::Kept() const { return Keeper() != nullptr || RunningDialog() != nullptr; }

bool Form::LiesOver(const Form* other) const
{
    for (const Form* f = this; f != nullptr; f = f->OwnerForm())
        if (f == other) return true;
    return false;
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
            if (press) GuardHandler([keeper] { keeper->BringBackForUser(); });
            return true;
        }
        if (QDialog* dialog = RunningDialog()) {
            if (press) BringToFront(dialog);
            return true;
        }
        // (The user chose this window.)
        if (press && form->m_window->isEnabled() && Keyboard::Owner() != form) GuardHandler([form] { form->TakeKeyboard(); });
        return false;
    }
};

// Sees the toolkit's own dialogs (message boxes, file and printer dialogs)
// come and go: a dialog is activated as it comes up, as the program's own
// windows are, also where no window manager does it; one that RunDialog runs
// is done as it hides; one that goes hands the focus to the window beneath.
class DialogWatcher : public QObject {
    // About to leave the screen: the focus goes beneath first (where the
    // program has it), so that keys typed as it goes, the program busy,
    // follow: to the toolkit dialog it came up over (the file dialog's box for
    // a name not found), else to the form beneath.
    void Leaves(bool visible)
    {
        auto* dialog = qobject_cast<QDialog*>(WidgetOfWindow(sender()));
        if (visible || dialog == nullptr) return;
        auto* owner = qobject_cast<QDialog*>(dialog->parentWidget() != nullptr ? dialog->parentWidget()->window() : nullptr);
        Form* beneath = owner != nullptr && owner->isVisible() ? nullptr : FormBeneath(dialog, false);
        QWidget* under = beneath != nullptr ? beneath->m_window : owner;
        if (under != nullptr && under->isEnabled()) FocusWindowDirectly(under, dialog);
    }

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
        case QEvent::Show:
            connect(dialog->windowHandle(), &QWindow::visibleChanged, this, &DialogWatcher::Leaves, Qt::UniqueConnection);
            if (Keyboard::MayActivate()) dialog->activateWindow();
            WindowComesUp(dialog, IsQuestion(*dialog) ? ComingUp::Question : ComingUp::Dialog);
            break;
        case QEvent::WindowActivate: m_active = dialog; break;
        case QEvent::WindowDeactivate:
            // The user went elsewhere while it stood (not as it hides).
            if (!dialog->isHidden() && m_active == dialog) m_active = nullptr;
            break;
        default: {
            for (const RunningToolkitDialog& running : g_dialogs)
                if (running.dialog == dialog) running.loop->exit();
            // (Not when the user went to another window or program.)
            const bool hadActivation = dialog->isActiveWindow() || m_active == dialog;
            if (m_active == dialog) m_active = nullptr;
            if (!hadActivation) break;
            // (The user closed it: the program has the activation.)
            if (Form* beneath = FormBeneath(dialog, true))
                GuardHandler([beneath] { beneath->BringBackForUser(); });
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
    WatchHeldKeys();
    WatchWindowSystem(GiveUpPopupGrabs);
    InstallWatcherOnce<PointerGuard>();
    InstallWatcherOnce<DialogWatcher>();
}

} // namespace plat
