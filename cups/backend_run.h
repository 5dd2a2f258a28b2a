// The CUPS backend program: run with no arguments (as cups-deviced runs it) it lists the
// printers printscout finds, one backend(7) line each, as they are identified; with job
// arguments it refuses, since it only lists devices (queues use the socket backend).
#pragma once

namespace ps::cups {

// The program's work; returns its exit status (a CUPS backend status).
int RunBackend(int argc, char** argv);

}  // namespace ps::cups
