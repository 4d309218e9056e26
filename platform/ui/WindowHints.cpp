#include "platform/ui/WindowHints.h"

#include "platform/ui/QtAccess.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace plat {

namespace {

// The Motif window manager hints: which fields are given, the functions
// and the decorations.
enum : uint32_t { MwmHintsFunctions = 1u << 0, MwmHintsDecorations = 1u << 1 };
enum : uint32_t { MwmFuncResize = 1u << 1, MwmFuncMove = 1u << 2, MwmFuncMinimize = 1u << 3, MwmFuncMaximize = 1u << 4,
                  MwmFuncClose = 1u << 5 };
enum : uint32_t { MwmDecorBorder = 1u << 1, MwmDecorResizeH = 1u << 2, MwmDecorTitle = 1u << 3, MwmDecorMenu = 1u << 4,
                  MwmDecorMinimize = 1u << 5, MwmDecorMaximize = 1u << 6 };

xcb_connection_t* X11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The atom of the name (none where it cannot be had, or, with onlyIfExists,
// where nobody made it yet).
xcb_atom_t AtomOf(xcb_connection_t* connection, const char* name, bool onlyIfExists)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, onlyIfExists, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The window a dialog belongs to: the window of its parent widget, else
// the window it is transient for; null for a window of its own.
QWidget* OwnerOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget()) return parent->window();
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? WidgetOfWindow(handle->transientParent()) : nullptr;
}

bool IsMinimised(const QWidget* window) { return (window->windowState() & Qt::WindowMinimized) != 0; }

// The windows a dialog belongs to, directly or through other dialogs,
// nearest first.
std::vector<QWidget*> OwnersOf(const QWidget* window)
{
    constexpr size_t kMostOwners = 32; // a chain that closes on itself ends somewhere
    std::vector<QWidget*> owners;
    for (QWidget* owner = OwnerOf(window); owner != nullptr && owners.size() < kMostOwners; owner = OwnerOf(owner))
        owners.push_back(owner);
    return owners;
}

// Undoes a minimise of the dialog alone; it is minimised and comes back
// with the window it belongs to. The manager tells the two states one after
// the other, so the guard decides once the events at hand are through, and
// watches the owners while the dialog is minimised.
class MinimiseGuard : public QObject {
public:
    explicit MinimiseGuard(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && !m_checkPending) {
            m_checkPending = true;
            QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Check()
    {
        m_checkPending = false;
        if (!IsMinimised(m_window)) return;
        const std::vector<QWidget*> owners = OwnersOf(m_window);
        if (std::none_of(owners.begin(), owners.end(), IsMinimised)) {
            m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
            return;
        }
        for (QWidget* owner : owners) owner->installEventFilter(this);
    }

    QWidget* m_window;
    bool m_checkPending = false;
};

// The time of the user's last key or button, as the window system stamped
// it (0 before the first).
xcb_timestamp_t g_lastInputTime = 0;

// The window of the program that has (or last had) the keyboard, else the
// first on the screen; none when none is.
xcb_window_t WindowForKeys()
{
    const QWindow* focus = QGuiApplication::focusWindow();
    if (focus != nullptr && focus->handle() != nullptr) return static_cast<xcb_window_t>(focus->winId());
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (window->handle() != nullptr && window->isVisible() && window->type() != Qt::Popup)
            return static_cast<xcb_window_t>(window->winId());
    return XCB_NONE;
}

// The marks of the window system's time asked for (MarkServerTime), each
// with its window, and what is told the time once the server has made it.
struct TimeMark {
    xcb_window_t window;
    std::function<void(std::uint32_t)> reached;
};
std::vector<TimeMark> g_marks;
xcb_atom_t g_markAtom = XCB_NONE;

// A window waited for to come on the screen (WhenOnTheScreen): the server
// sends an expose only to a viewable window (under a window manager, once
// its frame is mapped as well); the step runs once the program has drawn
// the window after that. It goes with the window.
class OnTheScreen : public QObject {
public:
    OnTheScreen(QWindow* window, std::function<void()> step)
        : QObject(window), m_id(static_cast<xcb_window_t>(window->winId())), m_step(std::move(step))
    {
        s_waiting.push_back(this);
        window->installEventFilter(this);
    }
    ~OnTheScreen() override { std::erase(s_waiting, this); }
    static void Viewable(xcb_window_t id) { for (OnTheScreen* waiting : s_waiting) waiting->m_viewable |= waiting->m_id == id; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !m_viewable || !m_step || !static_cast<QWindow*>(watched)->isExposed())
            return false;
        watched->event(event); // drawn
        std::exchange(m_step, nullptr)();
        deleteLater();
        return true;
    }

private:
    static inline std::vector<OnTheScreen*> s_waiting;
    const xcb_window_t m_id;
    bool m_viewable = false;
    std::function<void()> m_step;
};

