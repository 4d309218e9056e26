/*
 * Ties toolkit widgets to controls, turns toolkit input into calls of control handlers, and lays
 * out the children of containers. Each control's widget carries a property that points back to its
 * Control. One InputRouter, installed on every control widget, reads that property to pass mouse,
 * wheel and focus events to ReportMouseEvent and ReportFocusChange. An application-wide
 * InputStateWatcher is made together with the router on first use; it notes the modifier and
 * button state for KeyboardState and tells a control that it is losing the focus before a press on
 * an inactive window. Component keeps an owner list so that freeing an owner frees what it owns,
 * newest first. Container::Realign places the aligned children first and then the others from
 * their recorded design geometry and anchors.
 */
#include "platform/ui/Control.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/QtCanvas.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QVariant>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>

namespace plat {

namespace {
// The name of the widget property that holds the bound Control as a void pointer; ~Control clears
// it before the widget is deleted.
const char* const kControlProperty = "plat_control";
// The window's note of the control that kept its focus while inactive.
const char* const kKeptFocus = "plat_kept_focus";

// Passes every control's mouse and focus events to its handlers first.
class InputRouter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::FocusIn:
        case QEvent::FocusOut: break;
        default: return false;
        }
        // Only the watched widget itself is looked at, not its parents, because the filter is
        // installed on each control's own widget.
        auto* control = static_cast<Control*>(watched->property(kControlProperty).value<void*>());
        if (control == nullptr) return false;
        bool handled = false;
        GuardHandler([&] {
            if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
                ReportFocusChange(*control, *static_cast<QFocusEvent*>(event));
            else
                handled = ReportMouseEvent(*control, event);
        });
        // True only when a wheel handler set handled; then the widget never sees the event.
        return handled;
    }
};

// The global position of the latest reported mouse or wheel event; until one arrives, CursorPos
// asks the toolkit instead.
Point g_cursorPos;
bool g_cursorKnown = false;
// The shift state of the latest key or mouse event seen by the application-wide watcher.
ShiftState g_inputState;
// The button bits only of the latest mouse event, merged into the state of later key events.
unsigned g_heldButtons = 0;

// The widget a press on `target` gives the focus to, as the toolkit chooses
// it: the nearest enabled widget from the target up to its window that takes
// the focus by a click (its focus proxy, if it has one); null when none does.
QWidget* FocusTakenByPress(QWidget* target)
{
    for (QWidget* w = target; w != nullptr; w = w->parentWidget()) {
        QWidget* taker = w;
        while (taker->focusProxy() != nullptr) taker = taker->focusProxy();
        // The clicked widget must be enabled and take click focus, and so must the widget at the
        // end of its proxy chain.
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) && (taker->focusPolicy() & Qt::ClickFocus))
            return taker;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// Where no window manager activates a window before a press on it, the press
// moves the focus at once and the control that had it hears of no change (an
// edit open in it would never be handed on), so it is told first. False when
// the handler took the window away.
bool ExitBeforePressOnInactiveWindow(QWindow* handle, const QMouseEvent& press)
{
    // While a pop-up is open the press belongs to it, and nothing is reported here.
    if (QApplication::activePopupWidget() != nullptr) return true;
    QWidget* window = WidgetOfWindow(handle);
    // An active window reports the change through its own focus events, and pop-up windows are
    // left alone.
    if (window == nullptr || window->isActiveWindow() || window->windowType() == Qt::Popup) return true;
    QWidget* focus = window->focusWidget();
    QWidget* target = window->childAt(press.position().toPoint());
    QWidget* next = FocusTakenByPress(target != nullptr ? target : window);
    // Nothing is reported when no control loses the focus, for example a press on a widget that
    // takes no focus.
    if (focus == nullptr || next == nullptr || next == focus) return true;
    Control* losing = ControlOfWidget(focus);
    // No OnExit is sent when the press lands on another widget of the same control.
    if (losing == nullptr || losing == ControlOfWidget(next) || !losing->OnExit) return true;
    // The note is cleared because the control has now really been told it lost the focus, so its
    // next FocusIn must call OnEnter rather than be taken as a silent return.
    window->setProperty(kKeptFocus, QVariant());
    // The guarded pointer shows whether the handler freed the window.
    QPointer<QWindow> alive = handle;
    GuardHandler(std::function<void()>(losing->OnExit)); // a copy: it may free the control
    // False makes the watcher swallow the press, as its window is gone.
    return !alive.isNull();
}

