// The entry point of the CUPS backend <prefix>/lib/cups/backend/printscout.
#include "backend_run.h"

int main(int argc, char** argv) { return ps::cups::RunBackend(argc, argv); }
