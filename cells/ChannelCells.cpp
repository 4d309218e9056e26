// The memory channel cells: one row per channel of the open bank, one column
// per channel setting. The engine has decoded the row's channel (the cell
// index is the absolute channel number) and asked the open sheet for its
// bank; each column shows its field through a value handler and writes a
// change back with datCh::Commit.
//
// The first column of a row (the receive frequency, or the unit ID on ZEPH
// and multisite banks) is also where a channel comes into being: a key typed
// into the empty row below the bank's last channel appends a channel to the
// bank while the channel memory has room for it.
#include "cells/CellFamilies.h"
#include "cells/CellQueries.h"
#include "cells/HandlerSupport.h"
#include "cells/RadioHandlers.h"
#include "cells/TextHandlers.h"
#include "cells/ValueHandlers.h"
#include "cells/indCellCall.h"
#include "core/CellNames.h"
#include "core/EventIds.h"
#include "core/cmcCellObj.h"
#include "core/cmcEvMan.h"
#include "core/cmcGTex.h"
#include "model/ImageBytes.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indMain.h"
#include "platform/base/Canvas.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Working-image settings that decide how some columns show.
constexpr int kScanSettings = 175680;           // bit 6: slave scan mode
// Bit number inside the byte at kScanSettings; SlaveScan reads it to decide whether the scan list
// columns apply or show dashes.
constexpr int kSlaveScanBit = 6;
constexpr int kDigitalTalkGroupMode = 197889;   // bit 0: one talk group for every channel
constexpr int kDigitalGlobalTalkGroup = 302526;
constexpr int kDigitalUnitIdMode = 197890;      // bit 7 global, bit 5 automatic
constexpr int kDigitalAutoUnitIdBase = 197860;
constexpr int kDigitalGlobalUnitId = 197862;
constexpr int kMultisiteFleetId = 303648;

// Where a trunked bank type keeps its unit ID mode and its two unit IDs.
struct UnitIdSettings {
    // Offset of the mode byte; GlobalBit and AutoBit are bit numbers inside that byte, while
    // AutoBase and Global are offsets of 16-bit values read with ImageBytes::U16.
    int Mode;
    int GlobalBit;
    int AutoBit;
    int AutoBase;
    int Global;
};
// The two bank types differ in their bit positions as well as their offsets: ZEPH uses global bit
// 6 and auto bit 5, multisite uses global bit 5 and auto bit 4. TrunkUnitCell picks one set by the
// column label.
constexpr UnitIdSettings kZephUnitIds{243067, 6, 5, 243072, 243074};
constexpr UnitIdSettings kMultisiteUnitIds{303639, 5, 4, 303644, 303646};

// Upper bounds passed to EditIntWrap: trunk units run 0 to 2000, NACs 0 to 63 and fleets 1 to 30.
constexpr int kHighestTrunkUnit = 2000;
constexpr int kHighestNac = 63;
constexpr int kHighestFleet = 30;
// The ID lists hold up to 500 entries; a reference counts from 1.
constexpr int kIdListSize = 500;
// ScramblerTypeCell and ScramblerCodeCell compare the scrambler type against these two values; any
// other type is treated as counting its codes from 1, up to 255.
constexpr int kScrambler16Codes = 2;  // the scrambler type whose codes are 0-based
constexpr int kScramblerNoCode = 1;   // the scrambler type without a code
constexpr int kLastBank = WorkTables::Banks - 1;
// MskRepeaterCell reads and writes this value to stand for a set MskRptNone flag, never as a
// repeater code: picking it sets the flag and leaves RptC as it was.
constexpr int kMskRepeaterFlagValue = 255;

// The digital modes of a channel (datCh::ChFlagsF bits 3-4).
constexpr int kAnalogOnly = 0;
// Modes 1 and 2 lie between these two; Mode2Or3 and Mode0Or1 split the range at 2 rather than
// naming those values.
constexpr int kDigitalOnly = 3;

// Cell placement codes.
enum Horz { kLeft = 0, kCentre = 1, kRight = 2 };
// Place packs these codes into the cell flags, horizontal in the low bits and vertical shifted
// left by 2.
enum Vert { kMiddle = 1, kBottom = 2 };

constexpr const char* kOnOff2 = "GI_Sheet_Sel_Misc_OnOff2";

// ---- What the columns test ----

int DigitalMode(const indCellCall& c) { return c.Rec.ChFlagsF.DigSig; }
// The bank that holds the row's channel (not necessarily the open one).
int OwnBank(const indCellCall& c) { return BankOfChannelNumber(c.Index + 1); }
// The Own predicates look up the bank that holds the row's channel, while CurrentLtr looks at the
// open sheet's bank (call.Bank.Group). The two can differ, so columns choose between them on
// purpose.
bool OwnLtr(const indCellCall& c) { return IsLtrBank(OwnBank(c)); }
bool OwnZephOrMultisite(const indCellCall& c) { return IsZephBank(OwnBank(c)) || IsMultisiteBank(OwnBank(c)); }
bool CurrentLtr(const indCellCall& c) { return IsLtrBank(c.Bank.Group); }

// MSK signalling of a PMR channel record; always off on LMR records.
bool MskOn(const indCellCall& c) { return c.Rec.Kind == kKindPmrChannel && c.Rec.ChFlagsF.MskSig; }
// MskOn and MskOff are both false for any record that is not a PMR channel. That is why the
// Applies tests below add a !c.Pmr case: a PMR model showing a non-PMR record gets dashes.
bool MskOff(const indCellCall& c) { return c.Rec.Kind == kKindPmrChannel && !c.Rec.ChFlagsF.MskSig; }
// True only for a PMR channel record with MskRptNone set, and only on a PMR model.
bool MskRepeaterFlag(const indCellCall& c)
{
    return c.Rec.Kind == kKindPmrChannel && c.Rec.ChFlagsF.MskRptNone && c.Pmr;
}

// Default GreyWhen of a column. A column with no condition is never drawn in silver.
bool Never(const indCellCall&) { return false; }
bool Mode3(const indCellCall& c) { return DigitalMode(c) == kDigitalOnly; }
// DigitalMode comes from a 2-bit field, so values 2 and 3 are the only ones above 1.
bool Mode2Or3(const indCellCall& c) { return DigitalMode(c) >= 2; }
bool Mode3UnlessOwnLtr(const indCellCall& c) { return Mode3(c) && !OwnLtr(c); }
bool Mode2Or3UnlessOwnLtr(const indCellCall& c) { return Mode2Or3(c) && !OwnLtr(c); }
bool Mode0(const indCellCall& c) { return DigitalMode(c) == kAnalogOnly; }
bool Mode0Or1(const indCellCall& c) { return DigitalMode(c) <= 1; }
bool Mode0UnlessOwnZephOrMultisite(const indCellCall& c) { return Mode0(c) && !OwnZephOrMultisite(c); }
bool DtmfDecoderOnLtr(const indCellCall& c) { return CurrentLtr(c) && c.Rec.DtmfDec; }
// The two-tone column greys on a mostly digital channel outside an LTR bank, or when the open bank
// is LTR and the channel's DTMF decoder is on.
bool TwoToneGrey(const indCellCall& c) { return Mode2Or3UnlessOwnLtr(c) || DtmfDecoderOnLtr(c); }
bool LtrDecoderGrey(const indCellCall& c) { return Mode3UnlessOwnLtr(c) || DtmfDecoderOnLtr(c); }
bool NotOnLtr(const indCellCall& c) { return !CurrentLtr(c); }
bool DtmfNumberGrey(const indCellCall& c) { return Mode3UnlessOwnLtr(c) || NotOnLtr(c); }
// Greys send-status on a PMR model when MSK signalling is off (MskOff needs a PMR record), and on
// any digital-only channel.
bool SendStatusGrey(const indCellCall& c) { return (c.Pmr && MskOff(c)) || Mode3(c); }
bool TxInhibited(const indCellCall& c) { return c.Rec.ChFlagsA.TxInh; }

