/*
 * Reads and writes the bank, group, counter and multisite fields of a working image through
 * ImageBytes. The image-free functions fetch the current image from the model context on every
 * call, so they follow any change of image at once. A channel's position is a running sum of the
 * 16-bit bank counts, and a list item's position is a running sum of the 8-bit group counts.
 * Inserting or deleting a multisite site moves the site blocks and their item counts but leaves
 * the site count alone; callers change it through IncMultisiteSiteCount and DecMultisiteSiteCount.
 */
#include "model/TableAccess.h"

#include "core/cmcEeprom.h"
#include "model/EepromMap.h"
#include "model/ImageBytes.h"
#include "model/ModelContext.h"
#include "model/Unpacking.h"
#include "model/datCh.h"

#include <algorithm>
#include <cstring>

namespace {

cmcEeprom* Current() { return CurrentModelContext().CurrentImage; }

// With Banks at 128, the valid banks are 0 to 127.
bool ValidBank(int b) { return b >= 0 && b < WorkTables::Banks; }

// Bank type bit arrays: bank b at bit 7 - b mod 8 of byte b / 8.
bool BankBit(int base, int b)
{
    const cmcEeprom* image = Current();
    if (!image || !ValidBank(b)) return false;
    // For example, bank 10 reads byte base + 1 at bit 5.
    return ImageBytes(*image).Bit(base + b / 8, 7 - b % 8);
}

bool SetBankBit(int base, int b, int on)
{
    cmcEeprom* image = Current();
    if (!image || !ValidBank(b)) return false;
    ImageBytes(image).SetBit(base + b / 8, 7 - b % 8, on != 0);
    // Returns the bit as read back from the image, and false when there is no image or the bank is
    // invalid.
    return BankBit(base, b);
}

// Bank groups: 1 holds the non-empty vote-zone and SmarTrunk banks, 0 the
// other non-empty banks.
bool InBankGroup(int b, int g)
{
    // An empty bank belongs to neither group.
    if (BankChannelCount(b) == 0) return false;
    const bool one = IsVoteZoneBank(b) || IsSmarTrunkBank(b);
    return g != 0 ? one : !one;
}

template <typename Pred>
int CountBanks(int limit, Pred pred)
{
    int n = 0;
    for (int b = 0; b < limit; ++b)
        if (pred(b)) ++n;
    return n;
}

template <typename Pred>
int NthBank(int n, int limit, Pred pred)
{
    // n is 0-based, and the result is Banks when n is negative or fewer than n + 1 banks match.
    if (n < 0) return WorkTables::Banks;
    for (int b = 0; b < limit; ++b)
        if (pred(b) && n-- == 0) return b;
    return WorkTables::Banks;
}

bool NonEmpty(int b) { return BankChannelCount(b) != 0; }

// Grouped lists.
int GroupCountTable(int kind)
{
    // Gives the offset of the table of per-group count bytes. The -1 for other kinds makes readers
    // return 0 and writers skip.
    switch (kind) {
    case kKindLtrRepeater: return WorkTables::LtrGroupCounts;
    case kKindZephRepeater: return WorkTables::ZephGroupCounts;
    case kKindSiteRepeater: return WorkTables::MultisiteGroupCounts;
    default: return -1;
    }
}

// Groups are the 48 sites for multisite repeaters and the 128 banks for the other kinds.
int GroupLimit(int kind) { return kind == kKindSiteRepeater ? WorkTables::Sites : WorkTables::Banks; }

// Counters.
constexpr int kToneListMax = 80;
constexpr int kNacListMax = 80;
constexpr int kIdListMax = 500;

// A negative offset comes from an unmapped kind and reads as 0.
int ReadCounter(const cmcEeprom* image, int at) { return at < 0 || !image ? 0 : ImageBytes(*image).U16(at); }

void WriteCounter(cmcEeprom* image, int at, int n, int max)
{
    if (at < 0 || !image) return;
    // Stores the value clamped: 600 with a max of 500 stores 500, and -3 stores 0.
    ImageBytes(image).SetU16(at, uint32_t(std::clamp(n, 0, max)));
}

void StepCounter(int at, int step, int max)
{
    cmcEeprom* image = Current();
    const int n = ReadCounter(image, at);
    // Stops at the bounds instead of wrapping. A stored 600 with a max of 500 does not go up;
    // stepping down writes 599, which the clamp turns into 500.
    if ((step < 0 && n <= 0) || (step > 0 && n >= max)) return;
    WriteCounter(image, at, n + step, max);
}

int IndCounterAt(int kind)
{
    switch (kind) {
    // Only these three kinds have a counter; any other kind gives -1, so its reads are 0 and its
    // writes are dropped.
    case 18: return EepromMap::CountIndKind18;
    case 28: return EepromMap::CountIndKind28;
    case 32: return EepromMap::CountIndKind32;
    default: return -1;
    }
}

int TgCounterAt(int kind)
{
    switch (kind) {
    case 19: return EepromMap::CountTgKind19;
    case 29: return EepromMap::CountTgKind29;
    case 33: return EepromMap::CountTgKind33;
    default: return -1;
    }
}

// Multisite sites: the item count and the block of 30 records of a site.
constexpr int kSiteBlockSize = WorkTables::SiteRecords * WorkTables::RepeaterRecordSize;
// A block is 30 records of 10 bytes, so 300 bytes; site 2 starts at MultisiteRepeaters + 600.
int SiteBlock(int s) { return WorkTables::MultisiteRepeaters + s * kSiteBlockSize; }

void CopySite(ImageBytes& img, int from, int to)
{
    // Moves both the site's repeater records and its item count byte, so the two stay paired.
    for (int k = 0; k < kSiteBlockSize; ++k) img.SetU8(SiteBlock(to) + k, img.U8(SiteBlock(from) + k));
    img.SetU8(WorkTables::MultisiteGroupCounts + to, img.U8(WorkTables::MultisiteGroupCounts + from));
}

void ClearSite(ImageBytes& img, int s)
{
    img.Zero(SiteBlock(s), kSiteBlockSize);
    img.SetU8(WorkTables::MultisiteGroupCounts + s, 0);
}

} // namespace

