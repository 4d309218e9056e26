// The cloning program on a real X server, keys typed through XTEST as a
// person types them: names typed through the name editors of a list at a
// typist's pace, then command keys; and the keyboard back at the sheet's
// cursor once a window that kept the main window from the user has gone;
// a second click on the close box while the program asks before it closes;
// and the program among other programs: the pop-up editors of the channel
// cells at a click beside them, on another program or on the main window,
// a value typed in place when the user goes to another program and clicks
// back, a right click in the bit-field editor, and the end of a read from
// the radio while the user works elsewhere.
#include "tests/app/AppFixture.h"

#include "core/CellNames.h"
#include "core/cmcCellCapsule.h"
#include "model/EepromMap.h"
#include "model/Packing.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indCloneMan.h"
#include "model/indMain.h"
#include "model/iuiRptSetWin.h"
#include "platform/base/MemorySerial.h"
#include "platform/ui/Help.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtAccess.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "tests/realx/RealX.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/UiDrivers.h"
#include "tests/support/XTestDrivers.h"
#include "ui/cuiFBitsR.h"
#include "ui/cuiFText.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiLanguage.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace plat;
using realx::Pace;
using realx::Paces;

namespace {

class ProgramKeys : public apptest::ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "run through tests/realx/with-x.sh";
        ASSERT_TRUE(XTestAvailable());
    }
    // The program afresh, its main window at a size that shows the pages.
    void Restart()
    {
        form.reset();
        globals.reset();
        Start();
        Form().SetClientSize(1000, 500);
    }
    // The keys typed through the server reach the sheet's cursor: the main
    // window is active, has the server's focus, and its grid the focus.
    bool Ready() { return Form().Widget()->isActiveWindow() && XHasFocus(Form()) && Grid().Focused(); }
    // The window other than the main window that is active and has the
    // server's focus; null while there is none.
    static Control* OtherWindowWithTheKeys(const plat::Form& main)
    {
        QWidget* active = QApplication::activeWindow();
        if (active == nullptr || active == main.Widget()) return nullptr;
        Control* control = ControlOfWidget(active);
        return control != nullptr && XHasFocus(*control) ? control : nullptr;
    }

    std::vector<HelpRequest> requests;
    ScopedHelpHandler handler{[this](const HelpRequest& r) {
        requests.push_back(r);
        return true;
    }};
};

// The IDs and names of the individual IDs from entry `first` on.
std::vector<std::string> Entries(cmcEeprom& image, int first)
{
    std::vector<std::string> entries;
    for (int i = first; i < IndListCount(18); ++i) {
        datCh entry(&image);
        entry.Unpack(18, i);
        std::string name(entry.Text, sizeof entry.Text);
        name.erase(name.find_last_not_of(' ') + 1);
        entries.push_back(std::to_string(entry.IndId) + " " + name);
    }
    return entries;
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& t : texts) all += "[" + t + "] ";
    return all;
}

} // namespace

