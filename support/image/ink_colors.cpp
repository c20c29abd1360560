#include "support/image/ink_colors.h"

void inkToRgb(const unsigned char* ink, unsigned char* destination, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ink += 4, destination += 3) {
        // All four samples are read before the first write, so working in place is safe.
        unsigned cyan = ink[0], magenta = ink[1], yellow = ink[2], black = ink[3];
        destination[0] = static_cast<unsigned char>(cyan * black / 255);
        destination[1] = static_cast<unsigned char>(magenta * black / 255);
        destination[2] = static_cast<unsigned char>(yellow * black / 255);
    }
}
