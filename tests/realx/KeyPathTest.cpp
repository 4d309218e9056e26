// The window layer's key path on a real X server, with and without a window
// manager: keys typed at full speed through pop-up editors that open and
// close under them, command keys right behind them, a press outside a
// pop-up, modal forms that open and end under the keys, and the windows
// that keep others from the user.
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/Printer.h"
#include "platform/ui/StdControls.h"
#include "tests/realx/RealX.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiDrivers.h"
#include "tests/support/XTestDrivers.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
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
    qmtest::TempDir folder; // where Save As saves and Open opens
    std::string documentName; // the name Save As offers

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
        // The toolkit's dialogs: the answer of each is noted.
        file->Add("Save &As", [this](MenuItem&) {
            FileDialog d{"", "Clone files|*.icf", "icf", folder.Path().string(), documentName};
            seen.push_back(ExecuteSaveDialog(d, &main) ? "saved " + std::filesystem::path(d.fileName).filename().string()
                                                       : "not saved");
        });
        file->Add("&Open", [this](MenuItem&) {
            FileDialog d{"", "Clone files|*.icf", "icf", folder.Path().string(), ""};
            seen.push_back(ExecuteOpenDialog(d, &main) ? "opened " + std::filesystem::path(d.fileName).filename().string()
                                                       : "not opened");
        });
        file->Add("As&k", [this](MenuItem&) {
            const int answer = MessageBox("Save the changes?", "Editors", MB_YESNO | MB_ICONQUESTION, &main);
            seen.push_back(answer == IDYES ? "yes" : answer == IDNO ? "no" : "?");
        });
        file->Add("&Error", [this](MenuItem&) {
            MessageBox("The port COM1 cannot be opened.", "Editors", MB_OK | MB_ICONERROR, &main);
            seen.push_back("ok");
        });
        file->Add("&Print", [this](MenuItem&) {
            seen.push_back(Printers().SystemPrinter().SetupDialog(&main) ? "print" : "no print");
        })->SetShortCut(TextToShortCut("Ctrl+P"));
        file->Add("Por&t", [this](MenuItem&) { RunPortDialog(); });
        file->Add("Rea&d", [this](MenuItem&) { StartRead(true); });
        file->Add("&Identify", [this](MenuItem&) { StartRead(false); });
        list->OnKeyPress = [this](char32_t& ch) {
            if (ch != '+') return;
            ch = 0;
            OpenPopup();
        };
        main.Show();
        list->SetFocus();
    }
    // The program's own modal dialog: its answer is noted.
    void RunPortDialog();
    // A read from a radio that is not there: the main window disabled (and
    // a progress window that takes no keys), then a moment later a message
    // box.
    void StartRead(bool withProgress);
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
        edit->SetName("edit");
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

void EditorWindow::RunPortDialog()
{
    ModalDialog d;
    seen.push_back(d.form->ShowModal() == mrOk ? "port " + d.edit->Text() : "no port");
}

void EditorWindow::StartRead(bool withProgress)
{
    auto* progress = new Form(&main);
    progress->SetBorderStyle(bsToolWindow);
    progress->SetCaption("Reading");
    progress->SetBounds(200, 160, 200, 60);
    if (withProgress) progress->Show();
    main.SetEnabled(false);
    QTimer::singleShot(300, progress->Widget(), [this, progress] {
        MessageBox("No answer from the radio.", "Editors", MB_OK | MB_ICONERROR, &main);
        seen.push_back("read failed");
        main.SetEnabled(true);
        progress->Release();
    });
}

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

// A question (a message box with more than one button) is active with the
// keyboard of the window system, on the screen.
bool QuestionOnTheScreen()
{
    auto* box = qobject_cast<QMessageBox*>(RunningDialog());
    return box != nullptr && box->buttons().size() > 1 && box->isActiveWindow() && MessageBoxTakesKeys();
}

// Does what the user does once a window is on the screen: polled from
// within the message loop that waits for the window (a command's).
struct OnceShown {
    OnceShown(std::function<bool()> shown, std::function<void()> act)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, shown = std::move(shown), act = std::move(act)] {
            if (!shown()) return;
            poll.stop();
            act();
        });
        poll.start(10);
    }
    QTimer poll;
};

// Should nothing answer what a command brought up, it is ended after a while
// (its message loop runs inside the test's wait), noting "(no answer)".
struct NoAnswerGuard {
    explicit NoAnswerGuard(std::vector<std::string>& seen, int ms = 15000)
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&seen] {
            seen.push_back("(no answer)");
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog != nullptr && dialog->isVisible()) dialog->reject();
            if (Form* modal = Form::RunningModal()) modal->SetModalResult(mrCancel);
        });
        timer.start(ms);
    }
    QTimer timer;
};

// The user answers the question once it is on the screen (nothing for an
// empty answer).
struct AnswerWhenAsked : OnceShown {
    explicit AnswerWhenAsked(const std::string& answer)
        : OnceShown([answer] { return !answer.empty() && QuestionOnTheScreen(); }, [answer] { XTypeText(answer); })
    {
    }
};

