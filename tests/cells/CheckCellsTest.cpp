// The warning checks: each sums the marks of the cells it evaluates, within
// its range and for its model type only.
#include "cells/LabelDispatch.h"
#include "cells/indActiveCell.h"
#include "cells/indCellCall.h"
#include "core/CellNames.h"
#include "model/TableAccess.h"
#include "tests/cells/CellWorld.h"

#include <gtest/gtest.h>

using namespace celltest;

namespace {

// The two marks a check leaves on its capsule; the defaulted equality compares both fields, so one
// EXPECT_EQ checks the error and the warning together.
struct Marks {
    bool error;
    bool warning;
    bool operator==(const Marks&) const = default;
};

// Found by googletest through argument-dependent lookup, so a failing comparison prints the two
// marks by name instead of raw bytes.
void PrintTo(const Marks& m, std::ostream* os) { *os << "{error " << m.error << ", warning " << m.warning << "}"; }

// The lists that the channel cells of the bank check read.
std::vector<std::string> ChannelLists()
{
    // The five selection lists take entries 0, 1 and 6, and the two divert lists take 0, 1 and 2,
    // values the channels below are set to; the three ID lists get only their cell section header,
    // and a lone "#" line closes the whole set.
    std::vector<std::string> lines;
    for (const char* key : {"GI_Sheet_Sel_Mch_Moni", "GI_Sheet_Sel_Mch_Sel", "GI_Sheet_Sel_Mch_Call",
                            "GI_Sheet_Sel_Mch_Ptt", "GI_Sheet_Sel_Mch_ChMute"}) {
        const std::vector<std::string> list = ListSection(key, "FlexMark", {{0, "0"}, {1, "1"}, {6, "6"}});
        lines.insert(lines.end(), list.begin(), list.end());
    }
    for (const char* key : {"GI_Sheet_Sel_Mch_EDivert", "GI_Sheet_Sel_Mch_EDivert2"}) {
        const std::vector<std::string> list = ListSection(key, "FlexMark", {{0, "0"}, {1, "1"}, {2, "2"}});
        lines.insert(lines.end(), list.begin(), list.end());
    }
    for (const char* key : {"GI_Sheet_Sel_IndList", "GI_Sheet_Sel_IndList_ZEPH", "GI_Sheet_Sel_IndList_Multisite"})
        lines.insert(lines.end(), {std::string("#") + key + "_Cells", "{!S}No."});
    lines.push_back("#");
    return lines;
}

// Runs a check as the sheet would: a null-category cell with the check's label, the bank set on
// its capsule, evaluated through indActiveCell. A check writes no text of its own, so any text
// fails with the label's name; the result is the two marks it summed.
Marks RunCheck(int label, int bank = 0)
{
    auto cell = MakeCell(CT_Null, label);
    Capsule c(cell.get(), false);
    c.cap.Bank = bank;
    indActiveCell().Exec(&c.cap, 0);
    EXPECT_EQ(c.cap.Text, "") << CellLabelName(label);
    return {c.cap.ErrorMark, c.cap.WarningMark};
}

// A cell of another family marked at one index only.
ScopedLabelBehaviour MarkedAt(int category, int label, int index, bool error)
{
    // The behaviour lasts as long as the returned object; every call of another category or index
    // returns untouched, so exactly one cell is marked, with an error mark or a warning mark as
    // chosen.
    return ScopedLabelBehaviour(label, [=](indCellCall& call) {
        if (call.Category != category || call.Index != index) return;
        (error ? call.Cap->ErrorMark : call.Cap->WarningMark) = true;
    });
}

TEST(Checks, EachSumsTheMarksOfItsCellsWithinItsRange)
{
    struct Case {
        const char* what;
        int check;
        int category;
        int label;
        int index;
        bool error;       // the evaluated cell's mark
        int modelType;
        Marks expected;
    };
    // Each range is probed at its last index and just past it (tone 14 against 15, status 79
    // against 80, ID 4 against 5), and model type 1 against 0 shows which model a check belongs
    // to.
    const Case cases[] = {
        {"user tone decoder", CL_Check_User_Tone_Encode, CT_UserTone, CL_UTone_Dec_High, 14, false, 1, {false, true}},
        {"user tone decoder on LMR", CL_Check_User_Tone_Encode, CT_UserTone, CL_UTone_Dec_High, 14, false, 0,
         {false, false}},
        {"user tone past the 15 tones", CL_Check_User_Tone_Encode, CT_UserTone, CL_UTone_Dec_Low, 15, false, 1,
         {false, false}},
        {"MSK ID range on PMR", CL_Check_Msk_IdRange, CT_Null, CL_Msk_AdrRange_Killer, 0, true, 1, {true, false}},
        {"MSK ID range on LMR", CL_Check_Msk_IdRange, CT_Null, CL_Msk_AdrRange_Killer, 0, true, 0, {false, false}},
        {"own ID groups", CL_Check_Msk_OwnIdGroup, CT_MSK_IdGroup, CL_Msk_IdGroup_Adr, 7, true, 1, {true, false}},
        {"MSK configuration", CL_Check_Msk_Config, CT_Null, CL_Msk_Cfg_Gps_FixBaseId, 0, true, 1, {true, false}},
        {"MDC self IDs", CL_Check_Mdc_SelfID, CT_Null, CL_Mdc_General_Self_Id, 4, false, 0, {false, true}},
        {"MDC statuses", CL_Check_MDC_Status, CT_Null, CL_Mdc_Status_Enabled, 79, false, 0, {false, true}},
        {"MDC status past 80", CL_Check_MDC_Status, CT_Null, CL_Mdc_Status_Enabled, 80, false, 0, {false, false}},
        {"NAC channels", CL_Check_Dig_Nacch, CT_DIG_NacCh, CL_Digi_NacCh_TxNac, 0, true, 0, {true, false}},
        {"the 80th NAC channel", CL_Check_Dig_Nacch, CT_DIG_NacCh, CL_Digi_NacCh_TxNac, 79, true, 0, {true, false}},
        {"individual ID in the list", CL_Check_Dig_IndID, CT_DIG_Inv, CL_Digi_Ind_Id_Dec, 4, false, 0, {false, true}},
        {"individual ID past the list", CL_Check_Dig_IndID, CT_DIG_Inv, CL_Digi_Ind_Id_Dec, 5, false, 0, {false, false}},
        {"multisite repeater on LMR", CL_Check_Multisite_Repeater, CT_Multisite_SL, CL_Multisite_Rpt, 47, true, 0,
         {true, false}},
        {"multisite repeater on PMR", CL_Check_Multisite_Repeater, CT_Multisite_SL, CL_Multisite_Rpt, 47, true, 1,
         {false, false}},
        {"multisite system code", CL_Check_Multisite_Repeater, CT_Multisite_SL, CL_Multisite_SiteList_SystemCode, 0,
         false, 0, {false, true}},
        {"GPS automatic transmission", CL_Check_GPS_Auto_Tx, CT_Null, CL_Comm_Gps_MoveGps, 0, false, 0, {false, true}},
        // A mark of the wrong kind does not count.
        {"an error where warnings are summed", CL_Check_Mdc_SelfID, CT_Null, CL_Mdc_General_Self_Id, 0, true, 0,
         {false, false}},
    };
    // A fresh world for every case keeps image contents and label behaviours from one case out of
    // the next; the marking behaviour is dropped at the end of each pass.
    for (const Case& k : cases) {
        CellWorld world({}, k.modelType);
        // Lists and sites in use: rows past them are empty rows, which show nothing.
        TestImage(world.Image()).IdListCount(18, 5).NacListCount(80).SiteCount(48);
        ScopedLabelBehaviour marked = MarkedAt(k.category, k.label, k.index, k.error);
        EXPECT_EQ(RunCheck(k.check), k.expected) << k.what;
    }
}

TEST(Checks, BankChannelsOfPmrModelsWithMskSignalling)
{
    // Bank 0 is empty, bank 1 holds items 0 to 2 and bank 2 holds items 3 and 4, which is why
    // channel 3 later marks bank 2 only.
    CellWorld world(ChannelLists(), 1);
    TestImage image(world.Image());
    image.BankCounts({0, 3, 2}).IdListCount(18, 1);
    // Each call rewrites the whole channel from the same base before the fill, so a fill must set
    // MSK signalling again or lose it.
    auto channel = [&](int n, const std::function<void(datCh&)>& fill) {
        image.Item(2, n, [&](datCh& c) {
            c.RxFreq = c.TxFreq = 450000000;
            c.ChFlagsD.Sel = 1;
            c.ChFlagsC.Moni = 6;
            c.ChFlagsD.ChMute = 1;
            fill(c);
        });
    };
    for (int n = 0; n < 5; ++n) channel(n, [](datCh& c) { c.ChFlagsF.MskSig = 1; });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 1), (Marks{false, false}));
    // Monitor 0 on channel 2 alone gives bank 1 a warning; the PTT change on channel 1 then adds
    // an error while the warning stays.
    channel(2, [](datCh& c) {
        c.ChFlagsF.MskSig = 1;
        c.ChFlagsC.Moni = 0;
    });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 1), (Marks{false, true}));
    channel(1, [](datCh& c) {
        c.ChFlagsF.MskSig = 1;
        c.ChFlagsD.PTT = 1;
    });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 1), (Marks{true, true}));
    // The next bank and an empty one have no marks.
    EXPECT_EQ(RunCheck(CL_Check_Mch, 2), (Marks{false, false}));
    EXPECT_EQ(RunCheck(CL_Check_Mch, 0), (Marks{false, false}));
    // Bank 127 has no channels, like bank 0, so both come back unmarked.
    EXPECT_EQ(RunCheck(CL_Check_Mch, 127), (Marks{false, false}));
    // A divert to a channel, which a PMR radio's memory cannot keep, is an error.
    channel(3, [](datCh& c) {
        c.ChFlagsF.MskSig = 1;
        c.ChFlagsA.EDivert = 2;
    });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 2), (Marks{true, false}));
}

