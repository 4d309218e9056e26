/*
 * Moves one group's repeater list between the working image and a repeater file; a group is a bank
 * for LTR and ZEPH repeaters and a site for site repeaters. Saving packs a header and one record
 * per repeater with BuildRepeaterExport, lays those bytes over a copy of the working image and
 * writes it as a map-revision-4 file. Loading reads a revision-3 or revision-4 file into a scratch
 * image and checks its coverage. ReadGroupFile then parses it into a GroupFile, and
 * MergeRepeaterFile checks room and lets StoreGroup resize the group and apply the records.
 * g_fileName holds the path that later save dialogs offer.
 */
#include "model/RepeaterFiles.h"

#include "cells/CellQueries.h"
#include "core/CellNames.h"
#include "core/EventIds.h"
#include "core/cmcEeprom.h"
#include "core/cmcEvMan.h"
#include "core/cmcGTex.h"
#include "core/cmcIcfFile.h"
#include "model/ImageBytes.h"
#include "model/ListRows.h"
#include "model/ModelContext.h"
#include "model/TableAccess.h"
#include "model/datCh.h"
#include "model/indEnviron.h"
#include "model/indMain.h"
#include "platform/base/Folders.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <array>

namespace {

using namespace RepeaterFile;

// Only these two revisions pass AcceptRepeaterMapRev on load, and SaveRepeaterFile always writes
// revision 4.
constexpr int kMapRev3 = 3;
constexpr int kMapRev4 = 4;
constexpr int kAdrBit = 16;
constexpr int kImageSize = 328550;

// The group attributes in the working image: the home repeaters and group
// flag of a bank's LTR or ZEPH record, the collecting repeaters of a site.
using WorkTables::Banks, WorkTables::Sites, WorkTables::LtrBankRecords, WorkTables::ZephBankRecords;
constexpr int kGroupFlagBit = WorkTables::BankRecordLayout::GroupFlagBit;

// The first collecting repeater of site s; the second is in the next byte.
constexpr int SiteCollecting(int s)
{
    return WorkTables::MultisiteSites + WorkTables::MultisiteSiteSize * s + WorkTables::MultisiteCollectingByte;
}

// Record byte 8: bits 0-2 receive data, transmit data, narrow; bits 3-4 the
// RF power code. Byte 9 bit 0: not a phone repeater.
constexpr int kPowerShift = 3;
constexpr int kDataBits = 0x07;

// Path of the last file saved, or loaded from a revision-3 file; while empty, RepeaterFileName
// falls back to an Untitled name in the working folder.
std::string g_fileName;

// The header and records of one group, whatever the file's revision.
struct GroupFile {
    // Set only for revision-3 files, which carry no second home and no site marks, so
    // StoreGroupAttributes and StoreGroup write zero or clear those.
    bool v3 = false;
    int count = 0;
    int flag = 0;
    int mark1 = 0;  // the (first) home repeater, 1-based
    int mark2 = 0;  // the second home repeater of a ZEPH bank
    int site1 = 0;  // the collecting repeaters of a site
    int site2 = 0;
    std::vector<std::array<uint8_t, RecordSize>> records;
};

// LTR and ZEPH groups are banks in [0, Banks), site groups are sites in [0, Sites); any other kind
// is invalid.
bool ValidGroup(int group, int kind)
{
    if (kind == kKindLtrRepeater || kind == kKindZephRepeater) return group >= 0 && group < Banks;
    return kind == kKindSiteRepeater && group >= 0 && group < Sites;
}

// Does nothing while there is no event manager; the second event parameter is always 0.
void Send(int type, intptr_t p1)
{
    if (g_EvMan) g_EvMan->Send(type, p1, 0);
}

std::string Title() { return g_GTex.GetText("GI_Sys_AppTitle", 0); }

// Reads the header and the records the file covers; a revision-4 file that
// does not hold every byte of its header and records is refused.
int ReadGroupFile(const cmcEeprom& scratch, const cmcIcfFile* file, int mapRev, int kind, GroupFile& out)
{
    const ImageBytes bytes(scratch);
    const int perGroup = ItemsPerGroup(kind);
    int first = 0;
    // Revision 3 has a fixed layout: the flag in bit 0 of byte 0, the home mark in byte 1, the
    // count in byte 4, and records at V3Records. Revision 4 stores the records' start offset in
    // byte 0, then count, flag, two home marks and two site marks.
    if (mapRev == kMapRev3) {
        out.v3 = true;
        out.flag = bytes.U8(0) & 1;
        out.mark1 = bytes.U8(1);
        out.count = std::min(bytes.U8(4), V3RecordCount);
        first = V3Records;
    } else {
        first = bytes.U8(0);
        out.count = bytes.U8(1);
        out.flag = bytes.U8(2) & 1;
        out.mark1 = bytes.U8(3);
        out.mark2 = bytes.U8(4);
        out.site1 = bytes.U8(5);
        out.site2 = bytes.U8(6);
    }
    // More repeaters than a group takes are cut; a mark past the cut goes.
    out.count = std::min(out.count, perGroup);
    // Example: if a group takes 4, a file counting 6 with mark1 = 5 keeps 4 records and mark1
    // becomes 0, meaning no home.
    if (out.mark1 > perGroup) out.mark1 = 0;
    if (out.mark2 > perGroup) out.mark2 = 0;
    if (mapRev == kMapRev4 && file != nullptr) {
        // Every byte of the header and of the records read must be in the file.
        const std::vector<uint8_t>& loaded = file->LoadedBitmap();
        // The check runs to the end of the header, or to the last byte of the last record if that
        // is further. Address a is bit a%8 of bitmap byte a/8, so address 13 is bit 5 of byte 1; a
        // bitmap too short for an address also fails.
        const int last = std::max(HeaderSize - 1, first + RecordSize * out.count - 1);
        for (int a = 0; a <= last; ++a)
            if (size_t(a / 8) >= loaded.size() || !((loaded[size_t(a / 8)] >> (a % 8)) & 1)) return kIcfCoverage;
    }
    for (int i = 0; i < out.count; ++i) {
        std::array<uint8_t, RecordSize> r{};
        bytes.Read(first + RecordSize * i, r.data(), RecordSize);
        out.records.push_back(r);
    }
    return kIcfOk;
}

// Room for more repeaters in the list (and the clone memory).
int Room(int group, int kind)
{
    int room = 0;
    if (kind == kKindLtrRepeater)
        room = MaxItemsThatFit(CT_Rpt, ItemsPerGroup(kind) * Banks - ListItemTotal(kind), group);
    else if (kind == kKindZephRepeater)
        room = MaxItemsThatFit(CT_ZEPH_Rpt, ItemsPerGroup(kind) * Banks - ListItemTotal(kind), group);
    else
        room = ItemsPerGroup(kind) * Sites - ListItemTotal(kind);
    return std::max(room, 0);
}

// Writes the group header values into the bank or site record; for revision-3 files the second
// home and both collecting repeaters are written as 0.
void StoreGroupAttributes(cmcEeprom& image, const GroupFile& f, int group, int kind)
{
    ImageBytes bytes(&image);
    if (kind == kKindLtrRepeater) {
        const int at = LtrBankRecords.At(group);
        bytes.SetU8(at + LtrBankRecords.Home, f.mark1);
        bytes.SetBit(at + LtrBankRecords.GroupFlag, kGroupFlagBit, f.flag);
    } else if (kind == kKindZephRepeater) {
        const int at = ZephBankRecords.At(group);
        bytes.SetU8(at + ZephBankRecords.Home, f.mark1);
        bytes.SetU8(at + ZephBankRecords.SecondHome, f.v3 ? 0 : f.mark2);
        bytes.SetBit(at + ZephBankRecords.GroupFlag, kGroupFlagBit, f.flag);
    } else {
        const int at = SiteCollecting(group);
        bytes.SetU8(at, f.v3 ? 0 : f.site1);
        bytes.SetU8(at + 1, f.v3 ? 0 : f.site2);
    }
}

// Big-endian: bytes 00 01 02 03 give 0x00010203.
uint32_t U32(const std::array<uint8_t, RecordSize>& r, int at)
{
    return uint32_t(r[size_t(at)]) << 24 | uint32_t(r[size_t(at) + 1]) << 16 | uint32_t(r[size_t(at) + 2]) << 8 |
           uint32_t(r[size_t(at) + 3]);
}

void StoreGroup(const GroupFile& f, int group, int kind)
{
    cmcEeprom& image = g_Main->CurrentImage();
    cmcEeprom& initial = g_Main->InitialImage();
    const int length = ItemsPerGroup(kind) * (kind == kKindSiteRepeater ? Sites : Banks);
    const int c = GroupItemCount(group, kind);
    const int n = f.count;
    const int first = GroupFirstItem(group, kind);

    // The new count is set before the group is resized; when shrinking a site group, the old count
    // c is put back during the deletions and n is set again after.
    SetGroupItemCount(group, n, kind);
    StoreGroupAttributes(image, f, group, kind);
    if (n < c) {
        if (kind == kKindSiteRepeater) SetGroupItemCount(group, c, kind);
        // Each call removes the item at first + n, so c - n calls drop the group's tail; growing
        // inserts n - c items at the old end, first + c.
        for (int k = 0; k < c - n; ++k) RenumberAfterDeleteInGroup(image, initial, length, kind, first + n, group + 1);
        SetGroupItemCount(group, n, kind);
    } else {
        for (int k = 0; k < n - c; ++k) RenumberAfterInsertInGroup(image, initial, length, kind, first + c, group + 1);
    }

    // Each item first goes through CopyItemFromImage; a record whose receive frequency is zero
    // stops there, which is how an export writes a repeater that has none.
    for (int i = 0; i < n; ++i) {
        const int item = first + i;
        CopyItemFromImage(image, initial, kind, item, nullptr);
        const auto& r = f.records[size_t(i)];
        const uint32_t rx = U32(r, 0);
        if (rx == 0) continue;
        datCh rpt(&image);
        rpt.Unpack(kind, item);
        rpt.RptRxFreq = int32_t(rx);
        rpt.RptTxFreq = int32_t(U32(r, 4));
        // Example: byte 8 = 0x1D gives data bits 0x05 and power code (0x1D >> 3) & 3 = 3.
        rpt.RptRfPo = uint8_t(ReadRfPower((r[8] >> kPowerShift) & 3));
        rpt.RptFlags.SetValue(uint8_t((rpt.RptFlags.Value() & ~kDataBits) | (r[8] & kDataBits)));
        rpt.RptPhoneBankType.Phone = !(r[9] & 1);
        const int position = i + 1;
        // Marks are 1-based positions, so 0 matches no item. Example: mark1 = 2 in a revision-4
        // file makes only the second item HomeRpt, and mark1 takes precedence over the site marks.
        // With no mark, the home attribute is cleared.
        if (f.v3) {
            if (f.mark1 != 0)
                rpt.Attr.HomeRpt = position == f.mark1;
            else
                rpt.Attr.ClearHome = 1;
            rpt.Attr.HomeRpt2 = 0;
            rpt.Attr.SiteHome1 = 0;
            rpt.Attr.SiteHome2 = 0;
        } else if (f.mark1 != 0) {
            rpt.Attr.HomeRpt = position == f.mark1;
            rpt.Attr.HomeRpt2 = position == f.mark2;
        } else if (f.site1 != 0) {
            rpt.Attr.SiteHome1 = position == f.site1;
            rpt.Attr.SiteHome2 = position == f.site2;
        } else {
            rpt.Attr.ClearHome = 1;
        }
        rpt.Commit();
    }
}

}  // namespace

