/*
 * Hands the stored mask and quiet values to the register when the request runs.
 */
#include "registers/grequestOperatorMask.h"

#include "registers/gregister.h"

void grequestOperatorMask::execute()
{
    reg.setOperatorMask(mask, quiet);
}
