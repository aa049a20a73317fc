// Wavefront OBJ reader, its entry points. The whole file is read into memory
// (or mapped), and kivParseOBJ chooses how to read the text: a large one in
// chunks on several threads (read_obj_chunks.cpp), which may decline (too
// few places to split, or a chunk whose counting fails), and otherwise, or
// then, on the caller's thread below. Both make the same model to the byte,
// and both are built from the same two passes (obj_passes.h): the counting
// pass, which sizes every array, creates the groups and notes the plain face
// lines, and the filling pass over the same text.
//
// The reader's own words, in these files and obj_passes.h:
//   stretch   a run of whole lines of the text that a pass reads from a
//             start state (what the lines before it counted or stored); the
//             read on one thread has one stretch, the whole text.
//   chunk     a stretch of the chunked read, split at a line start where
//             every line reads the same whatever came before it.
//   note      what the counting pass leaves for a plain face line (its
//             place and corner form, FaceNotes in face_lines.h), so that the
//             filling pass need not check the line again.
//   plain     a face line of digits, slashes and single blanks only, in one
//             corner form: read by the fast paths of face_lines.h.
//   deferred  a line (mtllib, g, usemtl) a pass over a chunk leaves to its
//             caller, to be carried out in file order (DeferredLine).
//   decided   the group the faces after such a line land in, as the merge
//             of the chunked read works it out.
//   share     the triangles one chunk gives to one group.
//   shadow    a filling task's own copy of a group, whose triangle list is
//             that task's slice of the group's list.
//   refused   an element or triangle that found no room inside a stretch's
//             ranges (the passes disagree on a malformed line).
//   told from two looks  a keyword of one or two characters recognised from
//             the bytes after it, without walking the token.
#include <cstdlib>
#include <cstring>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "face_lines.h"
#include "file_buffer.h"
#include "kiv/kiv.h"
#include "obj_passes.h"
#include "read_obj_chunks.h"
#include "records.h"
#include "text_scan.h"

using namespace kiv::internal;

namespace {

// The counting pass over the whole text, into the model.
bool firstPass(KivModel* model, const char* text, size_t length, KivError* error, FaceNotes* notes) {
    Scanner s{text, pastByteOrderMark(text, length), text + length};
    GroupRule rule;
    LibrariesRead libraries;
    bool counted = startCountingRule(rule, model, error);
    if (counted) {
        KivGroup* first = currentGroup(rule);
        CountState state{0, 0, 0, 0, first, first->trianglecount, 0, nullptr, &libraries, &rule};
        counted = countLines(model, s, state, notes, error) && finishCount(model, state, error);
    }
    releaseLibraries(libraries);
    releaseRule(rule);
    return counted;
}

// The filling pass over the whole text, with the counting pass's notes when
// given.
bool secondPass(KivModel* model, const char* text, size_t length, KivError* error, const FaceNotes* notes) {
    Scanner s{text, pastByteOrderMark(text, length), text + length};
    NoteReader reader = readNotes(notes, text);
    MaterialIndex materials;
    indexMaterials(materials, model);
    GroupRule rule;
    bool filled = startFillingRule(rule, model, error);
    if (filled) {
        Filling f = startFilling(model, &s, error, &rule, &materials);
        filled = fillLines(f, s, reader);
        if (filled) finishFill(model, text, f.state.triangles, f.dropped);
    }
    releaseRule(rule);
    releaseMaterials(materials);
    return filled;
}

// The read on the caller's thread: the counting pass, the arrays, the
// filling pass with the counting pass's notes.
bool readWhole(KivModel* model, const char* text, size_t length, KivError* error) {
    FaceNotes notes;
    notes.last = text;
    bool filled = firstPass(model, text, length, error, &notes) && allocateArrays(model, error) &&
                  secondPass(model, text, length, error, &notes);
    releaseNotes(notes);
    return filled;
}

}  // namespace

bool kivFirstPass(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    return firstPass(model, text, length, error, nullptr);
}

bool kivSecondPass(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    return secondPass(model, text, length, error, nullptr);
}

KivModel* kivParseOBJ(const char* text, size_t length, const char* sourcepath, KivError* error) {
    KIV_REQUIRE(sourcepath);
    KIV_REQUIRE(text || length == 0);
    KivModel* model =
        static_cast<KivModel*>(allocateArray(1, sizeof(KivModel), ALLOCATE_ZEROED, "kivReadOBJ", "the model", error));
    if (!model) return nullptr;
    model->sourcepath = copyText(sourcepath, std::strlen(sourcepath), "kivReadOBJ", "the file's name", error);
    // Large texts are read in chunks on several threads, to the same model;
    // where the chunked read declines, the text is read here.
    bool filled = model->sourcepath != nullptr;
    if (filled) {
        const unsigned int threads = readerThreads(length);
        ChunkedOutcome chunked = threads > 1 ? readInChunks(model, text, length, threads, error) : CHUNKS_DECLINED;
        filled = chunked == CHUNKS_DECLINED ? readWhole(model, text, length, error) : chunked == CHUNKS_READ;
    }
    if (!filled) {
        kivDeleteModel(model);
        return nullptr;
    }
    return model;
}

KivModel* kivReadOBJChecked(const char* filename, KivError* error) {
    KIV_REQUIRE(filename);
    FileBuffer file;
    LoadResult loaded = loadFile(filename, &file, "kivReadOBJ", error);
    if (loaded != FILE_LOADED) {
        if (loaded == FILE_UNREADABLE)
            setError(error, false, 0, "kivReadOBJ() failed: can't open data file \"%s\".\n", filename);
        return nullptr;
    }
    KivModel* model = kivParseOBJ(file.text, file.length, filename, error);
    if (!releaseFile(&file, readerThreads(file.length))) {
        if (model) kivDeleteModel(model);
        setError(error, false, 0, "kivReadOBJ() failed: \"%s\" changed while it was read.\n", filename);
        return nullptr;
    }
    return model;
}

KivModel* kivReadOBJ(const char* filename) {
    KivError error;
    KivModel* model = kivReadOBJChecked(filename, &error);
    if (!model) exitWith(error);
    return model;
}
