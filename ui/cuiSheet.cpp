// A sheet's life: construction, the build of its panels and grid, showing
// with the cursor placed, and destruction.
#include "ui/cuiSheet.h"

#include "cells/indActiveCell.h"
#include "core/EventIds.h"
#include "core/TextFunctions.h"
#include "core/cmcGTex.h"
#include "platform/base/Fatal.h"
#include "platform/base/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Printer.h"
#include "platform/ui/StdControls.h"
#include "ui/cuiGrid.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheetHost.h"

#include <algorithm>

namespace {
constexpr int TitleBevelWidth = 2;
constexpr int TitlePadding = 8;
constexpr int FrameBevelWidth = 2;
constexpr int PopupFrameBevelWidth = 1;
constexpr int PopupFrameBorderWidth = 2;
} // namespace

// The spec starts out as the sheet key, and the cell engine is always created, so Show has a
// default handler to fall back on.
cuiSheet::cuiSheet(plat::Container* parent, const cmcCellCapsule* origin, int focusLabel, int focusIndex,
                   cmcGTex* texts, const std::string& key, plat::ImageList* images)
    : m_parent(parent), m_texts(texts), m_key(key), m_images(images), m_focusLabel(focusLabel),
      m_focusIndex(focusIndex), m_spec(key), m_titleColor(plat::clGrayText), m_engine(std::make_unique<indActiveCell>())
{
    // A null origin leaves m_origin null; Render then hands every cell a null Parent.
    if (origin != nullptr) {
        m_origin = std::make_unique<cmcCellCapsule>();
        m_origin->Assign(*origin);
    }
    ComputeSelectionColors();
    sheethost::ClearApplicationInactive();
    // The event subscription is made last, once the colours and the state are set up; the
    // destructor resets it first.
    m_events = cmcEvSubscription(MemberEventHandler<&cuiSheet::OnEvent>(this));
}

cuiSheet::~cuiSheet()
{
    // Dropping the subscription first keeps OnEvent from running during teardown, and clearing the
    // shared flag tells any handler still holding it that the sheet is gone.
    m_events.Reset();
    *m_alive = false;
    // Nothing of the sheet may run while its parts go.
    if (m_editor != nullptr) {
        m_editor->OnExit = nullptr;
        m_editor->OnKeyDown = nullptr;
    }
    if (m_grid != nullptr) {
        m_grid->ClearHandlers();
        // Column widths are stored only for a sheet on screen that is not a pop-up; printing and
        // preview sheets leave the settings alone.
        if (m_printerCanvas == nullptr && !IsPopup()) SaveColumnWidths();
    }
    // The grid pointer goes out as the event parameter even when the grid was never built, in
    // which case it is null.
    if (g_EvMan != nullptr) g_EvMan->Send(ev::ControlClosing, 0, reinterpret_cast<intptr_t>(m_grid));
    delete m_titlePanel;
    m_popupCuiMenu.reset();
    delete m_framePanel; // with the grid, its pop-up menu and the in-place editor
}

const std::string& cuiSheet::SetCode(const std::string& code)
{
    m_code = code;
    return m_code;
}

void cuiSheet::SetPopupMode(bool popup)
{
    // The cast keeps the complement within eight bits, so only the pop-up bit is cleared.
    if (popup) m_options |= OptPopup;
    else m_options &= static_cast<uint8_t>(~OptPopup);
}

void cuiSheet::SetPrinter(plat::Printer* printer)
{
    m_printerCanvas = printer != nullptr ? &printer->GetCanvas() : nullptr;
    m_previewCanvas = nullptr;
    // The scale uses integer division: a 600 ppi printer against a 96 ppi screen gives 6, and a 72
    // ppi printer gives 0, which is raised to 1.
    m_printerPpi = printer != nullptr ? printer->PixelsPerInch() : 0;
    // A whole number, at least 1 (a printer coarser than the screen still
    // prints at the screen's sizes).
    m_scale = printer != nullptr ? std::max(1, m_printerPpi / plat::GetScreenPixelsPerInch()) : 1;
}

void cuiSheet::SetPaperColumns(const std::vector<int>& cols)
{
    // The list is rebuilt from scratch. Negative columns are skipped and duplicates are harmless:
    // {2, 5} gives six entries, true only at 2 and 5.
    m_paperColumn.clear();
    for (int col : cols) {
        if (col < 0) continue;
        if (size_t(col) >= m_paperColumn.size()) m_paperColumn.resize(size_t(col) + 1, false);
        m_paperColumn[size_t(col)] = true;
    }
}

