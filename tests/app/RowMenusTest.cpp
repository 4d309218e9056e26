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
#include "model/indMain.h"
#include "model/iuiRptSetWin.h"
#include "model/iuiSh_Mch.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TestHooks.h"
#include "ui/cuiGrid.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"

#include <QMenu>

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

// What a row menu offers.
struct Offer {
    bool Clear = false;
    bool Delete = false;
    bool Insert = false;
};

std::string ToText(const Offer& o)
{
    return std::string(o.Clear ? "Clear" : "no Clear") + ", " + (o.Delete ? "Delete" : "no Delete") + ", " +
           (o.Insert ? "Insert" : "no Insert");
}

class RowMenus : public apptest::ProgramFixture {
protected:
    static bool Shows(const cuiMenu* menu, int label)
    {
        plat::MenuItem* item = menu != nullptr ? menu->FindItem(nullptr, label) : nullptr;
        return item != nullptr && item->Visible();
    }
    // Puts the cursor on the cell and opens its row menu with the menu key;
    // what the menu offers, and whether it is a row menu (one with Copy).
    Offer OpenRowMenu(cuiSheet& sheet, int col, int row, bool& rowMenu)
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
        EXPECT_TRUE(menu != nullptr && sheet.PopupMenu()->Menu()->isVisible()) << "the menu key opens the row menu";
        rowMenu = Shows(menu, CL_PMenu_Copy);
        const Offer offer{Shows(menu, CL_PMenu_Clear), Shows(menu, CL_PMenu_Delete), Shows(menu, CL_PMenu_Insert)};
        if (sheet.PopupMenu() != nullptr) sheet.PopupMenu()->Menu()->hide();
        Wait();
        return offer;
    }
    // The Edit menu of the main window, which mirrors the row menu.
    Offer EditMenuOffer()
    {
        auto shows = [this](int label) { return MenuItem(label) != nullptr && MenuItem(label)->Visible(); };
        return {shows(CL_PMenu_Clear), shows(CL_PMenu_Delete), shows(CL_PMenu_Insert)};
    }
    // Checks the row menu of one cell of each list kind on the sheet (the
    // cells with a pop-up menu that the cursor can take) and records the
    // kinds met.
    void CheckSheet(cuiSheet& sheet, bool mainSheet, const std::string& what)
    {
        cuiGrid& grid = *sheet.Grid();
        std::set<int> kinds;
        for (int row = grid.FixedRows(); row < grid.RowCount(); ++row)
            for (int col = grid.FixedCols(); col < grid.ColCount(); ++col) {
                const cmcCellObj& cell = sheet.CellAt(col, row);
                const int kind = RecordKindOfCategory(cell.Category);
                if (kind == 0 || cell.FindPopupMenu() == nullptr || (cell.FlagsB & cmcCellObj::LetterS) == 0 ||
                    grid.ColWidths(col) <= 0 || !kinds.insert(kind).second)
                    continue;
                SCOPED_TRACE(what + ", kind " + std::to_string(kind));
                bool rowMenu = false;
                const Offer offer = OpenRowMenu(sheet, col, row, rowMenu);
                if (!rowMenu) continue;
                const bool deletable = kDeletableKinds.count(kind) != 0;
                EXPECT_EQ(ToText(offer), ToText({kClearableKinds.count(kind) != 0, deletable, deletable}));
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
    // The walk met every list that deletes and inserts rows, and the lists
    // of fixed length (the tone list, the NAC channels).
    for (int kind : kDeletableKinds) EXPECT_TRUE(met[kind]) << "no sheet of kind " << kind;
    for (int kind : {7, 20}) EXPECT_TRUE(met[kind]) << "no sheet of kind " << kind;
}

}  // namespace
