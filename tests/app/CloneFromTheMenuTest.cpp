// The clone commands as a user reaches them in the running program: Clone >
// Read from the menu reads the simulated radio on the chosen port, its
// channels show in the tree and on the bank's sheet, and the Write button
// sends the edited document back after its confirmation; data with errors
// are not written.
#include "tests/app/AppFixture.h"

#include "core/CellNames.h"
#include "core/cmcGTex.h"
#include "model/EepromMap.h"
#include "model/ModelContext.h"
#include "model/Packing.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indCloneMan.h"
#include "model/iuiRptSetWin.h"
#include "model/iuiSh_Mch.h"
#include "platform/base/MemorySerial.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/TreeView.h"
#include "tests/sim/CloneRadio.h"
#include "tests/support/UiDrivers.h"
#include "ui/cuiFlector.h"
#include "ui/cuiGrid.h"
#include "ui/cuiSheet.h"
#include "ui/cuiTree.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kPort = 3;
constexpr int kLmr = 1;

int ChannelRx(cmcEeprom& image, int n)
{
    datCh ch(&image);
    return int(ch.Unpack(kLmr, n).RxFreq);
}

class CloneFromTheMenu : public apptest::ProgramFixture {
protected:
    CloneFromTheMenu() { radio.pacing = false; }

    // Lets the program run until the clone command has ended.
    void UntilDone()
    {
        ASSERT_TRUE(time.host.AdvanceUntil([&] { return !Main().CloneMan().IsBusy(); }, 120000, 10));
        Wait(100);
    }

    plat::ScopedMemorySerial serial;
    plat::MemoryLine& line = serial.ports.Line(kPort);
    qmsim::MemoryRadioLink link{line};
    qmsim::CloneRadio radio{link};
};

TEST_F(CloneFromTheMenu, ReadFromTheMenuShowsTheRadiosBankAndTheWriteButtonSendsTheEditBack)
{
    Start();
    Environ().ComPort = kPort;
    // The radio holds the program's own defaults with three channels in its
    // second bank.
    {
        cmcEeprom& doc = Main().CurrentImage();
        const cmcEeprom kept(doc);
        SetBankChannelCount(1, 3);
        for (int n = 0; n < 3; ++n) {
            datCh ch(&doc);
            ch.Unpack(kLmr, n);
            ch.RxFreq = ch.TxFreq = uint32_t(151000000 + 25000 * n);
            ch.State.InUse = ch.State.Active = 1;
            ch.Pack(kLmr, n);
        }
        ASSERT_EQ(Static2Dynamic(doc, false, false, false), kPackOk);
        radio.memory.assign(doc.Data(), doc.Data() + EepromMap::CloneSize);
        doc.Assign(kept);
    }
    radio.SetExtendedAddressing(true);
    radio.SetEndAddress(EepromMap::CloneLast);
    radio.Start();

    plat::TreeView* view = Main().Tree()->View();
    constexpr int EmptyBankIcon = 4, FilledBankIcon = 5;
    ASSERT_EQ(view->Item(4)->ImageIndex(), EmptyBankIcon);
    Choose(MenuItem(CL_Menu_Clone_Read));
    UntilDone();
    EXPECT_TRUE(dialogs.Boxes().empty()) << dialogs.Boxes().front().text;
    EXPECT_EQ(radio.Stats().readsDone, 1);
    EXPECT_EQ(BankChannelCount(1), 3);
    EXPECT_EQ(ChannelRx(Main().CurrentImage(), 2), 151050000);
    EXPECT_TRUE(Main().IsModified());
    EXPECT_TRUE(Main().IsUntitled());
    // The tree was built again for the data read: bank 2 holds channels.
    Wait(cuiMain::CheckDelayMs + 2 * cuiMain::TickMs);
    EXPECT_EQ(view->Item(4)->ImageIndex(), FilledBankIcon);

    // An edit, then Write from the tool bar: the radio asks to be sure first.
    {
        datCh ch(&Main().CurrentImage());
        ch.Unpack(kLmr, 1);
        ch.RxFreq = ch.TxFreq = 155500000;
        ch.Pack(kLmr, 1);
    }
    radio.ResetStats();
    dialogs.Answer(plat::IDOK); // the write confirmation
    dialogs.Answer(plat::IDOK); // the write succeeded
    plat::ToolButton* write = ToolButton(CL_Menu_Clone_Write);
    ASSERT_NE(write, nullptr);
    write->Click();
    UntilDone();
    ASSERT_EQ(dialogs.Boxes().size(), 2u);
    EXPECT_EQ(dialogs.Boxes()[1].Icon(), plat::MB_ICONINFORMATION);
    EXPECT_EQ(radio.Stats().writesDone, 1);
    EXPECT_TRUE(radio.Stats().lastWriteOk);

    // What the radio holds now reads back as the edited channels; the
    // changed document is offered for saving first.
    dialogs.Answer(plat::IDNO);
    Choose(MenuItem(CL_Menu_Clone_Read));
    UntilDone();
    ASSERT_EQ(dialogs.Boxes().size(), 3u);
    EXPECT_EQ(BankChannelCount(1), 3);
    EXPECT_EQ(ChannelRx(Main().CurrentImage(), 0), 151000000);
    EXPECT_EQ(ChannelRx(Main().CurrentImage(), 1), 155500000);
    EXPECT_EQ(ChannelRx(Main().CurrentImage(), 2), 151050000);
}


