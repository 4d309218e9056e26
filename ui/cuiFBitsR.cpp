/*
 * Runs a popup for editing a bit mask, with one check cell per item under a row of item headings.
 * When no sheet key is given, the sheet's layout comes from overlay text built here for the item
 * range and kind. The sheet sends each cell to Exec, which toggles the bit on a space or double
 * click and draws the mark for set bits. The mask is committed once, on OK or on deactivation
 * unless the edit was cancelled, and the window's destroy handler deletes the object.
 */
#include "ui/cuiFBitsR.h"

#include "core/CellNames.h"
#include "core/EventIds.h"
#include "core/cmcCellObj.h"
#include "core/cmcGTex.h"
#include "platform/base/Canvas.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdControls.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheet.h"
#include "ui/cuiOpenWindows.h"

#include <algorithm>
#include <cstdio>

namespace {

// Width of the raised bevel around the whole popup; it is added on both sides of the width.
constexpr int OuterBevelWidth = 2;
constexpr int PanelBorderWidth = 5;
// Horizontal gap between OK and Cancel.
constexpr int ButtonGap = 8;
// The window's size while the sheet's full size is measured: larger than
// any frame around the cells.
constexpr int MeasuringSize = 4096;
// Key codes that Exec treats as a toggle of the bit.
constexpr int KeySpace = 32;
constexpr int KeyDoubleClick = 256;
// The cell that stands for a pick in the commit.
constexpr int PickLabel = Flex0;

// Headings for the items 1 to 5 of the sentences kind.
const char* const kSentences[] = {"RMC", "GGA", "GLL", "GSA", "VTG"};

} // namespace

cuiFBitsR* cuiFBitsR::Newest() { return cuiOpenWindows<cuiFBitsR>::Newest(); }

// Heading text for one item, chosen by the kind. For example, hex 10 gives "A", decimal-zero 10
// gives "0", letters 1 gives "A", and bit numbers with lastItem 7 give "B7" for item 0.
std::string cuiFBitsR::HeaderText(int item, int lastItem, int itemKind)
{
    char text[16];
    switch (itemKind) {
    case KindHex:
        std::snprintf(text, sizeof text, "%X", unsigned(item));
        return text;
    case KindDecimalZero:
        return std::to_string(item == 10 ? 0 : item);
    case KindDigitsLetters:
        if (item >= 0 && item <= 9) return std::to_string(item);
        if (item == 17) return "Z";
        // Items 10 and up become letters from 'A', except item 17, which shows "Z".
        return std::string(1, char(item + 55));
    case KindLetters:
        return std::string(1, char(item + 64));
    case KindSentences:
        if (item >= 1 && item <= 5) return kSentences[item - 1];
        return std::to_string(item);
    case KindBitNumbers:
        return "B" + std::to_string(lastItem - item);
    default:
        return std::to_string(item);
    }
}

std::vector<std::string> cuiFBitsR::BuildOverlay(int firstItem, int lastItem, int itemKind)
{
    // For example, items 0 to 7 give 8 heading cells and 8 bit cells.
    const int count = lastItem - firstItem + 1;
    std::string headers;
    for (int i = firstItem; i <= lastItem; ++i) headers += "|{($iChI)}" + HeaderText(i, lastItem, itemKind) + "|";
    std::string bits;
    for (int k = 1; k <= count; ++k) {
        char cell[64];
        // The doubled percent sign prints one, so k = 3 yields "|{($eWh)^(%CL_FBits[3])}9|"; k is
        // the cell index that Exec maps to a bit.
        std::snprintf(cell, sizeof cell, "|{($eWh)^(%%CL_FBits[%d])}9|", k);
        bits += cell;
        // A separator cell goes between bit cells, but none after the last.
        if (k < count) bits += "{($iQp)}";
    }
    return {
        "#GI_Sheet_FBitsR_Style",
        "(FixedCols=1)(FixedRows=1)",
        "#GI_Sheet_FBitsR_BasicCell",
        "{($Basic)(PopupMenu=GI_PMenu_NoItem)}",
        "#GI_Sheet_FBitsR_Cells",
        "",
        headers,
        "",
        bits,
        "",
        "",
        "#",
        "#CellModel_iChI",
        "^-WH(Color=clGray)(Font=,,clWhite,,,fsBold,)",
        "#CellModel_eWh",
        "S<_WHB",
        "#CellModel_iQp",
        "(%CT_Null.CL_Misc_QuarterPillar)",
        "#CellModel_Basic",
        "<-(Color=clWindow)(Font=DEFAULT_CHARSET,,clWindowText,-17,,,)(PopupMenu=GI_PMenu_Edit)",
        "#GI_PMenu_NoItem_BasicCell",
        "{($Basic)}",
        "#GI_PMenu_NoItem_Body",
        "+No item\t{(%CT_PopupMenu.CL_PMenu_NoItem)}",
        "#",
        "#GI_PMenu_Edit_BasicCell",
        "{($Basic)(%CT_PopupMenu.)}",
        "#GI_PMenu_Edit_Body",
        "+Edit...\t{(%CT_PopupMenu.CL_PMenu_Edit:Enter)}",
        "#",
        // The bits' columns keep no widths of their own.
        "#GI_CellWidthRegList",
        "#",
        "#End_Of_Ovl",
        "",
    };
}

