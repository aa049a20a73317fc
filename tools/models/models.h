// The eight models the application shows. Each writer builds its figure and
// writes its OBJ file and MTL library into `directory` (which ends in '/');
// it returns false, after a message, when the geometry failed its check.
#ifndef TOOLS_MODELS_MODELS_H
#define TOOLS_MODELS_MODELS_H

#include <string>

bool writeWoman(const std::string& directory);
bool writeDwarf(const std::string& directory);
bool writeStreetlight(const std::string& directory);
bool writeBottle(const std::string& directory);
bool writeWizard(const std::string& directory);
bool writeChair(const std::string& directory);
bool writeSoccerball(const std::string& directory);
bool writeBook(const std::string& directory);

#endif
