// Message boxes: scripted answers, the record and loud failures; real boxes
// offscreen: keys, width, owner, the windows they make, and withdrawal.
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WindowHints.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiDrivers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace plat;

TEST(UiMessageBox, ScriptedAnswersAndTheRecordOfEveryBox)
{
    ScopedDialogScript script;
    script.Answer(IDYES);
    script.Answer(IDCANCEL);
    script.Answer(IDOK);
    EXPECT_EQ(MessageBox("Save changes to a.icf?", "QM7148H", MB_YESNOCANCEL | MB_ICONWARNING), IDYES);
    EXPECT_EQ(MessageBox("Clear all?", "QM7148H", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(MessageBox("No answer from transceiver", "COM Port", MB_OK | MB_ICONERROR), IDOK);

    const auto& boxes = script.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "Save changes to a.icf?");
    EXPECT_EQ(boxes[0].caption, "QM7148H");
    EXPECT_EQ(boxes[0].Buttons(), MB_YESNOCANCEL);
    EXPECT_EQ(boxes[0].Icon(), MB_ICONWARNING);
    EXPECT_EQ(boxes[0].answer, IDYES);
    EXPECT_EQ(boxes[1].Icon(), MB_ICONQUESTION);
    EXPECT_EQ(boxes[2].caption, "COM Port");
    EXPECT_EQ(boxes[2].Buttons(), MB_OK);
    EXPECT_EQ(boxes[2].Icon(), MB_ICONERROR);
    EXPECT_EQ(script.UnusedAnswers(), 0u);
}

TEST(UiMessageBox, BoxesWithoutAFittingAnswerFailLoudly)
{
    ScopedDialogScript script;
    EXPECT_THROW(MessageBox("Unexpected", "QM7150Q", MB_OK), UnscriptedDialog);
    ASSERT_EQ(script.Boxes().size(), 1u); // recorded all the same
    EXPECT_EQ(script.Boxes()[0].text, "Unexpected");

    const std::pair<unsigned, int> wrong[] = {
        {MB_OK, IDCANCEL}, {MB_OKCANCEL, IDYES}, {MB_YESNO, IDCANCEL}, {MB_YESNOCANCEL, IDOK}};
    for (auto [buttons, answer] : wrong) {
        script.Answer(answer);
        EXPECT_THROW(MessageBox("text", "caption", buttons), UnscriptedDialog) << buttons << " " << answer;
    }

    // A nested script answers while it lives; the outer one takes over again.
    script.Answer(IDNO);
    {
        ScopedDialogScript inner;
        inner.Answer(IDYES);
        EXPECT_EQ(MessageBox("inner", "c", MB_YESNO), IDYES);
    }
    EXPECT_EQ(MessageBox("outer", "c", MB_YESNO), IDNO);
}

TEST(UiMessageBox, UnsupportedStylesAreProgrammingFaults)
{
    ScopedDialogScript script;
    for (unsigned flags : {0x02u, 0x05u, 0x50u, 0x200u})
        EXPECT_NE(qmtest::FatalMessage([&] { MessageBox("x", "y", flags); }).find("Unsupported message box style"),
                  std::string::npos)
            << flags;
    EXPECT_TRUE(script.Boxes().empty());
}

namespace {
// The window system's time once the box is on the screen, where it keeps
// one (a question takes only the keys stamped after that), else the time
// given.
unsigned long TimeNow(QWidget* window, unsigned long otherwise)
{
    WaitFor([] { return MessageBoxTakesKeys(); }, 5000);
    auto now = std::make_shared<std::optional<std::uint32_t>>();
    if (!MarkServerTime(window, [now](std::uint32_t time) { *now = time; })) return otherwise;
    WaitFor([&] { return now->has_value(); }, 5000);
    return now->value_or(otherwise);
}
} // namespace

// Enter answers with the default button: the first, or the second where the
// box asks for it.
TEST(UiMessageBox, EnterAnswersWithTheDefaultButton)
{
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {{MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
                 {MB_OKCANCEL, IDOK},
                 {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL}};
    unsigned long time = 1000;
    for (const auto& c : cases) {
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> box = RunningDialog();
            ASSERT_NE(box, nullptr);
            time = TimeNow(box, time);
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                if (box.isNull() || !box->isVisible()) break;
                QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box.data();
                QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, "\r");
                event.setTimestamp(time += 80);
                QCoreApplication::sendEvent(target, &event);
            }
            // Never leave the test waiting on a box.
            if (!box.isNull() && box->isVisible()) box->close();
        });
        EXPECT_EQ(MessageBox("Stop it?", "c", c.flags | MB_ICONWARNING), c.answer) << c.flags;
    }
}