// The last item is raised to the first, so there is at least one item.
cuiFBitsR::cuiFBitsR(const cmcCellCapsule& origin, cmcGTex* texts, uint32_t mask, int firstItem, int lastItem,
                     int itemKind, int markStyle, const std::string& sheetKey)
    : m_owner(origin.Owner), m_origin(std::make_unique<cmcCellCapsule>()), m_texts(texts), m_mask(mask),
      m_first(firstItem), m_last(std::max(firstItem, lastItem)), m_kind(itemKind), m_markStyle(markStyle)
{
    // The capsule is copied because CommitMask builds the commit from it after the caller's
    // capsule may be gone.
    m_origin->Assign(origin);
    cuiOpenWindows<cuiFBitsR>::Add(this);
    Build(origin, sheetKey);
}

cuiFBitsR::~cuiFBitsR()
{
    // Ends the subscription first, so OnEvent cannot run on an object being destroyed.
    m_events.Reset();
    cuiOpenWindows<cuiFBitsR>::Remove(this);
    m_sheet.reset();
}

void cuiFBitsR::Build(const cmcCellCapsule& origin, const std::string& sheetKey)
{
    m_window = new plat::Form(m_owner);
    m_window->SetBorderStyle(plat::bsNone);
    m_window->SetBorderIcons(plat::biSystemMenu);
    m_window->SetCaption(plat::ApplicationTitle());
    m_window->SetKeyPreview(true);

    auto* framePanel = new plat::Panel(*m_window);
    plat::Container& frame = *framePanel;
    framePanel->SetAlign(plat::alClient);
    framePanel->SetBevelOuter(plat::bvRaised);
    framePanel->SetBevelWidth(OuterBevelWidth);
    auto* buttonPanel = new plat::Panel(frame);
    buttonPanel->SetAlign(plat::alBottom);
    buttonPanel->SetBevelOuter(plat::bvNone);
    buttonPanel->SetBorderWidth(PanelBorderWidth);
    m_sheetPanel = new plat::Panel(frame);
    m_sheetPanel->SetAlign(plat::alClient);
    m_sheetPanel->SetBevelOuter(plat::bvNone);
    m_sheetPanel->SetBorderWidth(PanelBorderWidth);

    m_ok = new plat::Button(*buttonPanel);
    m_ok->SetCaption(g_GTex.GetText("GI_AppInd_Button_OkCancel", 0));
    m_ok->SetDefault(true);
    m_cancel = new plat::Button(*buttonPanel);
    m_cancel->SetCaption(g_GTex.GetText("GI_AppInd_Button_OkCancel", 1));
    m_cancel->SetCancel(true);
    buttonPanel->SetHeight(m_ok->Height() + 2 * PanelBorderWidth);

    cmcGTex* texts = m_texts;
    std::string key = sheetKey;
    // An empty key means the sheet is built from overlay text kept in m_ownTexts, which must
    // outlive the sheet.
    if (key.empty()) {
        m_ownTexts = std::make_unique<cmcGTex>();
        m_ownTexts->OpenOverlayLines(BuildOverlay(m_first, m_last, m_kind));
        texts = m_ownTexts.get();
        key = TemplateKey;
    }
    m_sheet = std::make_unique<cuiSheet>(m_sheetPanel, &origin, PickLabel, 0, texts, key, origin.Images);
    m_sheet->SetCellHandler([this](cmcCellCapsule* capsule, int notify) { return Exec(capsule, notify); });
    m_sheet->Show();
    // Scroll bars are removed because the window is sized to show the whole sheet.
    m_sheet->Grid()->SetScrollBars(plat::ssNone);

    // Measured on a window with room to spare around the cells.
    m_window->SetClientSize(MeasuringSize, MeasuringSize);
    const int buttons = m_ok->Width() + m_cancel->Width() + 2 * PanelBorderWidth + ButtonGap;
    const int width = std::max(m_sheet->FullWidth(), buttons) + 2 * OuterBevelWidth;
    // The sheet panel's height minus the sheet's full height is spare room, which is taken off the
    // measuring height. For example, a client height of 4096, a panel of 4050 and a sheet of 60
    // give 106.
    const int height = m_window->ClientHeight() + m_sheet->FullHeight() - m_sheetPanel->Height();
    m_window->SetClientSize(width, height);
    // Cancel sits at the right edge and OK to its left, and the right anchors keep them there if
    // the width changes.
    m_cancel->SetBounds(buttonPanel->ClientWidth() - PanelBorderWidth - m_cancel->Width(), PanelBorderWidth,
                        m_cancel->Width(), m_cancel->Height());
    m_ok->SetBounds(m_cancel->Left() - ButtonGap - m_ok->Width(), PanelBorderWidth, m_ok->Width(), m_ok->Height());
    m_cancel->SetAnchors(plat::akRight | plat::akTop);
    m_ok->SetAnchors(plat::akRight | plat::akTop);
    // With the sentences kind, a mask that starts with too many sentences cannot be confirmed
    // until bits are cleared.
    m_ok->SetEnabled(MaskAllowed());
    PlacePopupAtCell(origin, *m_window);

    m_ok->OnClick = [this] { OnOkClick(); };
    m_cancel->OnClick = [this] { OnCancelClick(); };
    m_window->OnClose = [this] { OnFormClose(); };
    m_window->OnDestroy = [this] { OnFormDestroy(); };
    m_window->OnDeactivate = [this] { OnFormDeactivate(); };
    m_window->OnKeyDown = [this](int& key, plat::ShiftState) {
        if (key != plat::VK_F1) return;
        // The bits go in as on a command, and the help of the edited cell
        // (not of the bits' own list) opens.
        key = 0;
        OnFormDeactivate();
        ShowHelpOfCell(m_engine, *m_origin);
    };
    m_window->Show();
    // The grid gets the focus only when it can take it.
    if (cuiGrid* grid = m_sheet->Grid(); grid != nullptr && grid->Enabled()) grid->SetFocus();
    // Subscribes last, so events arrive only after the popup is complete.
    m_events = cmcEvSubscription(MemberEventHandler<&cuiFBitsR::OnEvent>(this));
}

