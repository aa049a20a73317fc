// kiv: a small Wavefront OBJ/MTL model library.
//
// Conventions used throughout this header:
// - Counts and indices are unsigned int, coordinates and colours float.
// - Vertex-like arrays (vertices, normals, texcoords, facetnorms) are indexed
//   from 1: element k of a 3-vector array sits at [3k, 3k+2]; slot 0 is
//   allocated, zeroed and never used. Triangles and materials are indexed from 0.
// - Every heap block and string a model holds is its own, allocated with
//   malloc and released with free (kivDeleteModel releases them all).
// - Functions that end the process on bad data are the public entry points;
//   the *Checked and kivParse* variants report the same failure in a KivError
//   and return, so tools and fuzzers can call the same core without exiting.
// - An allocation that fails, or a count that would pass 32 bits, is such a
//   failure too ("kivReadOBJ() failed: can't allocate N bytes for ..."):
//   operations without a KivError end the process with status 1, the
//   checked variants return it having released what they allocated.
// - The header is C99 as well as C++: the same records, constants and
//   functions (with C linkage) for both languages, laid out alike.
#ifndef KIV_KIV_H
#define KIV_KIV_H

#ifdef __cplusplus
#include <cstddef>
#else
#include <stdbool.h>
#include <stddef.h>
#endif

// The library's version. These three numbers are the only place it is
// written: the build reads them from here for its package files.
#define KIV_VERSION_MAJOR 2
#define KIV_VERSION_MINOR 0
#define KIV_VERSION_PATCH 0
#define KIV_VERSION_TEXT_(major, minor, patch) #major "." #minor "." #patch
#define KIV_VERSION_JOIN_(major, minor, patch) KIV_VERSION_TEXT_(major, minor, patch)
#define KIV_VERSION_STRING KIV_VERSION_JOIN_(KIV_VERSION_MAJOR, KIV_VERSION_MINOR, KIV_VERSION_PATCH)

// Marks the functions of the library's interface. The library is compiled
// with hidden visibility, so a shared build exports these and nothing else.
#if defined(__GNUC__)
#define KIV_API __attribute__((visibility("default")))
#else
#define KIV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------------------
// Records and mode bits
// ---------------------------------------------------------------------------

// One triangle. Indices are 1-based into the model's arrays; a slot that the
// face form did not carry holds 0 (slot 0 names no element).
typedef struct KivTriangle {
    unsigned int vertexindices[3];
    unsigned int normalindices[3];
    unsigned int texcoordindices[3];
    unsigned int facetindex;  // 1-based into facetnorms, set by kivFacetNormals
} KivTriangle;

// A named group of triangles; groups form a singly linked list whose head is
// the most recently created group. The reader gives each group one
// material: faces that follow a usemtl line which changes the material of a
// group already holding triangles go to a group of the same name under that
// material (the one made last, or a new one at the head of the list), so
// several groups may share a name.
typedef struct KivGroup {
    char* name;
    unsigned int trianglecount;  // entries used in triangles
    unsigned int* triangles;     // 0-based indices into the model's triangles
    unsigned int material;       // 0-based index into the model's materials
    struct KivGroup* next;
    // Entries allocated in triangles. The reader's filling pass never appends
    // beyond it, even when a malformed line makes it meet more faces than
    // the counting pass saw.
    unsigned int trianglecapacity;
} KivGroup;

typedef struct KivMaterial {
    char* name;
    float diffuse[4];
    float ambient[4];
    float specular[4];
    float emissive[4];  // never read or written by the library
    float shininess;    // OpenGL range 0 to 128
} KivMaterial;

// A model. An absent array is a null pointer with a count of 0.
typedef struct KivModel {
    char* sourcepath;   // the path the model was read from
    char* libraryname;  // the mtllib name, or null

    unsigned int vertexcount;
    float* vertices;  // 3 * (vertexcount + 1)

    unsigned int normalcount;
    float* normals;  // 3 * (normalcount + 1), or null

    unsigned int texcoordcount;
    float* texcoords;  // 2 * (texcoordcount + 1), or null

    unsigned int facetnormcount;
    float* facetnorms;  // 3 * (facetnormcount + 1), or null

    unsigned int trianglecount;
    KivTriangle* triangles;  // trianglecount records, 0-based

    unsigned int materialcount;
    KivMaterial* materials;  // materialcount records; material 0 is "default"

    unsigned int groupcount;
    KivGroup* groups;  // head of the group list

    float placement[3];  // set to (0, 0, 0) by the reader, otherwise unused
} KivModel;

