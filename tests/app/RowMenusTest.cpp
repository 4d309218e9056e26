// The row menus of the list sheets in the running program, opened from the
// keyboard as a technician opens them: every list sheet of either model
// offers Delete and Insert exactly where its rows can be deleted and
// inserted, and Clear exactly where its rows can be cleared, and the Edit
// menu of the main window offers the same.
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
#include "platform/ui/TestHooks.h"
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

}  // namespace
