#include "platform/ui/Form.h"

#include "platform/base/Fatal.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WindowHints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace plat {

namespace {
// The form the keyboard belongs to (Form.h), or null.
Form* g_keyboardOwner = nullptr;
// The modal forms that run, the newest last.
std::vector<Form*> g_modalForms;
// How deep a key travels on from form to form (a blocked window to a modal
// form, on to its pop-up): never further than this.
constexpr int MaxKeyHops = 4;
int g_keyHops = 0;
// The window that had the keyboard went while the program had it, and no
// form could take it (the one it came from was disabled): the next form
// enabled takes it.
bool g_keyboardLeftOver = false;
// Released forms kept until the keys the window system may still send them
// have come through (Release), and how long they are kept at most.
std::vector<Form*> g_keptForms;
constexpr int KeptFormMs = 500;
// Set while a control is asked whether it takes a key itself.
bool g_askingControl = false;
// The program's window that was activated last (it may be inactive now).
QPointer<QWidget> g_lastActive;

// Takes the form out of the list (when it is in it).
void Forget(std::vector<Form*>& forms, const Form* form)
{
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

bool Holds(const std::vector<Form*>& forms, const Form* form)
{
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

// Whether the window had the activation when it was hidden: it is active,
// or nothing of the program is and it was the last to be.
bool WasActiveWhenHidden(const QWidget* window)
{
    return window->isActiveWindow() || (QApplication::activeWindow() == nullptr && g_lastActive == window);
}
} // namespace

// The form's window: passes resizing, closing and activation to the form.
class FormWindow : public QWidget {
public:
    FormWindow() : QWidget(nullptr, Qt::Window) {}
    Form* form = nullptr;
    // The window belongs to a form the program still has (a released form
    // may keep its window a while after, see Form::Release).
    bool Live() const { return form != nullptr && !form->m_destroying; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (Live()) GuardHandler([this] {
            form->LayoutWindow();
            form->ApplyPendingOuterSize();
        });
    }
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        // A window that a modal form keeps from the user stays.
        if (Live() && form->BlockingModal() == nullptr) GuardHandler([this] { form->Close(); });
    }
    // A reparenting window manager reports the frame only after it has put
    // the window into it, which the window sees as a move.
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (Live()) GuardHandler([this] { form->ApplyPendingOuterSize(); });
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (Live() && event->type() == QEvent::ActivationChange) {
            const bool active = isActiveWindow();
            GuardHandler([this, active] { form->HandleActivation(active); });
        }
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (Live()) GuardHandler([this] { form->WindowHidden(); });
    }
};

// Sees every mouse event in the program before the widget under it: a
// window that a modal form keeps from the user takes none, and where a
// button goes down the keyboard goes. It also sees the toolkit's own dialogs
// come and go: a dialog is activated as it comes up, and when it closes the
// keyboard's form is activated again.
class WindowWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::WindowActivate) {
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow())
                g_lastActive = widget;
            return false;
        }
        if (type == QEvent::Show) {
            DialogShown(watched);
            return false;
        }
        if (type == QEvent::Hide) {
            DialogHidden(watched);
            return false;
        }
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        const bool pointer = press || type == QEvent::MouseButtonRelease || type == QEvent::Wheel ||
                             type == QEvent::ContextMenu;
        if (!pointer) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* window = widget != nullptr ? dynamic_cast<FormWindow*>(widget->window()) : nullptr;
        if (window == nullptr || !window->Live()) return false;
        if (Form* modal = window->form->BlockingModal()) {
            if (press) GuardHandler([modal] { modal->BringBack(); });
            return true;
        }
        if (press && window->isEnabled()) GuardHandler([window] { window->form->ClickedIn(); });
        return false;
    }

