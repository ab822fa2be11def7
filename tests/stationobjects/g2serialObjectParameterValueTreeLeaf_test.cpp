/*
 * Drives one leaf at a time through its setters, masking calls and clone, and checks both what it
 * holds afterwards and whom it told, in which order. The fixture wires each leaf to a listener and
 * a chain of two observers that write into one shared log. A test acts on the leaf, then calls
 * take() to read and empty that log, so a check sees only the calls since the previous take(). The
 * noValue flag matters throughout: while it is set, the next value counts as a change even if it
 * equals the old one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stationobjects/g2serialObject.h"
#include "stationobjects/g2deviceDataObject.h"
#include "stationobjects/g2serialObjectParameterValueTreeLeaf.h"

namespace {

using leafType = g2serialObjectParameterValueTreeLeaf;
using record = g2serialObjectSourceData;

// Notes what a leaf tells its polled object's listener and its register observers.
class recorder : public g2dataObjectListener {
public:
    // The observers append to this same vector, so the order between listener and observers can be
    // checked, not just their number.
    std::vector<std::string> calls;
    void valueChanged(leafType&, const g2driverParameterValueHashtable&) override { calls.push_back("listener"); }
};

class recordingObserver : public g2leafObserver {
public:
    // Keeps a reference to the caller's vector, which must outlive the observer.
    recordingObserver(std::vector<std::string>& calls, const char* name) : calls(calls), name(name) {}
    std::vector<std::string>& calls;
    std::string name;
    void valueChanged() override { calls.push_back(name + " value"); }
    void autoMaskRegisterSources(int32_t flag) override { calls.push_back(name + " mask " + std::to_string(flag)); }
    void refresh() override { calls.push_back(name + " refresh"); }
};

class leaf : public ::testing::Test {
protected:
    struct object {
        g2serialObject definition;
        g2deviceDataObject entry;
    };
    // Held by pointer so that an object stays at its address when the vector grows: entry, and
    // leaves made earlier in the test, point into it.
    std::vector<std::unique_ptr<object>> objects;
    g2deviceDataObject* entry = nullptr; // the last one made
    recorder told;
    g2driverParameterValueHashtable none;
    // Declared after told because the initializers bind to told.calls; members are built in
    // declaration order.
    recordingObserver first{told.calls, "a"};
    recordingObserver second{told.calls, "b"};

    // A leaf of a new object of that type, with two observers and the listener.
    leafType& make(valueKind type, int32_t elements = 1)
    {
        // Type and element count are filled in before leafFor is asked for the leaf, so the
        // definition is complete by then.
        objects.push_back(std::make_unique<object>());
        object& o = *objects.back();
        o.definition.valueType = type;
        o.definition.elements = elements;
        entry = &o.entry;
        entry->definition = &o.definition;
        entry->listener = &told;
        entry->observersEnabled = 1;
        leafType& l = entry->leafFor(none);
        // The two observers are reused for each leaf, so the chain is linked afresh: a, then b,
        // then the end.
        second.nextObserver = nullptr;
        first.nextObserver = &second;
        l.observers = &first;
        return l;
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> c;
        c.swap(told.calls);
        return c;
    }
    static const std::vector<std::string> stored;
};

// What one stored and notified change leaves in the log: the listener first, then the observers in
// chain order.
const std::vector<std::string> leaf::stored = {"listener", "a value", "b value"};

TEST_F(leaf, EachSetterStoresAChangeOrAFirstValueOnly)
{
    // One row per setter. Hiding the differing signatures behind set lets the same sequence run on
    // all of them.
    struct row {
        const char* name;
        valueKind type;
        std::function<void(leafType&, int)> set; // 0 and 1 are two different values
    } rows[] = {
        {"setBistate", valueKind::bistate, [&](leafType& l, int v) { l.setBistate(none, v, 1); }},
        {"setDigital", valueKind::digital, [&](leafType& l, int v) { l.setDigital(none, static_cast<uint32_t>(v), 1); }},
        {"setAllAnalog", valueKind::analog, [&](leafType& l, int v) { l.setAllAnalog(none, v, 0, 1); }},
        {"setAnalogAt", valueKind::analog, [&](leafType& l, int v) { l.setAnalogAt(none, 1, 0.0, v, 1); }},
        {"setValueArrays", valueKind::analog,
         [&](leafType& l, int v) {
             // Two values, to match the two elements the leaf is made with. Only the first depends
             // on v, so 0 gives {0, 2} and 1 gives {1, 2}: a change in one element is enough.
             garray<double> values;
             garray<int8_t> states;
             values.append(v);
             values.append(2.0);
             states.append(0);
             states.append(0);
             l.setValueArrays(none, values, states, 1);
         }},
        {"setString", valueKind::string, [&](leafType& l, int v) { l.setString(none, gstr(v ? "x" : ""), 1); }},
    };
    for (const row& r : rows) {
        // Two elements, because the setAnalogAt row writes index 1.
        leafType& l = make(r.type, 2);
        take();
        // The first value is stored even when it is what the leaf happens to hold.
        r.set(l, 0);
        EXPECT_EQ(stored, take()) << r.name;
        EXPECT_FALSE(l.state->hasFlag(record::noValue)) << r.name;
        r.set(l, 0);
        EXPECT_TRUE(take().empty()) << r.name << ": the same value again";
        r.set(l, 1);
        EXPECT_EQ(stored, take()) << r.name;
        // Not valid any more (the source lost it): the same value is stored and told again.
        l.state->setFlag(record::noValue, true);
        r.set(l, 1);
        EXPECT_EQ(stored, take()) << r.name;
    }
}

TEST_F(leaf, NotifyZeroKeepsTheListenerOut)
{
    leafType& l = make(valueKind::digital);
    // The last argument is the notify flag. It silences the listener alone; the observers depend
    // on observersEnabled, which the second half switches off to get the opposite result.
    l.setDigital(none, 4, 0);
    EXPECT_EQ((std::vector<std::string>{"a value", "b value"}), take());
    entry->observersEnabled = 0;
    l.setDigital(none, 5, 1);
    EXPECT_EQ((std::vector<std::string>{"listener"}), take()) << "observers disabled";
}

TEST_F(leaf, AMaskedOrVoidLeafStoresSilently)
{
    leafType& l = make(valueKind::digital);
    l.setMasked(none, 1);
    take();
    l.setDigital(none, 7, 1);
    EXPECT_EQ(7u, l.digital);
    EXPECT_FALSE(l.state->hasFlag(record::noValue));
    EXPECT_EQ((std::vector<std::string>{"listener"}), take());

    // Unmasked again so that autoMask alone keeps the observers out in the second half.
    l.setMasked(none, 0);
    take();
    l.state->setFlag(record::autoMask, true);
    l.setDigital(none, 8, 1);
    EXPECT_EQ(8u, l.digital);
    EXPECT_EQ((std::vector<std::string>{"listener"}), take());
}

TEST_F(leaf, SetMaskedFollowsItsRules)
{
    leafType& l = make(valueKind::digital);
    l.setDigital(none, 1, 1);
    take();

    l.setMasked(none, 0);
    EXPECT_FALSE(l.state->hasFlag(record::noValue)) << "the mask it has: not even invalidated";
    EXPECT_TRUE(take().empty());

    // A mask change invalidates the value. The leaf is already masked when it would tell its
    // observers, hence the empty log.
    l.setMasked(none, 1);
    EXPECT_TRUE(l.isMasked());
    EXPECT_TRUE(l.state->hasFlag(record::noValue));
    EXPECT_TRUE(take().empty()) << "a masked leaf tells no observer";

    // Unmasking does not bring the old value back: noValue stays set until a setter stores one,
    // and the observers are told of the mask, not of a value.
    l.setMasked(none, 0);
    EXPECT_TRUE(l.state->hasFlag(record::noValue));
    EXPECT_EQ((std::vector<std::string>{"a mask 0", "b mask 0"}), take());

    // A void value is the source's to revalidate: the mask bit alone changes.
    l.setDigital(none, 2, 1);
    // The setDigital just before cleared noValue, so finding it still clear after setMasked shows
    // that the value was left alone.
    l.state->setFlag(record::autoMask, true);
    take();
    l.setMasked(none, 1);
    EXPECT_TRUE(l.isMasked());
    EXPECT_FALSE(l.state->hasFlag(record::noValue));
    EXPECT_TRUE(take().empty());
}

TEST_F(leaf, RefreshAndAutomaticMaskReachTheObservers)
{
    leafType& l = make(valueKind::digital);
    entry->observersEnabled = 0;
    l.notifyRefresh(none);
    EXPECT_EQ((std::vector<std::string>{"listener", "a refresh", "b refresh"}), take()) << "whatever the flags";

    // Stored with notify 0 while observers are disabled, so it logs nothing; it is here to clear
    // noValue, which the next two calls are checked against.
    l.setDigital(none, 1, 0);
    // Flag 1 leaves the value valid, flag 0 invalidates it. Both reach the observers although
    // observersEnabled is 0.
    l.autoMaskRegisterSources(1);
    EXPECT_FALSE(l.state->hasFlag(record::noValue));
    l.autoMaskRegisterSources(0);
    EXPECT_TRUE(l.state->hasFlag(record::noValue)) << "unmasked: the value must come again";
    EXPECT_EQ((std::vector<std::string>{"a mask 1", "b mask 1", "a mask 0", "b mask 0"}), take());

    l.setMasked(none, 1);
    l.autoMaskRegisterSources(1);
    EXPECT_TRUE(take().empty()) << "masked";
}

TEST_F(leaf, PushAnalogShiftsTheHistory)
{
    leafType& l = make(valueKind::analog, 3);
    l.pushAnalog(none, 1.0, 0, 1);
    EXPECT_EQ((std::vector<double>{1, 1, 1}), std::vector<double>(l.analogValues.begin(), l.analogValues.end()))
        << "the first value fills the history";
    // The newest value goes in at the end and the oldest drops out at the front: {1,1,1}, {1,1,2},
    // {1,2,3}, then {2,3,4}. The states shift along with them, ending as {0,1,-1}.
    l.pushAnalog(none, 2.0, 0, 1);
    l.pushAnalog(none, 3.0, 1, 1);
    take();
    l.pushAnalog(none, 4.0, -1, 1);
    EXPECT_EQ((std::vector<double>{2, 3, 4}), std::vector<double>(l.analogValues.begin(), l.analogValues.end()));
    EXPECT_EQ((std::vector<int8_t>{0, 1, -1}), std::vector<int8_t>(l.analogStates.begin(), l.analogStates.end()));
    EXPECT_EQ(stored, take());
    // Pushing 4 again still shifts: {2,3,4} becomes {3,4,4}, then {4,4,4}. Only when the whole
    // history and its states equal the pushed pair is there no change to tell.
    l.pushAnalog(none, 4.0, -1, 1);
    EXPECT_EQ(stored, take()) << "not all values are 4 yet";
    l.pushAnalog(none, 4.0, -1, 1);
    take();
    l.pushAnalog(none, 4.0, -1, 1);
    EXPECT_TRUE(take().empty()) << "every value already 4";

    // With one element there is nothing to shift, so a push just replaces the value.
    leafType& one = make(valueKind::analog, 1);
    one.pushAnalog(none, 5.0, 0, 1);
    one.pushAnalog(none, 6.0, 0, 1);
    EXPECT_EQ(6.0, one.analogValues[0]);

    leafType& empty = make(valueKind::analog, 0);
    take();
    empty.pushAnalog(none, 5.0, 0, 1);
    EXPECT_EQ(stored, take()) << "no history: only propagated";
}

TEST_F(leaf, SetAnalogAtStaysInsideTheElements)
{
    leafType& l = make(valueKind::analog, 2);
    // Gives the leaf a valid value first, so the silence below comes from the index and not from
    // the leaf's state.
    l.setAllAnalog(none, 0.0, 0, 0);
    take();
    // Just below the range, just past it and far past it: each is ignored, and the array does not
    // grow to fit.
    for (int32_t index : {-1, 2, 1000})
        l.setAnalogAt(none, index, 9.0, 0, 1);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(2, l.analogValues.count);

    // A NaN once stored does not hold the leaf: the next value is taken.
    l.setAnalogAt(none, 1, std::nan(""), 0, 1);
    take();
    // Ordered comparisons with NaN are false, so a change test that relied on one alone would
    // never let the leaf leave NaN.
    l.setAnalogAt(none, 1, 3.0, 0, 1);
    EXPECT_EQ(3.0, l.analogValues[1]);
    EXPECT_EQ(stored, take());
    l.setAnalogAt(none, 1, 3.0, 1, 1);
    EXPECT_EQ(1, l.analogStates[1]) << "a new state alone is a change";
}

TEST_F(leaf, CloneCopiesAllButTheObservers)
{
    leafType& l = make(valueKind::string);
    l.key.setValue(gtypedValue(gtypedValue::digital));
    l.setString(none, gstr("texte"), 0);
    l.setMasked(none, 1);
    l.state->setFlag(record::autoMask, true);
    // Set on the original to show that clone drops it, while the mask survives.
    l.flags |= leafType::updating;
    // The caller owns what clone returns.
    std::unique_ptr<leafType> copy(l.clone());
    EXPECT_EQ(1, copy->key == l.key);
    EXPECT_EQ(entry, &copy->owner);
    EXPECT_STREQ("texte", copy->getString().c_str());
    EXPECT_TRUE(copy->isMasked());
    EXPECT_FALSE(copy->flags & leafType::updating);
    // The flags are equal, but the copy has a state record of its own that points back to the
    // copy. Sharing the record would let one leaf's changes invalidate the other.
    EXPECT_EQ(l.state->flags, copy->state->flags);
    EXPECT_EQ(copy.get(), copy->state->leaf);
    EXPECT_NE(l.state.get(), copy->state.get());
    EXPECT_EQ(nullptr, copy->observers);

    // Values of the other kinds travel too.
    leafType& a = make(valueKind::analog, 2);
    a.setAnalogAt(none, 0, 1.5, 1, 0);
    // This leaf is analog, yet its bistate and digital values are filled too: clone copies them
    // whatever the object's type.
    a.setBistate(none, 1, 0);
    a.digital = 42;
    std::unique_ptr<leafType> b(a.clone());
    EXPECT_EQ(1.5, b->analogValues[0]);
    EXPECT_EQ(1, b->analogStates[0]);
    EXPECT_TRUE(b->isOn());
    EXPECT_EQ(42u, b->digital);
}

}
