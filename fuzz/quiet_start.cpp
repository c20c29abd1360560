// The start of every fuzz program: no dialog may wait for a click while a fuzzer runs, so
// message boxes only print.
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return 0;
}
