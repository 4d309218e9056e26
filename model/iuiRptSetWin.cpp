/*
 * Implements the repeater list window for one LTR bank, ZEPH bank or multisite site, together with
 * the backup that lets it undo its edits. When the window opens, RepeaterListBackup copies every
 * byte the list can touch into one flat vector, masked per area. Those bytes are the repeater
 * records, group counts, home marks, the LTR bank names and both trunking tables' group flags. The
 * window's iuiSh_Mch sheet edits the current image directly, while the parent form stays disabled
 * and the placement is stored under the sheet key. Cancel, or closing by the frame, compares the
 * image with the backup and, after confirmation, restores and repacks it; OK keeps the edits.
 */
#include "model/iuiRptSetWin.h"

#include "cells/ValueHandlers.h"
#include "core/EventIds.h"
#include "core/TextFunctions.h"
#include "core/cmcCellCapsule.h"
#include "core/cmcCellObj.h"
#include "core/cmcEeprom.h"
#include "core/cmcGTex.h"
#include "model/ImageBytes.h"
#include "model/RepeaterFiles.h"
#include "model/TableAccess.h"
#include "model/Unpacking.h"
#include "model/datCh.h"
#include "model/indEnviron.h"
#include "model/indMain.h"
#include "model/iuiSh_Mch.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "ui/cuiGrid.h"

#include <algorithm>

namespace {

// Where each list keeps its records, group counts and home marks.
using WorkTables::Banks, WorkTables::Sites, WorkTables::LtrBankRecords, WorkTables::ZephBankRecords;
using WorkTables::MultisiteSites, WorkTables::MultisiteSiteSize, WorkTables::MultisiteCollectingByte;
// Only this bit of each bank's flag byte is backed up and restored; the other bits of that byte
// are left as they are.
constexpr uint8_t kGroupFlag = 1 << WorkTables::BankRecordLayout::GroupFlagBit;
constexpr int kBankNames = 177448;     // 12 characters a bank
constexpr int kBankNameLength = 12;

// The window's state values as placements store them.
constexpr int kStateNormal = 0;
constexpr int kStateMaximised = 2;

// The one open repeater list window, or null. The constructor sets it and the destructor clears
// it, so OpenRepeaterSetWindow can refuse a second window.
iuiRptSetWin*& OpenWindow()
{
    static iuiRptSetWin* window = nullptr;
    return window;
}

// Line number line of a text key from the program's texts.
std::string Line(const char* key, int line) { return g_GTex.GetText(key, line); }

}  // namespace

// ---- The backup ----

int RepeaterListBackup::ListLength(int kind)
{
    // The number of repeater records each list holds. Any kind other than LTR or ZEPH counts as a
    // multisite site list.
    return kind == kKindLtrRepeater    ? CountLimits::LtrTotal
           : kind == kKindZephRepeater ? CountLimits::ZephTotal
                                       : CountLimits::SiteRepeaterTotal;
}

RepeaterListBackup::RepeaterListBackup(const cmcEeprom& image, int kind)
{
    const int records = kind == kKindLtrRepeater    ? WorkTables::LtrRepeaters
                        : kind == kKindZephRepeater ? WorkTables::ZephRepeaters
                                                    : WorkTables::MultisiteRepeaters;
    // Each area is offset, length, mask and stride. It covers Length bytes, the k-th one at Offset
    // + k * Stride, each ANDed with Mask. The repeater records form one block, stride 1, with all
    // bits kept.
    m_areas.push_back({records, ListLength(kind) * WorkTables::RepeaterRecordSize, 0xFF, 1});
    if (kind == kKindLtrRepeater) {
        m_areas.push_back({WorkTables::LtrGroupCounts, Banks, 0xFF, 1});
        // One home byte per bank record: bank k's byte sits at Offset + Home + k * Size, so
        // stepping by the record size reads one byte of each bank.
        m_areas.push_back({LtrBankRecords.Offset + LtrBankRecords.Home, Banks, 0xFF, LtrBankRecords.Size});
        // The LTR list also shows its bank's name for editing.
        m_areas.push_back({kBankNames, Banks * kBankNameLength, 0xFF, 1});
    } else if (kind == kKindZephRepeater) {
        m_areas.push_back({WorkTables::ZephGroupCounts, Banks, 0xFF, 1});
        m_areas.push_back({ZephBankRecords.Offset + ZephBankRecords.Home, Banks, 0xFF, ZephBankRecords.Size});
        // ZEPH banks carry a second home mark, kept the same way.
        m_areas.push_back({ZephBankRecords.Offset + ZephBankRecords.SecondHome, Banks, 0xFF, ZephBankRecords.Size});
    } else {
        m_areas.push_back({WorkTables::MultisiteGroupCounts, Sites, 0xFF, 1});
        // Two bytes per site record, starting at the collecting byte, are kept for every site.
        m_areas.push_back({MultisiteSites + MultisiteCollectingByte, Sites, 0xFF, MultisiteSiteSize});
        m_areas.push_back({MultisiteSites + MultisiteCollectingByte + 1, Sites, 0xFF, MultisiteSiteSize});
    }
    // A repeater list file also sets the group flag of the bank it loads
    // into: every bank's flag of both trunking tables is kept.
    m_areas.push_back({LtrBankRecords.Offset + LtrBankRecords.GroupFlag, Banks, kGroupFlag, LtrBankRecords.Size});
    m_areas.push_back({ZephBankRecords.Offset + ZephBankRecords.GroupFlag, Banks, kGroupFlag, ZephBankRecords.Size});

    // The areas are read in push order and appended to m_bytes, already masked. Matches and
    // Restore walk the same areas in the same order, so their running index n meets the matching
    // saved byte.
    const ImageBytes bytes(image);
    for (const Area& a : m_areas)
        for (int k = 0; k < a.Length; ++k) m_bytes.push_back(uint8_t(bytes.U8(a.Offset + k * a.Stride) & a.Mask));
}

