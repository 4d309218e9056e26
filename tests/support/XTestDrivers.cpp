#include "tests/support/XTestDrivers.h"

#include "tests/support/UiDrivers.h"

#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtAccess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <utility>

// The X headers come last: their macros (KeyPress, KeyRelease, None, ...)
// would clash with the names of Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress
#undef KeyRelease

namespace plat {

namespace {

const char* const NoServer = "no X server with XTEST on DISPLAY (run the test through tests/realx/with-x.sh)";

// The connection of the drivers on the test's thread, opened at first use.
Display* MainConnection()
{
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
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The keysyms of a key without and with Shift.
std::pair<KeySym, KeySym> LevelsOf(Display* display, KeyCode code)
{
    int perCode = 0;
    KeySym* syms = XGetKeyboardMapping(display, code, 1, &perCode);
    std::pair<KeySym, KeySym> levels{NoSymbol, NoSymbol};
    if (syms != nullptr) {
        if (perCode > 0) levels.first = syms[0];
        if (perCode > 1) levels.second = syms[1];
        XFree(syms);
    }
    return levels;
}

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
std::atomic<KeyCode> g_lastKey{0};

KeyCode CodeOrThrow(Display* display, KeySym sym)
{
    const KeyCode code = XKeysymToKeycode(display, sym);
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
        const auto [plain, shifted] = LevelsOf(display, code);
        if (plain != stroke.keysym) {
            if (shifted != stroke.keysym) throw std::runtime_error("no single key types keysym " + Hex(stroke.keysym));
            shift = ShiftState(shift.bits | ssShift);
        }
    }
    const std::pair<ShiftFlag, KeySym> modifierKeys[] = {{ssCtrl, XK_Control_L}, {ssAlt, XK_Alt_L}, {ssShift, XK_Shift_L}};
    unsigned long delayMs = g_lastKey.exchange(code) == code ? RestrikeMs : CurrentTime;
    std::vector<KeyCode> held;
    for (const auto& [flag, sym] : modifierKeys) {
        if (!shift.Has(flag)) continue;
        held.push_back(CodeOrThrow(display, sym));
        SendKey(display, held.back(), true, std::exchange(delayMs, CurrentTime));
    }
    SendKey(display, code, true, delayMs);
    SendKey(display, code, false);
    for (auto it = held.rbegin(); it != held.rend(); ++it) SendKey(display, *it, false);
    XFlush(display);
}

KeySym KeysymOfVirtualKey(int virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + static_cast<KeySym>(virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + static_cast<KeySym>(virtualKey - '0');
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
    return display != nullptr && XTestQueryExtension(display, &event, &error, &major, &minor);
}

// ---- keys ----

XStrokes& XStrokes::Text(const std::string& text)
{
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
    m_strokes.push_back({sym, ShiftState(shift.bits & (ssShift | ssCtrl | ssAlt)), false});
    return *this;
}

void XType(const XStrokes& strokes, int msPerKey)
{
    if (msPerKey <= 0) {
        Display* display = MainConnectionOrThrow();
        for (const XStrokes::Stroke& stroke : strokes.Strokes()) SendStroke(display, stroke);
        XSync(display, False);
        return;
    }
    XTypist typist;
    typist.Type(strokes, msPerKey);
    // The safety net grows with the time the typing takes.
    const int timeoutMs = 20000 + 2 * msPerKey * static_cast<int>(strokes.Count());
    if (!WaitUntil([&] { return typist.Done(); }, timeoutMs))
        throw std::runtime_error("XType: the typist did not finish");
    typist.Join();
}

void XTypeText(const std::string& text, int msPerKey) { XType(XStrokes().Text(text), msPerKey); }

void XPressKey(int virtualKey, ShiftState shift, int msPerKey) { XType(XStrokes().Key(virtualKey, shift), msPerKey); }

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
    Join();
    m_done = false;
    m_thread = std::thread([this, strokes, msPerKey] {
        try {
            const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
            if (!display) throw std::runtime_error(NoServer);
            bool first = true;
            for (const XStrokes::Stroke& stroke : strokes.Strokes()) {
                // The typist's pace: the pause between two strokes.
                if (!first && msPerKey > 0) std::this_thread::sleep_for(std::chrono::milliseconds(msPerKey));
                first = false;
                SendStroke(display.get(), stroke);
            }
            XSync(display.get(), False);
        } catch (...) {
            m_error = std::current_exception();
        }
        m_done = true;
    });
}

void XTypist::Join()
{
    if (m_thread.joinable()) m_thread.join();
    if (m_error) {
        std::exception_ptr error = m_error;
        m_error = nullptr;
        std::rethrow_exception(error);
    }
}

namespace {
class KeyArrivalFilter : public QObject {
public:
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
        return false;
    }
};
} // namespace

KeyArrivals::KeyArrivals() : m_filter(std::make_unique<KeyArrivalFilter>())
{
    QCoreApplication::instance()->installEventFilter(m_filter.get());
}

KeyArrivals::~KeyArrivals() = default; // the filter leaves the application as it goes

int KeyArrivals::Count() const { return static_cast<const KeyArrivalFilter*>(m_filter.get())->count; }

// ---- mouse ----

void XMovePointer(int x, int y)
{
    Display* display = MainConnectionOrThrow();
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
}

void XMouseButton(MouseButton button, bool down)
{
    Display* display = MainConnectionOrThrow();
    const unsigned number = button == mbRight ? 3 : button == mbMiddle ? 2 : 1;
    XTestFakeButtonEvent(display, number, down ? True : False, CurrentTime);
    XFlush(display);
}

bool XPointAt(Control& control, int x, int y, int timeoutMs)
{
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
    return focus == static_cast<Window>(control.Widget()->window()->winId());
}

// ---- waiting ----

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    if (Display* display = MainConnection()) XSync(display, False);
    return WaitFor(condition, timeoutMs);
}

} // namespace plat
