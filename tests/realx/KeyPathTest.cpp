// The window layer's key path on a real X server, with and without a window
// manager: keys typed at full speed through pop-up editors that open and
// close under them, command keys right behind them, a press outside a
// pop-up, modal forms that open and end under the keys, and the windows
// that keep others from the user.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "tests/realx/RealX.h"
#include "tests/support/XTestDrivers.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;
using realx::Pace;
using realx::Paces;
using realx::RealX;
using realx::RealXLoops;

namespace {

// A main window as the program's are: a menu bar (File: Save on Ctrl+S,
// Help on F1), a list edit on which '+' opens a pop-up editor below it, a
// second edit and a button. The pop-up's field hands its text on (noted as
// "<text>") at Enter and when the pop-up is deactivated; Esc drops it.
// Everything that runs is noted in order.
struct EditorWindow {
    Form main;
    MainMenu* bar = new MainMenu(main);
    MenuItem* file = bar->Items().Add("&File");
    Edit* list = new Edit(main);
    Edit* second = new Edit(main);
    Button* button = new Button(main);
    Form* popup = nullptr;
    Edit* field = nullptr;
    std::vector<std::string> seen;

    EditorWindow()
    {
        main.SetCaption("Editors");
        main.SetBounds(100, 100, 420, 220);
        list->SetBounds(8, 8, 200, 24);
        second->SetBounds(8, 40, 200, 24);
        button->SetCaption("Button");
        button->SetBounds(8, 80, 100, 28);
        button->OnClick = [this] { seen.push_back("button"); };
        file->Add("&Save", [this](MenuItem&) { seen.push_back("save"); })->SetShortCut(TextToShortCut("Ctrl+S"));
        file->Add("&Help", [this](MenuItem&) { seen.push_back("help"); })->SetShortCut(TextToShortCut("F1"));
        list->OnKeyPress = [this](char32_t& ch) {
            if (ch != '+') return;
            ch = 0;
            OpenPopup();
        };
        main.Show();
        list->SetFocus();
    }
    bool Ready() const { return main.Widget()->isActiveWindow() && list->Focused() && XHasFocus(main); }
    bool PopupOpen() const { return QApplication::activePopupWidget() != nullptr; }

    void OpenPopup()
    {
        popup = new Form(&main);
        popup->SetBorderStyle(bsNone);
        const Point below = list->ClientToScreen({0, list->Height()});
        popup->SetBounds(below.x + 220, below.y + 40, 160, 40);
        field = new Edit(*popup);
        field->SetBounds(4, 4, 150, 24);
        Form* window = popup;
        Edit* text = field;
        auto done = std::make_shared<bool>(false);
        auto commit = [this, window, text, done] {
            if (!*done) seen.push_back("<" + text->Text() + ">");
            *done = true;
            window->Release();
        };
        field->OnKeyDown = [window, done, commit](int& key, ShiftState) {
            if (key == VK_RETURN) {
                key = 0;
                commit();
            } else if (key == VK_ESCAPE) {
                key = 0;
                *done = true;
                window->Release();
            }
        };
        popup->OnDeactivate = commit;
        popup->Show();
        field->SetFocus();
    }
};

// A dialog that keeps its owner from the user while it is open, as the
// language and information windows do: it disables the owner as it opens
// and enables it again as it closes (Esc, or its close box).
struct DisablingDialog {
    Form* owner;
    Form* form = new Form(owner);
    Edit* edit = new Edit(*form);
    Button* close = new Button(*form);

    explicit DisablingDialog(Form& ownerForm) : owner(&ownerForm)
    {
        form->SetCaption("Keeps its owner");
        form->SetBorderStyle(bsDialog);
        form->SetBounds(560, 140, 260, 100);
        edit->SetBounds(8, 8, 120, 24);
        close->SetCaption("Close");
        close->SetCancel(true);
        close->SetBounds(8, 50, 80, 28);
        close->OnClick = [this] { Close(); };
        form->OnClose = [this] { owner->SetEnabled(true); };
        owner->SetEnabled(false);
        form->Show();
        edit->SetFocus();
    }
    void Close()
    {
        owner->SetEnabled(true);
        form->Release();
    }
};

// A modal dialog with an edit, OK (default) and Cancel.
struct ModalDialog {
    Form* form = new Form();
    Edit* edit = new Edit(*form);
    Button* ok = new Button(*form);
    Button* cancel = new Button(*form);

