// Keys and clicks through a real X server: text typed through XTEST, all at
// once or by a typist at a steady pace while the program runs, reaches the
// edit that has the focus exactly; editing keys with modifiers act as they
// do for a person; a click lands on the control under the pointer. On Xvfb
// alone and under a window manager alike (with-x.sh). The stand-in for
// another program on the screen takes the focus on a click or when the user
// switches to it, and gets the keys typed then; a grab of another client is
// seen; a wait that dialogs nobody answers outlive ends them and fails.
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "tests/realx/RealX.h"
#include "tests/support/XTestDrivers.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// The X headers come last: their macros would clash with names above.
#include <X11/Xlib.h>

using namespace plat;
using realx::Pace;
using realx::Paces;
using realx::RealX;
using realx::RealXLoops;

namespace {

// A form with two edits, shown; the first has the focus.
struct TwoEdits {
    Form form;
    Edit* first = new Edit(form);
    Edit* second = new Edit(form);

    TwoEdits()
    {
        form.SetCaption("Typing");
        form.SetClientSize(400, 80);
        first->SetBounds(8, 8, 380, 24);
        second->SetBounds(8, 44, 380, 24);
        form.Show();
        first->SetFocus();
    }
    // The window has the keyboard and the first edit the focus.
    bool Ready() const { return form.Widget()->isActiveWindow() && first->Focused() && XHasFocus(form); }
};

// Sends the strokes as the pace says and waits until the program has taken
// every one of them.
void TypeAndWait(const XStrokes& strokes, const Pace& pace)
{
    KeyArrivals arrivals;
    XTypist typist;
    realx::Send(typist, strokes, pace);
    const int count = static_cast<int>(strokes.Count());
    ASSERT_TRUE(WaitUntil([&] { return typist.Done() && arrivals.Count() >= count; }))
        << arrivals.Count() << " of " << count << " keys arrived";
    typist.Join();
    EXPECT_EQ(arrivals.Count(), count);
}

} // namespace

TEST_F(RealX, KeysTypedAtFullSpeedReachTheFocusedField)
{
    // Capitals and every shifted symbol of the keyboard: Shift goes down
    // and up around each of them and nowhere else.
    const std::string text = "Hello, World! 0123456789 ~!@#$%^&*()_+{}|:\"<>? abc-=[]\\;',./` XYZ";
    for (const Pace& pace : Paces) {
        SCOPED_TRACE(pace.name);
        TwoEdits f;
        ASSERT_TRUE(WaitUntil([&] { return f.Ready(); })) << "the form never became active";
        TypeAndWait(XStrokes().Text(text), pace);
        EXPECT_EQ(f.first->Text(), text);
        EXPECT_EQ(f.second->Text(), "");
    }
}

TEST_F(RealX, EditingKeysWithModifiersActOnTheFocusedField)
{
    const XStrokes strokes = XStrokes()
                                 .Text("bc")
                                 .Key(VK_HOME)
                                 .Text("a")
                                 .Key(VK_END)
                                 .Text("d")
                                 .Key(VK_LEFT)
                                 .Key(VK_BACK) // "ab|d"
                                 .Key(VK_HOME, ssShift)
                                 .Text("X") // replaces the selection "ab"
                                 .Key('Z', ssShift)
                                 .Key('Q')
                                 .Key(VK_TAB) // on to the second edit
                                 .Text("1")
                                 .Key(VK_TAB, ssShift)
                                 .Key(VK_END)
                                 .Text("!");
    for (const Pace& pace : Paces) {
        SCOPED_TRACE(pace.name);
        TwoEdits f;
        ASSERT_TRUE(WaitUntil([&] { return f.Ready(); })) << "the form never became active";
        TypeAndWait(strokes, pace);
        EXPECT_EQ(f.first->Text(), "XZqd!");
        EXPECT_EQ(f.second->Text(), "1");
    }
}

TEST_F(RealX, AClickRunsTheHandlerOfTheButtonUnderThePointer)
{
    Form form;
    form.SetCaption("Buttons");
    form.SetClientSize(240, 60);
    Button* buttons[2] = {new Button(form), new Button(form)};
    int clicks[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        buttons[i]->SetCaption(i == 0 ? "One" : "Two");
        buttons[i]->SetBounds(8 + 120 * i, 16, 100, 28);
        buttons[i]->OnClick = [&clicks, i] { ++clicks[i]; };
    }
    form.Show();
    ASSERT_TRUE(WaitUntil([&] { return form.Widget()->isActiveWindow(); })) << "the form never became active";
    for (int target : {1, 0, 1}) {
        SCOPED_TRACE(target);
        const int before[2] = {clicks[0], clicks[1]};
        ASSERT_TRUE(XPointAt(*buttons[target], 50, 14)) << "the pointer never reached the button";
        XClick();
        ASSERT_TRUE(WaitUntil([&] { return clicks[target] == before[target] + 1; }));
        EXPECT_EQ(clicks[1 - target], before[1 - target]);
    }
}