TEST(Checks, BankChannelsReferringPastTheirIdListsOnEveryModel)
{
    // Bank 0 holds items 0 and 1, and bank 1, made ZEPH, holds items 2 and 3; list 28 has one ID
    // and list 18 four.
    CellWorld world(ChannelLists());
    TestImage image(world.Image());
    image.BankCounts({2, 2}).Type(1, TestImage::Zeph).IdListCount(28, 1).IdListCount(18, 4);
    image.Item(1, 0, [](datCh& c) {
        c.RxFreq = 146000000;
        c.IndList = 3;
    });
    image.Item(1, 2, [](datCh& c) {
        c.ZephUnit = 8;
        c.IndList = 0;
    });
    // References count from 0: IndList 3 stays within four IDs and IndList 0 within one, so
    // neither bank is marked until IndList 1 points past the single ZEPH ID.
    EXPECT_EQ(RunCheck(CL_Check_Mch, 0), (Marks{false, false}));
    EXPECT_EQ(RunCheck(CL_Check_Mch, 1), (Marks{false, false}));
    image.Item(1, 2, [](datCh& c) { c.IndList = 1; });  // the ZEPH list holds one ID
    EXPECT_EQ(RunCheck(CL_Check_Mch, 1), (Marks{true, false}));
    // Flagged a vote zone as well, the bank's sheet is a vote zone's, which
    // hides the ZEPH columns: the reference there is not judged.
    SetVoteZoneBank(1, 1);
    EXPECT_EQ(RunCheck(CL_Check_Mch, 1), (Marks{false, false}));
    // With four IDs in list 18, IndList 4 is one past the last and marks bank 0.
    image.Item(1, 0, [](datCh& c) { c.IndList = 4; });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 0), (Marks{true, false}));
    // A multisite channel's reference to the multisite ID list.
    image.BankCount(2, 1).Type(2, TestImage::Multisite).IdListCount(32, 2);
    image.Item(1, 4, [](datCh& c) {
        c.ZephUnit = 8;
        c.MsIndList = 1;
    });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 2), (Marks{false, false}));
    image.Item(1, 4, [](datCh& c) { c.MsIndList = 2; });
    EXPECT_EQ(RunCheck(CL_Check_Mch, 2), (Marks{true, false}));
}

