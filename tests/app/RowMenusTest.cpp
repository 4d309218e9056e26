// The row menus of the list sheets in the running program, opened from the
// keyboard as a technician opens them: every list sheet of either model
// offers Delete and Insert exactly where its rows can be deleted and
// inserted, and Clear exactly where its rows can be cleared, and the Edit
// menu of the main window offers the same. Clear from either menu sets a
// user character and a channel group back to the defaults; Copy, Paste and
// (for a channel group) Move carry them to other rows.
#include "tests/app/AppFixture.h"
#include "tests/app/FullImage.h"

#include "cells/CellQueries.h"
#include "core/CellNames.h"
#include "core/cmcCellObj.h"
#include "core/cmcGTex.h"
#include "model/datCh.h"
#include "model/indMain.h"
#include "model/iuiRptSetWin.h"
#include "model/iuiSh_Mch.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiCEdit.h"
#include "ui/cuiGrid.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"

#include <QImage>
#include <QMenu>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace {

// The lists whose rows are deleted and inserted one by one, each with its
// references renumbered: channels (LMR, PMR), digital IDs and talk groups,
// LTR repeaters, ZEPH repeaters, IDs and talk groups, multisite sites,
// repeaters, IDs and talk groups.
const std::set<int> kDeletableKinds{1, 2, 18, 19, 22, 27, 28, 29, 30, 31, 32, 33};

// The lists whose rows Clear sets back to the defaults: the ones above, and
// the user characters, MDC aliases and channel groups. Clear on any other
// list would do nothing.
const std::set<int> kClearableKinds{1, 2, 3, 4, 18, 19, 22, 24, 27, 28, 29, 30, 31, 32, 33, 34};

// The user characters of the portable and the mobile set: every text names
// one by its code, which is its row, so their rows never move.
const std::set<int> kFixedPlaceKinds{3, 4};

// The lists of fixed length, which offer none of the three: the tone list
// and the NAC channels.
const std::set<int> kFixedLengthKinds{7, 20};

// What a row menu offers.
struct Offer {
    bool Clear = false;
    bool Delete = false;
    bool Insert = false;
    bool Move = false;
};

std::string ToText(const Offer& o)
{
    return std::string(o.Clear ? "Clear" : "no Clear") + ", " + (o.Delete ? "Delete" : "no Delete") + ", " +
           (o.Insert ? "Insert" : "no Insert") + ", " + (o.Move ? "Move" : "no Move");
}

