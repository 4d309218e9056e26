// What the main object does on its events and on its tick: status text,
// menu and tool-bar refreshes, the renumbering after list insertions and
// deletions, the reopening of the sheet and the deferred warning check; the
// language reload, the tree handlers, the status panel and the debug compare
// window.
#include "ui/cuiMain.h"

#include "cells/CellQueries.h"
#include "cells/ValueHandlers.h"
#include "core/EventIds.h"
#include "core/cmcGTex.h"
#include "model/ListRows.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indEnviron.h"
#include "platform/base/Canvas.h"
#include "platform/ui/Form.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "ui/cuiDebugWin.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <cstdio>

namespace {

constexpr int KeyEnter = 13;
// The one row an insert or delete event adds or removes.
constexpr int OneRow = 1;

// Without an event manager the event is dropped rather than sent, so these handlers also run where
// no manager was set up.
void Send(int type, intptr_t p1, intptr_t p2)
{
    if (g_EvMan != nullptr) g_EvMan->Send(type, p1, p2);
}

// The list counts the list events adjust.
void AdjustListCount(int kind, int group, int step)
{
    // The step is +1 or -1 from OnListEvent. Bank channel and group item counts are set to the old
    // count plus the step. The other lists have only increment and decrement calls, so a positive
    // step increments and any other step decrements. A kind not listed changes no count.
    switch (kind) {
    case kKindLmrChannel:
    case kKindPmrChannel: SetBankChannelCount(group, BankChannelCount(group) + step); break;
    case kKindLtrRepeater:
    case kKindZephRepeater:
    case kKindSiteRepeater: SetGroupItemCount(group, GroupItemCount(group, kind) + step, kind); break;
    case 7: step > 0 ? IncCToneListCount() : DecCToneListCount(); break;
    case 20: step > 0 ? IncNacChListCount() : DecNacChListCount(); break;
    case 18:
    case 28:
    case 32: step > 0 ? IncIndListCount(kind) : DecIndListCount(kind); break;
    case 19:
    case 29:
    case 33: step > 0 ? IncTgListCount(kind) : DecTgListCount(kind); break;
    case 30: step > 0 ? IncMultisiteSiteCount() : DecMultisiteSiteCount(); break;
    default: break;
    }
}

// This is the same kind whose count AdjustListCount changes through the multisite site calls.
// SendListRowChange sends its row changes as site row events instead of plain row events.
constexpr int MultisiteSiteKind = 30;

} // namespace

// Events in the list event range that are not named here go to OnListEvent. Other events are
// ignored.
void cuiMain::OnEvent(const dst_Event* event)
{
    switch (event->type) {
    case ev::MainWindowBuilt:
        Send(ev::MenuRefresh, 0, 0);
        Send(ev::ToolBarRefresh, 0, 0);
        break;
    case ev::StatusText:
        m_statusText = event->Text();
        SetStatusColors(static_cast<plat::Color>(event->p1), static_cast<plat::Color>(event->p2));
        break;
    // The debug windows are made over the main form, and no pointer to them is kept here.
    case ev::DebugTextWindow: new cuiDebugWin(m_mainForm); break;
    case ev::ImageDebugWindow:
        new cuiEeDebugWin(m_mainForm, g_GTex.GetText("GI_Sys_AppTitle", 0), &g_GTex, "GI_Sheet_EeDebugWin",
                          m_treeImages);
        break;
    case ev::DebugCompareWindow: ShowDebugCompare(); break;
    // After the snapshot, the next debug compare lists only the bytes changed since this point.
    case ev::ImageSnapshot: m_debugReference.Assign(m_current); break;
    default:
        if (event->type >= ev::FirstListEvent && event->type <= ev::LastListEvent) OnListEvent(event);
        break;
    }
}

