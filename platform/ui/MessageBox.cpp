#include "platform/ui/MessageBox.h"

#include "platform/base/Fatal.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/KeyStrokes.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WindowHints.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSpacerItem>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

namespace plat {

namespace {

// Room beside the caption in a window manager's frame: the icon and buttons.
constexpr int CaptionRoom = 100;

// Wide enough for the caption in a bold title font, lest the frame cut it.
void FitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + CaptionRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A box shown, waiting for its answer (the newest is g_shown). It takes only
// key strokes that begin on it: a key still held from the window beneath
// (where it closed a dialog, say) never answers it. A question (more than
// one button) takes only keys pressed once it was on the screen (the window
// system's time marked once it is shown and drawn): no key typed ahead
// discards, replaces or stops anything. A button's letter (Y for Yes)
// answers at once, so the keys typed behind it reach the window beneath.
class ShownBox;
ShownBox* g_shown = nullptr;
class ShownBox : public QObject {
public:
    ShownBox(QMessageBox& box, const std::string& text) : box(box), text(text), older(g_shown), m_question(IsQuestion(box))
    {
        g_shown = this;
        box.installEventFilter(this);
        for (QWidget* child : box.findChildren<QWidget*>()) child->installEventFilter(this);
    }
    ~ShownBox() override { g_shown = older; }

    QMessageBox& box;
    const std::string& text;
    ShownBox* const older;
    bool withdrawn = false;
    // A key typed now is taken.
    bool TakesKeys() const { return !m_marked || m_shownAt->has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == &box && m_question)
            m_marked = WhenOnTheScreen(&box, [window = &box, shownAt = m_shownAt] {
                MarkServerTime(window, [shownAt](std::uint32_t time) { *shownAt = time; });
            });
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
        // A key travels from the focus on to its parents: it counts once.
        QWidget* focus = box.focusWidget();
        if (watched != (focus != nullptr ? static_cast<QObject*>(focus) : &box)) return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        // (Keys stamped no later than the mark; a key without a time stamp
        // cannot be told.)
        const bool typedBefore = key.timestamp() != 0 && m_marked && (!m_shownAt->has_value() ||
                                 static_cast<std::int32_t>(static_cast<std::uint32_t>(key.timestamp()) - **m_shownAt) <= 0);
        if (!m_strokes.Owns(key) || typedBefore) return true;
        if (event->type() != QEvent::KeyPress || (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != 0)
            return false;
        for (QAbstractButton* button : box.buttons()) {
            const QKeySequence letter = button->shortcut();
            if (!letter.isEmpty() && letter[0].key() == key.key() && button->isEnabled()) {
                button->click();
                return true;
            }
        }
        return false;
    }

private:
    const bool m_question;
    bool m_marked = false;
    std::shared_ptr<std::optional<std::uint32_t>> m_shownAt = std::make_shared<std::optional<std::uint32_t>>();
    KeyStrokes m_strokes;
};

} // namespace

int MessageBox(const std::string& text, const std::string& caption, unsigned flags, const Control* owner)
{
    const unsigned buttons = flags & 0x0Fu;
    const unsigned icon = flags & 0xF0u;
    const bool knownButtons = buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO;
    if ((flags & ~(0xFFu | MB_DEFBUTTON2)) != 0 || !knownButtons || icon > MB_ICONINFORMATION) {
        char message[64];
        std::snprintf(message, sizeof message, "Unsupported message box style 0x%X.", flags);
        Fatal(message);
    }
    if (ScopedDialogScript* script = ScopedDialogScript::Current()) return script->TakeAnswer(text, caption, flags);

    QWidget* parent = nullptr;
    if (owner != nullptr && owner->ParentForm() != nullptr) parent = owner->ParentForm()->Widget();
    if (parent == nullptr) parent = RunningModalWindow();
    if (parent == nullptr) parent = QApplication::activeWindow();
    if (parent == nullptr && RunningMainForm() != nullptr) parent = RunningMainForm()->Widget();

    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(ToQString(text));
    box.setWindowTitle(ToQString(caption));
    // (The icon flags count up from MB_ICONERROR in steps of 0x10.)
    constexpr QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question,
                                           QMessageBox::Warning, QMessageBox::Information};
    box.setIcon(icons[icon / MB_ICONERROR]);
    switch (buttons) {
    case MB_OK: box.setStandardButtons(QMessageBox::Ok); break;
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    const bool second = (flags & MB_DEFBUTTON2) != 0 && buttons != MB_OK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL)
        box.setDefaultButton(second ? QMessageBox::Cancel : QMessageBox::Ok);
    else
        box.setDefaultButton(second ? QMessageBox::No : QMessageBox::Yes);
    const QMessageBox::StandardButton escape = buttons == MB_OK      ? QMessageBox::Ok
                                               : buttons == MB_YESNO ? QMessageBox::No
                                                                     : QMessageBox::Cancel;
    box.setEscapeButton(escape);
    // No minimise or maximise: the window the box belongs to waits for it.
    box.winId();
    SetWindowFunctions(&box, {.close = true});
    KeepFromMinimising(&box);
    FitCaption(box);
    ShownBox shown(box, text);
    RunDialog(box);
    // Withdrawn (rejected), no button was clicked: the escape button answers.
    QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::NoButton) answer = escape;
    switch (answer) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

bool WithdrawMessageBox(const std::string& text)
{
    if (ScopedDialogScript* script = ScopedDialogScript::Current(); script != nullptr && script->Withdraw(text))
        return true;
    for (ShownBox* shown = g_shown; shown != nullptr; shown = shown->older) {
        if (shown->withdrawn || shown->text != text) continue;
        shown->withdrawn = true; // MessageBox answers with the escape button
        shown->box.reject();
        return true;
    }
    return false;
}

bool MessageBoxTakesKeys() { return g_shown == nullptr || g_shown->TakesKeys(); }

} // namespace plat
