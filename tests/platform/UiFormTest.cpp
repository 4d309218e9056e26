// Forms: modal results through the modal driver and through the real message
// loop, close queries, release and ownership, key routing and rendering.
#include "platform/ui/Application.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/ToolBar.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiDrivers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>

using namespace plat;

namespace plat {
static void PrintTo(const Rect& r, std::ostream* os) { *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}"; }
} // namespace plat

namespace {

// A small dialog: a label, an edit and OK (default, mrOk) and Cancel
// (cancel, mrCancel) buttons, the way the programs build theirs.
struct PortDialog {
    Form* form = new Form();
    Label* label = new Label(*form);
    Edit* edit = new Edit(*form);
    Button* ok = new Button(*form);
    Button* cancel = new Button(*form);

    PortDialog()
    {
        form->SetCaption("COM Port");
        form->SetBorderStyle(bsDialog);
        form->SetClientSize(220, 90);
        label->SetCaption("Enter COM port [ 1-255]");
        label->SetBounds(8, 8, 0, 0);
        edit->SetName("edit");
        edit->SetBounds(8, 30, 60, 21);
        edit->SetMaxLength(3);
        ok->SetName("ok");
        ok->SetCaption("OK");
        ok->SetBounds(60, 60, 75, 25);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel->SetName("cancel");
        cancel->SetCaption("Cancel");
        cancel->SetBounds(140, 60, 75, 25);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
    }
    ~PortDialog() { delete form; }
};

Edit& EditOf(Form& f) { return *dynamic_cast<Edit*>(f.FindControl("edit")); }
Button& ButtonOf(Form& f, const char* name) { return *dynamic_cast<Button*>(f.FindControl(name)); }

} // namespace

TEST(UiModalForm, DriverFillsTheEditAndPressesOk)
{
    ScopedDialogScript script;
    PortDialog d;
    script.Drive([](Form& f) {
        EXPECT_TRUE(f.Visible());
        EXPECT_TRUE(f.Modal());
        EditOf(f).SetText("42");
        ButtonOf(f, "ok").Click();
    });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_EQ(d.edit->Text(), "42");
    EXPECT_FALSE(d.form->Visible());
    EXPECT_FALSE(d.form->Modal());
    EXPECT_EQ(script.ModalForms(), std::vector<std::string>{"COM Port"});
    EXPECT_EQ(script.UnusedDrivers(), 0u);
}

TEST(UiModalForm, KeysEndTheDialogThroughTheDefaultAndCancelButtons)
{
    struct Case {
        const char* focus; // control that has the focus
        int key;
        int result;
    };
    const Case cases[] = {
        {"edit", VK_ESCAPE, mrCancel},
        {"edit", VK_RETURN, mrOk},
        {"cancel", VK_RETURN, mrCancel}, // Enter clicks the focused button
        {"ok", VK_ESCAPE, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
        ScopedDialogScript script;
        PortDialog d;
        script.Drive([&](Form& f) {
            f.FindControl(c.focus)->SetFocus();
            SendKey(f, c.key);
        });
        EXPECT_EQ(d.form->ShowModal(), c.result);
    }
}

TEST(UiModalForm, KeysDoNothingWithoutUsableButtons)
{
    ScopedDialogScript script;
    PortDialog d;
    d.ok->SetEnabled(false);
    d.cancel->SetVisible(false);
    script.Drive([&](Form& f) {
        EditOf(f).SetFocus();
        SendKey(f, VK_RETURN);
        SendKey(f, VK_ESCAPE);
        EXPECT_EQ(f.ModalResult(), mrNone);
        ButtonOf(f, "ok").Click(); // disabled: no effect either
        EXPECT_EQ(f.ModalResult(), mrNone);
        // A disabled form takes neither keys nor clicks.
        ButtonOf(f, "ok").SetEnabled(true);
        ButtonOf(f, "cancel").SetVisible(true);
        f.SetEnabled(false);
        SendKey(f, VK_ESCAPE);
        ButtonOf(f, "ok").Click();
        EXPECT_EQ(f.ModalResult(), mrNone);
        f.SetEnabled(true);
        f.Close(); // closing a modal form cancels it
    });
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
}

TEST(UiModalForm, ClickHandlerRunsAfterTheButtonSetTheResultAndMayChangeIt)
{
    ScopedDialogScript script;
    script.Answer(IDOK);
    PortDialog d;
    d.ok->OnClick = [&] {
        EXPECT_EQ(d.form->ModalResult(), mrOk);
        if (d.edit->Text() == "0") {
            MessageBox("Bad COM Port Number", "COM Port", MB_OK | MB_ICONERROR, d.form);
            d.form->SetModalResult(mrCancel);
        }
    };
    script.Drive([](Form& f) {
        EditOf(f).SetText("0");
        ButtonOf(f, "ok").Click();
    });
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
    ASSERT_EQ(script.Boxes().size(), 1u);
    EXPECT_EQ(script.Boxes()[0].text, "Bad COM Port Number");
}

TEST(UiModalForm, UnscriptedOrUnclosedModalFormsFailLoudly)
{
    PortDialog d;
    {
        ScopedDialogScript script;
        EXPECT_THROW(d.form->ShowModal(), UnscriptedDialog);
        EXPECT_FALSE(d.form->Visible());
        EXPECT_FALSE(d.form->Modal());
    }
    {
        ScopedDialogScript script;
        script.Drive([](Form& f) { EditOf(f).SetText("7"); });
        EXPECT_THROW(d.form->ShowModal(), UnscriptedDialog);
        EXPECT_FALSE(d.form->Visible());
    }
    {
        // The close query refuses: the driver's OK does not close the form.
        ScopedDialogScript script;
        d.form->OnCloseQuery = [](bool& canClose) { canClose = false; };
        script.Drive([](Form& f) { ButtonOf(f, "ok").Click(); });
        EXPECT_THROW(d.form->ShowModal(), UnscriptedDialog);
    }
    d.form->Show();
    EXPECT_EQ(qmtest::FatalMessage([&] { d.form->ShowModal(); }), "Cannot make a visible window modal");
}

TEST(UiModalForm, OwnMessageLoopEndsOnResultsAndAsksTheCloseQuery)
{
    PortDialog d;
    int queries = 0;
    // The first close is refused; the loop goes on, and the next event (the
    // Cancel click) ends the dialog.
    d.form->OnCloseQuery = [&](bool& canClose) {
        canClose = ++queries > 1;
        if (!canClose)
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(d.form->Visible());
                EXPECT_EQ(d.form->ModalResult(), mrNone);
                d.cancel->Click();
            });
    };
    bool closed = false;
    d.form->OnClose = [&] { closed = true; };
    QTimer::singleShot(0, [&] { d.ok->Click(); });
    EXPECT_EQ(d.form->ShowModal(), mrCancel);
    EXPECT_EQ(queries, 2);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(d.form->Visible());

    // Destroying the form inside its modal loop ends the loop.
    Form* doomed = new Form();
    QTimer::singleShot(0, [&] { delete doomed; });
    EXPECT_EQ(doomed->ShowModal(), mrCancel);
}

