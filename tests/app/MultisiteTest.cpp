// The multisite pages in the running program: sites typed into the empty row
// of the site list become sites, are saved with the document and are there
// again when the file is opened; the site list is drawn to a picture. Sites,
// IDs and talk groups are deleted and inserted from the keyboard through the
// row menu and the Edit menu, with everything that refers to them following
// their entries.
#include "tests/app/AppFixture.h"

#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "core/CellNames.h"
#include "core/cmcCellCapsule.h"
#include "core/cmcGTex.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/ImageBytes.h"
#include "model/indMain.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TreeView.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiGrid.h"
#include "ui/cuiMain.h"
#include "ui/cuiMenu.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <QMenu>

#include <filesystem>
#include <functional>
#include <string>

namespace {

constexpr const char* kSiteList = "GI_Sheet_Multisite_SiteList,m";

class MultisitePages : public apptest::ProgramFixture {};

TEST_F(MultisitePages, SitesTypedIntoTheEmptyRowAreSavedAndOpenedAgain)
{
    Start();
    Form().SetClientSize(1100, 360);
    OpenPage(kSiteList);
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_Multisite_SiteList");
    const int count = MultisiteSiteCount();
    int col = 0, row = 0;
    ASSERT_TRUE(FindCell(CL_MultiSite_SiteID, count, col, row)) << "the empty row";
    EXPECT_EQ(ShowCell(col, row).Text, "");
    // The empty row is titled New in its number cell, as on every other list.
    EXPECT_EQ(CellText(0, row), "New");

    TypeInto(col, row, "17");
    EXPECT_EQ(MultisiteSiteCount(), count + 1);
    EXPECT_EQ(ShowCell(col, row).Text, "17");
    std::string number = CellText(0, row);
    number.erase(0, number.find_first_not_of(' '));
    EXPECT_EQ(number, std::to_string(count + 1));
    int rptCol = 0, rptRow = 0;
    ASSERT_TRUE(FindCell(CL_Multisite_Rpt, count, rptCol, rptRow));
    EXPECT_TRUE(ShowCell(rptCol, rptRow).ErrorMark) << "a site without repeaters";
    ASSERT_TRUE(FindCell(CL_MultiSite_SiteID, count + 1, col, row)) << "a new empty row follows";
    EXPECT_EQ(CellText(0, row), "New");
    TypeInto(col, row, "18");
    EXPECT_EQ(MultisiteSiteCount(), count + 2);
    int codeCol = 0, codeRow = 0;
    ASSERT_TRUE(FindCell(CL_Multisite_SiteList_IntegratorCode, count + 1, codeCol, codeRow));
    TypeInto(codeCol, codeRow, "9");
    EXPECT_EQ(ShowCell(codeCol, codeRow).Text, "9");
    EXPECT_TRUE(BoxTexts().empty());
    // The check marks the Sites node: the new sites have no repeaters yet.
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    plat::TreeNode* node = PageNode(kSiteList);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->OverlayIndex(), cuiTree::ErrorOverlay);
    ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / "multisite-site-list.png").string()));

    const std::string file = user.Documents() + "multisite.icf";
    dialogs.AnswerFile(file);
    Choose(MenuItem(CL_Menu_File_Save));
    ASSERT_TRUE(std::filesystem::exists(file));
    Choose(MenuItem(CL_Menu_File_New));
    EXPECT_EQ(MultisiteSiteCount(), count);

    dialogs.AnswerFile(file);
    Choose(MenuItem(CL_Menu_File_Open));
    ASSERT_EQ(MultisiteSiteCount(), count + 2);
    datCh site(&Main().CurrentImage());
    site.Unpack(30, count);
    EXPECT_EQ(site.SiteId, 17);
    site.Unpack(30, count + 1);
    EXPECT_EQ(site.SiteId, 18);
    EXPECT_EQ(site.IntegratorCode, 9);
}

