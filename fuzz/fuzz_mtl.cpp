// Fuzz target for the MTL reader's core: the input is the text of a material
// library, read into a model that already holds one table (as after an
// earlier mtllib line), so replacing a table is exercised on every run.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kiv/kiv.h"

namespace {

char* copyText(const char* text) {
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

void requireSound(const KivModel* model) {
    if (model->materialcount < 1 || !model->materials) {
        std::fprintf(stderr, "material table without \"default\": %u materials\n", model->materialcount);
        std::abort();
    }
    for (unsigned int m = 0; m < model->materialcount; ++m) {
        const KivMaterial& material = model->materials[m];
        if (!material.name) {
            std::fprintf(stderr, "material %u has no name\n", m);
            std::abort();
        }
        // A name read from the text has no blank at either end.
        const size_t length = std::strlen(material.name);
        if (length > 0 && (std::isspace(static_cast<unsigned char>(material.name[0])) ||
                           std::isspace(static_cast<unsigned char>(material.name[length - 1])))) {
            std::fprintf(stderr, "material %u's name \"%s\" has a blank at an end\n", m, material.name);
            std::abort();
        }
    }
    if (std::strcmp(model->materials[0].name, "default") != 0) {
        std::fprintf(stderr, "material 0 is named \"%s\"\n", model->materials[0].name);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KivModel* model = static_cast<KivModel*>(std::calloc(1, sizeof(KivModel)));
    model->sourcepath = copyText("/nonexistent/fuzz.obj");
    model->vertices = static_cast<float*>(std::calloc(3, sizeof(float)));

    static const char earlier[] = "newmtl first\nKd 1 1 1\n";
    KivError error;
    std::memset(&error, 0, sizeof error);
    if (!kivParseMTL(model, earlier, sizeof earlier - 1, &error)) {
        std::fprintf(stderr, "a plain library failed: %s", error.message);
        std::abort();
    }

    std::memset(&error, 0, sizeof error);
    if (kivParseMTL(model, reinterpret_cast<const char*>(data), size, &error)) {
        requireSound(model);
    } else if (error.message[0] == '\0') {
        std::fprintf(stderr, "kivParseMTL failed without a message\n");
        std::abort();
    }
    kivDeleteModel(model);
    return 0;
}