bool RepeaterListBackup::Matches(const cmcEeprom& image) const
{
    const ImageBytes bytes(image);
    size_t n = 0;
    for (const Area& a : m_areas)
        for (int k = 0; k < a.Length; ++k)
            if ((bytes.U8(a.Offset + k * a.Stride) & a.Mask) != m_bytes[n++]) return false;
    return true;
}

void RepeaterListBackup::Restore(cmcEeprom& image) const
{
    ImageBytes bytes(&image);
    size_t n = 0;
    for (const Area& a : m_areas) {
        for (int k = 0; k < a.Length; ++k) {
            const int at = a.Offset + k * a.Stride;
            // Clears the area's mask bits and ORs in the saved ones. With mask 0xFF the byte is
            // replaced whole, while with kGroupFlag only that bit changes and the rest of the byte
            // keeps its present value.
            bytes.SetU8(at, (bytes.U8(at) & ~a.Mask) | m_bytes[n++]);
        }
    }
}

// ---- The window ----

iuiRptSetWin* iuiRptSetWin::Current() { return OpenWindow(); }

// The backup is taken from g_Main's current image as the window is made, before the sheet can edit
// anything. m_group is the index of the cell that opened the window, or 0 without a cell.
iuiRptSetWin::iuiRptSetWin(plat::Form* parent, const std::string& caption, cmcGTex* texts, const std::string& sheetKey,
                           plat::ImageList* images, const cmcCellCapsule& origin, int kind)
    : m_group(origin.Cell ? origin.Cell->Index : 0),
      m_kind(kind),
      m_backup(g_Main->CurrentImage(), kind),
      m_parent(parent),
      m_key(sheetKey)
{
    // Registered first, so OpenRepeaterSetWindow refuses a second window from now on.
    OpenWindow() = this;
    const int m = Margin;
    m_window = new plat::Form(parent);
    m_window->SetCaption(caption);
    m_window->SetBorderStyle(plat::bsSizeable);
    m_window->SetBorderIcons(plat::biSystemMenu);

    m_bottom = new plat::Panel(*m_window);
    m_bottom->SetBevelOuter(plat::bvNone);
    m_bottom->SetBevelInner(plat::bvNone);
    m_bottom->SetAlign(plat::alBottom);

    // Makes a button on the bottom panel, captioned with the given line of a text key.
    auto button = [&](const char* key, int line) {
        auto* b = new plat::Button(*m_bottom);
        b->SetCaption(Line(key, line));
        return b;
    };
    m_cancel = button("GI_AppInd_Button_OkCancel", 1);
    m_ok = button("GI_AppInd_Button_OkCancel", 0);
    m_load = button("GI_AppInd_Button_LoadSave", 0);
    m_save = button("GI_AppInd_Button_LoadSave", 1);
    m_cancel->SetCancel(true);
    // Cancel's size sets every button's size, and the panel is one button high plus a margin above
    // and below.
    const int bw = m_cancel->Width();
    const int bh = m_cancel->Height();
    m_bottom->SetBounds(0, 0, m_window->ClientWidth(), bh + 2 * m);
    const int panelWidth = m_bottom->ClientWidth();
    // Cancel and OK sit at the right and follow that edge on resize, while Load and Save sit at
    // the left. With margin m and button width bw, Cancel starts at panelWidth - m - bw, and OK
    // starts one button and one margin further left.
    m_cancel->SetBounds(panelWidth - m - bw, m, bw, bh);
    m_cancel->SetAnchors(plat::akRight | plat::akBottom);
    m_ok->SetBounds(panelWidth - 2 * m - 2 * bw, m, bw, bh);
    m_ok->SetAnchors(plat::akRight | plat::akBottom);
    m_load->SetBounds(m, m, bw, bh);
    m_load->SetAnchors(plat::akLeft | plat::akBottom);
    m_save->SetBounds(2 * m + bw, m, bw, bh);
    m_save->SetAnchors(plat::akLeft | plat::akBottom);
    // Tab goes along the buttons as they read to the user: OK first.
    plat::Control::SetTabOrder({m_ok, m_cancel, m_load, m_save});

    m_sheetPanel = new plat::Panel(*m_window);
    m_sheetPanel->SetBorderWidth(8);
    m_sheetPanel->SetBevelOuter(plat::bvRaised);
    m_sheetPanel->SetBevelInner(plat::bvLowered);
    m_sheetPanel->SetBevelWidth(2);
    m_sheetPanel->SetAlign(plat::alClient);

    m_sheet = std::make_unique<iuiSh_Mch>(m_sheetPanel, &origin, 1, 0, texts, sheetKey, images);
    // Site lists get a different sheet code from bank lists.
    m_sheet->SetCode(kind == kKindSiteRepeater ? "M 9" : "R 9");

    // RestorePlacement answers true when no placement was stored, and the window is then sized
    // afresh below. The placement is saved at once, marked open (1).
    const bool fresh = RestorePlacement();
    m_sheet->Show();
    SavePlacement(1);
    if (g_EvMan) g_EvMan->Send(ev::RefreshSheetTitles, 0, 0);

    if (fresh) {
        if (cuiGrid* grid = m_sheet->Grid()) grid->SetScrollBars(plat::ssBoth);
        const plat::Rect work = plat::DesktopWorkArea();
        const int frameWidth = m_window->Width() - m_window->ClientWidth();
        const int frameHeight = m_window->Height() - m_window->ClientHeight();
        // A fresh window gets half the work area's height for the sheet plus the button panel. Its
        // width is the sheet's full width plus 20, but never more than the work area less the
        // frame.
        const int sheetHeight = work.Height() / 2;
        m_window->SetClientSize(std::min(m_sheet->FullWidth() + 20, work.Width() - frameWidth),
                                sheetHeight + m_bottom->Height());
        (void)frameHeight;
        if (parent) CenterControl(*m_window, *parent);
    }
    // The least size fits four buttons and seven margins across, and eight button panels down; for
    // example, bw 75 and m 8 give 355. A smaller window is enlarged to it in place.
    const int minWidth = 4 * bw + 7 * m - 1;
    const int minHeight = 8 * m_bottom->Height();
    m_window->SetMinTrackSize(minWidth, minHeight);
    if (m_window->Width() < minWidth || m_window->Height() < minHeight)
        m_window->SetBounds(m_window->Left(), m_window->Top(), std::max(m_window->Width(), minWidth),
                            std::max(m_window->Height(), minHeight));
    KeepInWorkArea(*m_window);
    // A fresh window that reaches down over the parent moves to just above it. That happens only
    // when the room between the work area's top and the parent's top is at least the window's
    // height.
    if (fresh && parent && m_window->Top() < parent->Top() + parent->Height()) {
        const plat::Rect work = plat::DesktopWorkArea();
        if (parent->Top() - work.top >= m_window->Height()) {
            m_window->SetTop(parent->Top() - m_window->Height());
            KeepInWorkArea(*m_window);
        }
    }

    // The parent stays disabled until Close enables it again.
    if (parent) parent->SetEnabled(false);
    // Closing by the frame asks RevertChanges unless Close is already running. When the user
    // declines the revert, the window stays open.
    m_window->OnCloseQuery = [this](bool& canClose) { canClose = m_closing || RevertChanges(); };
    m_window->OnClose = [this] {
        if (!m_closing) Close();
    };
    // The object lives as long as its form: the form's destruction deletes it.
    m_window->OnDestroy = [this] { delete this; };
    m_ok->OnClick = [this] { OnOkClick(); };
    m_cancel->OnClick = [this] { OnCancelClick(); };
    m_load->OnClick = [this] { OnLoadClick(); };
    m_save->OnClick = [this] { OnSaveClick(); };
    m_window->Show();
    // Focus goes to the grid only when there is one and it is enabled.
    if (cuiGrid* grid = m_sheet->Grid(); grid && grid->Enabled()) grid->SetFocus();
    if (g_EvMan) g_EvMan->Send(ev::MainWindowBuilt, 0, 0);
    // From here on, the window closes itself when its parent closes or when popups are told to
    // close (see OnEvent).
    m_events = cmcEvSubscription(MemberEventHandler<&iuiRptSetWin::OnEvent>(this));
}