// Notes the modifiers and buttons of every key and mouse event before any
// window sees it; tells the losing control before a press on an inactive one.
class InputStateWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter on the application sees events for all objects; only presses sent to toolkit
        // windows, not widgets, are checked here.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            if (auto* handle = qobject_cast<QWindow*>(watched))
                if (!ExitBeforePressOnInactiveWindow(handle, *static_cast<QMouseEvent*>(event))) return true;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // Keys carry no buttons: those of the latest mouse event stay.
            g_inputState = ShiftState(ShiftOf(static_cast<QKeyEvent*>(event)->modifiers()).bits | g_heldButtons);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            g_inputState = MouseShiftOf(mouse->modifiers(), mouse->buttons());
            // Only the button bits are kept, to be merged into later key events.
            g_heldButtons = g_inputState.bits & (ssLeft | ssRight | ssMiddle);
            break;
        }
        default: break;
        }
        // Events are only observed here and always go on, except a press whose window was freed
        // above.
        return false;
    }
};

InputRouter* Router()
{
    // Built once on first use. The watcher is installed at the same time, so the input state is
    // tracked from the first control made, and it is parented to the application so it is freed
    // with it.
    static InputRouter* router = [] {
        auto* watcher = new InputStateWatcher();
        watcher->setParent(qApp); // goes with the application
        qApp->installEventFilter(watcher);
        return new InputRouter();
    }();
    return router;
}
} // namespace

// The state as of the latest event seen, not a live query of the keyboard.
ShiftState KeyboardState() { return g_inputState; }

ShiftState MouseShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    unsigned bits = ShiftOf(modifiers).bits;
    // For example, Shift with the left button held gives the Shift bits plus ssLeft.
    if (buttons & Qt::LeftButton) bits |= ssLeft;
    if (buttons & Qt::RightButton) bits |= ssRight;
    if (buttons & Qt::MiddleButton) bits |= ssMiddle;
    return ShiftState(bits);
}

void NoteCursorPos(const QPointF& global)
{
    // Fractional coordinates are cut toward zero.
    g_cursorPos = {static_cast<int>(global.x()), static_cast<int>(global.y())};
    g_cursorKnown = true;
}

Point CursorPos()
{
    if (g_cursorKnown) return g_cursorPos;
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

bool ReportMouseEvent(Control& control, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        NoteCursorPos(wheel->globalPosition());
        // The position is noted even when the control has no wheel handler.
        if (!control.OnMouseWheel) return false;
        bool handled = false;
        const QPoint p = wheel->position().toPoint();
        // Only the vertical turn is passed; horizontal scrolling is not reported.
        control.OnMouseWheel(MouseShiftOf(wheel->modifiers(), wheel->buttons()), wheel->angleDelta().y(), p.x(), p.y(),
                             handled);
        return handled;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    NoteCursorPos(mouse->globalPosition());
    const QPoint p = mouse->position().toPoint();
    // button() is the button that changed; a move has none, so mbLeft stays as a default.
    MouseButton button = mbLeft;
    if (mouse->button() == Qt::RightButton) button = mbRight;
    if (mouse->button() == Qt::MiddleButton) button = mbMiddle;
    // buttons() holds the buttons down after the event, so a release no longer includes the button
    // that was let go.
    ShiftState shift = MouseShiftOf(mouse->modifiers(), mouse->buttons());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (control.OnMouseDown) control.OnMouseDown(button, shift, p.x(), p.y());
        break;
    case QEvent::MouseButtonDblClick:
        if (control.OnDblClick) {
            QPointer<QWidget> alive = control.Widget();
            std::function<void()>(control.OnDblClick)(); // a copy: it may free the control
            // If the double-click handler freed the control, its widget is gone and the control is
            // not touched again.
            if (alive.isNull()) break;
        }
        if (control.OnMouseDown) control.OnMouseDown(button, ShiftState(shift.bits | ssDouble), p.x(), p.y());
        break;
    case QEvent::MouseButtonRelease:
        if (control.OnMouseUp) control.OnMouseUp(button, shift, p.x(), p.y());
        break;
    case QEvent::MouseMove:
        if (control.OnMouseMove) control.OnMouseMove(shift, p.x(), p.y());
        break;
    default: break;
    }
    // Press, release and move handlers never consume the event, so the widget still acts on it.
    return false;
}