// Columns that apply only in some states; the others show dashes.
bool Always(const indCellCall&) { return true; }
// Reads the global scan setting from the working image, not from the channel, so every row of a
// scan list column gives the same answer.
bool SlaveScan(const indCellCall& c) { return ImageBytes(c.Image()).Bit(kScanSettings, kSlaveScanBit); }
// Example: on an LMR model the last term makes the repeater code apply. On a PMR model with MSK
// on, it applies only when the MSK repeater flag is set.
bool RepeaterCodeApplies(const indCellCall& c) { return MskOff(c) || (MskOn(c) && MskRepeaterFlag(c)) || !c.Pmr; }
bool StationCodeApplies(const indCellCall& c) { return MskOff(c) || !c.Pmr; }
bool MskCodeApplies(const indCellCall& c) { return MskOn(c) || !c.Pmr; }

// ---- Drawing ----

void Place(cmcCellCapsule* cap, int horz, int vert)
{
    // Without a cell object there are no placement flags to change, so the call does nothing.
    if (!cap->Cell) return;
    // Clears only the horizontal and vertical bits and keeps the rest of FlagsA. For example,
    // kCentre with kBottom ORs in 1 | (2 << 2) = 0x09.
    cap->Cell->FlagsA = uint8_t((cap->Cell->FlagsA & ~(cmcCellObj::HorzMask | cmcCellObj::VertMask)) | horz | (vert << 2));
}

// A value that does not apply in the current state is drawn in silver; it
// stays editable.
void Grey(cmcCellCapsule* cap)
{
    // Only the font colour of this paint changes. The value and its editing are untouched, and
    // nothing is drawn when there is no canvas.
    if (cap->Canvas) cap->Canvas->GetFont().color = plat::clSilver;
}

// A cell that does not apply: dashes, centred and grey; keys do nothing.
void Dashed(cmcCellCapsule* cap, const char* dashes)
{
    // ShowText runs before Place and Grey, so the dashes end up centred and silver. The handler
    // returns right after, so no editor sees the key.
    ShowText(cap, dashes);
    Place(cap, kCentre, kMiddle);
    Grey(cap);
}

std::string Number(int value) { return std::to_string(value); }

// ---- Choice columns ----

enum class Editor { List, MarkList, Cells };
enum class Align { AsLaidOut, CentreBottom, RightBottom };

// One row of this table describes a list-edited column. ChoiceCell finds the row by label and
// drives its Get, edit, Set and Commit steps, then its grey and mark tests.
struct ChoiceColumn {
    int Label;
    Editor How;
    const char* Key;
    const char* PmrKey = nullptr;  // the list on PMR models, when it differs
    // Both are required by ChoiceCell; it calls them without a null check. The FIELD macro fills
    // them for a plain field.
    int (*Get)(const datCh&) = nullptr;
    void (*Set)(datCh&, int) = nullptr;
    // Evaluated after any change, so the grey state reflects the newly stored value.
    bool (*GreyWhen)(const indCellCall&) = Never;
    // Marks of the shown value (none when null).
    void (*Marks)(indCellCall&, int value) = nullptr;
    // Bits added to the repaint scope after a change.
    CellChangeScope ChangeScope = 0;
    // When false, ChoiceCell draws Dashes and returns before editing. A column whose Applies can
    // fail must therefore set Dashes.
    bool (*Applies)(const indCellCall&) = Always;
    const char* Dashes = nullptr;
    Align Placement = Align::AsLaidOut;
    // Passed to ChooseFromCells only; the List and MarkList editors ignore it.
    int CellsLabel = Flex0;  // the entry label for Editor::Cells
};

// PMR channels with MSK signalling need these values.
void MonitorWarning(indCellCall& c, int v) { c.Cap->WarningMark = c.Pmr && MskOn(c) && v != 6 && v != 7; }
// Error unless the value is 1, on a PMR model whose channel has MSK signalling on.
void SelectError(indCellCall& c, int v) { c.Cap->ErrorMark = c.Pmr && MskOn(c) && v != 1; }
// Shared by the Call and PTT columns: value 1 is an error there under MSK.
void CallError(indCellCall& c, int v) { c.Cap->ErrorMark = c.Pmr && MskOn(c) && v == 1; }
void MuteWarning(indCellCall& c, int v) { c.Cap->WarningMark = c.Pmr && MskOn(c) && v == 0; }

// Builds the Get and Set lambdas for a field named by a member path. Set assigns the int straight
// into the field, so a bit-field keeps only its low bits.
#define FIELD(expr) .Get = [](const datCh& r) { return int(r.expr); }, .Set = [](datCh& r, int v) { r.expr = v; }