iuiRptSetWin::~iuiRptSetWin()
{
    // The open-window slot is cleared only when it still names this window.
    if (OpenWindow() == this) OpenWindow() = nullptr;
    m_sheet.reset();
    m_events.Reset();
    if (g_EvMan) {
        g_EvMan->Send(ev::ControlClosing, 0, reinterpret_cast<intptr_t>(m_window));
        g_EvMan->Send(ev::RepaintLabelled, 0, 0);
    }
    // The list may have changed the data, so the main object is asked to run its check again.
    if (g_Main) g_Main->ScheduleCheck();
}

void iuiRptSetWin::SavePlacement(int open)
{
    // Nothing is stored without an environment or a form. The normal bounds are stored even when
    // the window is maximised, and the grid fields are -1 without a grid.
    if (!g_Environ || !m_window) return;
    const plat::Rect r = m_window->NormalBounds();
    cuiGrid* grid = m_sheet ? m_sheet->Grid() : nullptr;
    g_Environ->SetEditFormPosition(m_key, r.left, r.top, r.Width(), r.Height(), grid ? grid->Col() : -1,
                                   grid ? grid->Row() : -1, grid ? grid->LeftCol() : -1, grid ? grid->TopRow() : -1,
                                   int(m_window->GetWindowState()), open);
}

