#include "legend_report.h"

// Placeholder until the legend and report are in.
void drawLegend() {}
void printLightReport() {}