int cuiFBitsR::SetItemCount() const
{
    int set = 0;
    // Counts set bits over the item positions 1 to count, stopping at the first position whose bit
    // number is negative.
    for (int n = 1; n <= m_last - m_first + 1 && BitOfPosition(n) >= 0; ++n)
        if ((m_mask >> BitOfPosition(n)) & 1u) ++set;
    return set;
}

// Only the sentences kind has a limit: at most MostSentences set.
bool cuiFBitsR::MaskAllowed() const { return m_kind != KindSentences || SetItemCount() <= MostSentences; }

CellExecResult cuiFBitsR::Exec(cmcCellCapsule* capsule, int notify)
{
    m_origin->Parent = nullptr;
    const cmcCellObj* cell = capsule->Cell;
    // Any cell other than a bit cell, such as a heading or a menu item, is passed on to the engine
    // without notification.
    if (cell == nullptr || cell->Label != CL_FBits) return m_engine.Exec(capsule, 0);

    const int bit = BitOfPosition(cell->Index);
    // Bit numbers outside 0 to 31 would not fit the 32-bit mask, so such cells show nothing.
    if (bit < 0 || bit > 31) return erNothing;
    bool value = (m_mask >> bit) & 1u;
    if (capsule->Key == KeySpace || capsule->Key == KeyDoubleClick) {
        value = !value;
        m_mask = value ? m_mask | (1u << bit) : m_mask & ~(1u << bit);
        // Re-checks the sentence limit on every toggle, so OK follows the count.
        if (m_kind == KindSentences) m_ok->SetEnabled(MaskAllowed());
        if (g_EvMan != nullptr) g_EvMan->Post(ev::RepaintLabelled, 0, 0);
    }

    // The text is cleared on every call, so a clear bit shows empty.
    capsule->Text.clear();
    if (value && capsule->Canvas != nullptr && capsule->CellRect != nullptr) {
        if (m_markStyle == MarkLetter) {
            capsule->Text = "o";
        } else {
            // A check mark in the font's colour, in a square of the cell.
            plat::Canvas& canvas = *capsule->Canvas;
            const plat::Rect& r = *capsule->CellRect;
            const int w = r.Width(), h = r.Height();
            const int d = std::min(w, h);
            // Centres a square of side d = min(w, h) and keeps 15% of it as a margin. For example,
            // w 30 and h 20 give ox = (10 + 6) / 2 = 8 and oy = 3.
            const int ox = h < w ? int((w - h + 0.3 * h) / 2) : int(0.15 * w);
            const int oy = w < h ? int((h - w + 0.3 * w) / 2) : int(0.15 * h);
            static constexpr double kShape[6][2] = {{0, 0.4}, {0, 0.6}, {0.4, 1.0}, {1.0, 0.35}, {1.0, 0.15}, {0.4, 0.7}};
            std::vector<plat::Point> points;
            for (const auto& f : kShape)
                points.push_back({r.left + ox + int(f[0] * 0.7 * d), r.top + oy + int(f[1] * 0.7 * d)});
            const plat::Brush brush = canvas.GetBrush();
            const plat::Pen pen = canvas.GetPen();
            canvas.GetBrush() = plat::Brush{canvas.GetFont().color, plat::bsSolid};
            canvas.GetPen() = plat::Pen{canvas.GetFont().color, 1};
            canvas.Polygon(points);
            // The brush and pen are restored so the grid's later drawing does not pick up the
            // mark's colour.
            canvas.GetBrush() = brush;
            canvas.GetPen() = pen;
        }
    }
    // Too many sentences: the set ones show it.
    if (value && !MaskAllowed()) capsule->ErrorMark = true;
    // Notifies only when asked, with the change limited to this cell's label and index.
    if (notify != 0 && capsule->OnChange) capsule->CallOnChange(csSameLabelAndIndex);
    return erNothing;
}