// Banks and channels.

int ReadBankChannelCount(const cmcEeprom& image, int b)
{
    // Count b is two bytes at BankCounts + 2b, so bank 3 is at +6. An invalid bank reads 0.
    return ValidBank(b) ? ImageBytes(image).U16(WorkTables::BankCounts + 2 * b) : 0;
}

int BankChannelCount(int b)
{
    const cmcEeprom* image = Current();
    return image ? ReadBankChannelCount(*image, b) : 0;
}

int SetBankChannelCount(int b, int n)
{
    cmcEeprom* image = Current();
    if (!image || !ValidBank(b)) return 0;
    // Only the low 16 bits are stored: 70000 stores 4464. The return is the value read back.
    ImageBytes(image).SetU16(WorkTables::BankCounts + 2 * b, uint32_t(n) & 0xFFFF);
    return BankChannelCount(b);
}

int BankFirstChannelInImage(const cmcEeprom& image, int b)
{
    int sum = 0;
    // Sums the counts of the banks before b, capped at 128 banks. With counts 5, 0, 3, bank 2
    // starts at channel 5, and b <= 0 gives 0.
    for (int k = 0; k < std::min(b, WorkTables::Banks); ++k) sum += ReadBankChannelCount(image, k);
    return sum;
}

int BankFirstChannel(int b)
{
    const cmcEeprom* image = Current();
    return image ? BankFirstChannelInImage(*image, b) : 0;
}

// Floored at 0. For an empty bank the result lies below its first channel: with counts 5, 0, bank
// 1 gives first 5 and last 4.
int BankLastChannel(int b) { return std::max(BankFirstChannel(b + 1) - 1, 0); }

// The first channel past bank 127 is the total of all the counts.
int UsedChannelCountInImage(const cmcEeprom& image) { return BankFirstChannelInImage(image, WorkTables::Banks); }

int UsedChannelCount() { return BankFirstChannel(WorkTables::Banks); }

