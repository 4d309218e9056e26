// Who has the keyboard, the window beneath, the activation, and the focus
// control a form keeps (Form.h).
#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/WindowHints.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace plat {

namespace {
// How many hops the event on its way from form to form has made, at most.
int g_eventHops = 0;
constexpr int MaxEventHops = 4;
} // namespace

// ---- the keyboard's state ----

Form* Keyboard::s_owner = nullptr;
bool Keyboard::s_leftOver = false;
std::vector<Form*> Keyboard::s_shown;

void Keyboard::SetOwner(Form* form)
{
    s_owner = form;
    if (form != nullptr) s_leftOver = false;
}

void Keyboard::Forget(const Form* form)
{
    if (s_owner == form) s_owner = nullptr;
    NoteHidden(form);
}

void Keyboard::NoteShown(Form* form)
{
    NoteHidden(form);
    s_shown.push_back(form);
}

bool Keyboard::ProgramActive()
{
    switch (WhereTheKeyboardIs()) {
    case KeyboardFocus::Program: return true;
    case KeyboardFocus::OtherProgram: return false;
    case KeyboardFocus::Nobody:
    case KeyboardFocus::Unknown: break;
    }
    // A window of the program that had the focus went and the window system
    // has yet to settle it, or it cannot be asked: the program's own account.
    return (s_owner != nullptr && s_owner->m_awaitingActivation) || QApplication::activeWindow() != nullptr;
}

bool Keyboard::MayActivate()
{
    if (ProgramActive()) return true;
    return std::none_of(s_shown.begin(), s_shown.end(),
                        [](const Form* f) { return !f->IsPopup() && f->m_window->isVisible(); });
}

bool Keyboard::ReachNothingAt(const QWidget* window)
{
    const Form* form = LiveFormOf(window);
    return form != nullptr && !form->IsPopup() && (!window->isEnabled() || form->m_keysWait) && form->Keeper() == nullptr;
}

bool Keyboard::UsableAt(const QWidget* window)
{
    const Form* form = window != nullptr && window->isWindow() ? LiveFormOf(window) : nullptr;
    return form != nullptr && !form->IsPopup() && form->Usable();
}

bool Keyboard::KeysWaitAt(const QWidget* window)
{
    const Form* form = LiveFormOf(window);
    return form != nullptr && form->m_keysWait;
}

void Keyboard::NoteHidden(const Form* form) { s_shown.erase(std::remove(s_shown.begin(), s_shown.end(), form), s_shown.end()); }

// ---- the window beneath ----

Form* LiveFormOf(const QWidget* widget)
{
    auto* window = widget != nullptr ? dynamic_cast<FormWindow*>(widget->window()) : nullptr;
    return window != nullptr && window->Live() ? window->form : nullptr;
}

Form* FormBeneath(const QWidget* window, bool usableOnly)
{
    const Form* self = LiveFormOf(window);
    // Forms it lies over by ownership pass while not on their way out, the
    // others only when on the screen.
    auto owning = [&](Form* f) { return f != nullptr && f != self && !f->m_destroying && (!usableOnly || f->Usable()); };
    auto other = [&](Form* f) { return owning(f) && f->m_window->isVisible(); };

    Form* first = nullptr;
    if (self != nullptr) {
        first = self->OwnerForm();
    } else if (const QWidget* parent = window->parentWidget()) {
        // A toolkit dialog: the window it came up over.
        first = LiveFormOf(parent);
        if (first != nullptr && !owning(first)) first = FormBeneath(first->m_window, usableOnly);
    }
    for (Form* f = first; f != nullptr; f = f->OwnerForm())
        if (owning(f)) return f;
    if (const QWindow* handle = window->windowHandle())
        if (Form* transient = LiveFormOf(WidgetOfWindow(handle->transientParent())); other(transient))
            return transient;
    if (other(Form::RunningModal())) return Form::RunningModal();
    if (other(RunningMainForm())) return RunningMainForm();
    return nullptr;
}

// ---- the form and the keyboard ----