// The program stops for a moment, as a busy machine stops it, as a window of
// the kind goes (a command's menu, Save As), once; meanwhile (at the start
// of the stop) the user may act elsewhere.
template <typename Window>
struct StallAsItGoes : QObject {
    explicit StallAsItGoes(std::function<void()> meanwhile = [] {}) : meanwhile(std::move(meanwhile))
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || stalled || qobject_cast<Window*>(watched) == nullptr) return false;
        stalled = true;
        meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        return false;
    }
    std::function<void()> meanwhile;
    bool stalled = false;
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
        if (WaitUntil([] { return RunningDialog() != nullptr &&
                                  QApplication::activeWindow() == RunningDialog(); }))
            XPressKey(VK_RETURN);
    });
    answer = MessageBox("The port COM1 cannot be opened.", "Box", MB_OK | MB_ICONERROR, &w.main);
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return w.main.Widget()->isActiveWindow(); }));
    XTypeText("q");
    ASSERT_TRUE(WaitUntil([&] { return !w.second->Text().empty(); }));
    EXPECT_EQ(w.second->Text(), "q");
}

namespace {

// Runs a step once, at the first event of the type that reaches the object
// (a window or widget, or any of the program's when it watches the
// application) and passes the test: a busy moment of the program there.
struct StallAt : QObject {
    QEvent::Type type;
    std::function<bool(QObject*)> passes;
    std::function<void()> step;
    bool stalled = false;
    StallAt(QObject* watched, QEvent::Type type, std::function<bool(QObject*)> passes, std::function<void()> step)
        : type(type), passes(std::move(passes)), step(std::move(step))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!stalled && event->type() == type && passes(watched)) {
            stalled = true;
            step();
        }
        return false;
    }
};

// A window manager gives the window the focus late, on a request the window
// made as it came up: as the window is about to leave the screen, after the
// program has handed the focus on (the program's own hand-over sees that
// first).
struct LateFocusAsItGoes {
    explicit LateFocusAsItGoes(QWidget* window)
    {
        QObject::connect(window->windowHandle(), &QWindow::visibleChanged, &context, [window, this](bool visible) {
            if (visible || done) return;
            done = true;
            XFocusAsAManagerWould(window);
        });
    }
    QObject context;
    bool done = false;
};

} // namespace

// The keys typed right behind the key or click that ends a modal form reach
// the window beneath, also those typed while the program is still busy with
// the form's window as it goes: the window system's focus went to the window
// beneath before the form's window went (with the pointer off the program's
// windows, keys typed meanwhile at no window would be lost). So too where
// the Enter that ends it was typed before the form had the keyboard (a
// window manager gave the form the keyboard later than the key), or a window
// manager gives the form the focus once more as it goes.
TEST_F(RealXLoops, KeysTypedWhileTheProgramIsBusyEndingAModalFormReachTheWindowBeneath)
{
    enum class Ending { Enter, Click, EnterTypedAhead };
    const struct {
        const char* what;
        Ending how;
        bool lateFocus;
    } cases[] = {{"ended by Enter", Ending::Enter, false},
                 {"ended by a click on OK", Ending::Click, false},
                 {"ended by Enter typed before it had the keyboard", Ending::EnterTypedAhead, false},
                 {"ended by Enter, given the focus late as it goes", Ending::Enter, true}};
    for (const auto& c : cases) {
        // (A window manager takes a press on a window first and passes it on
        // in its own time, the click then racing the form's guard time: the
        // click is sent where none runs. Where none runs, the form has the
        // keyboard only once the program has seen it mapped.)
        if (c.how == Ending::Click && WindowManagerRuns()) continue;
        if (c.how == Ending::EnterTypedAhead && !WindowManagerRuns()) continue;
        SCOPED_TRACE(c.what);
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
        ModalDialog d;
        // A busy moment at the form's Hide (the window system has been asked
        // to take the window away, the program has yet to go on), while the
        // user moves the pointer off the program's windows and types on.
        StallAt stall(d.form->Widget(), QEvent::Hide, [](QObject*) { return true; }, [] {
            XMovePointer(1270, 1010);
            XTypeWhileTheProgramStalls(XStrokes().Text("xy"));
        });
        d.form->Widget()->winId();
        std::optional<LateFocusAsItGoes> late;
        if (c.lateFocus) late.emplace(d.form->Widget());
        bool ended = false;
        if (c.how == Ending::EnterTypedAhead) {
            // "3" and Enter typed as the form comes up, the program busy: the
            // window manager shows the form and gives it the keyboard after
            // them, before the program takes them.
            d.form->OnShow = [&] {
                XType(XStrokes().Text("3\r"));
                XCatchUp();
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!XHasFocus(*d.form) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ended = XHasFocus(*d.form);
            };
        } else {
            QTimer::singleShot(0, d.form->Widget(), [&] {
                if (!WaitUntil([&] { return d.form->Widget()->isActiveWindow() && XHasFocus(*d.form); })) return;
                // (The pointer goes where OK is now: a window manager may still
                // be placing the form.)
                const auto onOk = [&] {
                    const Point at = d.ok->ClientToScreen({20, 12});
                    XMovePointer(at.x, at.y);
                    return d.ok->Widget()->underMouse();
                };
                if (c.how == Ending::Click && !WaitUntil(onOk)) return;
                if (c.how == Ending::Click)
                    XClick();
                else
                    XPressKey(VK_RETURN);
                ended = true;
            });
        }
        // Should it not end, it is cancelled after a while.
        QTimer::singleShot(15000, d.form->Widget(), [&d] { d.cancel->Click(); });
        EXPECT_EQ(d.form->ShowModal(), mrOk);
        ASSERT_TRUE(ended) << "the form never had the keyboard";
        EXPECT_TRUE(stall.stalled);
        EXPECT_TRUE(!late || late->done);
        EXPECT_TRUE(WaitUntil([&] { return w.list->Text() == "xy"; })) << "list \"" << w.list->Text() << "\"";
    }
}

