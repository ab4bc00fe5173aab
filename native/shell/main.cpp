/*
 * Entry point. run is noreturn, so main returns nothing.
 */
#include "shell/run.h"

int main(int argc, char** argv) { pb::run(argc, argv); }
