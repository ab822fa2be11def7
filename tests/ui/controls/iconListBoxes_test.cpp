// The lists that draw a picture before each entry's text: the entries' height and the picture's
// place in it whatever the font, what the station and connection lists list and how each entry
// shows its link, the redraw that a moved change counter brings (without a refill), and the
// computers of a station with the arrow on the one being tried.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "definition/gstationAlarms.h"
#include "definition/gstationState.h"
#include "network/gnetworkChangeCounts.h"
#include "ui/qt/qtlayer.h"
#include "registers/gregister.h"
#include "support/qt/ownerDrawEntries.h"
#include "support/qt/uiharness.h"
#include "support/remoteStationEntries.h"
#include "ui/controls/computerListBox.h"
#include "ui/controls/connectionListBox.h"
#include "ui/controls/imageListBox.h"
#include "ui/controls/stationListBox.h"
#include "support/stationTablesDoor.h"

namespace {
// The default GUI font for the scope of one case.
struct guiFontScope {
    // The old font is copied before the new one is set, since the destructor has to put it back
    // for the cases that follow.
    explicit guiFontScope(int pixels) : previous(gqtLayer::defaultGuiFont())
    {
        QFont f = previous;
        f.setPixelSize(pixels);
        gqtLayer::setDefaultGuiFont(f);
    }
    ~guiFontScope() { gqtLayer::setDefaultGuiFont(previous); }
    QFont previous;
};

// The rows of the entry's picture place that hold something other than the background.
std::pair<int, int> pictureRows(gownerListBox& box, int index, int32_t imageLeft, int32_t imageWidth)
{
    // The size is set before drawing, because both the image and the entry's rectangle depend on
    // the viewport.
    box.resize(300, 200);
    const QImage shown = renderWidget(box.viewport());
    const QRect r = box.visualItemRect(box.item(index));
    const gcolour background = gqtLayer::systemColour(gsystemColour::window);
    // Both stay -1 when no row differs from the background, which no real row number can equal.
    int first = -1, last = -1;
    // Each pixel row is looked at alone, as a strip one pixel high across the picture's width. The
    // rows returned count from the entry's top: an entry starting at y 20 with drawn rows from y
    // 23 to y 38 gives {3, 18}.
    for (int y = r.top(); y <= r.bottom(); ++y)
        if (countOtherThan(shown, {r.left() + imageLeft, y, r.left() + imageLeft + imageWidth, y + 1}, background) > 0) {
            if (first < 0)
                first = y - r.top();
            last = y - r.top();
        }
    return {first, last};
}

// Pixels of the colour in the entry's text place.
int textPixels(gownerListBox& box, int index, int32_t textIndent, gcolour colour)
{
    // Drawn anew at each call, so a change of state shows in the next count without a refill by
    // the test.
    const QImage shown = renderWidget(box.viewport());
    const QRect r = box.visualItemRect(box.item(index));
    // QRect's right() and bottom() are the last pixels inside, while the area's far edges lie just
    // outside it, hence the + 1 on both.
    return countColour(shown, {r.left() + textIndent, r.top(), r.right() + 1, r.bottom() + 1}, colour);
}

// Both variables are globals that outlive a case: each case starts with the local station closed,
// and a count that a case raised is cleared after it.
struct iconLists : ::testing::Test {
    void SetUp() override { gstationIsOpen = 0; }
    void TearDown() override { gstationUnacknowledgedCount = 0; }
    remoteStationEntries stations;
};
}