private:
    // A dialog of the toolkit takes the keyboard as it comes up, as the
    // program's own windows do, also where no window manager gives it.
    static void DialogShown(QObject* watched)
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog != nullptr && dialog->isWindow()) dialog->activateWindow();
    }
    static void DialogHidden(QObject* watched)
    {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow() || !WasActiveWhenHidden(dialog)) return;
        Form* owner = g_keyboardOwner;
        if (owner == nullptr || !owner->Visible()) owner = Form::RunningModal();
        if (owner == nullptr || !owner->Visible()) owner = RunningMainForm();
        if (owner != nullptr && owner->Visible()) GuardHandler([owner] { owner->BringBack(); });
    }
};

// Watches the keys of the form's widgets and runs its deferred release.
class FormHost : public QObject {
public:
    explicit FormHost(Form* owner) : form(owner) {}
    Form* form;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // Asked before a key becomes a shortcut, of the focus widget.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (g_askingControl || widget == nullptr) return false;
            QWidget* focus = form->m_window->focusWidget();
            if (focus != nullptr ? widget != focus : widget != form->m_window) return false;
            if (form->KeyboardElsewhere() != nullptr) {
                // No shortcut of this window: the key goes on as typed.
                event->accept();
                return true;
            }
            GuardHandler([&] { form->BeforeMenuKey(widget, *static_cast<QKeyEvent*>(event)); });
            return false;
        }
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr) return false;
        // A key that its widget ignores travels on to the widget's parents:
        // the form sees it once, at the widget that has the focus.
        QWidget* focus = form->m_window->focusWidget();
        if (focus != nullptr ? widget != focus : widget != form->m_window) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (Form* owner = form->KeyboardElsewhere()) {
            GuardHandler([&] { owner->TakeKeyFromElsewhere(key); });
            return true;
        }
        // A released form takes no more keys.
        if (form->m_releasing) return true;
        if (!form->OwnsStroke(key, widget)) return true;
        if (event->type() != QEvent::KeyPress || !widget->isEnabled()) return false; // a disabled form takes no keys
        const bool repeat = form->m_strokes.LastWasRepeat();
        // A held key presses a button once: its repeats leave the button
        // that has the focus alone.
        if (repeat && KeyStrokes::PressesButtons(key.key()) && dynamic_cast<Button*>(ControlOfWidget(widget)) != nullptr)
            return true;
        bool swallowed = false;
        GuardHandler([&] { swallowed = form->DispatchKey(ControlOfWidget(widget), key, repeat); });
        return swallowed;
    }
};

Form::Form(Component* owner)
    : Container(owner, nullptr, new FormWindow()), m_window(Widget()), m_alive(std::make_shared<bool>(true))
{
    static_cast<FormWindow*>(m_window)->form = this;
    m_client = new QWidget(m_window);
    m_host = new FormHost(this);
    WatchKeys(m_window);
    WatchKeys(m_client);
    static WindowWatcher* watcher = [] {
        auto* w = new WindowWatcher();
        w->setParent(qApp); // goes with the application
        qApp->installEventFilter(w);
        return w;
    }();
    (void)watcher;
    ApplyWindowFlags();
    ResizeWindow(320, 240);
}

Form::~Form()
{
    Dismantle();
    Forget(g_keptForms, this);
    static_cast<FormWindow*>(m_window)->form = nullptr;
    delete m_host;
}

void Form::Dismantle()
{
    if (m_destroying) return;
    m_destroying = true;
    *m_alive = false;
    if (g_keyboardOwner == this) g_keyboardOwner = nullptr;
    Forget(g_modalForms, this);
    if (m_loop != nullptr) m_loop->exit();
    MainFormGone(this);
    if (OnDestroy) {
        auto handler = std::move(OnDestroy);
        GuardHandler(handler);
    }
    DestroyOwned();
    // Nothing of the program hears of the window any more.
    OnShow = nullptr;
    OnCloseQuery = nullptr;
    OnClose = nullptr;
    OnActivate = nullptr;
    OnDeactivate = nullptr;
    OnResize = nullptr;
    OnKeyDown = nullptr;
    OnKeyPress = nullptr;
}

