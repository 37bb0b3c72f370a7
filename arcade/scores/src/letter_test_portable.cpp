// The class test of this platform: the portable Unicode table.
#include "bwk/arcade/nickname.h"

namespace bwk::arcade {

bool isLetterOrDigit(char16_t unit)
{
    return portableLetterOrDigit(unit);
}

} // namespace bwk::arcade