// Render and output mode bits, combined with bitwise or; unsigned int
// constants in both languages.
#define KIV_NONE 0u
#define KIV_FLAT 1u       // one facet normal per triangle
#define KIV_SMOOTH 2u     // one normal per corner
#define KIV_TEXTURE 4u    // one texture coordinate per corner
#define KIV_COLOR 8u      // group diffuse colour, colour tracking on
#define KIV_MATERIAL 16u  // group material, colour tracking off
// Writing only, with any of the above: the faithful form, which the reader
// turns back into the same model (see kivWriteOBJ). Drawing ignores it.
#define KIV_EXACT 32u

// A failure reported by the non-exiting core. The public entry points hand
// `message` to the message handler (see kivSetMessageHandler), for the
// stream it belongs to, and end the process with `status`.
typedef struct KivError {
    int status;          // exit status the public entry point uses (1)
    bool tostdout;       // message belongs on standard output, not standard error
    unsigned int line;   // 1-based input line the failure was found on, 0 if none
    char message[1024];  // complete text, ending in a line end
} KivError;

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------

// Every text the library prints goes through one handler: the notices and
// warnings of its operations, the messages of kivReadPPM, and the failure
// of an entry point that ends the process (the handler gets it first, then
// the process exits with the failure's status or, for a broken
// precondition, aborts). The checked entry points report their failures in
// their KivError alone and hand nothing to the handler.
//
// The default handler writes `text` to standard output (stream 1) or
// standard error (stream 2); after a failure it flushes that stream, and
// before the failure of an exiting entry point it flushes standard output,
// so that the warnings printed before it come out first.
//
// A handler is called on the thread that called the library, once per
// message, in the order the messages arise (a read on several threads too
// delivers its messages in file order, from the calling thread). It may be
// set or restored while other threads call the library: a message is then
// handed to the old or the new handler whole. `message` and its text live
// until the handler returns.
enum {
    KIV_NOTICE = 1,   // a lookup that fell back to a default (an unknown material)
    KIV_WARNING = 2,  // input or a request the library mended or left out
    KIV_FAILURE = 3   // an operation that failed
};

typedef struct KivMessage {
    int kind;          // KIV_NOTICE, KIV_WARNING or KIV_FAILURE
    int stream;        // where the default handler writes it: 1 standard output, 2 standard error
    const char* text;  // the whole message, ending in its line end
} KivMessage;

typedef void (*KivMessageHandler)(const KivMessage* message, void* user);

// Hands every later message to `handler` with `user`; a null handler
// restores the default.
KIV_API void kivSetMessageHandler(KivMessageHandler handler, void* user);

// ---------------------------------------------------------------------------
// Groups, materials, deletion
// ---------------------------------------------------------------------------

// The first group in list order named exactly `name`, or null.
// Precondition: model not null.
KIV_API KivGroup* kivLookupGroup(const KivModel* model, const char* name);

// The group named `name`, created at the head of the list (material 0, no
// triangles) when there is none. Precondition: model not null.
KIV_API KivGroup* kivEnsureGroup(KivModel* model, const char* name);

// 0-based index of the first material named exactly `name`. When none
// matches, sends the notice "kivFindMaterial():  can't find material
// \"NAME\".\n" (stream 1) and returns 0.
KIV_API unsigned int kivFindMaterial(const KivModel* model, const char* name);

// Releases the model and everything it owns. Precondition: model not null.
KIV_API void kivDeleteModel(KivModel* model);

// ---------------------------------------------------------------------------
// Reading OBJ and MTL
// ---------------------------------------------------------------------------

// Reads an OBJ file (and the material library it names) into a new model
// owned by the caller. Never returns null: an unreadable file, a rejected
// token or a bad index ends the process with status 1 and the message on its
// stream.
//
// Threads: a text of 8 MiB or more is read on several threads, split at line
// starts into chunks; the model, the messages and their order, and any
// failure (the first in file order, with its line) are those of the read on
// one thread, byte for byte. The environment variable KIV_THREADS, read at
// each call, sets the number of threads: a positive decimal number (digits
// only; values above 256 count as 256), at most one thread per chunk.
// KIV_THREADS=1 reads on the caller's thread alone; unset or anything else
// (empty, 0, a sign, blanks, letters) means all the hardware threads the
// process may run on (its CPU set, as taskset or a cpuset leaves it). Smaller
// texts are always read on the caller's thread. The same holds for
// kivReadOBJChecked and kivParseOBJ; kivFirstPass and kivSecondPass run on
// the caller's thread.
//
// Several threads may read different files (or texts, into different
// models) at the same time: the readers share no state, between calls or
// between reads. A model being read or changed belongs to one thread.
KIV_API KivModel* kivReadOBJ(const char* filename);