// Only where the bank's sheet shows the divert column: a trunked bank makes
// no use of the divert, and its sheet offers nothing to mend.
TEST(Checks, ADivertToAChannelIsAnErrorWhereTheMemoryKeepsNoTarget)
{
    // The two values of a channel's divert mode that the cases use.
    constexpr int kZone = 1, kChannel = 2;
    using Type = TestImage::BankType;
    struct Case {
        const char* what;
        int model;
        int bank;
        Type type;
        int mode;
        bool error;
    };
    const Case cases[] = {
        {"LMR, to a channel", 0, 0, Type::Conventional, kChannel, false},
        {"LMR last bank, to a channel", 0, 127, Type::Conventional, kChannel, true},
        {"LMR last bank, to a zone", 0, 127, Type::Conventional, kZone, false},
        {"LMR last vote zone, to a channel", 0, 127, Type::VoteZone, kChannel, true},
        {"LMR last LTR bank, to a channel", 0, 127, Type::Ltr, kChannel, false},
        {"LMR last ZEPH bank, to a channel", 0, 127, Type::Zeph, kChannel, false},
        {"LMR last multisite bank, to a channel", 0, 127, Type::Multisite, kChannel, false},
        {"PMR, to a channel", 1, 0, Type::Conventional, kChannel, true},
        {"PMR last bank, to a channel", 1, 127, Type::Conventional, kChannel, true},
        {"PMR, to a zone", 1, 0, Type::Conventional, kZone, false},
    };
    for (const Case& k : cases) {
        CellWorld world(ChannelLists(), k.model);
        TestImage image(world.Image());
        image.BankCount(k.bank, 1).Type(k.bank, k.type).IdListCount(18, 1);
        // The channel record kind differs by model: kind 1 for model 0 and kind 2 for model 1, as
        // in the tests above.
        image.Item(k.model == 0 ? 1 : 2, 0, [&](datCh& c) { c.RxFreq = c.TxFreq = 450000000; });
        // The mode's two bits as a file or a radio holds them: a record of
        // the last bank commits no divert to a channel itself.
        constexpr int kModeByte = 130944 + 12;
        // The mode lands in bits 2 and 3 of that byte: kChannel gives 8, kZone gives 4.
        image.Byte(kModeByte, k.mode << 2);
        // Only a divert to a channel is judged: on model 0 just in the last bank of a conventional
        // or vote-zone type, on model 1 in any bank; trunked types never.
        EXPECT_EQ(RunCheck(CL_Check_Mch, k.bank), (Marks{k.error, false})) << k.what;
    }
}

