#include "scriptlib/gtypedValue.h"

gtypedValue::gtypedValue(int32_t kind) : kind(kind)
{
    if (kind == 4)
        text.setLength(0);
}
