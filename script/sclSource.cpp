#include "script/sclSource.h"

sclSource::~sclSource()
{
    lineIndex.deleteAllEntries();
}