void ReportFocusChange(Control& control, const QFocusEvent& event)
{
    // The window's activation, and a menu or pop-up (an editor that focuses a
    // control of its own) opening over it and closing, do not move the focus
    // within the window: a control that loses the focus that way and gets it
    // back hears nothing. (The first control focused in a window does enter.)
    QWidget* window = control.Widget()->window();
    const bool passing = (event.type() == QEvent::FocusOut && FocusGoesToPopup(control.Widget())) ||
                         event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason;
    if (event.type() == QEvent::FocusOut) {
        // A control that loses the focus only in passing is noted on its window, and a real move
        // clears the note.
        window->setProperty(kKeptFocus, passing ? QVariant::fromValue(static_cast<void*>(&control)) : QVariant());
        if (!passing && control.OnExit) control.OnExit();
        return;
    }
    const QVariant kept = window->property(kKeptFocus);
    window->setProperty(kKeptFocus, QVariant());
    // For example, an edit that loses the focus to an opening menu and gets it back when the menu
    // closes hears nothing, but another control getting the focus hears OnEnter.
    if (passing && kept.isValid() && kept.value<void*>() == &control) return;
    if (control.OnEnter) control.OnEnter();
}

bool FocusGoesToPopup(const QWidget* widget)
{
    const QWidget* next = QApplication::focusWidget();
    // True when the new focus widget lies in a pop-up window other than this widget's own window.
    return next != nullptr && next->window() != widget->window() && next->window()->windowType() == Qt::Popup;
}

void BindWidget(QWidget* widget, Control* control)
{
    // Only a pointer is stored; the widget does not own the control.
    widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(control)));
}

QWidget* WidgetOfWindow(const QObject* window)
{
    if (window == nullptr || !window->isWindowType()) return nullptr;
    // A linear search over the top-level widgets for the one whose native window this is.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window) return top;
    return nullptr;
}

Control* ControlOfWidget(const QWidget* widget)
{
    // Walks up to the nearest bound ancestor, so the inner widgets of a composite control map to
    // that control.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        QVariant v = w->property(kControlProperty);
        if (v.isValid()) return static_cast<Control*>(v.value<void*>());
    }
    return nullptr;
}

// ---- Component ----

Component::Component(Component* owner) : m_owner(owner)
{
    // Registers with the owner so that the owner's destructor frees this component.
    if (m_owner != nullptr) m_owner->m_owned.push_back(this);
}

Component::~Component()
{
    // What this component owns goes first, then it leaves its owner's list, so an early delete is
    // not repeated by the owner.
    DestroyOwned();
    if (m_owner != nullptr) std::erase(m_owner->m_owned, this);
}

// Each delete removes the freed component from m_owned through its destructor, so the loop shrinks
// the list, newest first.
void Component::DestroyOwned()
{
    while (!m_owned.empty()) delete m_owned.back();
}

// ---- Control ----

Control::Control(Component* owner, Container* parent, QWidget* widget)
    : Component(parent != nullptr ? parent : owner), m_parent(parent), m_widget(widget)
{
    // Bound before the filter is installed, so the router can find the control from the first
    // event.
    BindWidget(m_widget, this);
    m_widget->installEventFilter(Router());
    if (m_parent != nullptr) {
        m_parent->m_controls.push_back(this);
        // The widget's first geometry and the parent's client size become the baseline that
        // anchors are measured from.
        RecordDesign(m_widget->x(), m_widget->y(), m_widget->width(), m_widget->height());
        if (Form* form = m_parent->ParentForm()) form->WatchKeys(m_widget);
        // Shown now on a shown container (a widget added later stays hidden).
        if (m_parent->ClientWidget()->isVisible()) m_widget->show();
    }
}