// Names typed into the name cells of three individual IDs, each letter that
// starts a name opening the name editor and Enter closing it, Down going on
// to the next entry, then Ctrl+S: every name lands whole in its entry and
// the file is saved with them; F1 then opens the help of the cell under the
// cursor and Alt+F the File menu.
TEST_F(ProgramKeys, NamesTypedThroughTheNameEditorsThenCommandKeys)
{
    const XStrokes strokes = XStrokes()
                                 .Text("no\r")
                                 .Key(VK_DOWN)
                                 .Text("pq\r")
                                 .Key(VK_DOWN)
                                 .Text("rs\r")
                                 .Key(VK_F1)
                                 .Key('S', ssCtrl);
    int run = 0;
    for (const Pace& pace : Paces) {
        SCOPED_TRACE(pace.name);
        Restart();
        OpenPage("GI_Sheet_Digital_Ind_Id,X 9");
        const int first = IndListCount(18);
        int col = 0, row = 0;
        for (int id : {101, 102, 103}) {
            ASSERT_TRUE(FindCell(CL_Digi_Ind_Id_Dec, IndListCount(18), col, row)) << "the row marked New";
            TypeInto(col, row, std::to_string(id));
        }
        ASSERT_EQ(IndListCount(18), first + 3);
        ASSERT_TRUE(FindCell(CL_Digi_Ind_Id_Name, first, col, row));
        ClickCell(col, row);
        ASSERT_TRUE(WaitUntil([&] { return Ready(); })) << "the main window never had the keyboard";

        const std::string file = user.Documents() + "names-" + std::to_string(run++) + ".icf";
        dialogs.AnswerFile(file);
        requests.clear();
        XTypist typist;
        realx::Send(typist, strokes, pace);
        ASSERT_TRUE(WaitUntil([&] { return typist.Done() && !Main().IsModified(); }))
            << Joined(Entries(Main().CurrentImage(), first)) << "editor open " << (cuiFText::Newest() != nullptr);
        typist.Join();
        EXPECT_EQ(requests.size(), 1u) << "F1 right behind the last name";
        EXPECT_EQ(Entries(Main().CurrentImage(), first), (std::vector<std::string>{"101 no", "102 pq", "103 rs"}));
        EXPECT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(dialogs.UnusedFiles(), 0u);
        // No editor stays open (the last one goes once the program is back
        // in its message loop after its release).
        EXPECT_TRUE(WaitUntil(
            [] { return cuiFText::Newest() == nullptr && QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(FindCell(CL_Digi_Ind_Id_Name, first + 2, col, row));
        EXPECT_EQ(Grid().Col(), col);
        EXPECT_EQ(Grid().Row(), row);

        // F1: the help of the cell under the cursor.
        cmcCellCapsule cell;
        Sheet().FillCapsule(col, row, cell);
        requests.clear();
        XPressKey(VK_F1);
        ASSERT_TRUE(WaitUntil([&] { return !requests.empty(); }));
        EXPECT_EQ(requests[0].command, HELP_CONTEXTPOPUP);
        EXPECT_EQ(requests[0].data, Main().HelpContextId(cell));

        // Alt+F opens the File menu; Esc closes it.
        XPressKey('F', ssAlt);
        ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        EXPECT_EQ(qobject_cast<QMenu*>(QApplication::activePopupWidget())->title().toStdString(), "&File");
        XPressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_EQ(requests.size(), 1u);
    }
}

namespace {

// With the main window back in charge, Down typed through the server moves
// the sheet's cursor from (col, row) one row down on the same page: the
// keyboard is the grid's again, not the tree's (which would open the next
// page) nor the window's own.
void ExpectDownMovesTheCursor(indMain& main, plat::Form& window, int col, int row)
{
    ASSERT_TRUE(WaitUntil([&] { return window.Enabled() && window.Widget()->isActiveWindow() && XHasFocus(window); }))
        << "the main window never had the keyboard back: enabled " << window.Enabled() << ", active "
        << window.Widget()->isActiveWindow() << ", the server's focus on it " << XHasFocus(window)
        << ", an active window " << (QApplication::activeWindow() != nullptr);
    cuiSheet* page = main.CurrentSheet();
    TreeNode* node = main.Tree()->View()->Selected();
    cuiGrid& grid = *page->Grid();
    KeyArrivals arrivals;
    XPressKey(VK_DOWN);
    // Once the key has come, it has done what it does; with the grid
    // focused it has moved the cursor.
    const bool acted = WaitUntil([&] {
        return arrivals.Count() == 1 && (grid.Row() != row || main.CurrentSheet() != page ||
                                         main.Tree()->View()->Selected() != node || !grid.Focused());
    });
    QWidget* focus = QApplication::focusWidget();
    const Control* control = focus != nullptr ? ControlOfWidget(focus) : nullptr;
    const std::string at = control == &window ? "the main window itself"
                           : control == main.Tree()->View() ? "the tree"
                           : control == &grid ? "the grid"
                           : focus != nullptr ? focus->metaObject()->className()
                                              : "nothing";
    ASSERT_TRUE(acted) << "Down never came";
    EXPECT_TRUE(grid.Focused()) << "the focus is at " << at;
    EXPECT_EQ(main.Tree()->View()->Selected(), node) << "the focus is at " << at;
    EXPECT_EQ(main.CurrentSheet(), page);
    EXPECT_EQ(grid.Row(), row + 1) << "the focus is at " << at;
    EXPECT_EQ(grid.Col(), col);
}

} // namespace

// A window that keeps the main window from the user while it is open (the
// language dialog, the radio's information, an LTR bank's repeater window),
// closed with its key: the keyboard is the sheet's again, at the cell it
// was on.
TEST_F(ProgramKeys, TheKeyboardComesBackToTheSheetsCursorOnceAWindowThatKeptTheMainWindowHasGone)
{
    constexpr int kPort = 3;
    ScopedMemorySerial serial;
    qmsim::MemoryRadioLink link{serial.ports.Line(kPort)};
    qmsim::CloneRadio radio{link};
    radio.pacing = false;

    Restart();
    Environ().ComPort = kPort;
    radio.Start();
    // Two LTR banks: the cursor goes from the first's Home repeater cell down
    // to the second's.
    SetLtrBank(0, 1);
    SetLtrBank(1, 1);
    OpenNode(Main().Tree()->View()->Item(2)); // the Banks page

    auto informationShown = [this] {
        return time.host.AdvanceUntil([&] { return !Main().CloneMan().IsBusy(); }, 60000, 10) &&
               WaitUntil([&] { return OtherWindowWithTheKeys(Form()) != nullptr; });
    };
    const struct Case {
        const char* what;
        std::function<bool()> open; // true once the window is there
        int closeKey;
    } cases[] = {
        {"View > Language, Esc",
         [this] {
             Choose(MenuItem(CL_Menu_Lang));
             return cuiLanguage::Current() != nullptr;
         },
         VK_ESCAPE},
        {"Clone > Radio Information, Esc",
         [&] {
             Choose(MenuItem(CL_Menu_Clone_Info));
             return informationShown();
         },
         VK_ESCAPE},
        {"Clone > Radio Information, Enter",
         [&] {
             Choose(MenuItem(CL_Menu_Clone_Info));
             return informationShown();
         },
         VK_RETURN},
        {"the repeater window (Enter on the Home repeater cell), Esc",
         [] {
             XPressKey(VK_RETURN);
             return WaitUntil([] { return iuiRptSetWin::Current() != nullptr; });
         },
         VK_ESCAPE},
    };
    int col = 0, row = 0;
    ASSERT_TRUE(FindCell(CL_Mch_Rpt, 0, col, row));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickCell(col, row);
        ASSERT_TRUE(WaitUntil([&] { return Ready(); })) << "the main window never had the keyboard";
        ASSERT_EQ(Grid().Row(), row);
        ASSERT_TRUE(c.open()) << "the window did not open";
        ASSERT_TRUE(WaitUntil([&] { return OtherWindowWithTheKeys(Form()) != nullptr; }))
            << "the window never had the keyboard";
        EXPECT_FALSE(Form().Enabled());
        XPressKey(c.closeKey);
        ExpectDownMovesTheCursor(Main(), Form(), col, row);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    }
}

namespace {

// The item of the main window's menu bar with the label, or null.
plat::MenuItem* MenuItemOf(indMain& main, int label)
{
    std::vector<plat::MenuItem*> items{main.Menu()->Root()};
    while (!items.empty()) {
        plat::MenuItem* item = items.back();
        items.pop_back();
        if (const cmcCellObj* c = cuiMenu::CellOf(item); c != nullptr && c->Label == label) return item;
        for (int i = 0; i < item->Count(); ++i) items.push_back(item->Items(i));
    }
    return nullptr;
}

} // namespace

// The program as a person has it: no script answers its message boxes, they
// show and wait for the keyboard.
class ProgramKeysAndBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "run through tests/realx/with-x.sh";
        ASSERT_TRUE(XTestAvailable());
    }
    void Wait(uint32_t ms)
    {
        time.Advance(ms);
        ProcessMessages();
    }
    // Starts the program afresh (the one before goes first: a second
    // instance would be refused), once its main window has the keyboard.
    void StartTheProgram()
    {
        form.reset();
        globals.reset();
        globals = std::make_unique<ProgramGlobals>(apptest::ProgramDir());
        form = std::make_unique<TForm1>();
        form->SetClientSize(1000, 500);
        Wait(60);
        ASSERT_TRUE(WaitUntil([&] { return form->Widget()->isActiveWindow() && XHasFocus(*form); }));
    }
    apptest::TestApplication application;
    qmtest::ManualTime time;
    apptest::IsolatedUser user;
    std::unique_ptr<ProgramGlobals> globals;
    std::unique_ptr<TForm1> form;
};

