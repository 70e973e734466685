// The program's entry.
#include "mainwindow/startup.h"

int main(int argc, char** argv) { return mainwindow::ProgramMain(argc, argv); }
