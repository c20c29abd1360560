#include "tests/support/virtual_display.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/programs.h"
#include "tests/support/tools.h"

VirtualDisplay::VirtualDisplay(const std::string& screen, const std::vector<std::string>& options) {
    std::string xvfb = findTool("Xvfb");
    if (xvfb.empty()) return;
    // The server writes its display number to its standard output once it takes clients.
    std::vector<std::string> arguments{"-displayfd", "1",         "-screen", "0",
                                       screen,       "-nolisten", "tcp",     "-noreset"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    StartedProgram started = startProgram(xvfb, arguments, Streams::Piped, "/dev/null");
    close(started.input);
    server_ = started.pid;
    pollfd ready{started.output, POLLIN, 0};
    std::string number;
    if (server_ > 0 && poll(&ready, 1, 20000) == 1) number = readLine(started.output);
    close(started.output);
    // Appended, not ":" + number: GCC 12 at -O3 warns wrongly on that form (-Wrestrict).
    if (!number.empty()) name_.append(":").append(number);
}

VirtualDisplay::~VirtualDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitForExit(server_);
}

void VirtualDisplay::makeCurrent() const {
    setenv("DISPLAY", name_.c_str(), 1);
}