// The keys typed right behind the key that answers a message box reach the
// window beneath, also those typed while the program is still busy with the
// box as it goes (with the pointer off the program's windows, keys typed at
// no window would be lost); so too where that key was typed before the box
// had the keyboard, or where a window manager gives the box the focus once
// more as it goes.
TEST_F(RealXLoops, KeysTypedWhileTheProgramIsBusyEndingAMessageBoxReachTheWindowBeneath)
{
    const struct {
        const char* what;
        bool typedAhead;
        bool lateFocus;
    } cases[] = {{"Enter once the box has it", false, false},
                 {"Enter typed before the box had the keyboard", true, false},
                 {"Enter once the box has it, given the focus late as it goes", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorWindow w;
        ASSERT_TRUE(WaitUntil([&] { return w.Ready(); }));
        // A busy moment as the box goes: the window system has been asked to
        // take its window away.
        StallAt stall(
            qApp, QEvent::Hide,
            [](QObject* o) {
                return o->isWindowType() && qobject_cast<QMessageBox*>(WidgetOfWindow(static_cast<QWindow*>(o)));
            },
            [] {
                XMovePointer(1270, 1010);
                XTypeWhileTheProgramStalls(XStrokes().Text("xy"));
            });
        std::optional<LateFocusAsItGoes> late;
        OnceShown answer([&] { return !c.typedAhead && RunningDialog() != nullptr && RunningDialog()->isActiveWindow(); },
                         [&] {
                             if (c.lateFocus) late.emplace(RunningDialog());
                             XPressKey(VK_RETURN);
                         });
        XType(XStrokes().Key('F', ssAlt).Text(c.typedAhead ? "e\r" : "e"));
        ASSERT_TRUE(WaitUntil([&] { return !w.seen.empty() && stall.stalled; })) << Seen(w.seen);
        EXPECT_EQ(c.lateFocus, late && late->done);
        EXPECT_TRUE(WaitUntil([&] { return w.list->Text() == "xy"; })) << "list \"" << w.list->Text() << "\"";
    }
}

// ---- among other programs ----

namespace {

// Where the stand-in for another program stands: beside the main window.
constexpr int OtherLeft = 600;
constexpr int OtherTop = 100;

// The main window, shown as the program starts, has the keyboard at its
// list.
void ChooseTheList(EditorWindow& w)
{
    ASSERT_TRUE(WaitUntil([&] { return w.Ready(); })) << "the main window never had the keyboard";
}

} // namespace

// A click on another program while a pop-up is open reaches that program,
// which takes the keyboard; the pop-up hands on what it holds and closes,
// and the keys typed next are the other program's.
TEST_F(RealX, AClickOnAnotherProgramReachesItAndThePopupHandsOnWhatItHolds)
{
    XOtherProgram other(OtherLeft, OtherTop, 300, 200, "Another program");
    EditorWindow w;
    ChooseTheList(w);
    XTypeText("+zq");
    ASSERT_TRUE(WaitUntil([&] { return w.field != nullptr && w.PopupOpen() && w.field->Text() == "zq"; }));
    XMovePointer(other.CenterX(), other.CenterY());
    XClick();
    ASSERT_TRUE(WaitUntil([&] { return other.Presses() == 1 && other.HasFocus() && !w.PopupOpen(); }))
        << "presses " << other.Presses() << ", focus " << other.HasFocus() << ", pop-up " << w.PopupOpen();
    XTypeText("typed");
    ASSERT_TRUE(WaitUntil([&] { return other.Typed() == "typed"; })) << other.Typed();
    EXPECT_EQ(w.seen, (std::vector<std::string>{"<zq>"})) << Seen(w.seen);
    EXPECT_EQ(w.list->Text(), "");
    EXPECT_FALSE(w.PopupOpen());
}

// How many times a user drags a title bar again when the window manager let
// the drag go by.
constexpr int DragsAgain = 2;

// A press on the program's own window beside an open pop-up does what it
// does with no pop-up open, every time, with what the pop-up held handed on
// first: a button is clicked, a menu of the menu bar opens, and (where a
// window manager frames the window) a drag of the title bar moves the
// window.
TEST_F(RealX, APressBesideAPopupActsOnceWithWhatThePopupHeldHandedOn)
{
    constexpr int Tries = 3;
    const struct Case {
        const char* what;
        bool needsManager;
        std::function<void(EditorWindow&)> press;
        std::function<bool(EditorWindow&)> done;
        std::vector<std::string> seen;
    } cases[] = {
        {"the button", false,
         [](EditorWindow& w) {
             const Point at = w.button->ClientToScreen({40, 12});
             XMovePointer(at.x, at.y);
             XClick();
         },
         [](EditorWindow& w) { return w.seen.size() == 2 && w.button->Focused(); }, {"<ab>", "button"}},
        {"a menu of the menu bar", false,
         [](EditorWindow& w) {
             QMenuBar* bar = w.bar->Bar();
             const QPoint at = bar->mapToGlobal(bar->actionGeometry(bar->actions().front()).center());
             XMovePointer(at.x(), at.y());
             XClick();
         },
         [](EditorWindow&) {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             return menu != nullptr && menu->title() == "&File";
         },
         {"<ab>"}},
        {"the title bar, dragged", true,
         [](EditorWindow& w) {
             // Halfway between the frame's top and the client area's.
             const int x = w.main.Left() + 60;
             const int y = (w.main.Top() + w.main.Widget()->geometry().y()) / 2;
             XMovePointer(x, y);
             XMouseButton(mbLeft, true);
             // At a person's pace: the window manager follows the pointer
             // as it comes.
             for (int step = 1; step <= 4; ++step) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 XMovePointer(x + 10 * step, y + 5 * step);
             }
             std::this_thread::sleep_for(std::chrono::milliseconds(20));
             XMouseButton(mbLeft, false);
         },
         [](EditorWindow& w) { return w.main.Left() >= 130 && !w.PopupOpen(); }, {"<ab>"}},
    };
    for (const Case& c : cases) {
        if (c.needsManager && !WindowManagerRuns()) continue;
        for (int i = 0; i < Tries; ++i) {
            SCOPED_TRACE(std::string(c.what) + ", try " + std::to_string(i + 1));
            EditorWindow w;
            ChooseTheList(w);
            const int left = w.main.Left();
            XTypeText("+ab");
            ASSERT_TRUE(WaitUntil([&] { return w.field != nullptr && w.PopupOpen() && w.field->Text() == "ab"; }));
            c.press(w);
            // A window manager on a busy machine now and then lets a drag of a
            // title bar go by, with no pop-up open as well: where nothing at
            // all came of it, the user drags again. (A program that keeps the
            // manager from moving the window fails every drag.)
            for (int again = 0; c.needsManager && again < DragsAgain && !WaitUntil([&] { return c.done(w); }, 5000) &&
                                w.main.Left() == left && w.PopupOpen() && w.seen.empty();
                 ++again)
                c.press(w);
            ASSERT_TRUE(WaitUntil([&] { return c.done(w); })) << Seen(w.seen) << "pop-up " << w.PopupOpen() << "left " << w.main.Left();
            EXPECT_EQ(w.seen, c.seen) << Seen(w.seen);
            if (c.needsManager) {
                EXPECT_GT(w.main.Left(), left);
            }
            if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr) {
                XPressKey(VK_ESCAPE);
                ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
            }
        }
    }
}

