// The row marked New after the last entry of a list: a key typed there makes
// the entry at once and opens the in-place editor with the key. Esc in that
// first entry cancels it, and with it the entry the key made: every list is
// left as it was, byte for byte, on a document opened from a file.
#include "tests/app/AppFixture.h"

#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "core/cmcCellCapsule.h"
#include "core/cmcEeprom.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indMain.h"
#include "model/iuiRptSetWin.h"
#include "model/iuiSh_Mch.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Where a list is edited: a bank's channel sheet, a page of its own, or the
// repeater window of an LTR bank, a ZEPH bank or a multisite site.
enum class Where { Bank, Page, LtrRepeaters, ZephRepeaters, SiteRepeaters };

struct ListCase {
    const char* what;
    int modelType;
    Where where;
    const char* page;                    // Where::Page: the page's sheet spec
    int entryLabel;                      // the column the key is typed into
    int (*count)();                      // the list's entries
    bool (*bankType)(int bank, int on);  // Where::Bank: the bank's type (null: conventional)
    bool modifiedBefore = false;         // the document has another change before the key
};

// The bank whose New row takes the key: it has no channel yet, so that its
// tree node shows an empty bank; the bank after it holds a channel that the
// new channel pushes up one place.
constexpr int kBank = 1;
// The emergency divert target word of the last channel slot. A file may hold
// any value there: the slot is unused, and the packed memory carries the
// word of every slot.
constexpr int kLastSlotDivertTarget = 302548 + 2 * (WorkTables::Channels - 1);
constexpr int kBankNames = 177448;  // 12 characters a bank

class NewRowEntry : public apptest::ProgramFixture {
protected:
    // What every cell of the sheet shows, row by row.
    static std::vector<std::vector<std::string>> Shown(cuiSheet& sheet)
    {
        cuiGrid& grid = *sheet.Grid();
        std::vector<std::vector<std::string>> rows;
        for (int row = 0; row < grid.RowCount(); ++row) {
            std::vector<std::string>& texts = rows.emplace_back();
            for (int col = 0; col < grid.ColCount(); ++col) {
                cmcCellCapsule capsule;
                sheet.FillCapsule(col, row, capsule);
                indActiveCell().Exec(&capsule, 0);
                texts.push_back(capsule.Text);
            }
        }
        return rows;
    }
    // The first bytes where the image differs from the one before: address,
    // then the byte before and after.
    static std::string Differences(const cmcEeprom& before, const cmcEeprom& after)
    {
        std::string text;
        int shown = 0;
        for (int a = 0; a < before.Size() && a < after.Size() && shown < 8; ++a) {
            if (before.GetByte(a) == after.GetByte(a)) continue;
            char line[40];
            std::snprintf(line, sizeof line, " %05X: %02X -> %02X", a, before.GetByte(a), after.GetByte(a));
            text += line;
            ++shown;
        }
        return text;
    }
    // What the tree shows of each node: its caption, its picture (a bank's
    // tells whether the bank has channels) and the mark of the warning check.
    std::vector<std::string> TreeLook()
    {
        std::vector<std::string> look;
        plat::TreeView* view = Main().Tree()->View();
        for (int i = 0; i < view->Count(); ++i) {
            const plat::TreeNode* node = view->Item(i);
            look.push_back(node->Text() + " " + std::to_string(node->ImageIndex()) + " " +
                           std::to_string(node->OverlayIndex()));
        }
        return look;
    }
    // The sheet's title (a bank's tells how many channels still fit).
    static std::string TitleOf(cuiSheet& sheet) { return sheet.TitleLabel() ? sheet.TitleLabel()->Caption() : ""; }
    // Lets the deferred warning check run, which marks the tree.
    void LetCheckRun() { Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs); }
    void Click(cuiSheet& sheet, int col, int row)
    {
        cuiGrid& grid = *sheet.Grid();
        if (col > grid.LastVisibleCol()) grid.SetLeftCol(col);
        if (row > grid.LastVisibleRow()) grid.SetTopRow(row);
        const plat::Rect r = grid.GetCellRect(col, row);
        plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        Wait();
    }
    // Enter on the cell of the open page opens the repeater window.
    iuiRptSetWin* OpenRepeaterWindow(int label, int index)
    {
        int col = 0, row = 0;
        if (!FindCell(label, index, col, row)) return nullptr;
        Click(Sheet(), col, row);
        plat::SendKey(Form(), plat::VK_RETURN);
        Wait();
        plat::WaitFor([] { return iuiRptSetWin::Current() != nullptr; });
        return iuiRptSetWin::Current();
    }

    // A new document readied for the list, saved into a file of the test's
    // folder whose last channel slot is not the initial image's, and opened
    // from that file.
    void OpenDocumentFromFile(const ListCase& c)
    {
        StartModel(c.modelType, false, false);
        if (c.where == Where::Bank) {
            if (c.bankType) {
                ASSERT_TRUE(c.bankType(kBank, 1));
            }
            SetBankChannelCount(kBank + 1, 1);
            datCh next(&Main().CurrentImage());
            next.Unpack(MchRecordKind(), 0);
            next.RxFreq = next.TxFreq = 151625000;
            next.Pack(MchRecordKind(), 0);
        }
        if (c.where == Where::LtrRepeaters) {
            ASSERT_TRUE(SetLtrBank(0, 1));
        }
        if (c.where == Where::ZephRepeaters) {
            ASSERT_TRUE(SetZephBank(0, 1));
        }
        if (c.where == Where::SiteRepeaters) {
            OpenPage("GI_Sheet_Multisite_SiteList,m");
            int col = 0, row = 0;
            ASSERT_TRUE(FindCell(CL_MultiSite_SiteID, 0, col, row));
            TypeInto(col, row, "17");
            ASSERT_EQ(MultisiteSiteCount(), 1);
        }
        Main().CurrentImage().SetByte(kLastSlotDivertTarget + 1, 5);
        Main().Pack(Main().CurrentImage());

        const std::string file = user.Documents() + "radio" + std::to_string(++m_files) + ".icf";
        dialogs.AnswerFile(file);
        ASSERT_EQ(Main().FileSaveAs(), 0);
        ASSERT_EQ(Main().FileNew(), 0);
        dialogs.AnswerFile(file);
        Choose(MenuItem(CL_Menu_File_Open));
        ASSERT_EQ(Main().FilePath(), file);
        ASSERT_FALSE(Main().IsModified());
        // The divert targets of every slot are packed on LMR radios only.
        if (c.modelType == indMain::ModelTypeLmr) {
            ASSERT_NE(Main().CurrentImage().GetByte(kLastSlotDivertTarget + 1),
                      Main().InitialImage().GetByte(kLastSlotDivertTarget + 1));
        }
    }

