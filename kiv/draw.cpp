// Immediate-mode drawing of a model and its display-list form.
#include <GL/gl.h>

#include "check.h"
#include "kiv/kiv.h"
#include "mode_rules.h"

void kivDraw(const KivModel* model, unsigned int mode) {
    KIV_REQUIRE(model);
    KIV_REQUIRE(model->vertices);

    // The loops below test only these bits before they index an array, so a bit still set here
    // needs its array to be present.
    mode = kiv::internal::adjustMode(model, mode, kiv::internal::MODE_FOR_DRAWING);
    // Colour wins when both bits are set; with neither, the caller's GL_COLOR_MATERIAL setting
    // stays as it is.
    if (mode & KIV_COLOR) {
        glEnable(GL_COLOR_MATERIAL);
    } else if (mode & KIV_MATERIAL) {
        glDisable(GL_COLOR_MATERIAL);
    }

    // State changes once per group; every vector is a pointer into the
    // model's own arrays (1-based slots), nothing is copied.
    for (const KivGroup* group = model->groups; group; group = group->next) {
        if (mode & KIV_MATERIAL) {
            const KivMaterial& material = model->materials[group->material];
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, material.ambient);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, material.diffuse);
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, material.specular);
            glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material.shininess);
        }
        if (mode & KIV_COLOR) glColor3fv(model->materials[group->material].diffuse);

        glBegin(GL_TRIANGLES);
        for (unsigned int t = 0; t < group->trianglecount; ++t) {
            // Triangle numbers in a group count from 0, unlike the vertex indices: vertex 5 starts
            // at float 15, past the unused slot 0.
            const KivTriangle& triangle = model->triangles[group->triangles[t]];
            if (mode & KIV_FLAT) glNormal3fv(&model->facetnorms[3 * triangle.facetindex]);
            for (int k = 0; k < 3; ++k) {
                // The normal and texture coordinate must come before glVertex3fv, which emits the
                // corner with whatever values are current.
                if (mode & KIV_SMOOTH) glNormal3fv(&model->normals[3 * triangle.normalindices[k]]);
                if (mode & KIV_TEXTURE) {
                    glTexCoord2fv(&model->texcoords[2 * triangle.texcoordindices[k]]);
                }
                glVertex3fv(&model->vertices[3 * triangle.vertexindices[k]]);
            }
        }
        glEnd();
    }
}

// Needs a current GL context. GL_COMPILE records the calls without drawing, and the vectors are
// read at that moment, so later changes to the model don't reach the list.
unsigned int kivCompileList(const KivModel* model, unsigned int mode) {
    const unsigned int list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    kivDraw(model, mode);
    glEndList();
    return list;
}