Control::~Control()
{
    // Owned controls go while this control's widget still exists.
    DestroyOwned();
    if (m_parent != nullptr) {
        std::erase(m_parent->m_controls, this);
        // An aligned child's room is given back to its siblings.
        if (m_align != alNone) m_parent->Realign();
    }
    // The widget's last events (a lost focus) no longer reach this control.
    if (m_widget != nullptr) m_widget->setProperty(kControlProperty, QVariant());
    delete m_widget;
}

Form* Control::ParentForm() const
{
    // Climbs to the topmost parent; the result is null unless that control is a Form.
    const Control* c = this;
    while (c->m_parent != nullptr) c = c->m_parent;
    return dynamic_cast<Form*>(const_cast<Control*>(c));
}

int Control::Left() const { return m_widget->x(); }
int Control::Top() const { return m_widget->y(); }
int Control::Width() const { return m_widget->width(); }
int Control::Height() const { return m_widget->height(); }

void Control::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void Control::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void Control::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void Control::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void Control::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become 0.
    width = std::max(0, width);
    height = std::max(0, height);
    // Recorded for aligned controls too: alignment uses the height for top and bottom children and
    // the width for left and right ones.
    RecordDesign(left, top, width, height);
    // An aligned control is placed by its parent's layout, which may change the values given.
    if (m_parent != nullptr && m_align != alNone)
        m_parent->Realign();
    else
        ApplyGeometry(left, top, width, height);
}

Rect Control::WorkArea() const { return DesktopWorkArea(); }

void Control::RecordDesign(int left, int top, int width, int height)
{
    // Without a parent, the parent size recorded earlier is kept.
    m_design = {left, top, width, height, m_design.parentWidth, m_design.parentHeight};
    if (m_parent != nullptr) {
        m_design.parentWidth = m_parent->ClientWidth();
        m_design.parentHeight = m_parent->ClientHeight();
    }
}

void Control::ApplyGeometry(int left, int top, int width, int height)
{
    m_widget->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void Control::SetAlign(Align align)
{
    if (align == m_align) return;
    // Leaving alignment makes the geometry alignment gave the control its design, so it stays
    // where it was.
    if (align == alNone) RecordDesign(Left(), Top(), Width(), Height());
    m_align = align;
    ParentChanged();
}

void Control::SetAnchors(unsigned anchors)
{
    m_anchors = anchors;
    // Anchor offsets are measured again from the current geometry and parent size.
    RecordDesign(Left(), Top(), Width(), Height());
}

void Control::SetVisible(bool visible)
{
    if (visible == m_visible) return;
    m_visible = visible;
    m_widget->setVisible(visible);
    // Hidden children take no room, so the parent lays out again.
    ParentChanged();
}

void Control::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    m_widget->setEnabled(enabled);
}

void Control::SetFocus() { m_widget->setFocus(Qt::OtherFocusReason); }

// True for the focus widget of its window even while that window is inactive.
bool Control::Focused() const { return m_widget->window()->focusWidget() == m_widget; }

void Control::SetTabOrder(std::initializer_list<Control*> order)
{
    const Control* previous = nullptr;
    for (const Control* control : order) {
        // Each consecutive pair is linked, so the order given becomes the Tab order.
        if (previous != nullptr) QWidget::setTabOrder(previous->m_widget, control->m_widget);
        previous = control;
    }
}

void Control::SetCursor(Cursor cursor)
{
    m_cursor = cursor;
    if (cursor == crDefault)
        m_widget->unsetCursor();
    else
        m_widget->setCursor(ToQCursorShape(cursor));
}

Font Control::GetFont() const
{
    if (m_font) return *m_font;
    if (m_parent != nullptr) return m_parent->GetFont();
    // At the top of the chain the application's font is used.
    return FromQFont(QApplication::font(), GetScreenPixelsPerInch());
}

void Control::SetFont(const Font& font)
{
    m_font = font;
    // Stamped with the current pixels per inch, which the conversion to a toolkit font may use.
    m_font->pixelsPerInch = GetScreenPixelsPerInch();
    m_widget->setFont(ToQFont(*m_font, m_widget));
    QPalette palette = m_widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ToQColor(m_font->color));
    m_widget->setPalette(palette);
    Invalidate();
}

Color Control::GetColor() const
{
    if (m_color) return *m_color;
    if (m_parent != nullptr) return m_parent->GetColor();
    return clBtnFace;
}

