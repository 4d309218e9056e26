/*
 * Drives a real X server for tests: it fakes keys and pointer events through XTEST, reads the
 * focus and the program's windows on the server, pauses a window manager, and runs a second X
 * client on a thread of its own. Keys are collected as XStrokes (keysyms with modifiers) and sent
 * either at once on the drivers' main connection or by an XTypist thread with its own connection
 * that paces them; each stroke goes through SendStroke, which turns it into fake modifier and key
 * events. WaitUntil wraps WaitFor with an XSync on the main connection and a timer that ends
 * message loops still running when its time is up. KeyArrivals and CloseRequests count what
 * reaches the program's windows through filters on the application. XOtherProgram's serving thread
 * and the test's thread share its State under a mutex.
 */
#include "tests/support/XTestDrivers.h"

#include "tests/support/UiDrivers.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtAccess.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

// The X headers come last: their macros (KeyPress, KeyRelease, None, ...)
// would clash with the names of Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// The value of KeyPress is kept under another name before the macro goes, so that Handle can still
// match X key presses once the names KeyPress and KeyRelease are left to Qt's event types.
constexpr int XKeyPressEvent = KeyPress;
#undef KeyPress
#undef KeyRelease

namespace plat {

namespace {

// The message of each failure to reach the server, from any of the drivers.
const char* const NoServer = "no X server with XTEST on DISPLAY (run the test through tests/realx/with-x.sh)";

// The connection of the drivers on the test's thread, opened at first use.
Display* MainConnection()
{
    // Opened once, on the first call, and closed at exit; when no server is reachable the null is
    // kept, and later calls do not try again.
    static const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    return display.get();
}

Display* MainConnectionOrThrow()
{
    Display* display = MainConnection();
    if (display == nullptr) throw std::runtime_error(NoServer);
    return display;
}

std::string Hex(unsigned long value)
{
    char text[32];
    // For example 255 becomes "0xff".
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The keysyms of a key without and with Shift.
std::pair<KeySym, KeySym> LevelsOf(Display* display, KeyCode code)
{
    int perCode = 0;
    // perCode is the number of keysyms the server lists for each keycode; the first two are the
    // key's levels without and with Shift, and NoSymbol stands for a level that is not listed.
    KeySym* syms = XGetKeyboardMapping(display, code, 1, &perCode);
    std::pair<KeySym, KeySym> levels{NoSymbol, NoSymbol};
    if (syms != nullptr) {
        if (perCode > 0) levels.first = syms[0];
        if (perCode > 1) levels.second = syms[1];
        XFree(syms);
    }
    return levels;
}

// delayMs is XTEST's delay: the server waits that many milliseconds before it processes the event;
// CurrentTime asks for no wait.
void SendKey(Display* display, KeyCode code, bool down, unsigned long delayMs = CurrentTime)
{
    XTestFakeKeyEvent(display, code, down ? True : False, delayMs);
}

// A key struck again at once looks like a held key to the program: a
// release followed by a press of the same key within a few milliseconds
// is taken for a key repeat. No finger strikes a key again that fast: the
// server waits this long before the press of a key that the stroke before
// (on any connection) struck too.
constexpr unsigned long RestrikeMs = 20;
// The keycode of the last stroke sent from any thread of the process; atomic because typist
// threads send strokes too.
std::atomic<KeyCode> g_lastKey{0};

KeyCode CodeOrThrow(Display* display, KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(display, sym);
    // Keycode 0 means that no key of the keyboard map produces the keysym.
    if (code == 0) throw std::runtime_error("the keyboard has no key for keysym " + Hex(sym));
    return code;
}

// One stroke: modifiers down, the key down and up, modifiers up, sent
// together so that no key stays down while the sender waits.
void SendStroke(Display* display, const XStrokes::Stroke& stroke)
{
    const KeyCode code = CodeOrThrow(display, stroke.keysym);
    ShiftState shift = stroke.shift;
    if (stroke.typed) {
        // For typed characters the key's levels decide Shift: when the keysym is the key's shifted
        // level (an upper-case letter on a key whose plain level is its lower case), Shift is
        // added; a keysym on neither of the first two levels cannot be typed with one key.
        const auto [plain, shifted] = LevelsOf(display, code);
        if (plain != stroke.keysym) {
            if (shifted != stroke.keysym) throw std::runtime_error("no single key types keysym " + Hex(stroke.keysym));
            shift = ShiftState(shift.bits | ssShift);
        }
    }
    // Modifiers go down in this order and come up in the reverse order below.
    const std::pair<ShiftFlag, KeySym> modifierKeys[] = {{ssCtrl, XK_Control_L}, {ssAlt, XK_Alt_L}, {ssShift, XK_Shift_L}};
    // The exchange records this key and tells whether the stroke before struck it too; the delay
    // then goes to the first event sent, the first modifier down when there is one, so that typing
    // "aa" holds the second 'a' back 20 ms, and typing "aA" holds back the Shift before it.
    unsigned long delayMs = g_lastKey.exchange(code) == code ? RestrikeMs : CurrentTime;
    std::vector<KeyCode> held;
    for (const auto& [flag, sym] : modifierKeys) {
        if (!shift.Has(flag)) continue;
        held.push_back(CodeOrThrow(display, sym));
        SendKey(display, held.back(), true, std::exchange(delayMs, CurrentTime));
    }
    // delayMs is still the restrike delay here only when no modifier took it.
    SendKey(display, code, true, delayMs);
    SendKey(display, code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) SendKey(display, *it, false);
    // Sends the buffered requests without waiting for the server.
    XFlush(display);
}

KeySym KeysymOfVirtualKey(int virtualKey)
{
    // Letter keys map to the lower-case keysym; Shift comes from the ShiftState given to Key,
    // since such strokes are not typed and skip the level check.
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + static_cast<KeySym>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + static_cast<KeySym>(virtualKey - '0');
    // Function keys map by offset, so VK_F1 + 4 gives XK_F5.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return XK_F1 + static_cast<KeySym>(virtualKey - VK_F1);
    switch (virtualKey) {
    case VK_BACK: return XK_BackSpace;
    case VK_TAB: return XK_Tab;
    case VK_RETURN: return XK_Return;
    case VK_ESCAPE: return XK_Escape;
    case VK_SPACE: return XK_space;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_END: return XK_End;
    case VK_HOME: return XK_Home;
    case VK_LEFT: return XK_Left;
    case VK_UP: return XK_Up;
    case VK_RIGHT: return XK_Right;
    case VK_DOWN: return XK_Down;
    case VK_INSERT: return XK_Insert;
    case VK_DELETE: return XK_Delete;
    default: return NoSymbol;
    }
}

// Only the four control characters and printable ASCII have a keysym; each byte of a multi-byte
// UTF-8 character falls outside ' ' to '~', so non-ASCII text is refused by Text.
KeySym KeysymOfCharacter(char ch)
{
    switch (ch) {
    case '\r': return XK_Return;
    case '\x1b': return XK_Escape;
    case '\t': return XK_Tab;
    case '\b': return XK_BackSpace;
    default: break;
    }
    // The keysyms of printable ASCII are its codes.
    if (ch >= ' ' && ch <= '~') return static_cast<KeySym>(ch);
    return NoSymbol;
}

} // namespace

bool XTestAvailable()
{
    Display* display = MainConnection();
    int event = 0, error = 0, major = 0, minor = 0;
    // The extension is asked for only when the connection exists; its version numbers are not
    // checked.
    return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
}

// ---- keys ----

XStrokes& XStrokes::Text(const std::string& text)
{
    // One stroke per byte, marked as typed and with no shift: SendStroke finds the Shift a
    // character needs.
    for (char ch : text) {
        const KeySym sym = KeysymOfCharacter(ch);
        if (sym == NoSymbol)
            throw std::invalid_argument("XStrokes::Text: no key types character " + Hex(static_cast<unsigned char>(ch)));
        m_strokes.push_back({sym, {}, true});
    }
    return *this;
}

XStrokes& XStrokes::Key(int virtualKey, ShiftState shift)
{
    const KeySym sym = KeysymOfVirtualKey(virtualKey);
    if (sym == NoSymbol) throw std::invalid_argument("XStrokes::Key: no such key " + std::to_string(virtualKey));
    // Only Shift, Ctrl and Alt are kept, since SendStroke has a key only for these three; any
    // other flag is dropped.
    m_strokes.push_back({sym, ShiftState(shift.bits & (ssShift | ssCtrl | ssAlt)), false});
    return *this;
}

void XType(const XStrokes& strokes, int msPerKey)
{
    // With no pace all strokes go on the main connection from this thread, and XSync returns once
    // the server has processed them; the program has not necessarily handled them yet.
    if (msPerKey <= 0) {
        Display* display = MainConnectionOrThrow();
        for (const XStrokes::Stroke& stroke : strokes.Strokes()) SendStroke(display, stroke);
        XSync(display, False);
        return;
    }
    // With a pace a typist thread sends the keys while this thread keeps processing the program's
    // events in WaitUntil, so the program takes them as they arrive. For 10 strokes at 50 ms the
    // time-out is 20000 + 2 * 50 * 10 = 21000 ms.
    XTypist typist;
    typist.Type(strokes, msPerKey);
    // The safety net grows with the time the typing takes.
    const int timeoutMs = 20000 + 2 * msPerKey * static_cast<int>(strokes.Count());
    if (!WaitUntil([&] { return typist.Done(); }, timeoutMs))
        throw std::runtime_error("XType: the typist did not finish");
    // Join rethrows an exception the typist thread raised.
    typist.Join();
}

void XCatchUp()
{
    // Null when the program does not run on the X11 platform of the toolkit.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) throw std::runtime_error(NoServer);
    // A round trip on each connection.
    xcb_connection_t* program = x11->connection();
    // The reply can only come after the server has processed every request the program's
    // connection sent before it; the same holds for XSync on the drivers' connection. The
    // program's events are not processed here.
    std::free(xcb_get_input_focus_reply(program, xcb_get_input_focus(program), nullptr));
    XSync(MainConnectionOrThrow(), False);
}

void XTypeWhileTheProgramStalls(const XStrokes& strokes)
{
    // On the program's own connection, behind what it has asked so far: no
    // other client is served from then on until the last key has gone.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The Xlib display of the program's own connection, on which the grab and the keys are sent.
    Display* program = x11 != nullptr ? x11->display() : nullptr;
    if (program == nullptr) throw std::runtime_error(NoServer);
    // What the drivers sent before (the pointer moved) is done first.
    XSync(MainConnectionOrThrow(), False);
    // The XTEST requests go on the connection that holds the grab, so they are served while every
    // other client waits; this thread, the program's, reads none of the resulting events until it
    // next processes events, so the keys reach it together.
    XGrabServer(program);
    for (const XStrokes::Stroke& stroke : strokes.Strokes()) SendStroke(program, stroke);
    XUngrabServer(program);
    // Waits until the server has taken the ungrab and every key.
    XSync(program, False);
}

void XTypeText(const std::string& text, int msPerKey) { XType(XStrokes().Text(text), msPerKey); }

void XPressKey(int virtualKey, ShiftState shift, int msPerKey) { XType(XStrokes().Key(virtualKey, shift), msPerKey); }

// Joins a running typist; an exception from its thread becomes a test failure instead of leaving
// the destructor.
XTypist::~XTypist()
{
    try {
        Join();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the typist failed: " << e.what();
    }
}

void XTypist::Type(const XStrokes& strokes, int msPerKey)
{
    // Any earlier typing ends first, and its error is rethrown, before m_thread is assigned:
    // assigning to a joinable std::thread would call std::terminate.
    Join();
    m_done = false;
    // The strokes are copied into the thread, so the caller's XStrokes may go meanwhile.
    m_thread = std::thread([this, strokes, msPerKey] {
        try {
            // The thread opens a connection of its own rather than using the main one.
            const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
            if (!display) throw std::runtime_error(NoServer);
            bool first = true;
            for (const XStrokes::Stroke& stroke : strokes.Strokes()) {
                // The typist's pace: the pause between two strokes.
                if (!first && msPerKey > 0) std::this_thread::sleep_for(std::chrono::milliseconds(msPerKey));
                first = false;
                SendStroke(display.get(), stroke);
            }
            // The sync comes before m_done is set, so Done means that the server has taken every
            // stroke.
            XSync(display.get(), False);
        } catch (...) {
            // Kept for Join to rethrow on the test's thread.
            m_error = std::current_exception();
        }
        m_done = true;
    });
}

void XTypist::Join()
{
    if (m_thread.joinable()) m_thread.join();
    // The error is cleared before it is rethrown, so a later Join or the destructor does not throw
    // it again.
    if (m_error) {
        std::exception_ptr error = m_error;
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

namespace {
class KeyArrivalFilter : public QObject {
public:
    // Key strokes completed at a window, counted at their release.
    int count = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window system hands each key event to a window first; the
        // widgets get it from there.
        if (event->type() == QEvent::KeyRelease && watched->isWindowType() && event->spontaneous()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const int k = key->key();
            const bool modifier = k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta;
            if (!modifier && !key->isAutoRepeat()) ++count;
        }
        // The filter only counts: every event goes on.
        return false;
    }
};
} // namespace

KeyArrivals::KeyArrivals() : m_filter(std::make_unique<KeyArrivalFilter>())
{
    // A filter on the application sees the events of every object, windows among them.
    QCoreApplication::instance()->installEventFilter(m_filter.get());
}

KeyArrivals::~KeyArrivals() = default; // the filter leaves the application as it goes

int KeyArrivals::Count() const { return static_cast<const KeyArrivalFilter*>(m_filter.get())->count; }

// ---- mouse ----

void XMovePointer(int x, int y)
{
    Display* display = MainConnectionOrThrow();
    // Screen -1 is the current screen; x and y are root coordinates.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void XMouseButton(MouseButton button, bool down)
{
    Display* display = MainConnectionOrThrow();
    // X numbers the buttons 1 left, 2 middle and 3 right; any other MouseButton is taken as the
    // left.
    const unsigned number = button == mbRight ? 3 : button == mbMiddle ? 2 : 1;
    XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
    XFlush(display);
}

bool XPointAt(Control& control, int x, int y, int timeoutMs)
{
    // Client coordinates become screen coordinates; the wait ends once the program has handled the
    // pointer's entry and marks the widget under the mouse, and false comes back on time-out.
    const Point point = control.ClientToScreen({x, y});
    XMovePointer(point.x, point.y);
    QWidget* widget = control.Widget();
    return WaitUntil([widget] { return widget->underMouse(); }, timeoutMs);
}

void XClick(MouseButton button)
{
    XMouseButton(button, true);
    XMouseButton(button, false);
}

bool XHasFocus(const Control& control)
{
    Display* display = MainConnectionOrThrow();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The server's focus is compared with the native window of the control's top-level widget;
    // winId() makes that native window when there is none yet.
    return focus == static_cast<Window>(control.Widget()->window()->winId());
}

void XFocusAsAManagerWould(const QWidget* window)
{
    // A connection of its own, opened once and kept, so that the focus is set by a client other
    // than the program, as a window manager is.
    static const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                                         xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0) throw std::runtime_error(NoServer);
    const auto id = static_cast<xcb_window_t>(window->winId());
    // (A window that is not shown gets an error, which is the refusal.)
    std::free(xcb_request_check(connection.get(), xcb_set_input_focus_checked(connection.get(), XCB_INPUT_FOCUS_POINTER_ROOT,
                                                                           id, XCB_CURRENT_TIME)));
}

std::vector<std::string> XStrayWindows()
{
    // The program's shown top-level windows by X id; internalWinId() is 0 for a widget with no
    // native window, and unlike winId() it does not make one.
    std::vector<Window> shown;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->internalWinId() != 0) shown.push_back(static_cast<Window>(top->internalWinId()));
    Display* display = MainConnectionOrThrow();
    const Window root = DefaultRootWindow(display);
    // A client stores its process id in _NET_WM_PID; windows carrying this process's id are the
    // program's.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const auto pid = static_cast<unsigned long>(getpid());
    std::vector<std::string> strays;
    // No window comes or goes while the tree is read.
    XGrabServer(display);
    // A walk of the whole window tree with an explicit stack; each window's children are queued
    // before its own checks, so windows below an unmapped one are still visited.
    std::vector<Window> pending{root};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        Window rootOfTree = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &rootOfTree, &parent, &children, &count) != 0 && children != nullptr) {
            pending.insert(pending.end(), children, children + count);
            XFree(children);
        }
        XWindowAttributes attributes;
        // The root, windows that went meanwhile and windows that cannot be seen are skipped.
        if (window == root || XGetWindowAttributes(display, window, &attributes) == 0 ||
            attributes.map_state != IsViewable)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Exactly one 32-bit CARDINAL item must be there, equal to this process's id.
        const bool ours = XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                                             &items, &after, &data) == Success &&
                          type == XA_CARDINAL && format == 32 && items == 1 &&
                          *reinterpret_cast<const unsigned long*>(data) == pid; // 32-bit items come as longs
        if (data != nullptr) XFree(data);
        // A viewable window of this process that the toolkit does not list as shown is reported as
        // its id and size, such as "0x2a00005 640x480".
        if (ours && std::find(shown.begin(), shown.end(), window) == shown.end())
            strays.push_back(Hex(window) + " " + std::to_string(attributes.width) + "x" +
                             std::to_string(attributes.height));
    }
    XUngrabServer(display);
    // Makes sure the ungrab has reached the server before the list comes back.
    XSync(display, False);
    return strays;
}

