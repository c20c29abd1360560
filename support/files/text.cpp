/*
 * Converts text between narrow and wide one character at a time by value; a nullptr source writes
 * empty text.
 */
#include "support/files/text.h"

namespace pocketlaunch {

void widenText(const char* source, WCHAR* destination) {
    if (destination == nullptr) return;
    if (source == nullptr) source = "";
    // Reading through unsigned char keeps bytes 128 to 255 from sign-extending, so 0xE9 becomes
    // wide 0x00E9.
    const unsigned char* from = reinterpret_cast<const unsigned char*>(source);
    while (*from != 0) *destination++ = *from++;
    *destination = 0;
}

void narrowText(const WCHAR* source, char* destination) {
    if (destination == nullptr) return;
    static const WCHAR kEmpty[1] = {0};
    // Wide characters above 255 keep only their low byte.
    if (source == nullptr) source = kEmpty;
    while (*source != 0) *destination++ = static_cast<char>(*source++ & 0xFF);
    *destination = 0;
}

}  // namespace pocketlaunch