TEST_F(RealX, KeysFollowTheFocusAClickMoves)
{
    TwoEdits f;
    ASSERT_TRUE(WaitUntil([&] { return f.Ready(); })) << "the form never became active";
    ASSERT_TRUE(XPointAt(*f.second, 20, 12)) << "the pointer never reached the edit";
    XClick();
    // Under a window manager the click reaches the program only once the
    // manager has let it through (it holds presses on windows to raise and
    // focus them), while keys pass at once: a key typed before then would
    // go where the focus was.
    ASSERT_TRUE(WaitUntil([&] { return f.second->Focused(); })) << "the click never arrived";
    TypeAndWait(XStrokes().Text("after the click"), Paces[0]);
    EXPECT_EQ(f.second->Text(), "after the click");
    EXPECT_EQ(f.first->Text(), "");
}

// The stand-ins of other clients, without a window of the program.
using XTestDrivers = RealXLoops;

TEST_F(XTestDrivers, AnotherProgramTakesTheFocusOnAClickOrWhenActivatedAndGetsTheKeysTypedThen)
{
    XOtherProgram first(40, 80, 320, 200, "Another program");
    XOtherProgram second(440, 80, 320, 200, "A third program");
    first.Activate();
    ASSERT_TRUE(WaitUntil([&] { return first.HasFocus(); })) << "the first never got the focus";

    XMovePointer(second.CenterX(), second.CenterY());
    XClick();
    ASSERT_TRUE(WaitUntil([&] { return second.Presses() == 1 && second.HasFocus(); }))
        << second.Presses() << " presses";
    XTypeText("Typed here, 42!");
    ASSERT_TRUE(WaitUntil([&] { return second.Typed() == "Typed here, 42!"; })) << second.Typed();

    first.Activate();
    ASSERT_TRUE(WaitUntil([&] { return first.HasFocus(); })) << "the first never got the focus back";
    XTypeText("x\t?");
    ASSERT_TRUE(WaitUntil([&] { return first.Typed() == "x?"; })) << first.Typed();
    EXPECT_EQ(first.Presses(), 0);
    EXPECT_EQ(second.Typed(), "Typed here, 42!");
}

TEST_F(XTestDrivers, AGrabThatAnotherClientHoldsIsSeen)
{
    const std::unique_ptr<Display, int (*)(Display*)> holder(XOpenDisplay(nullptr), XCloseDisplay);
    ASSERT_TRUE(holder);
    Display* const d = holder.get();
    const Window root = DefaultRootWindow(d);
    struct Case {
        const char* name;
        bool keyboard;
    };
    for (const Case& c : {Case{"keyboard", true}, Case{"pointer", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(XKeyboardGrabbable());
        EXPECT_TRUE(XPointerGrabbable());
        const int grab = c.keyboard
                             ? XGrabKeyboard(d, root, False, GrabModeAsync, GrabModeAsync, CurrentTime)
                             : XGrabPointer(d, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        ASSERT_EQ(grab, GrabSuccess);
        EXPECT_EQ(XKeyboardGrabbable(), !c.keyboard);
        EXPECT_EQ(XPointerGrabbable(), c.keyboard);
        if (c.keyboard)
            XUngrabKeyboard(d, CurrentTime);
        else
            XUngrabPointer(d, CurrentTime);
        XSync(d, False);
    }
    EXPECT_TRUE(XKeyboardGrabbable());
    EXPECT_TRUE(XPointerGrabbable());
}

namespace {

bool g_waitHeld = true;

// A wait inside which a message box and then a modal form come up that
// nobody answers.
void WaitWhileNobodyAnswers()
{
    QTimer::singleShot(0, [] {
        MessageBox("Nobody answers this.", "Unanswered", MB_OK | MB_ICONINFORMATION, nullptr);
        Form form;
        form.SetCaption("Unanswered too");
        form.ShowModal();
    });
    g_waitHeld = WaitUntil([] { return false; }, 500);
}

} // namespace

// A wait ends in its time also while message loops that nothing ends run
// inside it (a dialog nobody answers, one after the other): they are ended,
// and the test fails there, under its trace, instead of hanging the run.
TEST_F(XTestDrivers, AWaitOutlivedByDialogsNobodyAnswersEndsThemAndFails)
{
    EXPECT_NONFATAL_FAILURE(WaitWhileNobodyAnswers(), "a message loop still ran inside a wait whose time was up");
    EXPECT_FALSE(g_waitHeld);
    EXPECT_EQ(RunningModalWindow(), nullptr);
}
