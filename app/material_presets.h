// The named material presets of the materials menu and the white preset.
#ifndef TARNOWEL_MATERIAL_PRESETS_H
#define TARNOWEL_MATERIAL_PRESETS_H

#include <iterator>

#include "scene_state.h"

struct MaterialPreset {
    float ambient[4];
    float diffuse[4];
    float specular[4];
    float shininess;
};

// One row of the materials menu: its label and the preset it applies.
struct MaterialRow {
    const char* name;
    MaterialPreset preset;
};

// The materials menu, one row a preset in menu order: a preset is added with
// its row alone. The object takes diffuse, specular and shininess; the
// ambient column is kept for completeness of each row. Indexed by
// currentMaterial.
inline constexpr MaterialRow materialRows[] = {
    {"Brass",
     {{0.329412f, 0.223529f, 0.027451f, 1.0f},
      {0.780392f, 0.568627f, 0.113725f, 1.0f},
      {0.992157f, 0.941176f, 0.807843f, 1.0f},
      27.8974f}},
    {"Bronze",
     {{0.2125f, 0.1275f, 0.054f, 1.0f},
      {0.714f, 0.4284f, 0.18144f, 1.0f},
      {0.393548f, 0.271906f, 0.166721f, 1.0f},
      25.6f}},
    {"Polished Bronze",
     {{0.25f, 0.148f, 0.06475f, 1.0f}, {0.4f, 0.2368f, 0.1036f, 1.0f}, {0.774597f, 0.458561f, 0.200621f, 1.0f}, 76.8f}},
    {"Chrome", {{0.25f, 0.25f, 0.25f, 1.0f}, {0.4f, 0.4f, 0.4f, 1.0f}, {0.774597f, 0.774597f, 0.774597f, 1.0f}, 76.8f}},
    {"Copper",
     {{0.19125f, 0.0735f, 0.0225f, 1.0f},
      {0.7038f, 0.27048f, 0.0828f, 1.0f},
      {0.256777f, 0.137622f, 0.086014f, 1.0f},
      12.8f}},
    {"Polished Copper",
     {{0.2295f, 0.08825f, 0.0275f, 1.0f},
      {0.5508f, 0.2118f, 0.066f, 1.0f},
      {0.580594f, 0.223257f, 0.06957f, 1.0f},
      51.2f}},
    {"Gold",
     {{0.24725f, 0.1995f, 0.0745f, 1.0f},
      {0.75164f, 0.60648f, 0.22648f, 1.0f},
      {0.628281f, 0.555802f, 0.366065f, 1.0f},
      51.2f}},
    {"Pewter",
     {{0.105882f, 0.058824f, 0.113725f, 1.0f},
      {0.427451f, 0.470588f, 0.541176f, 1.0f},
      {0.333333f, 0.333333f, 0.521569f, 1.0f},
      9.84615f}},
    {"Silver",
     {{0.19225f, 0.19225f, 0.19225f, 1.0f},
      {0.50754f, 0.50754f, 0.50754f, 1.0f},
      {0.508273f, 0.508273f, 0.508273f, 1.0f},
      51.2f}},
    {"Polished_Silver",
     {{0.23125f, 0.23125f, 0.23125f, 1.0f},
      {0.2775f, 0.2775f, 0.2775f, 1.0f},
      {0.773911f, 0.773911f, 0.773911f, 1.0f},
      89.6f}},
    {"Emerald",
     {{0.0215f, 0.1745f, 0.0215f, 0.55f},
      {0.07568f, 0.61424f, 0.07568f, 0.55f},
      {0.633f, 0.727811f, 0.633f, 0.55f},
      76.8f}},
    {"Jade",
     {{0.135f, 0.2225f, 0.1575f, 0.95f},
      {0.54f, 0.89f, 0.63f, 0.95f},
      {0.316228f, 0.316228f, 0.316228f, 0.95f},
      12.8f}},
    {"Obsidian",
     {{0.05375f, 0.05f, 0.06625f, 0.82f},
      {0.18275f, 0.17f, 0.22525f, 0.82f},
      {0.332741f, 0.328634f, 0.346435f, 0.82f},
      38.4f}},
    {"Pearl",
     {{0.25f, 0.20725f, 0.20725f, 0.922f},
      {1.0f, 0.829f, 0.829f, 0.922f},
      {0.296648f, 0.296648f, 0.296648f, 0.922f},
      11.264f}},
    {"Ruby",
     {{0.1745f, 0.01175f, 0.01175f, 0.55f},
      {0.61424f, 0.04136f, 0.04136f, 0.55f},
      {0.727811f, 0.626959f, 0.626959f, 0.55f},
      76.8f}},
};

// The rows of materialRows, counted from the table itself.
constexpr int MATERIAL_COUNT = static_cast<int>(std::size(materialRows));

extern const MaterialPreset whitePreset;

// Applies row currentMaterial; a row outside 0 to MATERIAL_COUNT - 1 changes
// nothing.
void selectMaterialPreset();
// Copies a preset's diffuse, specular and shininess into the object's
// material and clears its emission; the object takes no ambient colour.
void applyMaterialPreset(const MaterialPreset& preset);

#endif
