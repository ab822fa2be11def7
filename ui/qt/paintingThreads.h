#pragma once
// The threads Qt paints with. Its raster engine and image conversions split a large piece of
// work over its global thread pool and the window thread waits for every piece; a piece whose
// thread the system refused (programs of a station took what the system allows) never runs, and
// the window thread would wait for ever. So the pool's threads are made once, at the console's
// start, before the station's programs may take what is left, kept for the program's life, and
// the pool never asks the system for another: a piece waits for one of them instead.

// Makes the pool's threads (as many as it would use, as many as the system gives), keeps them
// and bounds the pool to them; answers how many it kept. On the user-interface thread; a wait
// for a thread the system refuses ends after a bound (2 s).
int reservePaintingThreads();