// The event's p1 is the list group and p2 the row index. Event types without list events return
// with nothing changed.
void cuiMain::OnListEvent(const dst_Event* event)
{
    const ListEvents* list = ListEventsOfEvent(event->type);
    if (list == nullptr) return;
    const bool insert = ev::IsListInsert(event->type);
    // The channel events are the model type's channels.
    const bool channels = list->kind == kKindLmrChannel || list->kind == kKindPmrChannel;
    // Both channel kinds are renumbered and counted as the model's own channel record kind.
    const int kind = channels ? MchRecordKind() : list->kind;
    const int group = static_cast<int>(event->p1);
    const int index = static_cast<int>(event->p2);
    const int step = insert ? 1 : -1;

    // A new multisite repeater lies inside its site's range, which must
    // already include it when the repeaters are renumbered.
    const bool countFirst = insert && kind == kKindSiteRepeater;
    // A site repeater insert is counted before renumbering. Every other change is counted after
    // renumbering, so a deleted row is still inside its count while the list is renumbered.
    if (countFirst) AdjustListCount(kind, group, step);
    if (channels) {
        if (insert) RenumberAfterInsert(m_current, m_initial, list->length, kind, index);
        else RenumberAfterDelete(m_current, m_initial, list->length, kind, index);
    } else if (insert) {
        // The in-group renumbering is passed the event's group plus one.
        RenumberAfterInsertInGroup(m_current, m_initial, list->length, kind, index, group + 1);
    } else {
        RenumberAfterDeleteInGroup(m_current, m_initial, list->length, kind, index, group + 1);
    }
    if (!countFirst) AdjustListCount(kind, group, step);
    // The sheets are told about the row using the resolved kind, so channel changes never look
    // like site changes.
    SendListRowChange(kind, insert, index);
}

// Each call reports exactly one row. A delete also asks for a repaint from the deleted index on,
// because the rows after it move up.
void cuiMain::SendListRowChange(int kind, bool insert, int index)
{
    const bool sites = kind == MultisiteSiteKind;
    if (insert) {
        Send(sites ? ev::SiteRowsAdded : ev::RowsAdded, OneRow, 0);
        Send(ev::RefreshSheetTitles, 0, 0);
    } else {
        Send(sites ? ev::SiteRowsRemoved : ev::RowsRemoved, OneRow, 0);
        Send(ev::RefreshSheetTitles, 0, 0);
        Send(ev::RepaintFromIndex, 0, index);
    }
}

void cuiMain::TakeBackMadeItem(const dst_MadeItem& made, bool modifiedBefore)
{
    const ListEvents* list = ListEventsOfEvent(made.InsertEvent);
    // The images are never resized. A snapshot of another size, or an event that names no list, is
    // ignored and nothing is taken back.
    if (list == nullptr || made.ImageBefore.Size() != m_current.Size()) return;
    // The image before the key holds everything the insert changed (the
    // list, its count, the references it moved) and the packed memory of
    // that state.
    m_current.Assign(made.ImageBefore);
    // The delete notification is reused so the sheets drop the row. No count is adjusted, because
    // the restored image already holds the old count.
    SendListRowChange(list->kind, false, made.Index);
    RestoreModified(modifiedBefore);
    // This restarts the delay, so the warning check runs CheckDelayMs after the take-back.
    ScheduleCheck();
}

void cuiMain::OnTick()
{
    // A sheet closed by RebuildSheet or by a language reload is reopened here, on the next tick.
    if (m_currentSheet == nullptr) ReopenTreeSelection();
    // The check runs only once its delay has expired. TakeExpiredCheck also clears the delay, so
    // each schedule gives at most one check.
    if (TakeExpiredCheck()) {
        UpdateCheckList(nullptr, nullptr);
        if (g_EvMan != nullptr) g_EvMan->Post(ev::EepromDebugRefresh, 0, 0);
    }
}

void cuiMain::ReloadLanguage()
{
    // Without an environment the first language, index 0, is used.
    const int language = g_Environ != nullptr ? g_Environ->Language : 0;
    const std::string entry = g_GTexSys.GetText("GI_Sys_Language", language);
    const size_t tab = entry.find('\t');
    // The table file name is the text after the first tab of the language entry. For example, the
    // entry "Name\tfile" opens the program folder plus "file". An entry with no tab opens the
    // program folder alone.
    g_GTex.OpenOverlayFile(m_programFolder + (tab == std::string::npos ? std::string() : entry.substr(tab + 1)));
    // The help table is named by the newly opened language table, so this step must follow the
    // language table's reload.
    g_GTexHelp.OpenOverlayFile(m_programFolder + g_GTex.GetText("GI_Sys_MyHelpOvl", 0));
    // The labels of the choice lists are those of the new language.
    m_valueLabels = std::make_unique<cmcFCache>();
    if (m_menu) m_menu->Build();
    BuildTree();
    UpdateTitle();
    RebuildSheet();
}

