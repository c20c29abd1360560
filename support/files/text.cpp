#include "support/files/text.h"

void widenText(const char* source, WCHAR* destination) {
    const unsigned char* from = reinterpret_cast<const unsigned char*>(source);
    while (*from != 0) *destination++ = *from++;
    *destination = 0;
}

void narrowText(const WCHAR* source, char* destination) {
    while (*source != 0) *destination++ = static_cast<char>(*source++ & 0xFF);
    *destination = 0;
}
