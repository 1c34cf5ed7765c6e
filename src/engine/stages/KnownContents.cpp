/*
 * Keeps what is known of a batch's contents in a dense list of slots, reached through a table that
 * gives each record its slot number. A batch begins with Reset, and the setters then touch the
 * slot of their own record alone, which is why they take no lock.
 */
#include "engine/stages/KnownContents.h"

namespace gemmary {

KnownContents::KnownContents(std::size_t recordCount) : slotOf_(recordCount, kNone) {}

void KnownContents::Reset(const std::vector<quint32>& candidates)
{
    // Clears the entries of the previous batch alone, so the cost follows the batch sizes and not
    // the number of records.
    for (const Slot& slot : slots_)
        slotOf_[slot.index] = kNone;
    slots_.assign(candidates.size(), Slot{});
    for (std::size_t s = 0; s < candidates.size(); ++s) {
        slotOf_[candidates[s]] = quint32(s);
        slots_[s].index = candidates[s];
    }
}

void KnownContents::SetCached(quint32 index, const KnownContent& content)
{
    if (Slot* slot = slotFor(index)) {
        slot->content = content;
        slot->cached = content.has != 0;
    }
}

void KnownContents::SetFirstBlock(quint32 index, quint32 key)
{
    if (Slot* slot = slotFor(index)) {
        slot->content.has |= KnownContent::FirstBlock;
        slot->content.firstBlock = key;
        slot->fresh = true;
    }
}

void KnownContents::SetFull(quint32 index, const ContentDigest& digest)
{
    if (Slot* slot = slotFor(index)) {
        slot->content.has |= KnownContent::Full;
        slot->content.digest = digest;
        slot->fresh = true;
    }
}

} // namespace gemmary