// ---- other clients ----

namespace {

using Connection = std::unique_ptr<Display, int (*)(Display*)>;

Connection OpenOrThrow()
{
    // A fresh connection for each call, closed when the returned pointer goes.
    Connection display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) throw std::runtime_error(NoServer);
    return display;
}

bool ManagerRuns(Display* display)
{
    // With only_if_exists true the atom is None when no client ever made it, which means no
    // manager announced itself.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool runs = false;
    // A manager stores the id of a window of its own on the root; any nonzero id is taken as a
    // running manager, without reading that window.
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        runs = *reinterpret_cast<const unsigned long*>(data) != 0; // 32-bit items come as longs
    if (data != nullptr) XFree(data);
    return runs;
}

} // namespace

bool WindowManagerRuns() { return ManagerRuns(MainConnectionOrThrow()); }

namespace {

// Whether the server answers a round trip on the connection within the time
// (it serves no other client while one holds a grab of it). When it does
// not, the reply is collected once the caller has let the holder go on.
bool AnswersWithin(xcb_connection_t* connection, std::chrono::milliseconds time, xcb_get_input_focus_cookie_t* late)
{
    // The request is flushed, then its reply is polled without blocking every 2 ms until the
    // deadline.
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Nonzero once a reply or an error has come; either is freed.
        if (xcb_poll_for_reply(connection, cookie.sequence, &reply, &error) != 0) {
            std::free(reply);
            std::free(error);
            return true;
        }
        if (xcb_connection_has_error(connection) != 0) throw std::runtime_error("the X server went away");
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    *late = cookie;
    return false;
}

} // namespace

