/*
 * Runs the character editor dialog: it builds the controls, turns mouse drags on the enlarged
 * matrix into dot changes, and on OK hands the dots to the engine. Three byte vectors of across ×
 * down entries hold the state: m_pattern is the drawing so far, m_layer the dots of the drag in
 * progress, and m_shown what is painted, which UpdateDisplay derives from the other two according
 * to m_dragMode. A press merges any leftover layer, each move rebuilds the layer from the current
 * tool, and a release merges it into the pattern. Closing releases the window, and its destroy
 * handler deletes the object.
 */
#include "ui/cuiCEdit.h"

#include "cells/TextHandlers.h"
#include "cells/ValueHandlers.h"
#include "core/CellNames.h"
#include "core/EventIds.h"
#include "core/cmcCellObj.h"
#include "core/cmcGTex.h"
#include "model/TForm1.h"
#include "model/indMain.h"
#include "platform/base/Canvas.h"
#include "platform/ui/Form.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintBox.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ToolBar.h"
#include "ui/cuiFlector.h"
#include "ui/cuiToolBar.h"
#include "ui/cuiOpenWindows.h"

#include <algorithm>
#include <utility>

namespace {

// Border inside both panels; it is counted twice in each width and height that Build computes.
constexpr int PanelBorderWidth = 5;
// Width of OK and Cancel, and the least width of the right panel when the tool bar is narrower.
constexpr int ButtonWidth = 84;
// Vertical space between OK and Cancel, which sit one above the other.
constexpr int ButtonGap = 4;
// The matrix starts this far in from the paint box's corner (inside its
// frame).
constexpr int MatrixMargin = 2;
// Room around the preview's squares for its frame.
constexpr int PreviewMargin = 8;
// Fill of a clear dot that OutsideDisplay reports as left out; a set dot stays black.
constexpr plat::Color OutsideGrey = 0x808080;
// The cell that stands for a pick in the commit.
constexpr int PickLabel = Flex0;

// Division that rounds toward minus infinity. For example, FloorDiv(-3, 11) is -1, where plain
// division gives 0.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// Remainder that is never negative for a positive b. For example, Mod(-1, 8) is ((-1 % 8) + 8) % 8
// = 7, so the shift tool wraps to the last column.
int Mod(int a, int b) { return ((a % b) + b) % b; }

} // namespace

// Looks the instance up in the registry that the constructor fills and the destructor empties.
cuiCEdit* cuiCEdit::Newest() { return cuiOpenWindows<cuiCEdit>::Newest(); }

// Dot size, columns and rows are raised to at least 1, so the vectors and the drawing loops are
// never empty.
cuiCEdit::cuiCEdit(const cmcCellCapsule& origin, int dotSize, int across, int down, const std::vector<uint8_t>& dots)
    : m_owner(origin.Owner), m_origin(std::make_unique<cmcCellCapsule>()), m_dotSize(std::max(1, dotSize)),
      m_across(std::max(1, across)), m_down(std::max(1, down)), m_wideSet(UsesCEditCharSet()),
      m_layoutFlag(LcdLayoutFlag())
{
    // The capsule is copied because the commit on OK is built from it after the caller's capsule
    // may be gone.
    m_origin->Assign(origin);
    // Every vector is indexed through At, so all three must have this length.
    const size_t count = size_t(m_across * m_down);
    m_shown.assign(count, 0);
    // Input bytes are normalised to 0 or 1. A shorter input leaves the remaining dots clear, and
    // bytes beyond the count are ignored.
    for (size_t i = 0; i < count && i < dots.size(); ++i) m_shown[i] = dots[i] != 0 ? 1 : 0;
    // The pattern starts equal to the shown dots, so the first UpdateDisplay repaints only the
    // dots that change.
    m_pattern = m_shown;
    // An empty layer: mode 0 then shows the pattern alone.
    m_layer.assign(count, 0);
    // Registered before Build, so Newest already finds this editor while its window is being
    // shown.
    cuiOpenWindows<cuiCEdit>::Add(this);
    Build(origin);
}

