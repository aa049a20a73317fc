// An index beside a list the caller keeps: entries by a hash of their key,
// found in time independent of their number. Open addressing over a table
// of a power of two slots, at most half of them used; each slot holds the
// entry's number and its hash, so that growing needs no key again. The
// caller compares keys: a lookup walks the slots of equal hash and asks it
// of each.
#ifndef KIV_HASH_INDEX_H
#define KIV_HASH_INDEX_H

#include <cstddef>
#include <cstdint>

struct KivError;

namespace kiv::internal {

// The number of no entry.
constexpr uint32_t NO_ENTRY = UINT32_MAX;

struct HashSlot {
    uint32_t hash;
    uint32_t entry;  // NO_ENTRY for a free slot
};

struct HashIndex {
    HashSlot* slots = nullptr;
    size_t mask = 0;  // slots - 1, or 0 before the first entry
    size_t count = 0;
};

// The hash of `length` bytes (FNV-1a, folded to 32 bits).
inline uint32_t hashBytes(const char* bytes, size_t length) {
    uint64_t hash = 14695981039346656037ULL;
    for (size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ULL;
    }
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// A hash mixed with a number (for keys of a name and a number).
inline uint32_t mixHash(uint32_t hash, uint32_t number) {
    uint64_t mixed = (static_cast<uint64_t>(hash) << 32 | number) * 0x9E3779B97F4A7C15ULL;
    return static_cast<uint32_t>(mixed >> 32);
}

// The entry of hash `hash` for which same(entry) holds, or NO_ENTRY.
template <typename Same>
uint32_t findEntry(const HashIndex& index, uint32_t hash, const Same& same) {
    if (!index.slots) return NO_ENTRY;
    for (size_t i = hash & index.mask;; i = (i + 1) & index.mask) {
        const HashSlot& slot = index.slots[i];
        if (slot.entry == NO_ENTRY) return NO_ENTRY;
        if (slot.hash == hash && same(slot.entry)) return slot.entry;
    }
}

// Makes room for one more entry; false, with `error` (which may be null)
// filled for `function`, when the table cannot grow.
bool reserveEntry(HashIndex& index, const char* function, KivError* error);

// Sets the entry of hash `hash` for which same(entry) holds to `entry`, or
// adds it; room must have been made.
template <typename Same>
void setEntry(HashIndex& index, uint32_t hash, uint32_t entry, const Same& same) {
    for (size_t i = hash & index.mask;; i = (i + 1) & index.mask) {
        HashSlot& slot = index.slots[i];
        if (slot.entry == NO_ENTRY) {
            slot = HashSlot{hash, entry};
            ++index.count;
            return;
        }
        if (slot.hash == hash && same(slot.entry)) {
            slot.entry = entry;
            return;
        }
    }
}

void releaseIndex(HashIndex& index);

}  // namespace kiv::internal

#endif
