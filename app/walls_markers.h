// Fixed geometry: the grey walls and the line-art light markers.
#ifndef TARNOWEL_WALLS_MARKERS_H
#define TARNOWEL_WALLS_MARKERS_H

void drawWalls();
// flip turns the marker by 180 degrees about z, so the stem points along +y.
void drawPointLightMarker(float x, float y, float z, float s, bool flip);
// Sets the current colour to yellow itself.
void drawDirectionalLightMarker(float x, float y, float z, float s);
void drawSpotLightMarker(float x, float y, float z, float s);

#endif