// Ends the subscription first, so OnEvent cannot run while the object is being taken apart.
cuiCEdit::~cuiCEdit()
{
    m_events.Reset();
    cuiOpenWindows<cuiCEdit>::Remove(this);
    m_toolBar.reset();
    // Does nothing when Close has already given the main window back.
    GiveBackMainWindow();
}

void cuiCEdit::GiveBackMainWindow()
{
    // Nulling the pointer here makes a second call (from Close and then from the destructor)
    // return at once.
    plat::Control* main = std::exchange(m_mainWindow, nullptr);
    if (main == nullptr) return;
    // Undoes the disable done at the end of Build.
    main->SetEnabled(true);
    // The focus goes back to the cell's sheet while it is there.
    if (m_owner != nullptr)
        m_owner->SetFocus();
    else
        main->SetFocus();
}

// Lays out a dialog with a right panel (tool bar at the top, OK and Cancel at the bottom, preview
// between them) and a matrix panel filling the rest. It then sizes the window to fit both, places
// it at the cell, hooks the handlers, disables the main window and subscribes to events.
void cuiCEdit::Build(const cmcCellCapsule& origin)
{
    m_window = new plat::Form(m_owner);
    m_window->SetBorderStyle(plat::bsDialog);
    m_window->SetBorderIcons(plat::biSystemMenu);
    m_window->SetCaption(g_GTex.GetText("GI_AppInd_CharacterEditorCaption", 0));
    m_window->SetKeyPreview(true);

    m_rightPanel = new plat::Panel(*m_window);
    m_rightPanel->SetAlign(plat::alRight);
    m_rightPanel->SetBevelOuter(plat::bvNone);
    m_rightPanel->SetBorderWidth(PanelBorderWidth);
    plat::Container& right = *m_rightPanel;

    // The tools, each a button of one group that stays down; the pen first.
    plat::ImageList* images = g_Main != nullptr ? g_Main->ToolBarImages() : nullptr;
    // Without the main window's image list, the editor loads its own copy, which m_ownImages keeps
    // alive for the tool bar.
    if (images == nullptr) {
        m_ownImages = std::make_unique<plat::ImageList>();
        for (const char* name : TForm1::ToolBarImageNames) m_ownImages->AddArtwork(name);
        images = m_ownImages.get();
    }
    m_toolBar = std::make_unique<cuiToolBar>(&right, &g_GTex, "GI_ToolBar_CEdit", images);
    m_toolBar->Build([this](plat::ToolButton& sender) { OnToolClick(sender); });
    plat::ToolBar& bar = *m_toolBar->Bar();
    bar.SetIndent(0);
    int barWidth = 0;
    bool first = true;
    // Separators add their own width, and every other button adds the bar's button width; the sum
    // decides the right panel's width.
    for (int i = 0; i < bar.ButtonCount(); ++i) {
        plat::ToolButton& button = *bar.Buttons(i);
        if (button.Style() == plat::tbsSeparator) {
            barWidth += button.Width();
            continue;
        }
        barWidth += bar.ButtonWidth();
        // Check style plus grouping makes the buttons act as radio buttons, and only the first one
        // is pressed, to match m_tool starting at ToolPen.
        button.SetStyle(plat::tbsCheck);
        button.SetGrouped(true);
        if (first) button.SetDown(true);
        first = false;
    }

    auto* buttonPanel = new plat::Panel(right);
    buttonPanel->SetAlign(plat::alBottom);
    buttonPanel->SetBevelOuter(plat::bvNone);
    m_ok = new plat::Button(*buttonPanel);
    m_ok->SetCaption(g_GTex.GetText("GI_AppInd_Button_OkCancel", 0));
    m_ok->SetDefault(true);
    m_cancel = new plat::Button(*buttonPanel);
    m_cancel->SetCaption(g_GTex.GetText("GI_AppInd_Button_OkCancel", 1));
    m_cancel->SetCancel(true);
    const int buttonHeight = m_ok->Height();
    // Tall enough for the two buttons stacked with ButtonGap between them.
    buttonPanel->SetHeight(2 * buttonHeight + ButtonGap);
    // For example, a 70-pixel bar gives max(70, 84) + 10 = 94.
    const int rightWidth = std::max(barWidth, ButtonWidth) + 2 * PanelBorderWidth;
    m_rightPanel->SetWidth(rightWidth);
    m_ok->SetBounds(0, 0, ButtonWidth, buttonHeight);
    m_cancel->SetBounds(0, buttonHeight + ButtonGap, ButtonWidth, buttonHeight);

    m_preview = new plat::PaintBox(right);
    // The preview takes whatever height is left between the tool bar and the buttons;
    // PreviewDotRect centres the squares in it.
    m_preview->SetAlign(plat::alClient);

    m_matrixPanel = new plat::Panel(*m_window);
    m_matrixPanel->SetAlign(plat::alClient);
    m_matrixPanel->SetBevelOuter(plat::bvNone);
    m_matrixPanel->SetBorderWidth(PanelBorderWidth);
    m_matrix = new plat::PaintBox(*m_matrixPanel);
    m_matrix->SetAlign(plat::alClient);

    // Room for every dot, and beside it for the tools, the preview and the
    // buttons.
    const plat::Rect last = DotRect(m_across - 1, m_down - 1);
    // For example, 5 dots across at dot size 10 put the last right edge at 4 × 11 + 2 + 10 = 56,
    // so the matrix side needs 56 + 4 + 10 = 70.
    const int matrixWidth = last.right + 2 * MatrixMargin + 2 * PanelBorderWidth;
    const int matrixHeight = last.bottom + 2 * MatrixMargin + 2 * PanelBorderWidth;
    // The preview's share is 4 pixels per row plus PreviewMargin on each side.
    const int rightHeight = bar.Height() + m_down * PreviewDot + 2 * PreviewMargin + buttonPanel->Height() +
                            2 * PanelBorderWidth;
    // The window is as tall as the taller of the two sides.
    m_window->SetClientSize(rightWidth + matrixWidth, std::max(matrixHeight, rightHeight));
    PlacePopupAtCell(origin, *m_window);

    m_matrix->OnPaint = [this](plat::Canvas& canvas) { OnMatrixPaint(canvas); };
    m_matrix->OnMouseDown = [this](plat::MouseButton b, plat::ShiftState s, int x, int y) {
        OnMatrixMouseDown(b, s, x, y);
    };
    m_matrix->OnMouseMove = [this](plat::ShiftState s, int x, int y) { OnMatrixMouseMove(s, x, y); };
    m_matrix->OnMouseUp = [this](plat::MouseButton b, plat::ShiftState s, int x, int y) {
        OnMatrixMouseUp(b, s, x, y);
    };
    m_preview->OnPaint = [this](plat::Canvas& canvas) { OnPreviewPaint(canvas); };
    m_ok->OnClick = [this] { OnOkClick(); };
    m_cancel->OnClick = [this] { OnCancelClick(); };
    m_window->OnClose = [this] { OnFormClose(); };
    m_window->OnDestroy = [this] { OnFormDestroy(); };

    // The main window waits while the character is drawn.
    m_mainWindow = g_Main != nullptr && g_Main->MainForm() != nullptr ? g_Main->MainForm()
                   : m_owner != nullptr                              ? m_owner->ParentForm()
                                                                     : nullptr;
    // Disabled only when a main window was found; GiveBackMainWindow re-enables exactly that one.
    if (m_mainWindow != nullptr) m_mainWindow->SetEnabled(false);
    m_window->Show();
    // Subscribes last, so no event reaches the editor before its controls exist.
    m_events = cmcEvSubscription(MemberEventHandler<&cuiCEdit::OnEvent>(this));
}