// Clone > Read where the port cannot be opened: the message box that says so
// is answered with Enter, once it has the keyboard or typed at once with the
// command (the Enter waits for the box), and the keyboard is back at the
// sheet's cursor, not in the tree.
TEST_F(ProgramKeysAndBoxes, TheKeyboardComesBackToTheSheetsCursorOnceAMessageBoxIsAnswered)
{
    for (const bool typedAhead : {false, true}) {
        SCOPED_TRACE(typedAhead ? "Alt+C R Enter typed at once" : "Enter once the box has the keyboard");
        form.reset();
        globals.reset();
        apptest::ScopedEnv port("QM_COM1", user.File("no-such-port"));
        globals = std::make_unique<ProgramGlobals>(apptest::ProgramDir());
        globals->Environ().ComPort = 1;
        form = std::make_unique<TForm1>();
        form->SetClientSize(1000, 500);
        Wait(60);
        indMain& main = globals->Main();
        main.Tree()->View()->SetSelected(main.Tree()->View()->Item(2)); // the Banks page
        Wait(400);

        // The cursor on the first bank's name.
        cuiSheet& sheet = *main.CurrentSheet();
        cuiGrid& grid = *sheet.Grid();
        int col = -1, row = -1;
        for (int r = 0; r < grid.RowCount() && col < 0; ++r)
            for (int c = 0; c < grid.ColCount() && col < 0; ++c)
                if (sheet.CellAt(c, r).Label == CL_Mch_BankText && sheet.CellAt(c, r).Index == 0) col = c, row = r;
        ASSERT_GE(col, 0);
        const Rect cell = grid.GetCellRect(col, row);
        ClickAt(grid, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
        ASSERT_TRUE(WaitUntil([&] { return form->Widget()->isActiveWindow() && XHasFocus(*form) && grid.Focused(); }));
        ASSERT_EQ(grid.Row(), row);

        plat::MenuItem* read = MenuItemOf(main, CL_Menu_Clone_Read);
        ASSERT_NE(read, nullptr);

        // Enter once the box has the keyboard; the box waits in its own
        // message loop meanwhile.
        std::string boxText;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(RunningDialog());
            if (box == nullptr) return;
            boxText = box->text().toStdString();
            if (typedAhead || QApplication::activeWindow() != box) return;
            answer.stop();
            XPressKey(VK_RETURN);
        });
        answer.start(5);
        if (typedAhead)
            XType(XStrokes().Key('C', ssAlt).Text("r\r"));
        else
            read->Click();
        // (The program's clock is the test's: it moves on while the wait
        // lasts, which the real time the keys take to arrive bounds.)
        ASSERT_TRUE(WaitUntil(
            [&] {
                time.Advance(10);
                return !boxText.empty() && !main.CloneMan().IsBusy() && RunningDialog() == nullptr;
            },
            60000))
            << "no message box was answered";
        EXPECT_NE(boxText.find("The port COM1 cannot be opened."), std::string::npos) << boxText;
        ExpectDownMovesTheCursor(main, *form, col, row);
    }
}

