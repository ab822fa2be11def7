#pragma once
// Threads of the layer: detached threads at normal or below-normal priority, optionally with a
// message queue of their own (platform/messagequeue.h), and the thread times that the
// performance figures are made of.
#include <cstdint>
#include <functional>

enum class threadPriority { normal, belowNormal };

// Starts the body on a new detached thread. A thread with a message queue has it from its first
// instruction until the body returns. False when the system refuses the thread: the body is
// then destroyed without having run.
bool startThread(std::function<void()> body, threadPriority priority, bool withMessageQueue);

// On a thread that startThread began: runs last when the thread ends, after its other
// thread-local data (its message queue among them) is freed, so that whoever waits for it
// finds the thread wholly gone. False on any other thread: nothing is kept.
bool runAtThreadExit(std::function<void()> last);

// The calling thread's priority as the system sees it (below normal: a higher nice value than
// the process's main thread).
threadPriority currentThreadPriority();

// CPU time (kernel plus user) used so far by the calling thread, in 100 ns units.
int64_t currentThreadCpuTime();
// Time since the calling thread began, in 100 ns units; 0 when the system cannot tell.
int64_t currentThreadAge();

// For tests: the next count calls of startThread fail as if the system refused the thread;
// whenRefused, if given, runs in each refused call before it returns (what happens meanwhile).
void failNextThreadStarts(int count, std::function<void()> whenRefused = {});

// How many threads the system lets this process have at most, as far as its limits tell: the
// user's task limit (RLIMIT_NPROC, which counts the user's other processes and threads too) and
// the address space's bound, of which each thread reserves a stack; 0 when neither is bounded.
uint64_t systemThreadLimit();
