/*
 * Tests the bank, list and multisite table functions against the image that a CurrentImage fixture
 * makes current; the free functions act on that image, so each test checks results both through
 * the functions and through raw bytes read with Get16 or GetByte. Bank channel counts are running
 * sums that map channels to banks. Per-bank flag bits and per-group item counts decide the bank
 * lists, groups and list positions. Site records shift when sites are inserted or deleted. With an
 * empty ModelContext every call reads zero and writes nothing.
 */
#include "model/TableAccess.h"

#include "model/ImageBytes.h"
#include "model/datCh.h"
#include "tests/model/ModelTestImage.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <vector>

using modeltest::CurrentImage;
using modeltest::Get16;
using modeltest::Put16;

namespace {

// Writes a count for every bank, zero past the vector's end, so counts left by an earlier step
// never leak into the running sums.
void SetBankCounts(const std::vector<int>& counts)
{
    for (int b = 0; b < WorkTables::Banks; ++b) SetBankChannelCount(b, b < int(counts.size()) ? counts[b] : 0);
}

void SetGroupCounts(int kind, const std::vector<int>& counts)
{
    // Same reset for the 128 group counts of one list kind.
    for (int g = 0; g < 128; ++g) SetGroupItemCount(g, g < int(counts.size()) ? counts[g] : 0, kind);
}

} // namespace

// With counts {3, 0, 5}, bank 0 holds channels 0-2, bank 1 none and bank 2 channels 3-7, 8 in all;
// a channel past the total or negative maps to 128, and an empty bank's last channel is its first
// minus one.
TEST(TableAccess, BankRangesFollowTheRunningSums)
{
    CurrentImage current;
    SetBankCounts({3, 0, 5});
    // Counts are 16-bit, two bytes per bank, so bank 2's count sits at offset 4.
    EXPECT_EQ(Get16(current.image, WorkTables::BankCounts + 4), 5);
    EXPECT_EQ(datCh::BankOfChannel(3), 2);
    EXPECT_EQ(datCh::BankOfChannel(2), 0);
    EXPECT_EQ(datCh::BankOfChannel(8), 128);
    EXPECT_EQ(datCh::BankOfChannel(-1), 128);
    EXPECT_EQ(BankFirstChannel(2), 3);
    EXPECT_EQ(BankFirstChannel(200), 8) << "past the last bank: every count";
    EXPECT_EQ(BankLastChannel(1), 2);
    EXPECT_EQ(BankLastChannel(0), 2);
    EXPECT_EQ(BankLastChannel(127), 7);
    // The number here is one-based: 4 is channel 3 in bank 2, 3 is channel 2 in bank 0, and 9 is
    // past the 8 channels and reads 0 rather than 128.
    EXPECT_EQ(BankOfChannelNumber(4), 2);
    EXPECT_EQ(BankOfChannelNumber(3), 0);
    EXPECT_EQ(BankOfChannelNumber(9), 0);
    EXPECT_EQ(UsedChannelCount(), 8);
    EXPECT_EQ(UsedChannelCountInImage(current.image), 8);
    EXPECT_EQ(BankFirstChannelInImage(current.image, 3), 8);

    SetBankChannelCount(127, 4);
    EXPECT_EQ(Get16(current.image, 176044), 4) << "bank 127's count";
    // Bank 127 now starts at 8 and holds 4, so its last channel is 8 + 4 - 1 = 11.
    EXPECT_EQ(BankLastChannel(127), 11);
    EXPECT_EQ(datCh::BankOfChannel(10), 127);
    // Only the low 16 bits are stored, and the stored value is what comes back.
    EXPECT_EQ(SetBankChannelCount(5, 0x12345), 0x2345);

    // The bank of a channel follows a count changed after it was asked, and
    // another image with other counts answers for its own.
    SetBankCounts({3, 0, 5});
    EXPECT_EQ(datCh::BankOfChannel(3), 2);
    SetBankChannelCount(1, 1);
    // Bank 1 now holds one channel, so channel 3 moves from bank 2 into it.
    EXPECT_EQ(datCh::BankOfChannel(3), 1);
    // A copy of the image with bank 0 set to 9 puts channel 3 in bank 0, while the current image
    // (total 3 + 1 + 5 = 9) has no channel 9.
    cmcEeprom other(current.image);
    ImageBytes(&other).SetU16(WorkTables::BankCounts, 9);
    EXPECT_EQ(BankOfChannelInImage(other, 3), 0);
    EXPECT_EQ(BankOfChannelInImage(current.image, 3), 1);
    EXPECT_EQ(BankOfChannelInImage(current.image, 9), 128);
}

