/*
 * Defines the shared main window pointer, which stays null until something assigns it.
 */
#include "shell/TrelMainWindow.h"

TrelMainWindow *g_main = nullptr;
