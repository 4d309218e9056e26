/*
 * Lays out a tool bar's controls on Qt widgets. Arrange places the visible controls left to right
 * from the indent, starts a new row after each button with Wrap set, and sets the bar's height to
 * fit the rows. Changes made through ToolButton setters call Arrange at once; changes that reach
 * child widgets some other way pass through ToolBarWidget's event filter, which queues a single
 * Arrange through ScheduleArrange. Each ToolButton keeps its own style, down state and image and
 * copies them to its widget in ShowState; a click goes through Click, which lets the form finish
 * pending edits before the button toggles and OnClick runs.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/QtAccess.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <algorithm>

namespace plat {

namespace {

// The width a button takes when it becomes a separator; Arrange then keeps whatever width it has.
constexpr int kDefaultSeparatorWidth = 8;
constexpr int kRowGap = 0;
// Rows lie directly below one another, with this space above the first row and below the last.
constexpr int kMargin = 2; // above the first and below the last row

// Whether a person could reach the control (it and its containers visible
// and enabled).
bool Usable(const Control* control)
{
    for (const Control* c = control; c != nullptr; c = c->Parent()) {
        if (!c->Enabled()) return false;
        // The topmost control, the one without a parent, has to be enabled but not visible.
        if (c->Parent() != nullptr && !c->Visible()) return false;
    }
    return true;
}

// A tool button's widget: a Qt tool button, or for a separator a thin
// etched line.
class ToolButtonWidget : public QToolButton {
public:
    explicit ToolButtonWidget(QWidget* parent) : QToolButton(parent)
    {
        // Without focus, clicking a tool button leaves the focus in the edit that has it;
        // checkable, so the down state shows as checked.
        setFocusPolicy(Qt::NoFocus);
        setCheckable(true);
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    bool separator = false;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!separator) {
            QToolButton::paintEvent(event);
            return;
        }
        // Separators narrower than 6 pixels draw nothing; otherwise a dark and a light line side
        // by side in the middle give the etched look.
        if (width() < 6) return;
        QPainter p(this);
        const int x = width() / 2;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(x - 1, 2, x - 1, height() - 3);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(x, 2, x, height() - 3);
    }
};

} // namespace

// The bar's widget: notices controls placed on it and changes of their
// size and visibility.
class ToolBarWidget : public QWidget {
public:
    explicit ToolBarWidget(QWidget* parent) : QWidget(parent) {}
    ToolBar* bar = nullptr;

protected:
    bool event(QEvent* e) override
    {
        if (bar != nullptr && e->type() == QEvent::ChildAdded) {
            // Each child widget gets this filter so that its later resizes, shows and hides reach
            // eventFilter.
            if (QObject* child = static_cast<QChildEvent*>(e)->child(); child->isWidgetType())
                child->installEventFilter(this);
            bar->ScheduleArrange();
        }
        return QWidget::event(e);
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only direct children count, and the filter returns false so the events still reach them.
        if (bar != nullptr && watched->parent() == this) {
            switch (e->type()) {
            case QEvent::Resize:
            case QEvent::ShowToParent:
            case QEvent::HideToParent: bar->ScheduleArrange(); break;
            default: break;
            }
        }
        return false;
    }
    void paintEvent(QPaintEvent*) override
    {
        // A raised edge along the top, as tool bars have.
        QPainter p(this);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 0, width() - 1, 0);
    }
};

// ---- ToolButton ----

ToolButton::ToolButton(ToolBar& bar)
    : Control(nullptr, &bar, new ToolButtonWidget(bar.ClientWidget())), m_bar(bar)
{
    auto* widget = static_cast<ToolButtonWidget*>(Widget());
    widget->setAutoRaise(bar.Flat());
    // The click goes through GuardHandler, which reports an exception thrown by Click or OnClick
    // instead of letting it escape into Qt.
    QObject::connect(widget, &QToolButton::clicked, widget, [this] { GuardHandler([this] { Click(); }); });
    ShowState();
    m_bar.Arrange();
}

void ToolButton::SetStyle(ToolButtonStyle style)
{
    m_style = style;
    static_cast<ToolButtonWidget*>(Widget())->separator = style == tbsSeparator;
    // Only the width changes; position and height stay until Arrange sets them.
    if (style == tbsSeparator) Control::SetBounds(Left(), Top(), kDefaultSeparatorWidth, Height());
    ShowState();
    m_bar.Arrange();
}

void ToolButton::SetImageIndex(int index)
{
    m_imageIndex = index;
    ShowState();
}

void ToolButton::SetDown(bool down)
{
    m_down = down;
    // Example: for grouped check buttons A, B, C followed by a plain button D, SetDown(true) on C
    // releases B and A walking left, and the walk right stops at D. A button that is not grouped
    // or not a check button ends the walk, and setting down to false touches no other button.
    if (down && m_grouped && m_style == tbsCheck) {
        // The others of the group (the grouped check buttons next to this
        // one, on both sides) go up.
        const int count = m_bar.ButtonCount();
        int index = 0;
        while (index < count && m_bar.Buttons(index) != this) ++index;
        auto release = [&](int step) {
            for (int i = index + step; i >= 0 && i < count; i += step) {
                ToolButton* other = m_bar.Buttons(i);
                if (!other->m_grouped || other->m_style != tbsCheck) break;
                // The others are changed directly instead of through SetDown, so releasing them
                // starts no walk of its own.
                other->m_down = false;
                other->ShowState();
            }
        };
        release(-1);
        release(1);
    }
    ShowState();
}

void ToolButton::SetWrap(bool wrap)
{
    m_wrap = wrap;
    m_bar.Arrange();
}

void ToolButton::SetHint(const std::string& hint)
{
    m_hint = hint;
    Widget()->setToolTip(ToQString(hint));
}

void ToolButton::SetVisible(bool visible)
{
    Control::SetVisible(visible);
    m_bar.Arrange();
}

void ToolButton::SetBounds(int left, int top, int width, int height)
{
    // Arrange calls this too; its m_arranging guard makes the nested Arrange return at once.
    Control::SetBounds(left, top, width, height);
    m_bar.Arrange();
}

void ToolButton::SetEnabled(bool enabled)
{
    Control::SetEnabled(enabled);
    ShowState();
}

void ToolButton::ShowState()
{
    auto* widget = static_cast<ToolButtonWidget*>(Widget());
    // Separators are never shown checked or enabled and never get an icon.
    widget->setChecked(m_down && m_style != tbsSeparator);
    widget->setEnabled(Enabled() && m_style != tbsSeparator);
    const ImageList* images = m_bar.Images();
    const QPixmap* picture = images != nullptr && m_style != tbsSeparator ? images->Pixmap(m_imageIndex) : nullptr;
    widget->setIcon(picture != nullptr ? QIcon(*picture) : QIcon());
    if (images != nullptr) widget->setIconSize(QSize(images->Width(), images->Height()));
}

void ToolButton::Click()
{
    if (m_style == tbsSeparator || !Usable(this)) {
        ShowState();
        return;
    }
    // A command of the bar's window: whatever holds an edit open lets go
    // first (which may take the button away).
    QPointer<QWidget> alive = Widget();
    Form::BeforeCommand(ParentForm());
    if (alive.isNull() || !Usable(this)) return;
    // A grouped check button only goes down on a click, so a click cannot release it; an ungrouped
    // check button toggles.
    if (m_style == tbsCheck) SetDown(m_grouped ? true : !m_down);
    ShowState();
    if (OnClick) {
        // A copy, so the handler survives even if OnClick is reassigned while it runs.
        auto handler = OnClick;
        handler(*this);
    }
}

// ---- ToolBar ----

ToolBar::ToolBar(Container& parent) : Container(nullptr, &parent, new ToolBarWidget(parent.ClientWidget()))
{
    // The widget routes child events to the bar only while this is set; the destructor clears it,
    // so events during the widget's teardown never reach a destroyed bar.
    static_cast<ToolBarWidget*>(Widget())->bar = this;
    SetAlign(alTop);
    Arrange();
}

ToolBar::~ToolBar() { static_cast<ToolBarWidget*>(Widget())->bar = nullptr; }

ImageList* ToolBar::Images() const
{
    // The bar keeps only a weak handle: once the image list is gone, Images returns null and the
    // buttons fall back to the sizes for no images.
    auto handle = m_images.lock();
    return handle ? *handle : nullptr;
}

void ToolBar::SetImages(ImageList* images)
{
    m_images = images != nullptr ? images->Handle() : std::weak_ptr<ImageList* const>();
    for (int i = 0; i < ButtonCount(); ++i) Buttons(i)->ShowState();
    Arrange();
}

void ToolBar::SetFlat(bool flat)
{
    m_flat = flat;
    for (int i = 0; i < ButtonCount(); ++i) static_cast<QToolButton*>(Buttons(i)->Widget())->setAutoRaise(flat);
}

void ToolBar::SetIndent(int indent)
{
    m_indent = std::max(0, indent);
    Arrange();
}

int ToolBar::ButtonWidth() const
{
    const ImageList* images = Images();
    // Example: with no image list, buttons are 23 by 22 pixels; a 24 by 24 list gives 31 by 30.
    return (images != nullptr ? images->Width() : 16) + 7;
}

int ToolBar::ButtonHeight() const
{
    const ImageList* images = Images();
    return (images != nullptr ? images->Height() : 16) + 6;
}

int ToolBar::ButtonCount() const
{
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i) n += dynamic_cast<ToolButton*>(Controls(i)) != nullptr;
    return n;
}

ToolButton* ToolBar::Buttons(int index) const
{
    // Only ToolButtons are counted, so index i skips the other controls on the bar; past the last
    // button the result is null.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<ToolButton*>(Controls(i)))
            if (index-- == 0) return button;
    return nullptr;
}

void ToolBar::ApplyGeometry(int left, int top, int width, int height)
{
    Container::ApplyGeometry(left, top, width, height);
    Arrange();
}

void ToolBar::ScheduleArrange()
{
    // Several notifications merge into one queued Arrange, and the resizes Arrange itself causes
    // do not queue another.
    if (m_arranging || m_scheduled) return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        Widget(), [this] { GuardHandler([this] { Arrange(); }); }, Qt::QueuedConnection);
}

void ToolBar::Arrange()
{
    m_scheduled = false;
    if (m_arranging) return;
    m_arranging = true;
    struct Placed {
        Control* control;
        int width;
        int height;
    };
    // Example with no images and indent 0: buttons b1 and b2 (b2 wrapping) and then a separator 8
    // wide give b1 at (0,2,23,22), b2 at (23,2,23,22), the separator at (0,24,8,22), and a bar
    // height of 48.
    std::vector<std::vector<Placed>> rows(1);
    for (int i = 0; i < ControlCount(); ++i) {
        Control* c = Controls(i);
        if (!c->Visible()) continue;
        auto* button = dynamic_cast<ToolButton*>(c);
        int w = c->Width();
        int h = c->Height();
        if (button != nullptr) {
            w = button->Style() == tbsSeparator ? c->Width() : ButtonWidth();
            h = ButtonHeight();
        }
        rows.back().push_back({c, w, h});
        if (button != nullptr && button->Wrap()) rows.emplace_back();
    }
    // A wrap on the last button leaves an empty row, which is dropped; a bar with no visible
    // controls keeps one row and is 26 pixels high with no image list.
    if (rows.size() > 1 && rows.back().empty()) rows.pop_back();
    int y = kMargin;
    for (const auto& row : rows) {
        int rowHeight = ButtonHeight();
        for (const Placed& p : row) rowHeight = std::max(rowHeight, p.height);
        int x = m_indent;
        for (const Placed& p : row) {
            const bool isButton = dynamic_cast<ToolButton*>(p.control) != nullptr;
            // Buttons span the whole row height; other controls keep their own height and are
            // centred in the row.
            p.control->SetBounds(x, isButton ? y : y + (rowHeight - p.height) / 2, p.width, isButton ? rowHeight : p.height);
            x += p.width;
        }
        y += rowHeight + kRowGap;
    }
    m_rows = static_cast<int>(rows.size());
    const int height = y - kRowGap + kMargin;
    if (Height() != height) SetHeight(height);
    m_arranging = false;
}

} // namespace plat
