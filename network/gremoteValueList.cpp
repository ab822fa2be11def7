/*
 * Enters a reference by its address, leaving the list unchanged when it is already there.
 */
#include "network/gremoteValueList.h"

#include <algorithm>

void gremoteValueList::serve(gregisterReference& reference)
{
    if (std::find(references.begin(), references.end(), &reference) == references.end())
        references.push_back(&reference);
}
