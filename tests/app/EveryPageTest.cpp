// Every page of the running program, for both model types, on the document
// File > New gives and on a full one: each opens from its node in the tree,
// builds its sheet and draws, no message box appears, and no cell shows the
// text of a value outside its list or of a label without a behaviour.
#include "tests/app/AppFixture.h"
#include "tests/app/FullImage.h"

#include "core/CellNames.h"
#include "core/TextFunctions.h"
#include "core/cmcCellObj.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indMain.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiGrid.h"
#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/TestPrinter.h"
#include "ui/cuiFlector.h"
#include "ui/cuiMain.h"
#include "ui/cuiPrinter.h"
#include "ui/cuiSheet.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace {

bool ShowsAFault(const std::string& text)
{
    return text.find("error") != std::string::npos || text.find("*Yet*") != std::string::npos;
}

class EveryPage : public apptest::ProgramFixture {
protected:
    // The cursor may stand on the cell, and its column shows.
    bool Selectable(int col, int row)
    {
        return (Sheet().CellAt(col, row).FlagsB & cmcCellObj::LetterS) != 0 && Grid().ColWidths(col) > 0;
    }
    // The width a cell has to draw in: its column and the columns that
    // continue it on the right.
    int SpanWidth(int col, int row)
    {
        int width = Grid().ColWidths(col);
        for (int c = col + 1; c < Grid().ColCount() && (Sheet().CellAt(c, row).FlagsA & cmcCellObj::LetterPlus) != 0; ++c)
            width += Grid().ColWidths(c);
        return width;
    }
    // The text of a cell is drawn whole, in the font it is drawn in, over
    // the columns of it that show (a cell whose columns are all hidden and
    // the continuations of a cell aside).
    void ExpectTextFits(int col, int row, const std::string& text)
    {
        const cmcCellObj& cell = Sheet().CellAt(col, row);
        if (text.empty() || SpanWidth(col, row) <= 0 || (cell.FlagsA & cmcCellObj::LetterPlus) != 0) return;
        plat::Canvas& canvas = Grid().GetCanvas();
        Sheet().ApplyCellFont(cell, canvas.GetFont());
        const int width = MultiLineTextExtent(canvas, text).cx;
        EXPECT_LE(width, SpanWidth(col, row)) << "cell " << col << "," << row << " is cut: " << text;
    }
};