TEST(TableAccess, BankIndexesOutsideTheBanksReadZeroAndWriteNothing)
{
    CurrentImage current;
    // A copy taken before the bad calls, so Equals can show that none of them touched a byte.
    const cmcEeprom before = current.image;
    EXPECT_EQ(SetBankChannelCount(128, 9), 0);
    EXPECT_EQ(SetBankChannelCount(-1, 9), 0);
    EXPECT_FALSE(SetLtrBank(200, 1));
    EXPECT_FALSE(SetMultisiteBank(-8, 1));
    EXPECT_TRUE(current.image.Equals(before));
    EXPECT_EQ(BankChannelCount(128), 0);
    EXPECT_FALSE(IsLtrBank(128));
    EXPECT_EQ(BankActiveChannelCount(128), 0);
    EXPECT_EQ(BankLastUsedPosition(-1), 0);
}

// Each flag array keeps one bit per bank, 16 bytes for 128 banks, with bank b at byte b / 8 and
// mask 0x80 >> (b % 8): bank 9 gives byte 1, mask 0x40, and bank 127 byte 15, mask 0x01.
TEST(TableAccess, BankTypeBitsLiveInTheirArrays)
{
    CurrentImage current;
    struct Case {
        bool (*set)(int, int);
        bool (*get)(int);
        int base;
    } cases[] = {
        {SetSmarTrunkBank, IsSmarTrunkBank, 175654}, {SetLtrBank, IsLtrBank, 176046},
        {SetVoteZoneBank, IsVoteZoneBank, 176072},   {SetZephBank, IsZephBank, 176088},
        {SetMultisiteBank, IsMultisiteBank, 303572},
    };
    for (const auto& c : cases) {
        // Any non-zero value sets the bit and zero clears it; the setter returns whether the bit
        // is now set.
        EXPECT_TRUE(c.set(9, 5)) << c.base;
        EXPECT_EQ(current.image.GetByte(c.base + 1), 0x40) << c.base;
        EXPECT_TRUE(c.get(9));
        EXPECT_FALSE(c.get(8));
        EXPECT_TRUE(c.set(127, 1));
        EXPECT_EQ(current.image.GetByte(c.base + 15), 0x01);
        EXPECT_FALSE(c.set(9, 0));
        EXPECT_EQ(current.image.GetByte(c.base + 1), 0x00);
    }
}