// A drag of the title bar that begins as a pop-up opens, while the program
// is still busy showing it, moves the window as the window manager follows
// the pointer; the pop-up then hands on what it holds and closes, as the
// window it stands over moves. (The toolkit takes the keyboard for a pop-up
// as it shows it, and a window manager that cannot take it moves nothing.)
TEST_F(RealX, ATitleBarDraggedAsAPopupOpensMovesTheWindow)
{
    if (!WindowManagerRuns()) GTEST_SKIP() << "no title bar without a window manager";
    // (Where the window manager let the drag go by and nothing came of it, the
    // user opens the pop-up and drags again, as beside a pop-up that is open.)
    for (int attempt = 0; attempt <= DragsAgain; ++attempt) {
        SCOPED_TRACE("drag " + std::to_string(attempt + 1));
        EditorWindow w;
        ChooseTheList(w);
        const int left = w.main.Left();
        const int x = w.main.Left() + 60;
        const int y = (w.main.Top() + w.main.Widget()->geometry().y()) / 2;
        // The button goes down on the title bar as the pop-up shows ...
        StallAt press(qApp, QEvent::Show,
                      [](QObject* o) { return o->isWidgetType() && static_cast<QWidget*>(o)->windowType() == Qt::Popup; },
                      [&] {
                          XMovePointer(x, y);
                          XMouseButton(mbLeft, true);
                          XCatchUp();
                      });
        // ... and the pointer moves on, at a person's pace, while the program
        // moves the focus to the pop-up.
        StallAt drag(w.list->Widget(), QEvent::FocusOut, [](QObject*) { return true; }, [&] {
            XCatchUp();
            for (int step = 1; step <= 4; ++step) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                XMovePointer(x + 10 * step, y + 5 * step);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            XMouseButton(mbLeft, false);
            XCatchUp();
        });
        XTypeText("+ab");
        const auto moved = [&] { return drag.stalled && w.main.Left() > left && !w.PopupOpen(); };
        if (attempt < DragsAgain && !WaitUntil(moved, 5000) && drag.stalled && w.main.Left() == left && w.PopupOpen() &&
            w.seen.empty()) {
            XPressKey(VK_ESCAPE);
            ASSERT_TRUE(WaitUntil([&] { return !w.PopupOpen(); }));
            continue;
        }
        ASSERT_TRUE(WaitUntil(moved)) << Seen(w.seen) << "pop-up " << w.PopupOpen() << ", left " << w.main.Left()
                                      << ", pressed " << press.stalled << ", dragged " << drag.stalled;
        EXPECT_EQ(w.seen, (std::vector<std::string>{"<ab>"})) << Seen(w.seen);
        break;
    }
}