// A modal form takes the keys typed while it opens, before it is active, in
// order, and those the window system still delivers to the window beneath
// while it runs (a window manager may activate that one); the window
// beneath takes no click, shortcut or close meanwhile.
TEST(UiModalForm, KeysTypedAsItOpensReachItAndTheWindowBeneathTakesNothing)
{
    Form main;
    auto* mainEdit = new Edit(main);
    std::vector<std::string> seen;
    mainEdit->OnMouseDown = [&](MouseButton, ShiftState, int, int) { seen.push_back("click"); };
    MenuItem* save = (new MainMenu(main))->Items().Add("&File")->Add("&Save", [&](MenuItem&) { seen.push_back("save"); });
    save->SetShortCut(TextToShortCut("Ctrl+S"));
    main.OnClose = [&] { seen.push_back("closed"); };
    main.Show();
    mainEdit->SetFocus();
    ActivateFromOutside(main);

    PortDialog d;
    QueueText(main, "12");
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ActivateFromOutside(main);
            ClickAt(*mainEdit, 2, 2);
            QueueKey(main, 'S', ssCtrl);
            main.Widget()->close();
            QueueText(main, "3\r");
            // Should the keys not end it, the dialog ends here.
            QMetaObject::invokeMethod(
                qApp, [&] { if (d.form->ModalResult() == mrNone) d.cancel->Click(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    EXPECT_EQ(EditOf(*d.form).Text(), "123");
    EXPECT_EQ(mainEdit->Text(), "");
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(main.Visible());
    EXPECT_TRUE(WaitFor([&] { return main.Widget()->isActiveWindow(); })) << "the window beneath has the keyboard back";
}

namespace {

// A main window with an edit and a menu bar (File: Save on Ctrl+S), shown
// and active; what reaches it is noted.
struct BlockedWindow {
    Form main;
    Edit* edit = new Edit(main);
    std::vector<std::string> seen;

    BlockedWindow()
    {
        MenuItem* save = (new MainMenu(main))->Items().Add("&File")->Add("&Save", [this](MenuItem&) {
            seen.push_back("save");
        });
        save->SetShortCut(TextToShortCut("Ctrl+S"));
        edit->OnMouseDown = [this](MouseButton, ShiftState, int, int) { seen.push_back("click"); };
        main.Show();
        edit->SetFocus();
        ActivateFromOutside(main);
    }
};

} // namespace

// Once a window that keeps the main window from the user (a modal form, a
// dialog that disabled its owner) has been active, an activation of the main
// window from outside or a press on it brings that window back with the
// keyboard: the keys, command keys included, that arrive at the main window
// then are that window's.
TEST(UiModalForm, AnActivationOfOrAPressOnAKeptWindowBringsItsKeeperBack)
{
    const struct {
        const char* what;
        std::function<void(BlockedWindow&)> reach;
    } ways[] = {
        {"activated from outside", [](BlockedWindow& w) { ActivateFromOutside(w.main); }},
        {"pressed after another window was active",
         [](BlockedWindow& w) {
             QWidget other(nullptr, Qt::Window);
             other.show();
             other.activateWindow();
             WaitFor([&] { return other.isActiveWindow(); });
             other.hide();
             ClickAt(*w.edit, 2, 2);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        {
            SCOPED_TRACE("a modal form");
            BlockedWindow w;
            ScopedDialogScript script;
            PortDialog d;
            script.Drive([&](Form& f) {
                ActivateFromOutside(f);
                way.reach(w);
                EXPECT_TRUE(WaitFor([&] { return f.Widget()->isActiveWindow(); }));
                QueueText(w.main, "4");
                QueueKey(w.main, 'S', ssCtrl);
                WaitFor([&] { return EditOf(f).Text() == "4"; });
                WaitForPosted();
                EXPECT_EQ(EditOf(f).Text(), "4");
                ButtonOf(f, "ok").Click();
            });
            EXPECT_EQ(d.form->ShowModal(), mrOk);
            EXPECT_TRUE(w.seen.empty()) << w.seen.front();
            EXPECT_EQ(w.edit->Text(), "");
        }
        {
            SCOPED_TRACE("a dialog that disabled its owner");
            BlockedWindow w;
            auto* dialog = new Form(&w.main);
            dialog->SetBorderStyle(bsDialog);
            auto* field = new Edit(*dialog);
            w.main.SetEnabled(false);
            dialog->Show();
            field->SetFocus();
            ActivateFromOutside(*dialog);
            way.reach(w);
            EXPECT_TRUE(WaitFor([&] { return dialog->Widget()->isActiveWindow(); }));
            QueueText(w.main, "4");
            QueueKey(w.main, 'S', ssCtrl);
            EXPECT_TRUE(WaitFor([&] { return field->Text() == "4"; })) << field->Text();
            EXPECT_TRUE(w.seen.empty()) << w.seen.front();
        }
    }
}

// A modal form keeps the window beneath from the user also for what an
// input method commits there, and for the command keys typed into a pop-up
// of its own: they are the modal form's.
TEST(UiModalForm, InputMethodTextAndAPopupsCommandKeysAreTheModalFormsToo)
{
    BlockedWindow w;
    ScopedDialogScript script;
    // A modal form the main window owns, as a pop-up of its own is owned by
    // it: through the owners the pop-up belongs to the main window too.
    auto* modal = new Form(&w.main);
    modal->SetBorderStyle(bsDialog);
    auto* edit = new Edit(*modal);
    auto* ok = new Button(*modal);
    ok->SetModalResult(mrOk);
    script.Drive([&](Form& f) {
        ActivateFromOutside(f);
        edit->SetFocus();
        QInputMethodEvent text;
        text.setCommitString(QStringLiteral("\u00e9"));
        QCoreApplication::sendEvent(w.edit->Widget(), &text);
        EXPECT_EQ(edit->Text(), "\xc3\xa9");

        auto* popup = new Form(&f);
        popup->SetBorderStyle(bsNone);
        popup->SetBounds(500, 400, 100, 40);
        auto* field = new Edit(*popup);
        popup->Show();
        field->SetFocus();
        SendKey(*popup, 'S', ssCtrl);
        WaitForPosted();
        ok->Click();
    });
    EXPECT_EQ(modal->ShowModal(), mrOk);
    EXPECT_EQ(w.edit->Text(), "");
    EXPECT_TRUE(w.seen.empty()) << w.seen.front();
}

// No form on its way out holds the keyboard: a window freed with windows of
// its own on the screen (one with the keyboard, a pop-up, one released just
// then) hands it to none of them nor to itself, and the next window shown
// takes it safely.
TEST(UiForm, NoFormOnItsWayOutHoldsTheKeyboard)
{
    const struct {
        const char* what;
        std::function<void(Form& owner)> open;
    } owned[] = {
        {"a framed window with the keyboard",
         [](Form& owner) {
             auto* child = new Form(&owner);
             child->SetBorderStyle(bsDialog);
             child->Show();
             ActivateFromOutside(*child);
         }},
        {"a pop-up",
         [](Form& owner) {
             auto* popup = new Form(&owner);
             popup->SetBorderStyle(bsNone);
             popup->Show();
         }},
        {"a window released as its owner goes",
         [](Form& owner) {
             auto* child = new Form(&owner);
             child->Show();
             ActivateFromOutside(*child);
             child->OnDestroy = [] {};
             owner.OnDestroy = [child] { child->Release(); };
         }},
    };
    for (const auto& c : owned) {
        SCOPED_TRACE(c.what);
        auto* owner = new Form();
        owner->Show();
        ActivateFromOutside(*owner);
        c.open(*owner);
        delete owner;
        WaitForPosted();
        Form next;
        auto* edit = new Edit(next);
        next.Show();
        edit->SetFocus();
        QueueText(next, "k");
        EXPECT_TRUE(WaitFor([&] { return edit->Text() == "k"; }));
    }
}

TEST(UiApplication, RunEndsWhenTheMainFormClosesAndQuitEndsModalLoops)
{
    int argc = 1;
    char name[] = "uitest";
    char* argv[] = {name, nullptr};
    Application app(argc, argv);
    EXPECT_EQ(Application::Instance(), &app);
    const std::string oldTitle = ApplicationTitle();
    SetApplicationTitle("QM-7150Q RR 4.6.8");
    EXPECT_EQ(ApplicationTitle(), "QM-7150Q RR 4.6.8");

    Form main;
    main.SetCaption("main");
    QTimer::singleShot(0, [&] { main.Close(); });
    EXPECT_EQ(app.Run(main), 0);
    EXPECT_FALSE(main.Visible());

    PortDialog d;
    int modalResult = -1;
    QTimer::singleShot(0, [&] { modalResult = d.form->ShowModal(); });
    QTimer::singleShot(0, [&] { app.Quit(3); });
    EXPECT_EQ(app.Run(main), 3);
    EXPECT_EQ(modalResult, mrCancel);
    SetApplicationTitle(oldTitle);
}

TEST(UiForm, CloseQueryCloseReleaseAndOwnership)
{
    Form owner;
    auto* form = new Form(&owner);
    bool allow = false;
    int closes = 0;
    bool destroyed = false;
    form->OnCloseQuery = [&](bool& canClose) { canClose = allow; };
    form->OnClose = [&] { ++closes; };
    form->OnDestroy = [&] { destroyed = true; };
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(closes, 0);
    allow = true;
    form->Close();
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(closes, 1);

    // Released from its own handler: freed once the message loop runs.
    form->OnClose = [&] { form->Release(); };
    form->Show();
    form->Close();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(WaitFor([&] { return destroyed; }));

    // An owner frees the forms it owns; a form freed first leaves its owner.
    bool ownedDestroyed = false;
    {
        Form scratch;
        auto* owned = new Form(&scratch);
        owned->OnDestroy = [&] { ownedDestroyed = true; };
        delete new Form(&scratch);
    }
    EXPECT_TRUE(ownedDestroyed);
}

TEST(UiForm, KeyPreviewSeesKeysFirstAndMaySwallowThem)
{
    Form f;
    auto* edit = new Edit(f);
    std::vector<int> formKeys;
    std::vector<int> editKeys;
    f.OnKeyDown = [&](int& key, ShiftState) { formKeys.push_back(key); };
    f.OnKeyPress = [](char32_t& ch) {
        if (ch == 'x') ch = 0;
    };
    edit->OnKeyDown = [&](int& key, ShiftState shift) {
        editKeys.push_back(key);
        if (key == 'Q' && shift.IsExactly(ssCtrl)) key = 0;
    };
    f.Show();
    edit->SetFocus();

    TypeText(f, "axb");
    EXPECT_EQ(edit->Text(), "axb"); // without key preview the form sees nothing
    EXPECT_TRUE(formKeys.empty());

    f.SetKeyPreview(true);
    edit->SetText("");
    TypeText(f, "axB");
    EXPECT_EQ(edit->Text(), "aB");
    EXPECT_EQ(formKeys, (std::vector<int>{'A', 'X', 'B'}));
    EXPECT_EQ(editKeys, (std::vector<int>{'A', 'X', 'B', 'A', 'X', 'B'}));

    // The form's key-down handler swallows: the edit never sees the key.
    f.OnKeyDown = [](int& key, ShiftState) {
        if (key == VK_F1) key = 0;
    };
    editKeys.clear();
    SendKey(f, VK_F1);
    SendKey(f, 'Q', ssCtrl);
    EXPECT_EQ(editKeys, std::vector<int>{'Q'});
}

TEST(UiForm, ADisabledFocusedButtonHandsTheFocusToNoOtherButton)
{
    Form f;
    auto* first = new Button(f);
    auto* second = new Button(f);
    second->SetLeft(100);
    int clicks = 0;
    second->OnClick = [&] { ++clicks; };
    f.Show();
    first->SetFocus();
    ASSERT_TRUE(first->Focused());
    first->SetEnabled(false);
    EXPECT_FALSE(second->Focused());
    EXPECT_EQ(f.ActiveControl(), nullptr);
    SendKey(f, VK_SPACE);
    SendKey(f, VK_RETURN);
    EXPECT_EQ(clicks, 0);
    // An unfocused button is disabled as before.
    second->SetFocus();
    first->SetEnabled(true);
    first->SetEnabled(false);
    EXPECT_TRUE(second->Focused());
}

// The key that closes a dialog goes on (repeats, then its release) after the
// dialog is gone: none of it reaches the window that comes back.
TEST(UiForm, AKeyThatClosedADialogNeverReachesTheWindowBeneath)
{
    Form main;
    auto* button = new Button(main);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    main.Show();
    button->SetFocus();

    PortDialog d;
    QTimer::singleShot(0, [&] {
        d.ok->SetFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(d.form->Widget()->focusWidget(), &press);
    });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    main.Show();
    ASSERT_TRUE(button->Focused());
    for (bool repeat : {true, true, false}) {
        QKeyEvent more(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
        if (repeat) QCoreApplication::sendEvent(button->Widget(), &more);
        QCoreApplication::sendEvent(button->Widget(), &release);
    }
    EXPECT_EQ(clicks, 0);

    // A stroke that begins here works as ever.
    SendKey(main, VK_RETURN);
    EXPECT_EQ(clicks, 1);
}

// A key held down after it closed a dialog repeats in the window beneath as
// release-press pairs, each pair with one time stamp; the window system does
// not always flag them as repeats. None of them is a new stroke there.
TEST(UiForm, RepeatsOfAKeyHeldElsewhereAreNoStrokeEvenWhenUnflagged)
{
    Form main;
    auto* button = new Button(main);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    main.Show();
    button->SetFocus();

    PortDialog d;
    QTimer::singleShot(0, [&] {
        d.ok->SetFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        press.setTimestamp(1000);
        QCoreApplication::sendEvent(d.form->Widget()->focusWidget(), &press);
    });
    EXPECT_EQ(d.form->ShowModal(), mrOk);
    main.Show();
    ASSERT_TRUE(button->Focused());
    auto send = [&](QEvent::Type type, bool repeat, unsigned long time) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, "\r", repeat);
        key.setTimestamp(time);
        QCoreApplication::sendEvent(button->Widget(), &key);
    };
    send(QEvent::KeyRelease, false, 1001); // the release sent to the dialog's window
    for (unsigned long time = 1520; time < 2000; time += 40) {
        const bool flagged = time % 80 == 0; // every other pair goes unflagged
        send(QEvent::KeyRelease, flagged, time);
        send(QEvent::KeyPress, flagged, time);
    }
    send(QEvent::KeyRelease, false, 2100); // the key goes up at last
    EXPECT_EQ(clicks, 0);

    // A stroke that begins here works as ever, even at once.
    send(QEvent::KeyPress, false, 2101);
    send(QEvent::KeyRelease, false, 2180);
    EXPECT_EQ(clicks, 1);
}

// A key held on its own window repeats there, flagged as a repeat or not.
TEST(UiForm, AKeyHeldOnItsOwnWindowRepeatsThroughUnflaggedPairs)
{
    Form f;
    int downs = 0;
    f.OnKeyDown = [&](int& key, ShiftState) {
        if (key == VK_DOWN) ++downs;
    };
    f.Show();
    auto send = [&](QEvent::Type type, bool repeat, unsigned long time) {
        QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        key.setTimestamp(time);
        QCoreApplication::sendEvent(f.Widget(), &key);
    };
    send(QEvent::KeyPress, false, 100);
    for (unsigned long time = 480; time < 800; time += 40) {
        const bool flagged = time % 80 == 0; // every other pair goes unflagged
        send(QEvent::KeyRelease, flagged, time);
        send(QEvent::KeyPress, flagged, time);
    }
    send(QEvent::KeyRelease, false, 900);
    send(QEvent::KeyPress, true, 950); // a stray repeat after the key went up
    EXPECT_EQ(downs, 1 + 8);
}

// Enter, Space and Esc held down repeat as release-press pairs, some flagged
// as repeats and some not. The stroke presses one button once: the default
// button, the cancel button or the focused one, even when that button leaves
// the window open; and when the click moves the focus on (as OK hands it to
// Cancel when a long task starts), neither the repeats nor the release reach
// the control that has it now.
TEST(UiForm, AHeldEnterSpaceOrEscPressesOneButtonOnce)
{
    struct Case {
        const char* what;
        int key;
        const char* downOn;  // the control that has the focus as the key goes down
        const char* clicked; // the button the stroke presses
    };
    const Case cases[] = {
        {"Enter in an edit", Qt::Key_Return, "edit", "ok"},
        {"keypad Enter in an edit", Qt::Key_Enter, "edit", "ok"},
        {"Esc in an edit", Qt::Key_Escape, "edit", "cancel"},
        {"Enter on a button", Qt::Key_Return, "cancel", "cancel"},
        {"keypad Enter on a button", Qt::Key_Enter, "cancel", "cancel"},
        {"Space on a button", Qt::Key_Space, "cancel", "cancel"},
        {"Esc on a button", Qt::Key_Escape, "ok", "cancel"},
    };
    for (const Case& c : cases)
        for (bool focusMoves : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (focusMoves ? ", the click moves the focus" : ""));
            PortDialog d;
            // The buttons leave the window open.
            d.ok->SetModalResult(mrNone);
            d.cancel->SetModalResult(mrNone);
            auto* next = new Edit(*d.form);
            next->SetBounds(80, 30, 60, 21);
            std::vector<int> nextKeys;
            next->OnKeyDown = [&](int& key, ShiftState) { nextKeys.push_back(key); };
            std::map<std::string, int> clicks;
            for (Button* button : {d.ok, d.cancel})
                button->OnClick = [&, button] {
                    ++clicks[button->Name()];
                    if (focusMoves) next->SetFocus();
                };
            d.form->Show();
            d.form->FindControl(c.downOn)->SetFocus();
            const QString text = c.key == Qt::Key_Space    ? QStringLiteral(" ")
                                 : c.key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                           : QStringLiteral("\r");
            unsigned long time = 1000;
            auto send = [&](QEvent::Type type, bool flagged) {
                QKeyEvent event(type, c.key, Qt::NoModifier, text, flagged);
                event.setTimestamp(time);
                QCoreApplication::sendEvent(d.form->Widget()->focusWidget(), &event);
            };
            send(QEvent::KeyPress, false);
            for (int pair = 0; pair < 8; ++pair) {
                time += 33;
                send(QEvent::KeyRelease, pair % 2 == 0);
                send(QEvent::KeyPress, pair % 2 == 0);
            }
            time += 40;
            send(QEvent::KeyRelease, false);
            EXPECT_EQ(clicks, (std::map<std::string, int>{{c.clicked, 1}}));
            EXPECT_TRUE(nextKeys.empty());
            EXPECT_EQ(next->Text(), "");
            EXPECT_EQ(next->Focused(), focusMoves);
        }
}

namespace {

// A main window whose edit opens a pop-up with a field of its own on a
// typed '+', as a cell opens its editor with a key; the pop-up's
// deactivations are recorded, among the main edit's mouse presses.
struct TypeAhead {
    explicit TypeAhead(BorderStyle popupBorder = bsNone) : border(popupBorder)
    {
        mainEdit->OnKeyPress = [this](char32_t& ch) {
            if (ch != '+') return;
            ch = 0;
            popup = new Form(&main);
            popup->SetBorderStyle(border);
            popup->SetBounds(500, 400, 120, 80); // clear of the main window's edit
            field = new Edit(*popup);
            popup->OnActivate = [this] { seen.push_back("activated"); };
            popup->OnDeactivate = [this] { seen.push_back("deactivated"); };
            popup->Show();
            field->SetFocus();
        };
        mainEdit->OnMouseDown = [this](MouseButton, ShiftState, int, int) { seen.push_back("click"); };
        main.Show();
        mainEdit->SetFocus();
        ActivateFromOutside(main);
    }
    BorderStyle border;
    Form main;
    Edit* mainEdit = new Edit(main);
    Form* popup = nullptr;
    Edit* field = nullptr;
    std::vector<std::string> seen;
};

// What arrives while the pop-up opens: keys queued on a window, or the
// window manager handing the activation to a window on its own.
struct Arrival {
    bool popupWindow; // else the main window
    const char* keys; // null: the activation goes to the window
};

} // namespace

// Keys typed faster than the program takes them reach the pop-up that the
// first of them opened, in order, at whichever window of the program they
// arrive, and whatever the window manager does with the activation: the
// pop-up has the keyboard from the moment it is shown. A press elsewhere
// deactivates it before the press goes on, and the keys typed then are the
// main window's again.
TEST(UiForm, KeysTypedWhileAPopupOpensReachIt)
{
    const struct {
        const char* how;
        std::vector<Arrival> arrivals;
    } cases[] = {
        {"all queued at once", {{false, "+abcd"}}},
        {"the main window activated again", {{false, "+ab"}, {false, nullptr}, {false, "cd"}}},
        {"some at the pop-up's window",
         {{false, "+a"}, {false, nullptr}, {false, "b"}, {true, "c"}, {false, nullptr}, {false, "d"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TypeAhead t;
        for (const Arrival& a : c.arrivals) {
            Form& window = a.popupWindow ? *t.popup : t.main;
            if (a.keys != nullptr)
                QueueText(window, a.keys);
            else
                ActivateFromOutside(window);
        }
        WaitFor([&] { return t.field != nullptr && t.field->Text() == "abcd"; });
        WaitForPosted();
        ASSERT_NE(t.popup, nullptr);
        EXPECT_EQ(t.field->Text(), "abcd");
        EXPECT_EQ(t.mainEdit->Text(), "");
        EXPECT_TRUE(t.popup->Visible());
        EXPECT_EQ(t.seen, std::vector<std::string>{"activated"});

        ClickAt(*t.mainEdit, 2, 2);
        QueueText(t.main, "x");
        WaitFor([&] { return t.mainEdit->Text() == "x"; });
        WaitForPosted();
        EXPECT_EQ(t.seen, (std::vector<std::string>{"activated", "deactivated", "click"}));
        EXPECT_FALSE(t.popup->Visible());
        EXPECT_EQ(t.field->Text(), "abcd");
        EXPECT_EQ(t.mainEdit->Text(), "x");
    }
}

// A pop-up closes, deactivated, when another window is chosen: by a press
// outside it, by the program showing or activating another window, or by
// the program hiding it (then once the program is back in its message
// loop). Released, it reports nothing more.
TEST(UiForm, APopupIsDeactivatedWhenAnotherWindowIsChosen)
{
    const struct {
        const char* how;
        std::function<void(TypeAhead&)> choose;
        bool deactivated;
        bool mainChosen; // the keys typed next are the main window's
    } endings[] = {
        {"a press on the main window", [](TypeAhead& t) { ClickAt(*t.mainEdit, 2, 2); }, true, true},
        {"the program shows another window", [](TypeAhead& t) { (new Form(&t.main))->Show(); }, true, false},
        {"the program activates the main window", [](TypeAhead& t) { t.main.Show(); }, true, true},
        {"the pop-up is hidden", [](TypeAhead& t) { t.popup->Hide(); }, true, true},
        {"a window that is no form comes up",
         [](TypeAhead& t) {
             auto* other = new QWidget(t.main.Widget(), Qt::Window);
             other->show();
         },
         true, false},
        {"the pop-up is released", [](TypeAhead& t) { t.popup->Release(); }, false, true},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.how);
        TypeAhead t;
        QueueText(t.main, "+a");
        ASSERT_TRUE(WaitFor([&] { return t.field != nullptr && t.field->Text() == "a"; }));
        e.choose(t);
        std::vector<std::string> expected{"activated"};
        if (e.deactivated) expected.push_back("deactivated");
        if (std::string(e.how) == "a press on the main window") expected.push_back("click");
        EXPECT_TRUE(WaitFor([&] { return t.seen.size() >= expected.size(); }));
        EXPECT_EQ(t.seen, expected);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (!e.mainChosen) continue;
        // The keys are the main window's again.
        QueueText(t.main, "z");
        EXPECT_TRUE(WaitFor([&] { return t.mainEdit->Text() == "z"; })) << t.mainEdit->Text();
    }
}

// A pop-up that focuses a control of its own moves the focus within the
// window beneath no more than a menu does: the control there hears no exit
// as the pop-up opens (an exit would commit the edit that the pop-up
// belongs to), and has the focus back without an enter once it closes.
TEST(UiForm, AControlBeneathAPopupHearsNeitherExitNorEnter)
{
    const struct {
        const char* how;
        std::function<void(TypeAhead&)> close;
    } closings[] = {
        {"a press on the main window", [](TypeAhead& t) { ClickAt(*t.mainEdit, 2, 2); }},
        {"hidden", [](TypeAhead& t) { t.popup->Hide(); }},
        {"released", [](TypeAhead& t) { t.popup->Release(); }},
    };
    for (const auto& c : closings) {
        SCOPED_TRACE(c.how);
        TypeAhead t;
        std::vector<std::string> heard;
        t.mainEdit->OnExit = [&] { heard.push_back("exit"); };
        t.mainEdit->OnEnter = [&] { heard.push_back("enter"); };
        QueueText(t.main, "+a");
        ASSERT_TRUE(WaitFor([&] { return t.field != nullptr && t.field->Text() == "a"; }));
        EXPECT_EQ(heard, std::vector<std::string>{}) << "as the pop-up opened";
        c.close(t);
        WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
        WaitForPosted();
        EXPECT_TRUE(t.mainEdit->Focused());
        EXPECT_EQ(heard, std::vector<std::string>{});
    }
}

namespace {

// A main window with a menu bar (File: Save on Ctrl+S, Paste on Ctrl+V,
// Help on F1, Close (disabled) on Ctrl+W), a tool button and the pop-up of
// TypeAhead; what runs is recorded among the pop-up's deactivations, and the
// main window notes each command before it runs.
struct CommandWindow : TypeAhead {
    MainMenu* bar = new MainMenu(main);
    MenuItem* file = bar->Items().Add("&File");
    ToolBar* tools = new ToolBar(main);
    ToolButton* tool = new ToolButton(*tools);

    CommandWindow()
    {
        struct Command {
            const char* caption;
            const char* key;
        };
        for (const Command& c : {Command{"&Save", "Ctrl+S"}, Command{"&Paste", "Ctrl+V"}, Command{"&Help", "F1"},
                                 Command{"&Close", "Ctrl+W"}}) {
            MenuItem* item = file->Add(c.caption, [this, c](MenuItem&) { seen.push_back(c.caption + 1); });
            item->SetShortCut(TextToShortCut(c.key));
        }
        file->Items(3)->SetEnabled(false);
        tool->OnClick = [this](ToolButton&) { seen.push_back("Tool"); };
        main.OnBeforeCommand = [this] { seen.push_back("before"); };
    }
    // Opens the pop-up with "ab" typed into it.
    void OpenPopup()
    {
        QueueText(main, "+ab");
        WaitFor([this] { return field != nullptr && field->Text() == "ab"; });
        WaitForPosted();
        seen.clear();
    }
};

} // namespace

// A shortcut typed while a pop-up has just opened is the pop-up's key: the
// main window's command does not run, and the pop-up's field takes every
// key in order. (The main window's focus control is a button, which leaves
// Ctrl+V to the shortcuts, as a grid does.)
TEST(UiForm, AShortcutTypedWhileAPopupOpensIsThePopupsKey)
{
    SetClipboardText("XY");
    CommandWindow w;
    auto* button = new Button(w.main);
    button->OnKeyPress = w.mainEdit->OnKeyPress;
    button->SetFocus();
    QueueText(w.main, "+ab");
    QueueKey(w.main, 'V', ssCtrl);
    QueueText(w.main, "cd");
    WaitFor([&] { return w.field != nullptr && w.field->Text() == "abXYcd"; });
    WaitForPosted();
    ASSERT_NE(w.popup, nullptr);
    EXPECT_EQ(w.field->Text(), "abXYcd");
    EXPECT_EQ(w.seen, std::vector<std::string>{"activated"});
}

// A command key typed into a pop-up closes it (deactivated, as on a press
// outside) and runs the command of the window it belongs to; a key that the
// pop-up's control takes itself, and a key of no command that can run, stay
// with the pop-up. Queued right behind the key that opened the pop-up, the
// command key does the same.
TEST(UiForm, ACommandKeyTypedIntoAPopupClosesItAndRunsTheOwnersCommand)
{
    SetClipboardText("XY");
    const struct {
        const char* what;
        int key;
        ShiftState shift;
        std::vector<std::string> seen;
        const char* field;
    } cases[] = {
        {"Ctrl+S", 'S', ssCtrl, {"deactivated", "before", "Save"}, "ab"},
        {"F1", VK_F1, {}, {"deactivated", "before", "Help"}, "ab"},
        {"Ctrl+V, which the field takes", 'V', ssCtrl, {}, "abXY"},
        {"Ctrl+W, a disabled command", 'W', ssCtrl, {}, "ab"},
        {"Ctrl+Q, no command's key", 'Q', ssCtrl, {}, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CommandWindow w;
        w.OpenPopup();
        SendKey(*w.popup, c.key, c.shift);
        WaitFor([&] { return w.seen.size() >= c.seen.size(); });
        WaitForPosted();
        EXPECT_EQ(w.seen, c.seen);
        EXPECT_EQ(w.field->Text(), c.field);
        EXPECT_EQ(w.popup->Visible(), c.seen.empty());
    }
    {
        SCOPED_TRACE("queued behind the key that opens the pop-up");
        CommandWindow w;
        QueueText(w.main, "+ab");
        QueueKey(w.main, 'S', ssCtrl);
        WaitFor([&] { return w.seen.size() >= 4; });
        WaitForPosted();
        EXPECT_EQ(w.seen, (std::vector<std::string>{"activated", "deactivated", "before", "Save"}));
        EXPECT_EQ(w.field->Text(), "ab");
        EXPECT_FALSE(w.popup->Visible());
    }
}

// Every command of a window (a menu item, a pop-up menu item, a tool button,
// a shortcut) runs the window's OnBeforeCommand first; a command that it
// disables or takes away does not run. A command of a pop-up's own menu is
// the pop-up's: the window beneath hears nothing and the pop-up stays.
TEST(UiForm, EveryCommandRunsTheWindowsBeforeCommandFirst)
{
    const struct {
        const char* what;
        std::function<void(CommandWindow&)> choose;
        std::vector<std::string> seen;
    } commands[] = {
        {"a menu item", [](CommandWindow& w) { w.file->Items(0)->Click(); }, {"before", "Save"}},
        {"a tool button", [](CommandWindow& w) { w.tool->Click(); }, {"before", "Tool"}},
        {"a pop-up menu item",
         [](CommandWindow& w) {
             auto* menu = new PopupMenu(w.mainEdit);
             menu->Items().Add("Delete", [&w](MenuItem&) { w.seen.push_back("Delete"); })->Click();
         },
         {"before", "Delete"}},
        {"a shortcut", [](CommandWindow& w) { QTest::keyClick(w.mainEdit->Widget(), Qt::Key_S, Qt::ControlModifier); },
         {"before", "Save"}},
        {"a menu item that the commit disables",
         [](CommandWindow& w) {
             w.main.OnBeforeCommand = [&w] { w.file->Items(0)->SetEnabled(false); };
             w.file->Items(0)->Click();
         },
         {}},
        {"a tool button that the commit disables",
         [](CommandWindow& w) {
             w.main.OnBeforeCommand = [&w] { w.tool->SetEnabled(false); };
             w.tool->Click();
         },
         {}},
        {"an item of the pop-up's own menu",
         [](CommandWindow& w) {
             auto* menu = new PopupMenu(w.field);
             menu->Items().Add("Edit", [&w](MenuItem&) { w.seen.push_back("Edit"); })->Click();
         },
         {"Edit"}},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        CommandWindow w;
        w.OpenPopup();
        if (std::string(c.what) != "an item of the pop-up's own menu") {
            // The commands of the main window come after a press there.
            ClickAt(*w.mainEdit, 2, 2);
            w.seen.clear();
        }
        c.choose(w);
        WaitFor([&] { return w.seen.size() >= c.seen.size(); });
        WaitForPosted();
        EXPECT_EQ(w.seen, c.seen);
    }
    CommandWindow w;
    w.OpenPopup();
    (new PopupMenu(w.field))->Items().Add("Edit")->Click();
    WaitForPosted();
    EXPECT_TRUE(w.popup->Visible()) << "a command of the pop-up's own menu leaves it open";
}

// The keys typed right behind the Enter that ends a modal form, at its
// window, reach the window beneath, also when the form is freed as
// ShowModal returns.
TEST(UiForm, KeysTypedBehindTheEnterThatEndsAModalFormReachTheWindowBeneath)
{
    TypeAhead t(bsSingle);
    PortDialog* d = new PortDialog;
    QueueText(*d->form, "7\rab");
    EXPECT_EQ(d->form->ShowModal(), mrOk);
    EXPECT_EQ(EditOf(*d->form).Text(), "7");
    delete d;
    WaitFor([&] { return t.mainEdit->Text() == "ab"; });
    EXPECT_EQ(t.mainEdit->Text(), "ab");
}

// When a window that has the keyboard closes, the window it belongs to is
// activated, so that the keys typed next reach it also where no window
// manager would hand the activation on; a pop-up never took the activation,
// and the window beneath keeps it. Not so when the user has chosen another
// window meanwhile.
TEST(UiForm, TheWindowBeneathIsActivatedWhenTheWindowWithTheKeyboardCloses)
{
    const struct {
        const char* what;
        std::function<void(TypeAhead&)> close;
    } closings[] = {
        {"released", [](TypeAhead& t) { t.popup->Release(); }},
        {"hidden", [](TypeAhead& t) { t.popup->Hide(); }},
        {"closed", [](TypeAhead& t) { t.popup->Close(); }},
        {"released while it kept the window beneath disabled",
         [](TypeAhead& t) {
             t.main.SetEnabled(false);
             t.popup->Release();
             WaitForPosted();
             t.main.SetEnabled(true);
         }},
    };
    for (BorderStyle border : {bsNone, bsSingle}) {
        for (const auto& c : closings) {
            SCOPED_TRACE(std::string(c.what) + (border == bsNone ? ", a pop-up" : ", a framed window"));
            TypeAhead t(border);
            QueueText(t.main, "+");
            ASSERT_TRUE(WaitFor([&] { return t.popup != nullptr; }));
            if (border != bsNone) ActivateFromOutside(*t.popup);
            c.close(t);
            EXPECT_TRUE(WaitFor([&] { return t.main.Widget()->isActiveWindow(); }));
            QueueText(t.main, "z");
            EXPECT_TRUE(WaitFor([&] { return t.mainEdit->Text() == "z"; })) << t.mainEdit->Text();
        }
    }
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "the toolkit's own dialog over a window disabled meanwhile" : "the toolkit's own dialog");
        TypeAhead t;
        QDialog dialog(t.main.Widget());
        dialog.show();
        ASSERT_TRUE(WaitFor([&] { return dialog.isActiveWindow(); }));
        if (disabled) t.main.SetEnabled(false);
        dialog.hide();
        if (disabled) {
            WaitForPosted();
            t.main.SetEnabled(true);
        }
        EXPECT_TRUE(WaitFor([&] { return t.main.Widget()->isActiveWindow(); }));
        QueueText(t.main, "z");
        EXPECT_TRUE(WaitFor([&] { return t.mainEdit->Text() == "z"; })) << t.mainEdit->Text();
    }
    {
        SCOPED_TRACE("the user chose another window first");
        TypeAhead t(bsSingle);
        QueueText(t.main, "+");
        ASSERT_TRUE(WaitFor([&] { return t.popup != nullptr; }));
        ActivateFromOutside(*t.popup);
        Form other;
        other.Show();
        ASSERT_TRUE(WaitFor([&] { return other.Widget()->isActiveWindow(); }));
        t.popup->Hide();
        // (Nothing is to come: the program's steps, and a second try at the
        // activation, have had their time.)
        ASSERT_TRUE(LetTimePass(400));
        EXPECT_TRUE(other.Widget()->isActiveWindow());
    }
}

// A form that is given the focus is activated, with the focus at the
// control that had it, also after it was disabled meanwhile (which takes the
// focus off its controls).
TEST(UiForm, AFormGivenTheFocusIsActivatedAtTheControlThatHadIt)
{
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled meanwhile" : "inactive");
        Form main;
        auto* first = new Edit(main);
        auto* second = new Edit(main);
        second->SetTop(30);
        main.Show();
        second->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return main.Widget()->isActiveWindow(); }));
        Form other;
        other.Show();
        ASSERT_TRUE(WaitFor([&] { return other.Widget()->isActiveWindow(); }));
        if (disabled) {
            main.SetEnabled(false);
            main.SetEnabled(true);
        }
        main.SetFocus();
        EXPECT_TRUE(WaitFor([&] { return main.Widget()->isActiveWindow() && second->Focused(); }));
        QueueText(main, "q");
        EXPECT_TRUE(WaitFor([&] { return second->Text() == "q"; })) << second->Text();
        EXPECT_EQ(first->Text(), "");
    }
}

