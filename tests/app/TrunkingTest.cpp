// A technician's way through an LTR bank in the running program: the bank's
// Home repeater cell opens the repeater window; repeaters typed there and a
// home repeater chosen clear the check; the bank's channels take their group
// IDs on the bank sheet; Cancel in the window puts everything back.
#include "tests/app/AppFixture.h"

#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "cells/ValueHandlers.h"
#include "core/cmcCellCapsule.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indEnviron.h"
#include "model/indMain.h"
#include "model/iuiRptSetWin.h"
#include "model/iuiSh_Mch.h"
#include "platform/ui/Form.h"
#include "platform/ui/Help.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

namespace {

class Trunking : public apptest::ProgramFixture {
protected:
    static std::string Text(cuiSheet& sheet, int col, int row)
    {
        cmcCellCapsule capsule;
        sheet.FillCapsule(col, row, capsule);
        indActiveCell().Exec(&capsule, 0);
        return capsule.Text;
    }
    // Clicks the cell (scrolled into view) and sends the keys.
    void Click(cuiSheet& sheet, plat::Form& window, int col, int row)
    {
        cuiGrid& grid = *sheet.Grid();
        if (col > grid.LastVisibleCol()) grid.SetLeftCol(col);
        if (row > grid.LastVisibleRow()) grid.SetTopRow(row);
        const plat::Rect r = grid.GetCellRect(col, row);
        plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        (void)window;
        Wait();
    }
    void TypeInto(cuiSheet& sheet, plat::Form& window, int col, int row, const std::string& text)
    {
        Click(sheet, window, col, row);
        plat::TypeText(window, text);
        plat::SendKey(window, plat::VK_RETURN);
        Wait();
    }
    void SavePicture(const plat::Control& control, const std::string& name)
    {
        ASSERT_TRUE(plat::SavePng(control, (qmtest::OutputDir() / ("trunking-" + name)).string()));
    }
    // Whether windows come and go in the window system's own time, as on
    // a real X server (where a window manager also moves a new window about
    // meanwhile, which closes a pick list open over it); on the offscreen
    // platform a window is what it is asked to be at once.
    static bool WindowsTakeTheirTime() { return QGuiApplication::platformName() != "offscreen"; }
    // Waits until the window has the keyboard, where that takes its time.
    static void WaitUntilActive(plat::Form& window)
    {
        if (!WindowsTakeTheirTime()) return;
        EXPECT_TRUE(plat::WaitFor([&] { return window.Widget()->isActiveWindow(); }))
            << "the window " << window.Caption() << " never had the keyboard";
    }
    // The repeater window that has just been asked for, once it has the
    // keyboard; null when it did not open.
    static iuiRptSetWin* RepeaterWindow()
    {
        plat::WaitFor([] { return iuiRptSetWin::Current() != nullptr; });
        iuiRptSetWin* window = iuiRptSetWin::Current();
        if (window != nullptr) WaitUntilActive(*window->Window());
        return window;
    }
    // Closes the repeater window with its button, and waits until it has
    // gone and the main window has the keyboard again.
    void CloseWindow(plat::Button* button)
    {
        button->Click();
        Wait();
        if (plat::WaitFor([] { return iuiRptSetWin::Current() == nullptr; })) WaitUntilActive(Form());
    }
    // Opens the pick list of the cell with Enter; null when none opened.
    cuiFlector* OpenPickList(cuiSheet& sheet, plat::Form& window, int col, int row)
    {
        Click(sheet, window, col, row);
        plat::SendKey(window, plat::VK_RETURN);
        Wait();
        plat::WaitFor([] {
            const cuiFlector* pick = cuiFlector::Newest();
            return pick != nullptr && QApplication::activePopupWidget() == pick->Window()->Widget();
        });
        return cuiFlector::Newest();
    }
    // Opens the repeater window of bank 0 from the Banks page.
    iuiRptSetWin* OpenWindow()
    {
        WaitUntilActive(Form());
        plat::TreeView* view = Main().Tree()->View();
        view->SetSelected(view->Item(2));
        Wait(400);
        cuiSheet& banks = *Main().CurrentSheet();
        const int col = ColumnOf(banks, CL_Mch_Rpt);
        const int row = banks.Grid()->FixedRows();
        Click(banks, Form(), col, row);
        plat::SendKey(Form(), plat::VK_RETURN);
        Wait();
        return RepeaterWindow();
    }
    // Starts the program afresh, readies a repeater window and says how to
    // open it: that of bank 0 once setType has made it a bank of its type,
    // or with no type that of a site typed into the multisite site list.
    void ReadyRepeaterWindow(bool (*setType)(int bank, int on), std::function<iuiRptSetWin*()>& open)
    {
        form.reset();
        globals.reset();
        Start();
        Form().SetClientSize(1100, 600);
        open = [this] { return OpenWindow(); };
        if (setType) {
            ASSERT_TRUE(setType(0, 1));
            return;
        }
        OpenPage("GI_Sheet_Multisite_SiteList,m");
        const int site = MultisiteSiteCount();
        int col = 0, row = 0;
        ASSERT_TRUE(FindCell(CL_MultiSite_SiteID, site, col, row));
        TypeInto(Sheet(), Form(), col, row, "17");
        ASSERT_EQ(MultisiteSiteCount(), site + 1);
        open = [this, site] {
            int col = 0, row = 0;
            if (!FindCell(CL_Multisite_Rpt, site, col, row)) return static_cast<iuiRptSetWin*>(nullptr);
            WaitUntilActive(Form());
            Click(Sheet(), Form(), col, row);
            plat::SendKey(Form(), plat::VK_RETURN);
            Wait();
            return RepeaterWindow();
        };
    }
};

TEST_F(Trunking, AnLtrBankIsSetUpThroughTheRepeaterWindowAndItsChannelsGroupColumns)
{
    Start();
    Form().SetClientSize(1100, 600);
    SetLtrBank(0, 1);
    Main().ScheduleCheck();
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    EXPECT_FALSE(Main().CheckErrors().empty());

    iuiRptSetWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(Form().Enabled());
    cuiSheet& list = *window->Sheet();
    plat::Form& w = *window->Window();
    const int freq = ColumnOf(list, CL_Rpt_FreqR);
    ASSERT_GE(freq, 0);
    int row = list.Grid()->RowCount() - 1;
    EXPECT_EQ(Text(list, 0, row), "New");
    TypeInto(list, w, freq, row, "451.5");
    TypeInto(list, w, freq, row + 1, "452.5");
    ASSERT_EQ(GroupItemCount(0, 22), 2);
    EXPECT_EQ(Text(list, freq, row), "451.500000");
    EXPECT_EQ(Text(list, ColumnOf(list, CL_Rpt_FreqT), row + 1), "457.500000");

    // The second repeater becomes the home repeater through its list.
    const int home = ColumnOf(list, CL_Rpt_Atr);
    cuiFlector* pick = OpenPickList(list, w, home, row + 1);
    ASSERT_NE(pick, nullptr);
    plat::SendKey(*pick->Window(), plat::VK_DOWN);
    plat::SendKey(*pick->Window(), plat::VK_RETURN);
    Wait();
    EXPECT_TRUE(plat::WaitFor([] { return cuiFlector::Newest() == nullptr; })) << "the pick list stayed";
    EXPECT_EQ(Text(list, home, row + 1), "H");
    SavePicture(w, "repeater-window.png");

    CloseWindow(window->OkButton());
    EXPECT_EQ(iuiRptSetWin::Current(), nullptr);
    EXPECT_TRUE(Form().Enabled());
    Main().ScheduleCheck();
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    EXPECT_TRUE(Main().CheckErrors().empty());

    // The bank's sheet: a channel made by its receive group ID.
    plat::TreeView* view = Main().Tree()->View();
    view->SetSelected(view->Item(3));
    Wait(400);
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_Mch_Lmr");
    cuiSheet& bank = *Main().CurrentSheet();
    const int rxId = ColumnOf(bank, CL_Grp_RxId);
    ASSERT_GE(rxId, 0);
    const int newRow = bank.Grid()->RowCount() - 1;
    TypeInto(bank, Form(), rxId, newRow, "12");
    ASSERT_EQ(BankChannelCount(0), 1);
    TypeInto(bank, Form(), ColumnOf(bank, CL_Grp_HomeRptCh), newRow, "2");
    datCh ch(&Main().CurrentImage());
    ch.Unpack(MchRecordKind(), BankFirstChannel(0));
    EXPECT_EQ(ch.GrpRxId, 12);
    EXPECT_EQ(ch.GrpHomeRptCh, 2);
    // A new channel's transmit ID follows its receive ID until it is set apart.
    const int txId = ColumnOf(bank, CL_Grp_TxId);
    EXPECT_EQ(ch.GrpTxId, 12);
    EXPECT_EQ(Text(bank, txId, newRow), "<-");
    TypeInto(bank, Form(), txId, newRow, "30");
    TypeInto(bank, Form(), rxId, newRow, "40");
    ch.Unpack(MchRecordKind(), BankFirstChannel(0));
    EXPECT_EQ(ch.GrpRxId, 40);
    EXPECT_EQ(ch.GrpTxId, 30);
    SavePicture(Form(), "ltr-bank-sheet.png");
    EXPECT_TRUE(BoxTexts().empty());
}

// Every channel of an LTR bank goes to the radio and into a file with its
// bank's home repeater, so the channels' Home repeater cells show the bank's
// and take no other: what they show before saving comes back after it.
TEST_F(Trunking, AChannelsHomeRepeaterIsItsBanksAndComesBackFromTheFileAsShown)
{
    constexpr int kLtrRepeaters = 22, kRepeaters = 3, kBankHome = 1;
    Start();
    Form().SetClientSize(1100, 600);
    SetLtrBank(0, 1);
    SetGroupItemCount(0, kRepeaters, kLtrRepeaters);
    datCh item(&Main().CurrentImage());
    for (int k = 0; k < kRepeaters; ++k) {
        item.Unpack(kLtrRepeaters, GroupFirstItem(0, kLtrRepeaters) + k);
        item.RptRxFreq = 451500000 + 1000000 * k;
        item.RptTxFreq = item.RptRxFreq + 5000000;
        item.Attr.HomeRpt = k + 1 == kBankHome;
        item.Commit();
    }
    item.Unpack(13, 0);
    item.LtrHomeRpt = kBankHome;
    item.Commit();
    SetBankChannelCount(0, 3);
    for (int n = 0; n < 3; ++n) {
        item.Unpack(MchRecordKind(), n);
        item.GrpRxId = item.GrpTxId = uint8_t(10 + n);
        item.Commit();
    }

    const std::string bankPage = ProgramBankSheets(indMain::ModelTypeLmr).front();
    OpenPage(bankPage);
    const int home = ColumnOf(Sheet(), CL_Grp_HomeRptCh);
    ASSERT_GE(home, 0);
    const int first = Grid().RowCount() - 4;  // the three channels, then New
    const char* typed[] = {"2", "1", "5"};
    std::vector<std::string> shown;
    for (int n = 0; n < 3; ++n) {
        TypeInto(Sheet(), Form(), home, first + n, typed[n]);
        shown.push_back(Text(Sheet(), home, first + n));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "1"}));

    const std::string file = user.Documents() + "home.icf";
    dialogs.AnswerFile(file);
    ASSERT_EQ(Main().FileSaveAs(), 0);
    ASSERT_EQ(Main().FileNew(), 0);
    ASSERT_EQ(Main().OpenFile(file), 0);
    OpenPage(bankPage);
    datCh reopened(&Main().CurrentImage());
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(Text(Sheet(), home, first + n), shown[size_t(n)]) << "channel " << n + 1;
        EXPECT_EQ(reopened.Unpack(MchRecordKind(), n).GrpHomeRptCh, kBankHome) << "channel " << n + 1;
    }
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(Trunking, CancelInTheRepeaterWindowPutsBackWhatItChanged)
{
    Start();
    Form().SetClientSize(1100, 600);
    SetLtrBank(0, 1);
    const cmcEeprom before(Main().CurrentImage());
    iuiRptSetWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    cuiSheet& list = *window->Sheet();
    const int freq = ColumnOf(list, CL_Rpt_FreqR);
    const int row = list.Grid()->RowCount() - 1;
    TypeInto(list, *window->Window(), freq, row, "451.5");
    ASSERT_EQ(GroupItemCount(0, 22), 1);
    // The list also renames its bank; the tree follows.
    const std::string name = FormatBankName(before, 0);
    TypeInto(list, *window->Window(), ColumnOf(list, CL_Rpt_Text), row, "HILLTOP");
    Wait();
    const plat::TreeNode* bankNode = Main().Tree()->View()->Item(3);
    ASSERT_NE(FormatBankName(Main().CurrentImage(), 0), name);
    EXPECT_EQ(bankNode->Text(), FormatBankName(Main().CurrentImage(), 0));

    dialogs.Answer(plat::IDOK);  // discard the changes
    CloseWindow(window->CancelButton());
    EXPECT_EQ(iuiRptSetWin::Current(), nullptr);
    EXPECT_EQ(GroupItemCount(0, 22), 0);
    EXPECT_EQ(BoxTexts().size(), 1u);
    cmcEeprom packedBefore(before);
    Main().Pack(packedBefore);
    EXPECT_TRUE(Main().CurrentImage().Equals(packedBefore));
    EXPECT_EQ(bankNode->Text(), name);

    // A rename alone is a change that Cancel asks about and puts back.
    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    cuiSheet& again = *window->Sheet();
    TypeInto(again, *window->Window(), ColumnOf(again, CL_Rpt_Text), again.Grid()->RowCount() - 1, "VALLEY");
    ASSERT_NE(FormatBankName(Main().CurrentImage(), 0), name);
    dialogs.Answer(plat::IDOK);
    CloseWindow(window->CancelButton());
    EXPECT_EQ(iuiRptSetWin::Current(), nullptr);
    EXPECT_EQ(BoxTexts().size(), 2u);
    EXPECT_EQ(FormatBankName(Main().CurrentImage(), 0), name);
    EXPECT_EQ(bankNode->Text(), name);
}

