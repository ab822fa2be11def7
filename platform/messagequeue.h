#pragma once
// The message queue of a thread started in message-loop mode: other threads post to it, its own
// thread gets or peeks at the messages in the order they were posted. No Qt.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

struct threadMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

class threadMessageQueue {
public:
    // Appends a message; false once the queue's thread has ended (the message is not kept, and
    // whatever it points to stays with the poster).
    bool post(const threadMessage& m);
    // Waits for the next message. False when the thread was told to quit and every message
    // posted before that has been taken.
    bool get(threadMessage& m);
    // The next message without waiting; with remove, it is taken off the queue.
    bool peek(threadMessage& m, bool remove);
    // Tells the thread to quit once the messages already posted have been taken.
    void quit(int exitCode);
    bool quitRequested() const;
    int exitCode() const;

    // The calling thread's queue; null on a thread that has none.
    static std::shared_ptr<threadMessageQueue> current();

    // Used by the layer's thread start: installs a queue for the calling thread, and closes it
    // when the thread ends (posting fails afterwards and messages left behind are dropped).
    static void installForCurrentThread();
    static void closeForCurrentThread();

private:
    mutable std::mutex lock;
    std::condition_variable arrived;
    std::deque<threadMessage> messages;
    bool quitting = false;
    bool closed = false;
    int quitCode = 0;
};