TEST_F(MultisitePages, TheSettingsPageShowsEveryCell)
{
    Start();
    Form().SetClientSize(1000, 760);
    OpenPage("GI_Sheet_Multisite_Settings");
    ASSERT_EQ(Main().CurrentSheetKey(), "GI_Sheet_Multisite_Settings");
    for (int row = 0; row < Grid().RowCount(); ++row)
        for (int col = 1; col < Grid().ColCount(); ++col) {
            const int label = Sheet().CellAt(col, row).Label;
            if (label < CL_MultiSite_SiteID || label > CL_MultiSite_CCSiteIDErrorP3) continue;
            const std::string text = ShowCell(col, row).Text;
            EXPECT_EQ(text.find("Yet"), std::string::npos) << label;
        }
    ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / "multisite-system-settings.png").string()));
}

TEST_F(MultisitePages, AnIdAndATalkGroupTypedIntoTheNewRowsBecomeEntries)
{
    Start();
    Form().SetClientSize(700, 300);
    struct Page {
        const char* spec;
        int entryLabel;
        int kind;
        const char* picture;
    };
    for (const Page& page : {Page{"GI_Sheet_Multisite_Ind_Id,y 9", CL_Multisite_Ind_Id_Dec, 32, "individual-ids.png"},
                             Page{"GI_Sheet_Multisite_Grp_Id,r 9", CL_Multisite_Grp_Id_Dec, 33, "talk-groups.png"}}) {
        SCOPED_TRACE(page.spec);
        OpenPage(page.spec);
        const int count = page.kind == 32 ? IndListCount(32) : TgListCount(33);
        int col = 0, row = 0;
        ASSERT_TRUE(FindCell(page.entryLabel, count, col, row)) << "the row marked New";
        EXPECT_EQ(ShowCell(0, row).Text, "New");
        TypeInto(col, row, "1500");
        EXPECT_EQ((page.kind == 32 ? IndListCount(32) : TgListCount(33)), count + 1);
        EXPECT_EQ(ShowCell(col, row).Text, "1500");
        ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / (std::string("multisite-") + page.picture)).string()));
    }
    EXPECT_TRUE(BoxTexts().empty());
}

constexpr int kSites = 30, kSiteRepeaters = 31, kIds = 32, kTalkGroups = 33;
constexpr int kHomeSite = 303631, kHomeSiteFlags = 303639;  // bit 7: a home site is set
constexpr int kSwitchOnStatusId = 303640, kGpsSendId = 303642;
constexpr int kRepeaterBase = 451000000, kRepeaterStep = 12500;

// A multisite list edited row by row from the keyboard.
class MultisiteRows : public apptest::ProgramFixture {
protected:
    // A new document in the program started afresh.
    void Begin()
    {
        form.reset();
        globals.reset();
        Start();
        Form().SetClientSize(1100, 420);
        // The first bank is a conventional bank with channel 0, the second
        // a multisite bank with channel 1.
        SetBankChannelCount(0, 1);
        SetBankChannelCount(1, 1);
        SetMultisiteBank(1, 1);
        datCh ch(&Image());
        for (int n = 0; n < 2; ++n) {
            ch.Unpack(MchRecordKind(), n);
            ch.RxFreq = ch.TxFreq = uint32_t(851000000 + 25000 * n);
            ch.ZephUnit = 5;
            ch.Pack(MchRecordKind(), n);
        }
    }
    cmcEeprom& Image() { return Main().CurrentImage(); }
    ImageBytes Bytes() { return ImageBytes(&Image()); }
    void SetChannelLists(int tgList0, int tgList1, int indList1)
    {
        datCh ch(&Image());
        const int lists[2][2] = {{tgList0, 0}, {tgList1, indList1}};
        for (int n = 0; n < 2; ++n) {
            ch.Unpack(MchRecordKind(), n);
            ch.MsTgList = uint32_t(lists[n][0]);
            ch.MsIndList = uint32_t(lists[n][1]);
            ch.Pack(MchRecordKind(), n);
        }
    }
    std::string ChannelLists()
    {
        datCh ch(&Image());
        std::string text;
        for (int n = 0; n < 2; ++n) {
            ch.Unpack(MchRecordKind(), n);
            text += " ch" + std::to_string(n) + " tg " + std::to_string(ch.MsTgList) + " id " +
                    std::to_string(ch.MsIndList);
        }
        return text;
    }

