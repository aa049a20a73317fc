// Wavefront OBJ reader, its entry points. The whole file is read into memory
// (or mapped), and every read of the text runs one pipeline
// (obj_pipeline.h): the text split into chunks (one, on the caller's thread,
// below the size where threads pay), each chunk counted, the counts merged
// in file order, the arrays allocated, each run of chunks filled. The
// passes themselves (obj_passes.h) read a stretch from a start state.
//
// The reader's own words, in these files, obj_passes.h, obj_pipeline.h and
// obj_groups.h:
//   stretch   a run of whole lines of the text that a pass reads from a
//             start state (what the lines before it counted or stored).
//   chunk     a stretch the pipeline counts on its own, split from the next
//             at a line start where every line reads the same whatever came
//             before it; a text read on one thread is one chunk.
//   deferred  a line (mtllib, g, usemtl) whose effect reaches past its
//             chunk: the counting pass leaves it to the merge, with the
//             triangles counted before it (DeferredLine).
//   merge     the deferred lines of all chunks carried out in file order on
//             the calling thread: libraries read, groups made and counted,
//             each chunk's start numbers summed from the counts before it.
//   segment   the faces from one g or usemtl line to the next, across
//             chunks; they all land in one group.
//   decided   the group of a segment's faces, which the merge works out by
//             the group rule (obj_groups.h) and writes beside the line that
//             begins the segment, for the filling pass to follow.
//   settled   a group's count brought up to date when the counting moves
//             to another group; in the rule, a current group that already
//             holds triangles under the current material text.
//   share     the triangles one chunk gives to one group.
//   task      a run of chunks the filling pass takes on one thread; with
//             several tasks, each stores through its own copies of the
//             groups, whose triangle lists are its slices of the model's.
//   note      what the counting pass leaves for a plain face line (its
//             place and corner form, FaceNotes in face_lines.h), so that the
//             filling pass need not check the line again.
//   plain     a face line of digits, slashes and single blanks only, in one
//             corner form: read by the fast paths of face_lines.h.
//   refused   an element or triangle that found no place inside a stretch's
//             ranges (the passes disagree on a malformed line), not stored.
//   room      space in a block for what is to be added (roomFor in
//             allocate.h grows a block that doubles as it fills), or in a
//             stretch's ranges for what is to be stored.
//   told from two looks  a keyword of one or two characters recognised from
//             the bytes after it, without walking the token.
#include <cstring>

#include "allocate.h"
#include "check.h"
#include "error.h"
#include "file_buffer.h"
#include "kiv/kiv.h"
#include "obj_pipeline.h"
#include "records.h"

using namespace kiv::internal;

bool kivFirstPass(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    return countText(model, text, length, error);
}

bool kivSecondPass(KivModel* model, const char* text, size_t length, KivError* error) {
    KIV_REQUIRE(model);
    return fillText(model, text, length, error);
}

KivModel* kivParseOBJ(const char* text, size_t length, const char* sourcepath, KivError* error) {
    KIV_REQUIRE(sourcepath);
    KIV_REQUIRE(text || length == 0);
    KivModel* model =
        static_cast<KivModel*>(allocateArray(1, sizeof(KivModel), ALLOCATE_ZEROED, "kivReadOBJ", "the model", error));
    if (!model) return nullptr;
    model->sourcepath = copyText(sourcepath, std::strlen(sourcepath), "kivReadOBJ", "the file's name", error);
    if (!model->sourcepath || !readText(model, text, length, readerThreads(length), error)) {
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