bool Form::Usable() const
{
    const bool ending = m_modal && m_modalResult != mrNone;
    return !m_destroying && !m_releasing && !ending && m_window->isVisible() && m_window->isEnabled() && !Kept();
}

void Form::TakeKeyboard()
{
    // A pop-up has the keyboard while it is shown, in the toolkit's hands;
    // a form on its way out never takes it.
    if (IsPopup() || m_destroying) return;
    Form* previous = Keyboard::Owner();
    if (previous != nullptr && previous != this) previous->m_awaitingActivation = false;
    Keyboard::SetOwner(this);
    m_awaitingActivation = !m_window->isActiveWindow();
}

QWidget* Form::KeyboardElsewhere() const
{
    // While one of the toolkit's dialogs runs, the keys are its own.
    if (QDialog* dialog = RunningDialog()) return dialog;
    auto windowOf = [](const Form* form) { return form != nullptr ? form->m_window : nullptr; };
    // The keys typed behind the one that ended a modal form belong to the
    // window beneath, which takes the keyboard as the form goes.
    if (m_modal && m_modalResult != mrNone) return windowOf(FormBeneath(m_window, true));
    if (Form* keeper = Keeper()) return keeper->m_window;
    // A pop-up on the screen takes its keys.
    if (IsPopup() && m_window->isVisible()) return nullptr;
    Form* owner = Keyboard::Owner();
    if (owner == nullptr || owner == this || !owner->Usable()) return nullptr;
    // A hidden or released form hands every key on; the others those that
    // arrive before the form the keyboard belongs to is active.
    if (!m_window->isVisible() || m_releasing) return owner->m_window;
    return owner->m_awaitingActivation && !owner->m_window->isActiveWindow() ? owner->m_window : nullptr;
}

QWidget* ChooseFocusControl(QWidget* window)
{
    // A form takes back the control it kept while disabled or hidden.
    if (Form* form = LiveFormOf(window)) form->RestoreFocusControl();
    if (QWidget* focus = window->focusWidget()) return focus;
    // A window that has not been active yet may not have chosen its focus
    // control: it takes the one its activation would.
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(window)) {
            w->setFocus(Qt::OtherFocusReason);
            return window->focusWidget();
        }
    return nullptr;
}

void HandEventTo(QWidget* window, const QEvent& event)
{
    if (g_eventHops >= MaxEventHops) return;
    QWidget* focus = ChooseFocusControl(window);
    ++g_eventHops;
    AtScopeEnd hop{[] { --g_eventHops; }};
    const std::unique_ptr<QEvent> copy = CopyOfKey(event);
    QCoreApplication::sendEvent(focus != nullptr ? focus : window, copy.get());
}

void Form::HandleActivation(bool active)
{
    // A pop-up's activation is its showing and its closing.
    if (IsPopup()) return;
    if (!active) {
        m_strokes.Clear();
        ReportDeactivation();
        return;
    }
    // A hidden or released form activated late (a window manager acting on
    // an older request, or showing it after it went) hands the activation,
    // and the window system's focus at once, on to the keyboard's form.
    if (m_releasing || !m_window->isVisible()) {
        if (Form* owner = Keyboard::Owner(); owner != nullptr && owner != this && owner->Usable())
            owner->TakeActivation();
        return;
    }
    if (Form* keeper = Keeper()) {
        // The user may not work in this window now: the window that keeps
        // it comes back, and the activation is never reported.
        keeper->Later(&Form::BringBackForUser);
        return;
    }
    if (QDialog* dialog = RunningDialog()) {
        // So does one of the toolkit's dialogs that runs.
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog->isVisible()) BringToFront(dialog);
        });
        return;
    }
    m_awaitingActivation = false;
    RestoreFocusControl();
    // The window manager activated this form on its own: the keyboard
    // follows it, unless it belongs to a form that has yet to become active.
    Form* owner = Keyboard::Owner();
    if (owner == nullptr || !owner->m_awaitingActivation || !owner->Usable()) Keyboard::SetOwner(this);
    ReportActivation();
}