int BankOfChannelInImage(const cmcEeprom& image, int index)
{
    // A negative index maps to bank 0.
    if (index < 0) return 0;
    constexpr int kCountBytes = 2 * WorkTables::Banks;
    // When the count table does not fit in the image, the slow walk is used and the cache is left
    // alone.
    if (!ImageBytes(image).Fits(WorkTables::BankCounts, kCountBytes)) {
        int sum = 0;
        for (int b = 0; b < WorkTables::Banks; ++b) {
            sum += ReadBankChannelCount(image, b);
            if (index < sum) return b;
        }
        return WorkTables::Banks;
    }
    // Every channel's cell and every channel decode asks this, so the bank
    // starts are kept for the last counts seen and looked up by halving;
    // they are summed again only when the counts differ. (At first both
    // arrays are zero, which are the bank ends of all-zero counts.)
    thread_local uint8_t seen[kCountBytes];
    // The cache is thread_local, so each thread keeps and compares its own copy.
    thread_local int ends[WorkTables::Banks];  // channels up to the end of each bank
    const uint8_t* counts = image.Data() + WorkTables::BankCounts;
    // Any byte change in any count recomputes every end.
    if (std::memcmp(seen, counts, kCountBytes) != 0) {
        std::memcpy(seen, counts, kCountBytes);
        int sum = 0;
        // Decodes each count high byte first. With counts 5, 0, 3 the ends are 5, 5, 8.
        for (int b = 0; b < WorkTables::Banks; ++b) ends[b] = sum += (counts[2 * b] << 8) | counts[2 * b + 1];
    }
    // Takes the first bank whose end exceeds the index. With ends 5, 5, 8, index 5 gives bank 2,
    // skipping empty bank 1, and index 8 or more gives 128 when no later bank has channels.
    return int(std::upper_bound(ends, ends + WorkTables::Banks, index) - ends);
}

int BankOfChannelNumber(int n)
{
    const cmcEeprom* image = Current();
    // n is a 1-based channel number, so channel 1 is index 0.
    if (!image || n <= 0) return 0;
    const int b = BankOfChannelInImage(*image, n - 1);
    // A channel past all banks reports bank 0, the same as the first bank.
    return b < WorkTables::Banks ? b : 0;
}

bool IsSmarTrunkBank(int b) { return BankBit(WorkTables::SmarTrunkBanks, b); }
bool IsLtrBank(int b) { return BankBit(WorkTables::LtrBanks, b); }
bool IsVoteZoneBank(int b) { return BankBit(WorkTables::VoteZoneBanks, b); }
bool IsZephBank(int b) { return BankBit(WorkTables::ZephBanks, b); }
bool IsMultisiteBank(int b) { return BankBit(WorkTables::MultisiteBanks, b); }
bool SetSmarTrunkBank(int b, int on) { return SetBankBit(WorkTables::SmarTrunkBanks, b, on); }
bool SetLtrBank(int b, int on) { return SetBankBit(WorkTables::LtrBanks, b, on); }
bool SetVoteZoneBank(int b, int on) { return SetBankBit(WorkTables::VoteZoneBanks, b, on); }
bool SetZephBank(int b, int on) { return SetBankBit(WorkTables::ZephBanks, b, on); }
bool SetMultisiteBank(int b, int on) { return SetBankBit(WorkTables::MultisiteBanks, b, on); }

int BankHomeRepeater(int b, int kind)
{
    const cmcEeprom* image = Current();
    if (!image || !ValidBank(b)) return 0;
    using WorkTables::LtrBankRecords, WorkTables::ZephBankRecords;
    switch (kind) {
    // The home byte sits at the bank's record plus Home: LTR bank 2 reads 204978 + 16 + 7.
    case kKindLtrRepeater: return ImageBytes(*image).U8(LtrBankRecords.At(b) + LtrBankRecords.Home);
    case kKindZephRepeater: return ImageBytes(*image).U8(ZephBankRecords.At(b) + ZephBankRecords.Home);
    default: return 0;
    }
}

// Only bank 127 drops the target.
bool BankKeepsDivertTargetOnAnyModel(int b) { return b != WorkTables::Banks - 1; }

bool BankKeepsDivertTargetOnCurrentModel(int b)
{
    // On PMR channel records, no bank keeps the target.
    return ChannelRecordKind() != kKindPmrChannel && BankKeepsDivertTargetOnAnyModel(b);
}

// Channels past the last channel slot never count: they cannot be decoded.
int BankActiveChannelCount(int b)
{
    if (!ValidBank(b)) return 0;
    const int first = BankFirstChannel(b);
    const int end = std::min(first + BankChannelCount(b), WorkTables::Channels);
    const int kind = ChannelRecordKind();
    datCh ch(Current());
    int n = 0;
    for (int c = first; c < end; ++c)
        if (ch.Unpack(kind, c).State.Active) ++n;
    return n;
}

int ActiveChannelCount()
{
    int n = 0;
    for (int b = 0; b < WorkTables::Banks; ++b) n += BankActiveChannelCount(b);
    return n;
}

int BankLastUsedPosition(int b)
{
    if (!ValidBank(b)) return 0;
    const int first = BankFirstChannel(b);
    const int end = std::min(first + BankChannelCount(b), WorkTables::Channels);
    const int kind = ChannelRecordKind();
    datCh ch(Current());
    for (int c = end - 1; c >= first; --c)
        if (ch.Unpack(kind, c).State.InUse) return c - first + 1;
    return 0;
}