class RowMenus : public apptest::ProgramFixture {
protected:
    static bool Shows(const cuiMenu* menu, int label)
    {
        plat::MenuItem* item = menu != nullptr ? menu->FindItem(nullptr, label) : nullptr;
        return item != nullptr && item->Visible();
    }
    static Offer OfferOf(const std::function<bool(int label)>& shows)
    {
        return {shows(CL_PMenu_Clear), shows(CL_PMenu_Delete), shows(CL_PMenu_Insert),
                shows(CL_PMenu_CarryUp) || shows(CL_PMenu_CarryDown)};
    }
    // Puts the cursor on the cell and presses the menu key: what the row
    // menu that opens offers (nothing when none opens).
    Offer OpenRowMenu(cuiSheet& sheet, int col, int row)
    {
        cuiGrid& grid = *sheet.Grid();
        if (col >= grid.FixedCols() && (col < grid.LeftCol() || col > grid.LastVisibleCol())) grid.SetLeftCol(col);
        if (row >= grid.FixedRows() && (row < grid.TopRow() || row > grid.LastVisibleRow())) grid.SetTopRow(row);
        const plat::Rect r = grid.GetCellRect(col, row);
        plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Wait();
        plat::SendMenuKey(grid);
        Wait();
        const cuiMenu* menu = sheet.PopupCuiMenu();
        const bool open = menu != nullptr && sheet.PopupMenu()->Menu()->isVisible();
        if (sheet.CellAt(col, row).FindPopupMenu() != nullptr) {
            EXPECT_TRUE(open) << "the menu key opens the cell's row menu";
        }
        const Offer offer = open ? OfferOf([menu](int label) { return Shows(menu, label); }) : Offer{};
        if (open) sheet.PopupMenu()->Menu()->hide();
        Wait();
        return offer;
    }
    // The Edit menu of the main window, which mirrors the row menu.
    Offer EditMenuOffer()
    {
        return OfferOf([this](int label) { return MenuItem(label) != nullptr && MenuItem(label)->Visible(); });
    }
    // Checks the row menu of one cell of each list kind on the sheet (the
    // cells of a list entry that the cursor can take, whether or not they
    // have a row menu) and records the kinds met.
    void CheckSheet(cuiSheet& sheet, bool mainSheet, const std::string& what)
    {
        cuiGrid& grid = *sheet.Grid();
        std::set<int> kinds;
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) {
                const cmcCellObj& cell = sheet.CellAt(col, row);
                const int kind = RecordKindOfCategory(cell.Category);
                if (kind == 0 || (cell.FlagsB & cmcCellObj::LetterS) == 0 || grid.ColWidths(col) <= 0 ||
                    !kinds.insert(kind).second)
                    continue;
                SCOPED_TRACE(what + ", kind " + std::to_string(kind));
                const Offer offer = OpenRowMenu(sheet, col, row);
                const bool deletable = kDeletableKinds.count(kind) != 0;
                // Move is required nowhere, and refused where rows keep
                // their place.
                const bool move = offer.Move && kFixedPlaceKinds.count(kind) == 0;
                EXPECT_EQ(ToText(offer), ToText({kClearableKinds.count(kind) != 0, deletable, deletable, move}));
                if (mainSheet) {
                    EXPECT_EQ(ToText(EditMenuOffer()), ToText(offer)) << "the Edit menu";
                }
                met[kind] = true;
            }
    }
    // Opens the repeater window from the repeater cell of the row with the
    // index, checks its sheet and closes it.
    void CheckRepeaterWindow(int label, int index, const std::string& what)
    {
        int col = 0, row = 0;
        ASSERT_TRUE(FindCell(label, index, col, row)) << what;
        ClickCell(col, row);
        plat::SendKey(Form(), plat::VK_RETURN);
        Wait();
        iuiRptSetWin* window = iuiRptSetWin::Current();
        ASSERT_NE(window, nullptr) << what;
        CheckSheet(*window->Sheet(), false, what);
        window->OkButton()->Click();
        Wait();
    }

    std::map<int, bool> met;
};

TEST_F(RowMenus, EveryListSheetOffersClearDeleteAndInsertExactlyWhereTheyChangeItsRows)
{
    for (int modelType : {indMain::ModelTypeLmr, indMain::ModelTypePmr}) {
        const std::string model = modelType == indMain::ModelTypeLmr ? "LMR" : "PMR";
        StartModel(modelType, true, true);
        const std::vector<apptest::BankType> types = apptest::BankTypes(modelType);
        for (const std::string& spec : TreePages(int(types.size()))) {
            OpenPage(spec);
            ASSERT_NE(Main().CurrentSheet(), nullptr) << spec;
            CheckSheet(Sheet(), true, model + " " + spec);
            // The repeaters of the trunked banks and of the sites have their
            // own window.
            if (Main().CurrentSheetKey().rfind("GI_Sheet_BankOp", 0) == 0) {
                for (size_t b = 0; b < types.size(); ++b) {
                    if (types[b] == apptest::BankType::Ltr || types[b] == apptest::BankType::Zeph)
                        CheckRepeaterWindow(CL_Mch_Rpt, int(b), model + " repeaters of bank " + std::to_string(b));
                }
            }
            if (Main().CurrentSheetKey() == "GI_Sheet_Multisite_SiteList")
                CheckRepeaterWindow(CL_Multisite_Rpt, 0, model + " repeaters of site 0");
            ASSERT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().text;
        }
    }
    // The walk met every list that clears, deletes and inserts rows (the
    // user characters, MDC aliases and channel groups included), and the
    // lists of fixed length.
    for (const std::set<int>* kinds : {&kClearableKinds, &kDeletableKinds, &kFixedLengthKinds})
        for (int kind : *kinds) EXPECT_TRUE(met[kind]) << "no sheet of kind " << kind;
}