void cuiMain::RebuildSheet() { CloseSheet(); }

void cuiMain::OnTreeExpandCollapse() { UpdateCheckList(nullptr, nullptr); }

void cuiMain::OnTreeChange()
{
    if (m_tree == nullptr) return;
    cmcCellObj* cell = m_tree->SelectedCell();
    if (cell == nullptr) return;
    // Selecting the node of the sheet already open does nothing, so the open sheet is not rebuilt.
    if (m_currentSheet != nullptr && cell->Argument && m_currentSheet->Spec() == *cell->Argument) return;
    ExecCellKey(cell, KeyEnter);
}

void cuiMain::OnDrawStatusPanel(plat::StatusBar&, int panel, const plat::Rect& rect, plat::Canvas& canvas)
{
    // Only the status text panel is drawn here. Other owner-drawn panels are left untouched.
    if (panel != m_statusPanel) return;
    canvas.GetBrush() = {m_statusBackColor, plat::bsSolid};
    canvas.FillRect(rect);
    // A clear brush keeps the text drawing from painting over the back colour just filled.
    canvas.GetBrush().style = plat::bsClear;
    canvas.GetFont().color = m_statusTextColor;
    // This centres the text vertically. For example, a rect 20 high starting at top 100, with text
    // 14 high, gives y = 103.
    const int y = rect.top + (rect.Height() - canvas.TextHeight(m_statusText)) / 2;
    canvas.TextRect(rect, rect.left, y, m_statusText);
}

std::vector<std::string> cuiMain::DebugCompareLines() const
{
    // Images of different sizes are not compared byte by byte. They give this single line.
    if (m_debugReference.Size() != m_current.Size()) return {"Not match size !"};
    std::vector<std::string> lines;
    for (int a = 0; a < m_current.Size(); ++a) {
        const int before = m_debugReference.Data()[a];
        const int now = m_current.Data()[a];
        if (before == now) continue;
        char line[40];
        // For example, address 0x1A changing from 0x05 to 0x12 gives the line "0000001A : 05 ->
        // 12".
        std::snprintf(line, sizeof line, "%08X : %02X -> %02X", a, before, now);
        lines.emplace_back(line);
    }
    return lines;
}

void cuiMain::ShowDebugCompare()
{
    plat::Form window(m_mainForm);
    window.SetCaption("Debug compare");
    window.SetBorderIcons(plat::biSystemMenu);
    if (m_leftPanel != nullptr) {
        const plat::Point at = m_leftPanel->ClientToScreen({0, 0});
        // The window covers the tree panel when one exists. Otherwise it keeps its default bounds.
        window.SetBounds(at.x, at.y, m_leftPanel->Width(), m_leftPanel->Height());
    }
    auto* bottom = new plat::Panel(window);
    bottom->SetBevelOuter(plat::bvNone);
    bottom->SetAlign(plat::alBottom);
    auto* close = new plat::Button(*bottom);
    close->SetCaption("Close");
    close->SetLeft(0);
    close->SetAnchors(plat::akLeft | plat::akTop);
    close->SetDefault(true);
    close->SetCancel(true);
    close->SetModalResult(plat::mrOk);
    bottom->SetHeight(close->Height());
    auto* memo = new plat::Memo(window);
    memo->SetAlign(plat::alClient);
    memo->SetReadOnly(true);
    memo->SetScrollBars(plat::ssVertical);
    for (const std::string& line : DebugCompareLines()) memo->AddLine(line);
    // The lines are collected first. Only then does the reference take the current image, so the
    // next compare shows only later changes.
    m_debugReference.Assign(m_current);
    close->SetFocus();
    // The Close button is both the default and the cancel button, and its modal result ends this
    // modal loop.
    window.ShowModal();
}