// Every row of an LTR bank's repeater list shows the bank's name: a name
// typed on any of them shows on all of them at once, as the rows are drawn
// again, not only on the row it was typed on.
TEST_F(Trunking, ABankNameTypedOnOneRowOfTheRepeaterWindowShowsOnEveryRow)
{
    constexpr int kLtrRepeaters = 22, kRepeaters = 3;
    Start();
    Form().SetClientSize(1100, 600);
    SetLtrBank(0, 1);
    SetGroupItemCount(0, kRepeaters, kLtrRepeaters);
    datCh item(&Main().CurrentImage());
    for (int k = 0; k < kRepeaters; ++k) {
        item.Unpack(kLtrRepeaters, GroupFirstItem(0, kLtrRepeaters) + k);
        item.RptRxFreq = 451500000 + 1000000 * k;
        item.RptTxFreq = item.RptRxFreq + 5000000;
        item.Commit();
    }
    iuiRptSetWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    cuiSheet& list = *window->Sheet();
    cuiGrid& grid = *list.Grid();
    // What the window shows: the text each cell drew when it was last painted.
    std::map<std::pair<int, int>, std::string> shown;
    grid.OnDrawCell = [&, draw = grid.OnDrawCell](int col, int row, const plat::Rect& rect,
                                                  plat::GridDrawState state) {
        shown[{col, row}] = Text(list, col, row);
        draw(col, row, rect, state);
    };
    grid.Invalidate();
    Wait();
    ASSERT_TRUE(plat::WaitFor([&] { return !shown.empty(); })) << "the list was never drawn";
    const int nameCol = ColumnOf(list, CL_Rpt_Text);
    std::vector<int> nameRows;
    for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
        if (list.CellAt(nameCol, row).Label == CL_Rpt_Text) nameRows.push_back(row);
    ASSERT_EQ(nameRows.size(), size_t(kRepeaters + 1)) << "the repeaters and New";

    // Typed on a repeater between others, then on the row marked New.
    const struct {
        int row;
        const char* name;
    } typed[] = {{nameRows[1], "HILLTOP"}, {nameRows.back(), "VALLEY"}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.name);
        TypeInto(list, *window->Window(), nameCol, t.row, t.name);
        const std::string name = Text(list, nameCol, t.row);
        ASSERT_NE(name.find(t.name), std::string::npos);
        // (The window draws what changed once it is back in its message loop.)
        plat::WaitFor([&] {
            return std::all_of(nameRows.begin(), nameRows.end(), [&](int row) {
                const auto cell = shown.find({nameCol, row});
                return cell != shown.end() && cell->second == name;
            });
        });
        for (int row : nameRows) {
            const auto cell = shown.find({nameCol, row});
            ASSERT_NE(cell, shown.end()) << "row " << row << " is out of view";
            EXPECT_EQ(cell->second, name) << "row " << row;
        }
    }
    window->OkButton()->Click();
    Wait();
    EXPECT_TRUE(BoxTexts().empty());
}

