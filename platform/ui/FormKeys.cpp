// Key routing: the keys of a form's widgets to the form's handlers and its
// controls', command keys and menu keys to the menus, and commands.
#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace plat {

namespace {
// Set while a control is asked whether it takes a key itself.
bool g_askingControl = false;

// The letter of a menu key: Alt with a letter (Shift may be held as well);
// 0 for any other key.
int MenuKeyOf(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers held = event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held != Qt::AltModifier) return 0;
    return event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z ? event.key() : 0;
}

// The control that has the focus in the window lets go of it.
void LetGoOfFocus(QWidget* focus)
{
    Control* control = ControlOfWidget(focus);
    if (control != nullptr && control->OnLetGo) {
        auto handler = control->OnLetGo;
        handler();
    }
}

// The shortcut of a command key: Ctrl with a key, or a function key (Shift
// and Alt may be held as well); 0 for any other key.
ShortCut CommandKeyOf(const QKeyEvent& event)
{
    const int key = VirtualKeyOf(event.key());
    const ShiftState shift = ShiftOf(event.modifiers());
    const bool functionKey = key >= VK_F1 && key <= VK_F12;
    if (key == 0 || (!functionKey && !shift.Has(ssCtrl))) return 0;
    return ShortCutOf(key, shift);
}

// Whether the widget takes the key as its own (as text or an editing key)
// rather than leaving it to the shortcuts.
bool TakesKeyItself(QWidget* widget, const QKeyEvent& event)
{
    if (widget == nullptr) return false;
    QKeyEvent ask(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                  event.count());
    ask.ignore();
    g_askingControl = true;
    QCoreApplication::sendEvent(widget, &ask);
    g_askingControl = false;
    return ask.isAccepted();
}

} // namespace

bool FormHost::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease &&
        type != QEvent::InputMethod)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    // (An event its widget ignores travels on to the widget's parents: the
    // form sees it once, at the focus widget.)
    QWidget* focus = form->m_window->focusWidget();
    if (focus != nullptr ? widget != focus : widget != form->m_window) return false;
    if (type == QEvent::ShortcutOverride) {
        // Asked before a key becomes a shortcut; while a pop-up is shown the
        // key is the pop-up's.
        if (g_askingControl) return false;
        if (QWidget* popup = QApplication::activePopupWidget(); popup != nullptr && popup != form->m_window)
            return false;
        // No shortcut of this window, nor of the active one while this one
        // waits for its activation (a key handed on): it goes on as typed.
        const bool waiting = form->m_awaitingActivation && !form->m_window->isActiveWindow();
        if (waiting || form->KeyboardElsewhere() != nullptr) {
            event->accept();
            return true;
        }
        GuardHandler([&] { form->BeforeMenuKey(widget, *static_cast<QKeyEvent*>(event)); });
        return false;
    }
    if (QWidget* elsewhere = form->KeyboardElsewhere()) {
        GuardHandler([&] { HandEventTo(elsewhere, *event); });
        return true;
    }
    // A released form takes no more keys.
    if (form->m_releasing) return true;
    if (focus == nullptr && type != QEvent::KeyRelease) {
        // Typed at a window not yet active, which has yet to choose its
        // focus control.
        bool chosen = false;
        GuardHandler([&] { chosen = ChooseFocusControl(form->m_window) != nullptr; });
        if (chosen) {
            GuardHandler([&] { HandEventTo(form->m_window, *event); });
            return true;
        }
    }
    if (type == QEvent::InputMethod) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    // Not a repeat or release of a key that went down elsewhere, nor of a
    // button key that went down on another control.
    if (!form->m_strokes.Owns(key, widget)) return true;
    if (type != QEvent::KeyPress || !widget->isEnabled()) return false; // a disabled form takes no keys
    const bool repeat = form->m_strokes.LastWasRepeat();
    // A held key presses a button once: its repeats leave the button that
    // has the focus alone.
    if (repeat && KeyStrokes::PressesButtons(key.key()) && dynamic_cast<Button*>(ControlOfWidget(widget)) != nullptr)
        return true;
    bool swallowed = false;
    GuardHandler([&] { swallowed = form->DispatchKey(ControlOfWidget(widget), key, repeat); });
    return swallowed;
}

void Form::BeforeMenuKey(QWidget* focus, const QKeyEvent& event)
{
    const int key = MenuKeyOf(event);
    if (key == 0 || m_menu == nullptr || !m_window->isEnabled() || m_menu->ItemOfMenuKey(key) == nullptr) return;
    LetGoOfFocus(focus);
}

