/*
 * Builds the sheet test fixture. The caller's extra overlay lines, followed by the build's
 * language file, seed the cell world. The constructor sizes the window, loads the tree pictures in
 * image-list order and subscribes to events. Sheets are opened one at a time into the single owned
 * sheet slot, and the grid, focus, text and column helpers all read through that slot, so a sheet
 * must be open before they are called.
 */
#include "tests/sheets/SheetWorld.h"

#include "cells/ValueHandlers.h"
#include "cells/indActiveCell.h"
#include "core/EventIds.h"
#include "core/CellNames.h"
#include "core/cmcIcfFile.h"
#include "model/EepromMap.h"
#include "model/Unpacking.h"
#include "model/datCh.h"
#include "model/TableAccess.h"
#include "model/iuiSh_ChBank.h"
#include "model/iuiSh_Mch.h"
#include "tests/support/TestSupport.h"
#include "ui/cuiGrid.h"

#include <cstring>

namespace sheets {

namespace {

// The pictures of the tree's image list, in its order (the marks are 12 and
// 13).
const char* const TreeImageNames[] = {
    "imgIcon_Tree_Rig",   "imgIcon_Tree_Folder01", "imgIcon_Tree_Note01", "imgIcon_Tree_Note02",
    "imgIcon_Tree_Bank0", "imgIcon_Tree_Bank1",    "imgIcon_Tree_Bank2",  "imgIcon_Tree_Bank3",
    "imgIcon_Tree_Bank4", "imgIcon_Tree_Bank5",    "imgIcon_Tree_Bank6",  "imgIcon_Tree_Bank7",
    "imgIcon_Tree_WarnW_RB", "imgIcon_Tree_WarnE_RB",
};

// The extra lines go first so that their keys win over the language file's.
std::vector<std::string> Overlay(const std::vector<std::string>& more)
{
    std::vector<std::string> lines = more;
    const std::vector<std::string> file = LanguageFileLines();
    lines.insert(lines.end(), file.begin(), file.end());
    return lines;
}

} // namespace

std::vector<std::string> LanguageFileLines()
{
    const std::string bytes = qmtest::ReadFile(std::string(QM_OVERLAY_DIR) + "/QM7148HE.OVL");
    std::vector<std::string> lines;
    size_t start = 0;
    // Splitting on '\n' still takes a last line that has no newline, because end then falls back
    // to the string's size.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Stripping a trailing '\r' makes files with CRLF endings give the same lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The end key stops reading; it is not kept, and nothing after it is returned.
        if (line == "#End_Of_Ovl") break;
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

SheetWorld::SheetWorld(int modelType, const std::vector<std::string>& more)
    : world(Overlay(more), modelType)
{
    form.SetClientSize(900, 420);
    for (const char* name : TreeImageNames) images.AddArtwork(name);
    m_subscription = cmcEvSubscription(MemberEventHandler<&SheetWorld::OnEvent>(this));
}

SheetWorld::~SheetWorld()
{
    // Left to the defaults, the subscription (declared last) would go first; resetting the sheet
    // here first lets events its teardown sends still reach OnEvent.
    sheet.reset();
    m_subscription.Reset();
}

void SheetWorld::LoadInitialImage()
{
    const dst_AdrRange ranges[] = {{0, EepromMap::CloneLast}, {1, 0}};
    cmcIcfFile file;
    file.SetImage(&world.Main().InitialImage());
    file.SetModelCode(0x7143);
    // Only map revisions below 2 pass, and only headers of model 0x7143 or 0x7148.
    file.SetMapRevCheck({[](void*, int mapRev) { return mapRev < 2; }, nullptr});
    file.SetHeaderCheck({[](void*, int model, int, int*) { return model == 0x7143 || model == 0x7148; }, nullptr});
    file.SetCompareSize(0xFF80);
    // When MchRecordKind() returns 2 the PMR file is read, otherwise the LMR one.
    const std::string name = MchRecordKind() == 2 ? "InitialPMR.icf" : "InitialLMR.icf";
    ASSERT_EQ(file.Load(std::string(QM_OVERLAY_DIR) + "/" + name, ranges), kIcfOk);
    // The defaults are unpacked from the loaded image, and the document becomes a copy of it;
    // packing then brings the working tables in line.
    UnpackDefaults(world.Main().InitialImage());
    world.Image().Assign(world.Main().InitialImage());
    Pack();
}

iuiSh_ChBank& SheetWorld::OpenBank(int bank)
{
    const std::string key = MchRecordKind() == 2 ? "GI_Sheet_Mch_Pmr" : "GI_Sheet_Mch_Lmr";
    return Open<iuiSh_ChBank>(key, "Bank " + std::to_string(bank));
}

iuiSh_Mch& SheetWorld::OpenList(const std::string& key, const std::string& code, const cmcCellCapsule* origin)
{
    // Resetting first means the old sheet is gone before the new one is built on the same form.
    sheet.reset();
    auto made = std::make_unique<iuiSh_Mch>(&form, origin, 0, 0, &g_GTex, key, &images);
    iuiSh_Mch& shown = *made;
    // The reference is taken before the move; the object itself stays where it is, so it remains
    // valid.
    sheet = std::move(made);
    shown.SetCode(code);
    shown.Show();
    return shown;
}

cuiGrid& SheetWorld::Grid() const { return *sheet->Grid(); }

void SheetWorld::Focus()
{
    form.Show();
    Grid().SetFocus();
}

void SheetWorld::OnFirstOfTwoChannels(int label)
{
    Data()
        .BankCounts({2})
        .Channel(0, 146000000)
        .Channel(1, 146025000)
        .Item(1, 0, [](datCh& r) { std::memcpy(r.Text, "GATE        ", 12); });
    Pack();
    OpenBank(0);
    Focus();
    sheet->FocusCell(CT_Mch, label, 0);
}

// All 12 bytes are read, padding included, e.g. "GATE        ".
std::string SheetWorld::FirstChannelName() { return std::string(Data().Read(1, 0).Text, 12); }

std::string SheetWorld::Text(int col, int row)
{
    cmcCellCapsule capsule;
    sheet->FillCapsule(col, row, capsule);
    // The active cell handler writes the cell's display text into the filled capsule.
    indActiveCell().Exec(&capsule, 0);
    return capsule.Text;
}

int SheetWorld::ColumnOf(int label) const
{
    const auto* rows = dynamic_cast<const iuiSh_ListRows*>(sheet.get());
    // The loop row is used when the sheet has list rows and that row is not negative; otherwise
    // the grid's last row is used.
    const int row = rows != nullptr && rows->LoopRow() >= 0 ? rows->LoopRow() : Grid().RowCount() - 1;
    for (int col = 0; col < Grid().ColCount(); ++col)
        if (sheet->CellAt(col, row).Label == label) return col;
    return -1;
}

std::string SheetWorld::Cursor() const { return std::to_string(Grid().Col()) + "," + std::to_string(Grid().Row()); }

void SheetWorld::OnEvent(const dst_Event* event)
{
    // Only events in Sent mode are recorded.
    if (event->mode == dst_Event::Sent && (event->type == ev::RowsAdded || event->type == ev::RowsRemoved))
        rowEvents.emplace_back(event->type, event->p1);
}

} // namespace sheets