// What the window of each repeater list marks on its repeaters (the LTR
// bank's home, either home of a ZEPH bank, either collecting repeater of a
// multisite site) is a change that Cancel asks about and puts back: a mark
// left behind would go to the radio with the next write.
TEST_F(Trunking, CancelInTheWindowOfEachRepeaterListPutsBackAHomeMarkedThere)
{
    struct Case {
        const char* what;
        bool (*setType)(int bank, int on);  // bank 0 of the type; null: a new site
        int freqLabel;
        int homeLabel;
        int steps;  // down the home cell's list: the entry that marks the repeater
    };
    const Case cases[] = {
        {"LTR home", SetLtrBank, CL_Rpt_FreqR, CL_Rpt_Atr, 1},
        {"ZEPH first home", SetZephBank, CL_Rpt_ZEPH_FreqR, CL_Rpt_ZEPH_Atr, 1},
        {"ZEPH second home", SetZephBank, CL_Rpt_ZEPH_FreqR, CL_Rpt_ZEPH_Atr, 2},
        {"first collecting repeater", nullptr, CL_Rpt_Multisite_FreqR, CL_Multisite_Atr_Collect, 1},
        {"second collecting repeater", nullptr, CL_Rpt_Multisite_FreqR, CL_Multisite_Atr_Collect, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::function<iuiRptSetWin*()> open;
        ASSERT_NO_FATAL_FAILURE(ReadyRepeaterWindow(c.setType, open));
        // Two repeaters, taken with OK.
        iuiRptSetWin* window = open();
        ASSERT_NE(window, nullptr);
        const int row = window->Sheet()->Grid()->RowCount() - 1;
        const int freq = ColumnOf(*window->Sheet(), c.freqLabel);
        TypeInto(*window->Sheet(), *window->Window(), freq, row, "451.5");
        TypeInto(*window->Sheet(), *window->Window(), freq, row + 1, "452.5");
        CloseWindow(window->OkButton());
        ASSERT_EQ(iuiRptSetWin::Current(), nullptr);
        cmcEeprom before(Main().CurrentImage());
        Main().Pack(before);

        // The second repeater marked through its home cell's list.
        window = open();
        ASSERT_NE(window, nullptr);
        cuiSheet& list = *window->Sheet();
        const int home = ColumnOf(list, c.homeLabel);
        const std::string shown = Text(list, home, row + 1);
        cuiFlector* pick = OpenPickList(list, *window->Window(), home, row + 1);
        ASSERT_NE(pick, nullptr);
        for (int step = 0; step < c.steps; ++step) plat::SendKey(*pick->Window(), plat::VK_DOWN);
        plat::SendKey(*pick->Window(), plat::VK_RETURN);
        Wait();
        EXPECT_TRUE(plat::WaitFor([] { return cuiFlector::Newest() == nullptr; })) << "the pick list stayed";
        ASSERT_NE(Text(list, home, row + 1), shown) << "not marked";

        const size_t boxes = BoxTexts().size();
        dialogs.Answer(plat::IDOK);  // discard the changes
        CloseWindow(window->CancelButton());
        EXPECT_EQ(iuiRptSetWin::Current(), nullptr);
        EXPECT_EQ(BoxTexts().size(), boxes + 1) << "Cancel asked nothing";
        cmcEeprom after(Main().CurrentImage());
        Main().Pack(after);
        EXPECT_TRUE(after.Equals(before));
    }
}

// Esc in a cell's editor of a repeater window closes the editor and is
// spent there: what was typed is dropped and the window stays open. The next
// Esc is the Cancel button's, which asks before it puts back the window's
// changes.
TEST_F(Trunking, EscInACellsEditorClosesItAloneAndTheNextEscCancelsTheWindow)
{
    const struct {
        const char* what;
        bool (*setType)(int bank, int on);  // null: a new multisite site
        int freqLabel;
    } windows[] = {
        {"LTR bank", SetLtrBank, CL_Rpt_FreqR},
        {"ZEPH bank", SetZephBank, CL_Rpt_ZEPH_FreqR},
        {"multisite site", nullptr, CL_Rpt_Multisite_FreqR},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        std::function<iuiRptSetWin*()> open;
        ASSERT_NO_FATAL_FAILURE(ReadyRepeaterWindow(w.setType, open));
        cmcEeprom before(Main().CurrentImage());
        Main().Pack(before);
        iuiRptSetWin* window = open();
        ASSERT_NE(window, nullptr);
        cuiSheet& list = *window->Sheet();
        plat::Form& win = *window->Window();
        const int freq = ColumnOf(list, w.freqLabel);
        const int row = list.Grid()->RowCount() - 1;
        TypeInto(list, win, freq, row, "451.5");  // a change for Cancel to ask about
        const std::string shown = Text(list, freq, row + 1);
        Click(list, win, freq, row + 1);
        plat::TypeText(win, "452.5");
        ASSERT_TRUE(list.InlineEditor() != nullptr && list.InlineEditor()->Visible()) << "no editor opened";
        const size_t boxes = BoxTexts().size();

        plat::SendKey(win, plat::VK_ESCAPE);
        Wait();
        ASSERT_EQ(iuiRptSetWin::Current(), window) << "the window went with the editor";
        EXPECT_FALSE(list.InlineEditor()->Visible());
        EXPECT_EQ(BoxTexts().size(), boxes) << "Cancel asked";
        EXPECT_EQ(Text(list, freq, row + 1), shown) << "what was typed went in";

        dialogs.Answer(plat::IDOK);  // discard the changes
        plat::SendKey(win, plat::VK_ESCAPE);
        EXPECT_TRUE(plat::WaitFor([] { return iuiRptSetWin::Current() == nullptr; }));
        EXPECT_EQ(BoxTexts().size(), boxes + 1) << "Cancel asked nothing";
        cmcEeprom after(Main().CurrentImage());
        Main().Pack(after);
        EXPECT_TRUE(after.Equals(before));
    }
}

// The repeater window has no menu bar: the command keys its row menu shows
// work on its sheet as the Edit menu's do in the main window. Ctrl+C and
// Ctrl+V carry a repeater to another row; F1 opens the help of the cell.
TEST_F(Trunking, TheRowMenusCommandKeysWorkInTheRepeaterWindow)
{
    std::vector<plat::HelpRequest> requests;
    plat::ScopedHelpHandler handler{[&](const plat::HelpRequest& r) {
        requests.push_back(r);
        return true;
    }};
    Start();
    Form().SetClientSize(1100, 600);
    SetLtrBank(0, 1);
    iuiRptSetWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    cuiSheet& list = *window->Sheet();
    plat::Form& w = *window->Window();
    const int freq = ColumnOf(list, CL_Rpt_FreqR);
    const int row = list.Grid()->RowCount() - 1;
    TypeInto(list, w, freq, row, "451.5");
    TypeInto(list, w, freq, row + 1, "452.5");
    ASSERT_EQ(GroupItemCount(0, 22), 2);

    Click(list, w, freq, row);
    plat::SendKey(w, 'C', plat::ssCtrl);
    Wait();
    Click(list, w, freq, row + 1);
    dialogs.Answer(plat::IDOK);  // over the repeater there
    plat::SendKey(w, 'V', plat::ssCtrl);
    Wait();
    EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
    EXPECT_EQ(Text(list, freq, row + 1), "451.500000");
    EXPECT_EQ(Text(list, ColumnOf(list, CL_Rpt_FreqT), row + 1), "456.500000");

    cmcCellCapsule cell;
    list.FillCapsule(freq, row, cell);
    const int context = Main().HelpContextId(cell);
    Click(list, w, freq, row);
    plat::SendKey(w, plat::VK_F1);
    Wait();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, plat::HELP_CONTEXTPOPUP);
    EXPECT_EQ(requests[0].data, context);
    EXPECT_EQ(iuiRptSetWin::Current(), window);
    EXPECT_EQ(BoxTexts().size(), 1u);
    window->OkButton()->Click();
    Wait();
}