// As kivReadOBJ, but returns null and fills `error` instead of exiting.
KIV_API KivModel* kivReadOBJChecked(const char* filename, KivError* error);

// The reader's core over a text already in memory. `sourcepath` names the
// file for messages and is the directory material libraries are read from.
// Returns a new model, or null with `error` filled.
KIV_API KivModel* kivParseOBJ(const char* text, size_t length, const char* sourcepath, KivError* error);

// The counting pass over the whole text: counts elements, creates groups,
// reads material libraries. Returns false with `error` filled on failure.
// On success it has set vertexcount, normalcount, texcoordcount and
// trianglecount, and allocated each group's triangle list (its
// trianglecapacity entries, trianglecount 0). `model` is zeroed but for
// its sourcepath, which names the file in messages and is the directory
// libraries are read from.
KIV_API bool kivFirstPass(KivModel* model, const char* text, size_t length, KivError* error);

// The filling pass over the same text from its start. Before it the caller
// allocates, zeroed (calloc: kivDeleteModel frees them), the arrays the
// counting pass sized, its counts unchanged:
//   vertices   3 * (vertexcount + 1) floats;
//   normals    3 * (normalcount + 1) floats, when normalcount is not 0;
//   texcoords  2 * (texcoordcount + 1) floats, when texcoordcount is not 0;
//   triangles  trianglecount records.
// Elements are stored from index 1, index 0 left as it is. Never stores
// beyond the counted sizes.
KIV_API bool kivSecondPass(KivModel* model, const char* text, size_t length, KivError* error);

// Reads the material library `name`, looked up in the directory of the
// model's sourcepath, replacing the model's material table. Ends the process
// with status 1 when the file cannot be opened.
KIV_API void kivReadMTL(KivModel* model, const char* name);

// As kivReadMTL, but returns false with `error` filled instead of exiting.
KIV_API bool kivReadMTLChecked(KivModel* model, const char* name, KivError* error);

// The MTL core over a text in memory; replaces the model's material table.
KIV_API bool kivParseMTL(KivModel* model, const char* text, size_t length, KivError* error);

// `path` up to and including its last '/', or "" without one. The caller
// releases the result with free.
KIV_API char* kivDirectoryOf(const char* path);

// ---------------------------------------------------------------------------
// Writing OBJ and MTL
// ---------------------------------------------------------------------------

// Writes the model as an OBJ file with the parts that `mode` selects and,
// with KIV_MATERIAL and a libraryname, its MTL library beside it. A
// triangle whose texture-coordinate (or normal) indices are not all set is
// written without that part. Ends the process with status 1 when a file
// cannot be written. Precondition: model.
//
// Without KIV_EXACT the layout is the classic one, unchanged: numbers as
// "%f" (six decimals, so 1e-7 becomes 0.000000), groups in list order (the
// newest first), each "g " and its name (a read name, which keeps the blank
// after the keyword, gains a second), "default" included, and the MTL
// library with a newmtl line for every material, "default" too.
//
// With KIV_EXACT, the faithful form, reading the file back gives the same
// model: every number in the shortest text that reads back as the same
// float, bit for bit (std::to_chars: "1e-07", "0.5"; the same bytes on every
// platform, no locale; a NaN's payload is not kept); the shininess as the
// shortest Ns the reader turns back into exactly it; the groups in the order
// they were made, so the reader rebuilds the same list, empty groups too; a
// g line without a blank added before a name that begins with one; the
// groups named "default" made before any other go first, without a g line
// (the first is the reader's own), the others of that name by their usemtl;
// in the library, material 0's properties before the first newmtl, without a
// newmtl line of its own (the reader makes "default" itself). Writing the
// model read from such a file again gives the same bytes. What the reader
// cannot give back is written as near as it goes: a group name that neither
// is empty nor begins with a blank (made through kivEnsureGroup) reads back
// with a blank in front; a group named "default" after other groups reads
// back as " default"; a model whose oldest group is not "default" reads back
// with an empty "default" added at the list's end; names of more than 126
// characters, names holding a line end or ending in a carriage return, and
// material names that begin or end with blanks or that an earlier material
// shares do not read back whole; nor do alphas, emissive colours and NaN
// payloads. Groups of one name that the reader told apart only by usemtl
// names giving the same material (an unknown name, or none yet, beside
// "default") come back as one, as do groups of one name written without
// KIV_MATERIAL. Triangles come back numbered group by group in that order.
KIV_API void kivWriteOBJ(const KivModel* model, const char* filename, unsigned int mode);