// The bank nodes all open the one channel sheet: on the new document they
// are alike, on the full one they differ by the bank's type; one bank of
// each type (the types repeat in bank order) and the last bank are opened.
// Each page is painted once.
TEST_F(EveryPage, OpensBuildsAndDrawsOnANewAndOnAFullDocumentOfEitherModel)
{
    struct Case {
        const char* what;
        int modelType;
        bool full;
    };
    const Case cases[] = {{"LMR, new", indMain::ModelTypeLmr, false},
                          {"LMR, full", indMain::ModelTypeLmr, true},
                          {"PMR, new", indMain::ModelTypePmr, false},
                          {"PMR, full", indMain::ModelTypePmr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartModel(c.modelType, c.full, true);
        if (c.full) {
            ASSERT_EQ(UsedChannelCount(), WorkTables::Channels);
        }
        // A valid document: the check finds nothing to mark.
        EXPECT_EQ(Main().CheckErrors(), std::vector<std::string>{});
        EXPECT_EQ(Main().CheckWarnings(), std::vector<std::string>{});

        const std::vector<std::string> pages = TreePages(int(apptest::BankTypes(c.modelType).size()));
        ASSERT_FALSE(pages.empty());
        ASSERT_NE(std::find(pages.begin(), pages.end(), "[St_Common]GI_Sheet_Maker"), pages.end()) << "maker mode";
        std::set<std::string> opened;
        for (const std::string& spec : pages) {
            SCOPED_TRACE(spec);
            OpenPage(spec);
            ASSERT_NE(Main().CurrentSheet(), nullptr);
            ASSERT_TRUE(spec.find(Main().CurrentSheetKey()) != std::string::npos) << Main().CurrentSheetKey();
            // A page opened for the first time shows its top left, the
            // cursor on its first cell that can take it.
            if (opened.insert(Main().CurrentSheetKey()).second) {
                EXPECT_EQ(Grid().TopRow(), Grid().FixedRows());
                EXPECT_EQ(Grid().LeftCol(), Grid().FixedCols());
                if (Grid().Enabled()) {
                    for (int row = Grid().FixedRows(); row < Grid().Row(); ++row)
                        for (int col = Grid().FixedCols(); col < Grid().ColCount(); ++col)
                            EXPECT_FALSE(Selectable(col, row))
                                << "cursor " << Grid().Col() << "," << Grid().Row() << " below " << col << "," << row;
                    for (int col = Grid().FixedCols(); col < Grid().Col(); ++col)
                        EXPECT_FALSE(Selectable(col, Grid().Row()))
                            << "cursor " << Grid().Col() << "," << Grid().Row() << " right of " << col;
                }
            }
            for (int row = 0; row < Grid().RowCount(); ++row)
                for (int col = 0; col < Grid().ColCount(); ++col) {
                    if (Sheet().CellAt(col, row).Label >= CL_NoLabel) {
                        ExpectTextFits(col, row, Sheet().CellAt(col, row).GetText());
                        continue;
                    }
                    const std::string text = CellText(col, row);
                    ExpectTextFits(col, row, text);
                    EXPECT_FALSE(ShowsAFault(text)) << "cell " << col << "," << row << " label "
                                                    << Sheet().CellAt(col, row).Label << ": " << text;
                }
            // The drawing path: the whole window painted.
            EXPECT_FALSE(Form().Widget()->grab().isNull());
            ASSERT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().text;
        }
    }
}

// A cell with W widens its column to its text; the first cell of a span
// (the cells on its right continue it) has its text laid over the span's
// columns instead, the span's last shown column taking what they lack. So
// on every page and printed list of either model, on screen and on paper,
// no column is wider than the texts of its own W cells (the first cells of
// spans aside) ask, but by the room a span whose last shown column it is
// needs for its text; nor does a column keep, from the widths the settings
// store for the sheet, the room a span took in it on a bank of another
// type. A span's first cell that widened its own column to its whole text
// would push the columns on its right off the window and the page.
TEST_F(EveryPage, NoColumnIsWidenedByTheTextOfASpanItBegins)
{
    plat::Form window;
    window.SetClientSize(1200, 700);
    plat::TestPrinter printer(300, 2480, 3508);
    plat::Form hidden;
    for (const int modelType : {indMain::ModelTypeLmr, indMain::ModelTypePmr}) {
        SCOPED_TRACE(modelType == indMain::ModelTypeLmr ? "LMR" : "PMR");
        StartModel(modelType, true, true);
        std::vector<std::string> specs = TreePages(int(apptest::BankTypes(modelType).size()));
        for (const std::string& spec : Main().PrintAllSheets()) specs.push_back(spec);
        for (const std::string& spec : specs)
            for (const bool paper : {false, true}) {
                SCOPED_TRACE(spec + (paper ? " on paper" : " on screen"));
                std::unique_ptr<cuiSheet> sheet = Main().CreateSheet(paper ? &hidden : &window, spec);
                if (paper) {
                    printer.GetCanvas().GetFont().SetSize(cuiPrinter::PrinterFontSize());
                    sheet->SetPrinter(&printer);
                    sheet->SetFontHeight(cuiPrinter::PrinterFontSize() * printer.PixelsPerInch() /
                                         -cuiPrinter::PointsPerInch);
                }
                sheet->Show();
                const cuiGrid& grid = *sheet->Grid();
                const int cols = grid.ColCount();
                plat::Canvas& canvas = paper ? printer.GetCanvas() : sheet->Grid()->GetCanvas();
                // A text's width with the cell's margins, as the build measures it.
                const auto need = [&](const cmcCellObj& cell, const std::string& text) {
                    sheet->ApplyCellFont(cell, canvas.GetFont());
                    return static_cast<int>(MultiLineTextExtent(canvas, text).cx + 8 * sheet->Scale() + 0.5);
                };
                const auto continues = [&](int col, int row) {
                    return col < cols && (sheet->CellAt(col, row).FlagsA & cmcCellObj::LetterPlus) != 0;
                };
                std::vector<int> allowed(static_cast<size_t>(cols), grid.DefaultColWidth());
                for (int row = 0; row < grid.RowCount(); ++row)
                    for (int col = 0; col < cols; ++col) {
                        const cmcCellObj& cell = sheet->CellAt(col, row);
                        if ((cell.FlagsA & cmcCellObj::LetterW) != 0 && !continues(col + 1, row))
                            allowed[col] = std::max(allowed[col], need(cell, cell.GetText()));
                    }
                for (int row = 0; row < grid.RowCount(); ++row)
                    for (int first = 0; first + 1 < cols; ++first) {
                        if (!continues(first + 1, row) || continues(first, row) || grid.RowHeights(row) < 1) continue;
                        const cmcCellObj& cell = sheet->CellAt(first, row);
                        std::string text = cell.GetText();
                        if (cell.Label < CL_NoLabel) {
                            cmcCellCapsule shown;
                            sheet->FillCapsule(first, row, shown);
                            indActiveCell().Exec(&shown, 0);
                            text = shown.Text;
                        }
                        if (!text.empty() && text.back() == '\n') text.pop_back();
                        if (text.empty()) continue;
                        int share = 0, lastShown = -1;
                        for (int col = first; col == first || continues(col, row); ++col)
                            if (grid.ColWidths(col) > 0) {
                                share += allowed[col];
                                lastShown = col;
                            }
                        if (lastShown >= 0) allowed[lastShown] += std::max(0, need(cell, text) - share);
                    }
                for (int col = 0; col < cols; ++col)
                    EXPECT_LE(grid.ColWidths(col), allowed[col]) << "column " << col;
            }
    }
}

// What a cell of a picture holds besides its own colour (its rules, along
// its last row and column, left out): the bounds of that ink. With a second
// picture: the bounds of the pixels where the two differ.
plat::Rect InkOf(const QImage& image, const plat::Rect& cell, const QImage* other = nullptr)
{
    const QRgb paper = image.pixel(cell.left + 1, cell.top + 1);
    plat::Rect ink{cell.right, cell.bottom, cell.left, cell.top};
    for (int y = cell.top; y < cell.bottom - 1; ++y)
        for (int x = cell.left; x < cell.right - 1; ++x)
            if (other != nullptr ? image.pixel(x, y) != other->pixel(x, y) : image.pixel(x, y) != paper) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x + 1);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
    return ink;
}

