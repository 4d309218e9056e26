/*
 * Provides the shared fixture for sheet tests: it resets the global overlay state around each
 * test, loads an overlay built from layout lines, opens a sheet on a 640 by 400 form and records
 * what the sheet's cell handler receives. Call UseLayout before Open, because Open builds the
 * sheet from the overlay loaded into g_GTex. The handler answers render calls with text and logs
 * every other call as an Action, then defers to onAction. Cursor and Dump give string snapshots
 * for comparisons.
 */
#include "tests/support/UiDrivers.h"
#include "tests/ui/SheetFixture.h"


namespace sheettest {

SheetTest::SheetTest()
{
    // Freeing before init makes the state start fresh even if something was loaded before this
    // constructor ran.
    g_GTex.FreeState();
    g_GTex.InitState();
    form.SetClientSize(640, 400);
}

SheetTest::~SheetTest()
{
    // The sheet is built over &g_GTex, so it is destroyed before that state is reset.
    sheet.reset();
    g_GTex.FreeState();
    g_GTex.InitState();
}

void SheetTest::UseLayout(const std::string& style, const std::string& basic, const std::vector<std::string>& cells,
                          const std::vector<std::string>& more)
{
    std::vector<std::string> lines{"#S_Style", style, "#S_BasicCell", basic, "#S_Cells"};
    lines.insert(lines.end(), cells.begin(), cells.end());
    lines.insert(lines.end(), more.begin(), more.end());
    // Sheets read the list of stored widths; an empty one unless given.
    lines.insert(lines.end(), {"#GI_CellWidthRegList", "#End_Of_Ovl"});
    ASSERT_EQ(g_GTex.OpenOverlayLines(std::move(lines)), 1);
}

cuiSheet& SheetTest::Open(const std::string& key, bool popup)
{
    sheet = std::make_unique<cuiSheet>(&form, nullptr, 0, 0, &g_GTex, key, nullptr);
    sheet->SetPopupMode(popup);
    sheet->SetCellHandler([this](cmcCellCapsule* c, int notify) -> CellExecResult {
        // A call with key, command, phase and notify all zero asks for the cell's text and is not
        // logged as an action.
        const bool render = c->Key == 0 && c->Command == 0 && c->Phase == 0 && notify == 0;
        if (render) {
            ++renders;
            c->Text = renderText ? renderText(*c->Cell) : "v" + std::to_string(c->Cell->Index);
            return erNothing;
        }
        Action a;
        // The outer loop stops once the inner break has set a.col; without slots, col and row keep
        // their defaults.
        if (sheet && sheet->HasSlots())
            for (int row = 0; row < Grid().RowCount() && a.col < 0; ++row)
                for (int col = 0; col < Grid().ColCount(); ++col)
                    if (&sheet->CellAt(col, row) == c->Cell) {
                        a.col = col;
                        a.row = row;
                        break;
                    }
        a.label = c->Cell != nullptr ? c->Cell->Label : -1;
        a.index = c->Cell != nullptr ? c->Cell->Index : -1;
        a.key = c->Key;
        a.command = c->Command;
        a.phase = c->Phase;
        a.text = c->EditText;
        a.notify = notify;
        actions.push_back(a);
        return onAction ? onAction(c, notify) : erNothing;
    });
    sheet->Show();
    return *sheet;
}

void SheetTest::DoubleClickAt(int x, int y)
{
    using plat::MouseAction;
    plat::SendMouse(Grid(), MouseAction::Down, x, y);
    plat::SendMouse(Grid(), MouseAction::Up, x, y);
    // Down, up, double click, up is the sequence a real double click sends.
    plat::SendMouse(Grid(), MouseAction::DoubleClick, x, y);
    plat::SendMouse(Grid(), MouseAction::Up, x, y);
}

std::string SheetTest::Cursor() { return std::to_string(Grid().Col()) + "," + std::to_string(Grid().Row()); }

std::string SheetTest::Dump()
{
    std::string out;
    for (int row = 0; row < Grid().RowCount(); ++row) {
        if (row > 0) out += " / ";
        for (int col = 0; col < Grid().ColCount(); ++col) {
            if (col > 0) out += ",";
            const cmcCellObj& cell = sheet->CellAt(col, row);
            // Labelled cells show as "#" plus their index, so two rows might dump as "A,B / #0,x".
            out += cell.Label != CL_NoLabel ? "#" + std::to_string(cell.Index) : cell.GetText();
        }
    }
    return out;
}

} // namespace sheettest
