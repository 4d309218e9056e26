// Key routing: the keys of a form's widgets to the form's handlers and its
// controls', command keys and menu keys to the menus, and commands.
#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"

#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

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

// ---- keys meant for a window still to come (WindowComesUp) ----
//
// A key waits from the moment a command is given until the window the
// command opens is active (or the command ends with no window). Keys that
// arrive meanwhile wait behind it, a command key too (no shortcut of the
// window the toolkit takes for active), so that all arrive in order typed.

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

// How long the held keys wait for a window that has come up to become
// active before it is asked once more, and then before they go to where the
// keyboard is: a window manager that never activates it strands no keys.
constexpr int AwaitedWindowPatienceMs = 3000;
constexpr int AwaitedWindowAsks = 2;

struct HeldKey {
    QPointer<QWindow> window; // where it arrived
    std::unique_ptr<QEvent> event;
    bool reachedNothing = false; // typed at a window that took none (see g_busy)
};

int g_commandsQueued = 0;
// The commands that run, each with the window it brought up for its keys
// (null while it has brought up none, or that window has gone).
std::vector<QPointer<QWidget>> g_running;
// Runs out when an awaited window has not become active for a while.
QTimer* g_patience = nullptr;
// The window the held keys wait for until it is active.
QPointer<QWidget> g_awaited;
// The window the held keys arrived at while it took none (the program was
// busy): they wait for a window that comes up. Should this one be done with
// none over it, those typed at it go, and those behind a key that reached a
// window (the box that a Return answered) go on.
QPointer<QWidget> g_busy;
int g_asked = 0;
std::deque<HeldKey> g_held;
// The held key being handed to its window now, and how many are.
const QEvent* g_delivered = nullptr;
int g_delivering = 0;
bool g_deliveryPosted = false;

// A window that is active and has a control to take the keys.
bool HasTheKeys(QWidget* window) { return QApplication::activeWindow() == window && ChooseFocusControl(window) != nullptr; }

// The awaited window is done with once active with a control for the keys,
// or gone. One that takes no keys (a progress window) keeps them for what
// comes up over it (and they go with it should nothing come).
void SettleAwaited()
{
    if (!g_awaited.isNull() && (!g_awaited->isVisible() || HasTheKeys(g_awaited))) g_awaited = nullptr;
}

// Keys wait for a window to come: a command is on its way, or runs and has
// brought up no window yet, or a window is still to become active.
bool WaitingForWindow()
{
    SettleAwaited();
    return g_commandsQueued > 0 || (!g_running.empty() && g_running.back().isNull()) || !g_awaited.isNull();
}

// The busy window still takes no keys, and has the keyboard or nobody has
// (nobody, for one without a control for keys).
bool BusyWindowWaits()
{
    if (g_busy.isNull() || !g_busy->isVisible()) return false;
    const QWindow* focus = QGuiApplication::focusWindow();
    if (g_busy->isEnabled()) return focus == nullptr && ChooseFocusControl(g_busy) == nullptr;
    return focus == nullptr || focus == g_busy->windowHandle();
}

bool Waiting() { return WaitingForWindow() || BusyWindowWaits(); }

// The window at which a key arrives takes no keys now (the key waits for
// the box that ends a failed command, say); a held key also waits at a
// framed window without a control for keys while nobody has the keyboard.
bool HoldAsBusy(QObject* watched, bool held = false)
{
    QWidget* window = WidgetOfWindow(watched);
    if (window == nullptr) return false;
    const bool keyless = held && QGuiApplication::focusWindow() == nullptr && window->windowType() != Qt::Popup &&
                         LiveFormOf(window) != nullptr && ChooseFocusControl(window) == nullptr;
    if (!keyless && !Keyboard::ReachNothingAt(window)) return false;
    g_busy = window;
    return true;
}

bool Holding(QObject* watched) { return !g_held.empty() || Waiting() || HoldAsBusy(watched); }

// The window a held key goes to: the one that has the keyboard, else the
// one it arrived at, else the one of the form the keyboard belongs to.
QWindow* TargetOf(const HeldKey& key)
{
    if (QWindow* focus = QGuiApplication::focusWindow()) return focus;
    if (!key.window.isNull() && key.window->isVisible()) return key.window;
    Form* owner = Keyboard::Owner();
    return owner != nullptr ? owner->Widget()->windowHandle() : nullptr;
}