void cuiCEdit::OnEvent(const dst_Event* event)
{
    // The sheet of the cell goes (and the editor with it): nothing may
    // reach its controls any more.
    if (event->IsClosingOf(m_owner)) m_owner = nullptr;
}

plat::Rect cuiCEdit::DotRect(int column, int row) const
{
    // Each dot takes m_dotSize pixels plus one pixel of gap. For example, at size 10, column 3
    // starts at 3 × 11 + 2 = 35 and ends at 45.
    const int left = column * (m_dotSize + 1) + MatrixMargin;
    const int top = row * (m_dotSize + 1) + MatrixMargin;
    return {left, top, left + m_dotSize, top + m_dotSize};
}

plat::Rect cuiCEdit::PreviewDotRect(int column, int row) const
{
    // Centres the grid of squares in the preview box. For example, a 100-pixel-wide box with 5
    // dots across starts column 0 at (100 - 20) / 2 = 40.
    const int left = (m_preview->Width() - m_across * PreviewDot) / 2 + column * PreviewDot;
    const int top = (m_preview->Height() - m_down * PreviewDot) / 2 + row * PreviewDot;
    return {left, top, left + PreviewDot, top + PreviewDot};
}

bool cuiCEdit::DotAtPoint(int x, int y, int& column, int& row) const
{
    // A point left of or above the matrix lies outside it, not in column
    // or row 0.
    column = FloorDiv(x - MatrixMargin, m_dotSize + 1);
    // Returns the column and row even when they are outside, because the shift tool and the
    // rectangle tool use those values.
    row = FloorDiv(y - MatrixMargin, m_dotSize + 1);
    return !Inside(column, row);
}

