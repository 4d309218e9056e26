/*
 * Implements the cell popup hooks that grid cells call to open pick lists, bit, text and character
 * editors, the repeater list window and the read/write password dialog. Constructing an
 * indPopupWindows installs it through SetCellPopups and keeps the hooks it replaced. Destruction
 * puts those back only if this object is still the installed one, so nested holders unwind in
 * order. Each Open method makes its window with new, keeps no pointer to it and reports success,
 * so the window's lifetime is no longer this object's concern.
 */
#include "model/indPopupWindows.h"

#include "core/cmcGTex.h"
#include "model/indFlector.h"
#include "model/datCh.h"
#include "model/indMain.h"
#include "ui/cuiCEdit.h"
#include "ui/cuiFBitsR.h"
#include "ui/cuiFText.h"
#include "model/iuiRptSetWin.h"
#include "platform/ui/Menus.h"
#include "ui/cuiFlector.h"
#include "ui/cuiMenu.h"

#include <algorithm>

// SetCellPopups hands back the popups installed before, which the destructor puts back.
indPopupWindows::indPopupWindows() : m_previous(SetCellPopups(this)) {}

indPopupWindows::~indPopupWindows()
{
    // When another popups object was installed after this one, that newer one is left in place.
    if (CellPopups() == this) SetCellPopups(m_previous);
}

bool indPopupWindows::OpenChoiceList(const cmcCellCapsule& origin, int label, int focusIndex,
                                     const std::string& sheetKey)
{
    // The pick list frees itself when it closes.
    new cuiFlector(origin, label, focusIndex, &g_GTex, sheetKey);
    return true;
}

bool indPopupWindows::OpenPicker(const cmcCellCapsule& origin, int label, int focusIndex, const std::string& sheetKey,
                                 const std::string& sheetCode)
{
    new indFlector(origin, label, focusIndex, &g_GTex, sheetKey, sheetCode);
    return true;
}

bool indPopupWindows::OpenBitEditor(const cmcCellCapsule& origin, uint32_t mask, int firstItem, int lastItem,
                                    int itemKind, int markStyle, const std::string& sheetKey)
{
    new cuiFBitsR(origin, &g_GTex, mask, firstItem, lastItem, itemKind, markStyle, sheetKey);
    return true;
}

bool indPopupWindows::OpenTextEditor(const cmcCellCapsule& origin, const cmcBuff& text, bool selectAll,
                                     int maxLength)
{
    // The editor frees itself when it closes.
    new cuiFText(origin, &g_GTex, text, selectAll, maxLength);
    return true;
}

bool indPopupWindows::OpenCharEditor(const cmcCellCapsule& origin, int dotSize, int across, int down,
                                     const cmcBuff& dots)
{
    // Copies the dot bytes out of the buffer into the vector the character editor takes.
    const std::vector<uint8_t> bytes(dots.Data(), dots.Data() + dots.Length());
    new cuiCEdit(origin, dotSize, across, down, bytes);
    return true;
}

bool indPopupWindows::AskReadWritePassword(const std::string& initial, std::array<uint8_t, 16>& result)
{
    // Without a main object there is no dialog to show, so no password counts as entered.
    if (g_Main == nullptr) return false;
    g_Main->ShowReadWritePasswordDialog(initial);
    // A cancelled dialog leaves result untouched and reports false.
    if (!g_Main->ReadWritePasswordResult()) return false;
    const auto& password = g_Main->ReadWritePassword();
    // Copies result.size() bytes, that is 16, from the start of the dialog's password.
    std::copy_n(password.begin(), result.size(), result.begin());
    return true;
}

bool indPopupWindows::OpenRepeaterSetWindow(const cmcCellCapsule& origin, int kind)
{
    // Only one repeater list window may be open at a time, and it needs the main form as its
    // parent. When any of these is missing, nothing opens and the answer is false.
    if (g_Main == nullptr || g_Main->MainForm() == nullptr || iuiRptSetWin::Current() != nullptr) return false;
    // LTR and ZEPH lists have their own sheet keys; every other kind gets the multisite sheet.
    const char* key = kind == kKindLtrRepeater    ? "GI_Sheet_RptSetWin"
                      : kind == kKindZephRepeater ? "GI_Sheet_RptSetWin_ZEPH"
                                                  : "GI_Sheet_RptSetWin_Multisite";
    // The window frees itself when it closes.
    new iuiRptSetWin(g_Main->MainForm(), g_GTex.GetText("GI_Sys_AppTitle", 0), &g_GTex, key, origin.Images, origin,
                     kind);
    return true;
}

int indPopupWindows::MainMenuSubItemCount(int label) const
{
    // The answer is -1 both without a main object or menu and when no item carries the label.
    // Otherwise it is that item's sub-item count.
    cuiMenu* menu = g_Main ? g_Main->Menu() : nullptr;
    if (menu == nullptr) return -1;
    const plat::MenuItem* item = menu->FindItem(nullptr, label);
    return item ? item->Count() : -1;
}