// An entry of the lists that only Clear, Copy, Paste and Move change: its
// page, record kind and the label of the cell its row menu is opened on;
// how to change it and what of it is stored.
struct ListEntry {
    const char* page;
    int kind;
    int label;
    std::function<void(datCh&)> change;
    std::function<std::string(const datCh&)> stored;
};

std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < n; ++i) text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}

const ListEntry kListEntries[] = {
    {"Portable Radio Characters", 3, CL_CEdit, [](datCh& r) { std::memset(r.CharBitmap, 0x5A, sizeof r.CharBitmap); },
     [](const datCh& r) { return Hex(r.CharBitmap, sizeof r.CharBitmap); }},
    {"Mobile Radio Characters", 4, CL_CEdit_Mob,
     [](datCh& r) { std::memset(r.CharBitmapMob, 0x5A, sizeof r.CharBitmapMob); },
     [](const datCh& r) { return Hex(r.CharBitmapMob, sizeof r.CharBitmapMob); }},
    // A group of the fifth scan list.
    {"Channel Groups", 34, CL_Comm_ChGrp_Type,
     [](datCh& r) {
         r.ChGrpType = 2;
         r.ChGrpNumber = 4;
     },
     [](const datCh& r) { return std::to_string(r.ChGrpType) + "/" + std::to_string(r.ChGrpNumber); }},
};

class RowCommands : public apptest::ProgramFixture {
protected:
    std::string Stored(const ListEntry& e, cmcEeprom& image, int index)
    {
        datCh record(&image);
        record.Unpack(e.kind, index);
        return e.stored(record);
    }
    bool IsDefault(const ListEntry& e, int index)
    {
        return Stored(e, Main().CurrentImage(), index) == Stored(e, Main().InitialImage(), index);
    }
    // What the page shows of the entry: a channel group's type and number;
    // a character as the sheet draws it and as its editor (opened with
    // Enter, then cancelled) shows its dots.
    std::string Shown(const ListEntry& e, int index)
    {
        if (e.kind == 34) return LabelText(CL_Comm_ChGrp_Type, index) + " / " + LabelText(CL_Comm_ChGrp_Number, index);
        int col = 0, row = 0;
        if (!FindCell(e.label, index, col, row)) return "(no cell)";
        CursorTo(e.label, index);
        const plat::Rect r = Grid().GetCellRect(col, row);
        const QImage cell = Grid().Widget()->grab(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)).toImage();
        const std::string pixels(reinterpret_cast<const char*>(cell.constBits()), size_t(cell.sizeInBytes()));
        plat::SendKey(Form(), plat::VK_RETURN);
        Wait();
        cuiCEdit* editor = cuiCEdit::Newest();
        if (editor == nullptr) return "(no editor)";
        std::string dots;
        for (uint8_t dot : editor->ShownDots()) dots += dot != 0 ? '1' : '0';
        editor->CancelButton()->Click();
        // The window manager gives the main window the keyboard again.
        plat::ActivateFromOutside(Form());
        Wait();
        return "drawn " + std::to_string(std::hash<std::string>{}(pixels)) + ", dots " + dots;
    }
};

