// A yes-or-no question that may block for as long as someone else takes (a server that never
// answers), asked with a time limit.
#pragma once

#include <chrono>
#include <functional>

namespace pocketlaunch::detail {

// Asks the question in a child process and waits for its answer at most limit; past that, or
// when the child cannot be started or ends without an answer, the answer is no and the child is
// ended. The child shares nothing with us afterwards, so whatever it was blocked in stays there.
bool askWithin(std::chrono::milliseconds limit, const std::function<bool()>& question);

}  // namespace pocketlaunch::detail
