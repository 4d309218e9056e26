/*
 * Decides whether a bank hides a grid column, going by the bank's trunking type. Five fixed lists
 * of column labels hold the hidden columns, one list per type. HiddenLabelsOf picks the list by
 * testing the type predicates in order, and BankHidesColumn searches it for the label. A label in
 * none of the chosen list's entries, including an unknown one, is shown.
 */
#include "model/BankColumns.h"

#include "core/CellNames.h"
#include "model/TableAccess.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The columns each trunking type of bank has no use for.
constexpr std::initializer_list<int> LtrHidden = {
    CL_Mch_FreqR, CL_Mch_FreqT, CL_Mch_TxInh, CL_Mch_Nar, CL_Mch_CTone_R, CL_Mch_CTone_T, CL_Mch_PwrSave,
    CL_Mch_RfPo, CL_Mch_Lockout, CL_Mch_CH_Mute_Lmr, CL_Mch_Sql_Tight, CL_Mch_ZEPH_Fleet_Dec, CL_Mch_ZEPH_Unit_Dec,
    CL_Mch_ZEPH_Ind_List, CL_Mch_ZEPH_TG_List, CL_Mch_ZEPH_TxInh, CL_Mch_ZEPH_MsgTrunking,
    CL_Mch_Multisite_Unit_Dec, CL_Mch_Multisite_Ind_List, CL_Mch_Multisite_TG_List, CL_Mch_Log_Pmr, CL_Mch_Dig_Sig,
    CL_Mch_RxNac, CL_Mch_TxNac, CL_Mch_Unit_Dec, CL_Mch_Ind_List, CL_Mch_TG_List, CL_Mch_Fast_Mute, CL_Mch_SQL_Type,
    CL_Mch_Encryption_No, CL_Grp_BlockIdEnable, CL_Grp_BlockIdStart, CL_Grp_BlockIdEnd, CL_Mch_DNar, CL_Mch_EDivert};
// Vote zone banks keep the frequency, tone and power-save columns but hide the scan, scrambling
// and group ID columns; this is the only list that hides CL_Mch_Scan_Kovr.
constexpr std::initializer_list<int> VoteZoneHidden = {
    CL_Mch_RfPo, CL_Mch_Scan, CL_Mch_AutoChScan, CL_Mch_Scan_Inc, CL_Mch_Scan_List, CL_Mch_Scan_ListSel,
    CL_Mch_Scrm_On, CL_Mch_Scrm_Type, CL_Mch_Scrm_Code, CL_Mch_ZEPH_Fleet_Dec, CL_Mch_ZEPH_Unit_Dec,
    CL_Mch_ZEPH_Ind_List, CL_Mch_ZEPH_TG_List, CL_Mch_ZEPH_TxInh, CL_Mch_ZEPH_MsgTrunking,
    CL_Mch_Multisite_Unit_Dec, CL_Mch_Multisite_Ind_List, CL_Mch_Multisite_TG_List, CL_Mch_RxCNoDtmf,
    CL_Mch_Scan_Kovr, CL_Mch_Fast_Mute, CL_Mch_Encryption_No, CL_Grp_RxId, CL_Grp_TxId, CL_Grp_TxInh,
    CL_Grp_HomeRptCh, CL_Grp_PhonePriv, CL_Grp_BlockIdEnable, CL_Grp_BlockIdStart, CL_Grp_BlockIdEnd, CL_Mch_DNar};
// ZEPH banks hide only the fleet and message-trunking ZEPH columns, so the ZEPH unit, individual
// list, talk group and Tx inhibit columns stay visible.
constexpr std::initializer_list<int> ZephHidden = {
    CL_Mch_FreqR, CL_Mch_FreqT, CL_Mch_TxInh, CL_Mch_Nar, CL_Mch_CTone_R, CL_Mch_CTone_T, CL_Mch_Compander,
    CL_Mch_PwrSave, CL_Mch_RfPo, CL_Mch_Lockout, CL_Mch_CH_Mute_Lmr, CL_Mch_2Tone, CL_Mch_Log, CL_Mch_Scrm_Type,
    CL_Mch_Scrm_Code, CL_Mch_Sql_Tight, CL_Mch_ZEPH_Fleet_Dec, CL_Mch_ZEPH_MsgTrunking, CL_Mch_Multisite_Unit_Dec,
    CL_Mch_Multisite_Ind_List, CL_Mch_Multisite_TG_List, CL_Mch_RxCNoDtmf, CL_Mch_RxCNo2_Ltr, CL_Mch_Dig_Sig,
    CL_Mch_RxNac, CL_Mch_TxNac, CL_Mch_Unit_Dec, CL_Mch_Ind_List, CL_Mch_TG_List, CL_Mch_SQL_Type, CL_Grp_RxId,
    CL_Grp_TxId, CL_Grp_TxInh, CL_Mch_Mdc_System, CL_Mch_DNar, CL_Mch_EDivert};