// File > New on a modified document asks whether to save it first: while
// the box asks and once it is answered (Esc: the document stays), every
// window of the program that the server shows is one of its forms or
// dialogs on the screen; no part of the main window (its menu bar, its
// client area) has become a window of its own.
TEST_F(ProgramKeysAndBoxes, EveryWindowTheProgramShowsIsOneOfItsFormsOrDialogs)
{
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    indMain& main = globals->Main();
    EXPECT_EQ(XStrayWindows(), std::vector<std::string>{});
    main.MarkModified();

    plat::MenuItem* fileNew = MenuItemOf(main, CL_Menu_File_New);
    ASSERT_NE(fileNew, nullptr);

    bool asked = false;
    std::vector<std::string> whileAsked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(RunningDialog());
        if (box == nullptr || QApplication::activeWindow() != box) return;
        answer.stop();
        asked = true;
        whileAsked = XStrayWindows();
        XPressKey(VK_ESCAPE);
    });
    answer.start(5);
    fileNew->Click();
    ASSERT_TRUE(WaitUntil([&] { return asked && RunningDialog() == nullptr; })) << "the question was never answered";
    EXPECT_EQ(whileAsked, std::vector<std::string>{});
    EXPECT_TRUE(main.IsModified());
    ASSERT_TRUE(WaitUntil([&] { return form->Widget()->isActiveWindow(); }));
    EXPECT_EQ(XStrayWindows(), std::vector<std::string>{});
}

// The close box on a modified document asks whether to save it first, and
// Yes on an untitled one brings up Save As. A second click on the main
// window's close box while either is up (the window manager's close request,
// where one runs) changes nothing: the dialog stays for its answer and the
// window stays; Esc then keeps the document open in it.
TEST_F(ProgramKeysAndBoxes, ASecondClickOnTheCloseBoxWhileAskedLeavesTheMainWindow)
{
    const struct {
        const char* name;
        bool saveAs; // Yes to the question: Save As comes up
    } cases[] = {{"the question whether to save", false}, {"Save As", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartTheProgram());
        indMain& main = globals->Main();
        main.MarkModified();

        // The dialogs wait in message loops of their own. Yes to the
        // question where Save As is to come; then, with the dialog up, the
        // second click, and once that has reached the window, Esc.
        CloseRequests requests(*form);
        bool answeredYes = false;
        bool behindQuestion = false;
        bool secondArrived = false;
        bool stayed = false;
        bool done = false;
        QTimer steps;
        QObject::connect(&steps, &QTimer::timeout, [&] {
            QPointer<QDialog> dialog = RunningDialog();
            if (dialog.isNull() || QApplication::activeWindow() != dialog) return;
            behindQuestion = qobject_cast<QMessageBox*>(dialog) != nullptr;
            if (c.saveAs && behindQuestion) {
                if (!answeredYes) XPressKey('Y');
                answeredYes = true;
                return;
            }
            steps.stop();
            XAskToClose(*form);
            secondArrived = WaitUntil([&] { return requests.Count() == 2; });
            stayed = !dialog.isNull() && dialog->isVisible() && form->Visible();
            XPressKey(VK_ESCAPE);
            done = true;
        });
        steps.start(5);
        XAskToClose(*form);
        ASSERT_TRUE(WaitUntil([&] { return done && RunningDialog() == nullptr; }));
        EXPECT_EQ(behindQuestion, !c.saveAs);
        EXPECT_TRUE(secondArrived);
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(form->Visible());
        EXPECT_TRUE(main.IsModified());
        EXPECT_TRUE(WaitUntil([&] { return form->Widget()->isActiveWindow(); }));
    }
}

// ---- among other programs ----