bool cuiCEdit::OutsideDisplay(int column, int row) const
{
    // With the wide character set, the last column is always left out; with m_layoutFlag set, the
    // first and last rows are also left out.
    if (m_wideSet) {
        if (column >= m_across - 1) return true;
        return m_layoutFlag && (row == 0 || row >= m_down - 1);
    }
    if (m_layoutFlag) return row == 0;
    // For example, with 16 rows, rows 0, 1, 13, 14 and 15 are grey.
    return row <= 1 || row >= m_down - 3;
}

void cuiCEdit::SetDot(int column, int row, bool on)
{
    // Out-of-range indexes are ignored rather than written.
    if (!Inside(column, row)) return;
    m_shown[At(column, row)] = on ? 1 : 0;
    // Both views repaint from m_shown, so each change invalidates them both.
    m_matrix->Invalidate();
    m_preview->Invalidate();
}

void cuiCEdit::UpdateDisplay(bool repaintAll)
{
    for (int row = 0; row < m_down; ++row)
        for (int column = 0; column < m_across; ++column) {
            const size_t i = At(column, row);
            const bool pattern = m_pattern[i] != 0, layer = m_layer[i] != 0;
            // Mode 0 shows pattern or layer (pen, and rectangle with the left button). Mode 1
            // shows pattern and not layer (rectangle with the right button clears). Mode 2 shows
            // the layer alone (shift replaces the picture).
            const bool value = m_dragMode == 1 ? pattern && !layer : m_dragMode == 2 ? layer : pattern || layer;
            // Without repaintAll, only dots whose value changes are set, which limits invalidation
            // to real changes.
            if (repaintAll || value != (m_shown[i] != 0)) SetDot(column, row, value);
        }
}

void cuiCEdit::MergeLayer()
{
    // Brings m_shown up to date first, so the pattern takes the combined result of the current
    // mode.
    UpdateDisplay(false);
    m_pattern = m_shown;
    std::fill(m_layer.begin(), m_layer.end(), 0);
}

