// Shows the picture named by the first argument in the demo's picture window for 30 seconds,
// in a window named after the picture.
#include "demo/picture_window.h"

int main(int argc, char** argv) {
    if (argc < 2) return 3;
    return showPictureWindow(argv[1], 30, argv[1]) == PictureWindowResult::Shown ? 0 : 3;
}
