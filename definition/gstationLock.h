#pragma once
// Guards the station model and the image library while the model is read, destroyed, or
// described to linked computers. Never held while a peer is written to: what is sent is copied
// under it and sent after, so that a peer that reads slowly holds no other thread.
#include "base/gsyncObjects.h"

extern gmutex stationLock;
