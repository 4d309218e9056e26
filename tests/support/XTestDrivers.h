#pragma once
// Drivers for tests on a real X server (tests/realx/with-x.sh starts one):
// keys and mouse events sent through the server's XTEST extension, as a
// person's keyboard and mouse send them. They go through the server's
// keyboard mapping and focus: a key reaches whichever window has the X
// input focus when the server takes it, a click whichever window lies under
// the pointer. The drivers talk to the server on connections of their own;
// the program keeps its own.
//
// The program sees what was sent only while it processes its events, which
// WaitUntil does until a condition holds. No test decides anything by
// time; WaitUntil's time-out only keeps a fault from hanging the run.
#include "platform/base/ShiftState.h"
#include "platform/ui/Control.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;
class QWidget;

namespace plat {

// Whether DISPLAY names a server that can be reached and offers XTEST.
bool XTestAvailable();

// A sequence of key strokes, built by chaining:
//   XStrokes().Text("ab").Key(VK_HOME).Key(VK_END, ssShift)
class XStrokes {
public:
    // A stroke for each character of the text, with Shift where the
    // keyboard needs it for that character (capitals, shifted symbols);
    // "\r" is Enter, "\x1b" Esc, "\t" Tab, "\b" Backspace. Only characters
    // of the keyboard (printable ASCII) can be typed: others throw
    // std::invalid_argument.
    XStrokes& Text(const std::string& text);
    // One stroke of a virtual key (Keys.h: letters, digits, Enter, Esc,
    // Tab, Backspace, Space, the arrows and the keys above them, F1 to F12)
    // with the modifier keys of `shift` (ssShift, ssCtrl, ssAlt) held;
    // others throw std::invalid_argument.
    XStrokes& Key(int virtualKey, ShiftState shift = {});

    size_t Count() const { return m_strokes.size(); }

    struct Stroke {
        unsigned long keysym = 0;
        // Modifiers held; for a typed character Shift is added when the
        // keyboard needs it.
        ShiftState shift;
        bool typed = false;
    };
    const std::vector<Stroke>& Strokes() const { return m_strokes; }

private:
    std::vector<Stroke> m_strokes;
};

// Sends the strokes (each a press and release, with its modifiers pressed
// before and released after). With msPerKey 0 they all go at once and the
// call returns without processing the program's events: the keys wait in
// the server for the program to take them. With msPerKey above 0 they are
// typed at that pace on the typist's thread (XTypist) while the program
// processes its events, and the call returns once the last was sent.
void XType(const XStrokes& strokes, int msPerKey = 0);
void XTypeText(const std::string& text, int msPerKey = 0);
void XPressKey(int virtualKey, ShiftState shift = {}, int msPerKey = 0);

// For a test's handler that stands in for a busy moment of the program (it
// stalls where it is, as on a loaded machine) while the user acts:
// - XCatchUp returns once the server has done what the program and the
//   drivers asked of it so far;
// - XTypeWhileTheProgramStalls types the strokes right behind what the
//   program has asked so far, while the server serves nobody else (a window
//   manager does nothing meanwhile either), and returns once the server has
//   delivered them where its focus sent them.
// The program sees what came when it next processes its events.
void XCatchUp();
void XTypeWhileTheProgramStalls(const XStrokes& strokes);

// A typist on a thread of its own with a connection of its own, so that the
// program (on the test's thread) runs while the keys come:
//   XTypist typist;
//   typist.Type(XStrokes().Text("abc\r"), 5);
//   ASSERT_TRUE(WaitUntil([&] { return typist.Done() && ...; }));
// The pace is the typist's own (a pause between strokes on its thread);
// the test waits by condition. One sequence at a time: Type joins the one
// before. The destructor joins, and fails the test when the typist failed
// and nobody asked (Join).
class XTypist {
public:
    XTypist() = default;
    ~XTypist();
    XTypist(const XTypist&) = delete;
    XTypist& operator=(const XTypist&) = delete;