void Form::WatchKeys(QWidget* widget) { widget->installEventFilter(m_host); }

void Form::SetCaption(const std::string& caption)
{
    m_caption = caption;
    m_window->setWindowTitle(ToQString(caption));
}

void Form::SetBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    ApplyWindowFlags();
}

void Form::SetBorderIcons(unsigned icons)
{
    m_borderIcons = icons;
    ApplyWindowFlags();
}

void Form::ApplyWindowFlags()
{
    Qt::WindowFlags flags;
    switch (m_borderStyle) {
    case bsNone:
        flags = Qt::Window | Qt::FramelessWindowHint;
        break;
    case bsDialog:
    case bsToolWindow:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if ((m_borderIcons & biSystemMenu) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        break;
    default:
        flags = (IsDialog() ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if ((m_borderIcons & biSystemMenu) != 0) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if ((m_borderIcons & biMinimize) != 0) flags |= Qt::WindowMinimizeButtonHint;
            if ((m_borderIcons & biMaximize) != 0 && m_borderStyle == bsSizeable) flags |= Qt::WindowMaximizeButtonHint;
        }
        break;
    }
    if (m_window->windowFlags() == flags) return;
    const bool wasVisible = m_window->isVisible();
    const QPoint position = m_window->pos();
    m_window->setWindowFlags(flags);
    m_window->move(position);
    ApplySizeLimits();
    if (wasVisible) ShowWindow();
}

bool Form::IsDialog() const
{
    if (m_borderStyle == bsNone) return false;
    const bool normal = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
    return !(normal && (m_borderIcons & biSystemMenu) != 0 && (m_borderIcons & biMinimize) != 0);
}

QWidget* Form::TransientOwnerWindow() const
{
    if (Form* owner = OwnerForm()) return owner != this ? owner->m_window : nullptr;
    if (!IsDialog()) return nullptr;
    // A dialog without an owner belongs to the program's main window, or
    // else to the window it comes up over.
    Form* main = RunningMainForm();
    if (main != nullptr && main != this && main->m_window->isVisible()) return main->m_window;
    QWidget* active = QApplication::activeWindow();
    return active != m_window ? active : nullptr;
}

void Form::ShowWindow()
{
    // A dialog (a window without a minimise button: dialogs, tool windows,
    // windows without border icons) is one the user may neither minimise
    // nor maximise, whatever the window manager would offer by itself.
    const bool systemMenu = (m_borderIcons & biSystemMenu) != 0;
    if (IsDialog()) {
        WindowFunctions functions;
        functions.close = systemMenu;
        functions.resize = m_borderStyle == bsSizeable;
        functions.maximize = m_borderStyle == bsSizeable && systemMenu && (m_borderIcons & biMaximize) != 0;
        SetWindowFunctions(m_window, functions);
        KeepFromMinimising(m_window);
    }
    m_window->show();
}

static void BringToFront(QWidget* window)
{
    // The offscreen platform of the tests cannot raise windows (and says so).
    static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (canRaise) window->raise();
    window->activateWindow();
}

static QMargins FrameOf(const QWidget* window)
{
    if (const Rect* margins = FrameMarginsOverride())
        return window->isVisible() ? QMargins(margins->left, margins->top, margins->right, margins->bottom) : QMargins();
    if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
    return {};
}

int Form::Left() const { return m_window->pos().x(); }
int Form::Top() const { return m_window->pos().y(); }
int Form::Width() const
{
    const QMargins m = FrameOf(m_window);
    return m_window->width() + m.left() + m.right();
}
int Form::Height() const
{
    const QMargins m = FrameOf(m_window);
    return m_window->height() + m.top() + m.bottom();
}

void Form::SetBounds(int left, int top, int width, int height)
{
    const QMargins m = FrameOf(m_window);
    m_window->move(left, top);
    ResizeWindow(width - m.left() - m.right(), height - m.top() - m.bottom());
    // The frame is known once the window has been shown: the outer size
    // then still holds (a stored window size does not grow by the frame).
    m_pendingOuter = !m_window->isVisible();
    m_pendingWidth = width;
    m_pendingHeight = height;
}

void Form::SetLeft(int left) { m_window->move(left, Top()); }
void Form::SetTop(int top) { m_window->move(Left(), top); }

void Form::ApplyPendingOuterSize()
{
    // A window manager that frames the window tells the frame only once it
    // has put the window into it, after the window was shown: until then
    // the outer size set while hidden is still to be kept, so that a window
    // stored at its outer size reopens at exactly that size.
    if (!m_pendingOuter || !m_window->isVisible()) return;
    const QMargins m = FrameOf(m_window);
    if (m.isNull()) return;
    m_pendingOuter = false;
    ResizeWindow(m_pendingWidth - m.left() - m.right(), m_pendingHeight - m.top() - m.bottom());
    ApplySizeLimits();
}

WindowState Form::GetWindowState() const
{
    const Qt::WindowStates state = m_window->windowState();
    if (state & Qt::WindowMinimized) return wsMinimized;
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) return wsMaximized;
    return wsNormal;
}