int NonEmptyBankCount() { return CountBanks(WorkTables::Banks, NonEmpty); }
int NthNonEmptyBank(int n) { return NthBank(n, WorkTables::Banks, NonEmpty); }
// The used-bank variants stop before bank 127.
int UsedBankCount() { return CountBanks(WorkTables::Banks - 1, NonEmpty); }
int NthUsedBank(int n) { return NthBank(n, WorkTables::Banks - 1, NonEmpty); }

static bool NonVote(int b) { return NonEmpty(b) && !IsVoteZoneBank(b); }
int NonVoteBankCount() { return CountBanks(WorkTables::Banks, NonVote); }
int NthNonVoteBank(int n) { return NthBank(n, WorkTables::Banks, NonVote); }

int CountBanksOfGroup(int g)
{
    const int n = CountBanks(WorkTables::Banks, [g](int b) { return InBankGroup(b, g); });
    // Never returns less than 1, so with no matching bank NthBankOfGroup(0, g) still gets asked
    // and returns Banks.
    return n == 0 ? 1 : n;
}

int NthBankOfGroup(int n, int g)
{
    return NthBank(n, WorkTables::Banks, [g](int b) { return InBankGroup(b, g); });
}

// Grouped lists.

bool IsValidGroup(int g, int kind) { return g >= 0 && g < GroupLimit(kind); }

int ReadGroupItemCount(const cmcEeprom& image, int g, int kind)
{
    const int table = GroupCountTable(kind);
    if (table < 0 || !IsValidGroup(g, kind)) return 0;
    return ImageBytes(image).U8(table + g);
}

int GroupItemCount(int g, int kind)
{
    const cmcEeprom* image = Current();
    return image ? ReadGroupItemCount(*image, g, kind) : 0;
}

int SetGroupItemCount(int g, int n, int kind)
{
    const int table = GroupCountTable(kind);
    cmcEeprom* image = Current();
    // Only the low byte is stored: 300 stores 44. The return is the value read back, and 0 for an
    // invalid group or kind.
    if (image && table >= 0 && IsValidGroup(g, kind)) ImageBytes(image).SetU8(table + g, n & 0xFF);
    return GroupItemCount(g, kind);
}

// The middle argument is ignored.
int CountGroupItems(int g, int /*any*/, int kind) { return GroupItemCount(g, kind); }

int GroupFirstItem(int g, int kind)
{
    int sum = 0;
    // The walk stops at the group limit, so g past it sums every group. With counts 3, 0, 4, group
    // 2 starts at item 3.
    for (int k = 0; k < g && IsValidGroup(k, kind); ++k) sum += GroupItemCount(k, kind);
    return sum;
}

int GroupLastItem(int g, int kind) { return std::max(GroupFirstItem(g + 1, kind) - 1, 0); }

int ListItemTotal(int kind)
{
    if (GroupCountTable(kind) < 0) return 0;
    return GroupFirstItem(GroupLimit(kind), kind);
}

int GroupOfItem(int i, int kind)
{
    int sum = 0;
    for (int g = 0; g < GroupLimit(kind); ++g) {
        sum += GroupItemCount(g, kind);
        // i is 0-based. An item past the total reports group 0, the same as the first group.
        if (sum > i) return g;
    }
    return 0;
}

int ItemPositionInGroup(int i, int kind)
{
    int sum = 0;
    for (int g = 0; g < GroupLimit(kind); ++g) {
        const int first = sum;
        sum += GroupItemCount(g, kind);
        // With counts 3, 4, item 5 is in group 1 at position 2.
        if (sum > i) return i - first;
    }
    return 0;
}

int ItemsPerGroup(int kind)
{
    switch (kind) {
    case kKindLtrRepeater: return CountLimits::LtrPerGroup;
    case kKindZephRepeater: return CountLimits::ZephPerGroup;
    case kKindSiteRepeater: return CountLimits::SiteRepeaters;
    default: return 0;
    }
}

// Counters.

int ReadCToneListCount(const cmcEeprom& image) { return ReadCounter(&image, EepromMap::CountToneList); }
int CToneListCount() { return ReadCounter(Current(), EepromMap::CountToneList); }
// The tone and NAC counters are clamped to 80.
void WriteCToneListCount(cmcEeprom& image, int n) { WriteCounter(&image, EepromMap::CountToneList, n, kToneListMax); }
void SetCToneListCount(int n) { WriteCounter(Current(), EepromMap::CountToneList, n, kToneListMax); }
void IncCToneListCount() { StepCounter(EepromMap::CountToneList, 1, kToneListMax); }
void DecCToneListCount() { StepCounter(EepromMap::CountToneList, -1, kToneListMax); }

