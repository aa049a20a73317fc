/*
 * Doubles the slot table by rehashing into a new one, leaving the index untouched if allocation
 * fails, and releases it.
 */
#include "hash_index.h"

#include <cstdlib>

#include "allocate.h"

namespace kiv::internal {

bool reserveEntry(HashIndex& index, const char* function, KivError* error) {
    const size_t slots = index.slots ? index.mask + 1 : 0;
    // With 64 slots the 32nd entry still fits (64 <= 64); the 33rd grows the table to 128. The
    // free slots are what end every probe loop.
    if (2 * (index.count + 1) <= slots) return true;
    const size_t grown = slots ? 2 * slots : 64;
    HashSlot* table = static_cast<HashSlot*>(allocateArray(grown, sizeof(HashSlot), 0, function, "an index", error));
    if (!table) return false;
    for (size_t i = 0; i < grown; ++i) table[i] = HashSlot{0, NO_ENTRY};
    for (size_t i = 0; i < slots; ++i) {
        const HashSlot& slot = index.slots[i];
        if (slot.entry == NO_ENTRY) continue;
        // The wider mask moves home slots: hash 70 goes from 6 of 64 to 70 of 128.
        size_t j = slot.hash & (grown - 1);
        while (table[j].entry != NO_ENTRY) j = (j + 1) & (grown - 1);
        table[j] = slot;
    }
    std::free(index.slots);
    index.slots = table;
    index.mask = grown - 1;
    return true;
}

void releaseIndex(HashIndex& index) {
    std::free(index.slots);
    // Leaves an empty index that reserveEntry can start again.
    index = HashIndex();
}

}  // namespace kiv::internal