// A focus control that is still disabled when its form is enabled again
// (a dialog that disabled the form disabled the control too, and enables it
// last) cannot take the focus then: it takes it as the form is next
// activated, and the keys go to it, not to the first control in tab order.
TEST(UiForm, AFocusControlDisabledWithItsFormHasTheFocusOnTheNextActivation)
{
    Form main;
    auto* first = new Edit(main);
    auto* second = new Edit(main);
    second->SetTop(30);
    main.Show();
    second->SetFocus();
    ActivateFromOutside(main);
    main.SetEnabled(false);
    Form dialog;
    dialog.SetBorderStyle(bsDialog);
    dialog.Show();
    ASSERT_TRUE(WaitFor([&] { return dialog.Widget()->isActiveWindow(); }));
    second->SetEnabled(false);
    main.SetEnabled(true);
    second->SetEnabled(true);
    ActivateFromOutside(main);
    EXPECT_TRUE(second->Focused());
    SendKey(main, 'Q');
    EXPECT_EQ(second->Text(), "q");
    EXPECT_EQ(first->Text(), "");
}

// A window of the program that closes while the user works in another
// program (a report at the end of a long task) activates nothing of the
// program: neither a framed form that had the keyboard, nor a modal form
// that ends, nor one of the toolkit's dialogs.
TEST(UiForm, NothingIsActivatedWhenTheUserWentToAnotherProgram)
{
    const struct {
        const char* what;
        std::function<void(Form& main)> run;
    } closings[] = {
        {"a framed window",
         [](Form& main) {
             auto* window = new Form(&main);
             window->Show();
             ActivateFromOutside(*window);
             QApplication::setActiveWindow(nullptr);
             window->Release();
         }},
        {"a modal form",
         [](Form& main) {
             PortDialog d;
             QMetaObject::invokeMethod(
                 qApp,
                 [&] {
                     ActivateFromOutside(*d.form);
                     QApplication::setActiveWindow(nullptr);
                     d.ok->Click();
                 },
                 Qt::QueuedConnection);
             EXPECT_EQ(d.form->ShowModal(), mrOk);
             (void)main;
         }},
        {"a toolkit dialog",
         [](Form& main) {
             QDialog dialog(main.Widget());
             dialog.show();
             WaitFor([&] { return dialog.isActiveWindow(); });
             QApplication::setActiveWindow(nullptr);
             dialog.hide();
         }},
    };
    for (const auto& c : closings) {
        SCOPED_TRACE(c.what);
        Form main;
        main.Show();
        ActivateFromOutside(main);
        c.run(main);
        ProcessMessages();
        ProcessMessages();
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
    }
}

