#pragma once
// The failures of the computer link; declared with the sockets that throw them.
#include "platform/socketerror.h"
