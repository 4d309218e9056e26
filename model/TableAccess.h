#pragma once
// Accessors of the structures that many parts of the program walk in the
// working tables: the bank channel counts and bank types, the grouped
// repeater lists, the list counters and the multisite sites. A function
// without an image argument works on the main object's current working image
// (ModelContext); without one it reads 0 and writes nothing.
class cmcEeprom;

namespace WorkTables {
constexpr int Banks = 128;
constexpr int Channels = 512;
constexpr int Sites = 48;               // multisite sites
constexpr int SiteRecords = 30;         // repeater records per site
constexpr int BankCounts = 175790;      // 128 x 16 bits
constexpr int SmarTrunkBanks = 175654;  // 128 bits each
constexpr int LtrBanks = 176046;
constexpr int VoteZoneBanks = 176072;
constexpr int ZephBanks = 176088;
constexpr int MultisiteBanks = 303572;
constexpr int LtrGroupCounts = 204846;        // kind 22, 128 bytes
constexpr int ZephGroupCounts = 242938;       // kind 27, 128 bytes
constexpr int MultisiteGroupCounts = 148184;  // kind 31, 48 bytes
constexpr int MultisiteSiteCount = 148232;

// The repeater lists (kinds 22, 27 and 31), RepeaterRecordSize bytes a
// record: the LTR and ZEPH repeaters one after another in bank order, the
// multisite repeaters in blocks of SiteRecords records, one block a site.
constexpr int RepeaterRecordSize = 10;
constexpr int LtrRepeaters = 206002;
constexpr int ZephRepeaters = 246916;
constexpr int MultisiteRepeaters = 148246;

// The multisite site records (kind 30), site s's at MultisiteSites +
// MultisiteSiteSize * s: the site's identity in byte MultisiteSiteIdByte,
// its first and second collecting repeater (1-based positions in its
// repeater group) in MultisiteCollectingByte and the byte after it.
constexpr int MultisiteSites = 162646;
constexpr int MultisiteSiteSize = 8;
constexpr int MultisiteSiteIdByte = 3;
constexpr int MultisiteCollectingByte = 4;

// The record that every bank has for each trunked bank type: table 42 for
// LTR, 89 for ZEPH, one record a bank, bank b's at At(b).
struct BankRecordLayout {
    int Id;          // the working table
    int Offset;      // bank 0's record
    int Size;        // bytes a bank
    int Home;        // the byte of the home repeater (ZEPH: the first one)
    int SecondHome;  // the byte of the second home repeater; -1 on LTR, which has one
    int GroupFlag;   // the byte whose bit GroupFlagBit is the group flag
    static constexpr int GroupFlagBit = 7;
    constexpr int At(int b) const { return Offset + Size * b; }
};
constexpr BankRecordLayout LtrBankRecords{42, 204978, 8, 7, -1, 0};
constexpr BankRecordLayout ZephBankRecords{89, 245636, 10, 6, 7, 8};
}  // namespace WorkTables

// Banks and channels.
int BankChannelCount(int b);
int ReadBankChannelCount(const cmcEeprom& image, int b);
int SetBankChannelCount(int b, int n);
int BankFirstChannel(int b);
int BankFirstChannelInImage(const cmcEeprom& image, int b);
int BankLastChannel(int b);
int UsedChannelCount();
int UsedChannelCountInImage(const cmcEeprom& image);
int BankOfChannelNumber(int n);
// The bank that holds the channel at 0-based `index`, walking the stored
// counts; WorkTables::Banks when the counts end before it.
int BankOfChannelInImage(const cmcEeprom& image, int index);

bool IsSmarTrunkBank(int b);
bool IsLtrBank(int b);
bool IsVoteZoneBank(int b);
bool IsZephBank(int b);
bool IsMultisiteBank(int b);
bool SetSmarTrunkBank(int b, int on);
bool SetLtrBank(int b, int on);
bool SetVoteZoneBank(int b, int on);
bool SetZephBank(int b, int on);
bool SetMultisiteBank(int b, int on);

// A bank's home repeater: its position (1-based) in the bank's LTR
// (kind 22) or ZEPH (kind 27) repeater group; 0 for none or another kind.
int BankHomeRepeater(int b, int kind);

// Emergency divert of a channel. DivertToChannel is the mode that sends to
// a target channel. Whether the channels of bank b keep that target:
// - OnAnyModel: the rule of the working image whatever the model type, which
//   the record codec applies: every bank but the last;
// - OnCurrentModel: the rule of the current model type's memory, which the
//   cells apply (the modes a channel is offered, its error mark): an LMR
//   radio keeps the targets of every bank but the last, a PMR radio none.
constexpr int DivertToChannel = 2;
bool BankKeepsDivertTargetOnAnyModel(int b);
bool BankKeepsDivertTargetOnCurrentModel(int b);

int BankActiveChannelCount(int b);
int ActiveChannelCount();
int BankLastUsedPosition(int b);

int NonEmptyBankCount();
int NthNonEmptyBank(int n);
int UsedBankCount();
int NthUsedBank(int n);
int NonVoteBankCount();
int NthNonVoteBank(int n);
int CountBanksOfGroup(int g);
int NthBankOfGroup(int n, int g);

// Grouped lists (kinds 22, 27 and 31).
bool IsValidGroup(int g, int kind);
int GroupItemCount(int g, int kind);
int ReadGroupItemCount(const cmcEeprom& image, int g, int kind);
int SetGroupItemCount(int g, int n, int kind);
int CountGroupItems(int g, int any, int kind);
int GroupFirstItem(int g, int kind);
int GroupLastItem(int g, int kind);
int ListItemTotal(int kind);
int GroupOfItem(int i, int kind);
int ItemPositionInGroup(int i, int kind);
int ItemsPerGroup(int kind);

// List counters. Writers keep the count within 0 and the list's size; adding
// and subtracting stop there instead of wrapping.
int ReadCToneListCount(const cmcEeprom& image);
int CToneListCount();
void WriteCToneListCount(cmcEeprom& image, int n);
void SetCToneListCount(int n);
void IncCToneListCount();
void DecCToneListCount();

int ReadNacChListCount(const cmcEeprom& image);
int NacChListCount();
void WriteNacChListCount(cmcEeprom& image, int n);
void SetNacChListCount(int n);
void IncNacChListCount();
void DecNacChListCount();

int IndListCount(int kind);
void WriteIndListCount(cmcEeprom& image, int n, int kind);
void SetIndListCount(int n, int kind);
void IncIndListCount(int kind);
void DecIndListCount(int kind);

int TgListCount(int kind);
void WriteTgListCount(cmcEeprom& image, int n, int kind);
void SetTgListCount(int n, int kind);
void IncTgListCount(int kind);
void DecTgListCount(int kind);

// Multisite sites.
int MultisiteSiteCount();
int IncMultisiteSiteCount();
int DecMultisiteSiteCount();
int DeleteMultisiteSite(int s);
// Opens an empty site at position s (30 cleared records, item count 0);
// does nothing when 48 sites are in use or s is not a site position.
void InsertMultisiteSite(int s);

// The group that the open list sheet shows; 0 when nobody answers.
int CurrentListRow();