// Two lower bounds must hold at once, the layout's minimum height and the font's height plus 2.
// The picture's top is half of the height it leaves over, in whole pixels: an entry of 21 with a
// picture of 16 gives (21 - 16) / 2 = 2, so the odd pixel goes below the picture.
TEST_F(iconLists, EntriesAreAtLeastTheirMinimumHeightWithThePictureCentred)
{
    struct box {
        const char* name;
        // A maker instead of a finished list, because each list has to be built anew under each
        // font size.
        std::function<std::unique_ptr<giconListBox>()> make;
    };
    const box boxes[] = {
        {"stations", [] { return std::make_unique<CStationListBox>(); }},
        {"connections", [] { return std::make_unique<CConnectionListBox>(); }},
        {"computers", [] { return std::make_unique<CComputerListBox>(); }},
    };
    for (int pixels : {4, 11, 30}) {
        // Declared before the lists, so they are built with this font and destroyed before the old
        // one returns.
        guiFontScope font(pixels);
        for (const box& b : boxes) {
            SCOPED_TRACE(std::string(b.name) + " " + std::to_string(pixels) + " px");
            std::unique_ptr<giconListBox> list = b.make();
            const giconLayout& shape = list->layout();
            EXPECT_GE(list->itemHeight(), shape.minimumHeight);
            EXPECT_GE(list->itemHeight(), QFontMetrics(gqtLayer::defaultGuiFont()).height() + 2);
            EXPECT_EQ((list->itemHeight() - shape.imageHeight) / 2, list->imageTop());
        }
        // This list has its minimum as a constant of its own, so it is checked apart from the
        // table.
        CImageListBox ports;
        EXPECT_GE(ports.itemHeight(), CImageListBox::minimumHeight) << pixels;
    }

    // Drawn: the station picture's line runs through its whole height, centred in the entry.
    for (int pixels : {4, 30}) {
        SCOPED_TRACE(pixels);
        guiFontScope font(pixels);
        CStationListBox list;
        list.refill();
        // With no remote station added, only the local station is listed. The assertion stops the
        // case here if the entry is absent, since pictureRows needs an item at index 0.
        ASSERT_EQ(1, list.entryCount());
        const auto [first, last] = pictureRows(list, 0, CStationListBox::shape.imageLeft, CStationListBox::shape.imageWidth);
        EXPECT_EQ(list.imageTop(), first);
        // The last row is inclusive: a picture of 16 rows with its top at 2 ends at row 17.
        EXPECT_EQ(list.imageTop() + CStationListBox::shape.imageHeight - 1, last);
    }
}

// The stations are added out of order, so the expected list cannot come from the order of adding.
// Of the four, three are listed, and the local station in front makes four entries.
TEST_F(iconLists, StationsFollowLocaleByNameAndEachShowsItsLink)
{
    // "#Est" sorts before "(Locale)"; an ended station is not listed.
    stations.add("nord", remoteStationEntries::down);
    stations.add("Alpha", remoteStationEntries::linkedWithAlarms);
    stations.add("Ouest", remoteStationEntries::ended);
    stations.add("#Est", remoteStationEntries::linked);

    CStationListBox list;
    list.refill();
    EXPECT_EQ((std::vector<std::string>{"(Locale)", "#Est", "Alpha", "nord"}), entries(list));
    // These names are short enough for leastWidth to set the extent, together with the text indent
    // and 2 pixels.
    EXPECT_EQ(CStationListBox::shape.textIndent + CStationListBox::leastWidth + 2, list.horizontalExtent());
    EXPECT_EQ(4 * list.itemHeight(), list.getTotalHeight());
    EXPECT_EQ(localStation, list.stationAt(0));

    // SetUp left gstationIsOpen at 0, which is why the local station in the first row counts as
    // not linked and is written in grey.
    struct row {
        const char* name;
        int index;
        int picture;
        bool grey;
    } rows[] = {
        {"no station open here", 0, CStationListBox::notLinked, true},
        {"linked", 1, CStationListBox::linked, false},
        {"linked with alarms to acknowledge", 2, CStationListBox::linkedWithAlarms, false},
        {"not linked", 3, CStationListBox::notLinked, true},
    };
    const gcolour grey = gqtLayer::systemColour(gsystemColour::grayText);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.picture, CStationListBox::pictureOf(list.stationAt(r.index)));
        // One pixel of exactly the system's grey is enough to call the text grey; an entry in
        // normal text must have none.
        EXPECT_EQ(r.grey, textPixels(list, r.index, CStationListBox::shape.textIndent, grey) > 0);
    }
    // The local station: open, then with registers waiting for acknowledgement.
    gstationIsOpen = 1;
    EXPECT_EQ(CStationListBox::linked, CStationListBox::pictureOf(localStation));
    // The count is raised only after the open station was checked without alarms, so each picture
    // is seen to come from its own variable.
    gstationUnacknowledgedCount = 2;
    EXPECT_EQ(CStationListBox::linkedWithAlarms, CStationListBox::pictureOf(localStation));
    EXPECT_EQ(0, textPixels(list, 0, CStationListBox::shape.textIndent, grey));

    // A selected entry looks like the others.
    list.setCurrentRow(1);
    // An indent of 0 makes the count cover the whole entry, picture included, so the highlight
    // colour may appear nowhere in it.
    EXPECT_EQ(0, textPixels(list, 1, 0, gqtLayer::systemColour(gsystemColour::highlight)));
}