// A key held since it went down on another window (it closed a dialog there)
// repeats on a message box that comes up meanwhile, flagged as a repeat or
// not, and goes up there: the box stays until a key stroke of its own.
TEST(UiMessageBox, AKeyHeldFromAnotherWindowDoesNotAnswerTheBox)
{
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        bool openBeforeOwnStroke = false;
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> box = RunningDialog();
            ASSERT_NE(box, nullptr);
            auto send = [&](QEvent::Type type, int code, bool repeat, unsigned long time) {
                if (box.isNull() || !box->isVisible()) return;
                QWidget* target = box->focusWidget() != nullptr ? box->focusWidget() : box.data();
                QKeyEvent event(type, code, Qt::NoModifier, code == Qt::Key_Return ? "\r" : "\x1b", repeat);
                event.setTimestamp(time);
                QCoreApplication::sendEvent(target, &event);
            };
            for (unsigned long time = 500; time < 800; time += 40) {
                const bool flagged = time % 80 == 0; // every other pair goes unflagged
                send(QEvent::KeyRelease, key, flagged, time);
                send(QEvent::KeyPress, key, flagged, time);
            }
            send(QEvent::KeyRelease, key, false, 900);
            openBeforeOwnStroke = !box.isNull() && box->isVisible();
            send(QEvent::KeyPress, Qt::Key_Return, false, 1000);
            send(QEvent::KeyRelease, Qt::Key_Return, false, 1080);
            // Never leave the test waiting on a box.
            if (!box.isNull() && box->isVisible()) box->close();
        });
        EXPECT_EQ(MessageBox("No answer from transceiver", "COM Port", MB_OK | MB_ICONERROR), IDOK);
        EXPECT_TRUE(openBeforeOwnStroke) << key;
    }
}

// A box with a short text is wide enough for its caption beside the icon
// and the close button that the window manager puts into the title bar:
// else the caption is cut.
TEST(UiMessageBox, ABoxIsAsWideAsItsCaption)
{
    const std::string caption = "QM7148H Radio Programming: the caption of a box whose text is much shorter than it";
    int width = 0;
    int captionWidth = 0;
    int buttonWidth = 0;
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> box = RunningDialog();
        ASSERT_NE(box, nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        captionWidth = QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption));
        // The icon and the close button are squares as high as the title bar.
        buttonWidth = box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        width = box->width();
        box->close();
    });
    EXPECT_EQ(MessageBox("Done.", caption, MB_OK | MB_ICONINFORMATION), IDOK);
    EXPECT_GT(captionWidth, 0);
    EXPECT_GT(buttonWidth, 0);
    EXPECT_GE(width, captionWidth + 2 * buttonWidth);
}

// A box that no window asks for (a report at the end of a long task, while
// the user works in another program) belongs to the program's main window:
// the window manager keeps it above that window and minimises it with it.
TEST(UiMessageBox, ABoxWithoutAnOwnerBelongsToTheMainWindow)
{
    int argc = 1;
    char name[] = "uitest";
    char* argv[] = {name, nullptr};
    Application app(argc, argv);
    Form main;
    main.SetCaption("main");
    QWindow* owner = nullptr;
    bool answered = false;
    QTimer::singleShot(0, [&] {
        {
            // Another window has the keyboard, and goes: no window of the
            // program is active.
            QWidget other;
            other.show();
            other.activateWindow();
            WaitFor([&] { return other.isActiveWindow(); });
        }
        WaitForPosted();
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> box = RunningDialog();
            ASSERT_NE(box, nullptr);
            owner = box->windowHandle()->transientParent();
            box->close();
        });
        answered = MessageBox("Done.", "QM7148H", MB_OK | MB_ICONINFORMATION) == IDOK;
        main.Close();
    });
    EXPECT_EQ(app.Run(main), 0);
    EXPECT_TRUE(answered);
    EXPECT_EQ(owner, main.Widget()->windowHandle());
}

// A box gets a window of its own from the window system, and only the box:
// the menu bar and client area of the form it comes up over stay parts of
// the form's window (each a window of its own would stay mapped, without a
// frame, for as long as the form lives).
TEST(UiMessageBox, ABoxMakesNoWindowsOfTheChildrenOfTheFormBeneath)
{
    int argc = 1;
    char name[] = "uitest";
    char* argv[] = {name, nullptr};
    Application app(argc, argv);
    Form main;
    main.SetCaption("main");
    (new MainMenu(main))->Items().Add("&File");
    std::vector<std::string> ownWindows;
    bool boxHasItsWindow = false;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> box = RunningDialog();
            ASSERT_NE(box, nullptr);
            boxHasItsWindow = box->internalWinId() != 0;
            for (const QWidget* w : main.Widget()->findChildren<QWidget*>())
                if (!w->isWindow() && w->internalWinId() != 0) ownWindows.push_back(w->metaObject()->className());
            box->close();
        });
        MessageBox("Save the changes to Untitled?", "c", MB_YESNOCANCEL | MB_ICONWARNING, &main);
        main.Close();
    });
    EXPECT_EQ(app.Run(main), 0);
    EXPECT_TRUE(boxHasItsWindow);
    EXPECT_EQ(ownWindows, std::vector<std::string>{});
}

