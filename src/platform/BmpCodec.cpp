#include "BmpCodec.h"