TEST_F(Trunking, OkWithoutEditsChangesNothingAndKeepsThePlacementForNextTime)
{
    Start();
    Form().SetClientSize(1100, 600);
    SetLtrBank(0, 1);
    const cmcEeprom before(Main().CurrentImage());
    iuiRptSetWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    const dst_EditFormPos* open = Environ().EditFormPosition("GI_Sheet_RptSetWin");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->Open, 1);
    window->Window()->SetBounds(40, 30, 700, 400);
    CloseWindow(window->OkButton());
    EXPECT_EQ(iuiRptSetWin::Current(), nullptr);
    // The Banks page packs the image for its free-space figures.
    cmcEeprom packedBefore(before);
    Main().Pack(packedBefore);
    EXPECT_TRUE(Main().CurrentImage().Equals(packedBefore));
    EXPECT_TRUE(BoxTexts().empty());
    const dst_EditFormPos* closed = Environ().EditFormPosition("GI_Sheet_RptSetWin");
    ASSERT_NE(closed, nullptr);
    EXPECT_EQ(closed->Open, 0);
    EXPECT_EQ(closed->Width, 700);

    // The next window opens where this one was.
    window = OpenWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Window()->Width(), 700);
    window->OkButton()->Click();
    Wait();
}

TEST_F(Trunking, TabGoesFromOkToCancelLoadAndSaveInTheRepeaterWindow)
{
    Start();
    SetLtrBank(0, 1);
    iuiRptSetWin* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    plat::Form& form = *window->Window();
    const plat::Button* const order[] = {window->CancelButton(), window->LoadButton(), window->SaveButton()};
    window->OkButton()->SetFocus();
    ASSERT_TRUE(window->OkButton()->Focused());
    for (const plat::Button* next : order) {
        plat::SendKey(form, plat::VK_TAB);
        EXPECT_TRUE(next->Focused()) << next->Caption();
    }
    window->OkButton()->Click();
    Wait();
}