TEST(Checks, TrunkedBankWithoutHomeRepeaterIsAnErrorOnLmrModels)
{
    struct Case {
        int bank;
        TestImage::BankType type;
        int groupKind;
    };
    // Any bank, the last one too.
    const Case cases[] = {{5, TestImage::Ltr, 22}, {WorkTables::Banks - 1, TestImage::Ltr, 22},
                          {WorkTables::Banks - 1, TestImage::Zeph, 27}};
    // Every case runs on both models; the check is run with bank 0 yet still reaches the case's
    // bank, the last one included.
    for (const Case& k : cases)
        for (int model : {0, 1}) {
            SCOPED_TRACE(std::to_string(k.bank) + (k.type == TestImage::Ltr ? " LTR" : " ZEPH") + " model " +
                         std::to_string(model));
            CellWorld world({}, model);
            TestImage image(world.Image());
            // Group kind 22 holds LTR repeaters and 27 ZEPH repeaters; two are given to the bank
            // so only the home choice differs between the two runs.
            image.Type(k.bank, k.type).GroupCount(k.groupKind, k.bank, 2);
            // Both home fields are set in the bank's record of kind 13, so the same fill serves an
            // LTR and a ZEPH bank.
            image.Item(13, k.bank, [](datCh& b) { b.LtrHomeRpt = b.ZephHomeRpt = 1; });
            EXPECT_EQ(RunCheck(CL_Check_Ltr_Repeater), (Marks{false, false}));
            image.Item(13, k.bank, [](datCh& b) { b.LtrHomeRpt = b.ZephHomeRpt = 0; });
            // A home of 0 counts as none; only model 0 reports it, as an error.
            EXPECT_EQ(RunCheck(CL_Check_Ltr_Repeater), (Marks{model == 0, false}));
        }
}

}  // namespace