TEST(TableAccess, BankListsAndBankGroups)
{
    CurrentImage current;
    // Banks 1 (vote zone), 4 (SmarTrunk), 6 and 127 hold channels; 2 is an empty vote zone.
    std::vector<int> counts(128, 0);
    counts[1] = 2;
    counts[4] = 1;
    counts[6] = 3;
    counts[127] = 1;
    SetBankCounts(counts);
    SetVoteZoneBank(1, 1);
    SetVoteZoneBank(2, 1);
    SetSmarTrunkBank(4, 1);

    // Non-empty banks in order are 1, 4, 6 and 127, so index 3 is 127 and any index past them or
    // negative gives 128.
    EXPECT_EQ(NonEmptyBankCount(), 4);
    EXPECT_EQ(NthNonEmptyBank(3), 127);
    EXPECT_EQ(NthNonEmptyBank(4), 128);
    EXPECT_EQ(NthNonEmptyBank(-1), 128);
    // The used list stops before bank 127, leaving 1, 4 and 6.
    EXPECT_EQ(UsedBankCount(), 3) << "bank 127 never counts";
    EXPECT_EQ(NthUsedBank(2), 6);
    EXPECT_EQ(NthUsedBank(3), 128);
    // The non-vote banks are 4, 6 and 127; the empty vote-zone bank 2 is in no list.
    EXPECT_EQ(NonVoteBankCount(), 3);
    EXPECT_EQ(NthNonVoteBank(0), 4);

    // Group 1 holds the non-empty vote-zone and SmarTrunk banks 1 and 4; group 0 holds 6 and 127.
    EXPECT_EQ(CountBanksOfGroup(1), 2);
    EXPECT_EQ(NthBankOfGroup(0, 1), 1);
    EXPECT_EQ(NthBankOfGroup(1, 7), 4) << "any non-zero group is group 1";
    EXPECT_EQ(NthBankOfGroup(2, 1), 128) << "no third bank in group 1";
    EXPECT_EQ(CountBanksOfGroup(0), 2);
    EXPECT_EQ(NthBankOfGroup(1, 0), 127);

    SetBankCounts({});
    // With every bank empty, each group still reports a count of one, yet asking for its first
    // bank gives 128.
    EXPECT_EQ(CountBanksOfGroup(0), 1) << "an empty group still counts one";
    EXPECT_EQ(CountBanksOfGroup(1), 1);
    EXPECT_EQ(NthBankOfGroup(0, 0), 128);
}

TEST(TableAccess, ActiveChannelsAndLastUsedPositionFollowTheBankType)
{
    CurrentImage current;
    SetBankCounts({4, 3});
    SetLtrBank(1, 1);
    // Each channel is edited by unpacking it, setting a field and committing it back to the image.
    datCh ch(&current.image);
    // Bank 0: channels 0-3, in use: 1 (frequency) and 2 (group id only).
    ch.Unpack(1, 1).RxFreq = 146000000;
    ch.Commit();
    ch.Unpack(1, 2).GrpRxId = 5;
    ch.Commit();
    // Bank 1 (LTR): channels 4-6; 4 has a frequency, 5 a group id.
    ch.Unpack(1, 4).RxFreq = 146000000;
    ch.Commit();
    ch.Unpack(1, 5).GrpRxId = 9;
    ch.Commit();

    // Each bank reports one active channel though two of its channels hold data.
    EXPECT_EQ(BankActiveChannelCount(0), 1);
    EXPECT_EQ(BankActiveChannelCount(1), 1);
    EXPECT_EQ(ActiveChannelCount(), 2);
    // Bank 0 reads 3, one past channel 2's position, and bank 1 reads 2, one past channel 5's, so
    // a channel with only a group id counts as used here; an empty bank reads 0.
    EXPECT_EQ(BankLastUsedPosition(0), 3);
    EXPECT_EQ(BankLastUsedPosition(1), 2);
    EXPECT_EQ(BankLastUsedPosition(2), 0);

    // A damaged count runs past the last channel slot: the slots past it never count.
    SetBankCounts({0, 0, 0xFFFF});
    // Bank 2 starts at channel 0; the last used slot is channel 5, giving 6, and only the
    // frequency channels 1 and 4 count as active.
    EXPECT_EQ(BankLastUsedPosition(2), 6);
    EXPECT_EQ(BankActiveChannelCount(2), 2);
}

