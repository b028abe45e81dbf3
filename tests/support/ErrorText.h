#pragma once
// What a platform error raised by an action says, for comparing with the exact message.

#include <functional>
#include <string>

// The text of the EPlatformError that action raises, or "no error" when it raises none.
// Other exceptions pass through.
std::string ErrorText(const std::function<void()>& action);
