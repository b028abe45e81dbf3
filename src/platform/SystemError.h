#pragma once
// The system's text for an errno value, as the file errors show it to the user.

#include <string>

std::string SystemErrorText(int errnum);