    void Type(const XStrokes& strokes, int msPerKey);
    // The last stroke has reached the server.
    bool Done() const { return m_done; }
    // Waits for the thread (without processing the program's events) and
    // rethrows what failed on it.
    void Join();

private:
    std::thread m_thread;
    std::atomic<bool> m_done{true};
    std::exception_ptr m_error;
};

// Counts the key strokes that reach the program's windows from the window
// system from its construction on: the release of each key but Shift,
// Ctrl and Alt. Once it has counted every stroke typed, the program has
// taken them all:
//   KeyArrivals arrivals;
//   XTypeText("abc");
//   ASSERT_TRUE(WaitUntil([&] { return arrivals.Count() == 3; }));
class KeyArrivals {
public:
    KeyArrivals();
    ~KeyArrivals();
    KeyArrivals(const KeyArrivals&) = delete;
    KeyArrivals& operator=(const KeyArrivals&) = delete;
    int Count() const;

private:
    std::unique_ptr<QObject> m_filter;
};

// The mouse, in desktop coordinates. The buttons pressed stay down until
// released.
void XMovePointer(int x, int y);
void XMouseButton(MouseButton button, bool down);
// Moves the pointer onto a point of a control (client coordinates) and
// waits until the control has seen it come; false when it has not within
// the time-out (the point lies outside the control or under another
// window).
bool XPointAt(Control& control, int x, int y, int timeoutMs = 20000);
// A press and release where the pointer is. Two clicks at one place in
// quick succession are a double click, as they are for a person. Under a
// window manager a press on a window may reach the program only after
// keys sent later (the manager holds it while it raises and focuses the
// window): wait for what the click does before typing on.
void XClick(MouseButton button = mbLeft);

// Whether the server's keyboard focus is on the control's window: where the
// keys typed through the server go (the program may learn of an activation
// before a window manager has settled the focus).
bool XHasFocus(const Control& control);

// Gives the window the window system's focus from a connection of the
// drivers', at the server's time, as a window manager does on a request it
// takes late; the server refuses it (nothing happens) where the window is no
// longer shown. Returns once the server has done it.
void XFocusAsAManagerWould(const QWidget* window);

// The program's windows that the server shows (viewable: mapped, in mapped
// windows) besides the windows of the top-level widgets the program has on
// the screen, each as "0x<id> <width>x<height>": none while every window it
// shows is one of its forms or dialogs. The program's windows are those
// that carry its process number (_NET_WM_PID).
std::vector<std::string> XStrayWindows();

// Whether a window manager runs on the server: the root window's
// _NET_SUPPORTING_WM_CHECK names its window. For tests that only make sense
// under a manager (a drag on a title bar).
bool WindowManagerRuns();

// The window manager stands still, as a loaded machine holds it, from the
// construction until Release (or the destructor); where none runs (with-x.sh
// names it in QM_TEST_WM_PID) nothing is held. It is stopped only at a
// moment it holds no grab of the server, which would stop every client with
// it: the server must go on answering other clients once it stands still.
// Should the test never release it, it goes on after holdMs all the same,
// so that a fault fails the test rather than hanging the run.
class XHeldWindowManager {
public:
    explicit XHeldWindowManager(int holdMs = 20000);
    ~XHeldWindowManager();
    XHeldWindowManager(const XHeldWindowManager&) = delete;
    XHeldWindowManager& operator=(const XHeldWindowManager&) = delete;
    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_manager = 0;
    std::thread m_watch;
};

// The user clicks the close box of the control's window. Where a window
// manager runs, the request goes to the manager as its close box sends it
// (_NET_CLOSE_WINDOW to the root window, from the user), and the manager
// asks the window to close (WM_DELETE_WINDOW); where none runs, that
// request goes straight to the window, as a manager sends it. Returns once
// the server has it: the program sees it while it processes its events.
void XAskToClose(const Control& control);

// Counts the requests to close the control's window that reach the program
// from the window system from its construction on (it sees them before the
// program's own windows do).
class CloseRequests {
public:
    explicit CloseRequests(const Control& control);
    ~CloseRequests();
    CloseRequests(const CloseRequests&) = delete;
    CloseRequests& operator=(const CloseRequests&) = delete;
    int Count() const;

private:
    std::unique_ptr<QObject> m_filter;
};

// Whether another client could take the keyboard, or the pointer, now: a
// grab of it on the root window by a connection of its own succeeds (and is
// let go of at once), rather than finding it grabbed or frozen by another
// client. A test proves with them that the program holds no grab. The
// trial grab of the keyboard takes the focus away for a moment: the window
// that has it sees it go and come back (focus events of a grab, which are
// no change of the activation).
bool XKeyboardGrabbable();
bool XPointerGrabbable();

// Another program's window beside the program under test: a plain top-level
// window of a client of its own, served on a thread of its own as another
// program serves its windows, however busy the program under test is.
//   XOtherProgram other(600, 100, 300, 200, "Another program");
//   XMovePointer(other.CenterX(), other.CenterY());
//   XClick();
//   ASSERT_TRUE(WaitUntil([&] { return other.Presses() == 1 && other.HasFocus(); }));
// It behaves as such a program does for a person:
// - a press of a mouse button on it is counted, and it takes the keyboard
//   focus itself with the time of the press, as programs do where no window
//   manager hands the focus on (under a manager both do; the result is one);
// - the printable characters of the keys pressed while it has the focus are
//   what it has typed; other keys leave no trace.
// Presses and Typed may be asked on any thread; the rest belongs to the
// thread that built it (the test's), which asks the server on a connection
// of its own.
class XOtherProgram {
public:
    // Shows the window with the title at the desktop rectangle (x, y, width,
    // height), which it asks a window manager to keep (position and size
    // given by the user), and returns once it is viewable: under a manager
    // once the manager has framed and shown it. A manager may place its
    // frame there, the window inside it: CenterX and CenterY tell where it
    // ended up. Throws std::runtime_error when the server cannot be reached
    // or the window is not shown within the time-out, std::invalid_argument
    // for an empty rectangle.
    XOtherProgram(int x, int y, int width, int height, const std::string& title);
    // Ends the thread and takes the window and the connections away.
    ~XOtherProgram();
    XOtherProgram(const XOtherProgram&) = delete;
    XOtherProgram& operator=(const XOtherProgram&) = delete;

    // The presses of mouse buttons on the window so far.
    int Presses() const;
    // The printable characters (ASCII) of the keys it has received so far.
    std::string Typed() const;
    // Whether the server's keyboard focus is on the window: where the keys
    // typed through the server go now.
    bool HasFocus() const;
    // The user switches to it, as a person does: where a window manager
    // runs, through the manager (a request to activate it, from the user,
    // and to raise it); where none runs, the window is raised and takes the
    // focus. Returns once the server has the requests; the focus moves when
    // the manager acts on them: wait for HasFocus.
    void Activate();
    // The centre of the window in desktop coordinates, as the server had it
    // once the window was shown.
    int CenterX() const { return m_centerX; }
    int CenterY() const { return m_centerY; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    int m_centerX = 0;
    int m_centerY = 0;
};

// Processes the program's events until the condition holds or the time-out
// passes, and returns the condition. Everything the drivers sent before
// has reached the server first. An exception kept from a handler of the
// window layer (RethrowKeptException) comes out of the call. A message loop
// that still runs inside the wait when its time is up (a dialog or modal
// form that nothing answers) is ended, with a failure of the test, and so is
// whatever comes up after it, until the wait has its turn again.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

} // namespace plat
