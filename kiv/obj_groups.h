// The OBJ reader's own records of its groups, and the rule that gives each
// face its group. A group has one material: the usemtl text it was last
// given while it held no triangles. The reader keeps the current material
// text M ("none" at the start of the text):
//   - `g N` makes the most recently created group named N current (created
//     at the head of the list when there is none); `usemtl X` sets M to X;
//   - whenever the current group holds no triangles yet, it takes M at once;
//   - a face whose current group holds triangles under another text than M
//     goes to the group of that name holding triangles under M, or to a new
//     group of that name, created at the head of the list with M, which
//     becomes current.
// Texts are compared by their bytes, so the rule needs no material lookup:
// each group's material is looked up from its text once the libraries are
// read. The merge of the reader's counts (obj_pipeline.cpp) follows the
// rule: counting, it makes the groups; for kivSecondPass, it meets the
// groups the counting made again, in the order they were made. The
// records live beside the model's list (whose records keep their layout):
// the groups in order of creation, indexed by name and by name and text,
// so that every lookup takes the same time however many groups there are.
#ifndef KIV_OBJ_GROUPS_H
#define KIV_OBJ_GROUPS_H

#include <cstddef>
#include <cstdint>

#include "hash_index.h"

struct KivError;
struct KivGroup;
struct KivModel;

namespace kiv::internal {

// The number of the material text "none".
constexpr uint32_t NO_TEXT = 0;

struct GroupEntry {
    KivGroup* group;
    uint32_t namehash;
    uint32_t text;  // the material text it was last given
    bool holds;     // holds triangles, at this point of the text
};

// The material texts met, each kept once, numbered from 1.
struct MaterialTexts {
    char** texts = nullptr;  // text number i + 1 at i
    size_t count = 0, capacity = 0;
    HashIndex index;
};

struct GroupRule {
    KivModel* model = nullptr;
    // The second pass (kivSecondPass) meets again the groups a counting
    // made: each taken in the order they were made where the rule makes one.
    bool secondpass = false;
    GroupEntry* entries = nullptr;  // in order of creation
    size_t count = 0, capacity = 0;
    size_t made = 0;    // the second pass: entries made so far
    HashIndex names;    // the most recently made entry of a name
    HashIndex holding;  // the entry of a name holding triangles under a text
    MaterialTexts texts;
    uint32_t current = NO_ENTRY;  // entry, NO_ENTRY for none
    uint32_t text = NO_TEXT;      // M
    // The current group holds triangles under M: a face changes nothing.
    bool settled = false;
};

// The rule of a counting over `model` as it is: its groups (all held
// as made before the text), "default" found or made and current. False
// with `error` filled when memory runs out.
bool startCountingRule(GroupRule& rule, KivModel* model, KivError* error);

// The rule of the second pass, which meets again the groups a counting made
// in `model`: made again from the first to the first one named "default", which is current
// (none when there is no such group).
bool startSecondPassRule(GroupRule& rule, KivModel* model, KivError* error);

// A g line naming `name`, a usemtl line of text `text`, a face: the current
// group as the rule gives it. False with `error` filled when memory runs
// out, or when the model cannot hold one more group.
bool groupLine(GroupRule& rule, const char* name, KivError* error);
bool materialLine(GroupRule& rule, const char* text, KivError* error);
bool decideFace(GroupRule& rule, KivError* error);

// The current group, or null.
inline KivGroup* currentGroup(const GroupRule& rule) {
    return rule.current == NO_ENTRY ? nullptr : rule.entries[rule.current].group;
}

// Text number `text` (not NO_TEXT).
inline const char* materialText(const GroupRule& rule, uint32_t text) { return rule.texts.texts[text - 1]; }

void releaseRule(GroupRule& rule);

// ---------------------------------------------------------------------------
// Materials by name
// ---------------------------------------------------------------------------

// The model's materials indexed by name, the first of a name found; without
// memory for the index the lookups walk the table.
struct MaterialIndex {
    HashIndex index;
    bool indexed = false;
};

void indexMaterials(MaterialIndex& materials, const KivModel* model);

// The first material named `name`, or NO_ENTRY.
uint32_t lookUpMaterial(const MaterialIndex& materials, const KivModel* model, const char* name);

// kivFindMaterial's answer: the first material named `name`, or 0 and, when
// `report`, its notice for a name the model does not hold.
unsigned int findMaterial(const MaterialIndex& materials, const KivModel* model, const char* name, bool report);

void releaseMaterials(MaterialIndex& materials);

}  // namespace kiv::internal

#endif
