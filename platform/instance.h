#pragma once
// One console per session. The console holds a lock on morvik.lock in its runtime folder
// ($XDG_RUNTIME_DIR/morvik, else the cache folder $XDG_CACHE_HOME/morvik or ~/.cache/morvik,
// else /tmp/morvik-<uid>) and listens on morvik.socket beside it, where a later start hands
// over its command line instead of starting a second console.
//
// - The folder is made readable by the user alone (0700, with its missing parents). One found
//   there is used only if it is a real folder, not a link, of this user, that no other user
//   may use; anything else leaves the console alone (unavailable) rather than let a stranger
//   hold the lock or read the station paths of later starts.
// - Both ends of the socket check the other's user: lines of another user are not read, and a
//   line is never handed to another user's listener.
// - The lock is the kernel's (flock): it ends with the process, however that ends, so a console
//   that was killed never blocks the next start; the socket file it left behind is replaced.
// - The socket takes one line per connection (UTF-8, ended by a line feed or by the end of
//   the connection, at most lineLimit bytes, whole within lineDeadlineMs of the connection)
//   and answers "ok" once it has read it. An empty line asks the console to come forward.
// - Connections are read side by side: one that says nothing, or says it slowly, holds up no
//   other. At most connectionLimit are open at once, counting those that wait for their
//   outcome; a connection beyond it, a line too long and a line too slow are refused: the
//   refusal handler gets why, with the answer to send, and the connection closes.
// - The connection then stays open for the line's outcome: the handler gets an answer, which
//   writes one more line on the connection, from any thread, whenever the line's work is done,
//   and closes it; an answer never given closes it when its last copy goes. Before it, notes
//   (lines of their own) may tell the peer what the line waits for. No write waits for the
//   peer: a peer that reads nothing loses what it did not read.
// - Connections made before serve() wait in the socket's queue and are read once it runs;
//   lines and refusals are handed on one at a time, on the server's own thread, which reads
//   nothing until the handler returns: a handler hands the work on and returns at once.
#include <functional>
#include <memory>
#include <string>

class ginstance {
public:
    enum class claim {
        first,       // this process is the console: the lock is held and the socket listens
        another,     // a console runs already: hand the command line over with handOver
        unavailable, // no lock could be made (folder not writable, not ours alone...): the console runs alone
    };
    static constexpr size_t lineLimit = 64 * 1024;
    static constexpr int lineDeadlineMs = 2000;
    static constexpr int connectionLimit = 16;

    // Why a connection was refused before its line was handed on.
    enum class refusal {
        tooManyConnections, // connectionLimit connections were open already
        lineTooLong,        // more than lineLimit bytes came before the line feed
        lineTooSlow,        // the line was not whole lineDeadlineMs after the connection
    };

    ginstance();
    // Stops serving, closes the socket and removes its file, then lets the lock go.
    ~ginstance();
    ginstance(const ginstance&) = delete;
    ginstance& operator=(const ginstance&) = delete;

    // The outcome of one line, sent back on its connection (see above). Copies share it.
    class answer {
    public:
        answer() = default;
        // Sends the text (UTF-8, one line: line feeds become spaces) and closes the
        // connection; nothing after the first time, nor on a default answer.
        void send(const std::string& text) const;
        // Sends the text as a line of its own and keeps the connection open for the outcome;
        // nothing once the outcome is sent, nor a second time.
        void note(const std::string& text) const;

    private:
        friend class ginstance;
        struct connection;
        std::shared_ptr<connection> to;
    };

    using lineHandler = std::function<void(const std::string& line, answer reply)>;
    using refusalHandler = std::function<void(refusal why, answer reply)>;

    claim acquire();
    // Why acquire answered unavailable, or why the socket could not listen (the lock is then
    // held and the console runs without it); empty otherwise.
    const std::string& problem() const { return trouble; }
    // Whether the socket listens (serve may still fail, problem() then says why).
    bool listening() const { return listenFd >= 0; }

    // Hands each line to handler, and each refusal to refused, until stop(); false without a
    // listening socket, or when the system refuses the server its thread (problem() then says
    // so). Both run on the server's thread and must not wait; without a refusal handler a
    // refused connection is closed without a word.
    bool serve(lineHandler handler, refusalHandler refused = {});
    // Returns once no line is being handed on; connections still queued stay unserved.
    void stop();

    // From a start that found another console: sends the line and waits up to timeoutMs for
    // it to be taken (also while the running console is still binding its socket). A console
    // that refused the line answers false with its words in refused, when given.
    static bool handOver(const std::string& line, int timeoutMs, std::string* refused = nullptr);

    static std::string folder();
    static std::string lockPath() { return folder() + "/morvik.lock"; }
    static std::string socketPath() { return folder() + "/morvik.socket"; }

private:
    struct server;
    int lockFd = -1;
    int listenFd = -1;
    std::string boundPath;
    std::string trouble;
    std::unique_ptr<server> running;
};