// A pop-up holds neither the keyboard nor the pointer of the window
// system, also once a menu over it has closed (the toolkit takes both again
// for the pop-up then): another client may grab either, and the pop-up
// still has the keys typed at the program.
TEST_F(RealX, APopupHoldsNoGrabNorAfterAMenuOverItCloses)
{
    EditorWindow w;
    ChooseTheList(w);
    XTypeText("+ab");
    ASSERT_TRUE(WaitUntil([&] { return w.field != nullptr && w.PopupOpen() && w.field->Text() == "ab"; }));
    EXPECT_TRUE(XKeyboardGrabbable());
    EXPECT_TRUE(XPointerGrabbable());

    // (Should the pop-up close meanwhile, it goes with its menu.)
    const QPointer<QWidget> popup = w.popup->Widget();
    auto* menu = new PopupMenu(w.popup); // goes with the pop-up
    menu->Items().Add("&Copy");
    const QPointer<QWidget> menuWindow = menu->Menu();
    const Point at = w.field->ClientToScreen({10, 10});
    menu->Popup(at.x, at.y);
    ASSERT_TRUE(WaitUntil([&] { return !menuWindow.isNull() && QApplication::activePopupWidget() == menuWindow; }));
    XPressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !popup.isNull() && QApplication::activePopupWidget() == popup; }));
    // (Given up once the program is back in its message loop.)
    EXPECT_TRUE(WaitUntil([] { return XKeyboardGrabbable() && XPointerGrabbable(); }));

    XTypeText("c\r");
    ASSERT_TRUE(WaitUntil([&] { return !w.seen.empty(); }));
    EXPECT_EQ(w.seen, (std::vector<std::string>{"<abc>"}));
}

// Pop-ups that open and close over the main window, and another client
// that takes the keyboard for a moment, leave the main window active all
// along: the focus changes of a grab are no activations.
TEST_F(RealX, TheWindowBeneathPopupsStaysActiveAllAlong)
{
    EditorWindow w;
    ChooseTheList(w);
    int deactivations = 0;
    w.main.OnDeactivate = [&] { ++deactivations; };
    XTypeText("+ab\r+cd\r+ef");
    ASSERT_TRUE(WaitUntil([&] { return w.seen.size() == 2 && w.field->Text() == "ef"; })) << Seen(w.seen);
    EXPECT_TRUE(XKeyboardGrabbable());
    XTypeText("\r");
    ASSERT_TRUE(WaitUntil([&] { return w.seen.size() == 3 && !w.PopupOpen(); }));
    ASSERT_TRUE(LetTimePass(600));
    EXPECT_EQ(deactivations, 0);
    EXPECT_TRUE(w.main.Widget()->isActiveWindow());
}

// A menu of the toolkit's over a pop-up (the only pop-ups of the program
// that stack: a pop-up editor's own row menu): a press outside both closes
// the menu alone, as a press outside a menu does, and the pop-up keeps what
// it holds; the next press closes the pop-up, which hands on what it holds,
// and goes on to where it was made.
TEST_F(RealX, APressOutsideAMenuOverAPopupClosesTheMenuAlone)
{
    EditorWindow w;
    ChooseTheList(w);
    XTypeText("+ab");
    ASSERT_TRUE(WaitUntil([&] { return w.field != nullptr && w.PopupOpen() && w.field->Text() == "ab"; }));
    // A press that closed the pop-up too would free it, its field and the
    // menu: the test stops there rather than use them.
    const QPointer<QWidget> popup = w.popup->Widget();
    auto* menu = new PopupMenu(w.popup); // goes with the pop-up
    menu->Items().Add("&Copy");
    const QPointer<QWidget> menuWindow = menu->Menu();
    const Point over = w.field->ClientToScreen({10, 10});
    menu->Popup(over.x, over.y);
    ASSERT_TRUE(WaitUntil([&] { return !menuWindow.isNull() && QApplication::activePopupWidget() == menuWindow; }));

    const Point at = w.button->ClientToScreen({40, 12});
    XMovePointer(at.x, at.y);
    XClick();
    ASSERT_TRUE(WaitUntil([&] {
        return popup.isNull() || !popup->isVisible() || QApplication::activePopupWidget() == popup;
    }));
    ASSERT_TRUE(!popup.isNull() && QApplication::activePopupWidget() == popup)
        << "the press closed the pop-up as well: " << Seen(w.seen);
    EXPECT_TRUE(w.seen.empty()) << Seen(w.seen);
    EXPECT_EQ(w.field->Text(), "ab");

    XClick();
    ASSERT_TRUE(WaitUntil([&] { return w.seen.size() == 2; })) << Seen(w.seen);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"<ab>", "button"}));
    EXPECT_FALSE(w.PopupOpen());
}