namespace {

// Where the stand-in for another program stands: below the main window as
// the program places it on the test servers' screen, clear of it and of the
// pop-ups that open under the cells near the top of a sheet.
constexpr int OtherLeft = 600;
constexpr int OtherTop = 760;
constexpr int OtherWidth = 300;
constexpr int OtherHeight = 200;

// Whether the point of the desktop lies on the window (its frame included).
bool Covers(const plat::Control& window, int x, int y)
{
    return window.Widget()->frameGeometry().contains(QPoint(x, y));
}

void ClickThroughTheServer(QPoint at)
{
    XMovePointer(at.x(), at.y());
    XClick();
}

// An open editor's window and what it holds; no window while none is open.
using EditorState = std::pair<plat::Form*, std::string>;

// A pop-up editor of a channel cell, as a person opens it on the cell under
// the sheet's cursor and edits in it.
struct ChannelEditor {
    const char* what;
    int label;
    XStrokes open; // typed on the cell
    XStrokes edit; // typed next, into the editor
    std::function<EditorState()> state;
    // What the cell shows once the editor has gone at a press beside it.
    std::string shown;
};

const ChannelEditor NameEditor{"the name editor", CL_Mch_Text, XStrokes().Text("z"), XStrokes().Text("q"),
                               [] {
                                   cuiFText* e = cuiFText::Newest();
                                   return e != nullptr ? EditorState{e->Window(), e->TextField()->Text()}
                                                       : EditorState{};
                               },
                               "zq"};
// Space toggles the list under the editor's cursor, the first.
const ChannelEditor BitFieldEditor{"the scan lists' bit-field editor", CL_Mch_Scan, XStrokes().Key(VK_RETURN),
                                   XStrokes().Key(VK_SPACE),
                                   [] {
                                       cuiFBitsR* e = cuiFBitsR::Newest();
                                       if (e == nullptr) return EditorState{};
                                       return EditorState{e->Window(), "mask " + std::to_string(e->Mask())};
                                   },
                                   "1________________"};
// Down moves the list's cursor to the next power; only a pick (Enter, a
// click in the list) takes a choice, so the channel keeps its power.
const ChannelEditor PickList{"the power's pick list", CL_Mch_RfPo, XStrokes().Key(VK_RETURN), XStrokes().Key(VK_DOWN),
                             [] {
                                 cuiFlector* e = cuiFlector::Newest();
                                 if (e == nullptr) return EditorState{};
                                 return EditorState{e->Window(), "row " + std::to_string(e->Sheet()->Grid()->Row())};
                             },
                             "Low 1"};
const ChannelEditor* const ChannelEditors[] = {&NameEditor, &BitFieldEditor, &PickList};

bool NoEditorOpen()
{
    return cuiFText::Newest() == nullptr && cuiFBitsR::Newest() == nullptr && cuiFlector::Newest() == nullptr;
}

} // namespace

class ProgramKeysAmongOtherPrograms : public ProgramKeys {
protected:
    // Bank 1's page with two channels typed into its row marked New, the
    // sheet's cursor on the cell with the label of channel 1-2 (the second)
    // and the main window with the keyboard.
    void OnChannel12(int label, int& col, int& row)
    {
        OpenNode(Main().Tree()->View()->Item(3));
        for (const char* frequency : {"146.05", "146.1"}) {
            ASSERT_TRUE(FindCell(CL_Mch_FreqR, BankChannelCount(0), col, row)) << "the row marked New";
            TypeInto(col, row, frequency);
        }
        ASSERT_EQ(BankChannelCount(0), 2);
        ASSERT_TRUE(FindCell(label, 1, col, row));
        ClickCell(col, row);
        ASSERT_TRUE(WaitUntil([&] { return Ready(); })) << "the main window never had the keyboard";
    }
    // Opens the editor on the cell under the cursor and edits in it, the
    // keys typed through the server.
    void OpenAndEdit(const ChannelEditor& e)
    {
        XType(e.open);
        ASSERT_TRUE(WaitUntil([&] { return e.state().first != nullptr && !e.state().second.empty(); }))
            << "the editor did not open";
        const std::string opened = e.state().second;
        XType(e.edit);
        ASSERT_TRUE(WaitUntil([&] { return e.state().first != nullptr && e.state().second != opened; }))
            << "the editor still holds " << opened;
    }
    // Where "Edit" stands on the main window's menu bar, on the desktop.
    QPoint EditOnTheMenuBar()
    {
        QMenuBar* bar = Form().Menu()->Bar();
        const QString title = QString::fromStdString(MenuItem(CL_Menu_Edit_Top)->Caption());
        for (QAction* action : bar->actions())
            if (action->text() == title) return bar->mapToGlobal(bar->actionGeometry(action).center());
        ADD_FAILURE() << "no Edit menu on the menu bar";
        return {};
    }
    bool EditMenuOpen()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->title().toStdString() == MenuItem(CL_Menu_Edit_Top)->Caption();
    }
    // The captions of the Edit menu's items: the commands of the cell
    // under the sheet's cursor.
    std::vector<std::string> EditItems()
    {
        std::vector<std::string> items;
        plat::MenuItem* edit = MenuItem(CL_Menu_Edit_Top);
        for (int i = 0; i < edit->Count(); ++i) items.push_back(edit->Items(i)->Caption());
        return items;
    }
    // The menu open, if any, and the Edit menu's items.
    std::string Menus()
    {
        std::string menus = "the menu open: ";
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            menus += "'" + menu->title().toStdString() + "' with " + std::to_string(menu->actions().size()) + " items";
        else menus += "none";
        return menus + "; the Edit menu's items: " + Joined(EditItems());
    }
    // The first line of what the cell shows (a bit-field cell shows a
    // second one).
    std::string Shown(int col, int row)
    {
        const std::string text = CellText(col, row);
        return text.substr(0, text.find('\n'));
    }
};

