// Reads a model with kiv and prints its counts: the smallest program that
// builds against the library from outside its own project.
#include <kiv/kiv.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: count_model FILE.obj\n");
        return 2;
    }
    KivError error;
    KivModel* model = kivReadOBJChecked(argv[1], &error);
    if (!model) {
        std::fputs(error.message, stderr);
        return 1;
    }
    std::printf("kiv %s: %u vertices, %u normals, %u texture coordinates, %u triangles, %u groups, %u materials\n",
                KIV_VERSION_STRING, model->vertexcount, model->normalcount, model->texcoordcount, model->trianglecount,
                model->groupcount, model->materialcount);
    kivDeleteModel(model);
    return 0;
}