TEST(UiForm, CharactersOfSpecialKeys)
{
    Form f;
    auto* edit = new Edit(f);
    std::vector<char32_t> chars;
    f.SetKeyPreview(true);
    f.OnKeyPress = [&](char32_t& ch) {
        chars.push_back(ch);
        ch = 0;
    };
    f.Show();
    edit->SetFocus();
    SendKey(f, 'C', ssCtrl);
    SendKey(f, VK_RETURN); // no default button: a character
    SendKey(f, VK_BACK);
    SendKey(f, VK_ESCAPE);
    SendKey(f, VK_SPACE);
    SendKey(f, VK_DELETE); // no character
    SendKey(f, VK_LEFT);
    TypeText(f, "é");
    EXPECT_EQ(chars, (std::vector<char32_t>{3, 13, 8, 27, 32, U'é'}));
    EXPECT_EQ(edit->Text(), "");
}

TEST(UiForm, VirtualKeyCodesOfQtKeys)
{
    const std::pair<int, int> table[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Return, 13},  {Qt::Key_Enter, 13},
        {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},    {Qt::Key_PageUp, 33},  {Qt::Key_PageDown, 34},
        {Qt::Key_End, 35},      {Qt::Key_Home, 36},     {Qt::Key_Left, 37},    {Qt::Key_Up, 38},
        {Qt::Key_Right, 39},    {Qt::Key_Down, 40},     {Qt::Key_Insert, 45},  {Qt::Key_Delete, 46},
        {Qt::Key_0, 48},        {Qt::Key_9, 57},        {Qt::Key_A, 65},       {Qt::Key_Z, 90},
        {Qt::Key_F1, 112},      {Qt::Key_F12, 123},     {Qt::Key_Shift, 0},    {Qt::Key_Exclam, 0},
    };
    for (auto [qt, vk] : table) EXPECT_EQ(VirtualKeyOf(qt), vk) << "Qt key " << qt;
}

