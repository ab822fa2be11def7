// The docking frame's bar state: where its bars are, saved in the application profile and put
// back at the next start.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/gregistryKey.h"
#include "ui/qt/screens.h"
#include "ui/docking/dkBarTracker.h"
#include "ui/docking/dkDockBar.h"
#include "ui/docking/dkMDIFrameWnd.h"
#include "ui/docking/dkMiniDockFrameWnd.h"

namespace {
// A placeholder's entry: the id of the bar that left, marked.
constexpr int32_t placeholderMark = 0x10000;
// More bars than a frame could hold means the state is not ours.
constexpr int32_t mostBars = 256;
constexpr int32_t mostEntries = 1024;

gstr sectionOf(const gstr& base, const std::string& suffix)
{
    gstr s(base);
    s.append(suffix.c_str());
    return s;
}

gregistryKey barKey(const gstr& base, size_t index)
{
    return gregistryKey::profileSection(sectionOf(base, "-Bar" + std::to_string(index)));
}

gstr name(const std::string& n) { return gstr(n.c_str()); }

DKBarTracker* trackerOf(gcontrolBar* bar) { return dynamic_cast<DKBarTracker*>(bar->dockContext()); }

std::optional<int32_t> read(const gregistryKey& key, const char* value)
{
    int32_t n;
    if (!key.queryInt(gstr(value), n))
        return std::nullopt;
    return n;
}

// A bar state as the profile holds it: numbers only, each value absent where the profile has
// none. Reading it has no effect on the frame.
struct storedBar {
    std::optional<int32_t> id, visible;
    // The dock bar's entry count, and its entries up to the first one missing.
    std::optional<int32_t> entryCount;
    std::vector<int32_t> entries;
    std::optional<int32_t> floating, floatX, floatY, floatStyle;
    std::optional<int32_t> mruDockId, mruFloatX, mruFloatY, mruFloatStyle;
};

struct storedState {
    std::optional<int32_t> barCount;
    std::vector<storedBar> bars; // read only when the count is one a frame could hold
};

storedState readState(const gstr& section)
{
    storedState state;
    state.barCount = read(gregistryKey::profileSection(sectionOf(section, "-Summary")), "Bars");
    if (!state.barCount || *state.barCount < 1 || *state.barCount > mostBars)
        return state;
    state.bars.reserve(static_cast<size_t>(*state.barCount));
    for (int32_t i = 0; i < *state.barCount; ++i) {
        gregistryKey key = barKey(section, static_cast<size_t>(i));
        storedBar b;
        b.id = read(key, "BarID");
        b.visible = read(key, "Visible");
        b.entryCount = read(key, "Entries");
        if (b.entryCount && *b.entryCount > 0 && *b.entryCount <= mostEntries)
            for (int32_t k = 0; k < *b.entryCount; ++k) {
                std::optional<int32_t> e = read(key, ("Entry" + std::to_string(k)).c_str());
                if (!e)
                    break;
                b.entries.push_back(*e);
            }
        b.floating = read(key, "Floating");
        b.floatX = read(key, "FloatX");
        b.floatY = read(key, "FloatY");
        b.floatStyle = read(key, "FloatStyle");
        b.mruDockId = read(key, "MRUDockID");
        b.mruFloatX = read(key, "MRUFloatX");
        b.mruFloatY = read(key, "MRUFloatY");
        b.mruFloatStyle = read(key, "MRUFloatStyle");
        state.bars.push_back(std::move(b));
    }
    return state;
}

// What one bar's section says, in terms of the frame's bars.
struct savedBar {
    gcontrolBar* bar = nullptr;
    bool visible = true;
    // A dock bar's entries, the leading row end left out.
    std::vector<gdockEntry> entries;
    bool floating = false;
    gpoint floatAt;
    uint32_t floatStyle = cbrsAlignTop;
    std::optional<int32_t> mruDockId, mruFloatX, mruFloatY, mruFloatStyle;
};

// A stored state found to fit the frame: every step of putting it back is known to succeed.
struct fittedState {
    std::vector<savedBar> bars;
    // The bars the state places: those with a section of their own and those a dock bar's
    // entries name (a bar only named there is docked there, not kept where it is as well).
    std::set<gcontrolBar*> named;
    // Where the state docks each docked bar.
    std::map<gcontrolBar*, gdockBar*> dockedIn;
};

// A dock bar's stored entries as entries of the frame's bars, or none when one names a bar
// the frame does not have (or a dock bar).
std::optional<std::vector<gdockEntry>> entriesOf(const storedBar& stored, const std::map<uint32_t, gcontrolBar*>& byId)
{
    if (!stored.entryCount || *stored.entryCount < 0 || *stored.entryCount > mostEntries ||
        static_cast<int32_t>(stored.entries.size()) != *stored.entryCount)
        return std::nullopt;
    std::vector<gdockEntry> entries;
    for (int32_t e : stored.entries) {
        if (e == 0) {
            if (entries.empty() || !entries.back().isRowEnd())
                entries.push_back(gdockEntry::rowEnd());
            continue;
        }
        bool placeholder = e >= placeholderMark;
        uint32_t named = static_cast<uint32_t>(placeholder ? e - placeholderMark : e);
        auto it = byId.find(named);
        if (e < 0 || it == byId.end() || it->second->isDockBar())
            return std::nullopt;
        entries.push_back(placeholder ? gdockEntry::placeholderOf(named) : gdockEntry::holding(it->second));
    }
    if (!entries.empty() && !entries.back().isRowEnd())
        entries.push_back(gdockEntry::rowEnd());
    return entries;
}

// The stored state checked whole against the frame's bars: none when anything in it does not
// fit, so that such a state is refused before a bar moves.
std::optional<fittedState> fit(const storedState& stored, const std::vector<gcontrolBar*>& frameBars)
{
    if (!stored.barCount || *stored.barCount < 1 || *stored.barCount > mostBars ||
        static_cast<int32_t>(stored.bars.size()) != *stored.barCount)
        return std::nullopt;
    std::map<uint32_t, gcontrolBar*> byId;
    for (gcontrolBar* b : frameBars)
        byId[b->id()] = b;

    fittedState state;
    std::set<gcontrolBar*> seen;
    for (const storedBar& b : stored.bars) {
        if (!b.id || !b.visible || *b.id < 0 || !byId.count(static_cast<uint32_t>(*b.id)))
            return std::nullopt;
        savedBar s;
        s.bar = byId[static_cast<uint32_t>(*b.id)];
        if (!seen.insert(s.bar).second)
            return std::nullopt;
        s.visible = *b.visible != 0;
        if (s.bar->isDockBar()) {
            std::optional<std::vector<gdockEntry>> entries = entriesOf(b, byId);
            if (!entries)
                return std::nullopt;
            s.entries = std::move(*entries);
        } else {
            if (!b.floating)
                return std::nullopt;
            s.floating = *b.floating != 0;
            if (s.floating) {
                if (!b.floatX || !b.floatY || !b.floatStyle)
                    return std::nullopt;
                s.floatAt = {*b.floatX, *b.floatY};
                s.floatStyle = static_cast<uint32_t>(*b.floatStyle) & (cbrsAlignAny | cbrsFloatMulti);
                if (!(s.floatStyle & cbrsAlignAny))
                    s.floatStyle |= cbrsAlignTop;
            }
            s.mruDockId = b.mruDockId;
            s.mruFloatX = b.mruFloatX;
            s.mruFloatY = b.mruFloatY;
            s.mruFloatStyle = b.mruFloatStyle;
        }
        state.bars.push_back(std::move(s));
    }
    // Each bar docks in one place at most, on a side it may use, and a docked bar is named by
    // its dock bar.
    for (const savedBar& s : state.bars)
        for (const gdockEntry& e : s.entries)
            if (e.bar) {
                uint32_t sides = e.bar->dockStyle() & cbrsAlignAny;
                if (state.dockedIn.count(e.bar) || (sides && !(sides & s.bar->barStyle() & cbrsAlignAny)))
                    return std::nullopt;
                state.dockedIn[e.bar] = static_cast<gdockBar*>(s.bar);
            }
    for (const savedBar& s : state.bars)
        if (!s.bar->isDockBar() && (s.floating == (state.dockedIn.count(s.bar) != 0)))
            return std::nullopt;
    state.named = std::move(seen);
    for (const auto& [bar, dock] : state.dockedIn)
        state.named.insert(bar);
    return state;
}

// Puts the bars where a fitted state says. Floating bars first, so that their old places
// become placeholders; then each side's rows; then visibility and the places to return to.
void apply(DKMDIFrameWnd& frame, const fittedState& state)
{
    for (const savedBar& s : state.bars) {
        if (s.bar->isDockBar() || !s.floating)
            continue;
        frame.FloatControlBar(s.bar, s.floatAt, s.floatStyle);
        if (gframeWindow* mini = s.bar->parentFrame(); mini && mini != &frame) {
            grect now = mini->windowRect();
            grect fitted = fitOntoScreens(now);
            if (!(fitted == now))
                if (auto* m = dynamic_cast<DKMiniDockFrameWnd*>(mini))
                    m->FitAndMove(fitted.left, fitted.top, true);
        }
    }
    for (const savedBar& s : state.bars) {
        auto* dock = dynamic_cast<DKDockBar*>(s.bar);
        if (!dock || dock->isFloatingKind())
            continue;
        // Bars docked here that the state does not place keep a row of their own at the end.
        std::vector<gdockEntry> list{gdockEntry::rowEnd()};
        for (const gdockEntry& e : s.entries)
            list.push_back(e.bar ? gdockEntry::placeholderOf(e.bar->id()) : e);
        for (const gdockEntry& e : dock->entries())
            if (e.bar && !state.named.count(e.bar)) {
                list.push_back(e);
                list.push_back(gdockEntry::rowEnd());
            }
        std::vector<gcontrolBar*> leaving;
        for (const gdockEntry& e : dock->entries())
            if (e.bar && state.named.count(e.bar)) {
                auto to = state.dockedIn.find(e.bar);
                if (to == state.dockedIn.end() || to->second != dock)
                    leaving.push_back(e.bar);
            }
        for (gcontrolBar* bar : leaving)
            if (bar->dockBar() == dock)
                bar->setDockBar(nullptr);
        dock->entries() = std::move(list);
    }
    for (const savedBar& s : state.bars)
        for (const gdockEntry& e : s.entries)
            if (e.bar)
                if (auto* dock = dynamic_cast<DKDockBar*>(s.bar))
                    dock->ReDockControlBar(e.bar);
    for (const savedBar& s : state.bars) {
        if (s.bar->isDockBar())
            continue;
        if (DKBarTracker* t = trackerOf(s.bar)) {
            if (s.mruDockId)
                t->mruDockId = static_cast<uint32_t>(*s.mruDockId);
            if (s.mruFloatX && s.mruFloatY)
                t->mruFloatPos = {*s.mruFloatX, *s.mruFloatY};
            if (s.mruFloatStyle)
                t->mruFloatStyle = static_cast<uint32_t>(*s.mruFloatStyle);
        }
        if (s.visible != s.bar->isBarVisible())
            frame.ShowControlBar(s.bar, s.visible, false);
    }
    frame.RecalcLayout(true);
}
}