// A click on another program while an editor of a channel cell is open
// reaches that program, which takes the keyboard; the editor hands on what
// it holds (a pick list, which takes a choice only when one is picked,
// nothing) and closes; the keys typed next are the other program's, and
// nothing of them lands in the document.
TEST_F(ProgramKeysAmongOtherPrograms, AClickOnAnotherProgramReachesItAndTheEditorHandsOnWhatItHolds)
{
    for (const ChannelEditor* e : ChannelEditors) {
        SCOPED_TRACE(e->what);
        XOtherProgram other(OtherLeft, OtherTop, OtherWidth, OtherHeight, "Another program");
        Restart();
        int col = 0, row = 0;
        ASSERT_NO_FATAL_FAILURE(OnChannel12(e->label, col, row));
        ASSERT_NO_FATAL_FAILURE(OpenAndEdit(*e));
        const auto [editor, held] = e->state();
        ASSERT_FALSE(Covers(Form(), other.CenterX(), other.CenterY()) ||
                     Covers(*editor, other.CenterX(), other.CenterY()))
            << "the other program lies under the program's windows";

        XMovePointer(other.CenterX(), other.CenterY());
        XClick();
        ASSERT_TRUE(WaitUntil([&] { return other.Presses() >= 1 && other.HasFocus() && e->state().first == nullptr; }))
            << "presses " << other.Presses() << ", focus " << other.HasFocus() << ", editor open "
            << (e->state().first != nullptr);
        EXPECT_EQ(other.Presses(), 1);
        EXPECT_EQ(Shown(col, row), e->shown) << "the editor held " << held;

        const cmcEeprom committed = Main().CurrentImage();
        XTypeText("typed");
        EXPECT_TRUE(WaitUntil([&] { return other.Typed() == "typed"; })) << other.Typed();
        EXPECT_TRUE(NoEditorOpen());
        EXPECT_TRUE(Main().CurrentImage().Equals(committed)) << "the keys changed the document";
        EXPECT_EQ(Shown(col, row), e->shown);
    }
}

// A press on the main window beside an open editor does what it does with
// no editor open, once and every time, with what the editor held handed on
// first: the tool bar's Save button saves the document with the name typed
// in the name editor; Edit on the menu bar opens the Edit menu beside the
// name editor, the bit-field editor and a pick list. The Edit menu then
// holds the commands of the cell under the sheet's cursor again.
TEST_F(ProgramKeysAmongOtherPrograms, APressOnTheMainWindowBesideAnEditorActsOnceWithWhatTheEditorHeldHandedOn)
{
    constexpr int Tries = 3;
    std::string file;            // the try's answer to the save dialog
    size_t fileDialogsBefore = 0; // shown before the try
    const auto clickSave = [&] {
        dialogs.AnswerFile(file);
        plat::ToolButton* save = ToolButton(CL_Menu_File_Save);
        ASSERT_NE(save, nullptr);
        const Point at = save->ClientToScreen({save->Width() / 2, save->Height() / 2});
        ClickThroughTheServer({at.x, at.y});
    };
    const auto clickEdit = [&] { ClickThroughTheServer(EditOnTheMenuBar()); };
    const auto editMenuOpen = [&] { return EditMenuOpen(); };
    const struct Case {
        const char* what;
        const ChannelEditor& editor;
        std::function<void()> press;
        std::function<bool()> done;
        // Once done: what a second action would undo or do again is
        // prepared (nothing, or the saved file taken away) ...
        std::function<void()> prepare;
        // ... and a moment later nothing has been done again.
        std::function<bool()> doneOnce;
    } cases[] = {
        {"the tool bar's Save button", NameEditor, clickSave,
         [&] { return !Main().IsModified() && std::filesystem::exists(file); },
         // The document has its name now: a second save would write the
         // file again without asking.
         [&] { std::filesystem::remove(file); },
         [&] { return !std::filesystem::exists(file) && dialogs.FileDialogs().size() == fileDialogsBefore + 1; }},
        // A second press on Edit would close the menu.
        {"Edit on the menu bar", NameEditor, clickEdit, editMenuOpen, [] {}, editMenuOpen},
        {"Edit on the menu bar", BitFieldEditor, clickEdit, editMenuOpen, [] {}, editMenuOpen},
        {"Edit on the menu bar", PickList, clickEdit, editMenuOpen, [] {}, editMenuOpen},
    };
    int run = 0;
    for (const Case& c : cases) {
        for (int i = 0; i < Tries; ++i) {
            SCOPED_TRACE(std::string(c.what) + " beside " + c.editor.what + ", try " + std::to_string(i + 1));
            Restart();
            file = user.Documents() + "beside-" + std::to_string(run++) + ".icf";
            fileDialogsBefore = dialogs.FileDialogs().size();
            int col = 0, row = 0;
            ASSERT_NO_FATAL_FAILURE(OnChannel12(c.editor.label, col, row));
            const std::vector<std::string> commands = EditItems();
            ASSERT_NO_FATAL_FAILURE(OpenAndEdit(c.editor));
            const std::string held = c.editor.state().second;
            c.press();
            // (The save dialog is answered inside the wait.)
            if (!WaitUntil([&] { return c.done() && NoEditorOpen(); })) {
                ADD_FAILURE() << "the press did not act: editor open " << (c.editor.state().first != nullptr)
                              << ", it held " << held << ", the cell shows " << Shown(col, row) << "; " << Menus();
                if (QApplication::activePopupWidget() != nullptr) XPressKey(VK_ESCAPE);
                break;
            }
            // Handed on before the press acted: a save before the name came
            // would have left the document modified.
            EXPECT_EQ(Shown(col, row), c.editor.shown) << "the editor held " << held;
            c.prepare();
            ASSERT_TRUE(LetTimePass(700));
            EXPECT_TRUE(c.doneOnce()) << Menus();
            EXPECT_EQ(EditItems(), commands);
            EXPECT_EQ(dialogs.UnusedFiles(), 0u);
            EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
            if (QApplication::activePopupWidget() != nullptr) {
                XPressKey(VK_ESCAPE);
                ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
            }
        }
    }
}