TEST(UiForm, HandlerExceptionsLeaveTheEventLoopAsErrors)
{
    ScopedDialogScript script;
    Form f;
    auto* button = new Button(f);
    button->OnClick = [] { throw std::runtime_error("handler failed"); };
    f.Show();
    button->SetFocus();
    // Space clicks the focused button inside the toolkit; the exception
    // comes out of the key call instead of passing through the toolkit.
    EXPECT_THROW(SendKey(f, VK_SPACE), std::runtime_error);
}

TEST(UiForm, GeometryMenuBarAndWorkArea)
{
    Form f;
    f.SetClientSize(300, 200);
    EXPECT_EQ(f.ClientWidth(), 300);
    EXPECT_EQ(f.ClientHeight(), 200);
    f.SetLeft(5000);
    f.SetTop(-50);
    EXPECT_EQ(f.Left(), 5000);
    EXPECT_EQ(f.Top(), -50);

    // Outer bounds set before the window first shows are its outer bounds
    // once shown, whatever frame the window system adds.
    Form g;
    g.SetBounds(10, 20, 300, 200);
    g.Show();
    EXPECT_EQ(g.BoundsRect(), (Rect{10, 20, 310, 220}));
    EXPECT_LE(g.ClientWidth(), 300);
    g.SetBounds(g.Left(), g.Top(), g.Width(), g.Height());
    EXPECT_EQ(g.BoundsRect(), (Rect{10, 20, 310, 220}));

    const Rect area{0, 0, 1920, 1040};
    {
        ScopedWorkArea guard(area);
        EXPECT_EQ(f.WorkArea(), area);
        EXPECT_EQ(DesktopWorkArea(), area);
    }
    EXPECT_NE(DesktopWorkArea(), area);
}

TEST(UiForm, RendersToPng)
{
    Form f;
    f.SetCaption("Render");
    f.SetClientSize(240, 120);
    auto* label = new Label(f);
    label->SetCaption("Rock && Roll");
    label->SetBounds(8, 8, 0, 0);
    auto* memo = new Memo(f);
    memo->SetBounds(8, 30, 150, 80);
    memo->AddLine("COM Open...[OK]");
    auto* button = new Button(f);
    button->SetCaption("OK");
    button->SetBounds(160, 85, 75, 25);
    f.Show();
    const std::string path = (qmtest::OutputDir() / "UiForm.png").string();
    ASSERT_TRUE(SavePng(f, path));
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), f.Widget()->width());
    EXPECT_EQ(image.height(), f.Widget()->height());
    // The memo's white page and the form's face differ: something was drawn.
    EXPECT_NE(image.pixel(20, 60), image.pixel(200, 20));
    EXPECT_FALSE(SavePng(f, "/nonexistent-folder/x.png"));
}