void Form::SetWindowState(WindowState state)
{
    Qt::WindowStates qtState = m_window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == wsMinimized) qtState |= Qt::WindowMinimized;
    if (state == wsMaximized) qtState |= Qt::WindowMaximized;
    m_window->setWindowState(qtState);
}

Rect Form::NormalBounds() const
{
    const QRect normal = m_window->normalGeometry();
    if (GetWindowState() == wsNormal || !normal.isValid()) return BoundsRect();
    const QMargins m = FrameOf(m_window);
    return {normal.x() - m.left(), normal.y() - m.top(), normal.x() + normal.width() + m.right(),
            normal.y() + normal.height() + m.bottom()};
}

int Form::ClientWidth() const { return m_client->width(); }
int Form::ClientHeight() const { return m_client->height(); }

void Form::SetClientSize(int width, int height)
{
    m_pendingOuter = false;
    width = std::max(0, width);
    ResizeWindow(width, std::max(0, height) + MenuBarHeight(width));
}

void Form::SetMinTrackSize(int width, int height)
{
    m_minTrackWidth = std::max(0, width);
    m_minTrackHeight = std::max(0, height);
    ApplySizeLimits();
    if (m_borderStyle == bsSizeable)
        ResizeWindow(std::max(m_window->width(), m_window->minimumWidth()),
                     std::max(m_window->height(), m_window->minimumHeight()));
}

void Form::ResizeWindow(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (m_borderStyle == bsSizeable) {
        width = std::max(width, m_window->minimumWidth());
        height = std::max(height, m_window->minimumHeight());
        m_window->resize(width, height);
    } else {
        m_window->setFixedSize(width, height);
    }
    LayoutWindow();
}

void Form::ApplySizeLimits()
{
    if (m_borderStyle == bsSizeable) {
        const QMargins m = FrameOf(m_window);
        m_window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        m_window->setMinimumSize(std::max(0, m_minTrackWidth - m.left() - m.right()),
                                 std::max(0, m_minTrackHeight - m.top() - m.bottom()));
    } else {
        m_window->setFixedSize(m_window->size());
    }
}

int Form::MenuBarHeight(int width) const
{
    if (m_menu == nullptr) return 0;
    QMenuBar* bar = m_menu->Bar();
    const int h = bar->heightForWidth(width);
    return h >= 0 ? h : bar->sizeHint().height();
}

void Form::LayoutWindow()
{
    if (m_destroying) return;
    const int width = m_window->width();
    const int menuHeight = std::min(MenuBarHeight(width), m_window->height());
    if (m_menu != nullptr) m_menu->Bar()->setGeometry(0, 0, width, menuHeight);
    const bool sizeChanged = m_client->width() != width || m_client->height() != m_window->height() - menuHeight;
    m_client->setGeometry(0, menuHeight, width, m_window->height() - menuHeight);
    Realign();
    if (sizeChanged && OnResize) OnResize();
}