// Multisite banks keep their own Multisite columns and the ZEPH fleet, Tx inhibit and
// message-trunking columns, but hide the scan columns as well as the frequency and tone columns.
constexpr std::initializer_list<int> MultisiteHidden = {
    CL_Mch_FreqR, CL_Mch_FreqT, CL_Mch_TxInh, CL_Mch_Nar, CL_Mch_CTone_R, CL_Mch_CTone_T, CL_Mch_Compander,
    CL_Mch_PwrSave, CL_Mch_RfPo, CL_Mch_Lockout, CL_Mch_Scan, CL_Mch_AutoChScan, CL_Mch_CH_Mute_Lmr, CL_Mch_2Tone,
    CL_Mch_Log, CL_Mch_Scan_Inc, CL_Mch_Scan_List, CL_Mch_Scan_ListSel, CL_Mch_Scrm_Type, CL_Mch_Scrm_Code,
    CL_Mch_Sql_Tight, CL_Mch_ZEPH_Unit_Dec, CL_Mch_ZEPH_Ind_List, CL_Mch_ZEPH_TG_List, CL_Mch_RxCNoDtmf,
    CL_Mch_RxCNo2_Ltr, CL_Mch_Dig_Sig, CL_Mch_RxNac, CL_Mch_TxNac, CL_Mch_Unit_Dec, CL_Mch_Ind_List, CL_Mch_TG_List,
    CL_Mch_SQL_Type, CL_Grp_RxId, CL_Grp_TxId, CL_Grp_TxInh, CL_Grp_PhonePriv, CL_Mch_Mdc_System, CL_Mch_DNar,
    CL_Mch_EDivert};
// Conventional banks keep frequencies and tones and hide every trunking-only column: all ZEPH and
// Multisite columns and the group ID, home repeater and block ID columns.
constexpr std::initializer_list<int> ConventionalHidden = {
    CL_Mch_ZEPH_Fleet_Dec, CL_Mch_ZEPH_Unit_Dec, CL_Mch_ZEPH_Ind_List, CL_Mch_ZEPH_TG_List, CL_Mch_ZEPH_TxInh,
    CL_Mch_ZEPH_MsgTrunking, CL_Mch_Multisite_Unit_Dec, CL_Mch_Multisite_Ind_List, CL_Mch_Multisite_TG_List,
    CL_Mch_RxCNoDtmf, CL_Grp_RxId, CL_Grp_TxId, CL_Grp_TxInh, CL_Grp_HomeRptCh, CL_Grp_PhonePriv,
    CL_Grp_BlockIdEnable, CL_Grp_BlockIdStart, CL_Grp_BlockIdEnd};

// The hidden columns of the bank's type; the type is tested in this order.
const std::initializer_list<int>& HiddenLabelsOf(int bank)
{
    // The first predicate that matches decides. A bank that would pass both the LTR and a later
    // test therefore gets the LTR list.
    if (IsLtrBank(bank)) return LtrHidden;
    if (IsVoteZoneBank(bank)) return VoteZoneHidden;
    if (IsZephBank(bank)) return ZephHidden;
    if (IsMultisiteBank(bank)) return MultisiteHidden;
    // Any bank that matches none of the four tests is treated as conventional.
    return ConventionalHidden;
}

} // namespace

bool BankHidesColumn(int bank, int label)
{
    const std::initializer_list<int>& hidden = HiddenLabelsOf(bank);
    // This is a linear search over a short list, and a label listed twice gives the same answer.
    return std::find(hidden.begin(), hidden.end(), label) != hidden.end();
}

