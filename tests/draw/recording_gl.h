// A recording stand-in for the OpenGL entry points that model drawing uses:
// each call is appended to `glCalls` instead of reaching a driver.
#ifndef TARNOWEL_TESTS_RECORDING_GL_H
#define TARNOWEL_TESTS_RECORDING_GL_H

#include <GL/gl.h>

#include <ostream>
#include <string>
#include <vector>

struct GLCall {
    std::string name;
    GLenum first = 0;   // capability, face, primitive or list
    GLenum second = 0;  // material parameter or list mode
    const float* pointer = nullptr;
    float value = 0;  // scalar argument (shininess)

    bool operator==(const GLCall& other) const {
        return name == other.name && first == other.first && second == other.second && pointer == other.pointer &&
               value == other.value;
    }
};

std::ostream& operator<<(std::ostream& out, const GLCall& call);

extern std::vector<GLCall> glCalls;
// The name glGenLists hands out next.
extern GLuint nextListName;

#endif
