/*
 * Holds the one application object and the process-wide state around it: the main form being run,
 * whether a quit was asked for, the title, and overrides for the work area, screen size and pixels
 * per inch. The constructor creates the toolkit application only when none exists yet, sends fatal
 * and user messages to message boxes, and follows the toolkit's activation state to call
 * OnActivate or OnDeactivate. Run shows the main form and enters the event loop unless a quit came
 * first, and MainFormGone ends that loop when the form is freed. Screen queries use an override,
 * else the primary screen, else a fixed 1024 by 768.
 */
#include "platform/ui/Application.h"

#include "platform/base/Font.h"

#include "platform/base/Fatal.h"
#include "platform/ui/FatalBox.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/TestHooks.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStyle>

#include <algorithm>

#include <optional>

namespace plat {

namespace {
// Only one application object may exist at a time: the constructor stops fatally on a second, and
// the destructor clears this.
Application* g_instance = nullptr;
Form* g_mainForm = nullptr;
// Set by Quit and cleared when Run starts, so Run can skip the loop when showing the main form
// already asked to quit.
bool g_quitRequested = false;
// Empty means the primary screen is asked; SetDesktopWorkArea and SetScreenSize fill these.
std::optional<Rect> g_workArea;
std::optional<Size> g_screenSize;
int g_screenPixelsPerInch = ScreenPixelsPerInch;

std::optional<std::string> g_title; // none: the program's file name
} // namespace

Application::Application(int& argc, char** argv) : m_argc(argc)
{
    if (g_instance != nullptr) Fatal("The application object exists already.");
    g_instance = this;
    // A window whose own window-system window the layer asks for before it
    // shows (a message box, to give it its window manager hints) makes only
    // itself native: left to the toolkit, every child of the window it
    // belongs to (a form's menu bar and client area) would become a window
    // of its own too, mapped for the rest of the form's life.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // A toolkit application made elsewhere is reused and not owned. The member m_argc is passed
    // because the toolkit keeps a reference to the count it is given.
    if (QCoreApplication::instance() == nullptr) m_app = std::make_unique<QApplication>(m_argc, argv);
    // The toolkit may remove its own options from argv, so the changed count is handed back to the
    // caller.
    argc = m_argc;
    // Closing the last window does not end the loop; only Quit does, for example through
    // MainFormGone.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    InstallFatalMessageBox();
    SetUserMessageFunction([](const std::string& text, const std::string& caption, unsigned flags) {
        return MessageBox(text, caption, flags);
    });
    m_watcher = std::make_unique<QObject>();
    // The first state is noted so that the first signal is compared against it.
    m_active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    // The watcher is the connection's context object, so the connection goes when the watcher is
    // freed with this object.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, m_watcher.get(), [this](Qt::ApplicationState state) {
        GuardHandler([&] { ActiveChanged(state == Qt::ApplicationActive); });
    });
}

void Application::ActiveChanged(bool active)
{
    // Repeated reports of the same state call no handler.
    if (active == m_active) return;
    m_active = active;
    // The handler is called through a copy, so one that replaces OnActivate or OnDeactivate while
    // it runs does not free itself.
    std::function<void()> handler = active ? OnActivate : OnDeactivate;
    if (handler) handler();
}

Application::~Application()
{
    SetUserMessageFunction(nullptr);
    g_instance = nullptr;
    g_mainForm = nullptr;
    g_quitRequested = false;
}

Application* Application::Instance() { return g_instance; }

int Application::Run(Form& mainForm)
{
    g_mainForm = &mainForm;
    g_quitRequested = false;
    // Showing the form can run handlers that call Quit or free the form, so both are checked again
    // before the loop starts.
    if (!mainForm.Visible()) mainForm.Show();
    int code = 0;
    if (g_mainForm != nullptr && !g_quitRequested) code = QApplication::exec();
    // Cleared so that freeing the form after the loop has ended does not call Quit again.
    g_mainForm = nullptr;
    return code;
}

void Application::Quit(int exitCode)
{
    g_quitRequested = true;
    QCoreApplication::exit(exitCode);
}

bool QuitRequested() { return g_quitRequested; }

Form* RunningMainForm() { return g_mainForm; }

void MainFormGone(const Form* form)
{
    // Only the form being run ends the application; any other form going away is ignored.
    if (form == nullptr || form != g_mainForm) return;
    g_mainForm = nullptr;
    if (g_instance != nullptr) g_instance->Quit(0);
}

// Override cursors stack: each object pushes one and its destructor pops one, so nested scopes
// leave the outer hourglass shown.
ScopedHourglass::ScopedHourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

ScopedHourglass::~ScopedHourglass() { QGuiApplication::restoreOverrideCursor(); }

bool HourglassShown()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

const std::string& ApplicationTitle() { return g_title ? *g_title : ProgramFileName(); }
void SetApplicationTitle(const std::string& title) { g_title = title; }

void ProcessMessages()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    RethrowKeptException();
}

std::optional<Rect> SetDesktopWorkArea(std::optional<Rect> area)
{
    // The previous value is returned so that the caller can put it back.
    std::optional<Rect> previous = g_workArea;
    g_workArea = area;
    return previous;
}

std::optional<Size> SetScreenSize(std::optional<Size> size)
{
    std::optional<Size> previous = g_screenSize;
    g_screenSize = size;
    return previous;
}

Size ScreenSize()
{
    if (g_screenSize) return *g_screenSize;
    if (QScreen* screen = QGuiApplication::primaryScreen()) return {screen->geometry().width(), screen->geometry().height()};
    return {1024, 768};
}

Size FullScreenClientSize()
{
    const Rect area = DesktopWorkArea();
    // The work area minus one title bar: for example, 1920 by 1040 with a 30-pixel caption gives
    // 1920 by 1010, and the height never goes below 0.
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return {area.Width(), std::max(0, area.Height() - caption)};
}

int GetScreenPixelsPerInch() { return g_screenPixelsPerInch; }

// Zero or a negative value falls back to 96.
void SetScreenPixelsPerInch(int pixelsPerInch) { g_screenPixelsPerInch = pixelsPerInch > 0 ? pixelsPerInch : 96; }

Rect DesktopWorkArea()
{
    if (g_workArea) return *g_workArea;
    if (QScreen* screen = QGuiApplication::primaryScreen()) return FromQRect(screen->availableGeometry());
    return {0, 0, 1024, 768};
}

} // namespace plat
