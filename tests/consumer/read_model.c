/* kiv from C99: reads a model, prints its counts as count_model does, and
 * takes the library's messages through a handler of its own. The same file
 * compiles as C++; with --layout it prints the size and the offsets of every
 * public record, so that the two languages' layouts can be compared. */
#include <kiv/kiv.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

/* `user` is the address of main's `messages`, handed over with the handler, so the count goes up
   there. The text is printed without an added newline. A kind that is neither notice nor warning
   is shown as a failure. */
static void reportMessage(const KivMessage* message, void* user) {
    unsigned int* count = (unsigned int*)user;
    const char* kind = message->kind == KIV_NOTICE ? "notice" : message->kind == KIV_WARNING ? "warning" : "failure";
    ++*count;
    printf("handled %s for stream %d: %s", kind, message->stream, message->text);
}

/* The macro pastes the field's name into the output and casts the offset, since size_t may be
   wider than the unsigned int that %u expects. */
#define FIELD(record, field) printf(" %s@%u", #field, (unsigned int)offsetof(record, field))

/* Each record gives its size, then field@offset pairs. A field left out here is not compared
   itself; a difference in it shows only if it moves a listed field or changes the record's size. */
static void printLayout(void) {
    printf("KivTriangle %u:", (unsigned int)sizeof(KivTriangle));
    FIELD(KivTriangle, vertexindices);
    FIELD(KivTriangle, normalindices);
    FIELD(KivTriangle, texcoordindices);
    FIELD(KivTriangle, facetindex);
    printf("\nKivGroup %u:", (unsigned int)sizeof(KivGroup));
    FIELD(KivGroup, name);
    FIELD(KivGroup, trianglecount);
    FIELD(KivGroup, triangles);
    FIELD(KivGroup, material);
    FIELD(KivGroup, next);
    FIELD(KivGroup, trianglecapacity);
    printf("\nKivMaterial %u:", (unsigned int)sizeof(KivMaterial));
    FIELD(KivMaterial, name);
    FIELD(KivMaterial, diffuse);
    FIELD(KivMaterial, ambient);
    FIELD(KivMaterial, specular);
    FIELD(KivMaterial, emissive);
    FIELD(KivMaterial, shininess);
    printf("\nKivModel %u:", (unsigned int)sizeof(KivModel));
    FIELD(KivModel, sourcepath);
    FIELD(KivModel, libraryname);
    FIELD(KivModel, vertexcount);
    FIELD(KivModel, vertices);
    FIELD(KivModel, normalcount);
    FIELD(KivModel, normals);
    FIELD(KivModel, texcoordcount);
    FIELD(KivModel, texcoords);
    FIELD(KivModel, facetnormcount);
    FIELD(KivModel, facetnorms);
    FIELD(KivModel, trianglecount);
    FIELD(KivModel, triangles);
    FIELD(KivModel, materialcount);
    FIELD(KivModel, materials);
    FIELD(KivModel, groupcount);
    FIELD(KivModel, groups);
    FIELD(KivModel, placement);
    printf("\nKivError %u:", (unsigned int)sizeof(KivError));
    FIELD(KivError, status);
    FIELD(KivError, tostdout);
    FIELD(KivError, line);
    FIELD(KivError, message);
    printf("\nKivMessage %u:", (unsigned int)sizeof(KivMessage));
    FIELD(KivMessage, kind);
    FIELD(KivMessage, stream);
    FIELD(KivMessage, text);
    /* The constants are compared along with the layout, the modes as unsigned values and the
       message kinds as signed ones. */
    printf("\nmodes %u %u %u %u %u %u %u, kinds %d %d %d\n", KIV_NONE, KIV_FLAT, KIV_SMOOTH, KIV_TEXTURE, KIV_COLOR,
           KIV_MATERIAL, KIV_EXACT, KIV_NOTICE, KIV_WARNING, KIV_FAILURE);
}

int main(int argc, char** argv) {
    KivError error;
    KivModel* model;
    unsigned int messages = 0;
    /* This test comes before the general argument check, as both accept one argument; a model file
       named exactly --layout therefore cannot be read. */
    if (argc == 2 && strcmp(argv[1], "--layout") == 0) {
        printLayout();
        return 0;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: read_model FILE.obj | --layout\n");
        return 2;
    }
    /* Set before the read, so that messages sent while the file is being parsed are counted too. */
    kivSetMessageHandler(reportMessage, &messages);
    model = kivReadOBJChecked(argv[1], &error);
    if (!model) {
        fputs(error.message, stderr);
        return 1;
    }
    printf("kiv %s: %u vertices, %u normals, %u texture coordinates, %u triangles, %u groups, %u materials\n",
           KIV_VERSION_STRING, model->vertexcount, model->normalcount, model->texcoordcount, model->trianglecount,
           model->groupcount, model->materialcount);
    /* The result is dropped: the lookup matters only for the messages it may send, so it has to
       come while the handler is still set. */
    kivFindMaterial(model, "none such");
    /* The handler holds the address of a local variable, so it is taken away before main returns;
       anything sent from here on is not counted. */
    kivSetMessageHandler(NULL, NULL);
    printf("%u message%s\n", messages, messages == 1 ? "" : "s");
    kivDeleteModel(model);
    return 0;
}
