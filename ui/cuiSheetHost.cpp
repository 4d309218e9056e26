/*
 * Keeps one host of callbacks for the whole program and answers each question of the sheet code
 * through it, with a fixed default whenever an entry is empty. The sheethost functions look the
 * host up again on every call, so a newly assigned host is seen at once. ScopedSheetHost moves the
 * current host aside, installs its own and moves the old one back when destroyed, so guards must
 * end in the reverse order of their creation.
 */
#include "ui/cuiSheetHost.h"

#include "core/cmcEeprom.h"
#include "model/ModelContext.h"
#include "model/datCh.h"

#include <utility>

cuiSheetHost& CurrentSheetHost()
{
    // A function-local static is built on the first call, and every caller after that shares the
    // same object.
    static cuiSheetHost host;
    return host;
}

namespace sheethost {

bool CustomerMode()
{
    const cuiSheetHost& host = CurrentSheetHost();
    return host.CustomerMode && host.CustomerMode();
}

bool IsPmrModel()
{
    const cuiSheetHost& host = CurrentSheetHost();
    if (host.IsPmrModel) return host.IsPmrModel();
    // With no callback set, the model counts as PMR only when the channel record kind equals
    // kKindPmrChannel.
    return ChannelRecordKind() == kKindPmrChannel;
}

bool IsLmrModel()
{
    const cuiSheetHost& host = CurrentSheetHost();
    if (host.IsLmrModel) return host.IsLmrModel();
    // With no callback set, the answer is the opposite of IsPmrModel, which may itself fall back
    // to the record kind.
    return !IsPmrModel();
}

int PickerBank()
{
    const cuiSheetHost& host = CurrentSheetHost();
    return host.PickerBank ? host.PickerBank() : 0;
}

bool RowDeleteRunning()
{
    const cuiSheetHost& host = CurrentSheetHost();
    return host.RowDeleteRunning && host.RowDeleteRunning();
}

bool ListPrinting()
{
    const cuiSheetHost& host = CurrentSheetHost();
    return host.ListPrinting && host.ListPrinting();
}

bool ApplicationInactive()
{
    const cuiSheetHost& host = CurrentSheetHost();
    return host.ApplicationInactive && host.ApplicationInactive();
}

void ClearApplicationInactive()
{
    const cuiSheetHost& host = CurrentSheetHost();
    if (host.ClearApplicationInactive) host.ClearApplicationInactive();
}

bool DocumentModified()
{
    const cuiSheetHost& host = CurrentSheetHost();
    return host.DocumentModified && host.DocumentModified();
}

void TakeBackMadeItem(const dst_MadeItem& made, bool modifiedBefore)
{
    const cuiSheetHost& host = CurrentSheetHost();
    if (host.TakeBackMadeItem) host.TakeBackMadeItem(made, modifiedBefore);
}

bool ImageBit(int address, int bit)
{
    const cmcEeprom* image = CurrentModelContext().CurrentImage;
    if (image == nullptr || !image->IsValid(address)) return false;
    // The byte is shifted right by bit and only its low bit is kept: byte 0x0C with bit 2 gives
    // true.
    return (image->GetByte(address) >> bit & 1) != 0;
}

} // namespace sheethost

// The previous host is moved out before the new one is assigned over the moved-from static.
ScopedSheetHost::ScopedSheetHost(cuiSheetHost host) : m_previous(std::move(CurrentSheetHost()))
{
    CurrentSheetHost() = std::move(host);
}

ScopedSheetHost::~ScopedSheetHost() { CurrentSheetHost() = std::move(m_previous); }