void cuiCEdit::OnMatrixPaint(plat::Canvas& canvas)
{
    canvas.FillRect({0, 0, m_matrix->Width(), m_matrix->Height()});
    const plat::Rect last = DotRect(m_across - 1, m_down - 1);
    canvas.GetBrush() = plat::Brush{plat::clBlack, plat::bsSolid};
    canvas.FrameRect({0, 0, last.right + 2, last.bottom + 2});
    for (int row = 0; row < m_down; ++row)
        for (int column = 0; column < m_across; ++column) {
            plat::Color color = plat::clWhite;
            if (m_shown[At(column, row)] != 0)
                color = plat::clBlack;
            else if (OutsideDisplay(column, row))
                color = OutsideGrey;
            canvas.GetBrush() = plat::Brush{color, plat::bsSolid};
            canvas.FillRect(DotRect(column, row));
        }
}

void cuiCEdit::OnPreviewPaint(plat::Canvas& canvas)
{
    canvas.FillRect({0, 0, m_preview->Width(), m_preview->Height()});
    const plat::Rect first = PreviewDotRect(0, 0);
    const plat::Rect last = PreviewDotRect(m_across - 1, m_down - 1);
    canvas.GetBrush() = plat::Brush{plat::clBlack, plat::bsSolid};
    canvas.FrameRect({first.left - 2, first.top - 2, last.right + 2, last.bottom + 2});
    for (int row = 0; row < m_down; ++row)
        for (int column = 0; column < m_across; ++column) {
            canvas.GetBrush() = plat::Brush{m_shown[At(column, row)] != 0 ? plat::clBlack : plat::clWhite, plat::bsSolid};
            canvas.FillRect(PreviewDotRect(column, row));
        }
}

void cuiCEdit::TakeButtons(plat::ShiftState shift)
{
    // Drops the bit of any button the shift state no longer reports held; a bit is never added
    // here, only on a press.
    if (!shift.Has(plat::ssLeft)) m_buttons &= uint8_t(~1u);
    if (!shift.Has(plat::ssRight)) m_buttons &= uint8_t(~2u);
}

void cuiCEdit::OnMatrixMouseDown(plat::MouseButton button, plat::ShiftState shift, int x, int y)
{
    // Any press first forgets earlier buttons, so a press outside the matrix or with another
    // button leaves no drag running.
    m_buttons = 0;
    int column = 0, row = 0;
    if (DotAtPoint(x, y, column, row)) return;
    if (button == plat::mbLeft) m_buttons |= 1;
    if (button == plat::mbRight) m_buttons |= 2;
    // Folds whatever the previous drag left in the layer into the pattern before the new drag
    // starts from it.
    MergeLayer();
    m_startColumn = column;
    m_startRow = row;
    // The press counts as held for the move it makes.
    unsigned held = shift.bits;
    // Without these bits, TakeButtons could clear the button just pressed when the reported state
    // lacks it, and the first dot would not be drawn.
    if (button == plat::mbLeft) held |= plat::ssLeft;
    if (button == plat::mbRight) held |= plat::ssRight;
    OnMatrixMouseMove(plat::ShiftState(held), x, y);
}

