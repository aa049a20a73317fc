// The group lookup that the readers use, with its failures reported instead
// of ending the process.
#ifndef KIV_RECORDS_H
#define KIV_RECORDS_H

struct KivError;
struct KivGroup;
struct KivModel;

namespace kiv::internal {

// kivEnsureGroup, or null when the new group cannot be allocated or would
// be one more than a count holds; `error` then says so for `function`.
KivGroup* ensureGroup(KivModel* model, const char* name, const char* function, KivError* error);

}  // namespace kiv::internal

#endif