bool IsWindowOfTheProgram(xcb_window_t id)
{
    for (const QWindow* window : QGuiApplication::allWindows())
        if (window->handle() != nullptr && static_cast<xcb_window_t>(window->winId()) == id) return true;
    return false;
}

// See WatchWindowSystem.
class WindowSystemWatch : public QAbstractNativeEventFilter {
public:
    void (*grabTaken)() = nullptr;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & ~0x80;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            g_lastInputTime = key->time;
            // A closing menu's window, gone, still gets the keys typed until
            // its grab has ended: they go to the window with the keyboard.
            if (!IsWindowOfTheProgram(key->event))
                if (const xcb_window_t window = WindowForKeys(); window != XCB_NONE) key->event = window;
            return false;
        }
        if (type == XCB_EXPOSE) OnTheScreen::Viewable(reinterpret_cast<const xcb_expose_event_t*>(event)->window);
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            const auto mark = std::find_if(g_marks.begin(), g_marks.end(), [&](const TimeMark& m) {
                return change->atom == g_markAtom && m.window == change->window;
            });
            if (mark == g_marks.end()) return false;
            const std::function<void(std::uint32_t)> reached = std::move(mark->reached);
            g_marks.erase(mark);
            reached(change->time);
            return true;
        }
        // The toolkit reads the mouse through the input extension (no core events).
        static const auto* const input = xcb_get_extension_data(X11Connection(), &xcb_input_id);
        const auto* button = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
        if (type == XCB_GE_GENERIC && input != nullptr && button->extension == input->major_opcode &&
            (button->event_type == XCB_INPUT_BUTTON_PRESS || button->event_type == XCB_INPUT_BUTTON_RELEASE))
            g_lastInputTime = button->time;
        if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) return false;
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        if (focus->mode != XCB_NOTIFY_MODE_GRAB && focus->mode != XCB_NOTIFY_MODE_UNGRAB) return false;
        // The window that takes the keyboard hears of it with a focus-in.
        if (type == XCB_FOCUS_IN && focus->mode == XCB_NOTIFY_MODE_GRAB && grabTaken != nullptr)
            QMetaObject::invokeMethod(qApp, grabTaken, Qt::QueuedConnection);
        return true;
    }
};

} // namespace

void ActivateWhenShown(QWidget* window, bool activate)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // The toolkit reads the attribute only as it creates the window
    // system's window; a window made already reads it from its handle.
    if (QWindow* handle = window->windowHandle()) handle->setProperty("_q_showWithoutActivating", !activate);
}

void SendRequestsNow()
{
    if (xcb_connection_t* connection = X11Connection()) xcb_flush(connection);
}

void WatchWindowSystem(void (*grabTaken)())
{
    static WindowSystemWatch filter;
    static bool installed = false;
    if (installed || X11Connection() == nullptr) return;
    installed = true;
    filter.grabTaken = grabTaken;
    qApp->installNativeEventFilter(&filter);
}

void SetWindowFunctions(QWidget* window, const WindowFunctions& functions)
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || window == nullptr) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t atom = AtomOf(connection, "_MOTIF_WM_HINTS", false);
    if (atom == XCB_NONE) return;

    uint32_t functionBits = MwmFuncMove;
    uint32_t decorations = MwmDecorBorder | MwmDecorTitle;
    const struct {
        bool offered;
        uint32_t function, decoration;
    } each[] = {{functions.close, MwmFuncClose, MwmDecorMenu},
                {functions.resize, MwmFuncResize, MwmDecorResizeH},
                {functions.minimize, MwmFuncMinimize, MwmDecorMinimize},
                {functions.maximize, MwmFuncMaximize, MwmDecorMaximize}};
    for (const auto& f : each) {
        if (!f.offered) continue;
        functionBits |= f.function;
        decorations |= f.decoration;
    }
    const uint32_t hints[5] = {MwmHintsFunctions | MwmHintsDecorations, functionBits, decorations, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom, atom, 32, 5, hints);
    xcb_flush(connection);
}