void cuiCEdit::OnMatrixMouseMove(plat::ShiftState shift, int x, int y)
{
    TakeButtons(shift);
    if (m_buttons == 0) return;
    // Left held sets dots and right alone clears them; when both are held, the left wins.
    const bool setting = (m_buttons & 1) != 0;
    int column = 0, row = 0;
    const bool outside = DotAtPoint(x, y, column, row);
    // The layer is rebuilt from nothing on every move, so the rectangle and the shift follow the
    // pointer instead of piling up.
    std::fill(m_layer.begin(), m_layer.end(), 0);
    switch (m_tool) {
    case ToolPen:
        m_dragMode = 0;
        // The pen writes straight into the pattern, so its strokes stay even without a merge;
        // outside points are skipped.
        if (!outside) m_pattern[At(column, row)] = setting ? 1 : 0;
        break;
    case ToolRectangle: {
        m_dragMode = setting ? 0 : 1;
        // Clamping lets a drag past the edge still reach the border dots.
        column = std::clamp(column, 0, m_across - 1);
        row = std::clamp(row, 0, m_down - 1);
        for (int r = std::min(row, m_startRow); r <= std::max(row, m_startRow); ++r)
            for (int c = std::min(column, m_startColumn); c <= std::max(column, m_startColumn); ++c)
                m_layer[At(c, r)] = 1;
        break;
    }
    case ToolShift: {
        m_dragMode = 2;
        // The offset between the start dot and the pointer moves every dot, with wrapping. For
        // example, with 8 across, a start at column 2 and the pointer at column 5, layer column 5
        // takes pattern column 2, a shift of 3 to the right.
        const int dx = Mod(column, m_across), dy = Mod(row, m_down);
        for (int i = 0; i < m_down; ++i)
            for (int j = 0; j < m_across; ++j)
                m_layer[At(j, i)] =
                    m_pattern[At(Mod(m_startColumn + j - dx, m_across), Mod(m_startRow + i - dy, m_down))];
        break;
    }
    default:
        break;
    }
    UpdateDisplay(false);
}

void cuiCEdit::OnMatrixMouseUp(plat::MouseButton, plat::ShiftState shift, int, int)
{
    TakeButtons(shift);
    // Keeps the drag's result in the pattern, and resetting the mode afterwards makes later
    // repaints show pattern and layer again.
    MergeLayer();
    m_dragMode = 0;
}

void cuiCEdit::OnToolClick(plat::ToolButton& sender)
{
    // The tool is chosen by the button's picture index, not by its position in the bar.
    switch (sender.ImageIndex()) {
    case ImagePen: m_tool = ToolPen; break;
    case ImageRectangle: m_tool = ToolRectangle; break;
    case ImageShift: m_tool = ToolShift; break;
    case ImageClear:
        // A command, not a tool: it does not stay pressed.
        sender.SetDown(false);
        if (ConfirmOkCancel("GI_AppMess_Confirm_CEdit_Clear") == plat::IDOK) {
            std::fill(m_pattern.begin(), m_pattern.end(), 0);
            // A full repaint, because every dot may change.
            UpdateDisplay(true);
        }
        break;
    default:
        break;
    }
}

void cuiCEdit::OnOkClick()
{
    // Ignores a click that arrives after Close has started.
    if (m_closing) return;
    // Includes a drag still in progress in the dots that are sent.
    MergeLayer();
    cmcCellObj scratchCell;
    // The scratch parent marks the commit as coming from a pick; it lives only on this stack
    // frame, which outlasts the Exec call.
    scratchCell.Label = PickLabel;
    cmcCellCapsule scratch;
    scratch.Cell = &scratchCell;
    cmcCellCapsule commit;
    commit.Assign(*m_origin);
    commit.Parent = &scratch;
    commit.Phase = cpPicked;
    commit.Key = 0;
    std::string digits;
    // One character per dot, row by row. For example, 5 across and 2 down give 10 characters, the
    // first five for the top row.
    for (uint8_t dot : m_shown) digits.push_back(dot != 0 ? '1' : '0');
    commit.EditText = digits;
    m_engine.Exec(&commit, 1);
    // Close releases the window, and its destroy handler deletes this object, so nothing here may
    // be used after this call.
    Close();
}

void cuiCEdit::OnCancelClick() { Close(); }

void cuiCEdit::Close()
{
    // Set before anything else, so OK cannot commit again while the window goes.
    m_closing = true;
    // The main window takes the keyboard back as the editor goes.
    GiveBackMainWindow();
    m_window->Release();
}

void cuiCEdit::OnFormClose() { Close(); }

// The object owns itself; this is the only place it is deleted.
void cuiCEdit::OnFormDestroy() { delete this; }