TEST(TableAccess, GroupedListsFollowTheirCounts)
{
    CurrentImage current;
    // Kind 22 keeps one count byte per group: group 0 holds items 0-1, group 1 none and group 2
    // items 2-4.
    SetGroupCounts(22, {2, 0, 3});
    EXPECT_EQ(current.image.GetByte(WorkTables::LtrGroupCounts + 2), 3);
    struct Case { int item, group, position; } cases[] = {
        {0, 0, 0}, {1, 0, 1}, {2, 2, 0}, {4, 2, 2}, {5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GroupOfItem(c.item, 22), c.group) << c.item;
        EXPECT_EQ(ItemPositionInGroup(c.item, 22), c.position) << c.item;
    }
    EXPECT_EQ(GroupFirstItem(2, 22), 2);
    EXPECT_EQ(GroupLastItem(1, 22), 1);
    EXPECT_EQ(GroupLastItem(2, 22), 4);
    EXPECT_EQ(ListItemTotal(22), 5);
    // Kind 27 has no counts set here, and kind 18 is not a grouped list, so both total zero.
    EXPECT_EQ(ListItemTotal(27), 0);
    EXPECT_EQ(ListItemTotal(18), 0);
    EXPECT_EQ(CountGroupItems(2, 99, 22), 3);
    // Items per group depend on the kind: 20 for kind 22, 30 for kinds 27 and 31, and 0 for a kind
    // outside the grouped lists.
    EXPECT_EQ(ItemsPerGroup(22), 20);
    EXPECT_EQ(ItemsPerGroup(27), 30);
    EXPECT_EQ(ItemsPerGroup(31), 30);
    EXPECT_EQ(ItemsPerGroup(13), 0);

    // Kind 31 has 48 groups: the site count right after them is no group count.
    for (int g = 0; g < 48; ++g) SetGroupItemCount(g, 1, 31);
    current.image.SetByte(WorkTables::MultisiteSiteCount, 40);
    // The total sums only groups 0-47, so the site count of 40 stored after them is left out.
    EXPECT_EQ(ListItemTotal(31), 48);
    EXPECT_EQ(GroupFirstItem(60, 31), 48) << "the sum stops at the first invalid group";
    // Group 48 of kind 31 is refused, so the write cannot land on the site count byte.
    EXPECT_EQ(SetGroupItemCount(48, 9, 31), 0);
    EXPECT_EQ(current.image.GetByte(WorkTables::MultisiteSiteCount), 40);

    const cmcEeprom before = current.image;
    // Neither a kind outside the grouped lists nor group 128 writes anything.
    EXPECT_EQ(SetGroupItemCount(3, 7, 13), 0) << "not a grouped list";
    EXPECT_EQ(SetGroupItemCount(128, 7, 27), 0);
    EXPECT_TRUE(current.image.Equals(before));
    struct Valid { int g, kind; bool valid; } valid[] = {
        {47, 31, true}, {48, 31, false}, {127, 22, true}, {128, 27, false}, {-1, 22, false}, {100, 5, true},
    };
    for (const auto& v : valid) EXPECT_EQ(IsValidGroup(v.g, v.kind), v.valid) << v.g << "/" << v.kind;
    // Reads the count from a given image rather than through the current one.
    EXPECT_EQ(ReadGroupItemCount(current.image, 2, 22), 3);
}

