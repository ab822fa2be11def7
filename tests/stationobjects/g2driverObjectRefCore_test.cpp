/*
 * Checks how references from one driver object to another, or to a command's data, receive values.
 * A source object keeps one leaf per combination of parameter values, and a reference subscribed
 * in a reader's list is told when a matching leaf gets a value, is masked or loses its value.
 * Object bindings pass leaf values to an owner, while data references are told of command runs.
 * Two recording classes turn the notices into strings, so a test compares the order and the number
 * of calls. Notices carry the reader's record, whose flags decide whether a loss is reported.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stationobjects/g2command.h"
#include "stationobjects/g2driverObjectRef.h"
#include "stationobjects/g2serialObject.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "drivers/g2serialTransaction.h"
#include "stationobjects/g2device.h"
#include "stationobjects/g2driverObjectBinding.h"
#include "stationobjects/g2driverObjectSubscription.h"
#include "stationobjects/gdriver.h"

namespace {

using record = g2serialObjectSourceData;
using leafType = g2serialObjectParameterValueTreeLeaf;

// Looks up CH and MODE in that order, so the text does not depend on how the table stores them.
// Other names are left out, and an empty table gives an empty string.
std::string valuesText(const g2driverParameterValueHashtable& t)
{
    std::string s;
    for (const char* name : {"CH", "MODE"}) {
        if (const gtypedValue* v = t.findValue(gstr(name)))
            s += std::string(s.empty() ? "" : " ") + name + "=" + std::to_string(v->integer);
    }
    return s;
}

// A processor's side of an object binding: notes each notice with the reader's record.
class bindingOwner : public g2driverObjectBindingOwner {
public:
    std::vector<std::string> calls;
    // Kept to check identity: the notice must bring the very record that belongs to the reader's
    // leaf, not an equal one.
    std::vector<record*> records;
    // Lets a test act in the middle of a notice, for instance by setting the same leaf again.
    std::function<void(const leafType&)> onEachValue;

    void onValue(record& holder, const g2driverParameterValueHashtable& p, const leafType& leaf) override
    {
        // Marks the reader as having a value. A later loss is reported only when this flag is
        // clear, so without this line the "lost" entries would not appear.
        holder.setFlag(record::noValue, false);
        calls.push_back("value " + std::to_string(leaf.digital) + " " + valuesText(p));
        records.push_back(&holder);
        if (onEachValue)
            onEachValue(leaf);
    }
    void autoMaskChanged(record& holder, const g2driverParameterValueHashtable& p) override
    {
        calls.push_back("mask " + std::to_string(holder.hasFlag(record::autoMask)) + " " + valuesText(p));
    }
    void reportNoValue(record&, const g2driverParameterValueHashtable& p) override { calls.push_back("lost " + valuesText(p)); }
};

// A data reference that notes the runs it is told of.
class recordingReference : public g2driverObjectRefBase {
public:
    explicit recordingReference(g2serialObject& context) : context(context) {}
    g2serialObject& context;
    std::vector<std::string> calls;

    using g2driverObjectRefCore::update;
    // The using declaration above keeps the leaf version of update visible, which this override
    // would otherwise hide; one test calls that version on this class. Clearing noValue is needed
    // for a later loss to be reported.
    void update(record& holder, const g2driverParameterValueHashtable& p, const g2serialTransaction&) override
    {
        holder.setFlag(record::noValue, false);
        calls.push_back("run " + valuesText(p));
    }

protected:
    // Names the object on whose behalf the reference reads; here it is the one given to the
    // constructor.
    g2serialObject* ownerContext() override { return &context; }
    void autoMaskChanged(record&, const g2driverParameterValueHashtable&) override { calls.push_back("mask"); }
    void reportNoValue(record&, const g2driverParameterValueHashtable& p) override { calls.push_back("lost " + valuesText(p)); }
};

// A driver with a digital object SRC and a bistate object RD, each selected by a digital CH,
// on one device; RD's source reads SRC (its list is where the reading references subscribe).
class references : public ::testing::Test {
protected:
    gdriver driver;
    g2device device;
    g2serialObject* source = nullptr;
    g2serialObject* reader = nullptr;
    g2deviceDataObject* sourceEntry = nullptr;
    g2deviceDataObject* readerEntry = nullptr;
    g2driverParameterValueHashtable none;

    void SetUp() override
    {
        undefinedReferenceCount = 0;
        // SRC has two parameters and the reader RD shares just CH with it. MODE therefore has to
        // come from the reference or from SRC's default 7.
        source = object("SRC", "DIGITAL", {"CH, DIGITAL 0", "MODE, DIGITAL 7"});
        reader = object("RD", "BISTATE", {"CH, DIGITAL 0"});
        // Set before the two entries are made, since these are looked up in the device's driver by
        // name.
        device.driver = &driver;
        sourceEntry = &enterDataObject(device, gstr("SRC"));
        readerEntry = &enterDataObject(device, gstr("RD"));
    }
    void TearDown() override { undefinedReferenceCount = 0; }

    g2serialObject* object(const char* name, const char* type, std::initializer_list<const char*> parameters)
    {
        // Goes through the driver's table, so that a later OBJECT line can find the object by
        // name.
        g2serialObject* o = driver.dataObjects.defineElement(gstr(name), undefinedReferenceCount);
        o->parseType(type);
        o->setOwner(&driver);
        for (const char* p : parameters)
            EXPECT_EQ(setter::accepted, o->setAttribute(kwPARAMETER, gstr(p))) << p;
        // Comes after the PARAMETER lines, whose values, such as 0 in "CH, DIGITAL 0", become the
        // object's defaults.
        o->setDefaults();
        return o;
    }
    // Builds a table of digital values, for use as a selection or as a leaf key.
    static g2driverParameterValueHashtable values(std::initializer_list<std::pair<const char*, uint32_t>> entries)
    {
        g2driverParameterValueHashtable t;
        for (auto& [name, n] : entries) {
            gtypedValue v(gtypedValue::digital);
            v.name = name;
            v.integer = n;
            t.setValue(v);
        }
        return t;
    }
    // A binding of SRC in RD's list, with the lines given.
    g2driverObjectBinding& bind(bindingOwner& owner, std::initializer_list<const char*> parameters = {})
    {
        // Follows the steps of a real binding: driver and owner first, then the lines, END, the
        // defaults and the subscription. The fixture keeps the object, since the reader's list
        // goes on referring to it.
        auto* b = new g2driverObjectBinding;
        bindings.emplace_back(b);
        b->driver = &driver;
        b->owner = &owner;
        EXPECT_EQ(setter::accepted, b->setAttribute(kwOBJECT, gstr("SRC")));
        for (const char* p : parameters)
            EXPECT_EQ(setter::accepted, b->setAttribute(kwPARAMETER, gstr(p)));
        EXPECT_EQ(setter::complete, b->parseAttribute(kwEND, gstr("")));
        // Has to precede subscribe, which may deliver a value at once and by then needs the
        // complete selection, MODE included.
        b->addDefaultParameterValues(reader->defaults);
        b->subscribe(readerEntry->readers, device);
        return *b;
    }
    // Declared last and so destroyed first, while the device and driver that the bindings refer to
    // still exist.
    std::vector<std::unique_ptr<g2driverObjectBinding>> bindings;
};

TEST_F(references, LostAndAutoMaskTellTheOwnerOfChangesOnly)
{
    bindingOwner owner;
    g2driverObjectBinding& b = bind(owner);
    record r;
    // A new record starts with noValue set, so there is nothing to lose and the owner is not told.
    b.lost(r, none);
    EXPECT_TRUE(owner.calls.empty()) << "no value yet: nothing lost";
    r.setFlag(record::noValue, false);
    b.lost(r, none);
    // The first loss set noValue again, which silences this second one.
    b.lost(r, none);
    EXPECT_EQ((std::vector<std::string>{"lost "}), owner.calls);

    owner.calls.clear();
    r.setFlag(record::noValue, false);
    b.setAutoMask(r, none, 0);
    EXPECT_TRUE(owner.calls.empty()) << "the flag it has";
    // Masking leaves the value flag alone; unmasking sets noValue, because what was held before
    // the mask no longer counts.
    b.setAutoMask(r, none, 1);
    EXPECT_FALSE(r.hasFlag(record::noValue));
    b.setAutoMask(r, none, 0);
    EXPECT_TRUE(r.hasFlag(record::noValue)) << "unmasked: a new value is needed first";
    EXPECT_EQ((std::vector<std::string>{"mask 1 ", "mask 0 "}), owner.calls);
}

TEST_F(references, EachKindTakesOnlyItsOwnUpdate)
{
    bindingOwner owner;
    g2driverObjectBinding& b = bind(owner);
    recordingReference reference(*reader);
    g2serialTransaction run;
    record r;
    leafType& leaf = sourceEntry->leafFor(none);
    try {
        // A binding has no use for command runs, so the base version throws. ADD_FAILURE is
        // reached only if it does not.
        b.update(r, none, run);
        ADD_FAILURE();
    } catch (const gtextException& e) {
        EXPECT_STREQ("g2driverObjectRefCore::update(g2serialObjectSourceData &,const g2driverParameterValueHashtable &,"
                     "const g2serialTransaction &) was called",
                     e.what());
    }
    try {
        // The opposite case: a data reference is told of runs and refuses a leaf.
        reference.update(r, none, leaf);
        ADD_FAILURE();
    } catch (const gtextException& e) {
        EXPECT_STREQ("g2driverObjectRefCore::update(g2serialObjectSourceData &,const g2driverParameterValueHashtable &,"
                     "const g2serialObjectParameterValueTreeLeaf &) was called",
                     e.what());
    }
}

TEST_F(references, MergeTakesWhatTheReferenceLeavesOpenThenItsOwnValues)
{
    bindingOwner owner;
    g2driverObjectBinding& b = bind(owner, {"MODE, DIGITAL 3"});
    g2driverParameterValueHashtable merged;
    // CH is open in the reference and takes the reader's 5. MODE is fixed at 3 and keeps that
    // against the offered 9. OTHER is declared by neither RD nor SRC and does not get through.
    b.mergeParameterValues(values({{"CH", 5}, {"MODE", 9}, {"OTHER", 1}}), &reader->parameters, merged);
    EXPECT_EQ("CH=5 MODE=3", valuesText(merged));
    EXPECT_EQ(nullptr, merged.findValue(gstr("OTHER")));
}

TEST_F(references, DefaultsAreAddedForWhatNeitherTheReferenceNorItsReaderGives)
{
    bindingOwner owner;
    g2driverObjectBinding& b = bind(owner);
    // RD also supplies a CH, so SRC's default for CH is not entered; a fixed 0 there would tie the
    // binding to one channel.
    EXPECT_EQ("MODE=7", valuesText(b.parameterValues)) << "CH comes from the reader, MODE is SRC's default";

    // An object that is not defined yet has no declarations to default.
    g2driverObjectBinding early;
    early.driver = &driver;
    // Accepted for an unknown name, as the object may be defined later in the station.
    ASSERT_EQ(setter::accepted, early.setAttribute(kwOBJECT, gstr("LATER")));
    early.addDefaultParameterValues(none);
    EXPECT_EQ(0, early.parameterValues.countEntries());
}

TEST_F(references, ABindingHearsTheLeavesOfItsSelection)
{
    bindingOwner owner;
    bind(owner);
    // Asked for with CH alone, the leaf takes the default MODE 7 and so matches the binding.
    leafType& ch2 = sourceEntry->leafFor(values({{"CH", 2}}));
    ch2.setDigital(ch2.key, 20, 1);
    leafType& ch3 = sourceEntry->leafFor(values({{"CH", 3}}));
    ch3.setDigital(ch3.key, 30, 1);
    // Same channel but another MODE, hence a different leaf from ch3, and the value 99 must not
    // reach the owner.
    sourceEntry->leafFor(values({{"CH", 3}, {"MODE", 8}})).setDigital(values({{"CH", 3}, {"MODE", 8}}), 99, 1);
    EXPECT_EQ((std::vector<std::string>{"value 20 CH=2 MODE=7", "value 30 CH=3 MODE=7"}), owner.calls)
        << "MODE 8 is not the binding's";
    ASSERT_EQ(2u, owner.records.size());
    // Values for CH 2 and CH 3 gave the reader a leaf for each, so the two channels keep separate
    // flags.
    EXPECT_EQ(readerEntry->findLeaf(values({{"CH", 2}}))->state.get(), owner.records[0]) << "the reader's own record";
    EXPECT_EQ(readerEntry->findLeaf(values({{"CH", 3}}))->state.get(), owner.records[1]);

    // The source declares a value void and valid again; a masked leaf tells nobody.
    owner.calls.clear();
    // Setting the flag tells nobody; the call on the source that follows passes the change on to
    // the subscribers.
    ch2.state->setFlag(record::autoMask, true);
    source->autoMaskChanged(*ch2.state, ch2.key);
    ch2.state->setFlag(record::autoMask, false);
    source->autoMaskChanged(*ch2.state, ch2.key);
    // The owner noted a value for CH 3 earlier, so the reader's record has something to lose and
    // the loss is reported.
    ch3.state->setFlag(record::noValue, true);
    source->reportNoValue(*ch3.state, ch3.key);
    ch3.setMasked(ch3.key, 1);
    // The leaf was masked just before, so 31 produces no notice.
    ch3.setDigital(ch3.key, 31, 1);
    EXPECT_EQ((std::vector<std::string>{"mask 1 CH=2 MODE=7", "mask 0 CH=2 MODE=7", "lost CH=3 MODE=7"}), owner.calls);
}

TEST_F(references, AReadersNewCombinationTakesTheValueItSelects)
{
    leafType& ch4 = sourceEntry->leafFor(values({{"CH", 4}}));
    // Stored before anything subscribes, so it can reach the binding only by being looked up
    // later.
    ch4.setDigital(ch4.key, 40, 0);
    bindingOwner owner;
    bind(owner);
    EXPECT_TRUE(owner.calls.empty()) << "CH 0 has no value yet";
    // Creating the reader's leaf for CH 4 makes the binding fetch the value already held by the
    // source; no new value is set here.
    readerEntry->leafFor(values({{"CH", 4}}));
    EXPECT_EQ((std::vector<std::string>{"value 40 CH=4 MODE=7"}), owner.calls);
}

TEST_F(references, FixedValuesChooseOneLeafAndItsValueArrivesAtOnce)
{
    leafType& ch1 = sourceEntry->leafFor(values({{"CH", 1}}));
    ch1.setDigital(ch1.key, 10, 0);
    bindingOwner owner;
    // With CH fixed at 1 the reader's own CH no longer takes part, and the selection is the single
    // leaf CH=1 MODE=7.
    bind(owner, {"CH, DIGITAL 1"});
    EXPECT_EQ((std::vector<std::string>{"value 10 CH=1 MODE=7"}), owner.calls) << "delivered when subscribing";
    // Another channel than the fixed one, so the owner hears nothing; only the change of CH 1 from
    // 10 to 11 adds a call.
    sourceEntry->leafFor(values({{"CH", 2}})).setDigital(values({{"CH", 2}}), 5, 0);
    ch1.setDigital(ch1.key, 11, 0);
    EXPECT_EQ((std::vector<std::string>{"value 10 CH=1 MODE=7", "value 11 CH=1 MODE=7"}), owner.calls);
}

TEST_F(references, ADependentThatSetsTheLeafAgainIsNotToldTwice)
{
    bindingOwner owner;
    bind(owner);
    leafType& leaf = sourceEntry->leafFor(none);
    // Sets the leaf from within its own notice: 1 arrives, the owner stores 2, and that inner
    // change is not announced. Otherwise each notice would cause the next without end.
    owner.onEachValue = [&](const leafType&) { leaf.setDigital(none, leaf.digital + 1, 0); };
    leaf.setDigital(leaf.key, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"value 1 CH=0 MODE=7"}), owner.calls);
    EXPECT_EQ(2u, leaf.digital) << "stored all the same";
}

TEST_F(references, SubscribersOfACommandHearEachRunOfTheirValues)
{
    g2command* command = driver.commands.defineElement(gstr("READ"), undefinedReferenceCount);
    command->owner = &driver;
    ASSERT_EQ(setter::accepted, command->setAttribute(kwPARAMETER, gstr("CH, DIGITAL")));
    // Marks the command as defined by hand, in place of its END line.
    command->defined = 1;
    g2deviceCommand& instance = enterDeviceCommand(device, gstr("READ"));
    EXPECT_EQ(command, instance.definition);

    // Each reads for a reader of its own.
    object("RD2", "BISTATE", {"CH, DIGITAL 0"});
    // The second reference subscribes in another reader's list, which gives it records apart from
    // those of the first.
    g2deviceDataObject& secondReader = enterDataObject(device, gstr("RD2"));
    recordingReference any(*reader);
    recordingReference one(*reader);
    for (recordingReference* r : {&any, &one})
        ASSERT_EQ(setter::accepted, r->setAttribute(kwDATA, gstr("READ, BLOCK")));
    // Fixes CH for this reference; the other one leaves it open and accepts any channel.
    ASSERT_EQ(setter::accepted, one.setAttribute(kwPARAMETER, gstr("CH, DIGITAL 1")));
    for (recordingReference* r : {&any, &one}) {
        // Resolves the name READ from the DATA line to the driver's command, which subscribe needs
        // to find the device's instance.
        r->setDefaults();
        ASSERT_EQ(command, r->request);
    }
    any.subscribe(readerEntry->readers, device);
    one.subscribe(secondReader.readers, device);
    // Both references count on the one instance, although they sit in the lists of different
    // readers.
    EXPECT_EQ(2, instance.subscribers);

    g2serialTransaction run;
    // A run passed along means new data for these values, a null pointer means that they are lost.
    // The losses follow in the order 2, 1, and the open reference reports both since it keeps a
    // record per channel.
    instance.notifySubscribers(values({{"CH", 1}}), &run);
    instance.notifySubscribers(values({{"CH", 2}}), &run);
    instance.notifySubscribers(values({{"CH", 2}}), nullptr);
    instance.notifySubscribers(values({{"CH", 1}}), nullptr);
    EXPECT_EQ((std::vector<std::string>{"run CH=1", "run CH=2", "lost CH=2", "lost CH=1"}), any.calls);
    EXPECT_EQ((std::vector<std::string>{"run CH=1", "lost CH=1"}), one.calls) << "only runs of its own values";
    // The reference that gives CH a value marks the command's parameter, so the flag is found on
    // the shared definition and not on the device's instance.
    EXPECT_EQ(-1, command->parameters.findElement(gstr("CH"))->flag) << "given from outside";
}

}
