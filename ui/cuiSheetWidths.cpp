// Column widths: stored per sheet in the settings, restored on screen and
// for printing, kept within limits, fitted to the widest text.
#include "ui/cuiSheet.h"

#include "core/CellNames.h"
#include "core/TextFunctions.h"
#include "core/cmcGTex.h"
#include "model/indEnviron.h"
#include "platform/base/Canvas.h"
#include "platform/ui/Application.h"
#include "ui/SplitSheetSpec.h"
#include "ui/cuiGrid.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Column widths are saved to and read from the settings, one integer per column, under a path
// found by looking up the sheet's key in a list of numbered texts. Only columns whose first
// non-fixed row cell carries the LetterS flag are stored, loaded or clamped. On screen, loaded
// widths are set and then clamped; when printing they are scaled to printer pixels and may only
// narrow a column. WidenSpansToTexts records each width it changes, and SaveColumnWidths uses that
// record to write back the width from before the widening. m_loadingWidths tells the change
// handler to use the fixed maximum rather than the grid's client width.
constexpr const char* WidthListKey = "GI_CellWidthRegList";
constexpr int MinColumnWidth = 10;
constexpr int MaxColumnWidth = 650;
constexpr int DefaultFontSizePercentage = 100;
constexpr int DefaultPrinterFontSize = 10;

// The "key:sub" lines of the width list, up to a '#' line, an empty line or
// a line without ':'.
std::vector<std::pair<std::string, std::string>> WidthList(cmcGTex& texts)
{
    std::vector<std::pair<std::string, std::string>> entries;
    // Text numbers run from 0 upward with no set end; the first line that fails the checks below
    // ends the list.
    for (int n = 0;; ++n) {
        const std::string line = texts.GetText(WidthListKey, n);
        const size_t colon = line.find(':');
        if (line.empty() || line[0] == '#' || colon == std::string::npos) break;
        entries.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return entries;
}

} // namespace

std::string cuiSheet::ColumnWidthPath(const std::string& sub)
{
    // The sub-key sits between the fixed "Display" and "colwidth" levels, as in
    // DeleteColumnWidths.
    return std::string(indEnviron::SettingsKeyName) + "\\Display\\" + sub + "\\colwidth";
}

std::string cuiSheet::ColumnWidthKey(const std::string& key)
{
    // The first matching entry wins; if no entry matches, the empty result makes Load and Save do
    // nothing.
    for (const auto& [sheetKey, sub] : WidthList(*m_texts))
        if (sheetKey == key) return sub;
    return "";
}

// With 0 rows this gives -1, and IsStoredColumn then rejects every column.
int cuiSheet::FirstNonFixedRow() const { return std::min(m_fixedRows, m_grid->RowCount() - 1); }

bool cuiSheet::IsStoredColumn(int col, int row)
{
    return row >= 0 && (CellAt(col, row).FlagsB & cmcCellObj::LetterS) != 0;
}

void cuiSheet::LoadColumnWidths()
{
    // This flag is cleared on both exits, so widths the grid reports during loading are checked
    // against MaxColumnWidth and not the client width.
    m_loadingWidths = true;
    const std::string sub = ColumnWidthKey(SplitSheetSpec(m_spec).Key);
    if (sub.empty() || g_Environ == nullptr) {
        m_loadingWidths = false;
        return;
    }
    const std::string path = ColumnWidthPath(sub);
    const int row = FirstNonFixedRow();
    if (m_printerCanvas == nullptr) {
        for (int col = 0; col < m_colCount; ++col) {
            if (!IsStoredColumn(col, row)) continue;
            const int32_t value = g_Environ->ReadInteger(path, std::to_string(col));
            // -1 means no value is stored for this column, so its current width stays.
            if (value != -1) m_grid->SetColWidths(col, value);
        }
        // Widths from the settings file keep to the limits of a width the
        // user drags.
        ClampColumnWidths(MaxColumnWidth);
    } else {
        const int percentage = g_Environ->FontSizePercentage > 0 ? g_Environ->FontSizePercentage : DefaultFontSizePercentage;
        // p is the font percentage in sixteenths, at least 1: 100% gives 16 and 50% gives 8.
        const int p = std::max(1, percentage * 16 / 100);
        const int fontSize = g_Environ->FontSizePrinter > 0 ? g_Environ->FontSizePrinter : DefaultPrinterFontSize;
        const plat::Canvas& canvas = *MeasureCanvas();
        // At 100%, printer font 10, 600 ppi on the printer and 96 ppi on screen: factor = 10 *
        // (600 / 96 * 16 / 16) * 0.1 = 6.25, so a stored 80 becomes 500.
        const double factor = fontSize * (static_cast<double>(canvas.GetFont().pixelsPerInch) /
                                          plat::GetScreenPixelsPerInch() * 16.0 / p) * 0.1;
        for (int col = 0; col < m_colCount; ++col) {
            if (!IsStoredColumn(col, row)) continue;
            const int32_t value = g_Environ->ReadInteger(path, std::to_string(col));
            if (value == -1) continue;
            const int width = static_cast<int>(value * factor + 0.5);
            // Taking the minimum means a stored width can only narrow a printed column, never
            // widen it.
            m_grid->SetColWidths(col, std::min(m_grid->ColWidths(col), width));
        }
    }
    m_loadingWidths = false;
}