std::vector<gcontrolBar*> DKMDIFrameWnd::stateBars() const
{
    std::vector<gcontrolBar*> bars;
    for (const auto& dock : dockBars)
        if (dock->exists())
            bars.push_back(dock.get());
    for (const auto& [bar, handle] : knownBars)
        if (windowFromHandle(handle) == bar)
            bars.push_back(bar);
    return bars;
}

void DKMDIFrameWnd::SaveBarState(const gstr& section)
{
    reapFloatingFrames();
    std::vector<gcontrolBar*> bars = stateBars();
    gregistryKey summary = gregistryKey::profileSection(sectionOf(section, "-Summary"));
    int32_t before = summary.readInt(gstr("Bars"), 0);
    gsize screen = primaryScreenSize();
    summary.writeInt(gstr("Bars"), static_cast<int32_t>(bars.size()));
    summary.writeInt(gstr("ScreenCX"), screen.cx);
    summary.writeInt(gstr("ScreenCY"), screen.cy);
    for (size_t i = 0; i < bars.size(); ++i) {
        gcontrolBar* bar = bars[i];
        gregistryKey key = barKey(section, i);
        key.writeInt(gstr("BarID"), static_cast<int32_t>(bar->id()));
        key.writeInt(gstr("Visible"), bar->isBarVisible() ? 1 : 0);
        if (bar->isDockBar()) {
            const std::vector<gdockEntry>& list = static_cast<gdockBar*>(bar)->entries();
            int32_t previous = key.readInt(gstr("Entries"), 0);
            int32_t count = static_cast<int32_t>(list.size()) - 1;
            key.writeInt(gstr("Entries"), count);
            for (int32_t k = 0; k < count; ++k) {
                const gdockEntry& e = list[static_cast<size_t>(k) + 1];
                int32_t value = e.bar           ? static_cast<int32_t>(e.bar->id())
                                : e.placeholder ? static_cast<int32_t>(e.placeholder) + placeholderMark
                                                : 0;
                key.writeInt(name("Entry" + std::to_string(k)), value);
            }
            for (int32_t k = count; k < previous; ++k)
                key.deleteValue(name("Entry" + std::to_string(k)));
            continue;
        }
        bool floating = bar->isFloating();
        key.writeInt(gstr("Floating"), floating ? 1 : 0);
        grect frame = floating && bar->parentFrame() ? bar->parentFrame()->windowRect() : grect{};
        key.writeInt(gstr("FloatX"), frame.left);
        key.writeInt(gstr("FloatY"), frame.top);
        key.writeInt(gstr("FloatStyle"),
                     static_cast<int32_t>(floating ? bar->dockBar()->barStyle() & (cbrsAlignAny | cbrsFloatMulti) : 0));
        if (DKBarTracker* t = trackerOf(bar)) {
            key.writeInt(gstr("MRUDockID"), static_cast<int32_t>(t->mruDockId));
            key.writeInt(gstr("MRUFloatX"), t->mruFloatPos.x);
            key.writeInt(gstr("MRUFloatY"), t->mruFloatPos.y);
            key.writeInt(gstr("MRUFloatStyle"), static_cast<int32_t>(t->mruFloatStyle));
        }
    }
    for (int32_t i = static_cast<int32_t>(bars.size()); i < before && i < mostBars; ++i) {
        gregistryKey stale = barKey(section, static_cast<size_t>(i));
        for (const char* value : {"BarID", "Visible", "Entries", "Floating", "FloatX", "FloatY", "FloatStyle", "MRUDockID",
                                  "MRUFloatX", "MRUFloatY", "MRUFloatStyle"})
            stale.deleteValue(gstr(value));
    }
}

bool DKMDIFrameWnd::LoadBarState(const gstr& section)
{
    reapFloatingFrames();
    std::optional<fittedState> state = fit(readState(section), stateBars());
    if (!state)
        return false;
    apply(*this, *state);
    return true;
}