Form* Form::OwnerForm() const
{
    auto* owner = dynamic_cast<Control*>(Owner());
    return owner != nullptr ? owner->ParentForm() : nullptr;
}

bool Form::Visible() const { return m_window->isVisible(); }

void Form::SetVisible(bool visible)
{
    if (!visible) {
        if (m_modal) {
            // A modal form that is hidden ends as if closed.
            if (m_modalResult == mrNone) SetModalResult(mrCancel);
            return;
        }
        HideWindow();
        return;
    }
    if (m_window->isVisible()) {
        TakeKeyboard();
        BringToFront(m_window);
        return;
    }
    // The window manager keeps a window above the one it is transient for
    // and minimises it with that one.
    m_window->winId();
    QWidget* owner = TransientOwnerWindow();
    if (owner != nullptr) owner->winId();
    m_window->windowHandle()->setTransientParent(owner != nullptr ? owner->windowHandle() : nullptr);
    ShowWindow();
    if (m_pendingOuter) {
        // Shown at the outer size; the frame, as far as it is known yet,
        // comes off it (see ApplyPendingOuterSize for the rest).
        const QMargins m = FrameOf(m_window);
        ResizeWindow(m_pendingWidth - m.left() - m.right(), m_pendingHeight - m.top() - m.bottom());
        ApplyPendingOuterSize();
    }
    ApplySizeLimits();
    LayoutWindow();
    TakeKeyboard();
    BringToFront(m_window);
    if (OnShow) OnShow();
}

void Form::SetModalResult(int result)
{
    m_modalResult = result;
    if (m_modal && result != mrNone && m_loop != nullptr) m_loop->exit();
}

bool Form::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(canClose);
    return canClose;
}