void cuiSheet::SaveColumnWidths()
{
    // Printed widths are in printer pixels, so they are never saved.
    if (m_printerCanvas != nullptr || g_Environ == nullptr || !HasSlots()) return;
    const std::string sub = ColumnWidthKey(SplitSheetSpec(m_spec).Key);
    if (sub.empty()) return;
    const std::string path = ColumnWidthPath(sub);
    const int row = FirstNonFixedRow();
    for (int col = 0; col < m_colCount; ++col) {
        if (!IsStoredColumn(col, row)) continue;
        int width = m_grid->ColWidths(col);
        for (const SpanWidened& widened : m_spanWidened)
            if (widened.Col == col && widened.After == width) width = widened.Before;
        g_Environ->WriteInteger(path, width, std::to_string(col));
    }
}

void cuiSheet::DeleteColumnWidths()
{
    if (g_Environ == nullptr) return;
    const std::string settingsKey = indEnviron::SettingsKeyName;
    // This removes the stored widths of every sheet in the list, not only this sheet.
    for (const auto& entry : WidthList(*m_texts))
        g_Environ->DeleteKey(settingsKey, "Display\\" + entry.second + "\\colwidth");
}

void cuiSheet::ClampColumnWidths(int limit)
{
    const int row = FirstNonFixedRow();
    for (int col = 0; col < m_colCount; ++col) {
        if (!IsStoredColumn(col, row)) continue;
        const int width = m_grid->ColWidths(col);
        // The lower bound applies first. With limit 650, a width of 5 becomes 10 and 700 becomes
        // 650.
        const int clamped = std::min(std::max(width, MinColumnWidth), limit);
        if (clamped != width) m_grid->SetColWidths(col, clamped);
    }
}

void cuiSheet::OnGridColWidthsChanged()
{
    // Printed widths are in printer pixels: the screen's limits do not apply.
    if (m_printerCanvas != nullptr || !HasSlots()) return;
    int limit = MaxColumnWidth;
    if (!m_loadingWidths) {
        // The limit is the visible area to the right of the fixed columns. With a client width of
        // 400 and fixed columns of 60 in total it is 340. If the fixed columns fill the client
        // area, the clamp raises the limit to 10.
        limit = m_grid->ClientWidth();
        for (int col = 0; col < m_grid->FixedCols(); ++col) limit -= m_grid->ColWidths(col);
        limit = std::clamp(limit, MinColumnWidth, MaxColumnWidth);
    }
    ClampColumnWidths(limit);
}

void cuiSheet::AutoFitColumn(int col)
{
    if (col < 0 || col >= m_colCount) return;
    m_grid->SetColWidths(col, WidestTextWidth(col));
}

void cuiSheet::WidenColumnsToTexts()
{
    for (int col = 0; col < m_colCount; ++col) {
        const int width = WidestTextWidth(col);
        if (width > m_grid->ColWidths(col)) m_grid->SetColWidths(col, width);
    }
}

int cuiSheet::WidestTextWidth(int col)
{
    plat::Canvas& canvas = *(m_printerCanvas != nullptr ? MeasureCanvas() : &m_grid->GetCanvas());
    // The margin scales with m_scale: 1.5 gives 12 pixels.
    const int margin = static_cast<int>(8 * m_scale + 0.5);
    int width = 0;
    const int fixedRows = m_grid->FixedRows();
    for (int row = 0; row < m_grid->RowCount(); ++row) {
        const cmcCellObj& cell = CellAt(col, row);
        std::string text;
        if (row < fixedRows) {
            // In header rows, a cell whose right neighbour is marked LetterPlus starts a span. Its
            // text runs across that span, so it does not set this column's width.
            if (col + 1 < m_colCount && (CellAt(col + 1, row).FlagsA & cmcCellObj::LetterPlus) != 0) continue;
            text = cell.GetText();
        } else {
            cmcCellCapsule shown;
            Render(col, row, shown);
            // Data rows are measured as rendered, and MarkedTextWidth may raise the width on its
            // own.
            width = std::max(width, MarkedTextWidth(col, row, shown));
            text = shown.Text;
        }
        ApplyCellFont(cell, canvas.GetFont());
        const int textWidth = text.empty() ? 0 : MultiLineTextExtent(canvas, text).cx;
        width = std::max(width, textWidth + margin);
    }
    return width;
}