XHeldWindowManager::XHeldWindowManager(int holdMs)
{
    // The manager's process comes from QM_TEST_WM_PID; without a positive id nothing is stopped
    // and m_manager is not set here.
    const char* named = std::getenv("QM_TEST_WM_PID");
    const int manager = named != nullptr ? std::atoi(named) : 0;
    if (manager <= 0) return;
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> probe(xcb_connect(nullptr, nullptr),
                                                                              xcb_disconnect);
    if (xcb_connection_has_error(probe.get()) != 0) throw std::runtime_error(NoServer);
    // Two round trips while it stands still: the second one after the server
    // has taken what the manager had sent before it stopped (a grab among it).
    for (int attempt = 1;; ++attempt) {
        // A manager stopped while it holds a server grab would keep the probe from being answered;
        // it is then continued, and a new attempt follows 20 ms later.
        kill(manager, SIGSTOP);
        xcb_get_input_focus_cookie_t late{};
        const auto wait = std::chrono::milliseconds(300);
        if (AnswersWithin(probe.get(), wait, &late) && AnswersWithin(probe.get(), wait, &late)) break;
        kill(manager, SIGCONT);
        // Blocks until the delayed reply comes, which happens once the continued manager has let
        // the server go.
        std::free(xcb_get_input_focus_reply(probe.get(), late, nullptr));
        // At most 50 attempts, each up to two 300 ms waits and a 20 ms pause: about 31 s at worst.
        if (attempt == 50) throw std::runtime_error("the window manager never stood still without a grab of the server");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_manager = manager;
    // The watcher continues the manager after holdMs unless Release did first; m_manager set to 0
    // under the mutex marks it continued, so SIGCONT is sent once by either side.
    m_watch = std::thread([this, holdMs] {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait_for(lock, std::chrono::milliseconds(holdMs), [this] { return m_manager == 0; });
        if (m_manager != 0) kill(std::exchange(m_manager, 0), SIGCONT);
    });
}

XHeldWindowManager::~XHeldWindowManager()
{
    Release();
    // Release comes before the join so that the watcher wakes at once rather than after holdMs.
    if (m_watch.joinable()) m_watch.join();
}

void XHeldWindowManager::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_manager != 0) kill(std::exchange(m_manager, 0), SIGCONT);
    }
    // The notify follows the unlock; the watcher's predicate reads m_manager under the mutex.
    m_released.notify_all();
}

