// Group and material lookup, group creation and model deletion.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "kiv/kiv.h"
#include "message.h"
#include "records.h"

// Groups form a singly linked list headed at the model, found by exact, case-sensitive name, while
// materials are an array searched by index. A lookup walks the list from its head, and a creation
// that misses there pushes a new group at the front. The internal versions hand failures back
// through an error record, and the public one exits on them. Deletion frees the records along with
// the names and triangle arrays they own.
KivGroup* kivLookupGroup(const KivModel* model, const char* name) {
    KIV_REQUIRE(model);
    for (KivGroup* group = model->groups; group; group = group->next)
        if (std::strcmp(group->name, name) == 0) return group;
    return nullptr;
}

namespace kiv::internal {

KivGroup* ensureGroup(KivModel* model, const char* name, const char* function, KivError* error) {
    KIV_REQUIRE(model);
    KivGroup* group = kivLookupGroup(model, name);
    return group ? group : addGroup(model, name, function, error);
}

// Does not look for an existing group of that name; with duplicates, a lookup finds the newest, as
// it sits nearest the head.
KivGroup* addGroup(KivModel* model, const char* name, const char* function, KivError* error) {
    // One more would wrap the unsigned count to 0.
    if (model->groupcount == UINT_MAX) {
        setError(error, false, 0, "%s() failed: more than %u groups.\n", function, UINT_MAX);
        return nullptr;
    }
    KivGroup* group =
        static_cast<KivGroup*>(allocateArray(1, sizeof(KivGroup), ALLOCATE_ZEROED, function, "a group", error));
    if (!group) return nullptr;
    group->name = copyText(name, std::strlen(name), function, "a group's name", error);
    if (!group->name) {
        std::free(group);
        return nullptr;
    }
    // Linked and counted only once both allocations have succeeded, so a failure leaves the list
    // and count unchanged.
    group->next = model->groups;
    model->groups = group;
    ++model->groupcount;
    return group;
}

void reportMissingMaterial(const char* name) {
    sendMessage(KIV_NOTICE, STREAM_OUTPUT, "kivFindMaterial():  can't find material \"%s\".\n", name);
}

}  // namespace kiv::internal

KivGroup* kivEnsureGroup(KivModel* model, const char* name) {
    KIV_REQUIRE(model);
    KivError error;
    KivGroup* group = kiv::internal::ensureGroup(model, name, "kivEnsureGroup", &error);
    if (!group) kiv::internal::exitWith(error);
    return group;
}

unsigned int kivFindMaterial(const KivModel* model, const char* name) {
    KIV_REQUIRE(model);
    for (unsigned int i = 0; i < model->materialcount; ++i)
        if (std::strcmp(model->materials[i].name, name) == 0) return i;
    kiv::internal::reportMissingMaterial(name);
    // Also the index of the first material, so the result alone does not tell a miss from a match
    // there.
    return 0;
}

void kivDeleteModel(KivModel* model) {
    KIV_REQUIRE(model);
    std::free(model->sourcepath);
    std::free(model->libraryname);
    std::free(model->vertices);
    std::free(model->normals);
    std::free(model->texcoords);
    std::free(model->facetnorms);
    std::free(model->triangles);
    if (model->materials) {
        // The names go first, since their pointers live in the array freed next.
        for (unsigned int i = 0; i < model->materialcount; ++i) std::free(model->materials[i].name);
        std::free(model->materials);
    }
    while (model->groups) {
        KivGroup* group = model->groups;
        // The head moves on before the group holding the next pointer is freed.
        model->groups = group->next;
        std::free(group->name);
        std::free(group->triangles);
        std::free(group);
    }
    std::free(model);
}
