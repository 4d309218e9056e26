// A user's way through the program: a bank picked in the tree opens its
// channel sheet; frequencies typed into the row marked New become channels
// of that bank, each with a row of its own and a new empty row after it.
#include "tests/app/AppFixture.h"

#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "core/TextFunctions.h"
#include "core/cmcCellCapsule.h"
#include "core/cmcCellObj.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indMain.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiFText.h"
#include "ui/cuiGrid.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <QAbstractScrollArea>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

class BankEditing : public apptest::ProgramFixture {
protected:
    int ColumnOf(int label)
    {
        const int row = Grid().RowCount() - 1;
        for (int col = 0; col < Grid().ColCount(); ++col)
            if (Sheet().CellAt(col, row).Label == label) return col;
        return -1;
    }
    int RoomInTitle()
    {
        const std::string& text = Sheet().TitleLabel()->Caption();
        const size_t dash = text.rfind("- ");
        return dash == std::string::npos ? -1 : std::atoi(text.c_str() + dash + 2);
    }
};

TEST_F(BankEditing, FrequenciesTypedIntoTheNewRowBecomeChannelsOfTheBankPickedInTheTree)
{
    Start();
    Form().SetClientSize(1000, 420);
    plat::TreeView* view = Main().Tree()->View();
    // The radio, its memory channels, the bank operations, then bank 1 and 2.
    view->SetSelected(view->Item(4));
    Wait(400);
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_Mch_Lmr");
    const int emptyRow = Grid().RowCount() - 1;
    const int freq = ColumnOf(CL_Mch_FreqR);
    ASSERT_GE(freq, 0);
    EXPECT_EQ(CellText(0, emptyRow), "New");
    const int room = RoomInTitle();

    TypeInto(freq, emptyRow, "146.05");
    TypeInto(freq, emptyRow + 1, "155.3");
    EXPECT_EQ(BankChannelCount(1), 2);
    EXPECT_EQ(BankChannelCount(0), 0);
    ASSERT_EQ(Grid().RowCount(), emptyRow + 3);
    EXPECT_EQ(CellText(freq, emptyRow), "146.050000");
    EXPECT_EQ(CellText(freq, emptyRow + 1), "155.300000");
    EXPECT_EQ(CellText(0, emptyRow + 1), "2-  2");
    EXPECT_EQ(CellText(0, emptyRow + 2), "New");
    EXPECT_EQ(RoomInTitle(), room - 2);
    EXPECT_TRUE(Main().IsModified());
    // Once the check has run, the bank's node shows a filled bank.
    constexpr int EmptyBankIcon = 4, FilledBankIcon = 5;
    EXPECT_EQ(view->Item(4)->ImageIndex(), EmptyBankIcon);
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    EXPECT_EQ(view->Item(4)->ImageIndex(), FilledBankIcon);
    EXPECT_EQ(view->Item(3)->ImageIndex(), EmptyBankIcon);

    // The first digit makes the channel; a frequency beyond the radio's
    // range then leaves it without one, shown empty, for the user to retype.
    TypeInto(freq, emptyRow + 2, "5000");
    EXPECT_EQ(BankChannelCount(1), 3);
    EXPECT_EQ(CellText(0, emptyRow + 2), "2-  3");
    EXPECT_EQ(CellText(freq, emptyRow + 2), "");
    EXPECT_TRUE(BoxTexts().empty());
    ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / "app-bank-sheet.png").string()));
}

