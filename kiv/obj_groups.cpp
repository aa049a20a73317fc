/*
 * Decides which group each face of an OBJ text belongs to, as the text's g lines, usemtl lines and
 * faces are fed in one by one. A start function fills the rule from the model's group list, the
 * line and face functions then move its current entry, and releaseRule ends it. Counting, a
 * missing group is added to the model; in the second pass the same calls walk through the groups
 * already there, so both passes must be fed the same lines in the same order. The last part finds
 * materials by name, through an index or, without one, by walking the table.
 */
#include "obj_groups.h"

#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "kiv/kiv.h"
#include "records.h"

namespace kiv::internal {

namespace {

const char* const FUNCTION = "kivReadOBJ";

const char* nameOf(const GroupRule& rule, uint32_t entry) { return rule.entries[entry].group->name; }

// The entry made most recently of `name`, or NO_ENTRY.
uint32_t namedEntry(const GroupRule& rule, const char* name, uint32_t hash) {
    return findEntry(rule.names, hash, [&](uint32_t e) { return std::strcmp(nameOf(rule, e), name) == 0; });
}

// Entry `entry` is the most recently made of its name.
bool indexName(GroupRule& rule, uint32_t entry, KivError* error) {
    if (!reserveEntry(rule.names, FUNCTION, error)) return false;
    const char* name = nameOf(rule, entry);
    // The name test lets a later group of the same name take over the earlier one's place in the
    // index.
    setEntry(rule.names, rule.entries[entry].namehash, entry,
             [&](uint32_t e) { return std::strcmp(nameOf(rule, e), name) == 0; });
    return true;
}

// The key of a name and a text among the groups holding triangles.
uint32_t holdingHash(uint32_t namehash, uint32_t text) { return mixHash(namehash, text); }

bool indexHolding(GroupRule& rule, uint32_t entry, KivError* error) {
    if (!reserveEntry(rule.holding, FUNCTION, error)) return false;
    const GroupEntry& held = rule.entries[entry];
    const char* name = held.group->name;
    const uint32_t text = held.text;
    // The key stays valid because becomeCurrent leaves the text of a holding group alone.
    setEntry(rule.holding, holdingHash(held.namehash, text), entry,
             [&](uint32_t e) { return rule.entries[e].text == text && std::strcmp(nameOf(rule, e), name) == 0; });
    return true;
}

bool roomForEntry(GroupRule& rule, KivError* error) {
    return roomFor(rule.entries, rule.count, 1, rule.capacity, 64, FUNCTION, "the groups' records", error);
}

// The model's groups, in order of creation (the list's order reversed).
bool listGroups(GroupRule& rule, KivModel* model, KivError* error) {
    rule.model = model;
    size_t groups = 0;
    for (const KivGroup* g = model->groups; g; g = g->next) ++groups;
    if (groups) {
        rule.entries = static_cast<GroupEntry*>(
            allocateArray(groups, sizeof(GroupEntry), 0, FUNCTION, "the groups' records", error));
        if (!rule.entries) return false;
    }
    rule.count = rule.capacity = groups;
    // The list has its newest group at the head, so the array is filled from the back: for a list
    // C, B, A the entries become A, B, C.
    size_t i = groups;
    for (KivGroup* g = model->groups; g; g = g->next)
        rule.entries[--i] = GroupEntry{g, hashBytes(g->name, std::strlen(g->name)), NO_TEXT, false};
    return true;
}

// A group made where the rule makes one: counting, a new one at the head
// of the list; for the second pass, the next one that the counting made,
// when it has that name. *entry is NO_ENTRY when there is none.
bool makeEntry(GroupRule& rule, const char* name, uint32_t hash, uint32_t* entry, KivError* error) {
    *entry = NO_ENTRY;
    if (rule.secondpass) {
        // Finding no match is not a failure: the result is true with NO_ENTRY, and `made` stays
        // put, so the same group can still be taken by a later line that names it.
        if (rule.made == rule.count || std::strcmp(nameOf(rule, static_cast<uint32_t>(rule.made)), name) != 0)
            return true;
        // A group enters the name index only when it is met, so lookups in the second pass can't
        // find one that the counting made further on in the text.
        if (!indexName(rule, static_cast<uint32_t>(rule.made), error)) return false;
        *entry = static_cast<uint32_t>(rule.made++);
        return true;
    }
    // Room is secured before the model is touched, so running out of memory here leaves no group
    // in the list without an entry.
    if (!roomForEntry(rule, error) || !reserveEntry(rule.names, FUNCTION, error)) return false;
    KivGroup* group = addGroup(rule.model, name, FUNCTION, error);
    if (!group) return false;
    rule.entries[rule.count] = GroupEntry{group, hash, NO_TEXT, false};
    *entry = static_cast<uint32_t>(rule.count++);
    return indexName(rule, *entry, error);
}

// The group `entry` is now current: one that holds no triangles takes M.
void becomeCurrent(GroupRule& rule, uint32_t entry) {
    rule.current = entry;
    GroupEntry& current = rule.entries[entry];
    // Once a group holds triangles its text is fixed. Under another M it stays current but
    // unsettled, and the next face decides where to go.
    if (current.holds) {
        rule.settled = current.text == rule.text;
        return;
    }
    current.text = rule.text;
    // Unsettled even though the text now equals M, since the first face still has to mark the
    // group as holding.
    rule.settled = false;
}

// The number of a material text, kept on its first meeting.
bool textNumber(MaterialTexts& texts, const char* text, uint32_t* number, KivError* error) {
    const size_t length = std::strlen(text);
    const uint32_t hash = hashBytes(text, length);
    const uint32_t found =
        findEntry(texts.index, hash, [&](uint32_t e) { return std::strcmp(texts.texts[e], text) == 0; });
    // The index stores positions from 0 while numbers start at 1, because 0 is NO_TEXT: the text
    // at position 0 has number 1.
    if (found != NO_ENTRY) {
        *number = found + 1;
        return true;
    }
    if (!roomFor(texts.texts, texts.count, 1, texts.capacity, 16, FUNCTION, "the material texts", error)) return false;
    if (!reserveEntry(texts.index, FUNCTION, error)) return false;
    // The copy is made after both reservations, so no later step can fail and lose it.
    char* copy = copyText(text, length, FUNCTION, "a material text", error);
    if (!copy) return false;
    const uint32_t entry = static_cast<uint32_t>(texts.count);
    texts.texts[texts.count++] = copy;
    // The lookup above found no equal text, so nothing needs comparing and the entry goes in as a
    // new one.
    setEntry(texts.index, hash, entry, [](uint32_t) { return false; });
    *number = entry + 1;
    return true;
}

}  // namespace

bool startCountingRule(GroupRule& rule, KivModel* model, KivError* error) {
    // Earlier pointers are overwritten, not freed, so a used rule must go through releaseRule
    // first. After a failure, what was built so far stays in the rule for releaseRule.
    rule = GroupRule();
    if (!listGroups(rule, model, error)) return false;
    // Going from oldest to newest leaves the newest group of each name in the index.
    for (uint32_t e = 0; e < rule.count; ++e) {
        // Groups the model held before the text count as held under "none".
        rule.entries[e].holds = rule.entries[e].group->trianglecount > 0;
        if (!indexName(rule, e, error) || (rule.entries[e].holds && !indexHolding(rule, e, error))) return false;
    }
    const uint32_t hash = hashBytes("default", 7);
    uint32_t entry = namedEntry(rule, "default", hash);
    if (entry == NO_ENTRY && !makeEntry(rule, "default", hash, &entry, error)) return false;
    becomeCurrent(rule, entry);
    return true;
}

bool startSecondPassRule(GroupRule& rule, KivModel* model, KivError* error) {
    rule = GroupRule();
    rule.secondpass = true;
    if (!listGroups(rule, model, error)) return false;
    size_t first = 0;
    while (first < rule.count && std::strcmp(nameOf(rule, static_cast<uint32_t>(first)), "default") != 0) ++first;
    if (first == rule.count) return true;
    // Groups up to "default" count as already met; with "default" at 0 and "wheel" at 1, `made`
    // becomes 1 and "wheel" is the next that makeEntry can take. Unlike in counting, no entry
    // starts as holding.
    for (uint32_t e = 0; e <= first; ++e)
        if (!indexName(rule, e, error)) return false;
    rule.made = first + 1;
    becomeCurrent(rule, static_cast<uint32_t>(first));
    return true;
}

bool groupLine(GroupRule& rule, const char* name, KivError* error) {
    const uint32_t hash = hashBytes(name, std::strlen(name));
    uint32_t entry = namedEntry(rule, name, hash);
    if (entry == NO_ENTRY && !makeEntry(rule, name, hash, &entry, error)) return false;
    // For the second pass, a group the counting did not make: the current
    // one stays.
    if (entry != NO_ENTRY) becomeCurrent(rule, entry);
    return true;
}

bool materialLine(GroupRule& rule, const char* text, KivError* error) {
    if (!textNumber(rule.texts, text, &rule.text, error)) return false;
    // Applies the new M to the current group. If it holds under text 1, a usemtl giving 2
    // unsettles it, and going back to 1 before any face settles it again.
    if (rule.current != NO_ENTRY) becomeCurrent(rule, rule.current);
    return true;
}

bool decideFace(GroupRule& rule, KivError* error) {
    if (rule.current == NO_ENTRY) return true;
    // A copy, not a reference, because makeEntry may grow the entries and move them.
    const GroupEntry current = rule.entries[rule.current];
    if (current.holds && current.text != rule.text) {
        const char* name = current.group->name;
        const uint32_t text = rule.text;
        // The name index knows just the newest group of a name, so older ones are found by name
        // and text. If "wheel" holds under 1 and M is 2, the first face makes a second "wheel";
        // when M returns to 1, the next face finds the first one here.
        uint32_t entry = findEntry(rule.holding, holdingHash(current.namehash, text), [&](uint32_t e) {
            return rule.entries[e].text == text && std::strcmp(nameOf(rule, e), name) == 0;
        });
        if (entry == NO_ENTRY) {
            if (!makeEntry(rule, name, current.namehash, &entry, error)) return false;
            if (entry == NO_ENTRY) {
                // As for a g line naming a group the counting did not make.
                rule.settled = true;
                return true;
            }
        }
        becomeCurrent(rule, entry);
    }
    // Taken only now, after any growth of the entries. From here the chosen group's text equals M.
    GroupEntry& chosen = rule.entries[rule.current];
    if (!chosen.holds) {
        chosen.holds = true;
        if (!indexHolding(rule, rule.current, error)) return false;
    }
    rule.settled = true;
    return true;
}

// Frees the rule's own records and text copies; the groups belong to the model and stay. Pointers
// from materialText end here.
void releaseRule(GroupRule& rule) {
    std::free(rule.entries);
    releaseIndex(rule.names);
    releaseIndex(rule.holding);
    for (size_t i = 0; i < rule.texts.count; ++i) std::free(rule.texts.texts[i]);
    std::free(rule.texts.texts);
    releaseIndex(rule.texts.index);
    rule = GroupRule();
}

// ---------------------------------------------------------------------------
// Materials by name
// ---------------------------------------------------------------------------

void indexMaterials(MaterialIndex& materials, const KivModel* model) {
    materials = MaterialIndex();
    for (unsigned int i = 0; i < model->materialcount; ++i) {
        const char* name = model->materials[i].name;
        const uint32_t hash = hashBytes(name, std::strlen(name));
        const auto same = [&](uint32_t e) { return std::strcmp(model->materials[e].name, name) == 0; };
        // Skipping repeated names keeps the first: with "red" at 0 and 3, the index gives 0, the
        // same answer as the walk.
        if (findEntry(materials.index, hash, same) != NO_ENTRY) continue;
        // No error is passed because running out of memory only costs speed: the index is dropped
        // and lookups walk the table.
        if (!reserveEntry(materials.index, FUNCTION, nullptr)) {
            releaseIndex(materials.index);
            return;
        }
        setEntry(materials.index, hash, i, same);
    }
    // Set only once every material has been handled, as a partial index would report existing
    // names as missing.
    materials.indexed = true;
}

uint32_t lookUpMaterial(const MaterialIndex& materials, const KivModel* model, const char* name) {
    if (!materials.indexed) {
        for (unsigned int i = 0; i < model->materialcount; ++i)
            if (std::strcmp(model->materials[i].name, name) == 0) return i;
        return NO_ENTRY;
    }
    // The index holds positions in the table, so materials added or renamed after indexMaterials
    // need it built again.
    return findEntry(materials.index, hashBytes(name, std::strlen(name)),
                     [&](uint32_t e) { return std::strcmp(model->materials[e].name, name) == 0; });
}

unsigned int findMaterial(const MaterialIndex& materials, const KivModel* model, const char* name, bool report) {
    const uint32_t found = lookUpMaterial(materials, model, name);
    if (found != NO_ENTRY) return found;
    if (report) reportMissingMaterial(name);
    // 0 is also the position of the first material, so a caller that must tell a missing name
    // apart needs lookUpMaterial.
    return 0;
}

void releaseMaterials(MaterialIndex& materials) {
    releaseIndex(materials.index);
    materials = MaterialIndex();
}

}  // namespace kiv::internal