// A box that events have overtaken while it waits goes away, and answers
// with its escape button. The withdrawal finds the box by its text.
TEST(UiMessageBox, AWithdrawnBoxGoesAndAnswersWithItsEscapeButton)
{
    const struct {
        unsigned flags;
        int answer;
    } cases[] = {{MB_OK | MB_ICONINFORMATION, IDOK},
                 {MB_OKCANCEL, IDCANCEL},
                 {MB_YESNO, IDNO},
                 {MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING, IDNO},
                 {MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL}};
    for (const auto& c : cases) {
        bool otherText = true;
        bool withdrawn = false;
        bool again = true;
        bool gone = false;
        QTimer::singleShot(0, [&] {
            QPointer<QWidget> box = RunningDialog();
            ASSERT_NE(box, nullptr);
            otherText = WithdrawMessageBox("Stop it");
            withdrawn = WithdrawMessageBox("Stop it?");
            again = WithdrawMessageBox("Stop it?");
            gone = box.isNull() || !box->isVisible();
            // Never leave the test waiting on a box.
            if (!gone) box->close();
        });
        EXPECT_EQ(MessageBox("Stop it?", "c", c.flags), c.answer) << c.flags;
        EXPECT_FALSE(otherText) << c.flags;
        EXPECT_TRUE(withdrawn) << c.flags;
        EXPECT_FALSE(again) << c.flags; // gone already
        EXPECT_TRUE(gone) << c.flags;
    }
    EXPECT_FALSE(WithdrawMessageBox("Stop it?")); // none shown
}

// A box withdrawn under another that came up over it: the one above stays
// for its own answer, and the one withdrawn answers once that is given.
TEST(UiMessageBox, AWithdrawnBoxUnderAnotherLeavesThatOneUp)
{
    int aboveAnswer = 0;
    bool withdrawn = false;
    bool belowGone = false;
    bool aboveStayed = false;
    QTimer::singleShot(0, [&] {
        QPointer<QWidget> below = RunningDialog();
        ASSERT_NE(below, nullptr);
        QTimer::singleShot(0, [&, below] {
            QPointer<QMessageBox> above = qobject_cast<QMessageBox*>(RunningDialog());
            ASSERT_NE(above, nullptr);
            ASSERT_NE(above.data(), below.data());
            withdrawn = WithdrawMessageBox("Stop it?");
            belowGone = below.isNull() || !below->isVisible();
            aboveStayed = !above.isNull() && above->isVisible();
            if (!above.isNull() && above->isVisible()) above->button(QMessageBox::Yes)->click();
        });
        aboveAnswer = MessageBox("No answer from transceiver. Try again?", "c", MB_YESNO | MB_ICONERROR);
        // Never leave the test waiting on a box.
        if (!below.isNull() && below->isVisible()) below->close();
    });
    EXPECT_EQ(MessageBox("Stop it?", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_TRUE(withdrawn);
    EXPECT_TRUE(belowGone);
    EXPECT_TRUE(aboveStayed);
    EXPECT_EQ(aboveAnswer, IDYES);
}

// Under a script a box is shown while its scripted meanwhile runs: withdrawn
// there, it answers with its escape button (and the record says so), else
// with its scripted answer.
TEST(UiMessageBox, AScriptedBoxCanBeWithdrawnWhileItIsShown)
{
    ScopedDialogScript script;
    bool withdrawnEarly = true;
    bool withdrawn = false;
    int insideAnswer = 0;
    script.AnswerAfter(
        [&] {
            // A box answered inside is no longer shown; the one outside is.
            insideAnswer = MessageBox("Done.", "c", MB_OK);
            withdrawnEarly = WithdrawMessageBox("Done.");
            withdrawn = WithdrawMessageBox("Stop it?");
        },
        IDYES);
    script.Answer(IDOK);
    script.AnswerAfter([] { EXPECT_FALSE(WithdrawMessageBox("Stop it")); }, IDYES);
    script.AnswerAfter([] { EXPECT_TRUE(WithdrawMessageBox("Save?")); }, IDYES);

    EXPECT_EQ(MessageBox("Stop it?", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox("Stop it?", "c", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBox("Save?", "c", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(insideAnswer, IDOK);
    EXPECT_FALSE(withdrawnEarly);
    EXPECT_TRUE(withdrawn);
    EXPECT_FALSE(WithdrawMessageBox("Stop it?")); // none shown

    ASSERT_EQ(script.Boxes().size(), 4u);
    const int answers[] = {IDNO, IDOK, IDYES, IDCANCEL};
    const char* texts[] = {"Stop it?", "Done.", "Stop it?", "Save?"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(script.Boxes()[i].text, texts[i]);
        EXPECT_EQ(script.Boxes()[i].answer, answers[i]);
    }
    EXPECT_EQ(script.UnusedAnswers(), 0u);
}