Form* Form::MenuOwner() const
{
    Form* owner = nullptr;
    if (m_menu != nullptr)
        owner = const_cast<Form*>(this);
    else if (IsPopup())
        for (owner = OwnerForm(); owner != nullptr && owner->m_menu == nullptr;) owner = owner->OwnerForm();
    // The menus of a window the user may not work in now do not answer.
    if (owner == nullptr || !owner->m_window->isEnabled() || owner->BlockingModal() != nullptr ||
        RunningDialog() != nullptr)
        return nullptr;
    return owner;
}

bool Form::PassShortCutToOwner(QWidget* focus, const QKeyEvent& event)
{
    const ShortCut shortCut = CommandKeyOf(event);
    Form* owner = shortCut != 0 ? MenuOwner() : nullptr;
    if (owner == nullptr || owner->m_menu->ItemOfShortCut(shortCut) == nullptr || TakesKeyItself(focus, event))
        return false;
    // The pop-ups close first, as on a press outside them (an editor in one
    // hands its text on), and the command runs once they are gone, if it
    // still can.
    std::shared_ptr<bool> ownerAlive = owner->m_alive;
    DismissPopups();
    if (!*ownerAlive || owner->m_menu == nullptr) return true;
    if (owner->m_menu->ItemOfShortCut(shortCut) != nullptr) owner->m_menu->ChooseShortCutLater(shortCut);
    return true;
}

void Form::PassMenuKeyToOwner(const QKeyEvent& event)
{
    const int key = MenuKeyOf(event);
    if (key == 0) return;
    Form* owner = MenuOwner();
    if (owner == nullptr || owner->m_menu->ItemOfMenuKey(key) == nullptr) return;
    std::shared_ptr<bool> ownerAlive = owner->m_alive;
    DismissPopups();
    if (!*ownerAlive || owner->m_menu == nullptr) return;
    LetGoOfFocus(owner->m_window->focusWidget());
    if (!*ownerAlive || owner->m_menu == nullptr) return;
    if (MenuItem* item = owner->m_menu->ItemOfMenuKey(key)) owner->m_menu->OpenItem(item);
}

void Form::BeforeCommand(Form* window)
{
    if (window == nullptr || !window->OnBeforeCommand) return;
    auto handler = window->OnBeforeCommand;
    handler();
}

Button* Form::FindButton(bool cancel) const
{
    std::vector<const Container*> pending{this};
    while (!pending.empty()) {
        const Container* c = pending.front();
        pending.erase(pending.begin());
        for (int i = 0; i < c->ControlCount(); ++i) {
            Control* child = c->Controls(i);
            if (!child->Visible() || !child->Enabled()) continue;
            if (auto* button = dynamic_cast<Button*>(child)) {
                if (cancel ? button->Cancel() : button->Default()) return button;
            } else if (auto* inner = dynamic_cast<Container*>(child)) {
                pending.push_back(inner);
            }
        }
    }
    return nullptr;
}

bool Form::DispatchKey(Control* target, const QKeyEvent& event, bool repeat)
{
    std::shared_ptr<bool> alive = m_alive;
    if (target == nullptr) target = this;
    const bool toForm = target == this;
    QPointer<QWidget> targetWidget = target->Widget();
    auto targetGone = [&] { return !*alive || targetWidget.isNull(); };

    int key = VirtualKeyOf(event.key());
    const ShiftState shift = ShiftOf(event.modifiers());
    if (key != 0) {
        if ((m_keyPreview || toForm) && OnKeyDown) {
            OnKeyDown(key, shift);
            if (targetGone() || key == 0) return true;
        }
        // A command key of the window's own menu bar runs its command before
        // the control sees the key, as where the toolkit takes it (it comes
        // here handed on, or while the toolkit takes another window for the
        // active one). A pop-up's controls see their keys first.
        if (!IsPopup() && PassShortCutToOwner(targetWidget, event)) return true;
        if (!toForm && target->OnKeyDown) {
            target->OnKeyDown(key, shift);
            if (targetGone() || key == 0) return true;
        }
        if (key == VK_RETURN && !shift.Has(ssAlt) && !shift.Has(ssCtrl) && !repeat) {
            if (auto* button = dynamic_cast<Button*>(target)) {
                button->Click();
                return true;
            }
            if (!target->WantsReturn())
                if (Button* button = FindButton(false)) {
                    button->Click();
                    return true;
                }
        }
        if (key == VK_ESCAPE && !repeat)
            if (Button* button = FindButton(true)) {
                button->Click();
                return true;
            }
    }
    // The menus (a pop-up's owner's) answer their command keys and menu
    // keys (Alt strokes are no control's text).
    if (PassShortCutToOwner(targetWidget, event)) return true;
    if (shift.Has(ssAlt) && !event.text().isEmpty()) {
        PassMenuKeyToOwner(event);
        return true;
    }
    char32_t ch = CharacterOf(event);
    if (ch != 0) {
        if ((m_keyPreview || toForm) && OnKeyPress) {
            OnKeyPress(ch);
            if (targetGone() || ch == 0) return true;
        }
        if (!toForm && target->OnKeyPress) {
            target->OnKeyPress(ch);
            if (targetGone() || ch == 0) return true;
        }
    }
    return false;
}