void cuiSheet::SetPrintTarget(plat::Printer* printer, plat::Canvas* bitmapCanvas)
{
    m_printerCanvas = printer != nullptr ? &printer->GetCanvas() : nullptr;
    m_previewCanvas = bitmapCanvas;
    m_printerPpi = printer != nullptr ? printer->PixelsPerInch() : 0;
    // Unlike SetPrinter, the preview always draws at scale 1, whatever the printer's resolution.
    m_scale = 1.0;
}

void cuiSheet::SetStartPosition(int col, int row, int leftCol, int topRow)
{
    // The values are only stored here; Show drops them when they fall outside the grid.
    m_startCol = col;
    m_startRow = row;
    m_startLeftCol = leftCol;
    m_startTopRow = topRow;
}

clsSheetCellId& cuiSheet::CellSlot(int col, int row)
{
    // The check is against the slot dimensions, not the grid's counts, and any miss is fatal.
    if (col < 0 || row < 0 || col >= m_slotCols || row >= m_slotRows) plat::Fatal("Illegal Cell selection");
    // Slots are row-major: with 4 slot columns, column 1 of row 2 is index 2 * 4 + 1 = 9.
    return m_slots[static_cast<size_t>(row) * static_cast<size_t>(m_slotCols) + static_cast<size_t>(col)];
}

std::string cuiSheet::Title() const { return m_title; }

bool cuiSheet::IsPrintable() const { return (m_options & OptNoPrint) == 0; }

// By default this gives the same answer as IsPrintable; derived sheets may narrow it to the
// current cell.
bool cuiSheet::CanPrintCurrent() { return IsPrintable(); }

void cuiSheet::ScrollHome()
{
    // The first scrollable column and row are the ones right after the fixed ones.
    m_grid->SetLeftCol(m_grid->FixedCols());
    m_grid->SetTopRow(m_grid->FixedRows());
}

int cuiSheet::FullWidth() const
{
    int sum = 0;
    for (int col = 0; col < m_grid->ColCount(); ++col) sum += m_grid->ColWidths(col);
    // The parent's width minus the grid's client width is the frame around the grid. Parent 500,
    // client 480 and columns summing to 700 give 720.
    return m_parent->Width() + sum - m_grid->ClientWidth();
}

int cuiSheet::FullHeight() const
{
    int sum = 0;
    for (int row = 0; row < m_grid->RowCount(); ++row) sum += m_grid->RowHeights(row);
    return m_parent->Height() + sum - m_grid->ClientHeight();
}

// The handler runs with notify 0, so it renders the cell without reporting repaints.
void cuiSheet::Render(int col, int row, cmcCellCapsule& capsule)
{
    capsule.Owner = m_grid;
    capsule.Cell = &CellAt(col, row);
    capsule.Parent = m_origin.get();
    capsule.Images = m_images;
    capsule.Printing = m_printerCanvas != nullptr;
    capsule.Sheet = this;
    RunHandler(&capsule, 0);
}

std::string cuiSheet::RenderedText(int col, int row)
{
    cmcCellCapsule capsule;
    Render(col, row, capsule);
    return capsule.Text;
}

void cuiSheet::Show()
{
    // The engine becomes the handler only when SetCellHandler gave none.
    if (!m_cellHandler) m_cellHandler = [this](cmcCellCapsule* c, int notify) { return m_engine->Exec(c, notify); };
    // The sheet counts as busy through the build and the cursor placement, and stops before the
    // grid is repainted.
    m_busy = true;
    Build();
    const int cols = m_grid->ColCount();
    const int rows = m_grid->RowCount();
    // An out-of-range stored position falls back to the focus cell or the first cell. Only the
    // column and row are reset; the left column and top row are tested again below.
    if (m_startCol >= cols || m_startLeftCol >= cols || m_startRow >= rows || m_startTopRow >= rows)
        m_startCol = m_startRow = -1;
    if (m_startCol < 0 || m_startRow < 0) {
        // The search runs row by row over all rows, fixed ones included. With no match, the cursor
        // stays where Build left it.
        if (m_focusLabel != 0) {
            bool done = false;
            for (int row = 0; row < rows && !done; ++row)
                for (int col = 0; col < cols && !done; ++col) {
                    const cmcCellObj& cell = CellAt(col, row);
                    if ((cell.FlagsB & cmcCellObj::LetterS) != 0 && cell.Label == m_focusLabel &&
                        cell.Index == m_focusIndex) {
                        SelectCell(col, row);
                        done = true;
                    }
                }
        } else {
            OpenOnFirstCell();
        }
    } else if ((CellAt(m_startCol, m_startRow).FlagsB & cmcCellObj::LetterS) != 0) {
        // The sheet scrolls only when the grid's content is at least as large as its client area.
        if (m_grid->GridWidth() >= m_grid->ClientWidth() && m_startLeftCol >= 0) m_grid->SetLeftCol(m_startLeftCol);
        if (m_grid->GridHeight() >= m_grid->ClientHeight() && m_startTopRow >= 0) m_grid->SetTopRow(m_startTopRow);
        MoveTo(m_startCol, m_startRow);
    }
    // When the cursor found no selectable cell, the whole grid is disabled.
    if ((CellAt(m_grid->Col(), m_grid->Row()).FlagsB & cmcCellObj::LetterS) == 0) m_grid->SetEnabled(false);
    m_busy = false;
    m_grid->Invalidate();
    UpdatePopupMenu(m_grid->Col(), m_grid->Row(), false);
}

