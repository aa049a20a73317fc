// The group lookup and creation that the readers use, with their failures
// reported instead of ending the process, and the material notice.
#ifndef KIV_RECORDS_H
#define KIV_RECORDS_H

struct KivError;
struct KivGroup;
struct KivModel;

namespace kiv::internal {

// kivEnsureGroup, or null when the new group cannot be allocated or would
// be one more than a count holds; `error` then says so for `function`.
KivGroup* ensureGroup(KivModel* model, const char* name, const char* function, KivError* error);

// A new group named `name` at the head of the list, whatever groups the
// model holds; null as ensureGroup fails.
KivGroup* addGroup(KivModel* model, const char* name, const char* function, KivError* error);

// kivFindMaterial's notice for a name the model does not hold.
void reportMissingMaterial(const char* name);

}  // namespace kiv::internal

#endif
