// The keys typed ahead of the window they are meant for: what they wait for
// (a command's window or end, a window that came up, the next window over a
// window that takes none), where they go when that comes, and when they go
// nowhere: typed ahead of a question, or held for a window that went.
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/UiDrivers.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

const char* NameOf(KeysWait state)
{
    switch (state) {
    case KeysWait::Free: return "free";
    case KeysWait::ForCommand: return "for the command";
    case KeysWait::ForWindow: return "for the window";
    case KeysWait::ForNextWindow: return "for the next window";
    }
    return "?";
}

// A window with an edit that has the keys, and a command on F2 that does
// what the case gives it; what happens is noted in order, the state of the
// held keys among it ("[for the command]").
struct World {
    Form main;
    MainMenu* bar = new MainMenu(main);
    Edit* edit = new Edit(main);
    std::vector<std::string> seen;
    std::function<void(World&)> command;
    // A dialog with an edit, OK (default) and Cancel; its result is noted.
    Form* dialog = nullptr;
    Edit* field = nullptr;
    // Should the keys not end a dialog, it is cancelled after a while.
    QTimer guard;

    World()
    {
        bar->Items().Add("&File")->Add("&Go", [this](MenuItem&) { command(*this); })->SetShortCut(TextToShortCut("F2"));
        main.SetBounds(100, 100, 300, 200);
        edit->SetBounds(8, 8, 200, 24);
        main.Show();
        edit->SetFocus();
        ActivateFromOutside(main);
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] {
            seen.push_back("(no answer)");
            if (QDialog* box = RunningDialog()) box->reject();
            if (Form* modal = Form::RunningModal()) modal->SetModalResult(mrCancel);
        });
        guard.start(10000);
    }
    ~World() { delete dialog; }
    void Note() { seen.push_back(std::string("[") + NameOf(HeldKeysState()) + "]"); }
    // A window with an edit (none without keys): modal, or shown and left.
    Form& MakeDialog(bool withEdit)
    {
        dialog = new Form();
        dialog->SetBorderStyle(bsDialog);
        dialog->SetBounds(450, 120, 200, 90);
        dialog->OnShow = [this] { Note(); };
        if (withEdit) {
            field = new Edit(*dialog);
            field->SetBounds(8, 8, 80, 24);
            auto* ok = new Button(*dialog);
            ok->SetDefault(true);
            ok->SetModalResult(mrOk);
            ok->SetBounds(8, 50, 60, 24);
        }
        return *dialog;
    }
    void AskPort()
    {
        const int result = MakeDialog(true).ShowModal();
        seen.push_back(result == mrOk ? "port " + field->Text() : "no port");
    }
    void Ask()
    {
        const int answer = MessageBox("Save the changes?", "World", MB_YESNO | MB_ICONQUESTION, &main);
        seen.push_back(answer == IDYES ? "yes" : "no");
    }
    // The user goes to another program.
    static void UserLeaves() { QApplication::setActiveWindow(nullptr); }
};

using Seen = std::vector<std::string>;

} // namespace

