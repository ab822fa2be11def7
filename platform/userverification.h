#pragma once
// The question a computer asks before it hands out its station: a user name and password for
// it. The link thread does the sign-on itself; the user interface installs the presenter that
// shows the dialog ("<station> - Vérification d'usager"), and tests install one that answers
// from a script. Texts are Windows-1252.
//
// One verification is an exchange between two threads. The presenter (on the user-interface
// thread) offers each typed name and password and waits, handling events, for the answer; the
// link thread takes each offer, tries it on the link and answers accepted, refused or failed
// (with the link's error code). The dialog stays open across refusals, and the link thread
// never waits for the dialog to close, nor the dialog for the link while it waits.
#include <cstdint>
#include <memory>
#include <string>

struct guserVerificationRequest {
    std::string title;  // the station's name and " - Vérification d'usager"
    std::string prompt; // names the computer being reached
    // The names the title and the prompt were made of, for a dialog that fills its own texts.
    std::string stationName;
    std::string computerName;
};

class guserVerificationExchange {
public:
    enum class answer { none, accepted, refused, failed };

    // A new exchange; copies share it.
    guserVerificationExchange();

    // ---- the presenter's side ----
    // Hands a pair to the link thread, then waits (handling events on the user-interface
    // thread) until it answers; failed carries the link's error code. An offer made once the
    // exchange ended is answered failed at once.
    answer offer(const std::string& name, const std::string& password, int32_t& errorCode);
    // The user gave up: the link thread's next take answers false.
    void giveUp();
    // True once the link thread stopped listening (accepted, failed or left).
    bool ended() const;

    // ---- the link thread's side ----
    // Waits for the next pair; false when the user gave up or nobody can be asked.
    bool take(std::string& name, std::string& password);
    void answerOffer(answer verdict, int32_t errorCode = 0);
    // The link thread leaves (an accepted pair, a failure or an exception): a presenter
    // still waiting is answered failed.
    void leave(int32_t errorCode);

private:
    struct state;
    std::shared_ptr<state> shared;
    friend class guserVerification;
};

class userVerificationPresenter {
public:
    virtual ~userVerificationPresenter() = default;
    // Runs until the user gave up or the exchange ended, offering each pair the user confirms.
    virtual void verify(const guserVerificationRequest& request, guserVerificationExchange& exchange) = 0;

    // Installs the presenter in force (null: none); returns the previous one.
    static userVerificationPresenter* install(userVerificationPresenter* presenter);
    static userVerificationPresenter* current();
};

// A presenter that is asked one pair at a time, closing between tries (scripts, simple
// front ends): askUser answers false to give up.
class pairwiseVerificationPresenter : public userVerificationPresenter {
public:
    virtual bool askUser(const guserVerificationRequest& request, std::string& name, std::string& password) = 0;
    void verify(const guserVerificationRequest& request, guserVerificationExchange& exchange) override;
};

// The link thread's verification: made, it starts the installed presenter on the
// user-interface thread without waiting for it; without a presenter every take answers
// false, which the link takes as a cancel. Destroyed, it leaves the exchange.
class guserVerification {
public:
    explicit guserVerification(const guserVerificationRequest& request);
    ~guserVerification();
    guserVerification(const guserVerification&) = delete;
    guserVerification& operator=(const guserVerification&) = delete;

    guserVerificationExchange& exchange() { return shared; }

private:
    guserVerificationExchange shared;
};