// Hands the held keys on, the oldest first, for as long as nothing is
// waited for (a key may bring up a window or give a command).
void DeliverHeldKeys()
{
    g_deliveryPosted = false;
    while (!g_held.empty() && !Waiting()) {
        HeldKey key = std::move(g_held.front());
        g_held.pop_front();
        QWindow* target = TargetOf(key);
        if (target == nullptr) continue;
        if (HoldAsBusy(target, true)) {
            g_held.push_front(std::move(key));
            return;
        }
        ++g_delivering;
        const QEvent* previous = std::exchange(g_delivered, key.event.get());
        GuardHandler([&] { QCoreApplication::sendEvent(target, key.event.get()); });
        g_delivered = previous;
        --g_delivering;
        for (HeldKey& behind : g_held) behind.reachedNothing = false;
    }
}

void DeliverHeldKeysLater()
{
    if (g_deliveryPosted || g_held.empty()) return;
    g_deliveryPosted = true;
    QMetaObject::invokeMethod(qApp, [] { DeliverHeldKeys(); }, Qt::QueuedConnection);
}

class KeyHolder : public QObject {
public:
    KeyHolder()
    {
        g_patience = &m_patience;
        m_patience.setSingleShot(true);
        m_patience.setInterval(AwaitedWindowPatienceMs);
        connect(&m_patience, &QTimer::timeout, this, [this] { OutOfPatience(); });
    }
    ~KeyHolder() override { g_patience = nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod) {
            if (!watched->isWindowType() || event == g_delivered) return false;
            // (A key behind one meant for a window to come is meant for it too.)
            const bool forWindowToCome = WaitingForWindow() || (!g_held.empty() && !g_held.back().reachedNothing);
            if (!forWindowToCome && !Holding(watched)) return false;
            g_held.push_back({static_cast<QWindow*>(watched), CopyOfKey(*event), !forWindowToCome});
            return true;
        }
        if (type == QEvent::ShortcutOverride) {
            // Asked by the toolkit before it takes the key as a shortcut: a
            // key that is to wait is no shortcut now.
            if (!watched->isWindowType() || !event->spontaneous() || !Holding(watched)) return false;
            event->accept();
            return true;
        }
        if (type == QEvent::Hide) {
            // The window a running command brought up has gone: the keys
            // behind wait for the command's next window, or its end.
            for (QPointer<QWidget>& window : g_running)
                if (window == watched) window = nullptr;
            if (watched == g_awaited && ChooseFocusControl(g_awaited) == nullptr) g_held.clear();
        }
        if ((type == QEvent::Hide || type == QEvent::EnabledChange) && watched == g_busy && !Waiting()) {
            g_busy = nullptr;
            std::erase_if(g_held, [](const HeldKey& key) { return key.reachedNothing; });
            DeliverHeldKeysLater();
        }
        if (type == QEvent::WindowActivate || type == QEvent::FocusIn || type == QEvent::Hide || type == QEvent::Show)
            DeliverHeldKeysLater();
        return false;
    }

private:
    void OutOfPatience()
    {
        SettleAwaited();
        // An active window that takes no keys has them wait for as long as
        // it stays.
        if (g_awaited.isNull() || QApplication::activeWindow() == g_awaited) return;
        if (++g_asked < AwaitedWindowAsks && !Keyboard::UserElsewhere()) {
            BringToFront(g_awaited);
            m_patience.start();
            return;
        }
        g_awaited = nullptr;
        DeliverHeldKeysLater();
    }

    QTimer m_patience;
};

} // namespace

void WatchHeldKeys() { InstallWatcherOnce<KeyHolder>(); }

void WindowComesUp(QWidget* window, ComingUp kind)
{
    const bool forCommand = !g_running.empty() && g_running.back().isNull();
    if (forCommand) g_running.back() = window;
    // A pop-up has the keys as it shows.
    if (kind == ComingUp::Popup || g_patience == nullptr) return;
    if (forCommand || kind == ComingUp::Dialog || g_delivering > 0 || !g_held.empty()) {
        g_busy = nullptr;
        g_awaited = window;
        g_asked = 0;
        g_patience->start();
    }
}

void RunCommandLater(std::function<void()> command)
{
    ++g_commandsQueued;
    QMetaObject::invokeMethod(
        qApp,
        [command = std::move(command)] {
            --g_commandsQueued;
            g_running.emplace_back();
            AtScopeEnd ended{[] {
                g_running.pop_back();
                DeliverHeldKeysLater();
            }};
            GuardHandler(command);
        },
        Qt::QueuedConnection);
}

} // namespace plat