bool AcceptRepeaterMapRev(int mapRev) { return mapRev == kMapRev3 || mapRev == kMapRev4; }

// Returns the header followed by n records, all zero-filled first; an invalid group gives a header
// with count 0.
std::vector<uint8_t> BuildRepeaterExport(int group, int kind)
{
    const cmcEeprom& image = g_Main->CurrentImage();
    const ImageBytes bytes(image);
    const int n = ValidGroup(group, kind) ? std::min(GroupItemCount(group, kind), ItemsPerGroup(kind)) : 0;
    std::vector<uint8_t> out(size_t(HeaderSize + RecordSize * n), 0);
    // Byte 0 holds the records' offset, which ReadGroupFile uses as their start in revision-4
    // files.
    out[0] = HeaderSize;
    out[1] = uint8_t(n);
    if (kind == kKindLtrRepeater) {
        const int at = LtrBankRecords.At(group);
        out[2] = uint8_t(bytes.Bit(at + LtrBankRecords.GroupFlag, kGroupFlagBit));
        out[3] = uint8_t(bytes.U8(at + LtrBankRecords.Home));
    } else if (kind == kKindZephRepeater) {
        const int at = ZephBankRecords.At(group);
        out[2] = uint8_t(bytes.Bit(at + ZephBankRecords.GroupFlag, kGroupFlagBit));
        out[3] = uint8_t(bytes.U8(at + ZephBankRecords.Home));
        out[4] = uint8_t(bytes.U8(at + ZephBankRecords.SecondHome));
    } else if (kind == kKindSiteRepeater) {
        out[5] = uint8_t(bytes.U8(SiteCollecting(group)));
        out[6] = uint8_t(bytes.U8(SiteCollecting(group) + 1));
    }
    const int first = n > 0 ? GroupFirstItem(group, kind) : 0;
    for (int i = 0; i < n; ++i) {
        datCh rpt(const_cast<cmcEeprom*>(&image));
        rpt.Unpack(kind, first + i);
        if (rpt.RptRxFreq == 0) continue;  // ten zero bytes
        uint8_t* r = &out[size_t(HeaderSize + RecordSize * i)];
        const auto put32 = [](uint8_t* at, uint32_t v) {
            for (int k = 0; k < 4; ++k) at[k] = uint8_t(v >> (24 - 8 * k));
        };
        // Frequencies are stored big-endian, so 0x01020304 becomes 01 02 03 04.
        put32(r, uint32_t(rpt.RptRxFreq));
        put32(r + 4, uint32_t(rpt.RptTxFreq));
        // Site repeaters export only frequencies and power; their data bits and byte 9 stay 0.
        const int data = kind == kKindSiteRepeater ? 0 : rpt.RptFlags.Value() & kDataBits;
        r[8] = uint8_t(data | WriteRfPower(rpt.RptRfPo) << kPowerShift);
        r[9] = uint8_t(kind == kKindSiteRepeater ? 0 : !rpt.RptPhoneBankType.Phone);
    }
    return out;
}

