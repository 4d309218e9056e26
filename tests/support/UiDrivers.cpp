#include "tests/support/UiDrivers.h"

#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtAccess.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QTimer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <stdexcept>

namespace plat {

// ---- keys ----

namespace {
void SendStroke(Form& form, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    // While a pop-up is shown, the keys typed at any window are the
    // pop-up's (the toolkit hands them to it).
    QWidget* window = QApplication::activePopupWidget() != nullptr ? QApplication::activePopupWidget() : form.Widget();
    QPointer<QWidget> target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(target, &press);
    if (!target.isNull()) {
        QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
        QCoreApplication::sendEvent(target, &release);
    }
    RethrowKeptException();
}

// The text a key stroke types.
QString TextOfKey(int virtualKey, ShiftState shift)
{
    switch (virtualKey) {
    case VK_RETURN: return QStringLiteral("\r");
    case VK_ESCAPE: return QString(QChar(27));
    case VK_BACK: return QString(QChar(8));
    case VK_TAB: return QStringLiteral("\t");
    case VK_SPACE: return QStringLiteral(" ");
    default: break;
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        if (shift.Has(ssCtrl)) return QString(QChar(virtualKey - 'A' + 1));
        return QString(QChar(shift.Has(ssShift) ? virtualKey : virtualKey - 'A' + 'a'));
    }
    if (virtualKey >= '0' && virtualKey <= '9' && !shift.Has(ssCtrl)) return QString(QChar(virtualKey));
    return {};
}

int QtKeyOrThrow(int virtualKey, const char* caller)
{
    const int qtKey = QtKeyOf(virtualKey);
    if (qtKey == 0) throw std::invalid_argument(std::string(caller) + ": no such key " + std::to_string(virtualKey));
    return qtKey;
}

// Press and release posted to the form's window, delivered as the window
// system delivers keys: to the window's focus control of that moment.
void PostStroke(Form& form, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    form.Widget()->winId();
    QWindow* window = form.Widget()->windowHandle();
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, qtKey, modifiers, text));
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, qtKey, modifiers, text));
}
} // namespace

void SendKey(Form& form, int virtualKey, ShiftState shift)
{
    SendStroke(form, QtKeyOrThrow(virtualKey, "SendKey"), ModifiersOf(shift), TextOfKey(virtualKey, shift));
}

void QueueKey(Form& form, int virtualKey, ShiftState shift)
{
    PostStroke(form, QtKeyOrThrow(virtualKey, "QueueKey"), ModifiersOf(shift), TextOfKey(virtualKey, shift));
}

namespace {
// The key and text of a typed character.
struct TypedStroke {
    int qtKey = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

TypedStroke StrokeOf(char32_t ch)
{
    TypedStroke stroke;
    stroke.text = QString::fromUcs4(&ch, 1);
    if (ch >= 'a' && ch <= 'z') {
        stroke.qtKey = static_cast<int>(ch - 'a' + 'A');
    } else if (ch >= 'A' && ch <= 'Z') {
        stroke.qtKey = static_cast<int>(ch);
        stroke.modifiers = Qt::ShiftModifier;
    } else if (ch >= 32 && ch < 127) {
        stroke.qtKey = static_cast<int>(ch); // Qt's codes of printable ASCII keys
    } else if (ch == '\r') {
        stroke.qtKey = Qt::Key_Return;
    } else if (ch == 27) {
        stroke.qtKey = Qt::Key_Escape;
    }
    return stroke;
}
} // namespace

void TypeText(Form& form, const std::string& text)
{
    for (char32_t ch : ToQString(text).toUcs4()) {
        const TypedStroke stroke = StrokeOf(ch);
        SendStroke(form, stroke.qtKey, stroke.modifiers, stroke.text);
    }
}

void QueueText(Form& form, const std::string& text)
{
    for (char32_t ch : ToQString(text).toUcs4()) {
        const TypedStroke stroke = StrokeOf(ch);
        PostStroke(form, stroke.qtKey, stroke.modifiers, stroke.text);
    }
}

void ActivateFromOutside(Form& form)
{
    // The form may go while the events run (a pop-up that closes).
    QPointer<QWidget> window = form.Widget();
    // What the window system has queued already comes first: keys, and
    // the activation of a window the program has just shown.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    RethrowKeptException();
    if (window.isNull()) return;
    window->activateWindow();
    WaitFor([&] { return window.isNull() || window->isActiveWindow(); });
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait for events now and then: a condition may turn true
    // without an event of the program (a thread that finished).
    QTimer wake;
    wake.start(5);
    for (;;) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        RethrowKeptException();
        if (condition()) return true;
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        RethrowKeptException();
    }
}