// The pixels of the picture's ink within an area of a cell.
int InkWithin(const QImage& image, const plat::Rect& cell, const plat::Rect& area)
{
    const QRgb paper = image.pixel(cell.left + 1, cell.top + 1);
    int count = 0;
    for (int y = std::max(cell.top, area.top); y < std::min(cell.bottom - 1, area.bottom); ++y)
        for (int x = std::max(cell.left, area.left); x < std::min(cell.right - 1, area.right); ++x)
            count += image.pixel(x, y) != paper ? 1 : 0;
    return count;
}

// A cell that can carry an error or warning mark keeps the widest text it
// shows with the mark whole beside the mark, on screen and on paper: each
// such cell of the pages and lists both models print, as they are laid out,
// drawn with that text, with and without its mark.
TEST_F(EveryPage, AMarkedCellShowsItsWidestTextWholeBesideTheMark)
{
    constexpr int Lmr = indMain::ModelTypeLmr, Pmr = indMain::ModelTypePmr;
    struct Case {
        int modelType;
        int label;
        const char* text; // the widest the cell shows with its mark
        bool error;       // else a warning
    };
    const Case cases[] = {
        {Lmr, CL_Mch_EDivert, "Direct channel", true},
        {Lmr, CL_Mch_Ind_List, "500", true},
        {Lmr, CL_Mch_ZEPH_Ind_List, "500", true},
        {Lmr, CL_Mch_Multisite_Ind_List, "500", true},
        {Lmr, CL_Mch_Rpt, "20", true},
        {Lmr, CL_Rpt_Atr, "H", true},
        {Lmr, CL_Rpt_ZEPH_Atr, "H1H2", true},
        {Lmr, CL_Multisite_Atr_Collect, "C1C2", true},
        {Lmr, CL_Multisite_Rpt, "20", true},
        {Lmr, CL_Multisite_SiteList_IntegratorCode, "15", false},
        {Lmr, CL_Multisite_SiteList_SystemCode, "32766", false},
        {Lmr, CL_Digi_Config_Global_Talkgroup, "500", true},
        {Lmr, CL_Digi_Ind_Id_Dec, "65535", false},
        {Lmr, CL_Digi_Gps_GPS_Send_ID, "500", true},
        {Lmr, CL_Digi_GPS_ZEPH_GPS_Send_ID, "500", true},
        {Lmr, CL_Digi_GPS_Multisite_GPS_Send_ID, "500", true},
        {Lmr, CL_Digi_Status_Set_PowerStatID, "500", true},
        {Lmr, CL_Digi_Status_Set_ZEPH_PowerStatID, "500", true},
        {Lmr, CL_Digi_Status_Set_Multisite_PowerStatID, "500", true},
        {Lmr, CL_Comm_Gps_MoveGps, "128-512", false},
        {Lmr, CL_ScanList_Prio1_CH, "Priority B channel", false},
        {Lmr, CL_ScanList_Prio2_CH, "Priority B channel", false},
        {Lmr, CL_ScanList_TX_CH, "Priority B channel", false},
        {Lmr, CL_Mdc_Status_Enabled, "Disable", false},
        {Lmr, CL_Mdc_General_Self_Id, "0000", false},
        {Pmr, CL_Mch_EDivert, "Direct channel", true},
        {Pmr, CL_Mch_Moni, "Selective call and tone", false},
        {Pmr, CL_Mch_Sel, "MSK and tone", true},
        {Pmr, CL_Mch_Call, "On", true},
        {Pmr, CL_Mch_PTT, "Locked", true},
        {Pmr, CL_Mch_CH_Mute, "Off", false},
        {Pmr, CL_Msk_IdGroup_Adr, "9999", true},
        {Pmr, CL_Msk_CallList_Adr, "9999", true},
        {Pmr, CL_Msk_AdrRange_Killer, "9999", true},
        {Pmr, CL_Msk_Cfg_Status_FixBaseId, "9999", true},
        {Pmr, CL_Msk_Cfg_Gps_FixBaseId, "9999", true},
        {Pmr, CL_UTone_Dec_Low, "3000.0", false},
        {Pmr, CL_UTone_Dec_High, "3000.0", false},
    };
    int started = -1;
    std::map<int, std::string> sheetOf; // the first sheet with a cell of the label in view
    plat::Form window;
    window.SetClientSize(1200, 700);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.modelType == Lmr ? "LMR " : "PMR ") + CellLabelName(c.label) + " \"" + c.text + "\"");
        if (started != c.modelType) {
            StartModel(c.modelType, true, true);
            started = c.modelType;
            sheetOf.clear();
            std::vector<std::string> specs = TreePages(int(apptest::BankTypes(c.modelType).size()));
            for (const std::string& spec : Main().PrintAllSheets()) specs.push_back(spec);
            for (const std::string& spec : specs) {
                const std::unique_ptr<cuiSheet> sheet = Main().CreateSheet(&window, spec);
                sheet->Show();
                const cuiGrid& grid = *sheet->Grid();
                for (int row = 0; row < grid.RowCount(); ++row)
                    for (int col = 0; col < grid.ColCount(); ++col)
                        if (grid.ColWidths(col) > 0) sheetOf.emplace(sheet->CellAt(col, row).Label, spec);
            }
        }
        ASSERT_EQ(sheetOf.count(c.label), 1u) << "no sheet shows the cell";
        const std::string& spec = sheetOf[c.label];
        SCOPED_TRACE(spec);

        // The real cell, with the text and the mark put in its place.
        bool marked = false;
        const auto handler = [&](cmcCellCapsule* cap, int notify) {
            const CellExecResult result = indActiveCell().Exec(cap, notify);
            if (cap->Cell != nullptr && cap->Cell->Label == c.label && cap->Canvas != nullptr) {
                cap->Text = c.text;
                cap->ErrorMark = marked && c.error;
                cap->WarningMark = marked && !c.error;
            }
            return result;
        };
        const auto build = [&](plat::Container& parent, plat::Printer* printer, int& col, int& row) {
            std::unique_ptr<cuiSheet> sheet = Main().CreateSheet(&parent, spec);
            if (printer != nullptr) {
                sheet->SetPrinter(printer);
                sheet->SetFontHeight(cuiPrinter::PrinterFontSize() * printer->PixelsPerInch() /
                                     -cuiPrinter::PointsPerInch);
            }
            sheet->Show();
            sheet->SetCellHandler(handler);
            const cuiGrid& grid = *sheet->Grid();
            for (row = 0; row < grid.RowCount(); ++row)
                for (col = 0; col < grid.ColCount(); ++col)
                    if (sheet->CellAt(col, row).Label == c.label && grid.ColWidths(col) > 0) return sheet;
            ADD_FAILURE() << "no cell";
            return std::unique_ptr<cuiSheet>();
        };
        // The cell drawn with the text (plain), with the text and its mark,
        // and with room to spare: the text is not cut, and the mark is drawn
        // where no ink of the text lies.
        const auto expectBeside = [&](const QImage& plain, const QImage& withMark, const plat::Rect& cell,
                                      const QImage& roomy, const plat::Rect& roomyCell, const char* where) {
            const plat::Rect text = InkOf(plain, cell);
            ASSERT_FALSE(text.IsEmpty()) << where;
            EXPECT_EQ(text.Width(), InkOf(roomy, roomyCell).Width()) << where << ": the text is cut";
            const plat::Rect mark = InkOf(withMark, cell, &plain);
            ASSERT_FALSE(mark.IsEmpty()) << where << ": no mark";
            EXPECT_EQ(InkWithin(plain, cell, mark), 0)
                << where << ": the mark from x " << mark.left << " to " << mark.right << " covers the text from "
                << text.left << " to " << text.right;
        };

        // On screen: the cell scrolled to the top left.
        {
            int col = 0, row = 0;
            std::unique_ptr<cuiSheet> sheet = build(window, nullptr, col, row);
            ASSERT_TRUE(sheet);
            window.Show();
            cuiGrid& grid = *sheet->Grid();
            const auto shot = [&] {
                if (col >= grid.FixedCols()) grid.SetLeftCol(col);
                if (row >= grid.FixedRows()) grid.SetTopRow(row);
                grid.Invalidate();
                return std::pair{grid.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32),
                                 grid.GetCellRect(col, row)};
            };
            const auto [plain, cell] = shot();
            marked = true;
            const QImage withMark = shot().first;
            marked = false;
            grid.SetColWidths(col, grid.ColWidths(col) + 100);
            const auto [roomy, roomyCell] = shot();
            expectBeside(plain, withMark, cell, roomy, roomyCell, "screen");
        }

        // On paper, as printing builds the sheet.
        {
            plat::TestPrinter printer(300, 3000, 400);
            plat::Form hidden;
            printer.GetCanvas().GetFont().SetSize(cuiPrinter::PrinterFontSize());
            int col = 0, row = 0;
            std::unique_ptr<cuiSheet> sheet = build(hidden, &printer, col, row);
            ASSERT_TRUE(sheet);
            cuiGrid& grid = *sheet->Grid();
            const plat::Rect at{10, 10, 10 + grid.ColWidths(col), 10 + grid.RowHeights(row)};
            const plat::Rect roomyAt{10, 10, at.right + at.Width(), at.bottom};
            ASSERT_TRUE(printer.BeginDoc());
            sheet->DrawCell(col, row, at);
            printer.NewPage();
            marked = true;
            sheet->DrawCell(col, row, at);
            printer.NewPage();
            marked = false;
            grid.SetColWidths(col, roomyAt.Width());
            sheet->DrawCell(col, row, roomyAt);
            printer.EndDoc();
            const std::vector<QImage>& pages = printer.Pages();
            ASSERT_EQ(pages.size(), 3u);
            expectBeside(pages[0], pages[1], at, pages[2], roomyAt, "paper");
        }
    }
}