void XAskToClose(const Control& control)
{
    Display* display = MainConnectionOrThrow();
    const auto window = static_cast<Window>(control.Widget()->window()->winId());
    const bool manager = ManagerRuns(display);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.format = 32;
    // With a manager the request goes to the root for the manager to act on, following the EWMH;
    // without one the window gets the WM_DELETE_WINDOW protocol message straight, as a manager
    // would send it.
    if (manager) {
        request.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        request.xclient.data.l[0] = CurrentTime;
        request.xclient.data.l[1] = 2; // from the user (a pager)
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
    } else {
        request.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        request.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &request);
    }
    // Returns once the server has taken the message; the program has not necessarily handled it.
    XSync(display, False);
}

namespace {
class CloseRequestFilter : public QObject {
public:
    explicit CloseRequestFilter(QWidget* window) : window(window) {}
    // A guarded pointer: once the window is deleted, nothing is counted.
    const QPointer<QWidget> window;
    int count = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window system hands the request to the window's handle.
        if (event->type() == QEvent::Close && watched->isWindowType() && !window.isNull() &&
            watched == window->windowHandle())
            ++count;
        return false;
    }
};
} // namespace

CloseRequests::CloseRequests(const Control& control)
    : m_filter(std::make_unique<CloseRequestFilter>(control.Widget()->window()))
{
    QCoreApplication::instance()->installEventFilter(m_filter.get());
}

