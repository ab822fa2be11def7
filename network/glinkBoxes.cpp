#include "network/glinkBoxes.h"

#include <algorithm>
#include <utility>

// The box's text, as the main window shows it; its kind is up until the payload goes, which is
// once the box was closed, or at once when the post failed.
class glinkBoxes::payload : public gpayload<gstr> {
public:
    payload(std::shared_ptr<upFlags> flags, uint8_t kind, const gstr& text)
        : gpayload<gstr>(text), flags(std::move(flags)), kind(kind)
    {}
    ~payload() override { flags->up[kind] = false; }
    payload(const payload&) = delete;
    payload& operator=(const payload&) = delete;

private:
    std::shared_ptr<upFlags> flags;
    uint8_t kind;
};

glinkBoxes::glinkBoxes() : flags(std::make_shared<upFlags>()) {}

std::unique_ptr<gmessagePayload> glinkBoxes::admit(uint8_t kind, const gstr& text)
{
    if (!flags->up[kind].exchange(true))
        return std::make_unique<payload>(flags, kind, text);
    auto counted = std::find_if(counts.begin(), counts.end(), [&](const untold& u) { return u.kind == kind; });
    if (counted == counts.end()) {
        counts.push_back({kind, 0, text});
        counted = counts.end() - 1;
    }
    if (counted->count < UINT32_MAX)
        ++counted->count;
    return nullptr;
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
