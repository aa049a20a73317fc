// model_digest FILE...: reads each OBJ file with the library and prints one
// line for it: the file's name, then either the reader's message or a digest
// of every array and record of the model as read, of the model after fitting
// and both kinds of normals, and of the OBJ and MTL texts the writer makes of
// it. Every value goes into the digest as its bytes in little-endian order,
// so two machines print the same line only when they hold the same model bit
// for bit, whatever their byte order. Whatever the library prints on either
// stream while a file is read follows a line "== NAME" on standard error,
// so that the messages can be compared between machines too.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "kiv/kiv.h"

namespace {

// 64-bit FNV-1a over bytes given value by value in little-endian order.
struct Digest {
    std::uint64_t state = 14695981039346656037ull;
    void byte(unsigned char b) {
        state ^= b;
        state *= 1099511628211ull;
    }
    void word(std::uint32_t w) {
        for (int i = 0; i < 4; ++i) byte(static_cast<unsigned char>(w >> (8 * i)));
    }
    void number(float f) {
        std::uint32_t w;
        std::memcpy(&w, &f, sizeof w);
        word(w);
    }
    void numbers(const float* values, std::size_t count) {
        word(values ? 1u : 0u);
        for (std::size_t i = 0; values && i < count; ++i) number(values[i]);
    }
    void text(const char* s) {
        word(s ? 1u : 0u);
        if (!s) return;
        for (; *s; ++s) byte(static_cast<unsigned char>(*s));
        byte(0);
    }
    void bytes(const std::string& s) {
        word(static_cast<std::uint32_t>(s.size()));
        for (char c : s) byte(static_cast<unsigned char>(c));
    }
};

// Every array from element 1 on (element 0 is not part of a model), every
// triangle, material and group record; the source path is left out, since
// it names the machine's own directory.
std::uint64_t modelDigest(const KivModel* model) {
    Digest d;
    d.text(model->libraryname);
    d.word(model->vertexcount);
    d.numbers(model->vertices ? model->vertices + 3 : nullptr, 3u * model->vertexcount);
    d.word(model->normalcount);
    d.numbers(model->normals ? model->normals + 3 : nullptr, 3u * model->normalcount);
    d.word(model->texcoordcount);
    d.numbers(model->texcoords ? model->texcoords + 2 : nullptr, 2u * model->texcoordcount);
    d.word(model->facetnormcount);
    d.numbers(model->facetnorms ? model->facetnorms + 3 : nullptr, 3u * model->facetnormcount);
    d.word(model->trianglecount);
    for (unsigned int i = 0; i < model->trianglecount; ++i) {
        const KivTriangle& t = model->triangles[i];
        for (int k = 0; k < 3; ++k) {
            d.word(t.vertexindices[k]);
            d.word(t.normalindices[k]);
            d.word(t.texcoordindices[k]);
        }
        d.word(t.facetindex);
    }
    d.word(model->materialcount);
    for (unsigned int i = 0; i < model->materialcount; ++i) {
        const KivMaterial& m = model->materials[i];
        d.text(m.name);
        d.numbers(m.diffuse, 4);
        d.numbers(m.ambient, 4);
        d.numbers(m.specular, 4);
        d.numbers(m.emissive, 4);
        d.number(m.shininess);
    }
    d.word(model->groupcount);
    for (const KivGroup* g = model->groups; g; g = g->next) {
        d.text(g->name);
        d.word(g->material);
        d.word(g->trianglecount);
        for (unsigned int i = 0; i < g->trianglecount; ++i) d.word(g->triangles[i]);
    }
    d.numbers(model->placement, 3);
    return d.state;
}

std::string contentsOf(const std::string& path) {
    std::string text;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return "(missing)";
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    return text;
}

// The OBJ text the writer makes in every mode that fits the model, and its
// MTL library, into `scratch` (a directory of the caller's).
std::uint64_t writtenDigest(const KivModel* model, const std::string& scratch) {
    Digest d;
    const std::string obj = scratch + "/written.obj";
    const std::string mtl = scratch + "/written.mtl";
    const unsigned int modes[] = {KIV_NONE, KIV_FLAT, KIV_SMOOTH | KIV_TEXTURE, KIV_SMOOTH | KIV_MATERIAL};
    for (unsigned int mode : modes) {
        KivError error{};
        const bool written = kivWriteOBJChecked(model, obj.c_str(), mode, &error);
        d.word(written ? 1u : 0u);
        d.bytes(written ? contentsOf(obj) : std::string(error.message));
        std::remove(obj.c_str());
    }
    KivError error{};
    const bool written = kivWriteMTLChecked(model, mtl.c_str(), "written.mtl", &error);
    d.bytes(written ? contentsOf(mtl) : std::string(error.message));
    std::remove(mtl.c_str());
    return d.state;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_digest SCRATCH_DIRECTORY FILE...\n");
        return 2;
    }
    const std::string scratch = argv[1];
    for (int i = 2; i < argc; ++i) {
        const char* name = argv[i];
        std::fflush(stdout);
        std::fprintf(stderr, "== %s\n", name);
        std::fflush(stderr);
        KivError error{};
        KivModel* model = kivReadOBJChecked(argv[i], &error);
        std::fflush(stdout);
        std::fflush(stderr);
        if (!model) {
            std::string message = error.message;
            while (!message.empty() && message.back() == '\n') message.pop_back();
            std::printf("%s: line %u: %s\n", name, error.line, message.c_str());
            continue;
        }
        const std::uint64_t read = modelDigest(model);
        const std::uint64_t written = writtenDigest(model, scratch);
        kivFitToUnitCube(model);
        kivFacetNormals(model);
        kivVertexNormals(model, 90.0f);
        const std::uint64_t smoothed = modelDigest(model);
        std::printf("%s: read %016llx written %016llx smoothed %016llx\n", name, static_cast<unsigned long long>(read),
                    static_cast<unsigned long long>(written), static_cast<unsigned long long>(smoothed));
        kivDeleteModel(model);
    }
    return 0;
}
