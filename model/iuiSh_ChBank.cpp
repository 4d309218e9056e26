/*
 * Holds the channel sheet of one bank. SetCode reads the bank from a "Bank" line and caches the
 * bank's first channel and channel count. The list loop, the title, the printability check and the
 * replies to bank queries then use those values. Titles are not drawn directly: Show broadcasts a
 * refresh event, and each subscribed sheet answers it through RefreshTitle. Row-added and
 * row-removed events grow or shrink the grid while the sheet has slots, and columns that the bank
 * hides are collapsed once the cells are built.
 */
#include "model/iuiSh_ChBank.h"

#include "cells/CellQueries.h"
#include "cells/ValueHandlers.h"
#include "core/CellNames.h"
#include "core/EventIds.h"
#include "core/cmcGTex.h"
#include "core/cmcScrBlock.h"
#include "model/BankColumns.h"
#include "model/ModelContext.h"
#include "model/TableAccess.h"
#include "platform/base/Color.h"
#include "platform/ui/StdControls.h"
#include "ui/cuiGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* BankWord = "Bank";

std::string Line0(const char* key) { return g_GTex.GetText(key, 0); }

std::string BankName(int bank)
{
    const cmcEeprom* image = CurrentModelContext().CurrentImage;
    return image != nullptr ? BankNameText(*image, bank) : std::string();
}

std::string SmarTrunkMark(int bank)
{
    return IsSmarTrunkBank(bank) ? Line0("GI_AppInd_MchSheet_Printer_SmarTrunk") : std::string();
}

} // namespace

iuiSh_ChBank::iuiSh_ChBank(plat::Container* parent, const cmcCellCapsule* origin, int focusLabel, int focusIndex,
                           cmcGTex* texts, const std::string& key, plat::ImageList* images)
    : iuiSh_ListRows(parent, origin, focusLabel, focusIndex, texts, key, images)
{
    // The subscription sends every event to OnEvent while the sheet lives; the destructor resets
    // it so that no event reaches a destroyed sheet.
    m_events = cmcEvSubscription(MemberEventHandler<&iuiSh_ChBank::OnEvent>(this));
}

iuiSh_ChBank::~iuiSh_ChBank() { m_events.Reset(); }

const std::string& iuiSh_ChBank::SetCode(const std::string& code)
{
    cuiSheet::SetCode(code);
    const cmcScrBlock line(code);
    if (line.GetWord() == BankWord) {
        if (const std::string number = line.GetArg(0); !number.empty()) {
            // strtol reads up to the first non-digit, so "Bank 3x" selects bank 3, and text
            // without digits gives 0.
            const long bank = std::strtol(number.c_str(), nullptr, 10);
            // A bank the radio does not have leaves the sheet at bank 0.
            if (bank >= 0 && bank < WorkTables::Banks) m_bank = static_cast<int>(bank);
        }
        // These are recomputed on every Bank line, even one without a number, so they always match
        // the current m_bank.
        m_firstItem = BankFirstChannel(m_bank);
        m_channelCount = BankChannelCount(m_bank);
    }
    return m_code;
}

void iuiSh_ChBank::Show()
{
    cuiSheet::Show();
    // The event goes to every subscribed sheet, this one included, and their handlers call
    // RefreshTitle.
    if (g_EvMan != nullptr) g_EvMan->Send(ev::RefreshSheetTitles, 0, 0);
}

void iuiSh_ChBank::ApplyDirective(std::string_view item)
{
    if (!IsBareLoopFrom(item)) {
        cuiSheet::ApplyDirective(item);
        return;
    }
    // On screen one row more than the bank has channels: the empty row.
    if (IsPrinting()) OpenListLoop(m_channelCount, false);
    else OpenListLoop(m_channelCount + 1, true);
}

void iuiSh_ChBank::BuildCells(const std::string& cellsKey)
{
    cuiSheet::BuildCells(cellsKey);
    // One hidden cell anywhere in a column collapses the whole column; the break ends the scan of
    // that column at the first such cell.
    for (int col = 0; col < m_grid->ColCount(); ++col)
        for (int row = 0; row < m_grid->RowCount(); ++row)
            if (IsColumnHidden(CellAt(col, row))) {
                m_grid->SetColWidths(col, 0);
                break;
            }
    DeselectHiddenColumns();
}

bool iuiSh_ChBank::IsColumnHidden(const cmcCellObj& cell) const { return BankHidesColumn(m_bank, cell.Label); }

std::string iuiSh_ChBank::Title() const
{
    char text[256];
    // The bank is shown counting from 1, so m_bank 2 reads "3"; the SmarTrunk mark is empty for
    // other banks.
    std::snprintf(text, sizeof text, "%s %d: %s %s", Line0("GI_AppInd_MchSheet_Printer_Head").c_str(), m_bank + 1,
                  BankName(m_bank).c_str(), SmarTrunkMark(m_bank).c_str());
    return text;
}

// A bank without channels is not offered for printing.
bool iuiSh_ChBank::IsPrintable() const { return cuiSheet::IsPrintable() && BankChannelCount(m_bank) > 0; }

void iuiSh_ChBank::RefreshTitle()
{
    if (m_titleLabel == nullptr) return;
    // What still fits into the radio's memory; nothing (not less) when the
    // memory is already over.
    const int room =
        std::max(0, MaxItemsThatFit(CT_Mch, WorkTables::Channels - UsedChannelCount(), m_bank));
    char text[512];
    std::snprintf(text, sizeof text, "%s %d: %s %s (%s - %d)", m_title.c_str(), m_bank + 1, BankName(m_bank).c_str(),
                  SmarTrunkMark(m_bank).c_str(), Line0("GI_AppInd_Sheet_Title_LeftCH").c_str(), room);
    plat::Font font = m_titleLabel->GetFont();
    // Aqua marks a SmarTrunk bank and yellow any other bank.
    font.color = IsSmarTrunkBank(m_bank) ? plat::clAqua : plat::clYellow;
    m_titleLabel->SetFont(font);
    m_titleLabel->SetCaption(text);
    m_titlePanel->Repaint();
}

void iuiSh_ChBank::RemoveChannelRow()
{
    if (!RemoveRow()) return;
    // After a removal the cursor moves one row up, but never into the fixed header rows.
    const int row = m_grid->Row() - 1;
    if (row >= m_grid->FixedRows()) m_grid->SetRow(row);
}

void iuiSh_ChBank::OnEvent(const dst_Event* event)
{
    switch (event->type) {
    case ev::QueryCurrentBank:
        // Only the queried form of the event gets an answer, which carries the bank and its first
        // channel.
        if (event->mode == dst_Event::Queried) g_EvMan->Reply(m_bank, m_firstItem);
        break;
    case ev::RefreshSheetTitles: RefreshTitle(); break;
    case ev::RowsAdded:
        if (HasSlots()) AddRow();
        break;
    case ev::RowsRemoved:
        if (HasSlots()) RemoveChannelRow();
        break;
    default: break;
    }
}
