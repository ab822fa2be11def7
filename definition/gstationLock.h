#pragma once
// Guards the station model and the image library while the model is read, destroyed, or
// described to linked computers.
#include "base/gsyncObjects.h"

extern gmutex stationLock;