// While the user works in another program, the program activates none of
// its windows of its own accord: not the main window given the focus again
// (as at the end of a read from the radio), not a window it shows, not a
// message box that comes up. The keys typed meanwhile are the other
// program's.
TEST_F(RealXLoops, NothingIsTakenFromTheProgramTheUserWentTo)
{
    XOtherProgram other(OtherLeft, OtherTop, 300, 200, "Another program");
    EditorWindow w;
    ChooseTheList(w);
    w.main.SetEnabled(false);
    other.Activate();
    ASSERT_TRUE(WaitUntil([&] { return other.HasFocus() && QApplication::activeWindow() == nullptr; }));

    w.main.SetEnabled(true);
    w.main.SetFocus();
    Form shown(&w.main);
    shown.SetBounds(150, 400, 200, 100);
    shown.Show();
    // A message box comes up, and waits; the other program keeps the
    // keyboard meanwhile.
    bool keptWhileAsked = false;
    bool asked = false;
    QTimer::singleShot(700, [&] {
        asked = RunningDialog() != nullptr;
        keptWhileAsked = other.HasFocus() && QApplication::activeWindow() == nullptr;
        if (QDialog* box = RunningDialog()) box->reject();
    });
    MessageBox("The radio is written.", "Editors", MB_OK | MB_ICONINFORMATION, &w.main);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(keptWhileAsked);
    ASSERT_TRUE(LetTimePass(300));
    EXPECT_TRUE(other.HasFocus());
    EXPECT_EQ(QApplication::activeWindow(), nullptr);
    XTypeText("k");
    ASSERT_TRUE(WaitUntil([&] { return other.Typed() == "k"; })) << other.Typed();
    EXPECT_EQ(w.list->Text(), "");
}

// A modal form ended with Esc hands the keyboard back to the window beneath;
// once the user has gone to another program a moment later, the program's
// second try at it (should the first not have come through) takes nothing
// from that program.
TEST_F(RealXLoops, TheActivationOfTheWindowBeneathTakesNothingFromAProgramChosenRightAfter)
{
    XOtherProgram other(OtherLeft, OtherTop, 300, 200, "Another program");
    for (const int delayMs : {0, 30, 100}) {
        SCOPED_TRACE("the other program chosen " + std::to_string(delayMs) + " ms after the Esc");
        EditorWindow w;
        ChooseTheList(w);
        ModalDialog d;
        QTimer::singleShot(0, d.form->Widget(), [&] {
            if (!WaitUntil([&] { return d.form->Widget()->isActiveWindow() && XHasFocus(*d.form); })) {
                d.cancel->Click();
                return;
            }
            XPressKey(VK_ESCAPE);
        });
        QTimer::singleShot(15000, d.form->Widget(), [&] { d.cancel->Click(); });
        EXPECT_EQ(d.form->ShowModal(), mrCancel);
        // The form has ended, and the window beneath has been asked to take
        // the keyboard: the user chooses the other program then.
        QTimer::singleShot(delayMs, [&] { other.Activate(); });
        ASSERT_TRUE(WaitUntil([&] { return other.HasFocus(); }));
        ASSERT_TRUE(LetTimePass(700));
        EXPECT_TRUE(other.HasFocus());
        const std::string before = other.Typed();
        XTypeText("k");
        ASSERT_TRUE(WaitUntil([&] { return other.Typed() == before + "k"; })) << other.Typed();
        EXPECT_EQ(w.list->Text(), "");
    }
}

// The keys typed behind a command key reach what the command brings up, in
// the order they were typed, however fast they come, also those that arrive
// before it is active: a file name typed right behind the menu keys of Save
// As or Open, the answer to a question, Enter in a message box (also one
// that comes up a moment later, over a window that takes no keys or a
// disabled one), in the print dialog and in a dialog of the program's own. The keys that follow
// the one that closes it reach the window beneath; those that follow the
// one that brings up the next window (the question whether to replace a
// file) reach that window.
TEST_F(RealXLoops, KeysTypedBehindACommandKeyReachWhatItBringsUp)
{
    const struct {
        const char* what;
        XStrokes strokes;
        std::string seen;
        std::string typedAfter; // what reaches the main window's list
        std::string inFolder = {}; // typed behind the strokes after the folder's path
        std::string answer = {}; // typed once a question is on the screen
    } cases[] = {
        {"Save As", XStrokes().Key('F', ssAlt).Text("ak7m\rxy"), "saved k7m.icf", "xy"},
        // (The answer typed once the question is on the screen.)
        {"Save As over a file, the question", XStrokes().Key('F', ssAlt).Text("a\r"), "saved doc.icf", "z", {}, "yz"},
        {"Open", XStrokes().Key('F', ssAlt).Text("ok7m.icf\r"), "opened k7m.icf", ""},
        // (The name field offers the completions of the path meanwhile.)
        {"Open, the whole path", XStrokes().Key('F', ssAlt).Text("o"), "opened k7m.icf", "", "/k7m.icf\r"},
        {"a message box", XStrokes().Key('F', ssAlt).Text("e\rq"), "ok", "q"},
        {"the print dialog", XStrokes().Key('P', ssCtrl).Text("\r"), "print", ""},
        {"a dialog of the program's", XStrokes().Key('F', ssAlt).Text("t12\r3"), "port 12", "3"},
        {"a message box over a window that takes no keys", XStrokes().Key('F', ssAlt).Text("d\rxy"), "read failed", "xy"},
        {"a message box over a disabled window", XStrokes().Key('F', ssAlt).Text("i\rxy"), "read failed", "xy"},
    };
    constexpr Pace AtFortyMs{"typist at 40 ms a key", true, 40};
    for (const auto& c : cases) {
        for (const Pace& pace : {Paces[0], Paces[1], Paces[4], AtFortyMs}) {
            SCOPED_TRACE(std::string(c.what) + ", " + pace.name);
            EditorWindow w;
            w.documentName = "doc.icf";
            for (const char* name : {"doc.icf", "k7m.icf"})
                if (std::string(c.what) != "Save As") qmtest::WriteFile((w.folder.Path() / name).string(), "");
            ChooseTheList(w);
            NoAnswerGuard guard(w.seen);
            XStrokes strokes = c.strokes;
            if (!c.inFolder.empty()) strokes.Text(w.folder.Path().string() + c.inFolder);
            AnswerWhenAsked answer(c.answer);
            XTypist typist;
            realx::Send(typist, strokes, pace);
            ASSERT_TRUE(WaitUntil([&] {
                return typist.Done() && !w.seen.empty() && w.list->Text().size() >= c.typedAfter.size() &&
                       RunningModalWindow() == nullptr;
            })) << "seen " << Seen(w.seen) << "list \"" << w.list->Text() << "\"";
            typist.Join();
            EXPECT_EQ(w.seen, (std::vector<std::string>{c.seen})) << Seen(w.seen);
            EXPECT_EQ(w.list->Text(), c.typedAfter);
        }
    }
}

