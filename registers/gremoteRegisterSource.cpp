#include "registers/gremoteRegisterSource.h"

#include <exception>
#include <utility>

class gremoteAnswers::applyRequest : public grequest {
public:
    explicit applyRequest(gremoteAnswers& answers) : answers(answers) {}
    void execute() override { answers.apply(); }
    void cancel() override { answers.drop(); }

private:
    gremoteAnswers& answers;
};

void gremoteAnswers::receive(int32_t code, std::unique_ptr<grequest> received)
{
    {
        gmutexLock hold(lock);
        // Each answer leaves the state that applying them one by one would leave: a value
        // clears an error before it, an error or a value clears the automatic mask.
        if (code == linkCode::operatorMask) {
            mask = maskState::masked;
        } else {
            mask = maskState::unmasked;
            if (code == linkCode::registerError) {
                errorAfterValue = true;
            } else {
                value = std::move(received);
                errorAfterValue = false;
            }
        }
        if (std::exchange(requestQueued, true))
            return;
    }
    // Outside the lock: the queue takes its own, and a queue that is stopping deletes the
    // request (its cancel is not called), which must not leave the next answers waiting for it.
    if ((new applyRequest(*this))->queue(grequestWait::senderGoesOn) == grequestResult::notRun)
        drop();
}

void gremoteAnswers::apply()
{
    std::unique_ptr<grequest> newest;
    bool error = false;
    maskState newMask = maskState::unmasked;
    {
        gmutexLock hold(lock);
        requestQueued = false;
        newest = std::move(value);
        error = std::exchange(errorAfterValue, false);
        newMask = mask;
    }
    // The error and the mask follow a value whose own change failed (the worker journals it).
    std::exception_ptr failed;
    if (newest) {
        try {
            newest->execute();
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // The error before the unmask, so that the unmask does not announce a value that is no more.
    if (error)
        reg.setError(registerError::raised, registerNews::told);
    reg.setAutoMasked(newMask);
    if (failed)
        std::rethrow_exception(failed);
}

void gremoteAnswers::drop()
{
    std::unique_ptr<grequest> dropped;
    gmutexLock hold(lock);
    requestQueued = false;
    dropped = std::move(value);
    errorAfterValue = false;
}