void Form::ReportActivation()
{
    if (m_activationReported) return;
    m_activationReported = true;
    if (OnActivate) OnActivate();
}

void Form::ReportDeactivation()
{
    if (!m_activationReported) return;
    m_activationReported = false;
    if (OnDeactivate) OnDeactivate();
}

void Form::SetFocus()
{
    BringBack();
    RestoreFocusControl();
}

void Form::BringBack()
{
    if (!IsPopup() && !Keyboard::MayActivate()) return;
    BringBackForUser();
}

void Form::BringBackForUser()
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

Form* Form::HandKeyboardOn()
{
    // Activated only while the program has the activation (the user may
    // have gone to another program, the program yet to hear of it).
    const bool programHasKeyboard = Keyboard::ProgramActive();
    m_awaitingActivation = false;
    Keyboard::SetOwner(nullptr);
    Form* next = FormBeneath(m_window, true);
    Keyboard::SetLeftOver(next == nullptr && programHasKeyboard);
    if (next == nullptr) return nullptr;
    next->TakeKeyboard();
    return programHasKeyboard ? next : nullptr;
}

void Form::TakeActivation()
{
    m_window->activateWindow();
    // A window manager may pass over the request as it settles the focus: the
    // window takes it itself as well (refused where the user went elsewhere).
    FocusWindowDirectly(m_window);
}

void Form::HideWindow()
{
    if (!m_window->isVisible()) return;
    KeepFocusControl();
    // The keyboard goes on before the window goes, so that every key typed
    // meanwhile finds a window; the window beneath is activated once this
    // one is gone (a window manager may not move the activation while the
    // window that has it stands). A pop-up has nothing to hand on.
    Form* activate = nullptr;
    if (!IsPopup() && Keyboard::Owner() == this) activate = HandKeyboardOn();
    std::weak_ptr<bool> nextAlive = activate != nullptr ? activate->m_alive : std::shared_ptr<bool>();
    // The window system's focus goes there as this window leaves the screen
    // (also where the program has yet to hear that this one had it).
    if (activate != nullptr) FocusWindowDirectly(activate->m_window, m_window);
    m_window->hide();
    if (!nextAlive.expired()) activate->TakeActivation();
}

void Form::WindowHidden()
{
    Keyboard::NoteHidden(this);
    if (IsPopup()) {
        // Hidden by the program: the pop-up can never be active again.
        if (!m_releasing && m_activationReported) Later(&Form::ReportDeactivation);
        return;
    }
    // Hidden by the toolkit or the window system: the keyboard goes on.
    if (Keyboard::Owner() == this) {
        KeepFocusControl();
        if (Form* next = HandKeyboardOn()) next->TakeActivation();
    }
    m_awaitingActivation = false;
}

void Form::SetEnabled(bool enabled)
{
    if (!enabled) KeepFocusControl();
    Container::SetEnabled(enabled);
    if (!enabled) return;
    RestoreFocusControl();
    // The window that had the keyboard went while this one was disabled:
    // this one takes it (not when the user has gone elsewhere since).
    if (!Keyboard::LeftOver() || !m_window->isVisible() || Kept() || WhereTheKeyboardIs() == KeyboardFocus::OtherProgram)
        return;
    TakeKeyboard();
    m_window->activateWindow();
}

void Form::KeepFocusControl()
{
    if (QWidget* focus = m_window->focusWidget(); focus != nullptr && focus != m_window) m_keptFocus->widget = focus;
}

void Form::RestoreFocusControl()
{
    QWidget* kept = m_keptFocus->widget;
    if (kept == nullptr || !m_window->isEnabled()) return;
    QWidget* focus = m_window->focusWidget();
    if (focus != nullptr && focus != m_window && focus->isEnabled() && focus->isVisible()) return;
    if (!kept->isEnabled() || !kept->isVisibleTo(m_window) || kept->window() != m_window) return;
    m_keptFocus->widget = nullptr;
    kept->setFocus(Qt::OtherFocusReason);
}

} // namespace plat
