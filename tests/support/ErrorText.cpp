/*
 * Turns an expected platform error into its message for exact comparison.
 */
#include "ErrorText.h"

#include "platform/Errors.h"

std::string ErrorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "no error";
}
