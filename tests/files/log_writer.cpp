// Writes to the error log in one of a few fixed scenarios and prints what each logPrintf
// returned, a line each. The log tests run it from a folder of their own, its program folder.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "support/files/error_log.h"

namespace {

void report(int written) {
    std::printf("%d\n", written);
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "messages") {
        report(logPrintf("first %d", 1));
        report(logPrintf(", second\n"));
        report(logPrintf("%s", "third"));
    } else if (scenario == "long") {
        report(logPrintf("%s", std::string(5000, 'x').c_str()));
    } else if (scenario == "retry" && argc == 3) {
        // argv[2] is what stands in the log's way until it is removed.
        report(logPrintf("lost\n"));
        report(logPrintf("lost too\n"));
        rmdir(argv[2]);
        report(logPrintf("kept\n"));
    } else if (scenario == "killed") {
        report(logPrintf("before the kill\n"));
        std::fflush(stdout);
        std::raise(SIGKILL);
    } else if (scenario != "silent") {
        return 2;
    }
    return 0;
}