// ---- keys meant for a window still to come (HeldKeys) ----

std::unique_ptr<QEvent> CopyOfKey(const QEvent& event)
{
    if (event.type() == QEvent::InputMethod) {
        const auto& text = static_cast<const QInputMethodEvent&>(event);
        auto copy = std::make_unique<QInputMethodEvent>(text.preeditString(), text.attributes());
        copy->setCommitString(text.commitString(), text.replacementStart(), text.replacementLength());
        return copy;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    auto copy = std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                                            key.nativeVirtualKey(), key.nativeModifiers(), key.text(),
                                            key.isAutoRepeat(), key.count());
    copy->setTimestamp(key.timestamp());
    return copy;
}

namespace {

bool HasTheKeys(QWidget* window) { return QApplication::activeWindow() == window && ChooseFocusControl(window) != nullptr; }
bool IsEscape(const QEvent& e) { return e.type() != QEvent::InputMethod && static_cast<const QKeyEvent&>(e).key() == Qt::Key_Escape; }

// The keys typed ahead of the window they are meant for, in the order typed,
// and what they wait for (KeysWait, TestHooks.h): nothing (Free); what a
// command on its way, or running with no window of its own up, brings up
// (ForCommand); a window that came up for them, until the window system has
// it active with a control for keys, whoever activates it, however long that
// takes (ForWindow); or, typed at a window that takes none now (disabled
// while busy, keyless, a form whose keys wait), the next window to come up
// (ForNextWindow).
//
//   from           event                                   to             the keys held
//   Free           a key reaches a window that takes none  ForNextWindow  wait, that one too
//   Free           a key reaches a dialog that has gone    Free           it goes where the keyboard is
//   any            a command is given                      ForCommand     wait (a window awaited so far
//                                                                         no longer is)
//   ForCommand     it ends, no other command waits         Free           go where the keyboard is
//   any            a window comes up for the keys          ForWindow      wait for it; a question (a box of
//                                                                         more than one button) drops them
//   ForWindow      it is active with a control for keys,   Free           reach it, in order (or go, when
//                  or another window is chosen                            it has no control for keys)
//   ForWindow      it goes                                 ForCommand/Free  dropped
//   Free           the running command's window goes       ForCommand     wait for the command
//   ForNextWindow  that window takes keys again, goes, or  Free           those typed at it dropped, those
//                  another has the keyboard, none come up                 behind a key that reached one go on
class HeldKeys : public QObject {
public:
    HeldKeys() { s_the = this; }
    ~HeldKeys() override { s_the = nullptr; }
    static HeldKeys* The()
    {
        WatchHeldKeys();
        return s_the;
    }
    KeysWait State() const { return m_state; }

    void CommandGiven() { ++m_queued, Enter(KeysWait::ForCommand); }
    void CommandRuns() { --m_queued, m_commands.emplace_back(); }
    void CommandEnds()
    {
        m_commands.pop_back();
        if (m_state == KeysWait::ForCommand && !CommandWaits()) Enter(KeysWait::Free);
    }
    void WindowComesUp(QWidget* window, ComingUp kind)
    {
        const bool forCommand = !m_commands.empty() && m_commands.back().isNull();
        if (forCommand) m_commands.back() = window;
        if (kind == ComingUp::Popup || (!forCommand && kind == ComingUp::Form && m_delivering == 0 && m_held.empty()))
            return;
        if (kind == ComingUp::Question) m_held.clear(); // typed before it was on the screen
        Enter(KeysWait::ForWindow, window);
    }
    // The busy window takes keys again, or goes, with nothing come up.
    void BusyWindowTakesKeys(QWidget* window)
    {
        if (m_state != KeysWait::ForNextWindow || window != m_window || BusyWindowWaits()) return;
        std::erase_if(m_held, [](const Held& key) { return key.typedAtBusy; });
        Enter(KeysWait::Free);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        QPointer<QWindow> window; // where it arrived
        std::unique_ptr<QEvent> event;
        bool typedAtBusy = false; // at a window that took none, behind no key for a window
    };