void cuiSheet::OpenOnFirstCell()
{
    // The first selectable cell that shows, rows from the top and each row
    // from the left; the sheet shows its top rows and left columns.
    const int cols = std::min(m_slotCols, m_grid->ColCount());
    // Bounding the loops by both the slots and the grid keeps CellAt from hitting its fatal check.
    // Hidden columns of width 0 are skipped, and with no match the cursor is left as it is.
    const int rows = std::min(m_slotRows, m_grid->RowCount());
    for (int row = m_grid->FixedRows(); row < rows; ++row)
        for (int col = m_grid->FixedCols(); col < cols; ++col)
            if ((CellAt(col, row).FlagsB & cmcCellObj::LetterS) != 0 && m_grid->ColWidths(col) > 0) {
                MoveTo(col, row);
                ScrollHome();
                return;
            }
}

void cuiSheet::Build()
{
    // The style line goes first, because it sets the title, the options and the fixed counts used
    // below.
    ApplyStyleText(m_texts->GetText(m_key + "_Style", 0));
    // Without a title, neither the panel nor the label exists; the tests on them further down rely
    // on that.
    if (!m_title.empty()) {
        m_titlePanel = new plat::Panel(*m_parent);
        m_titlePanel->SetVisible(false);
        m_titlePanel->SetAlign(plat::alTop);
        m_titlePanel->SetBevelOuter(plat::bvLowered);
        m_titlePanel->SetBevelWidth(TitleBevelWidth);
        m_titleLabel = new plat::Label(*m_titlePanel);
        m_titleLabel->SetAutoSize(false);
        m_titleLabel->SetAlign(plat::alClient);
        m_titleLabel->SetLayout(plat::Label::tlCenter);
        if (m_titleFont) m_titleLabel->SetFont(*m_titleFont);
        m_titleLabel->SetColor(m_titleColor);
        m_titleLabel->SetCaption(m_title);
    }
    m_framePanel = new plat::Panel(*m_parent);
    m_framePanel->SetVisible(false);
    m_framePanel->SetAlign(plat::alClient);
    if (IsPopup()) {
        m_framePanel->SetBevelOuter(plat::bvRaised);
        m_framePanel->SetBevelWidth(PopupFrameBevelWidth);
        m_framePanel->SetBorderWidth(PopupFrameBorderWidth);
    } else {
        m_framePanel->SetBevelOuter(plat::bvLowered);
        m_framePanel->SetBevelWidth(FrameBevelWidth);
    }
    m_grid = new cuiGrid(*m_framePanel);
    m_grid->SetAlign(plat::alClient);
    if (m_titleLabel != nullptr) {
        // The title's text height, measured in the label's font.
        plat::Canvas& canvas = m_grid->GetCanvas();
        const plat::Font labelFont = m_titleLabel->GetFont();
        AssignFont(&canvas.GetFont(), &labelFont);
        // The height is the text height plus the bevel and the padding: text 16 pixels high gives
        // 16 + 2 + 8 = 26.
        m_titlePanel->SetHeight(MultiLineTextExtent(canvas, m_title).cy + TitleBevelWidth + TitlePadding);
    }
    // The cells load before the fixed counts are set, because the clamps need the column and row
    // counts.
    LoadCells();
    m_grid->SetColSizing((m_options & OptColSizing) != 0);
    // The fixed counts are clamped so that at least one column and row scroll: three fixed columns
    // on a two-column grid become 1. An empty grid gives 0.
    m_grid->SetFixedCols(std::max(0, std::min(m_fixedCols, m_grid->ColCount() - 1)));
    m_grid->SetFixedRows(std::max(0, std::min(m_fixedRows, m_grid->RowCount() - 1)));
    m_grid->SetScrollBars(plat::ssBoth);
    m_popupMenu = new plat::PopupMenu(m_grid);
    m_grid->SetPopupMenu(m_popupMenu);
    m_popupMenu->SetAutoPopup(false);
    // The cursor settles on a selectable cell near the top-left corner: from
    // the first cell the grid lets be current (never a fixed one).
    MoveTo(m_grid->FixedCols(), m_grid->FixedRows());
    MoveBy(0, 1);
    MoveBy(0, -1);
    MoveBy(1, 0);
    MoveBy(-1, 0);
    // The handlers go in only after the pop-up menu exists, because one of them is attached to it.
    InstallGridHandlers();
    // The panels were built hidden and are shown only once complete.
    if (m_titlePanel != nullptr) m_titlePanel->Show();
    m_framePanel->Show();
}