    // Opens the page afresh, so that it shows the list as it is now.
    void Reopen(const char* spec)
    {
        OpenPage("GI_Sheet_Multisite_Settings");
        OpenPage(spec);
    }
    // The rows the sheet shows below its headings: one per entry and the
    // empty row.
    int SheetRows() { return Grid().RowCount() - Grid().FixedRows(); }

    // Three sites with IDs 10, 11 and 12 holding one, two and one repeaters
    // (repeater k on 451 MHz + k steps), the home repeaters 1, 2 and 1, and
    // site 3 (index 2) the home site.
    void ThreeSites()
    {
        while (MultisiteSiteCount() < 3) IncMultisiteSiteCount();
        const int repeaters[3] = {1, 2, 1};
        datCh site(&Image()), rpt(&Image());
        int k = 0;
        for (int s = 0; s < 3; ++s) {
            site.Unpack(kSites, s);
            site.SiteId = uint8_t(10 + s);
            site.SiteHome1 = uint8_t(s == 1 ? 2 : 1);
            site.Pack(kSites, s);
            SetGroupItemCount(s, repeaters[s], kSiteRepeaters);
            for (int r = 0; r < repeaters[s]; ++r, ++k) {
                rpt.Unpack(kSiteRepeaters, GroupFirstItem(s, kSiteRepeaters) + r);
                rpt.RptRxFreq = uint32_t(kRepeaterBase + kRepeaterStep * k);
                rpt.RptTxFreq = rpt.RptRxFreq + 5000000;
                rpt.Pack(kSiteRepeaters, GroupFirstItem(s, kSiteRepeaters) + r);
            }
        }
        Bytes().SetBit(kHomeSiteFlags, 7, true);
        Bytes().SetU8(kHomeSite, 2);
    }
    // Each site as ID/home repeater/repeaters by their numbers, the home
    // site as the sheet marks it and as stored.
    std::string Sites()
    {
        datCh site(&Image()), rpt(&Image());
        std::string text;
        for (int s = 0; s < MultisiteSiteCount(); ++s) {
            site.Unpack(kSites, s);
            text += std::to_string(site.SiteId) + "/h" + std::to_string(site.SiteHome1) + "/r";
            for (int r = 0; r < GroupItemCount(s, kSiteRepeaters); ++r) {
                rpt.Unpack(kSiteRepeaters, GroupFirstItem(s, kSiteRepeaters) + r);
                text += std::to_string((int(rpt.RptRxFreq) - kRepeaterBase) / kRepeaterStep);
            }
            text += LabelText(CL_Multisite_Atr_Home, s) == "H" ? " H " : " ";
        }
        return text + "| home " + (Bytes().Bit(kHomeSiteFlags, 7) ? std::to_string(Bytes().U8(kHomeSite)) : "none");
    }

    // Four IDs 101 to 104; the switch-on status goes to the third, GPS
    // positions to the fourth, the multisite channel calls the fourth.
    void FourIds()
    {
        SetIndListCount(4, kIds);
        datCh id(&Image());
        for (int i = 0; i < 4; ++i) {
            id.Unpack(kIds, i);
            id.IndId = uint32_t(101 + i);
            id.Pack(kIds, i);
        }
        Bytes().SetU16(kSwitchOnStatusId, 2);
        Bytes().SetU16(kGpsSendId, 3);
        SetChannelLists(0, 0, 3);
    }
    std::string Ids()
    {
        datCh id(&Image());
        std::string text;
        for (int i = 0; i < IndListCount(kIds); ++i) text += std::to_string(id.Unpack(kIds, i).IndId) + " ";
        return text + "| switch-on " + std::to_string(Bytes().U16(kSwitchOnStatusId)) + " gps " +
               std::to_string(Bytes().U16(kGpsSendId)) + " |" + ChannelLists();
    }