// Keys typed behind a command wait for what it brings up, and reach it once
// it is active, or, should it bring up nothing, the window they were typed
// at; a window that comes up for them and goes before it is active takes
// them along.
TEST(HeldKeys, KeysTypedBehindACommandWaitForWhatItBringsUp)
{
    const struct {
        const char* what;
        std::function<void(World&)> command;
        const char* keys;
        Seen seen;
        const char* edit; // what reaches the main window's edit
    } cases[] = {
        {"nothing comes up", [](World& w) { w.Note(); }, "ab", {"[for the command]"}, "ab"},
        {"a dialog", [](World& w) { w.Note(), w.AskPort(); }, "12\rx",
         {"[for the command]", "[for the window]", "port 12"}, "x"},
        {"a window that goes before it is active",
         [](World& w) {
             Form& window = w.MakeDialog(true);
             window.Show();
             window.SetVisible(false);
             w.Note();
         },
         "ab", {"[for the window]", "[for the command]"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        w.command = c.command;
        QueueKey(w.main, VK_F1 + 1);
        QueueText(w.main, c.keys);
        ASSERT_TRUE(WaitFor([&] { return w.seen.size() >= c.seen.size() && HeldKeysState() == KeysWait::Free; }));
        WaitForPosted();
        EXPECT_EQ(w.seen, c.seen);
        EXPECT_EQ(w.edit->Text(), c.edit);
    }
}

// A question takes only the keys typed once it is on the screen: those
// typed ahead of it are dropped and act nowhere else; a box with OK alone
// takes them.
TEST(HeldKeys, AQuestionDropsTheKeysTypedAheadOfIt)
{
    World w;
    w.command = [](World& w) {
        // Once the question is up, and what was typed ahead has been taken,
        // the user answers.
        QTimer::singleShot(0, [&w] {
            if (!WaitFor([] { return RunningDialog() != nullptr && RunningDialog()->isActiveWindow(); })) return;
            WaitForPosted();
            w.Note();
            QueueText(w.main, "nq");
        });
        w.Ask();
    };
    QueueKey(w.main, VK_F1 + 1);
    QueueText(w.main, "yz");
    ASSERT_TRUE(WaitFor([&] { return w.seen.size() >= 2 && w.edit->Text() == "q"; })) << w.edit->Text();
    EXPECT_EQ(w.seen, (Seen{"[free]", "no"}));

    World ok;
    ok.command = [](World& w) {
        MessageBox("The port cannot be opened.", "World", MB_OK | MB_ICONERROR, &w.main);
        w.seen.push_back("ok");
    };
    QueueKey(ok.main, VK_F1 + 1);
    QueueText(ok.main, "\rq");
    ASSERT_TRUE(WaitFor([&] { return !ok.seen.empty() && ok.edit->Text() == "q"; })) << ok.edit->Text();
    EXPECT_EQ(ok.seen, (Seen{"ok"}));
}

// A window that comes up while the user works in another program waits for
// the user with the keys typed ahead of it: they reach it once it is
// active, and it takes the keys typed then at once; should the user choose
// another window of the program instead, that one takes the keys from then
// on, and those held for a window without a control for keys go nowhere.
TEST(HeldKeys, AWindowThatCameUpWhileTheUserWasElsewhereTakesTheKeysWhenChosen)
{
    {
        SCOPED_TRACE("a modal dialog, chosen by the user");
        World w;
        w.command = [](World& w) {
            World::UserLeaves();
            QTimer::singleShot(0, [&w] {
                EXPECT_FALSE(w.dialog->Widget()->isActiveWindow());
                w.Note();
                ActivateFromOutside(*w.dialog);
                QueueText(*w.dialog, "9\r");
            });
            w.AskPort();
        };
        QueueKey(w.main, VK_F1 + 1);
        QueueText(w.main, "12");
        ASSERT_TRUE(WaitFor([&] { return w.seen.size() >= 3; }));
        EXPECT_EQ(w.seen, (Seen{"[for the window]", "[for the window]", "port 129"}));
        EXPECT_EQ(w.edit->Text(), "");
    }
    {
        SCOPED_TRACE("a box of the toolkit's, activated by the user");
        World w;
        w.command = [](World& w) {
            World::UserLeaves();
            QTimer::singleShot(0, [&w] {
                w.Note();
                RunningDialog()->activateWindow();
            });
            MessageBox("The port cannot be opened.", "World", MB_OK | MB_ICONERROR, &w.main);
            w.seen.push_back("ok");
        };
        QueueKey(w.main, VK_F1 + 1);
        QueueText(w.main, "\rq");
        ASSERT_TRUE(WaitFor([&] { return w.seen.size() >= 2 && w.edit->Text() == "q"; })) << w.edit->Text();
        EXPECT_EQ(w.seen, (Seen{"[for the window]", "ok"}));
    }
    {
        SCOPED_TRACE("a window left to itself");
        World w;
        w.command = [](World& w) {
            World::UserLeaves();
            w.MakeDialog(true).Show();
            EXPECT_FALSE(w.dialog->Widget()->isActiveWindow());
            w.Note();
        };
        QueueKey(w.main, VK_F1 + 1);
        QueueText(w.main, "ab");
        ASSERT_TRUE(WaitFor([&] { return w.field != nullptr && w.field->Text() == "ab"; }));
        EXPECT_TRUE(w.dialog->Widget()->isActiveWindow());
        EXPECT_EQ(w.edit->Text(), "");
    }
    {
        SCOPED_TRACE("a window without a control for keys, another chosen");
        World w;
        w.command = [](World& w) { w.MakeDialog(false).Show(); };
        QueueKey(w.main, VK_F1 + 1);
        QueueText(w.main, "ab");
        ASSERT_TRUE(WaitFor([&] { return w.dialog != nullptr && w.dialog->Widget()->isActiveWindow(); }));
        WaitForPosted();
        EXPECT_EQ(HeldKeysState(), KeysWait::ForWindow);
        ActivateFromOutside(w.main);
        EXPECT_EQ(HeldKeysState(), KeysWait::Free);
        QueueText(w.main, "cd");
        ASSERT_TRUE(WaitFor([&] { return !w.edit->Text().empty(); }));
        WaitForPosted();
        EXPECT_EQ(w.edit->Text(), "cd");
    }
}

// Keys typed at a window that takes none now (disabled while the program is
// busy) wait for the next window to come up: a box with OK takes them, and
// those typed behind the key that answered it reach the window once it takes
// keys again; with none come up, they go with the busy spell.
TEST(HeldKeys, KeysTypedAtABusyWindowWaitForTheNextWindow)
{
    for (const bool boxComes : {true, false}) {
        SCOPED_TRACE(boxComes ? "a box comes up" : "nothing comes up");
        World w;
        w.main.SetEnabled(false);
        QueueText(w.main, "\rq");
        WaitForPosted();
        EXPECT_EQ(HeldKeysState(), KeysWait::ForNextWindow);
        if (boxComes) {
            MessageBox("No answer from the radio.", "World", MB_OK | MB_ICONERROR, &w.main);
            w.seen.push_back("ok");
        }
        w.main.SetEnabled(true);
        WaitForPosted();
        WaitForPosted();
        EXPECT_EQ(HeldKeysState(), KeysWait::Free);
        EXPECT_EQ(w.seen, boxComes ? Seen{"ok"} : Seen{});
        EXPECT_EQ(w.edit->Text(), boxComes ? "q" : "");
    }
}

// A form whose keys wait (a device it waits on may ask for a password) has
// every key but Esc wait for the next window; Esc reaches the form at once.
TEST(HeldKeys, AFormWhoseKeysWaitHandsThemToTheNextWindow)
{
    World w;
    std::vector<std::string> escapes;
    w.main.OnKeyDown = [&](int& key, ShiftState) {
        if (key == VK_ESCAPE) escapes.push_back("esc");
    };
    w.main.SetKeyPreview(true);
    w.main.SetKeysWaitForNextWindow(true);
    QueueText(w.main, "12");
    QueueKey(w.main, VK_ESCAPE);
    QueueText(w.main, "\r");
    WaitForPosted();
    EXPECT_EQ(escapes, (Seen{"esc"}));
    EXPECT_EQ(w.edit->Text(), "");
    EXPECT_EQ(HeldKeysState(), KeysWait::ForNextWindow);
    w.AskPort();
    w.main.SetKeysWaitForNextWindow(false);
    EXPECT_EQ(w.seen, (Seen{"[for the window]", "port 12"}));

    // Cleared with no window come up: the keys go nowhere.
    w.main.SetKeysWaitForNextWindow(true);
    QueueText(w.main, "34");
    WaitForPosted();
    EXPECT_EQ(HeldKeysState(), KeysWait::ForNextWindow);
    w.main.SetKeysWaitForNextWindow(false);
    WaitForPosted();
    EXPECT_EQ(w.edit->Text(), "");
    EXPECT_EQ(HeldKeysState(), KeysWait::Free);
}
