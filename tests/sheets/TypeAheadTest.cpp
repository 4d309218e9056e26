// Keys typed on a sheet faster than the program takes them: the pop-up
// that the first key opens gets every key after it, in order, whichever
// editor it is, and the free-text editor keeps them however the window
// manager hands the activation over while it settles the new window.
#include "core/CellNames.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "tests/sheets/SheetWorld.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiCEdit.h"
#include "ui/cuiFBitsR.h"
#include "ui/cuiFText.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace sheets;

namespace {

// The cursor on a cell of the first of two channels, the first named "GATE".
void OnBankCell(SheetWorld& w, int label)
{
    w.OnFirstOfTwoChannels(label);
    plat::ProcessMessages();
}

std::string Name(SheetWorld& w) { return w.FirstChannelName(); }

bool NoPopupOpen()
{
    plat::ProcessMessages();
    plat::ProcessMessages();
    return cuiFText::Newest() == nullptr && cuiFlector::Newest() == nullptr && cuiFBitsR::Newest() == nullptr &&
           cuiCEdit::Newest() == nullptr;
}

} // namespace

TEST(TypeAhead, EveryPopupThatOpensOnAKeyGetsTheKeysQueuedAfterIt)
{
    const struct {
        const char* editor;
        std::function<void(SheetWorld&)> place;
        std::function<void(plat::Form&)> type;
        std::function<bool(SheetWorld&)> done;
    } cases[] = {
        {"free text, opened by a letter", [](SheetWorld& w) { OnBankCell(w, CL_Mch_Text); },
         [](plat::Form& f) { plat::QueueText(f, "W1NAME\r"); },
         [](SheetWorld& w) { return Name(w) == "W1NAME      "; }},
        {"free text, opened by Enter", [](SheetWorld& w) { OnBankCell(w, CL_Mch_Text); },
         [](plat::Form& f) { plat::QueueText(f, "\rW1NAME\r"); },
         [](SheetWorld& w) { return Name(w) == "W1NAME      "; }},
        {"pick list", [](SheetWorld& w) { OnBankCell(w, CL_Mch_Nar); },
         [](plat::Form& f) {
             plat::QueueKey(f, plat::VK_RETURN);
             plat::QueueKey(f, plat::VK_DOWN);
             plat::QueueKey(f, plat::VK_RETURN);
         },
         [](SheetWorld& w) { return w.Data().Read(1, 0).ChFlagsB.Nar == 1; }},
        {"bit field", [](SheetWorld& w) { OnBankCell(w, CL_Mch_Scan); },
         [](plat::Form& f) { plat::QueueText(f, "\r \r"); },
         [](SheetWorld& w) { return (w.Data().Read(1, 0).ScanMask & 0x1FFFFu) == 1u << 16; }},
        {"user character, Esc right after Enter",
         [](SheetWorld& w) {
             w.Open<cuiSheet>("GI_Sheet_Common_CEdit", "");
             w.Focus();
             w.sheet->FocusCell(CT_CEdit, CL_CEdit, 2);
             plat::ProcessMessages();
         },
         [](plat::Form& f) { plat::QueueText(f, "\r\x1b"); }, [](SheetWorld& w) { return w.form.Enabled(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        SheetWorld w;
        c.place(w);
        c.type(w.form);
        plat::ProcessMessages();
        EXPECT_TRUE(NoPopupOpen());
        EXPECT_TRUE(c.done(w));
    }
}

namespace {

// What happens while the free-text editor opens: keys queued on the main
// window or on the editor, or the window manager activating one of them on
// its own (no keys).
struct Arrival {
    bool onEditor;
    const char* keys;
};

} // namespace

TEST(TypeAhead, TheTextEditorKeepsEveryKeyHoweverTheWindowManagerHandsTheActivationOver)
{
    const struct {
        const char* how;
        std::vector<Arrival> arrivals;
        const char* stored;
    } cases[] = {
        {"the main window active again while keys arrive", {{false, "W1"}, {false, nullptr}, {false, "NAME\r"}},
         "W1NAME      "},
        {"away and back", {{false, "W1"}, {false, nullptr}, {false, "NA"}, {true, nullptr}, {true, "ME\r"}},
         "W1NAME      "},
        {"away and back before the next key",
         {{false, "W"}, {false, nullptr}, {true, nullptr}, {true, "1NAME\r"}},
         "W1NAME      "},
        {"Esc while the main window is active", {{false, "W1"}, {false, nullptr}, {false, "NA\x1b"}}, "GATE        "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SheetWorld w;
        OnBankCell(w, CL_Mch_Text);
        for (const Arrival& a : c.arrivals) {
            plat::Form* window = &w.form;
            if (a.onEditor) {
                ASSERT_NE(cuiFText::Newest(), nullptr);
                window = cuiFText::Newest()->Window();
            }
            if (a.keys != nullptr)
                plat::QueueText(*window, a.keys);
            else
                plat::ActivateFromOutside(*window);
        }
        plat::ProcessMessages();
        EXPECT_TRUE(NoPopupOpen());
        EXPECT_EQ(Name(w), c.stored);
    }

    // The user clicks another cell (of the edited row: the editor lies
    // below it) while the window manager has left the main window active:
    // the editor commits what it holds and closes.
    SheetWorld w;
    OnBankCell(w, CL_Mch_Text);
    plat::QueueText(w.form, "W1");
    plat::ActivateFromOutside(w.form);
    plat::QueueText(w.form, "NA");
    plat::ProcessMessages();
    ASSERT_NE(cuiFText::Newest(), nullptr);
    cuiGrid& grid = w.Grid();
    const plat::Rect other = grid.GetCellRect(grid.Col() + 1, grid.Row());
    plat::ClickAt(grid, other.left + 2, other.top + 2);
    EXPECT_TRUE(NoPopupOpen());
    EXPECT_EQ(Name(w), "W1NA        ");
}
