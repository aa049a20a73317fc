// Where a material library lies: beside the OBJ file that names it or is
// written with it.
#ifndef KIV_PATHS_H
#define KIV_PATHS_H

struct KivError;

namespace kiv::internal {

// The directory part of `file` (up to and including its last '/', nothing
// without one) followed by `name`, for free(); null as allocateArray fails.
char* pathBeside(const char* file, const char* name, const char* function, KivError* error);

}  // namespace kiv::internal

#endif