    ModalDialog()
    {
        form->SetCaption("COM Port");
        form->SetBorderStyle(bsDialog);
        form->SetBounds(560, 300, 240, 100);
        edit->SetBounds(8, 8, 60, 24);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        ok->SetBounds(8, 50, 80, 28);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        cancel->SetBounds(100, 50, 80, 28);
    }
    ~ModalDialog() { delete form; }
};

// Counts the mouse presses that reach the window (before the window layer
// sees them).
struct PressesAt : QObject {
    explicit PressesAt(QWidget* window) : window(window) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && widget != nullptr && widget->window() == window) ++count;
        return false;
    }
    QWidget* window;
    int count = 0;
};

// The names of what the seen list holds, for the messages.
std::string Seen(const std::vector<std::string>& seen)
{
    std::string all;
    for (const std::string& s : seen) all += s + " ";
    return all;
}

} // namespace

// Names typed through three pop-up editors in a row, as fast as a typist
// types them, each committed by Enter: every letter lands in its editor,
// none in the window beneath; the command keys typed right behind them do
// their commands, and the menu key opens its menu.
TEST_F(RealX, KeysTypedThroughPopupsThenCommandKeysEachReachTheirWindow)
{
    const XStrokes strokes =
        XStrokes().Text("+no\r+pq\r+rs\r").Key('S', ssCtrl).Key(VK_F1).Text("x");
    for (const Pace& pace : Paces) {
        SCOPED_TRACE(pace.name);
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); })) << "the window never became active";
        XTypist typist;
        realx::Send(typist, strokes, pace);
        ASSERT_TRUE(WaitUntil([&] { return typist.Done() && w.list->Text() == "x" && w.seen.size() >= 5; }))
            << Seen(w.seen) << "list \"" << w.list->Text() << "\" field \"" << (w.popup && QApplication::activePopupWidget() ? w.field->Text() : std::string("-")) << "\" popup " << w.PopupOpen();
        typist.Join();
        EXPECT_EQ(w.seen, (std::vector<std::string>{"<no>", "<pq>", "<rs>", "save", "help"}));
        EXPECT_FALSE(w.PopupOpen());

        // Alt with a menu's letter opens the menu; Esc closes it.
        XPressKey('F', ssAlt);
        ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        XPressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    }
}

// A command key typed before the pop-up that the key in front of it opened
// could have been activated by anyone commits and closes the pop-up first;
// a menu key does too.
TEST_F(RealX, ACommandKeyRightBehindTheKeyThatOpensAPopupCommitsItFirst)
{
    const struct {
        const char* what;
        XStrokes strokes;
        std::vector<std::string> seen;
    } cases[] = {
        {"Ctrl+S", XStrokes().Text("+ab").Key('S', ssCtrl), {"<ab>", "save"}},
        {"F1", XStrokes().Text("+ab").Key(VK_F1), {"<ab>", "help"}},
        {"Alt+F", XStrokes().Text("+ab").Key('F', ssAlt), {"<ab>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
        XType(c.strokes);
        ASSERT_TRUE(WaitUntil([&] { return w.seen.size() == c.seen.size(); })) << Seen(w.seen);
        EXPECT_EQ(w.seen, c.seen);
        if (std::string(c.what) == "Alt+F") {
            ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
            XPressKey(VK_ESCAPE);
        }
        ASSERT_TRUE(WaitUntil([&] { return !w.PopupOpen(); }));
    }
}

// A press outside a pop-up commits it and closes it, and goes on to what it
// was made on.
TEST_F(RealX, APressOutsideAPopupCommitsItAndGoesOn)
{
    EditorWindow w;
    ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
    XTypeText("+ab");
    ASSERT_TRUE(WaitUntil([&] { return w.field != nullptr && w.field->Text() == "ab"; }));
    // The pop-up holds the pointer (the button sees it come in only once
    // the pop-up has closed): the server takes the press where the pointer
    // went.
    const Point at = w.button->ClientToScreen({40, 12});
    XMovePointer(at.x, at.y);
    XClick();
    ASSERT_TRUE(WaitUntil([&] { return w.seen.size() == 2; })) << Seen(w.seen);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"<ab>", "button"}));
    EXPECT_FALSE(w.PopupOpen());
    // The keys are the window's again, at the button the press went on to.
    EXPECT_TRUE(w.main.Widget()->isActiveWindow());
    EXPECT_TRUE(w.button->Focused());
}