// A drawn character of either set and a channel group, cleared from the row
// menu (entry 2) and from the Edit menu (entry 3): Cancel in the question
// keeps the entry; OK sets it back to the defaults, which the page, the
// drawn character and its editor show and the saved file keeps. Entry 4 is
// left changed.
TEST_F(RowCommands, ClearFromEitherMenuSetsACharacterAndAChannelGroupBackToTheDefaults)
{
    StartModel(indMain::ModelTypePmr, false, false);
    const std::string question = g_GTex.GetMultiLineText("GI_AppMess_Conv_Clear");
    for (const ListEntry& e : kListEntries) {
        SCOPED_TRACE(e.page);
        OpenCaption(e.page);
        const std::string plain = Shown(e, 2);
        datCh record(&Main().CurrentImage());
        for (int index : {2, 3, 4}) {
            record.Unpack(e.kind, index);
            e.change(record);
            record.Pack(e.kind, index);
            ASSERT_FALSE(IsDefault(e, index));
        }
        Main().Pack(Main().CurrentImage());
        ASSERT_NE(Shown(e, 2), plain);

        for (const int index : {2, 3}) {
            auto clear = [&] {
                if (index == 2) FromRowMenu(e.label, index, Qt::Key_A);
                else FromEditMenu(e.label, index, Qt::Key_A);
            };
            const std::string changed = Shown(e, index);
            const size_t boxes = dialogs.Boxes().size();
            dialogs.Answer(plat::IDCANCEL);
            clear();
            ASSERT_EQ(dialogs.Boxes().size(), boxes + 1) << "Clear asks first";
            EXPECT_EQ(dialogs.Boxes().back().text, question);
            EXPECT_FALSE(IsDefault(e, index)) << "Cancel keeps entry " << index;
            EXPECT_EQ(Shown(e, index), changed);

            dialogs.Answer(plat::IDOK);
            clear();
            EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
            EXPECT_TRUE(IsDefault(e, index)) << "OK clears entry " << index;
            EXPECT_EQ(Shown(e, index), index == 2 ? plain : Shown(e, 2));
        }
        EXPECT_FALSE(IsDefault(e, 4));
    }

    const std::string file = user.Documents() + "cleared.icf";
    dialogs.AnswerFile(file);
    Choose(MenuItem(CL_Menu_File_Save));
    ASSERT_TRUE(std::filesystem::exists(file));
    Choose(MenuItem(CL_Menu_File_New));
    dialogs.AnswerFile(file);
    Choose(MenuItem(CL_Menu_File_Open));
    for (const ListEntry& e : kListEntries) {
        SCOPED_TRACE(e.page);
        EXPECT_TRUE(IsDefault(e, 2));
        EXPECT_TRUE(IsDefault(e, 3));
        EXPECT_FALSE(IsDefault(e, 4)) << "the file was opened";
    }
    EXPECT_EQ(dialogs.Boxes().size(), 2 * 2 * std::size(kListEntries)) << dialogs.LastBox().text;
}

// The other commands of these rows: Copy and Paste carry an entry to
// another row of its list; a channel group moves up, a character (named
// by its code) cannot move.
TEST_F(RowCommands, CopyPasteAndMoveCarryCharactersAndChannelGroups)
{
    StartModel(indMain::ModelTypePmr, false, false);
    for (const ListEntry& e : kListEntries) {
        SCOPED_TRACE(e.page);
        OpenCaption(e.page);
        datCh record(&Main().CurrentImage());
        record.Unpack(e.kind, 4);
        e.change(record);
        record.Pack(e.kind, 4);
        Main().Pack(Main().CurrentImage());
        const std::string changed = Stored(e, Main().CurrentImage(), 4);

        FromRowMenu(e.label, 4, Qt::Key_C);
        dialogs.Answer(plat::IDOK);  // over the entry there
        FromEditMenu(e.label, 1, Qt::Key_P);
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        EXPECT_EQ(Stored(e, Main().CurrentImage(), 1), changed);
        EXPECT_EQ(Shown(e, 1), Shown(e, 4));
        if (e.kind == 34) {
            FromRowMenu(e.label, 4, Qt::Key_U);
            EXPECT_EQ(Stored(e, Main().CurrentImage(), 3), changed);
            EXPECT_TRUE(IsDefault(e, 4));
        }
    }
    EXPECT_EQ(dialogs.Boxes().size(), std::size(kListEntries)) << dialogs.LastBox().text;
}

}  // namespace
