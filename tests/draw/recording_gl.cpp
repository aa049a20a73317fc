/*
 * Defines GL functions under their real C names, so that code linked against them instead of a GL
 * library adds a GLCall to the shared glCalls for each call it makes, in call order. Arguments a
 * function lacks keep the GLCall defaults, so tests can compare whole sequences. Array arguments
 * are kept as addresses, not copied, and nothing here empties the log between draws.
 */
#include "recording_gl.h"

std::vector<GLCall> glCalls;
GLuint nextListName = 7;

std::ostream& operator<<(std::ostream& out, const GLCall& call) {
    out << call.name << "(0x" << std::hex << call.first << ", 0x" << call.second << std::dec;
    if (call.pointer) out << ", " << static_cast<const void*>(call.pointer);
    if (call.value != 0) out << ", " << call.value;
    return out << ")";
}

extern "C" {

void glEnable(GLenum cap) { glCalls.push_back({"glEnable", cap}); }
void glDisable(GLenum cap) { glCalls.push_back({"glDisable", cap}); }
void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params) {
    glCalls.push_back({"glMaterialfv", face, pname, params});
}
void glMaterialf(GLenum face, GLenum pname, GLfloat param) {
    glCalls.push_back({"glMaterialf", face, pname, nullptr, param});
}
void glColor3fv(const GLfloat* v) { glCalls.push_back({"glColor3fv", 0, 0, v}); }
void glBegin(GLenum mode) { glCalls.push_back({"glBegin", mode}); }
void glEnd(void) { glCalls.push_back({"glEnd"}); }
void glNormal3fv(const GLfloat* v) { glCalls.push_back({"glNormal3fv", 0, 0, v}); }
void glTexCoord2fv(const GLfloat* v) { glCalls.push_back({"glTexCoord2fv", 0, 0, v}); }
void glVertex3fv(const GLfloat* v) { glCalls.push_back({"glVertex3fv", 0, 0, v}); }
// The name is not advanced, so repeated calls return the same one until a test changes
// nextListName.
GLuint glGenLists(GLsizei range) {
    glCalls.push_back({"glGenLists", static_cast<GLenum>(range)});
    return nextListName;
}
void glNewList(GLuint list, GLenum mode) { glCalls.push_back({"glNewList", list, mode}); }
void glEndList(void) { glCalls.push_back({"glEndList"}); }

}  // extern "C"
