#include "registers/gregister.h"

void gregister::setClass(gdatabaseTableType* type)
{
    if (!registerClass)
        registerClass = type;
}
