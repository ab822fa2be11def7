// The port command list: entries and their "- " form, the sequences of the initialisation
// lists, the marker and the states that the port's progress moves, when it rebuilds, how a
// state colours its entry, and the entries' height.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

#include "drivers/gtextDevice.h"
#include "drivers/jserialPortTable.h"
#include "drivers/testPortRequest.h"
#include "ui/qt/painter.h"
#include "stationobjects/g2device.h"
#include "support/qt/ownerDrawEntries.h"
#include "support/qt/pixelCount.h"
#include "support/qt/uiharness.h"
#include "ui/controls/portListBox.h"

namespace {
// A command known by its own name, at given positions of the three sequences.
class namedCommand : public testPortRequest {
public:
    namedCommand(jserialPort& port, const char* name, int32_t polling, int32_t first = -1, int32_t again = -1)
        : testPortRequest(port, name, polling), name(name)
    {
        // The index in position is the tab's number: 0 for polling, 1 for the first
        // initialisation, 2 for a repeated one. The base class is given the polling position, and
        // -1 keeps the command out of a sequence.
        position[1] = first;
        position[2] = again;
    }
    gstr commandName() override { return gstr(name.c_str()); }

private:
    std::string name;
};

// Chains the requests in order; the first is the list's head.
void chain(const std::vector<g2portRequest*>& requests)
{
    // The last request's next is left as it was, and an empty or single-element list changes
    // nothing.
    for (size_t i = 1; i < requests.size(); ++i)
        requests[i - 1]->next = requests[i];
}

// Each test gets a port with six polling commands, A to F. The fixture owns the commands through
// polling, while the port only points to the first. As polling is declared after port, the
// commands are destroyed before the port they refer to.
struct portListBox : ::testing::Test {
    void SetUp() override
    {
        // keepWithNext 2, then its two followers, then a lone command, then a pair.
        const int keep[] = {2, 0, 0, 0, 1, 0};
        const char* names[] = {"A", "B", "C", "D", "E", "F"};
        std::vector<g2portRequest*> chained;
        for (int i = 0; i < 6; ++i) {
            // The polling position equals the place in the chain, so entry i of tab 0 is command
            // i.
            polling.push_back(std::make_unique<namedCommand>(port, names[i], i));
            polling.back()->keepWithNext = keep[i];
            chained.push_back(polling.back().get());
        }
        chain(chained);
        port.pollingSequence = chained.front();
    }
    // refill makes the listed port the selected one, which outlasts the test. It is cleared here,
    // before the fixture's port is destroyed.
    void TearDown() override { setSelectedPort(nullptr); }

    jserialPort port;
    std::vector<std::unique_ptr<namedCommand>> polling;
};
}

TEST_F(portListBox, SubCommandsFollowTheirCommandInTheDashForm)
{
    CPortListBox box;
    box.refill(&port, 0, true);
    // A keeps two commands with it, so B and C get the dash; D stands alone; E keeps one, F. The
    // byte \xa0 is the no-break space before the colon.
    EXPECT_EQ((std::vector<std::string>{"device\xa0: A", "- device\xa0: B", "- device\xa0: C", "device\xa0: D", "device\xa0: E",
                                        "- device\xa0: F"}),
              entries(box));
    EXPECT_EQ(&port, getSelectedPort()) << "the listed port's progress is posted from now on";
    // The extent is the text's left edge plus 2 plus the width of the widest entry, here a dashed
    // one.
    EXPECT_EQ(CPortListBox::textLeft + 2 + box.textWidth(gstr("- device\xa0: B")), box.horizontalExtent());
}