    // Four talk groups 201 to 204; the conventional channel calls the third,
    // the multisite channel the fourth.
    void FourTalkGroups()
    {
        SetTgListCount(4, kTalkGroups);
        datCh tg(&Image());
        for (int i = 0; i < 4; ++i) {
            tg.Unpack(kTalkGroups, i);
            tg.GrpId = uint32_t(201 + i);
            tg.Pack(kTalkGroups, i);
        }
        SetChannelLists(2, 3, 0);
    }
    std::string TalkGroups()
    {
        datCh tg(&Image());
        std::string text;
        for (int i = 0; i < TgListCount(kTalkGroups); ++i) text += std::to_string(tg.Unpack(kTalkGroups, i).GrpId) + " ";
        return text + "|" + ChannelLists();
    }

    struct List {
        const char* spec;
        int entryLabel;
        std::function<void(MultisiteRows&)> fill;
        std::function<std::string(MultisiteRows&)> state;
        std::function<int()> count;
    };
    static std::vector<List> Lists()
    {
        return {
            {"GI_Sheet_Multisite_SiteList,m", CL_MultiSite_SiteID, &MultisiteRows::ThreeSites, &MultisiteRows::Sites,
             [] { return MultisiteSiteCount(); }},
            {"GI_Sheet_Multisite_Ind_Id,y 9", CL_Multisite_Ind_Id_Dec, &MultisiteRows::FourIds, &MultisiteRows::Ids,
             [] { return IndListCount(kIds); }},
            {"GI_Sheet_Multisite_Grp_Id,r 9", CL_Multisite_Grp_Id_Dec, &MultisiteRows::FourTalkGroups,
             &MultisiteRows::TalkGroups, [] { return TgListCount(kTalkGroups); }},
        };
    }
};

// A row deleted from the row menu and one inserted from the Edit menu, both
// worked from the keyboard: the entries after it move, and every reference
// to an entry follows it (a site takes its repeaters and home repeater
// along, and the home site mark stays on its site).
TEST_F(MultisiteRows, DeleteAndInsertFromTheMenusMoveTheEntriesAndEverythingThatRefersToThem)
{
    struct Case {
        int list;
        const char* before;
        const char* afterDelete;  // the second entry deleted
        const char* afterInsert;  // then a new entry inserted before the first
    };
    const Case cases[] = {
        {0, "10/h1/r0 11/h2/r12 12/h1/r3 H | home 2", "10/h1/r0 12/h1/r3 H | home 1",
         "0/h0/r 10/h1/r0 12/h1/r3 H | home 2"},
        {1, "101 102 103 104 | switch-on 2 gps 3 | ch0 tg 0 id 0 ch1 tg 0 id 3",
         "101 103 104 | switch-on 1 gps 2 | ch0 tg 0 id 0 ch1 tg 0 id 2",
         "1 101 103 104 | switch-on 2 gps 3 | ch0 tg 0 id 0 ch1 tg 0 id 3"},
        {2, "201 202 203 204 | ch0 tg 2 id 0 ch1 tg 3 id 0", "201 203 204 | ch0 tg 1 id 0 ch1 tg 2 id 0",
         "1 201 203 204 | ch0 tg 2 id 0 ch1 tg 3 id 0"},
    };
    for (const Case& c : cases) {
        const List list = Lists()[size_t(c.list)];
        SCOPED_TRACE(list.spec);
        Begin();
        const size_t boxes = dialogs.Boxes().size();
        list.fill(*this);
        OpenPage(list.spec);
        ASSERT_EQ(list.state(*this), c.before);
        ASSERT_EQ(SheetRows(), list.count() + 1);

        dialogs.Answer(plat::IDOK);  // the rows hold entries: Delete asks first
        FromRowMenu(list.entryLabel, 1, Qt::Key_L);
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        EXPECT_EQ(list.state(*this), c.afterDelete);
        EXPECT_EQ(SheetRows(), list.count() + 1);

        FromEditMenu(list.entryLabel, 0, Qt::Key_I);
        EXPECT_EQ(list.state(*this), c.afterInsert);
        EXPECT_EQ(SheetRows(), list.count() + 1);
        ASSERT_EQ(dialogs.Boxes().size(), boxes + 1);
        EXPECT_EQ(dialogs.Boxes().back().text, g_GTex.GetMultiLineText("GI_AppMess_Conv_Delete"));
        ASSERT_TRUE(plat::SavePng(Form(), (qmtest::OutputDir() / "multisite-rows.png").string()));
    }
}

