/*
 * Hands the program's arguments to runUiTests and returns its result.
 */
#include "support/qt/uiharness.h"

int main(int argc, char** argv) { return runUiTests(argc, argv); }
