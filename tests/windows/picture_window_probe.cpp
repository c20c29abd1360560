// Shows the picture named by the first argument in the demo's picture window for 30 seconds.
#include "demo/picture_window.h"

int main(int argc, char** argv) {
    return argc > 1 && showPictureWindow(argv[1], 30) ? 0 : 3;
}