// Returns 0 on success, -1 after an overflow message, or kIcfData without a main model or valid
// group.
int MergeRepeaterFile(const cmcEeprom& scratch, int mapRev, int group, int kind)
{
    if (!g_Main || !ValidGroup(group, kind)) return kIcfData;
    GroupFile f;
    // With no file, ReadGroupFile skips the coverage test and always returns kIcfOk, so its result
    // is not needed here.
    ReadGroupFile(scratch, nullptr, mapRev, kind, f);
    const int c = GroupItemCount(group, kind);
    // Example: 3 items now, room for 2 more and 6 in the file gives 5 < 6, so the file is refused
    // before anything changes.
    if (c + Room(group, kind) < f.count) {
        plat::MessageBox(g_GTex.GetText("GI_AppMess_ChErr_Overflow", 0), Title(), plat::MB_OK | plat::MB_ICONERROR);
        return -1;
    }
    {
        // The group loaded into is the one named here, not the one some open
        // sheet shows: its home marks are the ones the records set.
        const ScopedListGroup named(group);
        StoreGroup(f, group, kind);
        g_Main->Pack(g_Main->CurrentImage());
    }
    // The event carries how many rows changed, not the new count.
    if (f.count < c) Send(ev::RowsRemoved, c - f.count);
    if (f.count > c) Send(ev::RowsAdded, f.count - c);
    g_Main->MarkModified();
    Send(ev::RepaintLabelled, 0);
    Send(ev::RefreshSheetTitles, 0);
    return 0;
}