CloseRequests::~CloseRequests() = default; // the filter leaves the application as it goes

int CloseRequests::Count() const { return static_cast<const CloseRequestFilter*>(m_filter.get())->count; }

bool XKeyboardGrabbable()
{
    // A grab on the root from a fresh connection fails while another client holds the keyboard; on
    // success it is released and synced at once, so the probe holds nothing afterwards.
    const Connection display = OpenOrThrow();
    if (XGrabKeyboard(display.get(), DefaultRootWindow(display.get()), False, GrabModeAsync, GrabModeAsync,
                      CurrentTime) != GrabSuccess)
        return false;
    XUngrabKeyboard(display.get(), CurrentTime);
    XSync(display.get(), False);
    return true;
}

bool XPointerGrabbable()
{
    const Connection display = OpenOrThrow();
    // No event mask: the grab only tests whether the pointer can be taken.
    if (XGrabPointer(display.get(), DefaultRootWindow(display.get()), False, 0, GrabModeAsync, GrabModeAsync, None,
                     None, CurrentTime) != GrabSuccess)
        return false;
    XUngrabPointer(display.get(), CurrentTime);
    XSync(display.get(), False);
    return true;
}

// What the serving thread and the test's thread share, and the test's own
// connection.
struct XOtherProgram::State {
    // Guards every field the serving thread sets; changed is notified at each change the
    // constructor waits for.
    mutable std::mutex mutex;
    std::condition_variable changed;
    // Set by the serving thread.
    Window window = None;
    bool mapped = false;
    bool visible = false;
    bool ended = false;
    std::string error;
    // Button presses on the window and the printable characters typed at it.
    int presses = 0;
    std::string typed;