bool iuiRptSetWin::RestorePlacement()
{
    const dst_EditFormPos* placement = g_Environ ? g_Environ->EditFormPosition(m_key) : nullptr;
    // Without an environment or a stored placement, the window counts as fresh.
    if (!placement) return true;
    m_window->SetBounds(placement->Left, placement->Top, placement->Width, placement->Height);
    // Only the normal and maximised states are applied. Any other stored state leaves the form's
    // state unchanged, though the bounds were already set.
    if (placement->WindowState == kStateNormal || placement->WindowState == kStateMaximised)
        m_window->SetWindowState(plat::WindowState(placement->WindowState));
    return false;
}

bool iuiRptSetWin::RevertChanges()
{
    cmcEeprom& image = g_Main->CurrentImage();
    // True means the window may close: either nothing changed since the backup, or the user agreed
    // to discard the edits. False, on Cancel in the box, keeps the edits and the window.
    if (m_backup.Matches(image)) return true;
    if (ConfirmOkCancel("GI_Mess_Confirm_Repeater") != plat::IDOK) return false;
    m_backup.Restore(image);
    // The restored tables are packed into the clone memory again.
    g_Main->Pack(image);
    // The tree names the bank as the window's sheet left it: name it again.
    if (m_kind == kKindLtrRepeater && g_EvMan)
        g_EvMan->PostText(ev::BankNameChanged, 0, m_group, FormatBankName(image, m_group));
    return true;
}

void iuiRptSetWin::Close()
{
    // Runs once. m_closing also lets the close query pass without asking to revert, which is how
    // OK keeps the edits. The placement is saved as closed (0), the parent is enabled again, and
    // the form is released; its destruction deletes this object.
    if (m_closing) return;
    m_closing = true;
    SavePlacement(0);
    if (m_parent) m_parent->SetEnabled(true);
    m_window->Release();
    if (g_EvMan) g_EvMan->Send(ev::MainWindowBuilt, 0, 0);
}

void iuiRptSetWin::OnOkClick() { Close(); }

void iuiRptSetWin::OnCancelClick()
{
    // The window closes only after the edits were reverted or found unchanged; declining the
    // confirmation leaves it open.
    if (RevertChanges()) Close();
}

// A loaded list changes bytes the backup still covers, the bank's group flag included, so Cancel
// undoes a load as well.
void iuiRptSetWin::OnLoadClick() { ImportRepeaterList(m_group, m_kind, m_window); }

void iuiRptSetWin::OnSaveClick() { ExportRepeaterList(m_group, m_kind, m_window); }

void iuiRptSetWin::OnEvent(const dst_Event* event)
{
    // Closes when the parent is closing or when all popups are asked to close; Close ignores
    // repeats.
    const bool parentCloses = event->IsClosingOf(m_parent);
    if (parentCloses || event->type == ev::ClosePopups) Close();
}
