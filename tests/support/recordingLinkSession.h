#pragma once
// A computer-link session for task tests: what tasks write is kept in a memory stream, the
// link requests they ask are recorded (code, number, payload bytes) and answered from a
// script of answer payloads; a request without a scripted answer, or asked while the session
// is not connected, fails as a closed session fails it.
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "base/gbyteStream.h"
#include "script/sclLinkSession.h"

using linkBytes = std::vector<unsigned char>;

// One run of bytes after the other.
inline linkBytes operator+(linkBytes a, const linkBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The bytes that a writer puts on a stream.
inline linkBytes bytesOf(const std::function<void(gbyteStream&)>& write, int32_t version = gbyteStream::ownVersion)
{
    gmemoryStream s;
    s.version = version;
    write(s);
    s.flush();
    return linkBytes(s.bytes(), s.bytes() + s.size());
}

class recordingLinkSession : public sclLinkSession {
public:
    struct request {
        int32_t code;
        int32_t number;
        linkBytes payload;
    };

    recordingLinkSession() { state = loggedOn; }
    gbyteStream& stream() override { return written; }
    void closeSocket() override { ++writeFailures; }
    // A session that is gone takes nothing and fails every request.
    void setConnected(bool on) { state = on ? loggedOn : dropped; }
    bool isConnected() const { return state.load() != dropped; }
    void execute(sclLinkRequest& r, int32_t number) override
    {
        linkBytes payload = bytesOf([&](gbyteStream& s) { r.writePayload(s); }, written.version);
        linkBytes answer;
        bool answered = false;
        {
            std::lock_guard<std::mutex> hold(guard);
            requests.push_back({r.code, number, payload});
            if (isConnected() && !answers.empty()) {
                answer = answers.front();
                answers.pop_front();
                answered = true;
            }
        }
        if (!answered) {
            r.failed();
            return;
        }
        gmemoryStream in;
        in.setBytes(answer.data(), answer.size());
        r.readAnswer(in);
    }
    // Recorded like an executed request; nothing answers it.
    void send(sclLinkRequest& r, int32_t number) override
    {
        linkBytes payload = bytesOf([&](gbyteStream& s) { r.writePayload(s); }, written.version);
        std::lock_guard<std::mutex> hold(guard);
        requests.push_back({r.code, number, payload});
        if (!isConnected())
            r.failed();
    }
    void taskEnded() override { ++tasksEnded; }

    void answer(linkBytes payload)
    {
        std::lock_guard<std::mutex> hold(guard);
        answers.push_back(std::move(payload));
    }
    linkBytes writtenBytes()
    {
        gmutexLock hold(lock());
        return linkBytes(written.bytes(), written.bytes() + written.size());
    }
    std::vector<request> asked()
    {
        std::lock_guard<std::mutex> hold(guard);
        return requests;
    }

    gmemoryStream written;
    std::atomic<int> writeFailures{0};
    std::atomic<int> tasksEnded{0};

private:
    std::mutex guard;
    std::deque<linkBytes> answers;
    std::vector<request> requests;
};