private:
    int m_files = 0;
};

// Each list as each model has it: a key typed into the New row makes an
// entry and opens its editor; Esc there leaves the list, its rows, the
// cursor, every byte of the image and the modified state as they were
// before the key. A repeater window's OK then keeps nothing either.
TEST_F(NewRowEntry, EscInTheFirstEntryOfTheNewRowLeavesTheListAsItWas)
{
    constexpr int kLmr = indMain::ModelTypeLmr, kPmr = indMain::ModelTypePmr;
    auto bankCount = [] { return BankChannelCount(kBank); };
    const ListCase cases[] = {
        {"LMR conventional bank", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, nullptr},
        {"LMR SmarTrunk bank", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetSmarTrunkBank},
        {"LMR LTR bank", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetLtrBank},
        {"LMR ZEPH bank", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetZephBank},
        {"LMR vote-zone bank", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetVoteZoneBank},
        {"LMR multisite bank", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetMultisiteBank},
        {"LMR conventional bank of a modified document", kLmr, Where::Bank, nullptr, CL_Mch_Text, bankCount,
         nullptr, true},
        {"LMR tone list", kLmr, Where::Page, "GI_Sheet_CTone_List,K 9", CL_CTone_RX, [] { return CToneListCount(); },
         nullptr},
        {"LMR NAC channels", kLmr, Where::Page, "GI_Sheet_Digital_Nac,k 9", CL_Digi_NacCh_RxNac,
         [] { return NacChListCount(); }, nullptr},
        {"LMR digital individual IDs", kLmr, Where::Page, "GI_Sheet_Digital_Ind_Id,X 9", CL_Digi_Ind_Id_Dec,
         [] { return IndListCount(18); }, nullptr},
        {"LMR digital talk groups", kLmr, Where::Page, "GI_Sheet_Digital_Grp_Id,Q 9", CL_Digi_Grp_Id_Dec,
         [] { return TgListCount(19); }, nullptr},
        {"LMR ZEPH individual IDs", kLmr, Where::Page, "GI_Sheet_ZEPH_Ind_Id,x 9", CL_ZEPH_Ind_Id_Dec,
         [] { return IndListCount(28); }, nullptr},
        {"LMR ZEPH talk groups", kLmr, Where::Page, "GI_Sheet_ZEPH_Grp_Id,q 9", CL_ZEPH_Grp_Id_Dec,
         [] { return TgListCount(29); }, nullptr},
        {"LMR multisite individual IDs", kLmr, Where::Page, "GI_Sheet_Multisite_Ind_Id,y 9",
         CL_Multisite_Ind_Id_Dec, [] { return IndListCount(32); }, nullptr},
        {"LMR multisite talk groups", kLmr, Where::Page, "GI_Sheet_Multisite_Grp_Id,r 9", CL_Multisite_Grp_Id_Dec,
         [] { return TgListCount(33); }, nullptr},
        {"LMR sites", kLmr, Where::Page, "GI_Sheet_Multisite_SiteList,m", CL_MultiSite_SiteID,
         [] { return MultisiteSiteCount(); }, nullptr},
        {"LMR LTR repeater window", kLmr, Where::LtrRepeaters, nullptr, CL_Rpt_FreqR,
         [] { return GroupItemCount(0, kKindLtrRepeater); }, nullptr},
        {"LMR ZEPH repeater window", kLmr, Where::ZephRepeaters, nullptr, CL_Rpt_ZEPH_FreqR,
         [] { return GroupItemCount(0, kKindZephRepeater); }, nullptr},
        {"LMR site repeater window", kLmr, Where::SiteRepeaters, nullptr, CL_Rpt_Multisite_FreqR,
         [] { return GroupItemCount(0, kKindSiteRepeater); }, nullptr},
        {"PMR conventional bank", kPmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, nullptr},
        {"PMR SmarTrunk bank", kPmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetSmarTrunkBank},
        {"PMR vote-zone bank", kPmr, Where::Bank, nullptr, CL_Mch_Text, bankCount, SetVoteZoneBank},
        {"PMR tone list", kPmr, Where::Page, "GI_Sheet_CTone_List,K 9", CL_CTone_RX, [] { return CToneListCount(); },
         nullptr},
        {"PMR NAC channels", kPmr, Where::Page, "GI_Sheet_Digital_Nac,k 9", CL_Digi_NacCh_RxNac,
         [] { return NacChListCount(); }, nullptr},
        {"PMR digital individual IDs", kPmr, Where::Page, "GI_Sheet_Digital_Ind_Id,X 9", CL_Digi_Ind_Id_Dec,
         [] { return IndListCount(18); }, nullptr},
        {"PMR digital talk groups", kPmr, Where::Page, "GI_Sheet_Digital_Grp_Id,Q 9", CL_Digi_Grp_Id_Dec,
         [] { return TgListCount(19); }, nullptr},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenDocumentFromFile(c));
        iuiRptSetWin* window = nullptr;
        switch (c.where) {
        case Where::Bank: OpenPage(ProgramBankSheets(c.modelType)[kBank]); break;
        case Where::Page: OpenPage(c.page); break;
        case Where::LtrRepeaters:
        case Where::ZephRepeaters:
            OpenCaption("Banks");
            window = OpenRepeaterWindow(CL_Mch_Rpt, 0);
            ASSERT_NE(window, nullptr);
            break;
        case Where::SiteRepeaters:
            OpenPage("GI_Sheet_Multisite_SiteList,m");
            window = OpenRepeaterWindow(CL_Multisite_Rpt, 0);
            ASSERT_NE(window, nullptr);
            break;
        }
        if (c.modifiedBefore) {
            Main().CurrentImage().SetByte(kBankNames, 'X');  // the first bank's name
            ASSERT_TRUE(Main().UpdateModified());
        }
        cuiSheet& sheet = window ? *window->Sheet() : Sheet();
        plat::Form& keys = window ? *window->Window() : Form();
        const int col = ColumnOf(sheet, c.entryLabel);
        const int row = sheet.Grid()->RowCount() - 1;  // the New row
        ASSERT_GE(col, 0);
        Click(sheet, col, row);
        LetCheckRun();
        const int entries = c.count();
        const std::vector<std::vector<std::string>> shown = Shown(sheet);
        const std::string title = TitleOf(sheet);
        const std::vector<std::string> tree = TreeLook();
        const cmcEeprom before = Main().CurrentImage();
        const size_t boxes = BoxTexts().size();

        plat::TypeText(keys, "5");
        LetCheckRun();
        const plat::Memo* editor = sheet.InlineEditor();
        ASSERT_TRUE(editor != nullptr && editor->Visible()) << "the key opened no editor";
        ASSERT_EQ(c.count(), entries + 1) << "the key made no entry";
        const int entryCol = sheet.Grid()->Col();
        plat::SendKey(keys, plat::VK_ESCAPE);
        LetCheckRun();

        EXPECT_FALSE(editor->Visible());
        EXPECT_EQ(c.count(), entries);
        EXPECT_EQ(Shown(sheet), shown) << "the rows are not as they were";
        EXPECT_EQ(TitleOf(sheet), title);
        EXPECT_EQ(TreeLook(), tree);
        EXPECT_EQ(sheet.Grid()->Row(), row);
        EXPECT_EQ(sheet.Grid()->Col(), entryCol);
        EXPECT_TRUE(Main().CurrentImage().Equals(before))
            << "the image is not as it was:" << Differences(before, Main().CurrentImage());
        EXPECT_EQ(Main().IsModified(), c.modifiedBefore);
        EXPECT_EQ(BoxTexts().size(), boxes);
        if (window) {
            ASSERT_EQ(iuiRptSetWin::Current(), window) << "the window went with the editor";
            window->OkButton()->Click();
            Wait();
            ASSERT_TRUE(plat::WaitFor([] { return iuiRptSetWin::Current() == nullptr; }));
            EXPECT_EQ(c.count(), entries);
            EXPECT_TRUE(Main().CurrentImage().Equals(before))
                << "the window's OK kept a change:" << Differences(before, Main().CurrentImage());
            EXPECT_EQ(Main().IsModified(), c.modifiedBefore);
        }
    }
}

}  // namespace