// A linked station whose values are not all current (a register in error, its device silent)
// shows a yellow box; alarms waiting for acknowledgement come first; a masked register counts
// for nothing. The list sees it at its next tick, without a refill.
TEST_F(iconLists, AStationWhoseValuesAreNotCurrentShowsItsYellowBox)
{
    gremoteStation* nord = stations.add("Nord", remoteStationEntries::linked);
    int32_t undefined = 0;
    gregister* level = stationTables(*nord).registers.crossReferenceElement(gstr("NIVEAU"), undefined);
    level->station = nord;
    // Starts from a register without error, so that the checks before the change have a known
    // answer of 0.
    level->error = 0;
    CStationListBox list;
    list.refill();
    // A look every 5 ms, so the 40 ms of event handling further down leave room for several.
    list.watchChangeCount(5);
    ASSERT_EQ(nord, list.stationAt(1));
    EXPECT_EQ(0, CStationListBox::valuesNotCurrent(nord));
    EXPECT_FALSE(list.entryNotCurrent(1));

    level->error = 1;
    // The static function answers for the station as it is now. The list's own answer is asked
    // only after events have run, because its tick needs the event loop.
    EXPECT_EQ(1, CStationListBox::valuesNotCurrent(nord));
    processEventsFor(40);
    EXPECT_TRUE(list.entryNotCurrent(1));
    EXPECT_EQ(CStationListBox::linkedNotCurrent, CStationListBox::pictureOf(nord, true));
    const gcolour yellow = rgbColour(255, 255, 0);
    EXPECT_GT(textPixels(list, 1, CStationListBox::shape.imageLeft, yellow), 0) << "drawn in its picture";
    nord->updateAlarmCounts(false, false, true, true);
    // The second argument still says that the values are not current, and the alarms win all the
    // same.
    EXPECT_EQ(CStationListBox::linkedWithAlarms, CStationListBox::pictureOf(nord, true));
    nord->updateAlarmCounts(true, true, false, false);

    {
        // Its link thread holds its lock (closing its windows, say).
        std::promise<void> taken, done;
        std::thread link([&] {
            gmutexLock held(stationLockOf(*nord));
            taken.set_value();
            done.get_future().wait();
        });
        taken.get_future().wait();
        // An expectation rather than an assertion: leaving the case here would destroy a thread
        // not yet joined, which ends the whole program.
        EXPECT_EQ(-1, CStationListBox::valuesNotCurrent(nord)) << "its lock is never waited for";
        done.set_value();
        // Once the thread has ended its lock is free again, which the next checks need to get an
        // answer other than -1.
        link.join();
    }
    // The error is still 1, so the answer falls back to 0 through the mask alone.
    level->operatorMasked = 1;
    EXPECT_EQ(0, CStationListBox::valuesNotCurrent(nord));
    processEventsFor(40);
    EXPECT_FALSE(list.entryNotCurrent(1));
}

TEST_F(iconLists, ConnectionsListStationsWhoseLinkHasNotEnded)
{
    stations.add("Sud", remoteStationEntries::down);
    stations.add("Ouest", remoteStationEntries::ended);
    gremoteStation* nord = stations.add("Nord", remoteStationEntries::linked);
    // Taken before the list exists, so the checks below count only what the list adds, whatever
    // else holds the station.
    const int32_t uses = nord->useCount();

    CConnectionListBox list;
    list.fill();
    EXPECT_EQ((std::vector<std::string>{"Nord", "Sud"}), entries(list));
    EXPECT_EQ(CConnectionListBox::connected, CConnectionListBox::pictureOf(list.stationAt(0)));
    EXPECT_EQ(CConnectionListBox::notConnected, CConnectionListBox::pictureOf(list.stationAt(1)));
    // Here the widest name sets the extent, with the indent and 2 pixels added.
    EXPECT_EQ(CConnectionListBox::shape.textIndent + std::max(list.textWidth(gstr("Nord")), list.textWidth(gstr("Sud"))) + 2,
              list.horizontalExtent());
    EXPECT_EQ(uses + 1, nord->useCount()) << "the entry holds it";
    list.fill();
    // Entries that kept their hold over a refill would bring the count to uses + 2.
    EXPECT_EQ(uses + 1, nord->useCount()) << "a refill lets the old entries go";
}

