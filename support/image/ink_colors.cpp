#include "support/image/ink_colors.h"

namespace pocketlaunch::detail {

void inkToRgb(const unsigned char* ink, unsigned char* destination, std::size_t count,
              InkSamples samples) {
    // Plain samples turn into inverted ones on the way: one formula serves both.
    unsigned flip = samples == InkSamples::Plain ? 255 : 0;
    for (std::size_t i = 0; i < count; ++i, ink += 4, destination += 3) {
        // All four samples are read before the first write, so working in place is safe.
        unsigned cyan = ink[0] ^ flip, magenta = ink[1] ^ flip, yellow = ink[2] ^ flip,
                 black = ink[3] ^ flip;
        destination[0] = static_cast<unsigned char>(cyan * black / 255);
        destination[1] = static_cast<unsigned char>(magenta * black / 255);
        destination[2] = static_cast<unsigned char>(yellow * black / 255);
    }
}

}  // namespace pocketlaunch::detail