// Writes the material table to `libraryname` in the directory of `filename`.
// A libraryname that is absolute or climbs out with ".." is refused.
KIV_API void kivWriteMTL(const KivModel* model, const char* filename, const char* libraryname);

// Non-exiting variants of the two writers.
KIV_API bool kivWriteOBJChecked(const KivModel* model, const char* filename, unsigned int mode, KivError* error);
KIV_API bool kivWriteMTLChecked(const KivModel* model, const char* filename, const char* libraryname, KivError* error);

// ---------------------------------------------------------------------------
// Normals
// ---------------------------------------------------------------------------

KIV_API float kivDotProduct(const float* u, const float* v);
// n = u x v; n must not alias u or v.
KIV_API void kivCrossProduct(const float* u, const float* v, float* n);
// Scales v to unit length.
KIV_API void kivMakeUnit(float* v);

// One unit normal per triangle; triangle t gets facet normal t + 1.
// Preconditions: model, model->vertices.
KIV_API void kivFacetNormals(KivModel* model);

// Smoothed per-corner normals with a crease angle in degrees; replaces
// normals and every normalindices. Preconditions: model, model->facetnorms.
KIV_API void kivVertexNormals(KivModel* model, float angle);

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

KIV_API float kivMagnitude(float f);
KIV_API float kivLarger(float a, float b);

// Centres the model's bounding box on the origin and scales it to fit the
// cube -1..1; returns the factor applied. Preconditions: model, model->vertices.
KIV_API float kivFitToUnitCube(KivModel* model);

// |largest| + |smallest| along x, y, z into dimensions[0..2].
// Preconditions: model, model->vertices, dimensions.
KIV_API void kivBoundingSize(const KivModel* model, float* dimensions);

KIV_API void kivScaleModel(KivModel* model, float scale);

// Reverses every triangle's corner order and negates all normals.
// Precondition: model.
KIV_API void kivFlipWinding(KivModel* model);

// ---------------------------------------------------------------------------
// Texture coordinates
// ---------------------------------------------------------------------------

// One coordinate per vertex from its x and z. Preconditions: model, model->vertices.
KIV_API void kivPlanarTexCoords(KivModel* model);

// One coordinate per normal from its direction. Preconditions: model, model->normals.
KIV_API void kivSphereMapTexCoords(KivModel* model);

// ---------------------------------------------------------------------------
// Welding
// ---------------------------------------------------------------------------

// |u - v| < epsilon on each axis.
KIV_API bool kivWithinTolerance(const float* u, const float* v, float epsilon);

// Distinct members of the 1-based array `vectors` (count in *vectorcount on
// entry, distinct count on return); writes each input's distinct number into
// its x component. The caller releases the result with free.
KIV_API float* kivUniqueVectors(float* vectors, unsigned int* vectorcount, float epsilon);

// Merges vertices within epsilon and renumbers the triangles.
KIV_API void kivWeldVertices(KivModel* model, float epsilon);

// ---------------------------------------------------------------------------
// Images
// ---------------------------------------------------------------------------

// Reads a raw (P6) PPM image: width * height * 3 bytes, released with free,
// or null after a failure message (stream 2). width and height are written
// only on success.
KIV_API unsigned char* kivReadPPM(const char* filename, int* width, int* height);

// ---------------------------------------------------------------------------
// Drawing (needs a current OpenGL context)
// ---------------------------------------------------------------------------

// Draws the model group by group in immediate mode. Preconditions: model,
// model->vertices.
KIV_API void kivDraw(const KivModel* model, unsigned int mode);

// Records kivDraw(model, mode) in a new display list and returns its name.
KIV_API unsigned int kivCompileList(const KivModel* model, unsigned int mode);

#ifdef __cplusplus
}
#endif

#endif
