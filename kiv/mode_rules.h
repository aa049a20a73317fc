// The rules that fit a requested mode to what a model holds, shared by
// drawing and writing: the same seven adjustments in the same order, each
// with its warning worded for the one operation or the other.
#ifndef KIV_MODE_RULES_H
#define KIV_MODE_RULES_H

struct KivModel;

namespace kiv::internal {

// Which operation adjusts the mode; it picks the wording of the warnings.
enum ModeUser { MODE_FOR_DRAWING, MODE_FOR_WRITING };

// The mode without the bits the model has no data for and without the
// weaker of two bits that exclude each other. Each rule tests the mode as
// the rules before it left it and prints its warning on standard output
// when it clears its bit. An array counts as missing when its pointer is
// null; the materials also when the table is empty.
unsigned int adjustMode(const KivModel* model, unsigned int mode, ModeUser user);

}  // namespace kiv::internal

#endif