TEST_F(portListBox, InitialisationTabsListEachDevicesListsInTheOrderThePortNumberedThem)
{
    auto* structured = new g2device;
    auto* text = new gtextDevice;
    // The unique_ptrs own the devices; the port's list only borrows them.
    std::unique_ptr<gdevice> keepStructured(structured), keepText(text);
    port.deviceList = {structured, text};
    // Lists own their requests.
    structured->driverFirstTime.first = new namedCommand(port, "PILOTE_INIT", -1, 0, -1);
    // Has a place in both initialisation sequences: second in tab 1, after PILOTE_INIT, and first
    // in tab 2, before REPRISE. It is therefore expected in both lists below.
    structured->driverCommon.first = new namedCommand(port, "PILOTE_COMMUN", -1, 1, 0);
    structured->reinit.first = new namedCommand(port, "REPRISE", -1, -1, 1);
    text->initialisationSequence = std::make_unique<gcommandList>(gcommandList::deviceMode, &port);
    auto* once = new namedCommand(port, "TEXTE_INIT", -1, 2, -1);
    once->next = new namedCommand(port, "TEXTE_SUITE", -1, 3, -1);
    text->initialisationSequence->first = once;

    CPortListBox box;
    box.refill(&port, 1, true);
    EXPECT_EQ((std::vector<std::string>{"device\xa0: PILOTE_INIT", "device\xa0: PILOTE_COMMUN", "device\xa0: TEXTE_INIT",
                                        "device\xa0: TEXTE_SUITE"}),
              entries(box));
    // The last argument is false, yet the list is rebuilt, because tab 1 was shown until now.
    box.refill(&port, 2, false);
    EXPECT_EQ((std::vector<std::string>{"device\xa0: PILOTE_COMMUN", "device\xa0: REPRISE"}), entries(box))
        << "a text device that is not initialised again has no entry there";
    // The devices are destroyed when this test ends but the port lives on in the fixture, so it
    // must not keep pointers to them.
    port.deviceList.clear();
}

TEST_F(portListBox, TheShownTabIsNotRebuiltAndAnotherPortAlwaysIs)
{
    CPortListBox box;
    box.refill(&port, 0, true);
    // Changes the state held by the box, not the command's own. That makes it a tell-tale: it
    // survives as long as the list is kept and disappears when the entries are built again.
    box.setItemState(3, 0, static_cast<int32_t>(exchangeOutcome::errorReply));
    box.refill(&port, 0, false);
    EXPECT_EQ(static_cast<int32_t>(exchangeOutcome::errorReply), box.itemState(3)) << "not rebuilt";
    EXPECT_EQ(&port, getSelectedPort());

    jserialPort other;
    namedCommand alone(other, "SEUL", 0);
    other.pollingSequence = &alone;
    box.refill(&other, 0, true);
    EXPECT_EQ((std::vector<std::string>{"device\xa0: SEUL"}), entries(box));
    EXPECT_EQ(&other, getSelectedPort());
    // Returning to the first port reads D's state from the command again, which gives portClosed
    // instead of the errorReply set above. It also takes the box off the local port before that is
    // destroyed.
    box.refill(&port, 0, true);
    EXPECT_EQ(static_cast<int32_t>(exchangeOutcome::portClosed), box.itemState(3)) << "states read again";
}

TEST_F(portListBox, NoticesMoveTheMarkerAndRecordStatesOfTheShownTabOnly)
{
    CPortListBox box;
    box.refill(&port, 0, true);
    // The states before any notice, against which each row checks that only entry 2 changes, and
    // only in the last row.
    const std::vector<int32_t> before = {box.itemState(0), box.itemState(1), box.itemState(2)};
    struct row {
        const char* name;
        bool started;
        int32_t position;
        int32_t tab;
        int32_t marker;
        int32_t stateOfTwo;
    };
    const int32_t valid = static_cast<int32_t>(exchangeOutcome::validReply);
    // The rows depend on their order, as each starts from the marker the one before left. Tab 0 is
    // shown: a notice for tab 1 or 2 removes the marker but records nothing, so entry 2 becomes
    // valid only in the last row.
    const row rows[] = {
        {"a start marks its entry", true, 2, 0, 2, before[2]},
        {"a start of another tab removes the marker", true, 1, 1, -1, before[2]},
        {"a start marks again", true, 2, 0, 2, before[2]},
        {"an end of another tab removes the marker and changes no state", false, 2, 2, -1, before[2]},
        {"a start marks again", true, 2, 0, 2, before[2]},
        {"an end records the state and removes the marker", false, 2, 0, -1, valid},
    };
    for (const row& r : rows) {
        if (r.started)
            box.setActiveItem(r.position, r.tab);
        else
            box.setItemState(r.position, r.tab, valid);
        EXPECT_EQ(r.marker, box.markerPosition()) << r.name;
        EXPECT_EQ(r.stateOfTwo, box.itemState(2)) << r.name;
        EXPECT_EQ(before[0], box.itemState(0)) << r.name;
        EXPECT_EQ(before[1], box.itemState(1)) << r.name;
    }
}