TEST(TableAccess, ListCountersStayWithinTheirLists)
{
    CurrentImage current;
    // Bundles the read, set, write-to-image, increment and decrement calls of one 16-bit counter
    // with its address and its limit.
    struct Counter {
        const char* name;
        int at;
        int max;
        std::function<int()> read;
        std::function<void(int)> set;
        std::function<void(cmcEeprom&, int)> write;
        std::function<void()> inc, dec;
    };
    auto ind = [](int kind, int at) {
        return Counter{"ind", at, 500, [=] { return IndListCount(kind); }, [=](int n) { SetIndListCount(n, kind); },
                       [=](cmcEeprom& i, int n) { WriteIndListCount(i, n, kind); }, [=] { IncIndListCount(kind); },
                       [=] { DecIndListCount(kind); }};
    };
    auto tg = [](int kind, int at) {
        return Counter{"tg", at, 500, [=] { return TgListCount(kind); }, [=](int n) { SetTgListCount(n, kind); },
                       [=](cmcEeprom& i, int n) { WriteTgListCount(i, n, kind); }, [=] { IncTgListCount(kind); },
                       [=] { DecTgListCount(kind); }};
    };
    // C-tone and NAC counters stop at 80, individual-ID and talk-group counters at 500; each ID or
    // talk-group kind keeps its own counter address.
    std::vector<Counter> counters = {
        {"tone", 328542, 80, CToneListCount, SetCToneListCount, WriteCToneListCount, IncCToneListCount, DecCToneListCount},
        {"nac", 328544, 80, NacChListCount, SetNacChListCount, WriteNacChListCount, IncNacChListCount, DecNacChListCount},
        ind(18, 328534), ind(28, 328538), ind(32, 328546), tg(19, 328536), tg(29, 328540), tg(33, 328548),
    };
    for (auto& c : counters) {
        c.set(7);
        EXPECT_EQ(Get16(current.image, c.at), 7) << c.name << c.at;
        c.inc();
        EXPECT_EQ(c.read(), 8) << c.name << c.at;
        c.set(0);
        c.dec();
        // Decrement stops at 0, increment stops at the limit, and a written value is clamped into
        // 0 to the limit.
        EXPECT_EQ(c.read(), 0) << c.name << c.at << ": no wrap below 0";
        c.set(c.max);
        c.inc();
        EXPECT_EQ(c.read(), c.max) << c.name << c.at << ": no growth past the list";
        c.write(current.image, c.max + 100);
        EXPECT_EQ(c.read(), c.max) << c.name << c.at;
        c.write(current.image, -3);
        EXPECT_EQ(c.read(), 0) << c.name << c.at;
        // Leaves 3 in every counter so the image reads below check the written value.
        c.write(current.image, 3);
    }
    EXPECT_EQ(ReadCToneListCount(current.image), 3);
    EXPECT_EQ(ReadNacChListCount(current.image), 3);

    const cmcEeprom before = current.image;
    // A counter call with a kind of the other family, or an unknown kind, reads 0 and leaves the
    // image unchanged.
    EXPECT_EQ(IndListCount(19), 0) << "a talk-group kind has no individual-ID counter";
    SetIndListCount(9, 19);
    IncTgListCount(18);
    WriteTgListCount(current.image, 9, 7);
    EXPECT_TRUE(current.image.Equals(before));
}

namespace {

// Each site owns 300 record bytes, split into 10-byte records.
int SiteRecordByte(int site, int record) { return WorkTables::MultisiteRepeaters + 300 * site + 10 * record; }

// Marks site s: every record byte and the item count carry s + 1.
void MarkSite(cmcEeprom& image, int s)
{
    // Fills all 300 bytes of the site, then its group count byte, with the same mark.
    for (int k = 0; k < 300; ++k) image.SetByte(SiteRecordByte(s, 0) + k, s + 1);
    image.SetByte(WorkTables::MultisiteGroupCounts + s, s + 1);
}

int SiteMark(const cmcEeprom& image, int s)
{
    // Returns the site's mark when all 300 bytes match its count byte, or -1 when any byte
    // differs.
    const int mark = image.GetByte(WorkTables::MultisiteGroupCounts + s);
    for (int k = 0; k < 300; ++k)
        if (image.GetByte(SiteRecordByte(s, 0) + k) != mark) return -1;
    return mark;
}

} // namespace

TEST(TableAccess, SiteCountStopsAtZeroAnd48)
{
    CurrentImage current;
    // Increment and decrement return 1 when the count changed and 0 when it was already at 0 or at
    // 48.
    EXPECT_EQ(DecMultisiteSiteCount(), 0);
    EXPECT_EQ(MultisiteSiteCount(), 0);
    current.image.SetByte(WorkTables::MultisiteSiteCount, 47);
    EXPECT_EQ(IncMultisiteSiteCount(), 1);
    EXPECT_EQ(IncMultisiteSiteCount(), 0);
    EXPECT_EQ(MultisiteSiteCount(), 48);
    EXPECT_EQ(DecMultisiteSiteCount(), 1);
    EXPECT_EQ(MultisiteSiteCount(), 47);
}