const std::vector<cuiSheet::SpanText>& cuiSheet::SpanTexts()
{
    // The cached list is returned as long as m_spanTextsKnown stays set; nothing in this method
    // clears it.
    if (m_spanTextsKnown) return m_spanTexts;
    m_spanTexts.clear();
    plat::Canvas& canvas = *MeasureCanvas();
    const int margin = static_cast<int>(8 * m_scale + 0.5);
    for (int row = 0; row < m_rowCount; ++row)
        for (int col = 0; col + 1 < m_colCount; ++col) {
            // A span starts at a cell without LetterPlus whose right neighbour has it. It takes in
            // every LetterPlus cell that follows in the same row.
            if ((CellAt(col + 1, row).FlagsA & cmcCellObj::LetterPlus) == 0 ||
                (CellAt(col, row).FlagsA & cmcCellObj::LetterPlus) != 0)
                continue;
            int last = col + 1;
            while (last + 1 < m_colCount && (CellAt(last + 1, row).FlagsA & cmcCellObj::LetterPlus) != 0) ++last;
            const cmcCellObj& cell = CellAt(col, row);
            // Labels at or above CL_NoLabel give their stored text; other cells give their
            // rendered text.
            std::string text = cell.Label >= CL_NoLabel ? cell.GetText() : RenderedText(col, row);
            // One trailing newline is removed so it adds no empty line to the measured extent. A
            // cell holding only a newline then counts as empty.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            if (text.empty()) continue;
            ApplyCellFont(cell, canvas.GetFont());
            m_spanTexts.push_back({row, col, last, MultiLineTextExtent(canvas, text).cx + margin});
        }
    m_spanTextsKnown = true;
    return m_spanTexts;
}

std::vector<int> cuiSheet::ShownWidths(const std::vector<int>& cols, const std::vector<int>& rows)
{
    std::vector<int> widths;
    widths.reserve(cols.size());
    for (int col : cols) widths.push_back(m_grid->ColWidths(col));
    std::vector<bool> rowShown;
    // An empty rows list means every row counts; otherwise only the listed rows that are in range
    // count.
    if (!rows.empty()) {
        rowShown.assign(static_cast<size_t>(m_rowCount), false);
        for (int row : rows)
            if (row >= 0 && row < m_rowCount) rowShown[static_cast<size_t>(row)] = true;
    }
    for (const SpanText& span : SpanTexts()) {
        if (!rowShown.empty() && !rowShown[static_cast<size_t>(span.Row)]) continue;
        // Spans in hidden rows (height below 1) add no width.
        if (m_grid->RowHeights(span.Row) < 1) continue;
        const auto inSpan = [&](size_t i) { return cols[i] >= span.First && cols[i] <= span.Last; };
        for (size_t i = 0; i < cols.size();) {
            if (!inSpan(i)) {
                ++i;
                continue;
            }
            // One part of the span: the columns of it shown side by side.
            int64_t share = 0;
            size_t lastShown = cols.size();
            for (; i < cols.size() && inSpan(i); ++i) {
                share += widths[i];
                if (widths[i] > 0) lastShown = i;
            }
            // Any shortfall goes to the last column with a width above 0 in this part. A span over
            // columns 2..4 that needs 200, shown as columns 2 and 3 with widths 60 and 0, gives
            // column 2 a width of 200. If every column in the part has width 0, nothing is added.
            if (lastShown < cols.size() && share < span.Width)
                widths[lastShown] += static_cast<int>(span.Width - share);
        }
    }
    return widths;
}

void cuiSheet::WidenSpansToTexts()
{
    std::vector<int> cols;
    for (int col = 0; col < m_colCount; ++col) cols.push_back(col);
    const std::vector<int> widths = ShownWidths(cols, {});
    for (int col = 0; col < m_colCount; ++col)
        if (const int width = widths[static_cast<size_t>(col)]; width != m_grid->ColWidths(col)) {
            const int before = m_grid->ColWidths(col);
            m_grid->SetColWidths(col, width);
            // The width is read back after setting it, so SaveColumnWidths can match it against
            // the width the grid actually holds.
            m_spanWidened.push_back({col, before, m_grid->ColWidths(col)});
        }
}
