/*
 * Holds the program's single ModelContext as a function-local static. The guards move the old
 * context, or only its list-row query, aside and move it back on destruction, so nested guards
 * must end in reverse order. The two readers fall back to 0 and to the LMR channel kind.
 */
#include "model/ModelContext.h"

#include "model/datCh.h"

#include <utility>

ModelContext& CurrentModelContext()
{
    static ModelContext context;
    return context;
}

ScopedModelContext::ScopedModelContext(ModelContext context) : m_previous(std::move(CurrentModelContext()))
{
    CurrentModelContext() = std::move(context);
}

ScopedModelContext::~ScopedModelContext() { CurrentModelContext() = std::move(m_previous); }

ScopedListGroup::ScopedListGroup(int group) : m_previous(std::move(CurrentModelContext().CurrentListRow))
{
    CurrentModelContext().CurrentListRow = [group] { return group; };
}

ScopedListGroup::~ScopedListGroup() { CurrentModelContext().CurrentListRow = std::move(m_previous); }

int IdentityPayloadByte(int position)
{
    const uint8_t* payload = CurrentModelContext().IdentityPayload;
    if (payload == nullptr || position < 0 || position >= IdentityPayload::Size) return 0;
    return payload[position];
}

int ChannelRecordKind()
{
    const auto& query = CurrentModelContext().MchRecordKind;
    return query ? query() : kKindLmrChannel;
}
