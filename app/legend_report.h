// The legend letters in the scene and the console light report.
#ifndef TARNOWEL_LEGEND_REPORT_H
#define TARNOWEL_LEGEND_REPORT_H

// Draws the legend at (-4, -4) and then prints the report.
void drawLegend();
// Prints the settings of every light that is on, one flushed line at a time.
void printLightReport();

#endif