TEST_F(portListBox, AFinishedCommandsStateColoursItsEntryAtOnce)
{
    CPortListBox box;
    box.resize(300, 160);
    box.show();
    box.refill(&port, 0, true);
    QCoreApplication::processEvents();
    const int h = box.itemHeight();
    // The area of entry 4, command E, in viewport coordinates; nothing is scrolled, so it starts
    // at 4 * h.
    const QRect entryFour(0, 4 * h, box.viewport()->width(), h);
    EXPECT_EQ(0, reddishPixels(renderWidget(box.viewport()), entryFour));
    box.setActiveItem(4, 0);
    const QImage marked = renderWidget(box.viewport());
    const QRect markerArea(CPortListBox::markerLeft, 4 * h + box.markerTop(), CPortListBox::markerWidth,
                           CPortListBox::markerHeight);
    // Counts clearly green pixels in the marker's area. The same count must be 0 once the command
    // has ended.
    EXPECT_GT(countPixels(marked, markerArea, [](const QColor& c) { return c.green() > 100 && c.red() < 60; }), 0)
        << "the marker stands before the running command";
    box.setItemState(4, 0, static_cast<int32_t>(exchangeOutcome::noReply));
    const QImage ended = renderWidget(box.viewport());
    EXPECT_GT(reddishPixels(ended, entryFour), 0);
    EXPECT_EQ(0, countPixels(ended, markerArea, [](const QColor& c) { return c.green() > 100 && c.red() < 60; }));

    // The table of colours, by state.
    gimageContext context(1, 1);
    gdeviceContext& dc = context.dc();
    const gcolour grey = dc.systemColour(gsystemColour::grayText);
    const gcolour normal = dc.systemColour(gsystemColour::windowText);
    const gcolour red = rgbColour(255, 0, 0);
    // The index is the state's number: 0 to 2 are grey, 4, 5, 6 and 8 red, the others in the
    // normal text colour. A new or renumbered state must be entered here at its own place.
    const gcolour expected[] = {grey, grey, grey, normal, red, red, red, normal, red, normal, normal, normal};
    for (int32_t state = 0; state < 12; ++state)
        EXPECT_EQ(expected[state], CPortListBox::stateColour(dc, state)) << "state " << state;
}

TEST(portListBoxHeight, EntriesAreNeverLowerThanTheMarkerNeeds)
{
    gfontObject small;
    small.height = 6;
    gimageContext measure(1, 1);
    measure.dc().selectFont(&small);
    // Checks the premise: the text really is 6 high. Text height plus 2 would then give 8, so the
    // 9 expected below can only come from the lower limit.
    ASSERT_EQ(6, measure.dc().textExtent("Bogus", 5).cy);
    // The box is given a pointer to the font, which is declared first and so outlives it.
    CPortListBox tiny(nullptr, &small);
    EXPECT_EQ(9, tiny.itemHeight()) << "not 8";
    EXPECT_EQ(1, tiny.markerTop());

    CPortListBox usual;
    // With the usual font the text is high enough for the limit not to matter, and the height is
    // simply the text's plus 2.
    measure.dc().selectFont(defaultGuiFont());
    EXPECT_EQ(measure.dc().textExtent("Bogus", 5).cy + 2, usual.itemHeight());
}