// The row past the list offers no Delete, and its key there changes nothing;
// Insert there appends an entry that Delete takes away again (a site made
// by a stray key can go). An ID or talk-group list keeps its last entry,
// and no list grows past its room.
TEST_F(MultisiteRows, TheRowPastTheListLosesNothingAListKeepsItsLastEntryAndNoneGrowsPastItsRoom)
{
    struct Case {
        int list;
        const char* appended;
        bool keepsLastEntry;
        std::function<void()> fillToRoom;
    };
    const Case cases[] = {
        {0, "10/h1/r0 11/h2/r12 12/h1/r3 H 0/h0/r | home 2", false,
         [] { while (IncMultisiteSiteCount() != 0) {} }},
        {1, "101 102 103 104 1 | switch-on 2 gps 3 | ch0 tg 0 id 0 ch1 tg 0 id 3", true,
         [] { SetIndListCount(500, kIds); }},
        {2, "201 202 203 204 1 | ch0 tg 2 id 0 ch1 tg 3 id 0", true, [] { SetTgListCount(500, kTalkGroups); }},
    };
    for (const Case& c : cases) {
        const List list = Lists()[size_t(c.list)];
        SCOPED_TRACE(list.spec);
        Begin();
        list.fill(*this);
        OpenPage(list.spec);
        const std::string before = list.state(*this);
        const int count = list.count();

        // The row past the list.
        CursorTo(list.entryLabel, count);
        plat::SendMenuKey(Grid());
        Wait();
        plat::MenuItem* del = Sheet().PopupCuiMenu()->FindItem(nullptr, CL_PMenu_Delete);
        ASSERT_NE(del, nullptr);
        EXPECT_FALSE(del->Enabled());
        Sheet().PopupMenu()->Menu()->hide();
        Main().Pack(Image());
        const cmcEeprom unchanged = Image();
        FromRowMenu(list.entryLabel, count, Qt::Key_L);
        EXPECT_TRUE(Image().Equals(unchanged));
        FromEditMenu(list.entryLabel, count, Qt::Key_I);
        EXPECT_EQ(list.state(*this), c.appended);
        EXPECT_EQ(SheetRows(), count + 2);
        // The appended entry goes again (an ID or a talk group always holds
        // an entry to ask about).
        if (c.keepsLastEntry) dialogs.Answer(plat::IDOK);
        FromRowMenu(list.entryLabel, count, Qt::Key_L);
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        EXPECT_EQ(list.state(*this), before);
        EXPECT_EQ(SheetRows(), count + 1);
        const size_t boxes = dialogs.Boxes().size();

        if (c.keepsLastEntry) {
            SetIndListCount(1, kIds);
            SetTgListCount(1, kTalkGroups);
            Reopen(list.spec);
            Main().Pack(Image());
            const cmcEeprom one = Image();
            dialogs.Answer(plat::IDOK);  // to the question
            dialogs.Answer(plat::IDOK);  // to the refusal
            FromRowMenu(list.entryLabel, 0, Qt::Key_L);
            EXPECT_EQ(dialogs.LastBox().text, g_GTex.GetFirstLine("GI_AppMess_ListErr_NoList"));
            EXPECT_EQ(list.count(), 1);
            EXPECT_TRUE(Image().Equals(one));
        }

        c.fillToRoom();
        const int full = list.count();
        Reopen(list.spec);
        dialogs.Answer(plat::IDOK);
        FromEditMenu(list.entryLabel, 0, Qt::Key_I);
        EXPECT_EQ(dialogs.LastBox().text, g_GTex.GetFirstLine("GI_AppMess_ChErr_Overflow"));
        EXPECT_EQ(list.count(), full);
        EXPECT_EQ(dialogs.UnusedAnswers(), 0u);
        EXPECT_EQ(dialogs.Boxes().size(), boxes + (c.keepsLastEntry ? 3u : 1u));
    }
}

}  // namespace
