#pragma once
// The words the window shows for a layer's blend mode, in the window's language.

#include "platform/BlendMode.h"

#include <QString>

// "곱하기" for TBlendMode::Multiply and so on; in English the words of BlendModeDisplayName.
QString BlendModeCaption(TBlendMode mode);
