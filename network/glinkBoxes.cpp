#include "network/glinkBoxes.h"

#include <algorithm>
#include <utility>

// The box's text, as the main window shows it, with its kind's slot: up until the payload goes,
// which is once the box was closed, or at once when the post failed.
class glinkBoxes::payload : public gpayload<gstr> {
public:
    payload(std::unique_ptr<slot> held, const gstr& text) : gpayload<gstr>(text), held(std::move(held)) {}

private:
    std::unique_ptr<slot> held;
};

glinkBoxes::glinkBoxes() : flags(std::make_shared<upFlags>()) {}

glinkBoxes::slot::~slot() { flags->up[kind] = false; }

std::unique_ptr<glinkBoxes::slot> glinkBoxes::take(uint8_t kind, const gstr& text)
{
    if (!flags->up[kind].exchange(true))
        return std::unique_ptr<slot>(new slot(flags, kind));
    auto counted = std::find_if(counts.begin(), counts.end(), [&](const untold& u) { return u.kind == kind; });
    if (counted == counts.end()) {
        counts.push_back({kind, 0, text});
        counted = counts.end() - 1;
    }
    if (counted->count < UINT32_MAX)
        ++counted->count;
    return nullptr;
}

std::unique_ptr<gmessagePayload> glinkBoxes::admit(uint8_t kind, const gstr& text)
{
    std::unique_ptr<slot> held = take(kind, text);
    return held ? std::make_unique<payload>(std::move(held), text) : nullptr;
}

std::vector<glinkBoxes::untold> glinkBoxes::takeUntold(which taken)
{
    std::vector<untold> told;
    std::vector<untold> kept;
    for (untold& u : counts)
        (taken == which::all || !flags->up[u.kind].load() ? told : kept).push_back(std::move(u));
    counts.swap(kept);
    return told;
}