// A key typed into any cell of an empty channel row goes to the column that
// makes a channel of the bank's type: the cursor moves there, the view
// scrolls to show it, and the key starts the edit there as it does typed
// into that cell itself, so that Enter makes the channel with what was
// typed. On an LTR bank that column lies far to the right of the name.
TEST_F(BankEditing, AKeyTypedIntoAnEmptyChannelRowIsEditedInTheEntryColumnOfTheBankType)
{
    struct Case {
        const char* what;
        bool (*setType)(int bank, int on);  // null: conventional
        int entry;
        const char* typed;
        uint32_t (*made)(const datCh& ch);
        uint32_t expected;
    };
    const Case cases[] = {
        {"LTR", SetLtrBank, CL_Grp_RxId, "7", [](const datCh& ch) { return uint32_t(ch.GrpRxId); }, 7},
        {"ZEPH", SetZephBank, CL_Mch_ZEPH_Unit_Dec, "7", [](const datCh& ch) { return uint32_t(ch.ZephUnit); }, 7},
        {"multisite", SetMultisiteBank, CL_Mch_Multisite_Unit_Dec, "7",
         [](const datCh& ch) { return uint32_t(ch.ZephUnit); }, 7},
        {"conventional", nullptr, CL_Mch_FreqR, "146.05", [](const datCh& ch) { return uint32_t(ch.RxFreq); }, 146050000},
    };
    // Bank 2, whose first channel 2-1 is channel 0: either a channel of the
    // bank with nothing in it yet, or the New row of the empty bank.
    constexpr int kBank = 1;
    for (const Case& c : cases) {
        for (const bool emptyBank : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (emptyBank ? ", New row" : ", empty channel"));
            StartModel(indMain::ModelTypeLmr, false, false);
            Form().SetClientSize(1000, 420);
            if (c.setType) {
                ASSERT_TRUE(c.setType(kBank, 1));
            }
            SetBankChannelCount(kBank, emptyBank ? 0 : 1);
            OpenPage(ProgramBankSheets(indMain::ModelTypeLmr)[kBank]);
            int nameCol = 0, row = 0, entryCol = 0, entryRow = 0;
            ASSERT_TRUE(FindCell(CL_Mch_Text, 0, nameCol, row));
            ASSERT_TRUE(FindCell(c.entry, 0, entryCol, entryRow));
            ASSERT_EQ(entryRow, row);
            ASSERT_EQ(CellText(0, row), emptyBank ? "New" : "2-  1");
            ClickCell(nameCol, row);
            Wait();

            plat::TypeText(Form(), c.typed);
            Wait();
            EXPECT_EQ(Grid().Col(), entryCol);
            EXPECT_EQ(Grid().Row(), row);
            const plat::Memo* editor = Sheet().InlineEditor();
            ASSERT_NE(editor, nullptr) << "the typed key opened no editor";
            EXPECT_TRUE(editor->Visible());
            EXPECT_EQ(editor->RawText(), c.typed);
            plat::SendKey(Form(), plat::VK_RETURN);
            Wait();

            datCh ch(&Main().CurrentImage());
            EXPECT_EQ(c.made(ch.Unpack(MchRecordKind(), 0)), c.expected);
            EXPECT_EQ(BankChannelCount(kBank), 1);
            EXPECT_EQ(CellText(0, row), "2-  1");
            EXPECT_EQ(Grid().Col(), entryCol);
            EXPECT_EQ(Grid().Row(), row);
            // The cell is in view, the whole of it.
            const plat::Rect shown = Grid().GetCellRect(entryCol, row);
            EXPECT_FALSE(shown.IsEmpty());
            EXPECT_LE(shown.right, Grid().ClientWidth());
            EXPECT_LE(shown.bottom, Grid().ClientHeight());
            EXPECT_FALSE(CellText(entryCol, row).empty());
            EXPECT_TRUE(BoxTexts().empty());
        }
    }
}