    // The test's connection.
    Display* asking = nullptr;
    // The serving thread ends when the write end is closed.
    int wake[2] = {-1, -1};
    std::thread thread;

    void Serve(int x, int y, int width, int height, const std::string& title);
    void Handle(Display* display, const XEvent& event);
    void Stop();
};

void XOtherProgram::State::Serve(int x, int y, int width, int height, const std::string& title)
{
    Display* const display = XOpenDisplay(nullptr);
    // The failure is reported through the state, so the constructor's wait ends at once.
    if (display == nullptr) {
        const std::lock_guard lock(mutex);
        error = NoServer;
        ended = true;
        changed.notify_all();
        return;
    }
    const int screen = DefaultScreen(display);
    const Window own = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                                           static_cast<unsigned>(height), 0, BlackPixel(display, screen),
                                           WhitePixel(display, screen));
    XStoreName(display, own, title.c_str());
    // The place and size are the user's: a window manager keeps them.
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | USSize;
    size->x = x;
    size->y = y;
    size->width = width;
    size->height = height;
    XSetWMNormalHints(display, own, size);
    XFree(size);
    XWMHints* hints = XAllocWMHints();
    // The input hint lets the window take the focus, and the initial state shows it normally
    // rather than iconified.
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, own, hints);
    XFree(hints);
    // Visibility tells when it can be seen: a window manager maps the
    // window inside its frame, the frame perhaps after it.
    XSelectInput(display, own,
                 ButtonPressMask | KeyPressMask | FocusChangeMask | StructureNotifyMask | VisibilityChangeMask);
    {
        const std::lock_guard lock(mutex);
        // Published before the map, so that the constructor can read it once the window is seen.
        window = own;
    }
    XMapWindow(display, own);

    // Serves the events until the wake pipe closes (or the connection does).
    for (;;) {
        // Events Xlib has already read into its queue would not wake poll on the socket, so the
        // queue is drained first; XPending also flushes what is pending.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            Handle(display, event);
        }
        // Blocks until the server or the wake pipe has something; an interrupted poll is retried
        // and any other poll failure ends serving.
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Activity on the wake pipe, or a socket that failed or hung up, ends the loop.
        if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) break;
    }
    // The window and the connection go on the thread that made them, before ended is set.
    XDestroyWindow(display, own);
    XCloseDisplay(display);
    const std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
}