void Form::Close()
{
    if (m_modal) {
        if (m_modalResult == mrNone) SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    std::shared_ptr<bool> alive = m_alive;
    if (OnClose) OnClose();
    if (!*alive) return;
    HideWindow();
    MainFormGone(this);
}

void Form::EndModal()
{
    m_modal = false;
    m_loop = nullptr;
    Forget(g_modalForms, this);
    HideWindow();
}

Form* Form::RunningModal() { return g_modalForms.empty() ? nullptr : g_modalForms.back(); }

Form* Form::BlockingModal() const
{
    Form* modal = RunningModal();
    return modal == nullptr || LiesOver(modal) ? nullptr : modal;
}

bool Form::LiesOver(const Form* other) const
{
    for (const Form* f = this; f != nullptr; f = f->OwnerForm())
        if (f == other) return true;
    return false;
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
    struct Cleanup {
        Form* form;
        std::shared_ptr<bool> alive;
        ~Cleanup()
        {
            if (*alive && form->m_modal) form->EndModal();
        }
    } cleanup{this, alive};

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

void Form::Release()
{
    if (m_releasing) return;
    m_releasing = true;
    // Gone for the user at once: keys typed from now on go to the form
    // that has the keyboard next. The window system may have sent keys to
    // this window before the keyboard moved on, and reports them before it
    // reports the next window's activation: the window stays (empty, and
    // nothing of the program hears of it) to hand them on until then, as a
    // window that is gone would lose them, or for a while at the longest.
    std::shared_ptr<bool> alive = m_alive;
    g_keptForms.push_back(this);
    const bool handedOn = !m_modal && HideWindow();
    if (!*alive) return;
    if (!handedOn) {
        Forget(g_keptForms, this);
    } else {
        QTimer::singleShot(KeptFormMs, m_host, [this] {
            Forget(g_keptForms, this);
            FreeLater();
        });
    }
    QMetaObject::invokeMethod(m_host, [this] { Free(); }, Qt::QueuedConnection);
}

void Form::Free()
{
    if (Holds(g_keptForms, this))
        Dismantle();
    else
        delete this;
}

void Form::FreeLater()
{
    QMetaObject::invokeMethod(m_host, [this] { delete this; }, Qt::QueuedConnection);
}

void Form::FreeKeptForms()
{
    // A kept form that the program has let go of already is freed now;
    // one it has yet to let go of is freed when it does (Free).
    for (Form* kept : std::exchange(g_keptForms, {}))
        if (kept->m_destroying) kept->FreeLater();
}

Control* Form::ActiveControl() const
{
    Control* control = ControlOfWidget(m_window->focusWidget());
    return control == this ? nullptr : control;
}

namespace {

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
    ShortCut shortCut = key;
    if (shift.Has(ssShift)) shortCut |= scShift;
    if (shift.Has(ssCtrl)) shortCut |= scCtrl;
    if (shift.Has(ssAlt)) shortCut |= scAlt;
    return shortCut;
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

void Form::BeforeMenuKey(QWidget* focus, const QKeyEvent& event)
{
    const int key = MenuKeyOf(event);
    if (key == 0 || m_menu == nullptr || !m_window->isEnabled() || m_menu->ItemOfMenuKey(key) == nullptr) return;
    LetGoOfFocus(focus);
}

Form* Form::MenuOwner() const
{
    if (m_menu != nullptr || m_borderStyle != bsNone) return nullptr;
    Form* owner = OwnerForm();
    while (owner != nullptr && owner->m_menu == nullptr) owner = owner->OwnerForm();
    return owner != nullptr && owner->m_menu != nullptr && owner->m_window->isEnabled() ? owner : nullptr;
}

bool Form::PassShortCutToOwner(QWidget* focus, const QKeyEvent& event)
{
    const ShortCut shortCut = CommandKeyOf(event);
    Form* owner = shortCut != 0 ? MenuOwner() : nullptr;
    MenuItem* item = owner != nullptr ? owner->m_menu->ItemOfShortCut(shortCut) : nullptr;
    if (item == nullptr || TakesKeyItself(focus, event)) return false;
    // The command lets go of this pop-up before it runs (LetGoForCommand).
    item->Click();
    return true;
}

void Form::LetGoForCommand(Form* window)
{
    std::vector<QPointer<QWidget>> popups;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* w = dynamic_cast<FormWindow*>(top);
        if (w == nullptr || !w->Live() || !w->form->IsShownPopup()) continue;
        if (window != nullptr && window->LiesOver(w->form)) continue;
        popups.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : popups)
        if (auto* popup = static_cast<FormWindow*>(w.data()); popup != nullptr && popup->Live()) popup->form->LetGo();
    if (window != nullptr && *window->m_alive) LetGoOfFocus(window->m_window->focusWidget());
}

void Form::PassMenuKeyToOwner(const QKeyEvent& event)
{
    const int key = MenuKeyOf(event);
    if (key == 0) return;
    Form* owner = MenuOwner();
    if (owner == nullptr || owner->m_menu->ItemOfMenuKey(key) == nullptr) return;
    // The menu opens once the owner is the active window again: this
    // window has then let go of the keyboard (a pop-up editor commits or
    // cancels as it does when it loses activation).
    owner->m_pendingMenuKey = key;
    owner->TakeKeyboard();
    owner->m_window->activateWindow();
}

void Form::OpenPendingMenu()
{
    const int key = m_pendingMenuKey;
    m_pendingMenuKey = 0;
    if (m_menu == nullptr || key == 0) return;
    if (MenuItem* item = m_menu->ItemOfMenuKey(key)) m_menu->OpenItem(item);
}

void Form::HandleActivation(bool active)
{
    if (!active) m_strokes.Clear();
    if (active) {
        // A released form that the window system activates late hands its
        // keys on (KeyboardElsewhere); it plays no part.
        if (m_releasing) return;
        FreeKeptForms();
        if (Form* modal = BlockingModal()) {
            // The user may not work in this window now: the modal form comes
            // back, and the activation is never reported.
            modal->Later(&Form::BringBack);
            return;
        }
        m_awaitingActivation = false;
        m_deactivationHeld = false;
        // The window manager activated this form on its own: the keyboard
        // follows it, unless it belongs to a form that has yet to become
        // active or to a pop-up (whose deactivation comes after this).
        Form* owner = g_keyboardOwner;
        if (owner == nullptr || !(owner->m_awaitingActivation || owner->IsShownPopup())) g_keyboardOwner = this;
        if (m_pendingMenuKey != 0) {
            // After the focus has come back to its control.
            Later(&Form::OpenPendingMenu);
        }
        // A deactivation that was never reported has no activation to end.
        if (!m_activationReported) {
            m_activationReported = true;
            if (OnActivate) OnActivate();
        }
        return;
    }
    if (KeepsKeyboardThroughDeactivation()) {
        m_deactivationHeld = true;
        return;
    }
    if (g_keyboardOwner != nullptr && g_keyboardOwner->m_deactivationHeld &&
        dynamic_cast<FormWindow*>(QApplication::activeWindow()) == nullptr) {
        // The activation leaves the program's forms.
        g_keyboardOwner->DeactivateHeldLater();
    }
    ReportDeactivation();
}

void Form::ReportDeactivation()
{
    if (!m_activationReported) return;
    m_activationReported = false;
    if (OnDeactivate) OnDeactivate();
}

void Form::TakeKeyboard(bool deactivatePreviousAtOnce)
{
    Form* previous = g_keyboardOwner;
    g_keyboardOwner = this;
    g_keyboardLeftOver = false;
    m_awaitingActivation = !m_window->isActiveWindow();
    if (previous == nullptr || previous == this) return;
    previous->m_awaitingActivation = false;
    if (deactivatePreviousAtOnce)
        previous->DeactivateHeld();
    else
        previous->DeactivateHeldLater();
}

Form* Form::KeyboardElsewhere() const
{
    if (Form* modal = BlockingModal()) return modal;
    Form* owner = g_keyboardOwner;
    if (owner == nullptr || owner == this || owner->BlockingModal() != nullptr) return nullptr;
    const QWidget* window = owner->m_window;
    if (!window->isVisible() || !window->isEnabled()) return nullptr;
    // A released form hands every key on.
    if (m_releasing) return owner;
    if (window->isActiveWindow()) return nullptr;
    return owner->m_awaitingActivation || owner->m_deactivationHeld ? owner : nullptr;
}

void Form::TakeKeyFromElsewhere(const QKeyEvent& event)
{
    if (g_keyHops >= MaxKeyHops) return;
    // A window that has not been active yet may not have chosen its focus
    // control: it takes the one its activation would.
    if (m_window->focusWidget() == nullptr)
        for (QWidget* w = m_window->nextInFocusChain(); w != nullptr && w != m_window; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(m_window)) {
                w->setFocus(Qt::OtherFocusReason);
                break;
            }
    QWidget* focus = m_window->focusWidget();
    QKeyEvent key(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                  event.nativeModifiers(), event.text(), event.isAutoRepeat(), event.count());
    key.setTimestamp(event.timestamp());
    ++g_keyHops;
    struct Hop {
        ~Hop() { --g_keyHops; }
    } hop;
    QCoreApplication::sendEvent(focus != nullptr ? focus : m_window, &key);
}

bool Form::IsShownPopup() const { return m_borderStyle == bsNone && m_window->isVisible(); }

bool Form::KeepsKeyboardThroughDeactivation() const
{
    if (g_keyboardOwner != this || !IsShownPopup()) return false;
    const auto* active = dynamic_cast<FormWindow*>(QApplication::activeWindow());
    return active != nullptr && active != m_window && active->form != nullptr;
}

void Form::DeactivateHeld()
{
    if (!m_deactivationHeld) return;
    m_deactivationHeld = false;
    if (!m_window->isActiveWindow()) ReportDeactivation();
}

void Form::DeactivateHeldLater()
{
    if (m_deactivationHeld) Later(&Form::DeactivateHeld);
}

void Form::LetGo()
{
    if (!IsShownPopup()) return;
    m_deactivationHeld = false;
    ReportDeactivation();
}

void Form::BringBack()
{
    if (!m_window->isVisible()) return;
    TakeKeyboard();
    BringToFront(m_window);
}

void Form::Later(void (Form::*step)())
{
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(
        m_host,
        [this, alive, step] {
            if (!alive.expired()) GuardHandler([this, step] { (this->*step)(); });
        },
        Qt::QueuedConnection);
}

void Form::ClickedIn()
{
    // The user chose this window: a pop-up that kept the keyboard through
    // the window manager's moves is deactivated before the click goes on.
    if (g_keyboardOwner != this) TakeKeyboard(true);
}

bool Form::ProgramHasKeyboard() const
{
    // The window system may have given this window the keyboard already
    // while the program has yet to hear of it; only when the user went to
    // another program meanwhile has the program nothing to hand on.
    return m_awaitingActivation || m_deactivationHeld || QApplication::activeWindow() != nullptr ||
           WasActiveWhenHidden(m_window);
}

bool Form::HideWindow()
{
    if (!m_window->isVisible()) return false;
    // The keyboard goes on before the window goes, so that no key typed
    // meanwhile finds no window to take it: until it is gone this window
    // hands its keys on (KeyboardElsewhere).
    const bool handedOn = g_keyboardOwner == this && HandKeyboardOn(ProgramHasKeyboard());
    m_window->hide();
    return handedOn;
}

void Form::WindowHidden()
{
    const bool programHasKeyboard = ProgramHasKeyboard();
    m_awaitingActivation = false;
    const bool hadKeyboard = g_keyboardOwner == this;
    if (hadKeyboard) g_keyboardOwner = nullptr;
    // A hidden pop-up can never become active again.
    DeactivateHeldLater();
    if (hadKeyboard) HandKeyboardOn(programHasKeyboard);
}

Form* Form::NextKeyboardOwner() const
{
    auto usable = [this](Form* f) {
        return f != nullptr && f != this && !f->m_releasing && f->m_window->isVisible() && f->m_window->isEnabled() &&
               f->BlockingModal() == nullptr;
    };
    for (Form* f = OwnerForm(); f != nullptr; f = f->OwnerForm())
        if (usable(f)) return f;
    if (const QWindow* handle = m_window->windowHandle())
        if (const QWindow* transient = handle->transientParent())
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* w = dynamic_cast<FormWindow*>(top); w != nullptr && top->windowHandle() == transient)
                    if (usable(w->form)) return w->form;
    if (usable(RunningModal())) return RunningModal();
    return usable(RunningMainForm()) ? RunningMainForm() : nullptr;
}

bool Form::HandKeyboardOn(bool activate)
{
    Form* next = NextKeyboardOwner();
    g_keyboardLeftOver = next == nullptr && activate;
    if (next == nullptr) return false;
    next->TakeKeyboard();
    if (activate) next->m_window->activateWindow();
    return activate;
}

void Form::SetEnabled(bool enabled)
{
    Container::SetEnabled(enabled);
    if (!enabled || !g_keyboardLeftOver || !m_window->isVisible() || BlockingModal() != nullptr) return;
    g_keyboardLeftOver = false;
    TakeKeyboard();
    m_window->activateWindow();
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
    // A pop-up window has no menu bar of its own: the menus of the window
    // that owns it answer there, to their command keys and (Alt strokes
    // belong to the menus: no control takes them as text) to their menu
    // keys.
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

} // namespace plat