// Esc in the editor that a key typed into the New row opened cancels the
// entry and takes back the channel the key made: the row is the New row
// again, the banks hold what they held, the memory is as it was and a
// document that was unchanged before the key is unchanged after it. The key
// goes to the name column, from where the sheet sends it on to the column
// that makes a channel of the bank's type.
TEST_F(BankEditing, EscInTheFirstEntryOfTheNewRowTakesBackTheChannelTheKeyMade)
{
    struct Case {
        const char* what;
        int modelType;
        bool (*setType)(int bank, int on);  // null: conventional
    };
    const Case cases[] = {
        {"LMR conventional", indMain::ModelTypeLmr, nullptr},
        {"LMR LTR", indMain::ModelTypeLmr, SetLtrBank},
        {"LMR ZEPH", indMain::ModelTypeLmr, SetZephBank},
        {"LMR multisite", indMain::ModelTypeLmr, SetMultisiteBank},
        {"PMR conventional", indMain::ModelTypePmr, nullptr},
        {"PMR vote zone", indMain::ModelTypePmr, SetVoteZoneBank},
    };
    // Bank 2 holds channel 0, bank 3 channel 1 with a frequency: the channel
    // the key makes in bank 2 pushes bank 3's channel up one place.
    constexpr int kBank = 1, kNewRowIndex = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartModel(c.modelType, false, false);
        Form().SetClientSize(1000, 420);
        if (c.setType) {
            ASSERT_TRUE(c.setType(kBank, 1));
        }
        SetBankChannelCount(kBank, 1);
        SetBankChannelCount(kBank + 1, 1);
        datCh next(&Main().CurrentImage());
        next.Unpack(MchRecordKind(), 1);
        next.RxFreq = next.TxFreq = 151625000;
        next.Pack(MchRecordKind(), 1);
        Main().Pack(Main().CurrentImage());
        Main().MarkSaved();
        OpenPage(ProgramBankSheets(c.modelType)[kBank]);
        int nameCol = 0, row = 0;
        ASSERT_TRUE(FindCell(CL_Mch_Text, kNewRowIndex, nameCol, row));
        ASSERT_EQ(CellText(0, row), "New");
        const int rows = Grid().RowCount();
        const cmcEeprom before = Main().CurrentImage();
        ClickCell(nameCol, row);
        Wait();

        plat::TypeText(Form(), "7");
        Wait();
        const plat::Memo* editor = Sheet().InlineEditor();
        ASSERT_NE(editor, nullptr) << "the typed key opened no editor";
        ASSERT_TRUE(editor->Visible());
        ASSERT_EQ(BankChannelCount(kBank), 2) << "the typed key made no channel";
        const int entryCol = Grid().Col();
        plat::SendKey(Form(), plat::VK_ESCAPE);
        Wait();

        EXPECT_FALSE(editor->Visible());
        EXPECT_EQ(BankChannelCount(kBank), 1);
        EXPECT_EQ(BankChannelCount(kBank + 1), 1);
        EXPECT_EQ(Grid().RowCount(), rows);
        EXPECT_EQ(CellText(0, row), "New");
        EXPECT_EQ(Grid().Col(), entryCol);
        EXPECT_EQ(Grid().Row(), row);
        EXPECT_TRUE(Main().CurrentImage().Equals(before)) << "the memory is not as it was";
        EXPECT_FALSE(Main().IsModified());
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// An entry committed keeps the channel its first key made, whichever way it
// is committed; Esc in the next edit of that channel cancels only that edit.
TEST_F(BankEditing, AFirstEntryCommittedKeepsItsChannelAndEscCancelsOnlyTheNextEdit)
{
    enum class Commit { Return, Down, ClickElsewhere };
    const std::pair<const char*, Commit> ways[] = {
        {"Return", Commit::Return},
        {"Down", Commit::Down},
        {"a click on another cell", Commit::ClickElsewhere},
    };
    constexpr int kBank = 1, kNewRowIndex = 1;
    for (const auto& [what, way] : ways) {
        SCOPED_TRACE(what);
        StartModel(indMain::ModelTypeLmr, false, false);
        Form().SetClientSize(1000, 420);
        SetBankChannelCount(kBank, 1);
        Main().MarkSaved();
        OpenPage(ProgramBankSheets(indMain::ModelTypeLmr)[kBank]);
        int freqCol = 0, row = 0;
        ASSERT_TRUE(FindCell(CL_Mch_FreqR, kNewRowIndex, freqCol, row));
        ClickCell(freqCol, row);
        Wait();

        plat::TypeText(Form(), "146.05");
        Wait();
        ASSERT_NE(Sheet().InlineEditor(), nullptr);
        ASSERT_TRUE(Sheet().InlineEditor()->Visible());
        switch (way) {
        case Commit::Return: plat::SendKey(Form(), plat::VK_RETURN); break;
        case Commit::Down: plat::SendKey(Form(), plat::VK_DOWN); break;
        case Commit::ClickElsewhere: ClickCell(freqCol, row - 1); break;
        }
        Wait();
        EXPECT_FALSE(Sheet().InlineEditor()->Visible());
        datCh ch(&Main().CurrentImage());
        EXPECT_EQ(ch.Unpack(MchRecordKind(), kNewRowIndex).RxFreq, 146050000u);
        EXPECT_EQ(BankChannelCount(kBank), 2);
        EXPECT_EQ(CellText(0, row), "2-  2");
        EXPECT_EQ(CellText(0, row + 1), "New");
        EXPECT_TRUE(Main().IsModified());

        ClickCell(freqCol, row);
        Wait();
        plat::TypeText(Form(), "155.3");
        Wait();
        ASSERT_TRUE(Sheet().InlineEditor()->Visible());
        plat::SendKey(Form(), plat::VK_ESCAPE);
        Wait();
        EXPECT_FALSE(Sheet().InlineEditor()->Visible());
        EXPECT_EQ(ch.Unpack(MchRecordKind(), kNewRowIndex).RxFreq, 146050000u);
        EXPECT_EQ(BankChannelCount(kBank), 2);
        EXPECT_EQ(CellText(0, row), "2-  2");
        EXPECT_TRUE(Main().IsModified());
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// Esc in the editor of a channel the bank already holds cancels the edit and
// nothing else, also when the channel has nothing in it yet.
TEST_F(BankEditing, EscInTheEditorOfAChannelOfTheBankLeavesTheChannel)
{
    constexpr int kBank = 1;
    for (const uint32_t stored : {146050000u, 0u}) {
        SCOPED_TRACE(stored != 0 ? "a channel with a frequency" : "a channel with nothing in it yet");
        StartModel(indMain::ModelTypeLmr, false, false);
        Form().SetClientSize(1000, 420);
        SetBankChannelCount(kBank, 1);
        datCh ch(&Main().CurrentImage());
        ch.Unpack(MchRecordKind(), 0);
        ch.RxFreq = ch.TxFreq = stored;
        ch.Pack(MchRecordKind(), 0);
        Main().Pack(Main().CurrentImage());
        Main().MarkSaved();
        OpenPage(ProgramBankSheets(indMain::ModelTypeLmr)[kBank]);
        int freqCol = 0, row = 0;
        ASSERT_TRUE(FindCell(CL_Mch_FreqR, 0, freqCol, row));
        ASSERT_EQ(CellText(0, row), "2-  1");
        const int rows = Grid().RowCount();
        const cmcEeprom before = Main().CurrentImage();
        ClickCell(freqCol, row);
        Wait();

        plat::TypeText(Form(), "7");
        Wait();
        ASSERT_NE(Sheet().InlineEditor(), nullptr);
        ASSERT_TRUE(Sheet().InlineEditor()->Visible());
        plat::SendKey(Form(), plat::VK_ESCAPE);
        Wait();
        EXPECT_FALSE(Sheet().InlineEditor()->Visible());
        EXPECT_EQ(BankChannelCount(kBank), 1);
        EXPECT_EQ(Grid().RowCount(), rows);
        EXPECT_EQ(CellText(0, row), "2-  1");
        EXPECT_TRUE(Main().CurrentImage().Equals(before));
        EXPECT_FALSE(Main().IsModified());
        EXPECT_TRUE(BoxTexts().empty());
    }
}

// A key typed at the cursor after the user scrolled the cursor's cell out of
// view with the scroll bar brings the cell back and starts its edit there:
// the in-place editor of a frequency and the pop-up editor of a name alike.
TEST_F(BankEditing, AKeyTypedAtACursorScrolledOutOfViewBringsItsCellBackAndEditsIt)
{
    StartModel(indMain::ModelTypeLmr, false, false);
    Form().SetClientSize(700, 420);
    constexpr int kBank = 1;
    SetBankChannelCount(kBank, 1);
    OpenPage(ProgramBankSheets(indMain::ModelTypeLmr)[kBank]);
    int freqCol = 0, row = 0, nameCol = 0, nameRow = 0;
    ASSERT_TRUE(FindCell(CL_Mch_FreqR, 0, freqCol, row));
    ASSERT_TRUE(FindCell(CL_Mch_Text, 0, nameCol, nameRow));
    ASSERT_EQ(nameRow, row);
    const auto scrollAway = [&](int col) {
        ClickCell(col, row);
        Wait();
        Grid().SetLeftCol(Grid().ColCount() - 1);
        Wait();
        ASSERT_EQ(Grid().Col(), col);
        ASSERT_TRUE(Grid().GetCellRect(col, row).IsEmpty()) << "the window is too wide to scroll the cell away";
    };
    const auto inView = [&](int col) {
        const plat::Rect shown = Grid().GetCellRect(col, row);
        EXPECT_FALSE(shown.IsEmpty());
        EXPECT_LE(shown.right, Grid().ClientWidth());
    };

    scrollAway(freqCol);
    plat::TypeText(Form(), "146.05");
    Wait();
    inView(freqCol);
    const plat::Memo* editor = Sheet().InlineEditor();
    ASSERT_NE(editor, nullptr) << "the typed key opened no editor";
    EXPECT_TRUE(editor->Visible());
    EXPECT_EQ(editor->RawText(), "146.05");
    plat::SendKey(Form(), plat::VK_RETURN);
    Wait();
    datCh ch(&Main().CurrentImage());
    EXPECT_EQ(ch.Unpack(MchRecordKind(), 0).RxFreq, 146050000u);

    scrollAway(nameCol);
    plat::TypeText(Form(), "n");
    Wait();
    inView(nameCol);
    cuiFText* text = cuiFText::Newest();
    ASSERT_NE(text, nullptr) << "the typed key opened no name editor";
    plat::TypeText(*text->Window(), "orth");
    plat::SendKey(*text->Window(), plat::VK_RETURN);
    Wait();
    EXPECT_EQ(cuiFText::Newest(), nullptr);
    EXPECT_EQ(std::string(ch.Unpack(MchRecordKind(), 0).Text, 5), "north");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BankEditing, TheRowMenuOnTheNewRowOffersNothingThatReachesTheNextBank)
{
    Start();
    Form().SetClientSize(1000, 420);
    // Bank 2 (index 1) with channels 2-1 to 2-3, bank 3 with one channel.
    datCh ch(&Main().CurrentImage());
    SetBankChannelCount(1, 3);
    SetBankChannelCount(2, 1);
    for (int n = 0; n < 4; ++n) {
        ch.Unpack(MchRecordKind(), n);
        ch.RxFreq = uint32_t(146000000 + 12500 * n);
        ch.Pack(MchRecordKind(), n);
    }
    plat::TreeView* view = Main().Tree()->View();
    view->SetSelected(view->Item(4));
    Wait(400);
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_Mch_Lmr");
    const int newRow = Grid().RowCount() - 1;
    ASSERT_EQ(CellText(0, newRow), "New");
    const int freq = ColumnOf(CL_Mch_FreqR);
    auto click = [&](int row, plat::MouseButton button) {
        const plat::Rect r = Grid().GetCellRect(freq, row);
        plat::ClickAt(Grid(), (r.left + r.right) / 2, (r.top + r.bottom) / 2, button);
    };
    auto enabled = [&](int label) {
        plat::MenuItem* item = Sheet().PopupCuiMenu()->FindItem(nullptr, label);
        return item != nullptr && item->Enabled() ? 1 : 0;
    };
    auto state = [&] {
        std::string s;
        for (int label : {CL_PMenu_Copy, CL_PMenu_CarryUp, CL_PMenu_CarryDown, CL_PMenu_Clear, CL_PMenu_Delete})
            s += std::to_string(enabled(label));
        return s;
    };

    // From the bank's last channel to the New row: the menu judges the New row.
    click(newRow - 1, plat::mbLeft);
    click(newRow, plat::mbLeft);
    click(newRow, plat::mbRight);
    ASSERT_NE(Sheet().PopupCuiMenu(), nullptr);
    EXPECT_TRUE(Sheet().PopupMenu()->Menu()->isVisible());
    EXPECT_EQ(state(), "00000");  // copy, up, down, clear, delete
    Sheet().PopupMenu()->Menu()->hide();
    // The first channel moves down only, the last one up only.
    click(newRow - 3, plat::mbLeft);
    EXPECT_EQ(state(), "10111");
    click(newRow - 1, plat::mbLeft);
    EXPECT_EQ(state(), "11011");

    // Clear and Delete sent to the New row all the same touch nothing (the
    // engine packs the tables after a command).
    Main().Pack(Main().CurrentImage());
    const cmcEeprom before = Main().CurrentImage();
    click(newRow, plat::mbLeft);
    for (int command : {CL_PMenu_Clear, CL_PMenu_Delete}) Sheet().DoAction(Grid().Col(), newRow, 0, command, nullptr);
    Wait();
    EXPECT_TRUE(Main().CurrentImage().Equals(before));
    EXPECT_EQ(BankChannelCount(1), 3);
    EXPECT_EQ(BankChannelCount(2), 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BankEditing, TheWarningCheckMarksTheBankOfAFaultyChannelInTheTreeUntilItIsMended)
{
    // A PMR radio's bank 1 holds a channel with MSK signalling whose
    // selective call the signalling cannot use: the program's own check list,
    // on the real data files, marks that bank's node with an error.
    Start(false);
    Environ().ModelType = indMain::ModelTypePmr;
    form = std::make_unique<TForm1>();
    Wait();
    constexpr int Pmr = 2;
    auto channel = [&](bool faulty) {
        datCh ch(&Main().CurrentImage());
        ch.Unpack(Pmr, 0);
        ch.RxFreq = ch.TxFreq = 151625000;
        ch.State.InUse = 1;
        ch.State.Active = 1;
        ch.ChFlagsC.Moni = 6;
        ch.ChFlagsF.MskSig = faulty;
        ch.ChFlagsD.Sel = !faulty;
        ch.Pack(Pmr, 0);
    };
    SetBankChannelCount(0, 1);
    channel(true);
    Main().ScheduleCheck();
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    plat::TreeView* view = Main().Tree()->View();
    // The radio, its memory channels, the bank operations, then the banks.
    EXPECT_EQ(view->Item(3)->OverlayIndex(), cuiTree::ErrorOverlay);
    EXPECT_EQ(view->Item(4)->OverlayIndex(), cuiTree::NoOverlay);
    EXPECT_FALSE(Main().CheckErrors().empty());

    channel(false);
    Main().ScheduleCheck();
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    EXPECT_EQ(view->Item(3)->OverlayIndex(), cuiTree::NoOverlay);
    EXPECT_TRUE(Main().CheckErrors().empty());
}

// A conventional bank hides the trunking columns in the middle of its sheet:
// every step of the scroll bar's arrow, and every key that moves the cursor
// along a channel, still moves the view or the cursor by a column that shows.
TEST_F(BankEditing, ScrollingAndTheCursorStepOverTheHiddenColumnsOfABank)
{
    StartModel(indMain::ModelTypeLmr, true, false);
    OpenPage(ProgramBankSheets(indMain::ModelTypeLmr).front());
    const int zeph = ColumnOf(CL_Mch_ZEPH_Unit_Dec);
    ASSERT_GE(zeph, 0);
    ASSERT_EQ(Grid().ColWidths(zeph), 0) << "hidden in a conventional bank";
    ASSERT_GT(Grid().ColWidths(zeph - 1), 0);
    const auto firstShown = [&] {
        int col = Grid().LeftCol();
        while (Grid().ColWidths(col) == 0) ++col;
        return col;
    };
    QScrollBar* bar = qobject_cast<QAbstractScrollArea*>(Grid().Widget())->horizontalScrollBar();
    bar->setValue(bar->minimum());
    int steps = 0;
    for (int before = firstShown(); bar->value() < bar->maximum(); before = firstShown()) {
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        ++steps;
        EXPECT_GT(firstShown(), before) << "step " << steps;
    }
    EXPECT_GT(firstShown(), zeph) << "scrolled past the hidden columns";

    // The cursor along the first channel, from its first column to its last.
    int col = 0, row = 0;
    ASSERT_TRUE(FindCell(CL_Mch_Inh, 0, col, row));
    ClickCell(col, row);
    for (int key = 0; key < Grid().ColCount(); ++key) {
        const int at = Grid().Col();
        plat::SendKey(Form(), plat::VK_RIGHT);
        Wait();
        if (Grid().Col() == at) break;
        EXPECT_GT(Grid().ColWidths(Grid().Col()), 0);
        const plat::Rect cell = Grid().GetCellRect(Grid().Col(), row);
        EXPECT_FALSE(cell.IsEmpty()) << "column " << Grid().Col();
        EXPECT_LE(cell.right, Grid().ClientWidth()) << "column " << Grid().Col();
    }
    EXPECT_GT(Grid().Col(), zeph) << "the cursor went past the hidden columns";
}

// The hint over a bank sheet stays whole while the sheet is scrolled to its
// last columns: it runs on over every column, so part of it always shows.
TEST_F(BankEditing, TheHintStaysWholeWhenTheSheetScrollsSideways)
{
    for (int modelType : {indMain::ModelTypeLmr, indMain::ModelTypePmr}) {
        SCOPED_TRACE(modelType == indMain::ModelTypeLmr ? "LMR" : "PMR");
        StartModel(modelType, false, false);
        OpenPage(ProgramBankSheets(modelType).front());
        Grid().SetLeftCol(Grid().ColCount() - 1);
        Wait();
        ASSERT_GT(Grid().LeftCol(), Grid().FixedCols() + 8);
        int shown = 0;
        for (int col = 0; col < Grid().FixedCols(); ++col) shown += Grid().ColWidths(col);
        for (int col = Grid().LeftCol(); col < Grid().ColCount(); ++col)
            if ((Sheet().CellAt(col, 0).FlagsA & cmcCellObj::LetterPlus) != 0) shown += Grid().ColWidths(col);
        shown = std::min(shown, Grid().ClientWidth());
        const cmcCellObj& hint = Sheet().CellAt(0, 0);
        plat::Canvas& canvas = Grid().GetCanvas();
        Sheet().ApplyCellFont(hint, canvas.GetFont());
        EXPECT_LE(MultiLineTextExtent(canvas, hint.GetText()).cx, shown) << hint.GetText();
    }
}

// The emergency divert column offers what the model's memory keeps: on LMR a
// divert to channel 1-2 set on channel 1-1 comes back from the saved file; a
// PMR radio's memory keeps the divert mode but no target channel, so there
// the column steps through the modes without "Direct channel", and a divert
// to a zone chosen in it comes back from the saved file.
TEST_F(BankEditing, AnEmergencyDivertIsOfferedAsFarAsSavingKeepsIt)
{
    constexpr int kDivertToZone = 1, kDivertToChannel = 2;
    for (int modelType : {indMain::ModelTypeLmr, indMain::ModelTypePmr}) {
        const bool pmr = modelType == indMain::ModelTypePmr;
        SCOPED_TRACE(pmr ? "PMR" : "LMR");
        StartModel(modelType, true, false);
        const std::string bankPage = ProgramBankSheets(modelType).front();
        OpenPage(bankPage);
        const int col = ColumnOf(CL_Mch_EDivert);
        ASSERT_GE(col, 0);
        datCh channel(&Main().CurrentImage());
        if (pmr) {
            // Space steps through every mode the list offers, back to the first.
            int found = 0, row = 0;
            ASSERT_TRUE(FindCell(CL_Mch_EDivert, 0, found, row));
            std::vector<std::string> offered{CellText(col, row)};
            ClickCell(col, row);
            for (int step = 0; step < 3; ++step) {
                plat::SendKey(Form(), plat::VK_SPACE);
                Wait();
                offered.push_back(CellText(col, row));
            }
            EXPECT_EQ(offered, (std::vector<std::string>{"Current/Global", "Zone", "Current/Global", "Zone"}));
            EXPECT_FALSE(ShowCell(col, row).ErrorMark);
        } else {
            // As the cell's pickers store it: channel index 1.
            channel.Unpack(MchRecordKind(), 0);
            channel.ChFlagsA.EDivert = kDivertToChannel;
            channel.EDivertTarget = 1;
            channel.Pack(MchRecordKind(), 0);
        }
        const int mode = pmr ? kDivertToZone : kDivertToChannel;
        EXPECT_EQ(channel.Unpack(MchRecordKind(), 0).ChFlagsA.EDivert, mode);
        const std::string shown = LabelText(CL_Mch_EDivert, 0);
        const std::string file = user.Documents() + "divert" + std::to_string(modelType) + ".icf";
        dialogs.AnswerFile(file);
        ASSERT_EQ(Main().FileSaveAs(), 0);
        ASSERT_EQ(Main().FileNew(), 0);
        ASSERT_EQ(Main().OpenFile(file), 0);
        OpenPage(bankPage);
        EXPECT_EQ(LabelText(CL_Mch_EDivert, 0), shown);
        datCh reopened(&Main().CurrentImage());
        reopened.Unpack(MchRecordKind(), 0);
        EXPECT_EQ(reopened.ChFlagsA.EDivert, mode);
        if (!pmr) {
            EXPECT_EQ(reopened.EDivertTarget, 1);
        }
    }
    EXPECT_TRUE(BoxTexts().empty());
}

// A PMR channel read in with a divert to a channel (as files saved by older
// versions hold, or a radio may) still sends that mode to the radio: the
// cell shows it as an error, the bank's tree node is marked and Clone > Write
// refuses, until a mode the memory keeps is chosen.
TEST_F(BankEditing, APmrDivertToAChannelIsAnErrorThatStopsAWriteUntilAKeptModeIsChosen)
{
    constexpr int kDivertToChannel = 2;
    StartModel(indMain::ModelTypePmr, true, false);
    const std::string bankPage = ProgramBankSheets(indMain::ModelTypePmr).front();
    datCh channel(&Main().CurrentImage());
    channel.Unpack(MchRecordKind(), 0);
    channel.ChFlagsA.EDivert = kDivertToChannel;
    channel.Pack(MchRecordKind(), 0);
    OpenPage(bankPage);
    int col = 0, row = 0;
    ASSERT_TRUE(FindCell(CL_Mch_EDivert, 0, col, row));
    const Shown stored = ShowCell(col, row);
    EXPECT_EQ(stored.Text, "Direct channel");
    EXPECT_TRUE(stored.ErrorMark);
    int errors = 0;
    Main().UpdateCheckList(&errors, nullptr);
    EXPECT_GT(errors, 0);
    const std::vector<std::string>& named = Main().CheckErrors();
    EXPECT_NE(std::find(named.begin(), named.end(), bankPage), named.end()) << "the bank's node is marked";
    dialogs.Answer(plat::IDOK);
    Choose(MenuItem(CL_Menu_Clone_Write));
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("The data contain errors", 0), 0u) << BoxTexts()[0];

    // Space takes the cell to a mode the memory keeps: the mark and the
    // check's error go.
    ClickCell(col, row);
    plat::SendKey(Form(), plat::VK_SPACE);
    Wait();
    const Shown chosen = ShowCell(col, row);
    EXPECT_EQ(chosen.Text, "Current/Global");
    EXPECT_FALSE(chosen.ErrorMark);
    EXPECT_EQ(channel.Unpack(MchRecordKind(), 0).ChFlagsA.EDivert, 0);
    Main().UpdateCheckList(&errors, nullptr);
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(Main().CheckErrors().empty());
}

TEST_F(BankEditing, TheBanksPageOfEitherModelShowsAValueInEveryCell)
{
    // The initial file's banks as the Banks page of the tree shows them:
    // every setting a bank starts with is one its list offers.
    for (int modelType : {indMain::ModelTypeLmr, indMain::ModelTypePmr}) {
        SCOPED_TRACE(modelType == indMain::ModelTypeLmr ? "LMR" : "PMR");
        form.reset();
        globals.reset();
        Start(false);
        Environ().ModelType = modelType;
        form = std::make_unique<TForm1>();
        Wait();
        plat::TreeView* view = Main().Tree()->View();
        view->SetSelected(view->Item(2));
        Wait(400);
        ASSERT_NE(Main().CurrentSheet(), nullptr);
        ASSERT_GT(Grid().RowCount(), 100);
        EXPECT_EQ(Main().CurrentSheetKey(), modelType == indMain::ModelTypeLmr ? "GI_Sheet_BankOpLtr" : "GI_Sheet_BankOpPmr");
        EXPECT_EQ(CellText(2, Grid().FixedRows()), "Conventional");
        for (int row = 0; row < Grid().RowCount(); ++row)
            for (int col = 0; col < Grid().ColCount(); ++col)
                ASSERT_NE(CellText(col, row), "error") << "column " << col << ", row " << row;
    }
}

TEST_F(BankEditing, APmrVoteZoneKeepsItsSettingsThroughSavingAndOpening)
{
    // Bank 1 of a PMR radio is a vote zone with one channel: the Banks page
    // shows its vote-zone settings, and one changed there comes back from
    // the saved file.
    StartModel(indMain::ModelTypePmr, false, false);
    constexpr int Pmr = 2;
    SetVoteZoneBank(0, 1);
    SetBankChannelCount(0, 1);
    {
        datCh ch(&Main().CurrentImage());
        ch.Unpack(Pmr, 0);
        ch.RxFreq = ch.TxFreq = 151625000;
        ch.Pack(Pmr, 0);
    }
    OpenPage("GI_Sheet_BankOpPmr,Bank %d,%d,0");
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_BankOpPmr");
    int col = 0, row = 0;
    for (int label : {CL_VoteZone_RfPo, CL_VoteZone_Scrm_On, CL_VoteZone_Scrm_Type, CL_VoteZone_Scrm_Code,
                      CL_VoteZone_Encryption, CL_VoteZone_Fast_Mute}) {
        ASSERT_TRUE(FindCell(label, 0, col, row)) << CellLabelName(label);
        EXPECT_NE(CellText(col, row), "---") << CellLabelName(label);
    }
    ASSERT_TRUE(FindCell(CL_VoteZone_Fast_Mute, 0, col, row));
    const std::string before = CellText(col, row);
    ClickCell(col, row);
    plat::SendKey(Form(), plat::VK_SPACE);
    Wait();
    const std::string after = CellText(col, row);
    ASSERT_NE(after, before);
    datCh bank(&Main().CurrentImage());
    const int fastMute = bank.Unpack(13, 0).VoteZoneFlags.FastMute;

    const std::string file = user.Documents() + "vote.icf";
    dialogs.AnswerFile(file);
    Choose(MenuItem(CL_Menu_File_SaveAs));
    Choose(MenuItem(CL_Menu_File_New));
    EXPECT_EQ(bank.Unpack(13, 0).VoteZoneFlags.FastMute, 0);
    dialogs.AnswerFile(file);
    Choose(MenuItem(CL_Menu_File_Open));
    EXPECT_EQ(bank.Unpack(13, 0).VoteZoneFlags.FastMute, fastMute);
    OpenPage("GI_Sheet_BankOpPmr,Bank %d,%d,0");
    EXPECT_EQ(LabelText(CL_VoteZone_Fast_Mute, 0), after);
}

} // namespace
