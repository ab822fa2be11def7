#include "script/sclCoderFactories.h"

// The decoder and encoder families are not part of the console yet: until they bind their
// factories here, every kind word is refused and a DECODER or ENCODER line answers 3.

gparseObject* createScriptDecoder(int32_t kindToken)
{
    (void)kindToken;
    return nullptr;
}

gparseObject* createScriptEncoder(int32_t kindToken)
{
    (void)kindToken;
    return nullptr;
}
