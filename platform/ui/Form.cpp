#include "platform/ui/Form.h"

#include "platform/ui/FormParts.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/WindowHints.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMoveEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace plat {

// ---- the form's window ----

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    // The form's handlers have seen the key: no pop-up closes on Esc itself.
    event->ignore();
}

void FormWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (Live()) GuardHandler([this] {
        form->DismissPopupsOver();
        form->LayoutWindow();
        form->ApplyPendingOuterSize();
    });
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    if (!Live()) return;
    if (form->IsPopup()) {
        // Closed by the toolkit (a press outside it, another window shown).
        GuardHandler([this] { form->Dismiss(); });
        event->accept();
        return;
    }
    event->ignore();
    TakeCloseRequest();
}

bool FormWindow::TakeCloseRequest()
{
    if (!Live() || form->IsPopup()) return false;
    if (!form->Kept()) GuardHandler([this] { form->Close(); });
    return true;
}

namespace {
// Hands the window system's close requests for a framed form to the form
// before the toolkit: while a window answers one, the toolkit lets further
// requests through unasked, and the answer may run a message loop (a
// question, Save As) that leaves the close box open, so a second click would
// take the window away for good. Here each request asks the form anew.
class CloseRequestGuard : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close) return false;
        auto* window = dynamic_cast<FormWindow*>(WidgetOfWindow(watched));
        if (window == nullptr || !window->TakeCloseRequest()) return false;
        event->ignore(); // the window stays, or has closed through its form
        return true;
    }
};
} // namespace

// A reparenting window manager reports the frame only after it has put the
// window into it, which the window sees as a move.
void FormWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (Live()) GuardHandler([this] {
        form->DismissPopupsOver();
        form->ApplyPendingOuterSize();
    });
}

void FormWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (Live() && event->type() == QEvent::ActivationChange)
        GuardHandler([this, active = isActiveWindow()] { form->HandleActivation(active); });
}

void FormWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (Live()) GuardHandler([this] { form->WindowHidden(); });
}

// ---- the form ----

Form::Form(Component* owner)
    : Container(owner, nullptr, new FormWindow()), m_window(Widget()), m_alive(std::make_shared<bool>(true)),
      m_keptFocus(std::make_unique<KeptFocus>())
{
    static_cast<FormWindow*>(m_window)->form = this;
    m_client = new QWidget(m_window);
    m_host = new FormHost(this);
    WatchKeys(m_window);
    WatchKeys(m_client);
    WatchWindows();
    InstallWatcherOnce<CloseRequestGuard>();
    ApplyWindowFlags();
    ResizeWindow(320, 240);
}

Form::~Form()
{
    Dismantle();
    static_cast<FormWindow*>(m_window)->form = nullptr;
    delete m_host;
}