// Returns the load, coverage or parse error, or else MergeRepeaterFile's result; coverage and
// parse errors are shown here.
int LoadRepeaterFile(const std::string& path, int group, int kind)
{
    if (!g_Main || !ValidGroup(group, kind)) return kIcfData;
    cmcEeprom scratch;
    scratch.Resize(kImageSize);
    plat::ScopedHourglass hourglass;
    cmcIcfFile file;
    file.SetImage(&scratch);
    file.SetModelCode(g_Main->ModelCode());
    file.SetSubCode(g_Main->SubCode());
    // The header callback defers to the main model's model-code check, and the map-revision
    // callback admits only revisions 3 and 4.
    file.SetHeaderCheck(
        {[](void*, int model, int sub, int* error) { return g_Main->CheckModelCode(model, sub, error); }, nullptr});
    file.SetMapRevCheck({[](void*, int mapRev) { return AcceptRepeaterMapRev(mapRev); }, nullptr});
    if (const int read = file.Load(path, nullptr); read != kIcfOk) return read;

    const int mapRev = file.GetMapRev();
    // Revision 3 is checked against the fixed range that ends at V3Last; revision 4 is checked
    // record by record inside ReadGroupFile.
    if (mapRev == kMapRev3) {
        const dst_AdrRange ranges[] = {{0, V3Last}, {1, 0}};
        if (const int coverage = file.CheckCoverage(ranges); coverage != kIcfOk) {
            ShowFileError(coverage);
            return coverage;
        }
    }
    // A revision-4 file must hold its whole header and every record it counts.
    GroupFile f;
    if (const int read = ReadGroupFile(scratch, &file, mapRev, kind, f); read != kIcfOk) {
        ShowFileError(read);
        return read;
    }
    // The merge parses the scratch image again, without the coverage test.
    const int merged = MergeRepeaterFile(scratch, mapRev, group, kind);
    // Only a successful revision-3 load updates the working folder and remembered file name.
    if (merged == 0 && mapRev == kMapRev3) {
        g_Main->SetFolder(plat::FolderOf(path));
        SetRepeaterFileName(path);
    }
    return merged;
}