// The ZEPH ID and talk-group lists end in the row where a new entry is
// typed, titled New as on every other list.
TEST_F(Trunking, TheZephListsTitleTheRowAfterTheirLastEntryNew)
{
    Start();
    const struct {
        const char* spec;
        int entryLabel;
        int (*count)();
    } pages[] = {
        {"GI_Sheet_ZEPH_Ind_Id,x 9", CL_ZEPH_Ind_Id_Dec, [] { return IndListCount(28); }},
        {"GI_Sheet_ZEPH_Grp_Id,q 9", CL_ZEPH_Grp_Id_Dec, [] { return TgListCount(29); }},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.spec);
        OpenPage(page.spec);
        const int count = page.count();
        int col = 0, row = 0;
        ASSERT_TRUE(FindCell(page.entryLabel, count, col, row));
        EXPECT_EQ(CellText(0, row), "New");
        TypeInto(Sheet(), Form(), col, row, "1500");
        ASSERT_EQ(page.count(), count + 1);
        std::string number = CellText(0, row);
        number.erase(0, number.find_first_not_of(' '));
        EXPECT_EQ(number, std::to_string(count + 1));
        ASSERT_TRUE(FindCell(page.entryLabel, count + 1, col, row));
        EXPECT_EQ(CellText(0, row), "New");
    }
    EXPECT_TRUE(BoxTexts().empty());
}

}  // namespace
