#include "support/files/error_box.h"

#include <cstring>

#include "support/files/text.h"

namespace pocketlaunch {

namespace {

constexpr std::size_t kBoxTextCapacity = 256;

// Widens text into a box buffer, cut to what fits: a shortened message beats an overrun.
void widenForBox(const char* text, WCHAR (&destination)[kBoxTextCapacity]) {
    char cut[kBoxTextCapacity];
    if (text == nullptr) text = "";
    std::size_t length = std::strlen(text);
    if (length >= kBoxTextCapacity) length = kBoxTextCapacity - 1;
    std::memcpy(cut, text, length);
    cut[length] = 0;
    widenText(cut, destination);
}

}  // namespace

int showErrorBox(const char* text, const char* caption, UINT type) {
    WCHAR wideText[kBoxTextCapacity];
    WCHAR wideCaption[kBoxTextCapacity];
    widenForBox(text, wideText);
    widenForBox(caption, wideCaption);
    return MessageBoxW(nullptr, wideText, wideCaption, type);
}

}  // namespace pocketlaunch