TEST(TableAccess, InsertingASiteOpensAClearedSite)
{
    struct Case { int sites, at; } cases[] = {{3, 1}, {47, 10}, {47, 46}, {5, 5}, {0, 0}};
    for (const auto& c : cases) {
        CurrentImage current;
        for (int s = 0; s < 48; ++s) MarkSite(current.image, s);
        current.image.SetByte(WorkTables::MultisiteSiteCount, c.sites);
        // Sites before the insert point keep their marks, the new site is all zeros, and each
        // later site moves up one slot, so slot s then holds the mark s of former site s - 1.
        InsertMultisiteSite(c.at);
        for (int s = 0; s < c.at; ++s) EXPECT_EQ(SiteMark(current.image, s), s + 1) << c.sites << "/" << c.at;
        EXPECT_EQ(SiteMark(current.image, c.at), 0) << c.sites << "/" << c.at << ": the new site is empty";
        for (int s = c.at + 1; s <= c.sites; ++s) EXPECT_EQ(SiteMark(current.image, s), s) << c.sites << "/" << c.at;
        EXPECT_EQ(MultisiteSiteCount(), c.sites) << "the caller changes the site count";
        // The byte at this address stays 0 after every case, including an insert into 47 sites
        // near the end.
        EXPECT_EQ(current.image.GetByte(162646), 0) << "nothing spills into the site records";
    }
}

TEST(TableAccess, InsertingASiteIntoAFullListChangesNothing)
{
    CurrentImage current;
    for (int s = 0; s < 48; ++s) MarkSite(current.image, s);
    current.image.SetByte(WorkTables::MultisiteSiteCount, 48);
    const cmcEeprom before = current.image;
    // A full list, a negative position and an out-of-range count of 200 all leave the image
    // unchanged.
    InsertMultisiteSite(3);
    InsertMultisiteSite(-1);
    current.image.SetByte(WorkTables::MultisiteSiteCount, 200);
    InsertMultisiteSite(3);
    // Puts back the count of 48 so Equals compares the site data alone.
    current.image.SetByte(WorkTables::MultisiteSiteCount, 48);
    EXPECT_TRUE(current.image.Equals(before));
}

TEST(TableAccess, DeletingASiteMovesTheLaterSitesDown)
{
    struct Case { int sites, at; } cases[] = {{5, 1}, {48, 46}, {48, 47}, {200, 40}};
    for (const auto& c : cases) {
        CurrentImage current;
        for (int s = 0; s < 48; ++s) MarkSite(current.image, s);
        current.image.SetByte(WorkTables::MultisiteSiteCount, c.sites);
        // Deletion returns the count as stored, even 200, and leaves it for the caller to change.
        EXPECT_EQ(DeleteMultisiteSite(c.at), c.sites);
        // A count above 48 is treated as 48 sites.
        const int used = std::min(c.sites, 48);
        for (int s = 0; s < c.at; ++s) EXPECT_EQ(SiteMark(current.image, s), s + 1);
        for (int s = c.at; s < used - 1; ++s) EXPECT_EQ(SiteMark(current.image, s), s + 2) << c.sites << "/" << c.at;
        // When fewer than 48 sites are used, the last slot takes the next site's marks (5 sites:
        // slot 4 gets mark 6); at 48 it is cleared.
        EXPECT_EQ(SiteMark(current.image, used - 1), used == 48 ? 0 : used + 1) << c.sites << "/" << c.at;
        EXPECT_EQ(current.image.GetByte(162646), 0);
    }
}

