#include "face_lines.h"

#include <cstdlib>

#include "allocate.h"

namespace kiv::internal {

bool growNotes(FaceNotes& notes) {
    if (notes.ended) return false;
    size_t capacity = notes.capacity ? 2 * notes.capacity : 4096;
    // Only a help to the filling pass: without room the notes end quietly,
    // those written so far kept in their block.
    unsigned char* grown =
        static_cast<unsigned char*>(resizeArray(notes.bytes, capacity, 1, "kivReadOBJ", "the face notes", nullptr));
    if (!grown) {
        notes.ended = true;
        return false;
    }
    notes.bytes = grown;
    notes.capacity = capacity;
    return true;
}

void releaseNotes(FaceNotes& notes) {
    std::free(notes.bytes);
    notes = FaceNotes();
}

NoteReader readNotes(const FaceNotes& notes, const char* text) {
    NoteReader reader{notes.bytes, notes.bytes + notes.length, text, FORM_V, false};
    reader.advance();
    return reader;
}

}  // namespace kiv::internal