void Control::SetColor(Color color)
{
    m_color = color;
    QPalette palette = m_widget->palette();
    for (auto role : {QPalette::Window, QPalette::Base}) palette.setColor(role, ToQColor(color));
    m_widget->setPalette(palette);
    // Without auto-fill the widget would not paint the window background role.
    m_widget->setAutoFillBackground(true);
    Invalidate();
}

void Control::Invalidate() { m_widget->update(); }

void Control::Repaint() { m_widget->repaint(); }

static const QWidget* ClientWidgetOf(const Control* control)
{
    // A container's children are positioned in its client widget, so its points are mapped through
    // that.
    if (auto* container = dynamic_cast<const Container*>(control)) return container->ClientWidget();
    return control->Widget();
}

Point Control::ClientToScreen(Point p) const
{
    const QPoint q = ClientWidgetOf(this)->mapToGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

Point Control::ScreenToClient(Point p) const
{
    const QPoint q = ClientWidgetOf(this)->mapFromGlobal(QPoint(p.x, p.y));
    return {q.x(), q.y()};
}

void Control::ParentChanged()
{
    if (m_parent != nullptr) m_parent->Realign();
}

// ---- Container ----

Container::Container(Component* owner, Container* parent, QWidget* widget) : Control(owner, parent, widget) {}

Container::~Container()
{
    m_aligning = true; // children leave one by one: no layout in between
    DestroyOwned();
}

Control* Container::FindControl(const std::string& name) const
{
    for (Control* c : m_controls) {
        // Searches depth first in creation order, checking each direct child before the controls
        // inside it.
        if (c->Name() == name) return c;
        if (auto* inner = dynamic_cast<Container*>(c))
            if (Control* found = inner->FindControl(name)) return found;
    }
    return nullptr;
}

void Container::ApplyGeometry(int left, int top, int width, int height)
{
    Control::ApplyGeometry(left, top, width, height);
    // A new size moves the children too.
    Realign();
}

int Container::ClientWidth() const { return ClientWidget()->width(); }
int Container::ClientHeight() const { return ClientWidget()->height(); }

Rect Container::AlignRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }

void Container::Realign()
{
    // Guards against re-entry while children are being placed, and during a container's
    // destruction.
    if (m_aligning) return;
    m_aligning = true;
    Rect r = AlignRect();
    // The kinds are handled in this fixed order, each taking its room off what is left of the free
    // area.
    for (Align kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (Control* c : m_controls) {
            if (c->m_align != kind || !c->m_visible) continue;
            const int w = c->m_design.width;
            const int h = c->m_design.height;
            switch (kind) {
            case alTop:
                c->ApplyGeometry(r.left, r.top, r.Width(), h);
                // For example, in a 400 by 300 client area a top child of height 30 gets
                // 0,0,400,30, a bottom child of height 20 gets 0,280,400,20, a left child of width
                // 100 gets 0,30,100,250, and a client child gets 100,30,300,250.
                r.top += h;
                break;
            case alBottom:
                c->ApplyGeometry(r.left, r.bottom - h, r.Width(), h);
                r.bottom -= h;
                break;
            case alLeft:
                c->ApplyGeometry(r.left, r.top, w, r.Height());
                r.left += w;
                break;
            case alRight:
                c->ApplyGeometry(r.right - w, r.top, w, r.Height());
                r.right -= w;
                break;
            default:
                c->ApplyGeometry(r.left, r.top, r.Width(), r.Height());
                break;
            }
        }
    }
    // Anchored children are measured against the current client size.
    const int width = ClientWidth();
    const int height = ClientHeight();
    for (Control* c : m_controls) {
        if (c->m_align != alNone) continue;
        const Control::Design& d = c->m_design;
        int left = d.left, top = d.top, w = d.width, h = d.height;
        // Anchored on both sides it stretches, on the far side only it moves.
        if ((c->m_anchors & akRight) != 0) ((c->m_anchors & akLeft) != 0 ? w : left) += width - d.parentWidth;
        if ((c->m_anchors & akBottom) != 0) ((c->m_anchors & akTop) != 0 ? h : top) += height - d.parentHeight;
        c->ApplyGeometry(left, top, w, h);
    }
    m_aligning = false;
}

} // namespace plat