void XOtherProgram::State::Handle(Display* display, const XEvent& event)
{
    switch (event.type) {
    case MapNotify:
    case UnmapNotify:
    case VisibilityNotify: {
        const std::lock_guard lock(mutex);
        // The constructor waits for both mapped and visible; an unmap clears them together.
        if (event.type == MapNotify) mapped = true;
        if (event.type == UnmapNotify) mapped = visible = false;
        // It is viewable when told of its visibility (it cannot be before
        // it is mapped).
        if (event.type == VisibilityNotify) visible = true;
        changed.notify_all();
        break;
    }
    case ButtonPress: {
        {
            const std::lock_guard lock(mutex);
            ++presses;
        }
        // A click gives the window the focus, with the click's timestamp, as a click-to-focus
        // client does.
        XSetInputFocus(display, event.xbutton.window, RevertToParent, event.xbutton.time);
        break;
    }
    case XKeyPressEvent: {
        XKeyEvent key = event.xkey;
        char text[16];
        KeySym sym = NoSymbol;
        // The keysym is translated with the modifiers of the event; only printable ASCII is kept,
        // so Return or Escape add nothing to typed.
        const int length = XLookupString(&key, text, sizeof text, &sym, nullptr);
        const std::lock_guard lock(mutex);
        for (int i = 0; i < length; ++i)
            if (text[i] >= ' ' && text[i] <= '~') typed += text[i];
        break;
    }
    default: break;
    }
}

void XOtherProgram::State::Stop()
{
    // The write end closes first so the serving thread wakes; the read end closes only after the
    // join, since the thread polls it; every step skips what was never made, so Stop may run on a
    // half-built state.
    if (wake[1] >= 0) close(std::exchange(wake[1], -1));
    if (thread.joinable()) thread.join();
    if (wake[0] >= 0) close(std::exchange(wake[0], -1));
    if (asking != nullptr) XCloseDisplay(std::exchange(asking, nullptr));
}

