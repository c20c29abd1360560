// What the row converters behind the fast transfer paths share. Each converter converts one
// destination row from the source pixels that the general walk would read for it, with
// identical bytes. The source pointer is the lowest-addressed source pixel of the row's span; a
// backward row gives destination pixel i the (count - 1 - i)th source group of that span.
#pragma once

namespace pocketlaunch::detail {

// Where channels A, B and C sit in a pixel whose channels are whole 8-bit bytes.
struct ByteChannelOrder {
    int bytesPerPixel;
    int offsets[3];
};

}  // namespace pocketlaunch::detail
