// Group and material lookup, group creation and model deletion.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/check.h"
#include "kiv/kiv.h"

KivGroup* kivLookupGroup(const KivModel* model, const char* name) {
    KIV_REQUIRE(model);
    for (KivGroup* group = model->groups; group; group = group->next)
        if (std::strcmp(group->name, name) == 0) return group;
    return nullptr;
}

KivGroup* kivEnsureGroup(KivModel* model, const char* name) {
    KIV_REQUIRE(model);
    KivGroup* group = kivLookupGroup(model, name);
    if (group) return group;
    group = static_cast<KivGroup*>(std::calloc(1, sizeof(KivGroup)));
    size_t length = std::strlen(name);
    group->name = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(group->name, name, length + 1);
    group->next = model->groups;
    model->groups = group;
    ++model->groupcount;
    return group;
}

unsigned int kivFindMaterial(const KivModel* model, const char* name) {
    KIV_REQUIRE(model);
    for (unsigned int i = 0; i < model->materialcount; ++i)
        if (std::strcmp(model->materials[i].name, name) == 0) return i;
    std::printf("kivFindMaterial():  can't find material \"%s\".\n", name);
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
        for (unsigned int i = 0; i < model->materialcount; ++i) std::free(model->materials[i].name);
        std::free(model->materials);
    }
    while (model->groups) {
        KivGroup* group = model->groups;
        model->groups = group->next;
        std::free(group->name);
        std::free(group->triangles);
        std::free(group);
    }
    std::free(model);
}
