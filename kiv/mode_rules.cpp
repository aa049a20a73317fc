/*
 * Fits a set of mode bits to a model by running it through a constant table. adjustMode() checks
 * the bits of each rule, asks lacks() about the model's data, then warns and narrows its own copy
 * of the mode. The model is only read and nothing is remembered between calls, so a repeated call
 * with the same input warns again.
 */
#include "mode_rules.h"

#include "kiv/kiv.h"
#include "message.h"

namespace kiv::internal {

namespace {

// What a rule needs to find missing, besides its bits, to apply.
enum Lack { LACK_NOTHING, LACK_FACETNORMS, LACK_NORMALS, LACK_TEXCOORDS, LACK_MATERIALS };

struct ModeRule {
    unsigned int requested;  // every one of these bits set
    Lack lack;
    unsigned int cleared;
    // The enumerator's value is the index, so the drawing text must stay first and the writing
    // text second.
    const char* warnings[2];  // by ModeUser
};

// Rules for missing data precede the rule for the pair they feed. With flat and smooth requested
// but only facet normals present, the second rule clears smooth and flat survives; were the pair
// resolved first, both would be lost.
const ModeRule modeRules[] = {
    {KIV_FLAT,
     LACK_FACETNORMS,
     KIV_FLAT,
     {"kivDraw() warning: flat render mode requested with no facet normals defined.\n",
      "kivWriteOBJ() warning: flat normal output requested with no facet normals defined.\n"}},
    {KIV_SMOOTH,
     LACK_NORMALS,
     KIV_SMOOTH,
     {"kivDraw() warning: smooth render mode requested with no normals defined.\n",
      "kivWriteOBJ() warning: smooth normal output requested with no normals defined.\n"}},
    {KIV_TEXTURE,
     LACK_TEXCOORDS,
     KIV_TEXTURE,
     {"kivDraw() warning: texture render mode requested with no texture coordinates defined.\n",
      "kivWriteOBJ() warning: texture coordinate output requested with no texture coordinates defined.\n"}},
    {KIV_FLAT | KIV_SMOOTH,
     LACK_NOTHING,
     KIV_FLAT,
     {"kivDraw() warning: flat render mode requested and smooth render mode requested (using smooth).\n",
      "kivWriteOBJ() warning: flat normal output requested and smooth normal output requested (using smooth).\n"}},
    {KIV_COLOR,
     LACK_MATERIALS,
     KIV_COLOR,
     {"kivDraw() warning: color render mode requested with no materials defined.\n",
      "kivWriteOBJ() warning: color output requested with no colors (materials) defined.\n"}},
    {KIV_MATERIAL,
     LACK_MATERIALS,
     KIV_MATERIAL,
     {"kivDraw() warning: material render mode requested with no materials defined.\n",
      "kivWriteOBJ() warning: material output requested with no materials defined.\n"}},
    {KIV_COLOR | KIV_MATERIAL,
     LACK_NOTHING,
     KIV_COLOR,
     {"kivDraw() warning: color and material render mode requested using only material mode.\n",
      "kivWriteOBJ() warning: color and material output requested outputting only materials.\n"}},
};

bool lacks(const KivModel* model, Lack lack) {
    switch (lack) {
    // Lets the bits alone decide, as the rules for exclusive pairs need.
    case LACK_NOTHING: return true;
    case LACK_FACETNORMS: return !model->facetnorms;
    case LACK_NORMALS: return !model->normals;
    case LACK_TEXCOORDS: return !model->texcoords;
    case LACK_MATERIALS: return !model->materials || model->materialcount == 0;
    }
    return false;
}

}  // namespace

unsigned int adjustMode(const KivModel* model, unsigned int mode, ModeUser user) {
    for (const ModeRule& rule : modeRules) {
        // Comparing with the whole mask matters for pairs: a plain nonzero test would drop
        // KIV_COLOR even when KIV_MATERIAL was not requested.
        if ((mode & rule.requested) == rule.requested && lacks(model, rule.lack)) {
            sendText(KIV_WARNING, STREAM_OUTPUT, rule.warnings[user]);
            mode &= ~rule.cleared;
        }
    }
    return mode;
}

}  // namespace kiv::internal