void KeepFromMinimising(QWidget* window)
{
    static const char* const guarded = "qmKeptFromMinimising";
    if (window == nullptr || window->property(guarded).toBool()) return;
    window->setProperty(guarded, true);
    window->installEventFilter(new MinimiseGuard(window));
}

namespace {

// The window a property of the window names, or none.
xcb_window_t WindowProperty(xcb_connection_t* connection, xcb_window_t window, const char* name)
{
    const xcb_atom_t property = AtomOf(connection, name, true);
    if (property == XCB_NONE) return XCB_NONE;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    if (reply == nullptr) return XCB_NONE;
    xcb_window_t value = XCB_NONE;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

// The parent of a window, or none (the root, or a window that is gone).
xcb_window_t ParentOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (tree == nullptr) return XCB_NONE;
    const xcb_window_t parent = tree->parent == tree->root ? XCB_NONE : tree->parent;
    std::free(tree);
    return parent;
}
} // namespace

void FocusWindowDirectly(QWidget* window, QWidget* going)
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr || !window->isVisible() || g_lastInputTime == 0) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, g_lastInputTime);
    // Refused with the focus still in the program's windows (it came there after
    // that input, a key typed ahead say), at the server's time, nobody else served.
    xcb_grab_server(connection);
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (focus != nullptr && focus->focus != id && IsWindowOfTheProgram(focus->focus))
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    std::free(focus);
    if (going != nullptr) xcb_unmap_window(connection, static_cast<xcb_window_t>(going->winId()));
    xcb_ungrab_server(connection);
    xcb_flush(connection);
}

bool WhenOnTheScreen(QWidget* window, std::function<void()> step)
{
    if (X11Connection() == nullptr) return false;
    window->winId();
    new OnTheScreen(window->windowHandle(), std::move(step));
    return true;
}

bool MarkServerTime(QWidget* window, std::function<void(std::uint32_t)> reached)
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    if (g_markAtom == XCB_NONE) g_markAtom = AtomOf(connection, "_QM_TIME_MARK", false);
    const auto id = static_cast<xcb_window_t>(window->winId());
    g_marks.push_back({id, std::move(reached)});
    // (An empty append changes nothing but is told with the server's time.)
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, g_markAtom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(connection);
    return true;
}

KeyboardFocus WhereTheKeyboardIs()
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return KeyboardFocus::Unknown;
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (reply == nullptr) return KeyboardFocus::Unknown;
    const xcb_window_t focus = reply->focus;
    std::free(reply);
    if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT) return KeyboardFocus::Nobody;
    // The program's windows, and the window manager's frames they lie in
    // (which hold the focus a moment when the window that had it goes).
    std::vector<xcb_window_t> ancestors;
    for (const QWindow* window : QGuiApplication::allWindows()) {
        if (window->handle() == nullptr) continue;
        const auto id = static_cast<xcb_window_t>(window->winId());
        if (id == focus) return KeyboardFocus::Program;
        if (!window->isVisible() || !window->isTopLevel()) continue;
        constexpr int kDeepestFrame = 8;
        xcb_window_t parent = ParentOf(connection, id);
        for (int depth = 0; parent != XCB_NONE && depth < kDeepestFrame; ++depth) {
            ancestors.push_back(parent);
            parent = ParentOf(connection, parent);
        }
    }
    if (std::find(ancestors.begin(), ancestors.end(), focus) != ancestors.end()) return KeyboardFocus::Nobody;
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (xcb_screen_iterator_t it = screens; it.rem > 0; xcb_screen_next(&it)) {
        const xcb_window_t root = it.data->root;
        if (focus == root) return KeyboardFocus::Nobody;
        // The window manager's own window, where it puts the focus when it
        // gives it to no window.
        const xcb_window_t manager = WindowProperty(connection, root, "_NET_SUPPORTING_WM_CHECK");
        if (manager != XCB_NONE && focus == manager) return KeyboardFocus::Nobody;
    }
    return KeyboardFocus::OtherProgram;
}

} // namespace plat