void Form::Dismantle()
{
    if (m_destroying) return;
    // Freed with the keyboard: it goes on, as when the form closes.
    if (!IsPopup() && Keyboard::Owner() == this && m_window->isVisible())
        if (Form* next = HandKeyboardOn()) next->TakeActivation();
    m_destroying = true;
    *m_alive = false;
    Keyboard::Forget(this);
    LeaveModalList();
    if (m_loop != nullptr) m_loop->exit();
    MainFormGone(this);
    if (auto handler = std::move(OnDestroy)) GuardHandler(handler);
    DestroyOwned();
    // (An owned form that went just now may have handed the keyboard here.)
    Keyboard::Forget(this);
    OnShow = nullptr;
    OnCloseQuery = nullptr;
    OnClose = nullptr;
    OnActivate = nullptr;
    OnDeactivate = nullptr;
    OnResize = nullptr;
    OnBeforeCommand = nullptr;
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
    // A pop-up: the program keeps the keyboard for it (Form.h).
    Qt::WindowFlags flags = Qt::Popup | Qt::FramelessWindowHint;
    if (m_borderStyle != bsNone) {
        flags = (IsDialog() ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const bool systemMenu = (m_borderIcons & biSystemMenu) != 0;
        if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (!IsDialog()) flags |= Qt::WindowMinimizeButtonHint;
        if (systemMenu && (m_borderIcons & biMaximize) != 0 && m_borderStyle == bsSizeable)
            flags |= Qt::WindowMaximizeButtonHint;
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

void Form::ShowWindow()
{
    // A dialog (IsDialog) cannot be minimised, nor maximised without its
    // button, whatever the window manager would offer by itself.
    if (IsDialog()) {
        const bool systemMenu = (m_borderIcons & biSystemMenu) != 0;
        const bool sizeable = m_borderStyle == bsSizeable;
        SetWindowFunctions(m_window, {.close = systemMenu, .resize = sizeable,
                                      .maximize = sizeable && systemMenu && (m_borderIcons & biMaximize) != 0});
        KeepFromMinimising(m_window);
    }
    m_window->show();
}

void BringToFront(QWidget* window)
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
int Form::Width() const { return (m_window->rect() + FrameOf(m_window)).width(); }
int Form::Height() const { return (m_window->rect() + FrameOf(m_window)).height(); }

void Form::SetBounds(int left, int top, int width, int height)
{
    const QMargins m = FrameOf(m_window);
    m_window->move(left, top);
    ResizeWindow(width - m.left() - m.right(), height - m.top() - m.bottom());
    // The frame is known once the window is shown (ApplyPendingOuterSize).
    m_pendingOuter = !m_window->isVisible();
    m_pendingWidth = width;
    m_pendingHeight = height;
}

void Form::SetLeft(int left) { m_window->move(left, Top()); }
void Form::SetTop(int top) { m_window->move(Left(), top); }

void Form::ApplyPendingOuterSize()
{
    // (A window stored at its outer size reopens at exactly that size.)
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
    return FromQRect(normal + FrameOf(m_window));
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
        if (m_modal)
            Close(); // a modal form that is hidden ends as if closed
        else
            HideWindow();
        return;
    }
    if (m_window->isVisible()) {
        BringBack();
        return;
    }
    // Transient for the window beneath (see Form.h).
    m_window->winId();
    QWindow* handle = m_window->windowHandle();
    handle->setTransientParent(nullptr);
    QWidget* beneath = nullptr;
    if (OwnerForm() != nullptr || IsDialog()) {
        Form* form = FormBeneath(m_window, false);
        beneath = form != nullptr ? form->m_window : QApplication::activeWindow();
        if (beneath == m_window) beneath = nullptr;
    }
    if (beneath != nullptr) beneath->winId();
    handle->setTransientParent(beneath != nullptr ? beneath->windowHandle() : nullptr);
    // Activated (also by the window manager) only when the program may.
    const bool activate = !IsPopup() && Keyboard::MayActivate();
    if (!IsPopup()) ActivateWhenShown(m_window, activate);
    ShowWindow();
    if (m_pendingOuter) {
        // The outer size less the frame known so far (ApplyPendingOuterSize).
        const QMargins m = FrameOf(m_window);
        ResizeWindow(m_pendingWidth - m.left() - m.right(), m_pendingHeight - m.top() - m.bottom());
        ApplyPendingOuterSize();
    }
    ApplySizeLimits();
    LayoutWindow();
    if (IsPopup()) GiveUpPopupGrabs();
    Keyboard::NoteShown(this);
    RestoreFocusControl();
    std::shared_ptr<bool> alive = m_alive;
    if (activate) {
        TakeKeyboard();
        BringToFront(m_window);
    }
    WindowComesUp(m_window, IsPopup() ? ComingUp::Popup : ComingUp::Form);
    if (OnShow) OnShow();
    // A pop-up is active as it shows: it has the keyboard.
    if (*alive && IsPopup() && m_window->isVisible()) ReportActivation();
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

void Form::Release()
{
    if (m_releasing) return;
    m_releasing = true;
    // Gone for the user at once (a modal form hides as its loop ends).
    std::shared_ptr<bool> alive = m_alive;
    if (!m_modal) HideWindow();
    if (!*alive) return;
    QMetaObject::invokeMethod(m_host, [this] { delete this; }, Qt::QueuedConnection);
}

void Form::Later(void (Form::*step)())
{
    // (The host goes with the form, and the step with it.)
    QMetaObject::invokeMethod(m_host, [this, step] { GuardHandler([this, step] { (this->*step)(); }); },
                              Qt::QueuedConnection);
}

Control* Form::ActiveControl() const
{
    Control* control = ControlOfWidget(m_window->focusWidget());
    return control == this ? nullptr : control;
}

} // namespace plat