// A bank's home repeater is the one its bank record keeps, for the LTR and
// the ZEPH group alike; other lists and banks past the last have none.
TEST(TableAccess, ABanksHomeRepeaterIsTheOneItsRecordKeeps)
{
    CurrentImage current;
    datCh bank(&current.image);
    for (int b : {9, 127}) {
        // Bank records are unpacked as kind 13; the second ZEPH repeater field is never returned
        // for these kinds.
        bank.Unpack(13, b);
        bank.LtrHomeRpt = 3;
        bank.ZephHomeRpt = 5;
        bank.ZephHomeRpt2 = 7;
        bank.Commit();
        // Kind 22 reads the LTR repeater, 27 the ZEPH one, 31 none, and the neighbouring bank
        // keeps 0.
        EXPECT_EQ(BankHomeRepeater(b, 22), 3) << b;
        EXPECT_EQ(BankHomeRepeater(b, 27), 5) << b;
        EXPECT_EQ(BankHomeRepeater(b, 31), 0) << b;
        EXPECT_EQ(BankHomeRepeater(b - 1, 22), 0) << b;
    }
    EXPECT_EQ(BankHomeRepeater(128, 22), 0);
    EXPECT_EQ(BankHomeRepeater(-1, 27), 0);
}

// The working image keeps a divert target for every bank but the last on
// either model type; the memory of the current model keeps one only on an
// LMR radio (no model type given reads as LMR).
TEST(TableAccess, DivertTargetsAreKeptByEveryBankButTheLastAndOnlyOnAnLmrRadio)
{
    CurrentImage current;
    struct Case {
        int kind;  // the channel record kind; 0: no model type given
        int bank;
        bool anyModel;
        bool currentModel;
    };
    // Bank 127 keeps no target on either model type; a PMR record kind keeps targets only for the
    // working image.
    for (const Case& c : {Case{kKindLmrChannel, 0, true, true}, Case{kKindLmrChannel, 126, true, true},
                          Case{kKindLmrChannel, 127, false, false}, Case{0, 5, true, true},
                          Case{kKindPmrChannel, 0, true, false}, Case{kKindPmrChannel, 127, false, false}}) {
        current.Context().MchRecordKind = c.kind ? std::function<int()>([&c] { return c.kind; }) : nullptr;
        EXPECT_EQ(BankKeepsDivertTargetOnAnyModel(c.bank), c.anyModel) << c.kind << " bank " << c.bank;
        EXPECT_EQ(BankKeepsDivertTargetOnCurrentModel(c.bank), c.currentModel) << c.kind << " bank " << c.bank;
    }
}

TEST(TableAccess, WithoutACurrentImageEverythingReadsZero)
{
    // An empty context leaves the functions with no image to read or write.
    ScopedModelContext none{ModelContext{}};
    EXPECT_EQ(BankChannelCount(0), 0);
    EXPECT_EQ(SetBankChannelCount(0, 4), 0);
    EXPECT_FALSE(SetLtrBank(0, 1));
    EXPECT_EQ(UsedChannelCount(), 0);
    EXPECT_EQ(ActiveChannelCount(), 0);
    // The none value 128 still comes back for a list position, and the calls that return nothing
    // must simply do nothing.
    EXPECT_EQ(NthNonEmptyBank(0), 128);
    EXPECT_EQ(SetGroupItemCount(0, 3, 22), 0);
    EXPECT_EQ(CToneListCount(), 0);
    IncCToneListCount();
    EXPECT_EQ(IncMultisiteSiteCount(), 0);
    InsertMultisiteSite(0);
    EXPECT_EQ(CurrentListRow(), 0);
}

TEST(TableAccess, CurrentListRowAsksTheOpenSheet)
{
    CurrentImage current;
    current.listRow = 17;
    // The row comes from the fixture's listRow, not from the image.
    EXPECT_EQ(CurrentListRow(), 17);
}