    void Enter(KeysWait state, QWidget* window = nullptr)
    {
        m_state = state;
        m_window = window;
        if (state == KeysWait::Free) DeliverLater();
    }
    bool CommandWaits() const { return m_queued > 0 || (!m_commands.empty() && m_commands.back().isNull()); }
    // The busy window takes no keys yet: its form's keys wait, or it has the
    // keyboard or nobody has (nobody, for one enabled without a control).
    bool BusyWindowWaits() const
    {
        if (m_window.isNull() || !m_window->isVisible()) return false;
        if (Keyboard::KeysWaitAt(m_window)) return true;
        const QWindow* focus = QGuiApplication::focusWindow();
        if (m_window->isEnabled()) return focus == nullptr && ChooseFocusControl(m_window) == nullptr;
        return focus == nullptr || focus == m_window->windowHandle();
    }
    // Ends the wait that has come to its end: the awaited window active, the
    // busy one done with.
    void Settle()
    {
        if (m_state == KeysWait::ForWindow && m_window.isNull()) WindowGone();
        // (Asked, the window may choose its focus control, and the focus
        // change settle the wait first.)
        if (m_state == KeysWait::ForWindow && HasTheKeys(m_window) && m_state == KeysWait::ForWindow) HandTo(m_window);
        BusyWindowTakesKeys(m_window);
    }
    // The awaited window went: the keys were for it alone.
    void WindowGone()
    {
        m_held.clear();
        Enter(CommandWaits() ? KeysWait::ForCommand : KeysWait::Free);
    }
    // The held keys reach the window from now on, as long as it stays (go,
    // when it has no control for keys).
    void HandTo(QWidget* window)
    {
        if (ChooseFocusControl(window) == nullptr) m_held.clear();
        m_handedTo = window;
        Enter(KeysWait::Free);
    }
    // The window a key arrives at takes none now: the key waits for the next
    // window. A held key also waits at a framed window without a control for
    // keys while nobody has the keyboard; Esc reaches a form whose keys wait.
    bool TakesNoKeys(QObject* at, const QEvent& key, bool held)
    {
        QWidget* window = WidgetOfWindow(at);
        if (window == nullptr || (IsEscape(key) && Keyboard::KeysWaitAt(window))) return false;
        const bool keyless = held && QGuiApplication::focusWindow() == nullptr && window->windowType() != Qt::Popup &&
                             LiveFormOf(window) != nullptr && ChooseFocusControl(window) == nullptr;
        if (!keyless && !Keyboard::ReachNothingAt(window)) return false;
        Enter(KeysWait::ForNextWindow, window);
        return true;
    }
    // Where a held key goes: the window they were handed to, else the one
    // with the keyboard, the one it arrived at, the keyboard's form's.
    QObject* TargetOf(const Held& key) const
    {
        if (!m_handedTo.isNull() && m_handedTo->isVisible()) return m_handedTo->windowHandle();
        if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
        if (!key.window.isNull() && key.window->isVisible()) return key.window;
        Form* owner = Keyboard::Owner();
        return owner != nullptr ? owner->Widget()->windowHandle() : nullptr;
    }
    // Hands the held keys on, the oldest first, for as long as nothing is
    // waited for (a key may bring up a window or give a command).
    void Deliver()
    {
        m_deliveryPosted = false;
        Settle();
        while (!m_held.empty() && m_state == KeysWait::Free) {
            Held key = std::move(m_held.front());
            m_held.pop_front();
            QObject* target = TargetOf(key);
            if (target == nullptr) continue;
            if (TakesNoKeys(target, *key.event, true)) {
                m_held.push_front(std::move(key));
                return;
            }
            ++m_delivering;
            const QEvent* previous = std::exchange(m_delivered, key.event.get());
            GuardHandler([&] { QCoreApplication::sendEvent(target, key.event.get()); });
            m_delivered = previous;
            --m_delivering;
            for (Held& behind : m_held) behind.typedAtBusy = false;
        }
        if (m_held.empty()) m_handedTo = nullptr;
    }
    void DeliverLater()
    {
        if (m_deliveryPosted || m_held.empty()) return;
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
    }