int ReadNacChListCount(const cmcEeprom& image) { return ReadCounter(&image, EepromMap::CountNacList); }
int NacChListCount() { return ReadCounter(Current(), EepromMap::CountNacList); }
void WriteNacChListCount(cmcEeprom& image, int n) { WriteCounter(&image, EepromMap::CountNacList, n, kNacListMax); }
void SetNacChListCount(int n) { WriteCounter(Current(), EepromMap::CountNacList, n, kNacListMax); }
void IncNacChListCount() { StepCounter(EepromMap::CountNacList, 1, kNacListMax); }
void DecNacChListCount() { StepCounter(EepromMap::CountNacList, -1, kNacListMax); }

// kind must be 18, 28 or 32, otherwise the result is 0.
int IndListCount(int kind) { return ReadCounter(Current(), IndCounterAt(kind)); }
void WriteIndListCount(cmcEeprom& image, int n, int kind) { WriteCounter(&image, IndCounterAt(kind), n, kIdListMax); }
void SetIndListCount(int n, int kind) { WriteCounter(Current(), IndCounterAt(kind), n, kIdListMax); }
void IncIndListCount(int kind) { StepCounter(IndCounterAt(kind), 1, kIdListMax); }
void DecIndListCount(int kind) { StepCounter(IndCounterAt(kind), -1, kIdListMax); }

int TgListCount(int kind) { return ReadCounter(Current(), TgCounterAt(kind)); }
void WriteTgListCount(cmcEeprom& image, int n, int kind) { WriteCounter(&image, TgCounterAt(kind), n, kIdListMax); }
void SetTgListCount(int n, int kind) { WriteCounter(Current(), TgCounterAt(kind), n, kIdListMax); }
void IncTgListCount(int kind) { StepCounter(TgCounterAt(kind), 1, kIdListMax); }
void DecTgListCount(int kind) { StepCounter(TgCounterAt(kind), -1, kIdListMax); }

// Multisite sites.

int MultisiteSiteCount()
{
    const cmcEeprom* image = Current();
    return image ? ImageBytes(*image).U8(WorkTables::MultisiteSiteCount) : 0;
}

int IncMultisiteSiteCount()
{
    const int n = MultisiteSiteCount();
    // Returns 1 when the count changed, and 0 when there is no image or 48 sites are already in
    // use.
    if (!Current() || n >= WorkTables::Sites) return 0;
    ImageBytes(Current()).SetU8(WorkTables::MultisiteSiteCount, n + 1);
    return 1;
}

int DecMultisiteSiteCount()
{
    const int n = MultisiteSiteCount();
    if (!Current() || n <= 0) return 0;
    ImageBytes(Current()).SetU8(WorkTables::MultisiteSiteCount, n - 1);
    return 1;
}

int DeleteMultisiteSite(int s)
{
    const int count = MultisiteSiteCount();
    cmcEeprom* image = Current();
    if (!image || s < 0 || s >= WorkTables::Sites) return count;
    ImageBytes img(image);
    // Moves each following site down by one, and clears the last slot when the walk reaches it.
    // With count 3 and s = 1, site 2 moves into 1 and site 3 into 2. When s >= count nothing
    // moves. The returned count is the one before the delete.
    for (int i = s; i < std::min(count, WorkTables::Sites); ++i) {
        if (i + 1 < WorkTables::Sites)
            CopySite(img, i + 1, i);
        else
            ClearSite(img, i);
    }
    return count;
}

void InsertMultisiteSite(int s)
{
    const int count = MultisiteSiteCount();
    cmcEeprom* image = Current();
    if (!image || count >= WorkTables::Sites || s < 0 || s >= WorkTables::Sites) return;
    ImageBytes img(image);
    // Starts at min(count, 46) so that i + 1 stays a valid slot. With count 3 and s = 1 it copies
    // 3→4, 2→3 and 1→2, then clears site 1. The site count is not raised.
    for (int i = std::min(count, WorkTables::Sites - 2); i >= s; --i) CopySite(img, i, i + 1);
    ClearSite(img, s);
}

int CurrentListRow()
{
    // The row comes from a callable held in the model context; when none is set the row is 0.
    const auto& query = CurrentModelContext().CurrentListRow;
    return query ? query() : 0;
}
