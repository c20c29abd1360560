// The reason is errno's text, and the next message box adds it to its line on standard error.
#include "platform/error_reason.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "ce/hooks.h"

namespace pocketlaunch::detail {

namespace {

std::string nextBoxReason;

}  // namespace

std::string lastSystemError() {
    return std::strerror(errno);
}

void addReasonToNextBox(const std::string& reason) {
    nextBoxReason = reason;
}

std::string takeNextBoxReason() {
    std::string reason = std::move(nextBoxReason);
    nextBoxReason.clear();
    return reason;
}

}  // namespace pocketlaunch::detail
