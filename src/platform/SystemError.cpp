/*
 * Copies strerror's text into a string, since a later strerror call may overwrite it.
 */
#include "platform/SystemError.h"

#include <cstring>

std::string SystemErrorText(int errnum) {
    return std::strerror(errnum);
}