void cuiFBitsR::CommitMask()
{
    // A second call, for example from deactivation after OK, does nothing.
    if (m_committed) return;
    m_committed = true;
    cmcCellObj scratchCell;
    scratchCell.Label = PickLabel;
    cmcCellCapsule scratch;
    scratch.Cell = &scratchCell;
    cmcCellCapsule commit;
    commit.Assign(*m_origin);
    commit.Parent = &scratch;
    commit.Phase = cpPicked;
    commit.Key = 0;
    // The mask goes as a decimal number, so bits 0 and 2 give "5".
    commit.EditText = std::to_string(m_mask);
    m_engine.Exec(&commit, 1);
    Release();
}

void cuiFBitsR::Release() { m_window->Release(); }

void cuiFBitsR::OnFormClose() { Release(); }

void cuiFBitsR::OnFormDestroy() { delete this; }

void cuiFBitsR::OnFormDeactivate()
{
    // A mask that OK would not take is discarded, never committed.
    if (!m_cancelled && MaskAllowed()) CommitMask();
    Release();
}

void cuiFBitsR::OnOkClick() { CommitMask(); }

void cuiFBitsR::OnCancelClick()
{
    m_cancelled = true;
    Release();
}

void cuiFBitsR::OnEvent(const dst_Event* event)
{
    const bool ownerCloses = event->IsClosingOf(m_owner);
    if (ownerCloses) {
        // The owner's sheet is going, so the mask is dropped instead of committed to it.
        m_cancelled = true;
        Release();
    } else if (event->type == ev::ClosePopups) {
        // When popups are asked to close, this one goes the same way as on deactivation,
        // committing an allowed mask.
        OnFormDeactivate();
    }
}