TEST_F(iconLists, AMovedCounterRedrawsTheListWithoutRefillingIt)
{
    stations.add("Nord", remoteStationEntries::linked);
    struct box {
        const char* name;
        std::unique_ptr<giconListBox> list;
        // A reference to the global counter itself, so load() below sees the value after the
        // advance.
        const std::atomic<int32_t>& counter;
        void (*advance)();
    };
    // Both lists are filled while "Nord" is the only remote station, so a later refill would show
    // up as an added "Est".
    auto stationList = std::make_unique<CStationListBox>();
    stationList->refill();
    auto connectionList = std::make_unique<CConnectionListBox>();
    connectionList->fill();
    box boxes[] = {
        {"stations", std::move(stationList), gnetworkChangeCount, advanceNetworkChangeCount},
        {"connections", std::move(connectionList), glinkChangeCount, advanceLinkChangeCounts},
    };
    for (box& b : boxes) {
        SCOPED_TRACE(b.name);
        const std::vector<std::string> before = entries(*b.list);
        b.list->watchChangeCount(100);
        b.list->show();
        stations.add("Est", remoteStationEntries::linked);
        // The model moves the counter (here the test, as the link would).
        b.advance();
        const int32_t moved = b.counter.load();
        // No events have run since the counter moved, so the list cannot have looked at it yet.
        EXPECT_NE(moved, b.list->seenChangeCount());
        // Seen at the list's next look (every 100 ms); the bound only keeps a list that never
        // looks from hanging the test.
        EXPECT_TRUE(processEventsUntil([&] { return b.list->seenChangeCount() == moved; }, 30000));
        EXPECT_EQ(before, entries(*b.list)) << "redrawn, not refilled";
        // Taken out again so that the second round also starts with "Nord" alone and can add the
        // same name.
        remoteStationTable().remove(remoteStationTable().find(gstr("Est")));
    }
}

TEST_F(iconLists, TheArrowMarksTheComputerBeingTriedOrConnected)
{
    gremoteStation* station = stations.add("Nord", remoteStationEntries::down, {"premier", "second", "troisième"});
    CComputerListBox list;
    list.fill(*station);
    EXPECT_EQ((std::vector<std::string>{"premier", "second", "troisième"}), entries(list));
    // "troisième" is the widest of the three names, so it sets the extent.
    EXPECT_EQ(CComputerListBox::shape.textIndent + list.textWidth(gstr("troisième")) + 2, list.horizontalExtent());
    list.clearSelection();
    // With no selected and no current entry, the colours counted below come from the computers'
    // state alone.
    list.setCurrentRow(-1);

    const gcolour arrowGreen = rgbColour(0, 128, 0);
    const gcolour red = rgbColour(255, 0, 0);
    const gcolour grey = gqtLayer::systemColour(gsystemColour::grayText);
    const gcolour normal = gqtLayer::systemColour(gsystemColour::windowText);
    // Looks for green only in the strip left of the text, from the entry's left edge to the text
    // indent.
    auto arrowAt = [&](int index) {
        list.resize(300, 200);
        const QImage shown = renderWidget(list.viewport());
        const QRect r = list.visualItemRect(list.item(index));
        return countColour(shown, {r.left(), r.top(), r.left() + CComputerListBox::shape.textIndent, r.bottom() + 1},
                           arrowGreen) > 0;
    };
    struct row {
        const char* name;
        int32_t connected;
        gcolour second;
    } rows[] = {
        {"the second tried: the first failed, grey text", 0, grey},
        {"the second connected: normal text", 1, normal},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Index 1 is the computer in hand. The one before it is red and the one after it grey in
        // both rows; only its own text changes with the second argument, grey for 0 and normal for
        // 1.
        list.setState(1, r.connected);
        EXPECT_FALSE(arrowAt(0));
        EXPECT_TRUE(arrowAt(1));
        EXPECT_FALSE(arrowAt(2));
        EXPECT_GT(textPixels(list, 0, CComputerListBox::shape.textIndent, red), 0);
        EXPECT_GT(textPixels(list, 1, CComputerListBox::shape.textIndent, r.second), 0);
        EXPECT_GT(textPixels(list, 2, CComputerListBox::shape.textIndent, grey), 0);
    }

    // A station without computers lists nothing.
    gremoteStation* none = stations.add("Vide", remoteStationEntries::down, {});
    // The same list held three computers until now, so 0 entries also shows that a fill replaces
    // the old ones. Without names the extent shrinks to the indent plus 2.
    list.fill(*none);
    EXPECT_EQ(0, list.entryCount());
    EXPECT_EQ(CComputerListBox::shape.textIndent + 2, list.horizontalExtent());
}