// The keys typed as a modal form opens reach it, also those that arrive at
// the window beneath before the form is active; a command key typed there
// meanwhile runs no command of the window beneath; the keys typed right
// behind the Enter that ends the form (which is freed as its loop returns)
// reach the window beneath.
TEST_F(RealXLoops, KeysTypedAsAModalFormOpensAndEndsEachReachTheirWindow)
{
    const XStrokes strokes = XStrokes().Text("12").Key('S', ssCtrl).Text("3\rxy");
    for (const Pace& pace : Paces) {
        SCOPED_TRACE(pace.name);
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
        auto* d = new ModalDialog;
        XTypist typist;
        realx::Send(typist, strokes, pace);
        // Should the keys not end it, the dialog ends after a while.
        QTimer::singleShot(15000, d->form->Widget(), [d] { d->cancel->Click(); });
        const int result = d->form->ShowModal();
        const std::string typed = d->edit->Text();
        delete d;
        ASSERT_TRUE(WaitUntil([&] { return typist.Done() && w.list->Text() == "xy"; })) << w.list->Text();
        typist.Join();
        EXPECT_EQ(result, mrOk);
        EXPECT_EQ(typed, "123");
        EXPECT_TRUE(w.seen.empty()) << Seen(w.seen);
    }
}

// While a window keeps the main window from the user (a dialog that
// disabled it, a modal form), a click on the main window brings that window
// back with the keyboard; once it has closed, the main window has the
// keyboard again, at the control that had it.
TEST_F(RealXLoops, AClickOnAWindowThatAnotherKeepsBringsThatOneBack)
{
    {
        SCOPED_TRACE("a dialog that disabled its owner");
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
        w.second->SetFocus();
        DisablingDialog d(w.main);
        ASSERT_TRUE(WaitUntil([&] { return d.form->Widget()->isActiveWindow(); }));
        ASSERT_TRUE(XPointAt(*w.list, 20, 12));
        PressesAt presses(w.main.Widget());
        XClick();
        // The main window may have been activated by the click meanwhile (a
        // window manager holds the press until it has done so): the dialog
        // comes back and takes the keys.
        ASSERT_TRUE(WaitUntil([&] {
            return presses.count == 1 && d.form->Widget()->isActiveWindow() && XHasFocus(*d.form);
        }));
        XTypeText("k");
        ASSERT_TRUE(WaitUntil([&] { return d.edit->Text() == "k"; })) << d.edit->Text();
        XPressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return w.main.Widget()->isActiveWindow(); }));
        XTypeText("q");
        ASSERT_TRUE(WaitUntil([&] { return !w.second->Text().empty(); })) << "list \"" << w.list->Text() << "\"";
        EXPECT_EQ(w.second->Text(), "q");
        EXPECT_EQ(w.list->Text(), "");
    }
    {
        SCOPED_TRACE("a modal form");
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
        ModalDialog d;
        bool clicked = false;
        QTimer::singleShot(0, d.form->Widget(), [&] {
            if (!WaitUntil([&] { return d.form->Widget()->isActiveWindow(); }) || !XPointAt(*w.list, 20, 12)) {
                d.cancel->Click();
                return;
            }
            XClick();
            clicked = true;
            XTypeText("4");
            if (!WaitUntil([&] { return d.edit->Text() == "4"; })) {
                d.cancel->Click();
                return;
            }
            XType(XStrokes().Key('S', ssCtrl).Text("\r"));
        });
        QTimer::singleShot(15000, d.form->Widget(), [&] { d.cancel->Click(); });
        EXPECT_EQ(d.form->ShowModal(), mrOk);
        EXPECT_TRUE(clicked);
        EXPECT_EQ(d.edit->Text(), "4");
        EXPECT_TRUE(w.seen.empty()) << Seen(w.seen);
        ASSERT_TRUE(WaitUntil([&] { return w.main.Widget()->isActiveWindow(); }));
        EXPECT_EQ(w.list->Text(), "");
    }
}

// The window beneath has the keyboard back, at the control that had it,
// once a message box over it is answered with the keyboard.
TEST_F(RealXLoops, AfterAMessageBoxTheControlThatHadTheKeyboardHasItAgain)
{
    EditorWindow w;
    ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
    w.second->SetFocus();
    int answer = 0;
    QTimer::singleShot(0, [&] {
        if (WaitUntil([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr &&
                                  QApplication::activeWindow() == QApplication::activeModalWidget(); }))
            XPressKey(VK_RETURN);
    });
    answer = MessageBox("The port COM1 cannot be opened.", "Box", MB_OK | MB_ICONERROR, &w.main);
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return w.main.Widget()->isActiveWindow(); }));
    XTypeText("q");
    ASSERT_TRUE(WaitUntil([&] { return !w.second->Text().empty(); }));
    EXPECT_EQ(w.second->Text(), "q");
}