// The pick lists of a PMR channel with MSK signalling mark the entries the
// signalling cannot use: each marked entry shows whole beside its mark.
TEST_F(EveryPage, APickListShowsItsMarkedEntriesWholeBesideTheirMarks)
{
    StartModel(indMain::ModelTypePmr, true, false);
    datCh channel(&Main().CurrentImage());
    channel.Unpack(MchRecordKind(), 0);
    channel.ChFlagsF.MskSig = 1;
    channel.Pack(MchRecordKind(), 0);
    OpenPage(ProgramBankSheets(indMain::ModelTypePmr).front());
    for (const int label : {CL_Mch_Moni, CL_Mch_Sel, CL_Mch_Call, CL_Mch_PTT, CL_Mch_CH_Mute}) {
        SCOPED_TRACE(CellLabelName(label));
        int col = 0, row = 0;
        ASSERT_TRUE(FindCell(label, 0, col, row));
        ClickCell(col, row);
        plat::SendKey(Form(), plat::VK_RETURN);
        plat::ProcessMessages();
        cuiFlector* list = cuiFlector::Newest();
        ASSERT_NE(list, nullptr);
        cuiSheet& sheet = *list->Sheet();
        cuiGrid& grid = *sheet.Grid();
        const auto shot = [&] {
            grid.Invalidate();
            return grid.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage marked = shot();
        sheet.SetCellHandler([](cmcCellCapsule* cap, int notify) {
            const CellExecResult result = indActiveCell().Exec(cap, notify);
            cap->ErrorMark = cap->WarningMark = false;
            return result;
        });
        const QImage plain = shot();
        int marks = 0;
        for (int entry = 0; entry < grid.RowCount(); ++entry) {
            const plat::Rect cell = grid.GetCellRect(0, entry);
            const plat::Rect mark = InkOf(marked, cell, &plain);
            if (mark.IsEmpty()) continue;
            ++marks;
            EXPECT_EQ(InkWithin(plain, cell, mark), 0) << "entry " << entry << ": the mark covers the text";
        }
        EXPECT_GT(marks, 0);
        plat::SendKey(*list->Window(), plat::VK_ESCAPE);
        plat::ProcessMessages();
        plat::ProcessMessages();
    }
}

}  // namespace