XOtherProgram::XOtherProgram(int x, int y, int width, int height, const std::string& title)
    : m_state(std::make_unique<State>())
{
    // Checked before any connection, pipe or thread is made.
    if (width <= 0 || height <= 0) throw std::invalid_argument("XOtherProgram: an empty rectangle");
    State& s = *m_state;
    try {
        s.asking = XOpenDisplay(nullptr);
        if (s.asking == nullptr) throw std::runtime_error(NoServer);
        if (pipe2(s.wake, O_CLOEXEC) != 0) throw std::runtime_error("XOtherProgram: no pipe");
        // The thread holds the state by reference: it lives in m_state, and Stop joins the thread
        // before the state can go.
        s.thread = std::thread([&s, x, y, width, height, title] { s.Serve(x, y, width, height, title); });
        Window window = None;
        {
            std::unique_lock lock(s.mutex);
            // The time-out only keeps a fault from hanging the run.
            const bool shown = s.changed.wait_for(lock, std::chrono::seconds(20),
                                                  [&] { return (s.mapped && s.visible) || s.ended; });
            if (!s.error.empty()) throw std::runtime_error("XOtherProgram: " + s.error);
            if (!shown || s.ended) throw std::runtime_error("XOtherProgram: the window was never shown");
            window = s.window;
        }
        XWindowAttributes attributes;
        Window child = None;
        // The window's centre in root coordinates, through the test's connection: for a 200x100
        // window, its point (100, 50).
        if (XGetWindowAttributes(s.asking, window, &attributes) == 0 ||
            !XTranslateCoordinates(s.asking, window, DefaultRootWindow(s.asking), attributes.width / 2,
                                   attributes.height / 2, &m_centerX, &m_centerY, &child))
            throw std::runtime_error("XOtherProgram: the window has no place on the screen");
    } catch (...) {
        // Whatever was made so far is released before the exception goes on.
        s.Stop();
        throw;
    }
}

XOtherProgram::~XOtherProgram() { m_state->Stop(); }

int XOtherProgram::Presses() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->presses;
}

std::string XOtherProgram::Typed() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->typed;
}

bool XOtherProgram::HasFocus() const
{
    Window focus = None;
    int revert = 0;
    // The server's focus is compared with the window the serving thread made.
    XGetInputFocus(m_state->asking, &focus, &revert);
    return focus == m_state->window;
}

void XOtherProgram::Activate()
{
    Display* const display = m_state->asking;
    const Window window = m_state->window;
    // With a manager the activation is asked of it through the root, as a pager asks; without one
    // the window is raised and given the focus directly. XSync returns once the server has taken
    // the requests.
    if (ManagerRuns(display)) {
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = window;
        request.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 2; // from the user (a pager)
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &request);
        XRaiseWindow(display, window);
    } else {
        XRaiseWindow(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XSync(display, False);
}

// ---- waiting ----

namespace {
// Ends the message loops that run (the toolkit's dialogs, the program's modal
// forms, a menu).
void EndMessageLoops()
{
    // Visible toolkit dialogs are rejected; the program's modal forms get mrCancel,
    // Form::RunningModal being asked again after each; then the active pop-up is closed.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) dialog->reject();
    while (Form* modal = Form::RunningModal()) modal->SetModalResult(mrCancel);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}
} // namespace

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    // Requests the drivers sent before are taken by the server before the wait starts; with no
    // connection the step is skipped.
    if (Display* display = MainConnection()) XSync(display, False);
    // A message loop that still runs inside the wait when its time is up (a
    // dialog that nothing answers) would keep the wait from ever ending: it
    // is ended, and so is whatever comes up after it, until the wait has its
    // turn again and fails.
    const int level = QThread::currentThread()->loopLevel();
    bool reported = false;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() <= level) return;
        if (!std::exchange(reported, true)) ADD_FAILURE() << "a message loop still ran inside a wait whose time was up";
        EndMessageLoops();
        stop.start(250);
    });
    stop.start(timeoutMs);
    // The timer fires from WaitFor's event processing or from a message loop running inside it.
    return WaitFor(condition, timeoutMs);
}

} // namespace plat
