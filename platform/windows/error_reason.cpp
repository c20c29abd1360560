// The reason is GetLastError's, in the system's words. Message boxes are the system's own.
#include "platform/error_reason.h"

#include <string_view>

#include "system_message.h"

namespace pocketlaunch::detail {

std::string systemMessage(DWORD error) {
    char text[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, text, sizeof text, nullptr);
    while (length > 0 && std::string_view("\r\n. ").find(text[length - 1]) != std::string::npos) {
        --length;
    }
    return length > 0 ? std::string(text, length) : "error " + std::to_string(error);
}

std::string lastSystemError() {
    return systemMessage(GetLastError());
}

// MessageBoxW is the system's, with no line on standard error to add to.
void addReasonToNextBox(const std::string&) {}

}  // namespace pocketlaunch::detail