void cuiSheet::InstallGridHandlers()
{
    // Each lambda captures this; the destructor clears the grid's handlers before the sheet goes.
    m_grid->SetOnSetFocus([this] { OnGridSetFocus(); });
    m_grid->SetOnKillFocus([this] { OnGridKillFocus(); });
    m_grid->OnKeyDown = [this](int& key, plat::ShiftState shift) { OnGridKeyDown(key, shift); };
    m_grid->OnKeyUp = [this](int& key, plat::ShiftState shift) { OnGridKeyUp(key, shift); };
    m_grid->OnKeyPress = [this](char32_t& ch) { OnGridKeyPress(ch); };
    m_grid->OnMouseDown = [this](plat::MouseButton b, plat::ShiftState shift, int x, int y) {
        OnGridMouseDown(b, shift, x, y);
    };
    m_grid->OnMouseUp = [this](plat::MouseButton b, plat::ShiftState shift, int x, int y) {
        OnGridMouseUp(b, shift, x, y);
    };
    m_grid->OnDblClick = [this] { OnGridDblClick(); };
    m_grid->OnMouseMove = [this](plat::ShiftState shift, int x, int y) { OnGridMouseMove(shift, x, y); };
    m_grid->SetOnTimedScroll([this](unsigned directions) { OnGridTimedScroll(directions); });
    m_grid->OnSelectCell = [this](int col, int row, bool& canSelect) { OnGridSelectCell(col, row, canSelect); };
    // The grid's draw state is ignored; DrawCell works out the cell's look itself.
    m_grid->OnDrawCell = [this](int col, int row, const plat::Rect& rect, plat::GridDrawState) {
        DrawCell(col, row, rect);
    };
    m_grid->SetOnPaintDone([this] { OnGridPaintDone(); });
    m_grid->OnColWidthsChanged = [this] { OnGridColWidthsChanged(); };
    m_popupMenu->OnPopup = [this] { OnPopupMenuPopup(); };
}

namespace {
// The packing sorts by row, then column: column 3 of row 2 packs to 2 * 65536 + 3 = 131075. It
// unpacks correctly only for columns below 65536.
int64_t PackCell(int col, int row) { return static_cast<int64_t>(row) * 65536 + col; }
} // namespace

void cuiSheet::NotePainted(int col, int row) { m_paintedThisPass.push_back(PackCell(col, row)); }

void cuiSheet::InvalidateTail(int col, int row) { m_tailsThisPass.push_back(PackCell(col, row)); }

void cuiSheet::OnGridPaintDone()
{
    // The painted list is sorted so each tail can be found by binary search. A tail the pass
    // already drew is skipped; the others are unpacked and invalidated.
    std::sort(m_paintedThisPass.begin(), m_paintedThisPass.end());
    for (int64_t tail : m_tailsThisPass)
        if (!std::binary_search(m_paintedThisPass.begin(), m_paintedThisPass.end(), tail))
            m_grid->InvalidateGridCell(static_cast<int>(tail % 65536), static_cast<int>(tail / 65536));
    // Both lists are emptied so the next pass starts fresh.
    m_paintedThisPass.clear();
    m_tailsThisPass.clear();
}
