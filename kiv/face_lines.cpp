#include "kiv/face_lines.h"

#include <cstdint>
#include <cstdlib>

namespace kiv::internal {

bool growNotes(FaceNotes& notes) {
    if (notes.capacity == SIZE_MAX) return false;
    size_t capacity = notes.capacity ? 2 * notes.capacity : 4096;
    unsigned char* grown = static_cast<unsigned char*>(std::realloc(notes.bytes, capacity));
    if (!grown) {
        notes.capacity = SIZE_MAX;  // no more notes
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

NoteReader readNotes(const FaceNotes* notes, const char* text) {
    NoteReader reader{nullptr, nullptr, text, FORM_V};
    if (notes) {
        reader.p = notes->bytes;
        reader.end = notes->bytes + notes->length;
    }
    reader.advance();
    return reader;
}

}  // namespace kiv::internal
