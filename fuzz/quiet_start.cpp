// The start of every fuzz program: no dialog may wait for a click while a fuzzer runs, so
// message boxes only print.
#include "tests/support/quiet_message_boxes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hideMessageBoxes();
    return 0;
}
