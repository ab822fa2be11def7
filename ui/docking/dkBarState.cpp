// The docking frame's bar state: where its bars are, saved in the application profile and put
// back at the next start.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "base/gregistryKey.h"
#include "platform/qt/screens.h"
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

gstr name(const std::string& n)
{
    return gstr(n.c_str());
}

DKBarTracker* trackerOf(gcontrolBar* bar)
{
    return dynamic_cast<DKBarTracker*>(bar->dockContext());
}

// What one bar's section says.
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

std::optional<int32_t> read(const gregistryKey& key, const char* value)
{
    int32_t n;
    if (!key.queryInt(gstr(value), n))
        return std::nullopt;
    return n;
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
                int32_t value = e.bar ? static_cast<int32_t>(e.bar->id()) : e.placeholder ? static_cast<int32_t>(e.placeholder) + placeholderMark : 0;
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
        for (const char* value : {"BarID", "Visible", "Entries", "Floating", "FloatX", "FloatY", "FloatStyle",
                                  "MRUDockID", "MRUFloatX", "MRUFloatY", "MRUFloatStyle"})
            stale.deleteValue(gstr(value));
    }
}

bool DKMDIFrameWnd::LoadBarState(const gstr& section)
{
    reapFloatingFrames();
    std::vector<gcontrolBar*> bars = stateBars();
    std::map<uint32_t, gcontrolBar*> byId;
    for (gcontrolBar* b : bars)
        byId[b->id()] = b;

    // Read and check everything first: a state that does not fit the frame changes nothing.
    gregistryKey summary = gregistryKey::profileSection(sectionOf(section, "-Summary"));
    std::optional<int32_t> count = read(summary, "Bars");
    if (!count || *count < 1 || *count > mostBars)
        return false;
    std::vector<savedBar> saved;
    std::set<gcontrolBar*> seen;
    for (int32_t i = 0; i < *count; ++i) {
        gregistryKey key = barKey(section, static_cast<size_t>(i));
        std::optional<int32_t> id = read(key, "BarID");
        std::optional<int32_t> visible = read(key, "Visible");
        if (!id || !visible || id < 0 || !byId.count(static_cast<uint32_t>(*id)))
            return false;
        savedBar s;
        s.bar = byId[static_cast<uint32_t>(*id)];
        if (!seen.insert(s.bar).second)
            return false;
        s.visible = *visible != 0;
        if (s.bar->isDockBar()) {
            std::optional<int32_t> entries = read(key, "Entries");
            if (!entries || *entries < 0 || *entries > mostEntries)
                return false;
            for (int32_t k = 0; k < *entries; ++k) {
                std::optional<int32_t> e = read(key, ("Entry" + std::to_string(k)).c_str());
                if (!e)
                    return false;
                if (*e == 0) {
                    if (s.entries.empty() || !s.entries.back().isRowEnd())
                        s.entries.push_back(gdockEntry::rowEnd());
                    continue;
                }
                bool placeholder = *e >= placeholderMark;
                uint32_t named = static_cast<uint32_t>(placeholder ? *e - placeholderMark : *e);
                auto it = byId.find(named);
                if (*e < 0 || it == byId.end() || it->second->isDockBar())
                    return false;
                s.entries.push_back(placeholder ? gdockEntry::placeholderOf(named) : gdockEntry::holding(it->second));
            }
            if (!s.entries.empty() && !s.entries.back().isRowEnd())
                s.entries.push_back(gdockEntry::rowEnd());
        } else {
            std::optional<int32_t> floating = read(key, "Floating");
            if (!floating)
                return false;
            s.floating = *floating != 0;
            if (s.floating) {
                std::optional<int32_t> x = read(key, "FloatX"), y = read(key, "FloatY"), style = read(key, "FloatStyle");
                if (!x || !y || !style)
                    return false;
                s.floatAt = {*x, *y};
                s.floatStyle = static_cast<uint32_t>(*style) & (cbrsAlignAny | cbrsFloatMulti);
                if (!(s.floatStyle & cbrsAlignAny))
                    s.floatStyle |= cbrsAlignTop;
            }
            s.mruDockId = read(key, "MRUDockID");
            s.mruFloatX = read(key, "MRUFloatX");
            s.mruFloatY = read(key, "MRUFloatY");
            s.mruFloatStyle = read(key, "MRUFloatStyle");
        }
        saved.push_back(std::move(s));
    }
    // Each bar docks in one place at most, on a side it may use, and a docked bar is named by
    // its dock bar.
    std::map<gcontrolBar*, gdockBar*> dockedIn;
    for (const savedBar& s : saved)
        for (const gdockEntry& e : s.entries)
            if (e.bar) {
                uint32_t sides = e.bar->dockStyle() & cbrsAlignAny;
                if (dockedIn.count(e.bar) || (sides && !(sides & s.bar->barStyle() & cbrsAlignAny)))
                    return false;
                dockedIn[e.bar] = static_cast<gdockBar*>(s.bar);
            }
    for (const savedBar& s : saved)
        if (!s.bar->isDockBar() && (s.floating == (dockedIn.count(s.bar) != 0)))
            return false;

    // Floating bars first, so that their old places become placeholders; then each side's rows.
    for (const savedBar& s : saved) {
        if (s.bar->isDockBar() || !s.floating)
            continue;
        FloatControlBar(s.bar, s.floatAt, s.floatStyle);
        if (gframeWindow* mini = s.bar->parentFrame(); mini && mini != this) {
            grect now = mini->windowRect();
            grect fitted = fitOntoScreens(now);
            if (!(fitted == now))
                if (auto* m = dynamic_cast<DKMiniDockFrameWnd*>(mini))
                    m->FitAndMove(fitted.left, fitted.top, true);
        }
    }
    for (const savedBar& s : saved) {
        if (!s.bar->isDockBar())
            continue;
        auto* dock = dynamic_cast<DKDockBar*>(s.bar);
        if (!dock || dock->isFloatingKind())
            continue;
        // Bars docked here that the state does not name keep a row of their own at the end.
        std::vector<gdockEntry> list{gdockEntry::rowEnd()};
        for (const gdockEntry& e : s.entries)
            list.push_back(e.bar ? gdockEntry::placeholderOf(e.bar->id()) : e);
        for (const gdockEntry& e : dock->entries())
            if (e.bar && !seen.count(e.bar)) {
                list.push_back(e);
                list.push_back(gdockEntry::rowEnd());
            }
        std::vector<gcontrolBar*> leaving;
        for (const gdockEntry& e : dock->entries())
            if (e.bar && seen.count(e.bar) && dockedIn[e.bar] != dock)
                leaving.push_back(e.bar);
        for (gcontrolBar* bar : leaving)
            if (bar->dockBar() == dock)
                bar->setDockBar(nullptr);
        dock->entries() = std::move(list);
    }
    for (const savedBar& s : saved)
        for (const gdockEntry& e : s.entries)
            if (e.bar)
                if (auto* dock = dynamic_cast<DKDockBar*>(s.bar))
                    dock->ReDockControlBar(e.bar);
    for (const savedBar& s : saved) {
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
            ShowControlBar(s.bar, s.visible, false);
    }
    RecalcLayout(true);
    return true;
}
