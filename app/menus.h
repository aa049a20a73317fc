// The right-button pop-up menu of the main window, as GLUT holds it.
#ifndef TARNOWEL_MENUS_H
#define TARNOWEL_MENUS_H

// Creates the menu tree, every menu with `select` as its selection routine,
// and attaches the top menu to the right button of the current window. Once,
// at start-up; the same six menus then serve the whole session.
void createMenus(void (*select)(int id));

// Brings the four light switch labels up to date and attaches the top menu
// to the right button of the current window. While the pop-up is shown the
// update waits until it has closed.
void buildMenus();

// GLUT's menu status callback: notes whether the pop-up is shown.
void menuStatus(int status, int x, int y);

#endif