bool WaitForPosted(int timeoutMs)
{
    // A step posted behind everything else: it runs once they have.
    auto taken = std::make_shared<bool>(false);
    QMetaObject::invokeMethod(qApp, [taken] { *taken = true; }, Qt::QueuedConnection);
    return WaitFor([&] { return *taken; }, timeoutMs);
}

bool LetTimePass(int ms)
{
    const QDeadlineTimer passed(ms);
    return WaitFor([&] { return passed.hasExpired(); }, ms + 20000);
}

// ---- mouse ----

namespace {
Qt::MouseButtons g_heldButtons;

QWidget* MouseTarget(Control& control)
{
    QWidget* widget = control.Widget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) return area->viewport();
    if (auto* container = dynamic_cast<Container*>(&control)) return container->ClientWidget();
    return widget;
}

Qt::MouseButton QtButtonOf(MouseButton button)
{
    switch (button) {
    case mbRight: return Qt::RightButton;
    case mbMiddle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
    }
}
} // namespace

void SendMouse(Control& control, MouseAction action, int x, int y, MouseButton button, ShiftState shift)
{
    QWidget* target = MouseTarget(control);
    const QPointF local(x, y);
    const QPointF global = target->mapToGlobal(local);
    const Qt::MouseButton qtButton = QtButtonOf(button);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton changed = Qt::NoButton;
    switch (action) {
    case MouseAction::Down:
        type = QEvent::MouseButtonPress;
        g_heldButtons |= qtButton;
        changed = qtButton;
        break;
    case MouseAction::DoubleClick:
        type = QEvent::MouseButtonDblClick;
        g_heldButtons |= qtButton;
        changed = qtButton;
        break;
    case MouseAction::Up:
        type = QEvent::MouseButtonRelease;
        g_heldButtons &= ~Qt::MouseButtons(qtButton);
        changed = qtButton;
        break;
    case MouseAction::Move: break;
    }
    const bool press = action == MouseAction::Down || action == MouseAction::DoubleClick;
    QWidget* popup = QApplication::activePopupWidget();
    if (press && popup != nullptr && target->window() != popup) {
        // While a pop-up is shown the press outside it reaches the window it
        // was made on, as the window system delivers it (no pop-up holds the
        // pointer), where the toolkit would route it to the pop-up.
        QWidget* window = target->window();
        window->winId();
        QWindow* handle = window->windowHandle();
        const QPointF there = handle->mapFromGlobal(global);
        QMouseEvent outside(type, there, there, global, changed, g_heldButtons, ModifiersOf(shift));
        QCoreApplication::sendEvent(handle, &outside);
        RethrowKeptException();
        return;
    }
    QMouseEvent event(type, local, global, changed, g_heldButtons, ModifiersOf(shift));
    QCoreApplication::sendEvent(target, &event);
    if (action == MouseAction::Down && button == mbRight) {
        // The window system follows a right press with a request for the
        // control's context menu.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(x, y), global.toPoint(), ModifiersOf(shift));
        QCoreApplication::sendEvent(target, &menu);
    }
    RethrowKeptException();
}

void ClickAt(Control& control, int x, int y, MouseButton button, ShiftState shift)
{
    SendMouse(control, MouseAction::Down, x, y, button, shift);
    SendMouse(control, MouseAction::Up, x, y, button, shift);
}

void SendWheel(Control& control, int notches, int x, int y, ShiftState shift)
{
    QWidget* target = MouseTarget(control);
    const QPointF local(x, y);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), g_heldButtons,
                      ModifiersOf(shift), Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
    RethrowKeptException();
}

void SendMenuKey(Control& control)
{
    QWidget* target = MouseTarget(control);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), target->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(target, &event);
    RethrowKeptException();
}

// ---- images ----

bool SavePng(const Control& control, const std::string& path)
{
    return control.Widget()->grab().save(ToQString(path), "PNG");
}

} // namespace plat
