// What every control gains: mouse and focus handlers, paint boxes, fonts and
// colours taken from the parent, pointer shapes; forms gain their window
// state; the layer answers the screen's size.
#include "platform/base/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/QtCanvas.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiDrivers.h"

#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace plat;

namespace plat {
// Lets gtest print a Rect or Point as {left, top, right, bottom} or (x, y) in failure messages
// instead of raw bytes; gtest finds PrintTo through the type's namespace, which is why these sit
// in plat.
static void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}"; }
static void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
} // namespace plat

TEST(UiMouse, HandlersSeeTheWindowsOrderOfEvents)
{
    ScopedDialogScript script;
    Form f;
    auto* box = new PaintBox(f);
    box->SetBounds(10, 10, 100, 80);
    std::vector<std::string> seen;
    // Any button other than left or right reads as "M".
    auto name = [](MouseButton b) { return b == mbLeft ? "L" : b == mbRight ? "R" : "M"; };
    auto held = [](ShiftState s) {
        // Only the left, shift and double flags are spelled out, in that fixed order, so a right
        // press logs just "down R 1,2" and held ctrl never shows in the log.
        return std::string(s.Has(ssLeft) ? "+left" : "") + (s.Has(ssShift) ? "+shift" : "") + (s.Has(ssDouble) ? "+double" : "");
    };
    box->OnMouseDown = [&](MouseButton b, ShiftState s, int x, int y) {
        seen.push_back(std::string("down ") + name(b) + held(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    box->OnMouseUp = [&](MouseButton b, ShiftState s, int x, int y) {
        seen.push_back(std::string("up ") + name(b) + held(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    box->OnMouseMove = [&](ShiftState s, int x, int y) { seen.push_back("move" + held(s) + " " + std::to_string(x) + "," + std::to_string(y)); };
    // The cursor position is turned into box coordinates, so a double click at 7,8 logs "7": the
    // cursor itself was moved there by the event.
    box->OnDblClick = [&] { seen.push_back("double click at " + std::to_string(box->ScreenToClient(CursorPos()).x)); };
    std::vector<ShiftState> states; // what the keyboard state says during each press
    // The init-capture copies the handler set above before it is replaced, so the wrapper records
    // the keyboard state first and then still writes the log line.
    box->OnMouseDown = [&, down = box->OnMouseDown](MouseButton b, ShiftState s, int x, int y) {
        states.push_back(KeyboardState());
        down(b, s, x, y);
    };
    f.Show();

    // Only this press carries shift; the handler sees it together with the left button it presses,
    // giving "+left+shift".
    SendMouse(*box, MouseAction::Down, 5, 6, mbLeft, ssShift);
    SendMouse(*box, MouseAction::Move, 7, 8);
    // The up reports no "+left": the button is already released when the handler runs.
    SendMouse(*box, MouseAction::Up, 7, 8);
    // A double click logs the OnDblClick entry first, then a second down flagged "+double", and
    // needs its own up afterwards.
    SendMouse(*box, MouseAction::DoubleClick, 7, 8);
    SendMouse(*box, MouseAction::Up, 7, 8);
    SendMouse(*box, MouseAction::Move, 9, 9);
    // ClickAt gives a right down and up and leaves the cursor at that point, as the cursor check
    // below shows.
    ClickAt(*box, 1, 2, mbRight);
    const std::vector<std::string> expected{
        "down L+left+shift 5,6", "move+left 7,8", "up L 7,8", "double click at 7", "down L+left+double 7,8",
        "up L 7,8",              "move 9,9",      "down R 1,2", "up R 1,2",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(CursorPos(), box->ClientToScreen({1, 2}));
    // Three presses reached OnMouseDown: the shifted down, the down of the double click and the
    // right click; the middle state is left unchecked.
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], ShiftState(ssShift | ssLeft));
    EXPECT_EQ(states[2], ShiftState(ssRight));
    // Keys: their modifiers, with the buttons still held.
    SendMouse(*box, MouseAction::Down, 1, 1);
    // Ctrl comes with the key while the left button from the press above is still down, so the
    // keyboard state joins both; once the button is up and the key is over, nothing is left.
    SendKey(f, VK_END, ssCtrl);
    EXPECT_EQ(KeyboardState(), ShiftState(ssCtrl | ssLeft));
    SendMouse(*box, MouseAction::Up, 1, 1);
    EXPECT_EQ(KeyboardState(), ShiftState());
}

// Traced: focusing first gives "enter first"; focusing second gives "exit first, enter second";
// switching to the other window and back gives nothing; focusing first again gives "exit second,
// enter first".
TEST(UiFocus, EnterAndExitFollowTheFocusWithinTheWindowOnly)
{
    Form f;
    auto* first = new Edit(f);
    auto* second = new Edit(f);
    second->SetTop(30);
    std::vector<std::string> seen;
    first->OnEnter = [&] { seen.push_back("enter first"); };
    first->OnExit = [&] { seen.push_back("exit first"); };
    second->OnEnter = [&] { seen.push_back("enter second"); };
    second->OnExit = [&] { seen.push_back("exit second"); };
    f.Show();
    // Focus is moved only once the window is active; the ASSERT stops the test if activation never
    // comes.
    ASSERT_TRUE(WaitFor([&] { return f.Widget()->isActiveWindow(); }));
    first->SetFocus();
    second->SetFocus();
    // Another window becomes active: the focus stays where it was.
    Form other;
    other.Show();
    ASSERT_TRUE(WaitFor([&] { return other.Widget()->isActiveWindow(); }));
    // Show on the already shown form makes it active again, as the wait below needs.
    f.Show();
    ASSERT_TRUE(WaitFor([&] { return f.Widget()->isActiveWindow(); }));
    first->SetFocus();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter first", "exit first", "enter second", "exit second", "enter first"}));
}

// A press on a window that is not active, where no window manager activates
// the window first, moves the focus before the activation comes: the
// control that loses the focus is told before the press is handled, as it
// is where the window is activated first (an edit open in it hands on what
// it holds). A press on the control that has the focus, or where no control
// takes the focus, tells nothing.
TEST(UiFocus, APressOnAWindowThatIsNotActiveFirstTellsTheControlThatLosesTheFocus)
{
    Form f;
    auto* first = new Edit(f);
    auto* second = new Edit(f);
    second->SetTop(30);
    auto* label = new Label(f);
    label->SetCaption("Label");
    label->SetTop(60);
    std::vector<std::string> seen;
    // One loop gives each control the same three handlers; each lambda copies its name, while seen
    // is shared by reference.
    const std::pair<Control*, std::string> controls[] = {{first, "first"}, {second, "second"}, {label, "label"}};
    for (const auto& [control, name] : controls) {
        control->OnEnter = [&, name] { seen.push_back("enter " + name); };
        control->OnExit = [&, name] { seen.push_back("exit " + name); };
        control->OnMouseDown = [&, name](MouseButton, ShiftState, int, int) { seen.push_back("press " + name); };
    }
    f.Show();
    ASSERT_TRUE(WaitFor([&] { return f.Widget()->isActiveWindow(); }));
    first->SetFocus();
    Form other;
    other.Show();
    ASSERT_TRUE(WaitFor([&] { return other.Widget()->isActiveWindow(); }));

    // Pressed as the window system delivers a press: to the window.
    QWindow* window = f.Widget()->windowHandle();
    // Rows run in order against the same inactive window: a press on the control that has the
    // focus, on the label that takes no focus, then on second, where only this row tells first
    // that it loses the focus.
    const struct {
        Control* at;
        std::vector<std::string> seen;
    } presses[] = {
        {first, {"press first"}},
        {label, {"press label"}},
        {second, {"exit first", "press second"}},
    };
    for (const auto& p : presses) {
        seen.clear();
        const QWidget* widget = p.at->Widget();
        // QTest::mouseClick on a QWindow takes window coordinates, so the control's centre is
        // mapped from its own coordinates into its top-level window.
        const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(seen, p.seen);
        // The window must stay inactive after each press, or the next row would no longer test a
        // press on an inactive window.
        ASSERT_FALSE(f.Widget()->isActiveWindow());
    }
    seen.clear();
    f.Show();
    ASSERT_TRUE(WaitFor([&] { return f.Widget()->isActiveWindow(); }));
    // Second hears of its entry only when the window is activated; first was already told it lost
    // the focus during the press, so nothing more comes for it.
    EXPECT_EQ(seen, std::vector<std::string>{"enter second"});
    EXPECT_TRUE(second->Focused());
}

TEST(UiPaintBox, PaintsWhatItsHandlerDrawsOnItsCanvas)
{
    Form f;
    auto* box = new PaintBox(f);
    box->SetBounds(0, 0, 40, 30);
    box->SetColor(clAqua);
    f.Show();
    // Without OnPaint the box fills itself with its colour: clAqua reads back as 0,255,255.
    QImage plain = box->Widget()->grab().toImage();
    EXPECT_EQ(plain.pixelColor(20, 15), QColor(0, 255, 255)); // no handler: its colour

    int paints = 0;
    box->OnPaint = [&](Canvas& c) {
        ++paints;
        // The canvas starts each paint with the box's colour as its brush.
        EXPECT_EQ(c.GetBrush().color, clAqua);
        c.GetBrush().color = clRed;
        c.FillRect({0, 0, 10, 10});
        c.GetPen().color = clBlack;
        c.MoveTo(0, 20);
        c.LineTo(40, 20);
    };
    // grab renders the box, so the handler runs at least once; it may run more than once, hence
    // the lower bound.
    box->Invalidate();
    QImage image = box->Widget()->grab().toImage();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(image.pixelColor(9, 9), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(39, 20), QColor(0, 0, 0));
    // The canvas measures at any time, in the box's font.
    EXPECT_GT(box->GetCanvas().TextWidth("Preview"), 0);
}

TEST(UiControl, FontsAndColoursComeFromTheParentUntilSet)
{
    Form f;
    auto* panel = new Panel(f);
    auto* label = new Label(*panel);
    Font big;
    big.name = "DejaVu Sans";
    big.height = -20;
    big.color = clMaroon;
    // The font is set on the form after both children exist, and both still follow it.
    f.SetFont(big);
    EXPECT_EQ(panel->GetFont().height, -20);
    EXPECT_EQ(label->GetFont().color, clMaroon);
    // A height of -20 comes out as a pixel size of 20, and clMaroon as 128,0,0 in the widget's
    // palette.
    EXPECT_EQ(QFontInfo(label->Widget()->font()).pixelSize(), 20);
    EXPECT_EQ(label->Widget()->palette().color(QPalette::WindowText), QColor(128, 0, 0));

    Font small = big;
    small.height = -9;
    // The label's own font stops inheriting but leaves the panel at -20, and takes the screen's
    // pixels per inch.
    label->SetFont(small);
    EXPECT_TRUE(label->HasOwnFont());
    EXPECT_EQ(label->GetFont().height, -9);
    EXPECT_EQ(panel->GetFont().height, -20);
    EXPECT_EQ(label->GetFont().pixelsPerInch, GetScreenPixelsPerInch());

    EXPECT_EQ(label->GetColor(), clBtnFace);
    panel->SetColor(clGrayText);
    // The label never set a colour, so it follows the panel's new one.
    EXPECT_EQ(label->GetColor(), clGrayText);
    EXPECT_EQ(panel->Widget()->palette().color(QPalette::Window), QColor(128, 128, 128));

    EXPECT_EQ(panel->GetCursor(), crDefault);
    panel->SetCursor(crHSplit);
    EXPECT_EQ(panel->Widget()->cursor().shape(), Qt::SplitHCursor);
    panel->SetCursor(crDefault);
    // Setting crDefault back clears the widget's own cursor instead of setting an arrow.
    EXPECT_FALSE(panel->Widget()->testAttribute(Qt::WA_SetCursor));
}

TEST(UiForm, WindowStateKeepsTheNormalBounds)
{
    ScopedDialogScript script;
    Form f;
    f.SetBounds(50, 60, 300, 200);
    f.Show();
    ProcessMessages();
    // The bounds are read only after the pending events are handled, so they are the shown
    // window's.
    const Rect normal = f.BoundsRect();
    EXPECT_EQ(f.GetWindowState(), wsNormal);
    EXPECT_EQ(f.NormalBounds(), normal);

    f.SetWindowState(wsMaximized);
    ProcessMessages();
    EXPECT_EQ(f.GetWindowState(), wsMaximized);
    // Maximised, the window is wider than the 300 asked, yet the normal bounds stay.
    EXPECT_GT(f.Width(), 300);
    EXPECT_EQ(f.NormalBounds(), normal);

    f.SetWindowState(wsNormal);
    ProcessMessages();
    EXPECT_EQ(f.GetWindowState(), wsNormal);
    EXPECT_EQ(f.BoundsRect(), normal);

    f.SetWindowState(wsMinimized);
    // Minimising reports its state at once, with no event processing in between.
    EXPECT_EQ(f.GetWindowState(), wsMinimized);
    EXPECT_EQ(f.NormalBounds(), normal);

    // Set while hidden: shown that way.
    Form g;
    // A state set while hidden is applied when the form is shown.
    g.SetWindowState(wsMaximized);
    g.Show();
    ProcessMessages();
    EXPECT_EQ(g.GetWindowState(), wsMaximized);
}

TEST(UiScreen, SizesAndPixelsPerInchFromTheLayer)
{
    const Size real = ScreenSize();
    EXPECT_GT(real.cx, 0);
    EXPECT_GT(real.cy, 0);
    {
        // Both overrides end with the scope; afterwards the real size returns, as checked below.
        ScopedScreenSize screen({1920, 1080});
        ScopedWorkArea area({0, 0, 1920, 1040});
        EXPECT_EQ(ScreenSize(), (Size{1920, 1080}));
        const Size full = FullScreenClientSize();
        EXPECT_EQ(full.cx, 1920);
        // The client size of a full-screen window keeps the full width of 1920 and stays between
        // 1000 and the work area's 1040 in height.
        EXPECT_LT(full.cy, 1040);
        EXPECT_GT(full.cy, 1000);
    }
    EXPECT_EQ(ScreenSize(), real);
    EXPECT_EQ(GetScreenPixelsPerInch(), 96);
    // The form's font picks up 120 when it is set, after the resolution changed.
    SetScreenPixelsPerInch(120);
    Form f;
    Font font;
    font.SetSize(10);
    f.SetFont(font);
    EXPECT_EQ(f.GetFont().pixelsPerInch, 120);
    // 0 sets the resolution back to 96, the value later tests see.
    SetScreenPixelsPerInch(0); // not a resolution: back to 96
    EXPECT_EQ(GetScreenPixelsPerInch(), 96);
}

TEST(UiControl, ControlsAddedToAShownFormAreShown)
{
    Form f;
    auto* panel = new Panel(f);
    f.Show();
    auto* label = new Label(*panel);
    auto* hidden = new Label(*panel);
    hidden->Hide();
    // Controls added to a form already shown appear at once, unless they were hidden.
    EXPECT_TRUE(label->Widget()->isVisible());
    EXPECT_FALSE(hidden->Widget()->isVisible());
    auto* box = new PaintBox(f);
    EXPECT_TRUE(box->Widget()->isVisible());
}

TEST(UiMemo, InPlaceEditorAbilities)
{
    ScopedDialogScript script;
    Form f;
    auto* memo = new Memo(f);
    auto* widget = static_cast<QPlainTextEdit*>(memo->Widget());
    memo->SetBorder(false);
    EXPECT_EQ(widget->frameShape(), QFrame::NoFrame);
    memo->SetWordWrap(false);

    // The raw text has no line break after its last line.
    memo->SetRawText("145.000");
    EXPECT_EQ(memo->RawText(), "145.000");
    EXPECT_EQ(memo->LineCount(), 1);
    memo->SetRawText("a\nb");
    EXPECT_EQ(memo->RawText(), "a\nb");
    EXPECT_EQ(memo->Text(), "a\nb\n");

    // Caret and selection in characters: "é" is one.
    memo->SetRawText("Aéro 12");
    // Positions count characters: in "Aéro 12", start 2 and length 3 cover "ro ".
    memo->SetSelStart(2);
    memo->SetSelLength(3);
    EXPECT_EQ(memo->SelStart(), 2);
    EXPECT_EQ(memo->SelLength(), 3);
    EXPECT_EQ(widget->textCursor().selectedText().toStdString(), "ro ");
    // A start past the end is clamped to the length, 7, with an empty selection.
    memo->SetSelStart(99);
    EXPECT_EQ(memo->SelStart(), 7);
    EXPECT_EQ(memo->SelLength(), 0);

    // Typing stops at the maximum wherever the caret is; the program may set
    // more.
    memo->SetMaxLength(8);
    f.Show();
    memo->SetFocus();
    memo->SetSelStart(1);
    // The caret sits after "A" and the text has 7 characters, so only "x" fits under the maximum
    // of 8, giving "Axéro 12".
    TypeText(f, "xyz");
    EXPECT_EQ(memo->RawText(), "Axéro 12");
    EXPECT_TRUE(widget->document()->isUndoAvailable());
    // ClearUndo drops the typing just done from the undo history.
    memo->ClearUndo();
    EXPECT_FALSE(widget->document()->isUndoAvailable());
    // Text set by the program is not cut to the maximum: all 10 characters stay.
    memo->SetRawText("0123456789");
    EXPECT_EQ(memo->RawText(), "0123456789");
}

TEST(UiLabel, TextStandsWhereTheLayoutSays)
{
    Form f;
    auto* label = new Label(f);
    // AutoSize is off and the bounds are fixed, so there is room for the vertical alignment to
    // show.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 200, 40);
    label->SetCaption("Channel list & banks");
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // The layout changes only the vertical alignment; the text stays left.
    label->SetLayout(Label::tlCenter);
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    label->SetLayout(Label::tlBottom);
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->alignment(), Qt::AlignLeft | Qt::AlignBottom);
}