// Several labels share one row layout (plain, _Pmr, _Kovr and _Dig variants), so the same field
// can appear in different sheet layouts with the same behaviour.
const ChoiceColumn kChoiceColumns[] = {
    {.Label = CL_Mch_Inh, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_ChInh", FIELD(ChFlagsA.Inh)},
    {.Label = CL_Mch_TxInh, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_CH_TxInh", FIELD(ChFlagsA.TxInh)},
    {.Label = CL_Mch_TxInh_Kovr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_CH_TxInh", FIELD(ChFlagsA.TxInh)},
    {.Label = CL_Mch_Nar, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Nar", FIELD(ChFlagsB.Nar), .GreyWhen = Mode3},
    {.Label = CL_Mch_Nar_Pmr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Nar", FIELD(ChFlagsB.Nar), .GreyWhen = Mode3},
    {.Label = CL_Mch_Compander, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsB.Compander),
     .GreyWhen = Mode3UnlessOwnLtr},
    {.Label = CL_Mch_PwrSave, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsB.PwrSave)},
    {.Label = CL_Mch_PwrSave_Kovr, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsB.PwrSave)},
    {.Label = CL_Mch_Tot, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsB.Tot)},
    {.Label = CL_Mch_Tot_Kovr, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsB.Tot)},
    {.Label = CL_Mch_RfPo, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_RfPwr", FIELD(ChFlagsB.RfPo)},
    {.Label = CL_Mch_Lockout, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Lockout_LmrP25",
     .PmrKey = "GI_Sheet_Sel_Mch_Lockout_Pmr", FIELD(Lockout)},
    {.Label = CL_Mch_Lockout_Pmr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Lockout_LmrP25",
     .PmrKey = "GI_Sheet_Sel_Mch_Lockout_Pmr", FIELD(Lockout)},
    {.Label = CL_Mch_Lockout_Dig, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Lockout_LmrP25",
     .PmrKey = "GI_Sheet_Sel_Mch_Lockout_Pmr", FIELD(Lockout)},
    {.Label = CL_Mch_AutoChScan, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsB.AutoChScan)},
    {.Label = CL_Mch_AutoReset, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_AutoReset_Lmr",
     .PmrKey = "GI_Sheet_Sel_Mch_AutoReset_Pmr", FIELD(ChFlagsC.AutoReset)},
    {.Label = CL_Mch_AutoReset_Pmr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_AutoReset_Lmr",
     .PmrKey = "GI_Sheet_Sel_Mch_AutoReset_Pmr", FIELD(ChFlagsC.AutoReset)},
    {.Label = CL_Mch_AutoReset_Kovr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_AutoReset_Lmr",
     .PmrKey = "GI_Sheet_Sel_Mch_AutoReset_Pmr", FIELD(ChFlagsC.AutoReset)},
    {.Label = CL_Mch_CH_Mute_Lmr, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_ChMute", FIELD(ChFlagsD.ChMute),
     .GreyWhen = Mode3, .Marks = MuteWarning, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_CH_Mute, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_ChMute", FIELD(ChFlagsD.ChMute),
     .GreyWhen = Mode3, .Marks = MuteWarning, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_2Tone, .How = Editor::Cells, .Key = "GI_Sheet_Sel_Mch_2Tone", FIELD(TwoTone),
     .GreyWhen = TwoToneGrey},
    {.Label = CL_Mch_Log, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Log_Lmr", .PmrKey = "GI_Sheet_Sel_Mch_Log_Pmr",
     FIELD(ChFlagsC.Log), .GreyWhen = Mode2Or3UnlessOwnLtr},
    {.Label = CL_Mch_Log_Pmr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Log_Lmr",
     .PmrKey = "GI_Sheet_Sel_Mch_Log_Pmr", FIELD(ChFlagsC.Log), .GreyWhen = Mode2Or3UnlessOwnLtr},
    {.Label = CL_Mch_Log_Kovr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Log_Lmr",
     .PmrKey = "GI_Sheet_Sel_Mch_Log_Pmr", FIELD(ChFlagsC.Log), .GreyWhen = Mode2Or3UnlessOwnLtr},
    {.Label = CL_Mch_Scan_Inc, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_ScanInc", FIELD(ScanInc)},
    {.Label = CL_Mch_Scan_List, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Scan_List", FIELD(ScanList),
     .Applies = SlaveScan, .Dashes = "----", .Placement = Align::CentreBottom},
    {.Label = CL_Mch_Scan_ListSel, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Scan_ListSel",
     FIELD(ChFlagsC.ScanListSel), .Applies = SlaveScan, .Dashes = "---", .Placement = Align::CentreBottom},
    {.Label = CL_Mch_Scrm_On, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_ScramOn", FIELD(Scrm.ScrmOn)},
    {.Label = CL_Mch_Sql_Tight, .How = Editor::List, .Key = kOnOff2, FIELD(SqlTight)},
    {.Label = CL_Mch_ZEPH_TxInh, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_CH_TxInh", FIELD(ZephTxInh)},
    {.Label = CL_Mch_ZEPH_MsgTrunking, .How = Editor::List, .Key = "GI_Sheet_Sel_Misc_Enable",
     FIELD(MsFlags.MsgTrunking)},
    {.Label = CL_Mch_Moni, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Moni", FIELD(ChFlagsC.Moni),
     .GreyWhen = Mode3, .Marks = MonitorWarning, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Moni_Kovr, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Moni", FIELD(ChFlagsC.Moni),
     .GreyWhen = Mode3, .Marks = MonitorWarning, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Sel, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Sel", FIELD(ChFlagsD.Sel),
     .GreyWhen = Mode3, .Marks = SelectError, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Sel_Kovr, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Sel", FIELD(ChFlagsD.Sel),
     .GreyWhen = Mode3, .Marks = SelectError, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Call, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Call", FIELD(ChFlagsD.Call),
     .GreyWhen = Mode3, .Marks = CallError, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Call_Kovr, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Call", FIELD(ChFlagsD.Call),
     .GreyWhen = Mode3, .Marks = CallError, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_PTT, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Ptt", FIELD(ChFlagsD.PTT),
     .GreyWhen = Mode3, .Marks = CallError, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_PTT_Kovr, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_Ptt", FIELD(ChFlagsD.PTT),
     .GreyWhen = Mode3, .Marks = CallError, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Form, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Form", FIELD(Form), .GreyWhen = Mode3},
    {.Label = CL_Mch_Form_Kovr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Form", FIELD(Form), .GreyWhen = Mode3},
    {.Label = CL_Mch_Rpt_C, .How = Editor::Cells, .Key = "GI_Sheet_Sel_RxC_AbcCode", FIELD(RptC), .GreyWhen = Mode3,
     .Applies = RepeaterCodeApplies, .Dashes = "----", .Placement = Align::RightBottom, .CellsLabel = Flex1},
    {.Label = CL_Mch_Rpt_C_Kovr, .How = Editor::Cells, .Key = "GI_Sheet_Sel_RxC_AbcCode", FIELD(RptC),
     .GreyWhen = Mode3, .Applies = RepeaterCodeApplies, .Dashes = "----", .Placement = Align::RightBottom,
     .CellsLabel = Flex1},
    {.Label = CL_Mch_Rpt_L, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_LTone", FIELD(ChFlagsE.RptL),
     .Applies = RepeaterCodeApplies, .Dashes = "-", .Placement = Align::CentreBottom},
    {.Label = CL_Mch_Rpt_L_Kovr, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_LTone", FIELD(ChFlagsE.RptL),
     .Applies = RepeaterCodeApplies, .Dashes = "-", .Placement = Align::CentreBottom},
    {.Label = CL_Mch_Stn_C, .How = Editor::Cells, .Key = "GI_Sheet_Sel_RxC_AbcCode", FIELD(StnC), .GreyWhen = Mode3,
     .Applies = StationCodeApplies, .Dashes = "----", .Placement = Align::RightBottom, .CellsLabel = Flex1},
    {.Label = CL_Mch_Stn_L, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_LTone", FIELD(ChFlagsE.StnL),
     .Applies = StationCodeApplies, .Dashes = "-", .Placement = Align::CentreBottom},
    {.Label = CL_Mch_Id_C, .How = Editor::Cells, .Key = "GI_Sheet_Sel_RxC_AbcCode", FIELD(IdC), .GreyWhen = Mode3,
     .Applies = StationCodeApplies, .Dashes = "----", .Placement = Align::RightBottom, .CellsLabel = Flex1},
    {.Label = CL_Mch_Id_L, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_LTone", FIELD(ChFlagsE.IdL),
     .Applies = StationCodeApplies, .Dashes = "-", .Placement = Align::CentreBottom},
    {.Label = CL_Mch_Pos, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Pos", FIELD(ChFlagsE.Pos), .GreyWhen = Mode3},
    // A DTMF decoder number other than 0 switches the channel's DTMF decoder on.
    {.Label = CL_Mch_RxCNoDtmf, .How = Editor::Cells, .Key = "GI_Sheet_Sel_Mch_DTMF_Dec",
     .Get = [](const datCh& r) { return int(r.RxCNoDtmf); },
     .Set =
         [](datCh& r, int v) {
             // The number is truncated to a byte. Any number other than 0 also switches the
             // decoder flag on, and 0 switches it off.
             r.RxCNoDtmf = uint8_t(v);
             r.DtmfDec = v != 0;
         },
     .GreyWhen = DtmfNumberGrey},
    {.Label = CL_Mch_DtmfDec, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_ChMuteLtr", FIELD(DtmfDec),
     .GreyWhen = NotOnLtr},
    {.Label = CL_Mch_Msk_Sig, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Msk_Signal_Pmr", FIELD(ChFlagsF.MskSig),
     .GreyWhen = Mode3, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Msk_SendStatus, .How = Editor::MarkList, .Key = "GI_Sheet_Sel_Mch_SendStatus",
     FIELD(ChFlagsF.MskSendStatus), .GreyWhen = SendStatusGrey, .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Msk_Stn, .How = Editor::Cells, .Key = "GI_Sheet_Sel_Mch_Msk_ID", FIELD(StnC), .GreyWhen = Mode3,
     .Applies = MskCodeApplies, .Dashes = "----", .Placement = Align::RightBottom},
    {.Label = CL_Mch_Dig_Sig, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_Dig_Signal", FIELD(ChFlagsF.DigSig),
     .ChangeScope = csEveryLabelled},
    {.Label = CL_Mch_Fast_Mute, .How = Editor::List, .Key = kOnOff2, FIELD(ChFlagsF.FastMute),
     .GreyWhen = Mode0UnlessOwnZephOrMultisite},
    {.Label = CL_Mch_SQL_Type, .How = Editor::List, .Key = "GI_Sheet_Sel_Mch_SQL_Type", FIELD(ChFlagsF.SqlType),
     .GreyWhen = Mode0},
    {.Label = CL_Mch_Encryption_No, .How = Editor::Cells, .Key = "GI_Sheet_Sel_EncryptionList", FIELD(EncryptionNo),
     .GreyWhen = Mode0UnlessOwnZephOrMultisite},
};

#undef FIELD

// Linear search that returns the first row with the label. A null result makes ChoiceCell return
// without drawing anything.
const ChoiceColumn* FindChoiceColumn(int label)
{
    for (const ChoiceColumn& column : kChoiceColumns)
        if (column.Label == label) return &column;
    return nullptr;
}

// Flow: Applies test (dashes and return), placement, list choice by model, edit, store and commit,
// repaint scope, re-read, then grey and marks. Marks run on every paint, not only after a change.
void ChoiceCell(indCellCall& call)
{
    const ChoiceColumn* column = FindChoiceColumn(call.Label);
    if (!column) return;
    cmcCellCapsule* cap = call.Cap;
    // Tested before the key is handed to an editor, so keys in a dashed cell are ignored.
    if (!column->Applies(call)) {
        Dashed(cap, column->Dashes);
        return;
    }
    if (column->Placement == Align::CentreBottom) Place(cap, kCentre, kBottom);
    if (column->Placement == Align::RightBottom) Place(cap, kRight, kBottom);

    // A PMR model uses PmrKey when the column has one; otherwise it falls back to Key.
    const std::string key = call.Pmr && column->PmrKey ? column->PmrKey : column->Key;
    int value = column->Get(call.Rec);
    int changed = 0;
    switch (column->How) {
    case Editor::List: changed = ChooseFromList(cap, key, value, call.Result); break;
    case Editor::MarkList: changed = ChooseFromListMark(cap, key, value, call.Result); break;
    case Editor::Cells: changed = ChooseFromCells(cap, key, column->CellsLabel, value, cmNearestNumber, call.Result); break;
    }
    // The editors return nonzero only when the user picked a value, so plain repaints never
    // commit.
    if (changed) {
        column->Set(call.Rec, value);
        call.Rec.Commit();
        call.Scope |= column->ChangeScope;
        // Re-read through Get so the marks test the stored value. Example: a 1-bit field given 2
        // stores 0, and the mark sees 0.
        value = column->Get(call.Rec);
    }
    if (column->GreyWhen(call)) Grey(cap);
    if (column->Marks) column->Marks(call, value);
}

// ---- Bit-field columns ----

struct BitColumn {
    // Unlike ChoiceColumn, every function here is required; BitCell calls GreyWhen without a
    // check.
    int Label;
    // First and Last are the item numbers passed to EditBitField; their count sets how many low
    // bits the cell may change.
    int First;
    int Last;
    int Style;
    int (*Get)(const datCh&);
    void (*Set)(datCh&, int);
    bool (*GreyWhen)(const indCellCall&);
};

// Style codes for EditBitField alongside BitsAsLetters.
constexpr int kPlainItems = 0;
constexpr int kDecoderItems = 2;

// The Scan columns offer items 1 to 17 over the 32-bit ScanMask. The decoder columns offer 10 or 8
// items over RxCNo.
const BitColumn kBitColumns[] = {
    {CL_Mch_Scan, 1, 17, BitsAsLetters, [](const datCh& r) { return int(r.ScanMask); },
     [](datCh& r, int v) { r.ScanMask = uint32_t(v); }, Never},
    {CL_Mch_Scan_Kovr, 1, 17, BitsAsLetters, [](const datCh& r) { return int(r.ScanMask); },
     [](datCh& r, int v) { r.ScanMask = uint32_t(v); }, Never},
    {CL_Mch_RxCNo2, 1, 10, kDecoderItems, [](const datCh& r) { return int(r.RxCNo); },
     [](datCh& r, int v) { r.RxCNo = uint32_t(v); }, LtrDecoderGrey},
    {CL_Mch_RxCNo2_Ltr, 1, 10, kDecoderItems, [](const datCh& r) { return int(r.RxCNo); },
     [](datCh& r, int v) { r.RxCNo = uint32_t(v); }, LtrDecoderGrey},
    {CL_Mch_RxCNo, 1, 8, kPlainItems, [](const datCh& r) { return int(r.RxCNo); },
     [](datCh& r, int v) { r.RxCNo = uint32_t(v); }, Mode3},
    // Items 1 to 7 are bits 0 to 6 of the MSK decoder numbers; bit 7 is not
    // one of them.
    {CL_Mch_Msk_RxCNo, 1, 7, kPlainItems, [](const datCh& r) { return int((r.MskRxCNo & 0x7F) << 1); },
     [](datCh& r, int v) { r.MskRxCNo = (r.MskRxCNo & 0x80) | ((uint32_t(v) >> 1) & 0x7F); }, Mode3},
};

// Edits only the masked low bits and writes the untouched high bits back unchanged. Grey is
// decided after the edit.
void BitCell(indCellCall& call)
{
    const BitColumn* column = nullptr;
    for (const BitColumn& c : kBitColumns)
        if (c.Label == call.Label) column = &c;
    if (!column) return;
    // Examples: Scan 1..17 gives 17, RxCNo2 1..10 gives 10, Msk_RxCNo 1..7 gives 7.
    const int count = column->Last - column->First + 1;
    // The bits the field does not show are kept.
    const int shown = count <= 8 ? 0xFF : (1 << count) - 1;
    // With count 17 the mask is 0x1FFFF; with 10 it is 0x3FF; with any count up to 8 it is the
    // full byte 0xFF.
    const int stored = column->Get(call.Rec);
    int value = stored & shown;
    if (EditBitField(call.Cap, value, column->First, column->Last, column->Style, "", call.Result)) {
        // Example: stored 0x12345 with mask 0x1FFFF and an edited value 0x00001 writes 0x10001,
        // keeping bit 16 as the edit left it and clearing bits above the mask only if they were
        // already clear.
        column->Set(call.Rec, (stored & ~shown) | (value & shown));
        call.Rec.Commit();
    }
    if (column->GreyWhen(call)) Grey(call.Cap);
}

// ---- New channels ----

bool StartsNewChannel(int key)
{
    // Keys that begin an entry in the first column. Other keys on the empty row leave it empty.
    return key == cellkey::Space || key == cellkey::Backspace || key == '.' || IsDigitKey(key) || key == cellkey::Enter;
}

// Created means a channel was appended during this call; Refused means the memory was full and a
// message box was shown.
enum class NewRow { NotTyped, Created, Refused };

// A key typed into the empty row appends a channel to the open bank when the
// channel memory takes one more; otherwise the user is told and the key is
// dropped. The empty row is the row right after the bank's last channel.
// Esc in the entry the key opens takes the channel back.
NewRow AddChannelOnEmptyRow(indCellCall& call)
{
    cmcCellCapsule* cap = call.Cap;
    // Only a grid key on a row outside the bank counts. Paints and other keys fall through as
    // NotTyped.
    if (!call.RowOutsideBank || !OnGrid(cap) || !StartsNewChannel(cap->Key)) return NewRow::NotTyped;
    // Only the row right after the last channel may create one. Rows further down stay empty, so
    // the bank never gets gaps.
    if (call.Index != call.Bank.First + call.Bank.Count) return NewRow::NotTyped;
    // Two checks: the total channel count must be below the table size, and ItemsFit must still
    // find room for one item of this category in this bank.
    if (UsedChannelCount() < WorkTables::Channels && ItemsFit(call.Category, 1, call.Bank.Group)) {
        // After the insert the call's bank ranges are refreshed, the record is re-read, and the
        // working image is packed. Later code in the same handler then works on the new channel.
        MakeItemOnNewRow(call, ev::InsertChannel, call.Bank.Group, call.Index);
        call.RefreshRanges();
        call.Rec.Reload();
        g_Main->Pack(call.Image());
        return NewRow::Created;
    }
    // The key is dropped. The handler's caller sees Refused and returns without editing.
    plat::MessageBox(g_GTex.GetFirstLine("GI_AppMess_ChErr_Overflow"), g_GTex.GetFirstLine("GI_Sys_AppTitle"),
                     plat::MB_OK | plat::MB_ICONERROR);
    return NewRow::Refused;
}

// The entry column's own handling runs only on a channel of the bank: the
// empty row shows nothing until a channel exists there.
bool OnChannelOfBank(indCellCall& call)
{
    // Runs the new-channel step first. Its result is ignored except for Refused, and the answer
    // then depends on whether the row now lies inside the bank.
    const NewRow added = AddChannelOnEmptyRow(call);
    // False on a refused key or when the row is still outside the bank, so callers skip the editor
    // and draw nothing.
    return added != NewRow::Refused && !call.RowOutsideBank;
}

// ---- Frequencies, tones and names ----

void FrequencyCell(indCellCall& call)
{
    // Only the receive column is the entry column, so only it may append a channel. The transmit
    // column edits without that step.
    const bool rx = call.Label == CL_Mch_FreqR;
    if (rx && !OnChannelOfBank(call)) return;
    // Plan156 is recomputed from the transmit frequency after either frequency is edited, then
    // committed with it.
    if (EditFrequency(call.Cap, call.Rec, rx, call.Result)) {
        // The 156 MHz channel plan follows the transmit frequency.
        call.Rec.ChFlagsB.Plan156 = IsPlan156Frequency(call.Rec.TxFreq);
        call.Rec.Commit();
    }
    // Only the transmit column greys for a transmit-inhibited channel. The receive column stays
    // black.
    if (!rx && TxInhibited(call)) Grey(call.Cap);
}

void ToneCell(indCellCall& call)
{
    const bool rx = call.Label == CL_Mch_CTone_R;
    if (EditChannelTone(call.Cap, call.Rec, rx, call.Result)) call.Rec.Commit();
    // Receive tone greys only in digital-only mode 3; transmit tone already greys in mode 2.
    if (rx ? Mode3(call) : Mode2Or3(call)) Grey(call.Cap);
}

constexpr int kNameLength = 12;

void NameCell(indCellCall& call)
{
    // Edits the channel name with the LCD text editor at 12 characters. Only a changed name is
    // committed.
    if (EditLcdText(call.Cap, call.Rec.Text, kNameLength, false, call.Result)) call.Rec.Commit();
}

// ---- Row number and attribute letters ----

void NumberCell(indCellCall& call)
{
    // The empty row after the last channel shows a title text from the string table instead of a
    // number.
    if (call.RowOutsideBank) {
        ShowText(call.Cap, g_GTex.GetFirstLine("GI_NewChTitle"));
        return;
    }
    char text[32];
    // Shows the 1-based bank and the channel's 1-based place in it. Example: bank group 2 and
    // index First + 4 give "3-  5".
    std::snprintf(text, sizeof text, "%d-%3d", call.Bank.Group + 1, call.Index - call.Bank.First + 1);
    ShowText(call.Cap, text);
}

void AttributeCell(indCellCall& call)
{
    // Another channel may have taken a priority or reference mark since the
    // record was read.
    call.Rec.Reload();
    const int bank = call.Bank.Group;
    const char* key = "GI_Sheet_Sel_Mch_Atr";
    // Trunked bank types use the second letter list, the last bank uses the third, and every other
    // bank uses the first.
    if (IsLtrBank(bank) || IsVoteZoneBank(bank) || IsZephBank(bank) || IsMultisiteBank(bank))
        key = "GI_Sheet_Sel_Mch_Atr2";
    else if (bank == kLastBank)
        key = "GI_Sheet_Sel_Mch_Atr3";
    // The 16-bit field is split into two bytes for the letter editor. Example: 0x1003 gives low
    // 0x03 and high 0x10, and the same bytes are joined back on store.
    const uint16_t attr = call.Rec.Attr.Value();
    uint8_t low = uint8_t(attr & 0xFF), high = uint8_t(attr >> 8);
    if (EditFlagLetters(call.Cap, key, low, high, call.Result)) {
        call.Rec.Attr.SetValue(uint16_t(low | (high << 8)));
        call.Rec.Commit();
        // Both scopes are widened, since a mark set here can change how other channels' attribute
        // cells read.
        call.Scope |= csSameLabel | csEveryLabelled;
    }
}

// ---- Scrambler ----

void ScramblerTypeCell(indCellCall& call)
{
    int type = call.Rec.Scrm.ScrmType;
    // The type before the edit decides whether the code must be rebased.
    const int before = type;
    if (ChooseFromList(call.Cap, "GI_Sheet_Sel_Mch_ScramType", type, call.Result)) {
        call.Rec.Scrm.ScrmType = type;
        call.Rec.Commit();
        // Type 2 counts its codes from 0, the others from 1: the code moves
        // so that the same number stays shown (within the byte).
        const int code = int(call.Rec.ScrmCode);
        int rebased = code;
        // Leaving type 2: shown code = stored + 1 becomes stored. Example: code 5 (shown 6)
        // becomes 6; code 255 stays 255.
        if (before == kScrambler16Codes && type != kScrambler16Codes) rebased = std::min(code + 1, 255);
        // Entering type 2: code 6 becomes 5, so 6 stays shown. Code 0 stays 0.
        if (before != kScrambler16Codes && type == kScrambler16Codes) rebased = std::max(code - 1, 0);
        // A second Commit is made only when the code actually moved.
        if (rebased != code) {
            call.Rec.ScrmCode = uint32_t(rebased);
            call.Rec.Commit();
        }
    }
    if (Mode3UnlessOwnLtr(call)) Grey(call.Cap);
}

void ScramblerCodeCell(indCellCall& call)
{
    const int type = call.Rec.Scrm.ScrmType;
    // Type 1 has no code, so the cell shows dashes and takes no keys.
    if (type == kScramblerNoCode) {
        Dashed(call.Cap, "----");
        return;
    }
    Place(call.Cap, kRight, kBottom);
    const int code = int(call.Rec.ScrmCode);
    if (type == kScrambler16Codes) {
        // Type 2 shows 1 to 16. Stored codes above 15 show as 16, and an edit stores the shown
        // value minus one. Example: code 20 shows 16, and picking 3 stores 2.
        int shown = std::min(code, 15) + 1;
        if (EditIntWrap(call.Cap, shown, 1, 16, call.Result)) {
            call.Rec.ScrmCode = uint32_t(shown - 1);
            call.Rec.Commit();
        }
    } else {
        // Other types show the stored byte itself, capped at 255, with edits wrapping within 1 to
        // 255.
        int shown = std::min(code, 255);
        if (EditIntWrap(call.Cap, shown, 1, 255, call.Result)) {
            call.Rec.ScrmCode = uint32_t(shown);
            call.Rec.Commit();
        }
    }
    if (Mode3UnlessOwnLtr(call)) Grey(call.Cap);
}

// ---- Trunking: fleet, unit IDs and list references ----

void FleetCell(indCellCall& call)
{
    const ImageBytes image(call.Image());
    // Tests the global bit of the multisite unit-ID mode byte for every row. When it is set, the
    // fleet is a read-only byte from the image and the channel's own fleet is not shown.
    if (image.Bit(kMultisiteUnitIds.Mode, kMultisiteUnitIds.GlobalBit)) {
        char text[16];
        std::snprintf(text, sizeof text, "%2d", image.U8(kMultisiteFleetId));
        ShowText(call.Cap, text);
        return;
    }
    int fleet = call.Rec.ZephFleetDec;
    // The channel's own fleet wraps within 1 to 30 and is stored as a byte.
    if (EditIntWrap(call.Cap, fleet, 1, kHighestFleet, call.Result)) {
        call.Rec.ZephFleetDec = uint8_t(fleet);
        call.Rec.Commit();
    }
}

// The unit ID of a ZEPH or multisite channel: the channel counts as in use
// in its bank while its unit is not 0.
void TrunkUnitCell(indCellCall& call)
{
    // The ZEPH column label selects the ZEPH settings; any other label that reaches here uses the
    // multisite ones.
    const UnitIdSettings& settings = call.Label == CL_Mch_ZEPH_Unit_Dec ? kZephUnitIds : kMultisiteUnitIds;
    const NewRow added = AddChannelOnEmptyRow(call);
    // This is an entry column too: a refused key or a row still outside the bank ends the call
    // with nothing drawn.
    if (added == NewRow::Refused || call.RowOutsideBank) return;
    cmcCellCapsule* cap = call.Cap;
    const ImageBytes image(call.Image());
    // In global mode the channel's own unit is hidden. The cell shows the global ID, or the auto
    // base followed by *** when the auto bit is also set.
    if (image.Bit(settings.Mode, settings.GlobalBit)) {
        char text[32];
        if (image.Bit(settings.Mode, settings.AutoBit))
            std::snprintf(text, sizeof text, "%d***", image.U16(settings.AutoBase));
        else
            std::snprintf(text, sizeof text, "%d", image.U16(settings.Global));
        ShowText(cap, text);
        const int key = cap->Key;
        // In global mode an entry key only marks the channel in use. The '.' and Enter keys count
        // only when this call did not just create the row.
        const bool typed = key == cellkey::Space || key == cellkey::Backspace || IsDigitKey(key) ||
                           ((key == '.' || key == cellkey::Enter) && added != NewRow::Created);
        if (OnGrid(cap) && typed) {
            // Stores 1 rather than an ID, since the shown ID comes from the image; a nonzero unit
            // is all that is needed.
            call.Rec.ZephUnit = 1;
            call.Rec.Commit();
        }
    } else {
        int unit = int(call.Rec.ZephUnit);
        // A unit of 0 is never stored from here: picking 0 leaves the record as it was.
        if (EditIntWrap(cap, unit, 0, kHighestTrunkUnit, call.Result) && unit != 0) {
            call.Rec.ZephUnit = uint32_t(unit);
            call.Rec.Commit();
            // After a stored unit, a repaint of the labelled cells is posted.
            if (g_EvMan) g_EvMan->Post(ev::RepaintLabelled, 0, 0);
        }
    }
    // On a plain paint with no key, a channel whose unit is 0 draws blank, even in global mode
    // after the global ID was shown.
    if (cap->Key == 0 && call.Rec.ZephUnit == 0) ShowText(cap, "");
}

// A reference into an ID or talk-group list, shown as its 1-based entry
// number. A typed number is the entry; the list opens on Enter; Space and
// Backspace do nothing.
struct IdListColumn {
    int Label;
    const char* Key;
    // Entry label passed to ChooseFromCells when the list opens.
    int EntryLabel;
    int (*Get)(const datCh&);
    void (*Set)(datCh&, int);
    // Error: the channel refers past the end of its list (none when null).
    bool (*Dangling)(const indCellCall&, int value);
    bool (*GreyWhen)(const indCellCall&);
};

// True when the row's own bank is of the tested type, is not LTR, and the channel is active.
// Dangling references are marked only then.
bool ActiveIn(const indCellCall& c, bool (*isType)(int)) { return isType(OwnBank(c)) && !OwnLtr(c) && c.Rec.State.Active; }

const IdListColumn kIdListColumns[] = {
    {CL_Mch_ZEPH_Ind_List, "GI_Sheet_Sel_IndList_ZEPH", Flex_InvIDList_ZEPH_ChNo,
     [](const datCh& r) { return int(r.IndList); }, [](datCh& r, int v) { r.IndList = uint32_t(v); },
     [](const indCellCall& c, int v) { return ActiveIn(c, IsZephBank) && v >= IndListCount(28); }, Never},
    {CL_Mch_ZEPH_TG_List, "GI_Sheet_Sel_TGList_ZEPH", Flex_TgIDList_ZEPH_ChNo,
     [](const datCh& r) { return int(r.ZephTgList); }, [](datCh& r, int v) { r.ZephTgList = uint32_t(v); }, nullptr,
     Never},
    {CL_Mch_Multisite_Ind_List, "GI_Sheet_Sel_IndList_Multisite", Flex_InvIDList_Multisite_ChNo,
     [](const datCh& r) { return int(r.MsIndList); }, [](datCh& r, int v) { r.MsIndList = uint32_t(v); },
     [](const indCellCall& c, int v) { return ActiveIn(c, IsMultisiteBank) && v >= IndListCount(32); }, Never},
    {CL_Mch_Multisite_TG_List, "GI_Sheet_Sel_TGList_Multisite", Flex_TgIDList_Multisite_ChNo,
     [](const datCh& r) { return int(r.MsTgList); }, [](datCh& r, int v) { r.MsTgList = uint32_t(v); }, nullptr,
     Never},
    {CL_Mch_Ind_List, "GI_Sheet_Sel_IndList", Flex_InvIDList_ChNo, [](const datCh& r) { return int(r.IndList); },
     [](datCh& r, int v) { r.IndList = uint32_t(v); },
     [](const indCellCall& c, int v) {
         // The plain ID-list column flags a dangling reference only outside ZEPH, multisite and
         // LTR banks.
         const int b = OwnBank(c);
         return !IsZephBank(b) && !IsMultisiteBank(b) && !IsLtrBank(b) && c.Rec.State.Active && v >= IndListCount(18);
     },
     Mode0Or1},
    {CL_Mch_TG_List, "GI_Sheet_Sel_TGList", Flex_TgIDList_ChNo, [](const datCh& r) { return int(r.TgList); },
     [](datCh& r, int v) { r.TgList = uint32_t(v); }, nullptr, Mode0},
};

// Stores references 0-based and shows them 1-based. Three paths: a read-only global talk group,
// typed text, and a list or cell pick.
void IdListCell(indCellCall& call)
{
    const IdListColumn* column = nullptr;
    for (const IdListColumn& c : kIdListColumns)
        if (c.Label == call.Label) column = &c;
    if (!column) return;
    cmcCellCapsule* cap = call.Cap;
    int value = column->Get(call.Rec);

    const ImageBytes image(call.Image());
    // When the digital talk-group mode bit is set, the talk-group column shows the image's global
    // talk group plus one and never writes the channel.
    if (call.Label == CL_Mch_TG_List && image.Bit(kDigitalTalkGroupMode, 0)) {
        // One talk group for every channel: shown here, set elsewhere.
        value = image.U16(kDigitalGlobalTalkGroup);
        ShowText(cap, Number(value + 1));
    } else {
        int changed = 0;
        // Typed text is parsed here rather than handed to the cell editor.
        if (cap->Phase == cpEditText) {
            // The pick lists show the current entries only, so a typed entry
            // number is taken as it is, within the lists' size.
            const std::string text = UpperAscii(Trimmed(cap->EditText));
            // Text starting with OF becomes "0"; otherwise only digits are kept. An empty result
            // leaves the value unchanged.
            const std::string typed = text.rfind("OF", 0) == 0 ? "0" : StripToDigitsAnd(text, "");
            if (!typed.empty()) {
                // The typed number is clamped to 1..500 and stored minus one. Example: "612"
                // stores 499 and shows 500; "0" stores 0 and shows 1.
                value = std::clamp(ParseDecimal(typed), 1, kIdListSize) - 1;
                changed = 1;
            }
            ShowText(cap, Number(value + 1));
        } else {
            const int key = cap->Key;
            // Space and Backspace are hidden from ChooseFromCells, then the key is restored so
            // later code sees the real key.
            if (key == cellkey::Space || key == cellkey::Backspace) cap->Key = 0;
            changed = ChooseFromCells(cap, column->Key, column->EntryLabel, value, cmNearestNumber, call.Result);
            cap->Key = key;
        }
        if (changed) {
            column->Set(call.Rec, value);
            call.Rec.Commit();
            value = column->Get(call.Rec);
        }
        // While an edit is starting the cell text is left alone; otherwise the 1-based number is
        // redrawn after any change.
        if (call.Result != erStartEdit) ShowText(cap, Number(value + 1));
    }
    if (column->GreyWhen(call)) Grey(cap);
    // Columns without a Dangling test leave ErrorMark as it was.
    if (column->Dangling) cap->ErrorMark = column->Dangling(call, value);
}

// ---- MSK repeater ----

void MskRepeaterCell(indCellCall& call)
{
    // Uses the MSK-code test: a PMR model with MSK signalling off gets dashes.
    if (!MskCodeApplies(call)) {
        Dashed(call.Cap, "----");
        return;
    }
    Place(call.Cap, kRight, kBottom);
    // A set MskRptNone flag is shown as 255, whatever RptC holds.
    int value = call.Rec.ChFlagsF.MskRptNone ? kMskRepeaterFlagValue : int(call.Rec.RptC);
    if (EditBoundedValue(call.Cap, "GI_Sheet_Sel_Mch_Msk_Rpt_1st_Pmr", "GI_Sheet_Sel_Mch_Msk_Rpt_2nd", value,
                         call.Result)) {
        // Picking 255 sets only the flag. Any other value clears the flag and stores the code.
        if (value == kMskRepeaterFlagValue) {
            call.Rec.ChFlagsF.MskRptNone = 1;
        } else {
            call.Rec.ChFlagsF.MskRptNone = 0;
            call.Rec.RptC = uint32_t(value);
        }
        call.Rec.Commit();
    }
    if (Mode3(call)) Grey(call.Cap);
}

// ---- Digital: NAC and unit ID ----

void RxNacCell(indCellCall& call)
{
    // Taken before the edit: the transmit NAC follows the receive NAC only if the two were equal.
    const bool followed = call.Rec.RxNac == call.Rec.TxNac;
    int nac = int(call.Rec.RxNac);
    if (EditIntWrap(call.Cap, nac, 0, kHighestNac, call.Result)) {
        call.Rec.RxNac = uint32_t(nac);
        // Example: with Rx = Tx = 5, setting Rx to 7 moves Tx to 7; with Tx = 9 it stays 9.
        if (followed) call.Rec.TxNac = uint32_t(nac);
        call.Rec.Commit();
    }
    if (Mode0(call)) Grey(call.Cap);
}

void TxNacCell(indCellCall& call)
{
    // Left-aligned for the number; moved to centre below only when the arrow replaces it.
    PlaceHorz(call.Cap, kLeft);
    int nac = int(call.Rec.TxNac);
    if (EditIntWrap(call.Cap, nac, 0, kHighestNac, call.Result)) {
        call.Rec.TxNac = uint32_t(nac);
        call.Rec.Commit();
    }
    if (Mode0(call)) Grey(call.Cap);
    // When the two NACs are equal the number is replaced by an arrow, except while an edit is
    // starting, so the editor still gets the number.
    if (call.Rec.TxNac == call.Rec.RxNac && call.Result != erStartEdit) {
        ShowText(call.Cap, "<-");
        PlaceHorz(call.Cap, kCentre);
    }
}

void DigitalUnitCell(indCellCall& call)
{
    const ImageBytes image(call.Image());
    // Bit 7 makes the unit ID global and read-only; bit 5 then picks the auto base, shown with
    // ****.
    if (image.Bit(kDigitalUnitIdMode, 7)) {
        char text[32];
        if (image.Bit(kDigitalUnitIdMode, 5))
            std::snprintf(text, sizeof text, "%d****", image.U16(kDigitalAutoUnitIdBase));
        else
            std::snprintf(text, sizeof text, "%d", image.U16(kDigitalGlobalUnitId));
        ShowText(call.Cap, text);
    } else {
        int unit = int(call.Rec.UnitDec);
        // The channel's own unit runs from 1 to the call's UnitIdMax.
        if (EditIntWrap(call.Cap, unit, 1, call.UnitIdMax, call.Result)) {
            call.Rec.UnitDec = uint32_t(unit);
            call.Rec.Commit();
        }
    }
    if (Mode0(call)) Grey(call.Cap);
}

// ---- The family ----

constexpr LabelBehaviourEntry kChannelCells[] = {
    {CL_Mch_No, NumberCell},
    {CL_Mch_Atr, AttributeCell},
    {CL_Mch_Inh, ChoiceCell},
    {CL_Mch_FreqR, FrequencyCell},
    {CL_Mch_FreqT, FrequencyCell},
    {CL_Mch_TxInh, ChoiceCell},
    {CL_Mch_Nar, ChoiceCell},
    {CL_Mch_CTone_R, ToneCell},
    {CL_Mch_CTone_T, ToneCell},
    {CL_Mch_Text, NameCell},
    {CL_Mch_Compander, ChoiceCell},
    {CL_Mch_PwrSave, ChoiceCell},
    {CL_Mch_Tot, ChoiceCell},
    {CL_Mch_RfPo, ChoiceCell},
    {CL_Mch_Lockout, ChoiceCell},
    {CL_Mch_Scan, BitCell},
    {CL_Mch_AutoChScan, ChoiceCell},
    {CL_Mch_AutoReset, ChoiceCell},
    {CL_Mch_CH_Mute_Lmr, ChoiceCell},
    {CL_Mch_2Tone, ChoiceCell},
    {CL_Mch_Log, ChoiceCell},
    {CL_Mch_Scan_Inc, ChoiceCell},
    {CL_Mch_Scan_List, ChoiceCell},
    {CL_Mch_Scan_ListSel, ChoiceCell},
    {CL_Mch_Scrm_On, ChoiceCell},
    {CL_Mch_Scrm_Type, ScramblerTypeCell},
    {CL_Mch_Scrm_Code, ScramblerCodeCell},
    {CL_Mch_Sql_Tight, ChoiceCell},
    {CL_Mch_RxCNo2, BitCell},
    {CL_Mch_ZEPH_Fleet_Dec, FleetCell},
    {CL_Mch_ZEPH_Unit_Dec, TrunkUnitCell},
    {CL_Mch_ZEPH_Ind_List, IdListCell},
    {CL_Mch_ZEPH_TG_List, IdListCell},
    {CL_Mch_ZEPH_TxInh, ChoiceCell},
    {CL_Mch_ZEPH_MsgTrunking, ChoiceCell},
    {CL_Mch_Multisite_Unit_Dec, TrunkUnitCell},
    {CL_Mch_Multisite_Ind_List, IdListCell},
    {CL_Mch_Multisite_TG_List, IdListCell},
    {CL_Mch_Nar_Pmr, ChoiceCell},
    {CL_Mch_Lockout_Pmr, ChoiceCell},
    {CL_Mch_AutoReset_Pmr, ChoiceCell},
    {CL_Mch_Log_Pmr, ChoiceCell},
    {CL_Mch_Moni, ChoiceCell},
    {CL_Mch_Sel, ChoiceCell},
    {CL_Mch_Call, ChoiceCell},
    {CL_Mch_PTT, ChoiceCell},
    {CL_Mch_CH_Mute, ChoiceCell},
    {CL_Mch_Form, ChoiceCell},
    {CL_Mch_Rpt_C, ChoiceCell},
    {CL_Mch_Rpt_L, ChoiceCell},
    {CL_Mch_Stn_C, ChoiceCell},
    {CL_Mch_Stn_L, ChoiceCell},
    {CL_Mch_Id_C, ChoiceCell},
    {CL_Mch_Id_L, ChoiceCell},
    {CL_Mch_Pos, ChoiceCell},
    {CL_Mch_RxCNo, BitCell},
    {CL_Mch_RxCNoDtmf, ChoiceCell},
    {CL_Mch_DtmfDec, ChoiceCell},
    {CL_Mch_AutoReset_Kovr, ChoiceCell},
    {CL_Mch_Log_Kovr, ChoiceCell},
    {CL_Mch_TxInh_Kovr, ChoiceCell},
    {CL_Mch_Tot_Kovr, ChoiceCell},
    {CL_Mch_PwrSave_Kovr, ChoiceCell},
    {CL_Mch_Scan_Kovr, BitCell},
    {CL_Mch_Moni_Kovr, ChoiceCell},
    {CL_Mch_Sel_Kovr, ChoiceCell},
    {CL_Mch_Call_Kovr, ChoiceCell},
    {CL_Mch_PTT_Kovr, ChoiceCell},
    {CL_Mch_Form_Kovr, ChoiceCell},
    {CL_Mch_Rpt_C_Kovr, ChoiceCell},
    {CL_Mch_Rpt_L_Kovr, ChoiceCell},
    {CL_Mch_Msk_Sig, ChoiceCell},
    {CL_Mch_Msk_SendStatus, ChoiceCell},
    {CL_Mch_Msk_Rpt, MskRepeaterCell},
    {CL_Mch_Msk_Stn, ChoiceCell},
    {CL_Mch_Msk_RxCNo, BitCell},
    {CL_Mch_RxCNo2_Ltr, BitCell},
    {CL_Mch_Lockout_Dig, ChoiceCell},
    {CL_Mch_Dig_Sig, ChoiceCell},
    {CL_Mch_RxNac, RxNacCell},
    {CL_Mch_TxNac, TxNacCell},
    {CL_Mch_Unit_Dec, DigitalUnitCell},
    {CL_Mch_Ind_List, IdListCell},
    {CL_Mch_TG_List, IdListCell},
    {CL_Mch_Fast_Mute, ChoiceCell},
    {CL_Mch_SQL_Type, ChoiceCell},
    {CL_Mch_Encryption_No, ChoiceCell},
};

}  // namespace

// Called by the engine when a row is entered. It may append a channel or show the overflow
// message, and returns whether the row is now a channel of the bank.
bool EnterChannelRow(indCellCall& call) { return OnChannelOfBank(call); }

// Hands the label table to the caller as a span over a static array, so the span stays valid for
// the whole run.
std::span<const LabelBehaviourEntry> ChannelCellBehaviours() { return kChannelCells; }