    static HeldKeys* s_the;
    KeysWait m_state = KeysWait::Free;
    QPointer<QWidget> m_window;   // the awaited window, or the busy one
    QPointer<QWidget> m_handedTo; // see HandTo
    std::deque<Held> m_held;
    // The commands on their way, and those that run with the window each
    // brought up (null while it has none up).
    int m_queued = 0;
    std::vector<QPointer<QWidget>> m_commands;
    // The held key being handed on now, and how many are.
    const QEvent* m_delivered = nullptr;
    int m_delivering = 0;
    bool m_deliveryPosted = false;
};

HeldKeys* HeldKeys::s_the = nullptr;

bool HeldKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod) {
        if (!watched->isWindowType() || event == m_delivered) return false;
        Settle();
        // (A key behind one meant for a window to come is meant for it too;
        // one typed at a dialog that has gone since goes where the keyboard is.)
        auto* dialog = qobject_cast<QDialog*>(WidgetOfWindow(watched));
        const bool atGone = dialog != nullptr && !dialog->isVisible();
        const bool forWindowToCome = m_state == KeysWait::ForCommand || m_state == KeysWait::ForWindow ||
                                     (!m_held.empty() && !m_held.back().typedAtBusy) || atGone;
        const bool escapes = IsEscape(*event) && Keyboard::KeysWaitAt(WidgetOfWindow(watched));
        if (escapes || (!forWindowToCome && m_held.empty() && m_state == KeysWait::Free &&
                        !TakesNoKeys(watched, *event, false)))
            return false;
        m_held.push_back({static_cast<QWindow*>(watched), CopyOfKey(*event), !forWindowToCome});
        if (atGone) DeliverLater();
        return true;
    }
    if (type == QEvent::ShortcutOverride) {
        // Asked before the toolkit takes a key as a shortcut: a key that is
        // to wait is none now.
        if (!watched->isWindowType() || !event->spontaneous()) return false;
        Settle();
        if (m_state == KeysWait::Free && m_held.empty() && !TakesNoKeys(watched, *event, false)) return false;
        event->accept();
        return true;
    }
    if (type == QEvent::Hide) {
        const bool commandWindow = std::find(m_commands.begin(), m_commands.end(), watched) != m_commands.end();
        std::replace(m_commands.begin(), m_commands.end(), QPointer<QWidget>(qobject_cast<QWidget*>(watched)),
                     QPointer<QWidget>());
        if (m_state == KeysWait::ForWindow && watched == m_window) WindowGone();
        else if (m_state == KeysWait::Free && commandWindow) Enter(CommandWaits() ? KeysWait::ForCommand : KeysWait::Free);
    }
    if (type == QEvent::Hide || type == QEvent::EnabledChange) BusyWindowTakesKeys(qobject_cast<QWidget*>(watched));
    // The user chose another window of the program: it takes the keys now.
    if (type == QEvent::WindowActivate && m_state == KeysWait::ForWindow && watched != m_window &&
        Keyboard::UsableAt(qobject_cast<QWidget*>(watched)))
        HandTo(m_window);
    if (type == QEvent::WindowActivate || type == QEvent::FocusIn || type == QEvent::Hide || type == QEvent::Show)
        Settle(), DeliverLater();
    return false;
}

} // namespace

void WatchHeldKeys() { InstallWatcherOnce<HeldKeys>(); }
void WindowComesUp(QWidget* window, ComingUp kind) { HeldKeys::The()->WindowComesUp(window, kind); }
KeysWait HeldKeysState() { return HeldKeys::The()->State(); }

void Form::SetKeysWaitForNextWindow(bool wait)
{
    m_keysWait = wait;
    if (!wait) HeldKeys::The()->BusyWindowTakesKeys(m_window);
}

void RunCommandLater(std::function<void()> command)
{
    HeldKeys::The()->CommandGiven();
    QMetaObject::invokeMethod(
        qApp,
        [command = std::move(command)] {
            HeldKeys::The()->CommandRuns();
            AtScopeEnd ended{[] { HeldKeys::The()->CommandEnds(); }};
            GuardHandler(command);
        },
        Qt::QueuedConnection);
}

} // namespace plat
