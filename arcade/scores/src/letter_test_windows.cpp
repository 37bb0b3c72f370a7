// The nickname rule's class test on Windows: GetStringTypeW, one unit.
#include "bwk/arcade/nickname.h"

#include <windows.h>

namespace bwk::arcade {

bool isLetterOrDigit(char16_t unit)
{
    const wchar_t text = static_cast<wchar_t>(unit);
    WORD type = 0;
    GetStringTypeW(CT_CTYPE1, &text, 1, &type);
    return (type & (C1_ALPHA | C1_DIGIT)) != 0;
}

} // namespace bwk::arcade
