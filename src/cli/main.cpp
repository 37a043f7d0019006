#include "cli/options.h"

int main(int argc, char** argv) { return morvane::RunMorvane(argc, argv); }