// A box the toolkit brings up over a dialog of its own (Open's, for a name
// that is not there): the key that ends it hands the keys typed behind it
// to that dialog (the name typed again), and those behind the key that ends
// the dialog to the main window, whether typed once the box is on the
// screen, at once or one by one, or all of them ahead of the command.
TEST_F(RealXLoops, TheKeysBehindTheKeyThatEndsTheToolkitsBoxReachTheDialogBeneath)
{
    const auto withKeysBehind = [](XStrokes strokes) { return strokes.Text("\r").Key(VK_BACK).Text("k7m.icf\rq"); };
    const XStrokes command = XStrokes().Key('F', ssAlt).Text("ox\r");
    const struct {
        const char* what;
        bool ahead;
        int msPerKey;
    } cases[] = {
        {"once the box is on the screen, at once", false, 0},
        {"once the box is on the screen, at 20 ms a key", false, 20},
        {"all ahead of the command", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorWindow w;
        qmtest::WriteFile((w.folder.Path() / "k7m.icf").string(), "");
        ChooseTheList(w);
        NoAnswerGuard guard(w.seen);
        OnceShown boxUp(
            [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return !c.ahead && box != nullptr && box->isActiveWindow() && box->windowHandle()->isExposed();
            },
            [&] { XType(withKeysBehind(XStrokes()), c.msPerKey); });
        XType(c.ahead ? withKeysBehind(command) : command);
        ASSERT_TRUE(WaitUntil([&] { return !w.seen.empty() && RunningModalWindow() == nullptr && !w.list->Text().empty(); }))
            << Seen(w.seen) << "list \"" << w.list->Text() << "\"";
        EXPECT_EQ(w.seen, (std::vector<std::string>{"opened k7m.icf"})) << Seen(w.seen);
        EXPECT_EQ(w.list->Text(), "q");
    }
}

// A question takes only the keys typed once it is on the screen. The
// program stops for a second as the command's window goes (its menu, or
// Save As before the question whether to replace the file), as a busy
// machine stops it; a key typed meanwhile, right behind the command, which
// would answer the question, answers nothing and reaches no other window;
// the answer typed once the question is on the screen is taken.
TEST_F(RealXLoops, AQuestionTakesOnlyTheKeysTypedOnceItIsOnTheScreen)
{
    const struct {
        const char* what;
        bool saveAs;
        XStrokes strokes;
        std::string answer;
        std::string seen;
    } cases[] = {
        {"a question", false, XStrokes().Key('F', ssAlt).Text("ky"), "n", "no"},
        {"whether to replace a file", true, XStrokes().Key('F', ssAlt).Text("a\rn"), "y", "saved doc.icf"},
    };
    for (const auto& c : cases) {
        for (const int msPerKey : {0, 100, 300}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(msPerKey) + " ms a key");
            EditorWindow w;
            w.documentName = "doc.icf";
            qmtest::WriteFile((w.folder.Path() / "doc.icf").string(), "");
            ChooseTheList(w);
            std::unique_ptr<QObject> stall;
            if (c.saveAs)
                stall = std::make_unique<StallAsItGoes<QFileDialog>>();
            else
                stall = std::make_unique<StallAsItGoes<QMenu>>();
            NoAnswerGuard guard(w.seen);
            AnswerWhenAsked answer(c.answer);
            XTypist typist;
            if (msPerKey == 0)
                XType(c.strokes);
            else
                typist.Type(c.strokes, msPerKey);
            ASSERT_TRUE(WaitUntil([&] { return typist.Done() && !w.seen.empty() && RunningModalWindow() == nullptr; }))
                << Seen(w.seen);
            typist.Join();
            EXPECT_EQ(w.seen, (std::vector<std::string>{c.seen})) << Seen(w.seen);
            EXPECT_EQ(w.list->Text(), "");
        }
    }
}

