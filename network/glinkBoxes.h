#pragma once
// The boxes that what a followed station's computer sends puts before the operator (a sign-on
// refused or put out, a remote program refused or failed, a message, question or input that its
// programs put to whoever watches): one of each kind at a time, waiting
// in the main window's queue or shown. A computer that sends such messages without end would
// otherwise stack a box on the operator's screen for each; those that come while their kind's
// box is up are counted instead, and the count is told once that box is gone, as a journal line
// that the link writes within its budget. The operator sees one box of each kind, the journal
// how many were not shown.
//
// Kinds are the messages' link codes. The link thread alone admits and counts; the box's
// payload, which goes with the box, frees its kind on the user-interface thread (or wherever a
// post that fails frees it): that state is shared, and outlives the link.
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/gstr.h"
#include "platform/windowpost.h"

class glinkBoxes {
    struct upFlags;

public:
    glinkBoxes();

    // Holds its kind up for as long as it lives; it goes with whatever puts its box on screen.
    class slot {
    public:
        ~slot();
        slot(const slot&) = delete;
        slot& operator=(const slot&) = delete;

    private:
        friend class glinkBoxes;
        slot(std::shared_ptr<upFlags> flags, uint8_t kind) : flags(std::move(flags)), kind(kind) {}
        std::shared_ptr<upFlags> flags;
        uint8_t kind;
    };
    // The slot of a box of that kind (a link code) and text, while no box of its kind is up;
    // else null, and the box is counted.
    std::unique_ptr<slot> take(uint8_t kind, const gstr& text);
    // The same for a plain box: its payload, to post to the main window as msgShowMessageBox.
    std::unique_ptr<gmessagePayload> admit(uint8_t kind, const gstr& text);

    // Boxes not shown, to be told: their count, and the text of the first.
    struct untold {
        uint8_t kind;
        uint32_t count;
        gstr firstText;
    };
    // The counts of the kinds whose box is gone, taken (every count with all: the link ends
    // for good, and nobody would tell them later).
    enum class which { gone, all };
    std::vector<untold> takeUntold(which taken);
    // True while a count waits to be told.
    bool hasUntold() const { return !counts.empty(); }

    // Every code a byte holds.
    static constexpr size_t kinds = 256;

private:
    class payload;
    struct upFlags {
        std::atomic<bool> up[kinds] = {};
    };
    std::shared_ptr<upFlags> flags;
    std::vector<untold> counts;
};
