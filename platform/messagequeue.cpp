/*
 * Posters append under the mutex and wake the owner, which takes messages from the front. A
 * poster's copy of the shared pointer keeps the queue object alive after its thread has ended.
 * Quitting only ends the wait in get; closing is what makes post fail.
 */
#include "platform/messagequeue.h"

namespace {
thread_local std::shared_ptr<threadMessageQueue> ownQueue;
}

bool threadMessageQueue::post(const threadMessage& m)
{
    {
        std::lock_guard<std::mutex> g(lock);
        if (closed)
            return false;
        messages.push_back(m);
    }
    arrived.notify_one();
    return true;
}

bool threadMessageQueue::get(threadMessage& m)
{
    std::unique_lock<std::mutex> g(lock);
    // Messages win over quitting: with two queued and quitting set, get returns true twice, then
    // false.
    arrived.wait(g, [this] { return !messages.empty() || quitting; });
    if (messages.empty())
        return false;
    m = messages.front();
    messages.pop_front();
    return true;
}

bool threadMessageQueue::peek(threadMessage& m, bool remove)
{
    std::lock_guard<std::mutex> g(lock);
    if (messages.empty())
        return false;
    m = messages.front();
    if (remove)
        messages.pop_front();
    return true;
}

void threadMessageQueue::quit(int exitCode)
{
    {
        std::lock_guard<std::mutex> g(lock);
        quitting = true;
        quitCode = exitCode;
    }
    arrived.notify_all();
}

bool threadMessageQueue::quitRequested() const
{
    std::lock_guard<std::mutex> g(lock);
    return quitting;
}

int threadMessageQueue::exitCode() const
{
    std::lock_guard<std::mutex> g(lock);
    return quitCode;
}

std::shared_ptr<threadMessageQueue> threadMessageQueue::current() { return ownQueue; }

void threadMessageQueue::installForCurrentThread() { ownQueue = std::make_shared<threadMessageQueue>(); }

void threadMessageQueue::closeForCurrentThread()
{
    if (!ownQueue)
        return;
    {
        // Under post's own lock, a racing message is either queued and cleared here or refused.
        std::lock_guard<std::mutex> g(ownQueue->lock);
        ownQueue->closed = true;
        ownQueue->messages.clear();
    }
    // Outside the guard's scope, because dropping the last reference destroys the mutex.
    ownQueue.reset();
}