// A reference into an ID or talk-group list that names an entry past the
// list's end marks its page in the tree, and Clone > Write refuses the data.
// The ZEPH and multisite lists and their references are LMR data: a PMR
// radio is sent none of them.
TEST_F(CloneFromTheMenu, AReferencePastTheEndOfItsListMarksItsPageAndStopsTheWrite)
{
    constexpr int Lmr = indMain::ModelTypeLmr, Pmr = indMain::ModelTypePmr;
    constexpr int kTalkGroupMode = 197889;  // bit 0: one talk group for every channel
    const std::string gps = "GI_Sheet_Digital_Gps", status = "GI_Sheet_Digital_Functions",
                      talkGroups = "[St_Common]GI_Sheet_Digital_TalkGroup";
    struct Case {
        const char* what;
        int model;
        int offset;
        int kind;  // the list: individual IDs 18, 28, 32; talk groups 19
        const std::string& page;
        bool error;
    };
    const Case cases[] = {
        {"GPS send ID", Lmr, 197916, 18, gps, true},
        {"ZEPH GPS send ID", Lmr, 243070, 28, gps, true},
        {"multisite GPS send ID", Lmr, 303642, 32, gps, true},
        {"switch-on status ID", Lmr, 204666, 18, status, true},
        {"ZEPH switch-on status ID", Lmr, 243068, 28, status, true},
        {"multisite switch-on status ID", Lmr, 303640, 32, status, true},
        {"talk group for every channel", Lmr, 302526, 19, talkGroups, true},
        {"GPS send ID on PMR", Pmr, 197916, 18, gps, true},
        {"talk group for every channel on PMR", Pmr, 302526, 19, talkGroups, true},
        {"ZEPH GPS send ID on PMR", Pmr, 243070, 28, gps, false},
        {"multisite switch-on status ID on PMR", Pmr, 303640, 32, status, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StartModel(k.model, false, false);
        cmcEeprom& image = Main().CurrentImage();
        // One channel, so that the write has something to send.
        SetBankChannelCount(0, 1);
        datCh ch(&image);
        ch.Unpack(k.model == Lmr ? 1 : 2, 0);
        ch.RxFreq = ch.TxFreq = 451000000;
        ch.State.InUse = ch.State.Active = 1;
        ch.Pack(k.model == Lmr ? 1 : 2, 0);
        if (k.kind == 19) {
            SetTgListCount(3, k.kind);
            image.SetByte(kTalkGroupMode, image.GetByte(kTalkGroupMode) | 0x01);
        } else {
            SetIndListCount(3, k.kind);
        }
        plat::TreeNode* node = PageNode(k.page);
        ASSERT_NE(node, nullptr);
        auto marked = [&] {
            Main().UpdateCheckList(nullptr, nullptr);
            const std::vector<std::string>& errors = Main().CheckErrors();
            const bool listed = std::find(errors.begin(), errors.end(), k.page) != errors.end();
            EXPECT_EQ(listed, node->OverlayIndex() == cuiTree::ErrorOverlay);
            return listed;
        };
        image.SetByte(k.offset, 0);
        image.SetByte(k.offset + 1, 2);  // entry 3, the last one
        EXPECT_FALSE(marked());
        image.SetByte(k.offset + 1, 3);  // entry 4
        EXPECT_EQ(marked(), k.error);
        if (!k.error) continue;

        const size_t boxes = dialogs.Boxes().size();
        dialogs.Answer(plat::IDOK);
        Choose(MenuItem(CL_Menu_Clone_Write));
        ASSERT_EQ(dialogs.Boxes().size(), boxes + 1);
        EXPECT_EQ(dialogs.Boxes().back().text, g_GTex.GetMultiLineText("GI_Mess_DataError"));
        EXPECT_FALSE(Main().CloneMan().IsBusy());
        EXPECT_EQ(radio.Stats().writesDone, 0);
    }
}

// Every error the check marks shows on the page its tree node opens, in a
// cell the technician sees (its column and row not hidden), and a change
// there as the technician makes it clears the mark and lets Clone > Write
// send the data. A divert to a channel stored in a trunked last bank is no
// error: the bank's sheet hides the divert, which such a bank makes no use
// of, and the data go to the radio as they came.
TEST_F(CloneFromTheMenu, EveryErrorTheCheckMarksShowsOnItsPageWhereAChangeLetsTheWriteGo)
{
    constexpr int Lmr = indMain::ModelTypeLmr, Pmr = indMain::ModelTypePmr;
    constexpr int kMain = 130944, kMainSize = 30, kDivertModeByte = 12;  // bits 2-3
    constexpr int kTalkGroupMode = 197889;                                 // bit 0: one talk group for all
    constexpr int kLtrRepeaters = 22, kSites = 30, kSiteRepeaters = 31, kZephRepeaters = 27, kBank = 13;
    constexpr int kMskGroups = 14;
    constexpr int kPastTheList = 3;  // entry 4 of a list of three
    cmcEeprom* image = nullptr;
    auto item = [&](int kind, int n, const std::function<void(datCh&)>& fill) {
        datCh record(image);
        record.Unpack(kind, n);
        fill(record);
        record.Commit();
    };
    auto u16 = [&](int at, int value) {
        image->SetByte(at, value >> 8);
        image->SetByte(at + 1, value & 0xFF);
    };
    auto idReference = [&](int at, int kind) {
        return [=, &u16] {
            SetIndListCount(3, kind);
            u16(at, kPastTheList);
        };
    };
    // One talk group for every channel, past the end of a list of three.
    auto talkGroupForAll = [&] {
        SetTgListCount(3, 19);
        image->SetByte(kTalkGroupMode, image->GetByte(kTalkGroupMode) | 0x01);
        u16(302526, kPastTheList);
    };
    // A divert to a channel as a file or a radio holds it, in the last bank
    // (of the type, with a home repeater where the type needs one).
    auto lastBankDivert = [&](bool (*setType)(int, int), int repeaterKind) {
        return [=, &item, &image] {
            SetBankChannelCount(127, 1);
            if (setType) setType(127, 1);
            if (repeaterKind != 0) {
                SetGroupItemCount(127, 1, repeaterKind);
                item(kBank, 127, [](datCh& b) { b.LtrHomeRpt = b.ZephHomeRpt = 1; });
            }
            item(1, 1, [](datCh& c) {
                c.RxFreq = c.TxFreq = 451000000;
                c.GrpRxId = 12;
                c.ZephUnit = 5;
            });
            image->SetByte(kMain + kMainSize + kDivertModeByte, DivertToChannel << 2);
        };
    };
    // How the technician changes the marked cell.
    enum class Mend { Type, Key, PickFirst, RepeaterHome, None };
    struct Case {
        const char* what;
        int model;
        std::function<void()> plant;
        Mend mend;
        const char* typed = nullptr;
        int key = 0;
    };
    const Case cases[] = {
        {"LTR bank without a home repeater", Lmr,
         [&] {
             SetLtrBank(1, 1);
             SetGroupItemCount(1, 1, kLtrRepeaters);
             ScopedListGroup group(1);
             item(kLtrRepeaters, GroupFirstItem(1, kLtrRepeaters), [](datCh& r) { r.RptRxFreq = 851000000; });
         },
         Mend::RepeaterHome},
        {"site without a collecting repeater", Lmr,
         [&] {
             IncMultisiteSiteCount();
             SetGroupItemCount(0, 1, kSiteRepeaters);
             item(kSites, 0, [](datCh& s) { s.SiteId = 1; });
             item(kSiteRepeaters, 0, [](datCh& r) { r.RptRxFreq = 935000000; });
         },
         Mend::RepeaterHome},
        {"GPS send ID", Lmr, idReference(197916, 18), Mend::PickFirst},
        {"ZEPH GPS send ID", Lmr, idReference(243070, 28), Mend::Type, "1"},
        {"multisite GPS send ID", Lmr, idReference(303642, 32), Mend::Type, "1"},
        {"switch-on status ID", Lmr, idReference(204666, 18), Mend::PickFirst},
        {"ZEPH switch-on status ID", Lmr, idReference(243068, 28), Mend::Type, "1"},
        {"multisite switch-on status ID", Lmr, idReference(303640, 32), Mend::Type, "1"},
        {"talk group for every channel", Lmr, talkGroupForAll, Mend::Type, "1"},
        {"divert to a channel in the last bank", Lmr, lastBankDivert(nullptr, 0), Mend::Key, nullptr, plat::VK_SPACE},
        {"individual ID list of a channel", Lmr,
         [&] {
             SetIndListCount(3, 18);
             item(1, 0, [](datCh& c) { c.IndList = kPastTheList; });
         },
         Mend::Type, "1"},
        {"ZEPH individual ID list of a channel", Lmr,
         [&] {
             SetIndListCount(3, 28);
             SetZephBank(1, 1);
             SetBankChannelCount(1, 1);
             SetGroupItemCount(1, 1, kZephRepeaters);
             item(kBank, 1, [](datCh& b) { b.ZephHomeRpt = 1; });
             item(1, 1, [](datCh& c) {
                 c.ZephUnit = 5;
                 c.IndList = kPastTheList;
             });
         },
         Mend::Type, "1"},
        {"multisite individual ID list of a channel", Lmr,
         [&] {
             SetIndListCount(3, 32);
             SetMultisiteBank(1, 1);
             SetBankChannelCount(1, 1);
             item(1, 1, [](datCh& c) {
                 c.ZephUnit = 5;
                 c.MsIndList = kPastTheList;
             });
         },
         Mend::Type, "1"},
        {"divert to a channel in a last LTR bank", Lmr, lastBankDivert(SetLtrBank, kLtrRepeaters), Mend::None},
        {"divert to a channel in a last ZEPH bank", Lmr, lastBankDivert(SetZephBank, kZephRepeaters), Mend::None},
        {"divert to a channel in a last multisite bank", Lmr, lastBankDivert(SetMultisiteBank, 0), Mend::None},
        {"MSK killer address", Pmr, [&] { u16(181584, 4095); }, Mend::Type, "0"},
        {"MSK ID group address", Pmr, [&] { item(kMskGroups, 0, [](datCh& g) { g.MskAdr = 4095; }); }, Mend::Type,
         "0"},
        {"MSK fixed base ID", Pmr, [&] { u16(182054, 4095); }, Mend::Type, "0"},
        {"GPS send ID on PMR", Pmr, idReference(197916, 18), Mend::PickFirst},
        {"switch-on status ID on PMR", Pmr, idReference(204666, 18), Mend::PickFirst},
        {"talk group for every channel on PMR", Pmr, talkGroupForAll, Mend::Type, "1"},
        {"MSK channel without a free PTT", Pmr,
         [&] {
             item(2, 0, [](datCh& c) {
                 c.ChFlagsF.MskSig = 1;
                 c.ChFlagsD.Sel = 1;
                 c.ChFlagsD.PTT = 1;
             });
         },
         Mend::Key, nullptr, plat::VK_BACK},
        {"divert to a channel on PMR", Pmr,
         [&] { image->SetByte(kMain + kDivertModeByte, image->GetByte(kMain + kDivertModeByte) | DivertToChannel << 2); },
         Mend::Key, nullptr, plat::VK_SPACE},
        {"individual ID list of a PMR channel", Pmr,
         [&] {
             SetIndListCount(3, 18);
             item(2, 0, [](datCh& c) { c.IndList = kPastTheList; });
         },
         Mend::Type, "1"},
    };
    radio.SetExtendedAddressing(true);
    radio.SetEndAddress(EepromMap::CloneLast);
    radio.Start();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StartModel(k.model, false, false);
        Environ().ComPort = kPort;
        image = &Main().CurrentImage();
        // One channel, so that the write has something to send.
        SetBankChannelCount(0, 1);
        const int kind = k.model == Lmr ? 1 : 2;
        item(kind, 0, [](datCh& c) { c.RxFreq = c.TxFreq = 451000000; });
        k.plant();

        int errors = 0;
        Main().UpdateCheckList(&errors, nullptr);
        const std::vector<std::string> marked = Main().CheckErrors();
        EXPECT_EQ(marked.empty(), k.mend == Mend::None) << (marked.empty() ? "" : marked.front());
        // The first marked cell in view on each marked page.
        int col = -1, row = -1;
        for (const std::string& node : marked) {
            OpenPage(node);
            col = row = -1;
            for (int r = 0; r < Grid().RowCount() && col < 0; ++r)
                for (int c = 0; c < Grid().ColCount() && col < 0; ++c)
                    if (Grid().ColWidths(c) > 0 && Grid().RowHeights(r) > 0 && ShowCell(c, r).ErrorMark) {
                        col = c;
                        row = r;
                    }
            EXPECT_GE(col, 0) << node << " shows no marked cell";
        }
        if (col < 0 && !marked.empty()) continue;
        if (k.mend != Mend::None) {
            ClickCell(col, row);
            switch (k.mend) {
            case Mend::Type: TypeInto(col, row, k.typed); break;
            case Mend::Key: plat::SendKey(Form(), k.key); break;
            case Mend::PickFirst: {
                // The list opens at the entry past its end; its first entry is picked.
                plat::SendKey(Form(), plat::VK_RETURN);
                Wait();
                cuiFlector* list = cuiFlector::Newest();
                ASSERT_NE(list, nullptr);
                plat::SendKey(*list->Window(), plat::VK_HOME);
                plat::SendKey(*list->Window(), plat::VK_RETURN);
                break;
            }
            case Mend::RepeaterHome: {
                // The group's repeater window: its first repeater becomes the home.
                plat::SendKey(Form(), plat::VK_RETURN);
                Wait();
                iuiRptSetWin* window = iuiRptSetWin::Current();
                ASSERT_NE(window, nullptr);
                cuiSheet& list = *window->Sheet();
                cuiGrid& grid = *list.Grid();
                int home = -1;
                for (int c = 0; c < grid.ColCount() && home < 0; ++c)
                    if (list.CellAt(c, grid.FixedRows()).Label == CL_Rpt_Atr ||
                        list.CellAt(c, grid.FixedRows()).Label == CL_Multisite_Atr_Collect)
                        home = c;
                ASSERT_GE(home, 0);
                const plat::Rect r = grid.GetCellRect(home, grid.FixedRows());
                plat::ClickAt(grid, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                plat::SendKey(*window->Window(), plat::VK_RETURN);
                Wait();
                cuiFlector* choice = cuiFlector::Newest();
                ASSERT_NE(choice, nullptr);
                plat::SendKey(*choice->Window(), plat::VK_DOWN);
                plat::SendKey(*choice->Window(), plat::VK_RETURN);
                Wait();
                window->OkButton()->Click();
                break;
            }
            case Mend::None: break;
            }
            Wait();
            EXPECT_FALSE(ShowCell(col, row).ErrorMark) << "as changed: " << CellText(col, row);
            Main().UpdateCheckList(&errors, nullptr);
            EXPECT_EQ(errors, 0);
        }

        radio.ResetStats();
        const size_t boxes = dialogs.Boxes().size();
        dialogs.Answer(plat::IDOK);  // the write confirmation
        dialogs.Answer(plat::IDOK);  // the write succeeded
        Choose(MenuItem(CL_Menu_Clone_Write));
        UntilDone();
        ASSERT_EQ(dialogs.Boxes().size(), boxes + 2);
        EXPECT_EQ(dialogs.Boxes().back().Icon(), plat::MB_ICONINFORMATION) << dialogs.Boxes().back().text;
        EXPECT_EQ(radio.Stats().writesDone, 1);
    }
}

} // namespace