// A value typed into a cell's in-place editor stays when the user goes to
// another program and then clicks back on another cell: it goes in as it
// does when the editor is left within the program, and as the pop-up
// editors' values do.
TEST_F(ProgramKeysAmongOtherPrograms, AValueTypedInPlaceStaysWhenTheUserGoesToAnotherProgramAndClicksBack)
{
    XOtherProgram other(OtherLeft, OtherTop, OtherWidth, OtherHeight, "Another program");
    Restart();
    OpenNode(Main().Tree()->View()->Item(3));
    int col = 0, row = 0;
    ASSERT_TRUE(FindCell(CL_Mch_FreqR, BankChannelCount(0), col, row)) << "the row marked New";
    TypeInto(col, row, "146.05");
    ASSERT_EQ(BankChannelCount(0), 1);
    int firstCol = 0, firstRow = 0;
    ASSERT_TRUE(FindCell(CL_Mch_FreqR, 0, firstCol, firstRow));
    ASSERT_TRUE(FindCell(CL_Mch_FreqR, 1, col, row)) << "the row marked New";
    ClickCell(col, row);
    ASSERT_TRUE(WaitUntil([&] { return Ready(); })) << "the main window never had the keyboard";
    XTypeText("151.7");
    const auto editing = [&](const std::string& text) {
        const Memo* editor = Sheet().InlineEditor();
        return editor != nullptr && editor->Visible() && editor->RawText() == text;
    };
    ASSERT_TRUE(WaitUntil([&] { return editing("151.7"); })) << "the in-place editor does not hold the value";

    other.Activate();
    ASSERT_TRUE(WaitUntil([&] { return other.HasFocus() && QApplication::activeWindow() == nullptr; }))
        << "the other program never had the keyboard";
    const Rect r = Grid().GetCellRect(firstCol, firstRow);
    ASSERT_TRUE(XPointAt(Grid(), (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    XClick();
    ASSERT_TRUE(WaitUntil([&] { return Ready() && !editing("151.7") && Grid().Row() == firstRow; }))
        << "the click did not bring the keyboard back to the cell";
    EXPECT_EQ(Shown(col, row).rfind("151.7", 0), 0u) << "the value typed was dropped: " << Shown(col, row);
    EXPECT_TRUE(BoxTexts().empty());
}

// A right click on a box of the bit-field editor, whose boxes have a menu
// with nothing in it, shows nothing: no window comes up, and the next Esc
// is the editor's, which closes it without taking the bits.
TEST_F(ProgramKeysAmongOtherPrograms, ARightClickOnABoxOfTheBitFieldEditorShowsNothingAndTheNextEscIsTheEditors)
{
    Restart();
    int col = 0, row = 0;
    ASSERT_NO_FATAL_FAILURE(OnChannel12(BitFieldEditor.label, col, row));
    const std::string before = Shown(col, row);
    XType(BitFieldEditor.open);
    ASSERT_TRUE(WaitUntil([] { return cuiFBitsR::Newest() != nullptr; })) << "the editor did not open";
    cuiFBitsR* editor = cuiFBitsR::Newest();
    cuiSheet& boxes = *editor->Sheet();
    cuiGrid& grid = *boxes.Grid();
    int boxCol = -1, boxRow = -1;
    for (int r = 0; r < grid.RowCount() && boxCol < 0; ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (boxes.CellAt(c, r).Label == CL_FBits && boxes.CellAt(c, r).Index == 2) {
                boxCol = c;
                boxRow = r;
                break;
            }
    ASSERT_GE(boxCol, 0) << "no second box";
    ASSERT_FALSE(grid.Col() == boxCol && grid.Row() == boxRow);
    const auto shownWindows = [] {
        std::vector<QWidget*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) shown.push_back(w);
        return shown;
    };
    const std::vector<QWidget*> windows = shownWindows();
    const QWidget* popup = QApplication::activePopupWidget();

    const Rect r = grid.GetCellRect(boxCol, boxRow);
    ASSERT_TRUE(XPointAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    XClick(mbRight);
    const auto stillOpen = [&] { return cuiFBitsR::Newest() == editor; };
    ASSERT_TRUE(WaitUntil([&] { return !stillOpen() || (grid.Col() == boxCol && grid.Row() == boxRow); }));
    ASSERT_TRUE(stillOpen()) << "the editor closed at the click";
    ASSERT_TRUE(LetTimePass(700));
    ASSERT_TRUE(stillOpen()) << "the editor closed after the click";
    EXPECT_EQ(QApplication::activePopupWidget(), popup);
    EXPECT_EQ(shownWindows(), windows) << "a window came up";
    EXPECT_EQ(XStrayWindows(), std::vector<std::string>{});

    XPressKey(VK_ESCAPE);
    EXPECT_TRUE(WaitUntil([] { return cuiFBitsR::Newest() == nullptr; })) << "Esc did not reach the editor";
    EXPECT_EQ(Shown(col, row), before);
    EXPECT_TRUE(BoxTexts().empty());
}

// The end of a read from the radio hands the keyboard back to the sheet's
// cursor while the user stays in the program, but takes nothing from
// another program the user went to during the read: that program keeps the
// keyboard, and the keys typed are its own, none of them in the document.
TEST_F(ProgramKeysAmongOtherPrograms, TheEndOfAReadTakesTheKeyboardFromNoOtherProgram)
{
    constexpr int kPort = 3;
    ScopedMemorySerial serial;
    qmsim::MemoryRadioLink link{serial.ports.Line(kPort)};
    qmsim::CloneRadio radio{link};
    radio.pacing = false;
    radio.SetExtendedAddressing(true);
    radio.SetEndAddress(EepromMap::CloneLast);
    radio.Start();
    for (const bool away : {false, true}) {
        SCOPED_TRACE(away ? "the user goes to another program during the read" : "the user stays in the program");
        XOtherProgram other(OtherLeft, OtherTop, OtherWidth, OtherHeight, "Another program");
        Restart();
        Environ().ComPort = kPort;
        // The radio holds the program's new document.
        cmcEeprom image(Main().CurrentImage());
        ASSERT_EQ(Static2Dynamic(image, false, false, false), kPackOk);
        radio.memory.assign(image.Data(), image.Data() + EepromMap::CloneSize);
        OpenNode(Main().Tree()->View()->Item(2)); // the Banks page
        // The cursor on the first bank's name, where a letter typed opens
        // the name editor.
        int col = 0, row = 0;
        ASSERT_TRUE(FindCell(CL_Mch_BankText, 0, col, row));
        ClickCell(col, row);
        ASSERT_TRUE(WaitUntil([&] { return Ready(); })) << "the main window never had the keyboard";

        const int reads = radio.Stats().readsDone;
        plat::MenuItem* read = MenuItem(CL_Menu_Clone_Read);
        ASSERT_NE(read, nullptr);
        read->Click();
        ASSERT_TRUE(WaitUntil([&] { return Main().CloneMan().IsBusy(); })) << "the read did not start";
        if (away) {
            other.Activate();
            ASSERT_TRUE(WaitUntil([&] { return other.HasFocus() && QApplication::activeWindow() == nullptr; }))
                << "the other program never had the keyboard";
        }
        ASSERT_TRUE(time.host.AdvanceUntil(
            [&] {
                ProcessMessages();
                return !Main().CloneMan().IsBusy();
            },
            120000, 10));
        EXPECT_EQ(radio.Stats().readsDone, reads + 1);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        // The program's own steps after the read (the page opened again for
        // the data read), on its clock ...
        Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
        ASSERT_NE(Main().CurrentSheet(), nullptr) << "no page open after the read";
        if (!away) {
            ExpectDownMovesTheCursor(Main(), Form(), col, row);
            continue;
        }
        // ... and on the window system's.
        ASSERT_TRUE(LetTimePass(700));
        EXPECT_TRUE(Form().Enabled()) << "the main window is still kept from the user";
        EXPECT_TRUE(other.HasFocus());
        EXPECT_EQ(QApplication::activeWindow(), nullptr);
        const cmcEeprom wasRead = Main().CurrentImage();
        XTypeText("k");
        EXPECT_TRUE(WaitUntil([&] { return other.Typed() == "k"; })) << other.Typed();
        EXPECT_TRUE(NoEditorOpen()) << "the key opened the bank name's editor";
        EXPECT_TRUE(Main().CurrentImage().Equals(wasRead));
    }
}
