/*
 * Gives the new main window its title; the component pointers stay null.
 */
#include "Tessaro_Main.h"
TMain::TMain() { setWindowTitle("Tessaro"); }