// Returns the file save result; on success the folder and remembered file name are updated.
int SaveRepeaterFile(const std::string& path, int group, int kind)
{
    if (!g_Main || !ValidGroup(group, kind)) return kIcfData;
    // The file is written from a copy: its bytes after the records are the
    // working image's, and the working image itself never changes.
    cmcEeprom copy;
    copy.Assign(g_Main->CurrentImage());
    const std::vector<uint8_t> data = BuildRepeaterExport(group, kind);
    for (size_t k = 0; k < data.size(); ++k) copy.SetByte(int(k), data[k]);
    // Byte 1 of the export is its record count, which sets how far the saved range reaches.
    const int n = data[1];

    cmcIcfFile file;
    file.SetImage(&copy);
    file.SetModelCode(g_Main->ModelCode());
    file.SetSubCode(g_Main->SubCode());
    file.SetMapRev(kMapRev4);
    file.SetComment(Comment);
    file.SetAdrBit(kAdrBit);
    // The saved range runs from address 0 to V4Tail plus the records, so its length grows with the
    // count.
    const dst_AdrRange ranges[] = {{0, V4Tail + RecordSize * n}, {1, 0}};
    int result = kIcfOk;
    {
        plat::ScopedHourglass hourglass;
        result = file.Save(path, ranges);
    }
    if (result == kIcfOk) {
        g_Main->SetFolder(plat::FolderOf(path));
        SetRepeaterFileName(path);
    }
    return result;
}

namespace {

// The default extension and the filter are items 0 and 1 of the same text entry.
plat::FileDialog RepeaterDialog(const std::string& fileName)
{
    plat::FileDialog dialog;
    dialog.defaultExt = g_GTex.GetText("GI_Sys_Dialog_FOpenRpt", 0);
    dialog.filter = g_GTex.GetText("GI_Sys_Dialog_FOpenRpt", 1);
    dialog.initialDir = g_Main ? g_Main->Folder() : std::string();
    dialog.fileName = fileName;
    return dialog;
}

}  // namespace

// Returns 1 when the dialog is cancelled and 0 otherwise, even if the load then fails.
int ImportRepeaterList(int group, int kind, plat::Form* owner)
{
    plat::FileDialog dialog = RepeaterDialog("");
    if (!plat::ExecuteOpenDialog(dialog, owner)) return 1;
    LoadRepeaterFile(dialog.fileName, group, kind);
    return 0;
}

// Offers the remembered file name; returns 1 on cancel and 0 otherwise, whatever the save returns.
int ExportRepeaterList(int group, int kind, plat::Form* owner)
{
    plat::FileDialog dialog = RepeaterDialog(plat::FileNameOf(RepeaterFileName()));
    if (!plat::ExecuteSaveDialog(dialog, owner)) return 1;
    SaveRepeaterFile(dialog.fileName, group, kind);
    return 0;
}

void SetRepeaterFileName(const std::string& path) { g_fileName = path; }

// Example: with no remembered path, folder "/data" gives "/data/Untitled" and an empty folder
// gives "Untitled".
std::string RepeaterFileName()
{
    if (!g_fileName.empty()) return g_fileName;
    const std::string folder = g_Main ? g_Main->Folder() : std::string();
    return folder.empty() || folder.back() == '/' ? folder + "Untitled" : folder + "/Untitled";
}
