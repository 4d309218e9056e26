// The cloning program on a real X server, keys typed through XTEST as a
// person types them: names typed through the name editors of a list at a
// typist's pace, then command keys; and the keyboard back at the sheet's
// cursor once a window that kept the main window from the user has gone.
#include "tests/app/AppFixture.h"

#include "core/CellNames.h"
#include "core/cmcCellCapsule.h"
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
#include "platform/ui/TreeView.h"
#include "tests/realx/RealX.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/UiDrivers.h"
#include "tests/support/XTestDrivers.h"
#include "ui/cuiFText.h"
#include "ui/cuiGrid.h"
#include "ui/cuiLanguage.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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
    apptest::TestApplication application;
    qmtest::ManualTime time;
    apptest::IsolatedUser user;
    std::unique_ptr<ProgramGlobals> globals;
    std::unique_ptr<TForm1> form;
};

// Clone > Read where the port cannot be opened: the message box that says so
// is answered with Enter, and the keyboard is the sheet's again.
TEST_F(ProgramKeysAndBoxes, TheKeyboardComesBackToTheSheetsCursorOnceAMessageBoxIsAnswered)
{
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

    plat::MenuItem* read = nullptr;
    std::vector<plat::MenuItem*> items{main.Menu()->Root()};
    while (read == nullptr && !items.empty()) {
        plat::MenuItem* item = items.back();
        items.pop_back();
        if (const cmcCellObj* c = cuiMenu::CellOf(item); c != nullptr && c->Label == CL_Menu_Clone_Read) read = item;
        for (int i = 0; i < item->Count(); ++i) items.push_back(item->Items(i));
    }
    ASSERT_NE(read, nullptr);

    // Enter once the box has the keyboard; the box waits in its own message
    // loop meanwhile.
    std::string boxText;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || QApplication::activeWindow() != box) return;
        answer.stop();
        boxText = box->text().toStdString();
        XPressKey(VK_RETURN);
    });
    answer.start(5);
    read->Click();
    ASSERT_TRUE(time.host.AdvanceUntil(
        [&] {
            ProcessMessages();
            return !boxText.empty() && !main.CloneMan().IsBusy() && QApplication::activeModalWidget() == nullptr;
        },
        60000, 10))
        << "no message box was answered";
    EXPECT_NE(boxText.find("The port COM1 cannot be opened."), std::string::npos) << boxText;
    ExpectDownMovesTheCursor(main, *form, col, row);
}