// A question is on the screen once the window system shows it and the
// program has drawn it, not once the program asks for it: a key typed while
// the window manager has yet to frame and show the box (held, as a loaded
// machine holds it), or while the program is busy as it draws the box that
// the window system shows, answers nothing, and reaches no other window;
// the answer typed once the box is on the screen is taken.
TEST_F(RealXLoops, AKeyTypedBeforeTheQuestionIsOnTheScreenAnswersNothing)
{
    for (const bool holdManager : {true, false}) {
        if (holdManager && !WindowManagerRuns()) continue;
        SCOPED_TRACE(holdManager ? "the window manager held" : "the program busy as it draws the box");
        EditorWindow w;
        ChooseTheList(w);
        NoAnswerGuard guard(w.seen);
        std::unique_ptr<XHeldWindowManager> manager;
        std::unique_ptr<OnceShown> asked;
        std::unique_ptr<StallAt> drawing;
        if (holdManager) {
            // Once the program has asked for the box, "n" is typed; the
            // manager then frames and shows the box.
            manager = std::make_unique<XHeldWindowManager>();
            asked = std::make_unique<OnceShown>([] { return qobject_cast<QMessageBox*>(RunningDialog()) != nullptr; },
                                                [&] {
                                                    XTypeText("n");
                                                    XCatchUp();
                                                    manager->Release();
                                                });
        } else {
            drawing = std::make_unique<StallAt>(
                qApp, QEvent::Expose,
                [](QObject* o) {
                    return o->isWindowType() && qobject_cast<QMessageBox*>(WidgetOfWindow(static_cast<QWindow*>(o)));
                },
                [] { XTypeWhileTheProgramStalls(XStrokes().Text("n")); });
        }
        AnswerWhenAsked answer("y");
        XType(XStrokes().Key('F', ssAlt).Text("k"));
        ASSERT_TRUE(WaitUntil([&] { return !w.seen.empty() && RunningModalWindow() == nullptr; })) << Seen(w.seen);
        EXPECT_EQ(w.seen, (std::vector<std::string>{"yes"})) << Seen(w.seen);
        EXPECT_EQ(w.list->Text(), "");
        EXPECT_TRUE(holdManager || drawing->stalled);
    }
}

// A dialog that comes up while the user works in another program (the
// program was slow to bring it up, and the user went elsewhere meanwhile)
// takes the keys once the user comes back to it with a click: those typed
// for it before the user went, and those typed then. None reaches the main
// window beneath it. However long the user stays away, the program takes
// nothing from the other program meanwhile: the dialog waits for the user.
TEST_F(RealXLoops, ADialogThatCameUpWhileTheUserWasElsewhereTakesTheKeysWhenTheUserComesBack)
{
    XOtherProgram other(OtherLeft, OtherTop + 300, 300, 200, "Another program");
    // (Longer than the program waits for a window it brought up to become
    // active before it asks for that again, twice.)
    for (const int awayMs : {0, 7000}) {
        SCOPED_TRACE("back after " + std::to_string(awayMs) + " ms");
        EditorWindow w;
        ChooseTheList(w);
        Form* dialog = nullptr;
        bool cameUpElsewhere = false;
        bool stayedElsewhere = false;
        // Once the dialog is on the screen, the user stays away a while, then
        // clicks it and types on.
        OnceShown back([&] {
                           dialog = Form::RunningModal();
                           return dialog != nullptr && dialog->Visible() && dialog->Widget()->windowHandle()->isExposed();
                       },
                       [&] {
                           cameUpElsewhere = other.HasFocus() && !dialog->Widget()->isActiveWindow();
                           LetTimePass(awayMs);
                           stayedElsewhere = awayMs == 0 || (other.HasFocus() && QApplication::activeWindow() == nullptr);
                           // A click beside its field (one into the field would set the text
                           // cursor amid what came before); under a window manager the press
                           // reaches the program once the manager has activated the window.
                           const Point at = dialog->ClientToScreen({200, 20});
                           XMovePointer(at.x, at.y);
                           XClick();
                           if (!WaitUntil([&] { return dialog->Widget()->isActiveWindow() && XHasFocus(*dialog); })) return;
                           XTypeText("9\r");
                       });
        NoAnswerGuard guard(w.seen, 15000 + awayMs);
        // The command and the first keys for its dialog, then the user goes to
        // the other program, all while the program is busy (it takes none of
        // it until the other program has the keyboard).
        XType(XStrokes().Key('F', ssAlt).Text("t12"));
        XMovePointer(other.CenterX(), other.CenterY());
        XClick();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!other.HasFocus() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(other.HasFocus());
        ASSERT_TRUE(WaitUntil([&] { return !w.seen.empty(); }, 20000 + awayMs));
        EXPECT_TRUE(cameUpElsewhere);
        EXPECT_TRUE(stayedElsewhere);
        EXPECT_EQ(w.seen, (std::vector<std::string>{"port 129"})) << Seen(w.seen);
        EXPECT_EQ(w.list->Text(), "");
        EXPECT_EQ(other.Typed(), "");
    }
}
