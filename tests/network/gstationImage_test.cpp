#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/fsocketError.h"
#include "base/gdigest.h"
#include "base/glockOrder.h"
#include "base/gregistryKey.h"
#include "base/gsocketStream.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gstationLock.h"
#include "network/gremoteStation.h"
#include "network/gstationImage.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterIndicator.h"
#include "registers/gregisterSupplement.h"
#include "registers/gregisterTable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gindBistateObject.h"
#include "screens/gindMultistateObject.h"
#include "screens/gindObject.h"
#include "screens/gindRegisterObject.h"
#include "screens/gindShapeBitmap.h"
#include "screens/gindShapeSpline.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "station/gstationReader.h"
#include "support/loopbackLink.h"
#include "support/stationTablesDoor.h"
#include "support/tempdir.h"
#include "support/testJournal.h"
#include "support/waitUntil.h"

namespace {

using bytes = std::vector<unsigned char>;

// Two registers sent and one LOCAL, a screen whose indicator shows a register, a screen that
// leads to another, and a LOCAL screen that stays home.
const char stationText[] = "BISTATE_REG Pompe\nTITLE \"Pompe de relevage\"\nLEVEL LATCHING ALARM\nEND\n"
                           "BISTATE_REG Vanne\nTITLE \"Vanne amont\"\nLEVEL ALARM\nEND\n"
                           "BISTATE_REG Interne\nLOCAL YES\nEND\n"
                           "SCREEN Vue\nTITLE \"Vue générale\"\nBOUNDS 0,0,200,100\n"
                           "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER Pompe\n"
                           "ON_STATE\nTEXT \"En marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\n"
                           "CONTROL SCREEN\nBOUNDS 0,80,40,95\nCAPTION Suite\nSCREEN Suite\nEND\nEND\n"
                           "SCREEN Suite\nBOUNDS 0,0,100,100\nEND\n"
                           "SCREEN Atelier\nBOUNDS 0,0,100,100\nLOCAL YES\nEND\n";

// Two connected streams on loopback: the server's end and the viewer's.
struct streamPair {
    streamPair() { server = connectOnLoopback(listener, viewer.socket, 0x7F000003, 0x7F000002); }
    fsocket listener;
    fsocketStream viewer;
    std::unique_ptr<fsocketStream> server;
};

// The parts one after the other.
bytes join(std::initializer_list<bytes> parts)
{
    bytes b;
    for (const bytes& p : parts)
        b.insert(b.end(), p.begin(), p.end());
    return b;
}

bytes imageOf(int withLibrary, int32_t version = gbyteStream::ownVersion)
{
    gmemoryStream out;
    out.version = version;
    transmitStationData(out, withLibrary);
    out.flush();
    return bytes(out.bytes(), out.bytes() + out.size());
}

// The records that a linked station's tables write again, as its cache file keeps them.
bytes writtenAgain(gremoteStation& station)
{
    gmemoryStream out;
    transmitStationRecords(out, stationTables(station).screens, stationTables(station).registers);
    out.flush();
    return bytes(out.bytes(), out.bytes() + out.size());
}

// A picture whose every pixel differs from the one before it: two coded bytes a pixel.
std::unique_ptr<gbitmapEntry> stripedPicture(const char* name, int32_t side)
{
    auto picture = std::make_unique<gbitmapEntry>(gstr(name));
    picture->bounds = grectangle(0, 0, side, side);
    std::vector<uint8_t> runs;
    for (int64_t i = 0; i < int64_t{side} * side; ++i)
        runs.insert(runs.end(), {static_cast<uint8_t>(1 + i % 2), 0});
    EXPECT_EQ(1, picture->setPixels(runs.data(), static_cast<uint32_t>(runs.size())));
    picture->dataOffset = gbitmapEntry::decoded;
    return picture;
}

class stationImageTest : public ::testing::Test {
protected:
    ~stationImageTest() override
    {
        remote.dropLinkedObjects();
        emptyStationTables();
        imageLibrary.empty();
    }
    void open(const std::string& text)
    {
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(env.dir().write("Nord.stn", text).c_str())))
            << "line " << lastStationReadFault().line;
    }
    // Reads the bytes as an image; the error it threw, or 0.
    int read(const bytes& image, int withLibrary, int32_t version = gbyteStream::ownVersion)
    {
        gmemoryStream in;
        in.version = version;
        in.setBytes(image.data(), image.size());
        try {
            remote.receiveStationData(in, withLibrary, in.readByte());
        } catch (fsocketError e) {
            return static_cast<int>(e);
        }
        EXPECT_EQ(image.size(), in.readPosition()) << "the image ends at its end byte";
        return 0;
    }

    isolatedEnvironment env;
    gremoteStation remote;
};

}

TEST_F(stationImageTest, AnEmptyStationIsItsTwoBytesAfterTheLibrary)
{
    EXPECT_EQ((bytes{0, 2}), imageOf(0));
    EXPECT_EQ(0, countStationItems(false));
    imageLibrary.getBitmap(gstr("rien")); // no library file: the built-in picture alone
    EXPECT_EQ((bytes{38, 40, 0, 2}), imageOf(1)) << "the built-in picture is not sent";
    EXPECT_EQ(1, countStationItems(true));
}

TEST_F(stationImageTest, TheImageCrossesTheLinkAndFillsTheRemoteTables)
{
    open(stationText);
    ASSERT_NE(nullptr, screenTable.findElement(gstr("Atelier")));
    const int32_t count = countStationItems(false);
    EXPECT_EQ(2 + 2, count) << "two screens with one indicator and one control, two registers";
    EXPECT_EQ(count + 1, countStationItems(true));
    for (int withLibrary : {0, 1}) {
        SCOPED_TRACE(withLibrary);
        remote.dropLinkedObjects();
        streamPair pair;
        ASSERT_TRUE(pair.server);
        transmitStationData(*pair.server, withLibrary);
        pair.server->writeByte(24);
        pair.server->flush();
        remote.link().expectImage(count);
        remote.receiveStationData(pair.viewer, withLibrary, pair.viewer.readByte());
        EXPECT_EQ(24, pair.viewer.readByte()) << "what follows the image stays for the next reader";

        EXPECT_EQ(count, remote.link().imageReceived());
        EXPECT_EQ(0, stationTables(remote).forwardReferences);
        EXPECT_EQ(2, stationTables(remote).screens.countEntries()) << "the LOCAL screen stays home";
        EXPECT_EQ(nullptr, remote.findScreen(gstr("Atelier")));
        EXPECT_EQ(2, stationTables(remote).registers.countEntries());
        EXPECT_EQ(nullptr, remote.findRegister(gstr("Interne")));
        gregister* pompe = remote.findRegister(gstr("Pompe"));
        ASSERT_NE(nullptr, pompe);
        EXPECT_EQ(&remote, pompe->station);
        EXPECT_STREQ("Pompe de relevage", pompe->title.c_str());
        gscreen* vue = remote.findScreen(gstr("Vue"));
        ASSERT_NE(nullptr, vue);
        EXPECT_EQ(&remote, vue->station);
        EXPECT_EQ(screenTable.findElement(gstr("Vue"))->title, vue->title);
        ASSERT_EQ(1u, vue->indicators.size());
        ASSERT_EQ(1u, vue->controls.size());
        EXPECT_NE(nullptr, remote.images().defaultPicture()) << "a library, sent or this computer's";
    }
    EXPECT_EQ(imageOf(1), imageOf(1)) << "writing changes nothing";
}

TEST_F(stationImageTest, OlderPeersGetTheOldRegisterRecords)
{
    open("BISTATE_REG Pompe\nEND\n");
    const bytes image = imageOf(0, 508);
    ASSERT_GT(image.size(), 3u);
    EXPECT_EQ(gregister::oldRecordKind, image[1]);
    EXPECT_EQ(0, read(image, 0, 508));
    EXPECT_NE(nullptr, remote.findRegister(gstr("Pompe")));
}

TEST_F(stationImageTest, MalformedImagesAreRefused)
{
    open(stationText);
    const bytes good = imageOf(0);
    // The screens come first (each record starts with 0 then its name), then the registers.
    auto recordOf = [](auto& table, const char* name) {
        gmemoryStream out;
        table.findElement(gstr(name))->transmitState(out);
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    };
    auto registerOf = [](const char* name) {
        gmemoryStream out;
        gregisterTable.findElement(gstr(name))->write(out);
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    };
    const bytes vanne = registerOf("Vanne");
    const bytes pompe = registerOf("Pompe");
    const bytes suite = recordOf(screenTable, "Suite");
    const bytes vue = recordOf(screenTable, "Vue");

    bytes cut = good;
    cut.pop_back();
    const struct {
        const char* name;
        bytes image;
        int withLibrary;
        fsocketError error;
    } rows[] = {
        {"a library asked for but a station start", good, 1, fsocketError::badData},
        {"a first byte that is no start", join({{1}, bytes(good.begin() + 1, good.end())}), 0, fsocketError::badData},
        {"a record kind beyond 3", join({{0, 4}}), 0, fsocketError::badData},
        {"a register without a name", join({{0, 3, 0xFF, 0xFF, 0xFF, 0xFF}}), 0, fsocketError::badData},
        {"a screen with an empty name", join({{0, 0, 0x55, 0x55, 0, 0}}), 0, fsocketError::badData},
        {"a register twice", join({{0}, vanne, vanne, {2}}), 0, fsocketError::badData},
        {"a screen twice", join({{0}, suite, suite, {2}}), 0, fsocketError::badData},
        {"a register named but never sent", join({{0}, vue, suite, {2}}), 0, fsocketError::badData},
        {"a screen led to but never sent", join({{0}, vue, pompe, {2}}), 0, fsocketError::badData},
        {"no end byte", cut, 0, fsocketError::endOfFile},
        {"a library without its end", {38, 39}, 1, fsocketError::endOfFile},
        // 4096 by 4096 pixels announced with 32 MB of data, and eight bytes sent.
        {"a picture longer than what came",
         join({{38, 39, 0x55, 0x55, 0, 0}, bytes(8, 0), {0, 0, 16, 0, 0, 0, 16, 0, 2, 0, 0, 0}, bytes(8, 0)}), 1,
         fsocketError::endOfFile},
    };
    for (const auto& row : rows) {
        remote.dropLinkedObjects();
        EXPECT_EQ(static_cast<int>(row.error), read(row.image, row.withLibrary)) << row.name;
    }
    remote.dropLinkedObjects();
    EXPECT_EQ(0, read(join({{0}, vanne, suite, {2}}), 0)) << "records in any order";
    EXPECT_FALSE(remote.images().isFileOpen());
}

// A name costs a few bytes and makes a whole object: the names an image refers to count against
// its bound as they are met, so that a screen naming registers without end is refused while it
// is read, not once it is over.
TEST_F(stationImageTest, NamesReferredToCountAgainstTheBoundAsTheyAreMet)
{
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += "BISTATE_REG R" + std::to_string(i) + "\nEND\n";
    text += "SCREEN Vue\nBOUNDS 0,0,200,100\n";
    for (int i = 0; i < 20; ++i)
        text += "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER R" + std::to_string(i) +
                "\nON_STATE\nTEXT \"En marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\n";
    text += "END\n";
    open(text);
    // The screen alone, cut after its record: the refusal must not wait for more.
    gmemoryStream out;
    jhashTypedTable<gregister> noRegisters(1);
    transmitStationRecords(out, screenTable, noRegisters);
    out.flush();
    bytes image(out.bytes(), out.bytes() + out.size() - 1);
    testJournal journal;
    const gstationImageLimits saved = stationImageLimits();
    stationImageLimits().items = 10;
    EXPECT_EQ(static_cast<int>(fsocketError::badData), read(image, 0)) << "refused, not read to its cut";
    stationImageLimits() = saved;
    EXPECT_LE(stationTables(remote).registers.countEntries(), 11);
    size_t refusals = 0;
    for (const std::string& line : journal.lines())
        refusals += line.find("dépasse 10 éléments\u00a0; elle est refusée.") != std::string::npos;
    EXPECT_EQ(1u, refusals);
}

TEST_F(stationImageTest, ScreensOfTheRemoteStationDrawItsOwnPictures)
{
    // A picture of one row of two pixels, and a screen that shows it as a BITMAP, as the picture
    // of a register's states and as one of a digital register's values.
    open("IMAGE Pompe\nBOUNDS 0,0,2,1\nSIZE 2\nBITMAP BwE=\nEND\n"
         "BISTATE_REG Defaut\nLEVEL ALARM\nEND\nDIGITAL_REG Mode\nEND\n"
         "SCREEN Vue\nBOUNDS 0,0,99,99\nBITMAP\nIMAGE Pompe\nPOSITION 10,10\nEND\n"
         "BISTATE_IND BITMAP\nPOSITION 20,20\nREGISTER Defaut\nOFF_STATE\nIMAGE Pompe\nEND\n"
         "ERROR_STATE\nIMAGE Pompe\nEND\nEND\n"
         "MULTISTATE_IND BITMAP\nPOSITION 30,30\nREGISTER Mode\nSTATE 1\nIMAGE Pompe\nEND\nEND\nEND\n");
    ASSERT_NE(nullptr, imageLibrary.find(gstr("Pompe")));
    const bytes image = imageOf(1);
    ASSERT_EQ(0, read(image, 1));
    gbitmapEntry* received = remote.images().find(gstr("Pompe"));
    ASSERT_NE(nullptr, received);
    EXPECT_TRUE(received->isDecoded());
    gscreen* vue = remote.findScreen(gstr("Vue"));
    ASSERT_NE(nullptr, vue);
    ASSERT_EQ(3u, vue->indicators.size());
    auto* shown = dynamic_cast<gindShapeBitmap*>(vue->indicators.at(0).get());
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(received, shown->picture);
    // This computer's own library holds a picture of the same name: the states take the
    // station's, never this one's nor the default.
    auto* states = dynamic_cast<gindBistateObject*>(vue->indicators.at(1).get());
    ASSERT_NE(nullptr, states);
    for (size_t state : {gindBistateObject::offDrawing, gindBistateObject::errorDrawing}) {
        ASSERT_NE(nullptr, states->drawings[state]);
        EXPECT_EQ(received, states->drawings[state]->getBitmap()) << state;
    }
    auto* values = dynamic_cast<gindMultistateObject*>(vue->indicators.at(2).get());
    ASSERT_NE(nullptr, values);
    ASSERT_EQ(1u, values->states.count(1));
    EXPECT_EQ(received, values->states.at(1)->getBitmap());
    values->reloadImages();
    EXPECT_EQ(received, values->states.at(1)->getBitmap()) << "looked up again in the same library";
}

// A curve drawn on its own (not as a register's shape): the file that holds it opens, and the
// image that carries it loads at the viewer with the curve whole.
TEST_F(stationImageTest, ASplineCrossesWithItsScreen)
{
    open("BISTATE_REG Pompe\nEND\n"
         "SCREEN Vue\nBOUNDS 0,0,99,99\nSPLINE\nPOINTS 0,0,10,0,20,10,20,0\nLINE_STYLE SOLID, 2, 00-00-FF\nEND\n"
         "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER Pompe\n"
         "ON_STATE\nTEXT \"En marche\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n");
    const bytes image = imageOf(0);
    remote.link().expectImage(countStationItems(false));
    ASSERT_EQ(0, read(image, 0));
    EXPECT_EQ(remote.link().imageTotal(), remote.link().imageReceived());
    gscreen* vue = remote.findScreen(gstr("Vue"));
    ASSERT_NE(nullptr, vue);
    ASSERT_EQ(2u, vue->indicators.size()) << "the indicator after the curve came too";
    auto* curve = dynamic_cast<gindShapeSpline*>(vue->indicators[0].get());
    ASSERT_NE(nullptr, curve);
    EXPECT_EQ(10, curve->start.x2);
    EXPECT_EQ(20, curve->end.x1);
    EXPECT_EQ(screenTable.findElement(gstr("Vue"))->indicators[0]->bounds, curve->bounds);
}

// A viewer that takes the library slowly, or not at all, holds its own session and nothing else:
// the library is copied under stationLock, which is free while the write waits for the peer. It
// used to be held for the whole write, and every other viewer's opening (whose digest takes it)
// and the calibration dialog waited for the slowest reader. A picture entered meanwhile goes to
// the next viewer; the slow one gets the library as it was when its write began.
TEST_F(stationImageTest, APeerThatDoesNotReadTheLibraryHoldsNoLock)
{
    open(stationText);
    {
        gmutexLock hold(stationLock);
        ASSERT_TRUE(imageLibrary.enter(stripedPicture("Plan", 1500)));
    }
    const bytes asItWas = imageOf(1);
    ASSERT_GT(asItWas.size(), size_t{4} << 20) << "more than the sockets and the outbox hold";
    streamPair pair;
    ASSERT_TRUE(pair.server);
    gsocketOutbox::bounds limits;
    limits.sendDeadlineMs = 600000; // the test ends the write, not the deadline
    ASSERT_TRUE(pair.server->startOutbox(limits, nullptr));
    std::atomic<bool> writing{true};
    std::thread session([&] {
        pair.server->outbox()->makePatient(std::this_thread::get_id());
        try {
            transmitStationData(*pair.server, true);
            pair.server->flush();
        } catch (fsocketError) {
        }
        writing = false;
    });
    // The library's write has begun, and cannot end while the peer reads nothing.
    ASSERT_TRUE(waitUntil([&] { return pair.server->outbox()->postedBytes() > 0; }));
    const bool lockFree = stationLock.try_lock();
    EXPECT_TRUE(writing.load());
    if (!lockFree) {
        pair.server->closeOutbox();
        session.join();
        FAIL() << "stationLock is held while the peer is written to";
    }
    EXPECT_TRUE(imageLibrary.enter(stripedPicture("Vanne", 4)));
    stationLock.unlock();

    ASSERT_EQ(0, read(imageOf(1), 1)) << "another viewer's opening";
    EXPECT_NE(nullptr, remote.images().find(gstr("Vanne")));
    bytes received(asItWas.size());
    pair.viewer.readRaw(received.data(), static_cast<int32_t>(received.size()));
    session.join();
    EXPECT_EQ(asItWas, received);
}

TEST_F(stationImageTest, ALargeImageCrossesWhileItIsWritten)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "BISTATE_REG \"Pompe " + std::to_string(i) + "\"\nTITLE \"Pompe de relevage " + std::to_string(i) + "\"\nEND\n";
    open(text);
    const bytes image = imageOf(0);
    ASSERT_GT(image.size(), 100000u) << "more than one read-ahead window";
    streamPair pair;
    ASSERT_TRUE(pair.server);
    std::thread server([&] {
        transmitStationData(*pair.server, false);
        pair.server->writeByte(26);
        pair.server->flush();
    });
    remote.receiveStationData(pair.viewer, false, pair.viewer.readByte());
    EXPECT_EQ(26, pair.viewer.readByte());
    server.join();
    EXPECT_EQ(3000, stationTables(remote).registers.countEntries());
}

// A station read from an image writes the same image again, whatever the kinds of its
// registers and the length of their names, with indicators naming registers before their
// records come and records in the sender's order; after the linked objects are dropped, a
// second reading gives the same, and texts taken out of the first outlive it.
TEST_F(stationImageTest, AStationReadFromAnImageWritesTheSameImageAgain)
{
    const std::string longName = "Pompe de relevage du poste amont numero 4";
    open("SCREEN Vue\nBOUNDS 0,0,200,100\n"
         "BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER \"" +
         longName +
         "\"\n"
         "ON_STATE\nTEXT \"% en marche\"\nSTYLE COURIER, BOLD, 12, CENTER, 10-20-30\nEND\n"
         "OFF_STATE\nTEXT \"Arret 100%%\"\nSTYLE COURIER, ITALIC, 14, RIGHT, 00-00-00\nEND\nEND\n"
         "BISTATE_IND TEXT\nBOUNDS 10,30,60,40\nREGISTER P\n"
         "ON_STATE\nTEXT \"P\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n"
         "BISTATE_REG \"" +
         longName +
         "\"\nTITLE \"Pompe du poste amont, la quatrieme de la rangee\"\n"
         "LEVEL LATCHING ALARM\nEND\n"
         "BISTATE_REG P\nLEVEL STATUS\nEND\n"
         "DIGITAL_REG Compteur\nTITLE \"Compteur\"\nLEVEL NONE\nEND\n"
         "ANALOG_REG Niveau\nTITLE \"\"\nLEVEL NONE\nCALIBRATION\nPOINT 0, 0\nPOINT 10, 100\nEND\nEND\n"
         "STRING_REG Texte\nLEVEL NONE\nEND\n");
    const bytes image = imageOf(0);
    gstr keptTitle;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        remote.dropLinkedObjects();
        ASSERT_EQ(0, read(image, 0));
        EXPECT_EQ(0, stationTables(remote).forwardReferences);
        EXPECT_EQ(5, stationTables(remote).registers.countEntries());
        EXPECT_EQ(image, writtenAgain(remote));
        gregister* pompe = remote.findRegister(gstr(longName.c_str()));
        ASSERT_NE(nullptr, pompe);
        EXPECT_STREQ("Pompe du poste amont, la quatrieme de la rangee", pompe->title.c_str());
        if (round == 0)
            keptTitle = pompe->title;
    }
    remote.dropLinkedObjects();
    EXPECT_STREQ("Pompe du poste amont, la quatrieme de la rangee", keptTitle.c_str());
}

// While the image is read, a state indicator is bound to its register once every record came,
// each register looked up once for its record and once for each indicator that names it. The
// indicators must end on the registers they name, each register's list in the order of the
// screens, whether the registers come after the screens (the order the image is written in) or
// before them; an image cut before the end leaves no register listing an indicator, and one
// that names a register it never sends is refused.
TEST_F(stationImageTest, StateIndicatorsFindTheRegistersTheyNameOnceEveryRecordCame)
{
    std::string text = "BISTATE_REG A\nEND\nBISTATE_REG B\nEND\nBISTATE_REG C\nEND\n";
    auto indicator = [](const char* reg) {
        return std::string("BISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER ") + reg +
               "\nON_STATE\nTEXT \"X\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\n";
    };
    text += "SCREEN Un\nBOUNDS 0,0,200,100\n" + indicator("A") + indicator("B") + indicator("A") + "END\n";
    text += "SCREEN Deux\nBOUNDS 0,0,200,100\n" + indicator("B") + indicator("A") + "END\n";
    open(text);
    auto recordsOf = [](auto& table, std::initializer_list<const char*> names) {
        gmemoryStream out;
        for (const char* name : names) {
            auto* object = table.findElement(gstr(name));
            if constexpr (std::is_same_v<decltype(object), gregister*>)
                object->write(out);
            else
                object->transmitState(out);
        }
        out.flush();
        return bytes(out.bytes(), out.bytes() + out.size());
    };
    const bytes screens = recordsOf(screenTable, {"Un", "Deux"});
    const bytes registers = recordsOf(gregisterTable, {"C", "B", "A"});
    const struct {
        const char* name;
        bytes image;
    } orders[] = {
        {"registers after the screens", join({{0}, screens, registers, {2}})},
        {"registers before the screens", join({{0}, registers, screens, {2}})},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        remote.dropLinkedObjects();
        ASSERT_EQ(0, read(order.image, 0));
        gscreen* un = remote.findScreen(gstr("Un"));
        gscreen* deux = remote.findScreen(gstr("Deux"));
        ASSERT_TRUE(un && deux);
        ASSERT_EQ(3u, un->indicators.size());
        ASSERT_EQ(2u, deux->indicators.size());
        auto shown = [](gscreen* screen, size_t i) {
            return static_cast<gregisterIndicator*>(static_cast<gindBistateObject*>(screen->indicators[i].get()));
        };
        gregister* a = remote.findRegister(gstr("A"));
        gregister* b = remote.findRegister(gstr("B"));
        gregister* c = remote.findRegister(gstr("C"));
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ((std::vector<gregisterIndicator*>{shown(un, 0), shown(un, 2), shown(deux, 1)}), a->indicators);
        EXPECT_EQ((std::vector<gregisterIndicator*>{shown(un, 1), shown(deux, 0)}), b->indicators);
        EXPECT_TRUE(c->indicators.empty());
        EXPECT_EQ(a, static_cast<gindBistateObject*>(un->indicators[0].get())->reg);
        EXPECT_EQ(b, static_cast<gindBistateObject*>(deux->indicators[0].get())->reg);
    }

    remote.dropLinkedObjects();
    bytes cut = join({{0}, screens, registers});
    cut.resize(cut.size() - 3);
    EXPECT_EQ(static_cast<int>(fsocketError::endOfFile), read(cut, 0));
    jhashIterator it(stationTables(remote).registers);
    gregister* reg = nullptr;
    while (it.get(reg))
        EXPECT_TRUE(reg->indicators.empty()) << reg->name.c_str() << " lists an indicator of a refused image";
    remote.dropLinkedObjects();
    EXPECT_EQ(static_cast<int>(fsocketError::badData), read(join({{0}, screens, recordsOf(gregisterTable, {"C", "B"}), {2}}), 0))
        << "A is named and never sent";
}

// Register records make their registers apart and enter them in runs: the table keeps the
// records' order across runs, a register named by a screen before its record (a multistate
// indicator binds at once) is defined in the entry that the naming made, wherever it falls in a
// run, and a register sent again many records later is refused, the registers still outside
// the table going with the refusal.
TEST_F(stationImageTest, RegistersEnteredInRunsKeepTheirOrderAndTheirNames)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::string(i == 25 ? "DIGITAL_REG R" : "BISTATE_REG R") + std::to_string(i) + "\nEND\n";
    text += "SCREEN Vue\nBOUNDS 0,0,200,100\n"
            "MULTISTATE_IND TEXT\nBOUNDS 10,10,60,20\nREGISTER R25\n"
            "STATE 1\nTEXT \"Y\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\n"
            "BISTATE_IND TEXT\nBOUNDS 10,30,60,40\nREGISTER R30\n"
            "ON_STATE\nTEXT \"X\"\nSTYLE COURIER, NORMAL, 10, LEFT, 00-00-00\nEND\nEND\nEND\n";
    open(text);
    const bytes image = imageOf(0);
    gmemoryStream registersOnly;
    jhashTypedTable<gscreen> noScreens(1);
    transmitStationRecords(registersOnly, noScreens, gregisterTable);
    registersOnly.flush();
    const bytes records(registersOnly.bytes() + 1, registersOnly.bytes() + registersOnly.size() - 1);
    gmemoryStream screenOnly;
    screenTable.findElement(gstr("Vue"))->transmitState(screenOnly);
    screenOnly.flush();
    const bytes screen(screenOnly.bytes(), screenOnly.bytes() + screenOnly.size());
    for (const bytes& order : {image, join({{0}, records, screen, {2}})}) {
        remote.dropLinkedObjects();
        ASSERT_EQ(0, read(order, 0));
        EXPECT_EQ(0, stationTables(remote).forwardReferences);
        EXPECT_EQ(40, stationTables(remote).registers.countEntries());
        EXPECT_EQ(image, writtenAgain(remote)) << "the records in their order";
        gscreen* vue = remote.findScreen(gstr("Vue"));
        ASSERT_NE(nullptr, vue);
        ASSERT_EQ(2u, vue->indicators.size());
        gregister* named = remote.findRegister(gstr("R25"));
        ASSERT_NE(nullptr, named);
        EXPECT_EQ(named, dynamic_cast<gindRegisterObject&>(*vue->indicators[0]).bound());
        EXPECT_EQ((std::vector<gregisterIndicator*>{dynamic_cast<gregisterIndicator*>(vue->indicators[0].get())}),
                  named->indicators);
        EXPECT_EQ(remote.findRegister(gstr("R30")), dynamic_cast<gindRegisterObject&>(*vue->indicators[1]).bound());
    }

    gmemoryStream again;
    gregisterTable.findElement(gstr("R3"))->write(again);
    again.flush();
    remote.dropLinkedObjects();
    EXPECT_EQ(static_cast<int>(fsocketError::badData),
              read(join({{0}, records, bytes(again.bytes(), again.bytes() + again.size()), screen, {2}}), 0))
        << "R3 twice, 37 records apart";
}

// A station dropped keeps what its objects took for its next load, which takes it and gives
// back the rest; one not loaded again gives it back once its life passed on the one clock.
TEST_F(stationImageTest, ADroppedStationKeepsItsMemoryForTheNextLoadUntilItsLifePassed)
{
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "BISTATE_REG R" + std::to_string(i) + "\nEND\n";
    open(text);
    const bytes image = imageOf(0);
    const uint32_t life = gstationImageReader::keptMemoryLifeMs;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(0, read(image, 0));
        EXPECT_EQ(0u, remote.image().keptRegisterRoom()) << "taken by the load";
        remote.dropLinkedObjects();
        EXPECT_EQ(30u, remote.image().keptRegisterRoom());
        const uint32_t dropped = clock.tickCount();
        remote.image().releaseKeptMemory(dropped + life - 1);
        EXPECT_EQ(30u, remote.image().keptRegisterRoom());
    }
    remote.image().releaseKeptMemory(clock.tickCount() + life);
    EXPECT_EQ(0u, remote.image().keptRegisterRoom());
    remote.dropLinkedObjects();
    EXPECT_EQ(0u, remote.image().keptRegisterRoom()) << "nothing to keep";
    gclock::install(previous);
}

namespace {

void writeWire(gbyteStream& out, const std::string& text) { gstr(text.c_str()).writeTo(out); }

// A register's record: kind 3, its name and no title, level STATUS, no latch, masks allowed, no
// retrigger, then the kind's part.
void writeRegisterRecord(gbyteStream& out, const std::string& name, gregisterKind kind)
{
    out.writeByte(gregister::recordKind);
    writeWire(out, name);
    writeWire(out, "");
    for (uint8_t b : {2, 0, 1, 1, 0})
        out.writeByte(b);
    out.writeByte(static_cast<uint8_t>(kind));
}

// A picture that codes one colour in runs of 256 pixels: a few bytes a row, megabytes decoded.
gbitmapEntry largePicture(int32_t side)
{
    gbitmapEntry picture(gstr("Grande"));
    picture.bounds = grectangle(0, 0, side, side);
    std::vector<uint8_t> data;
    for (int32_t row = 0; row < side; ++row)
        for (int32_t run = 0; run < side / 256; ++run)
            data.insert(data.end(), {3, 255});
    EXPECT_EQ(1, picture.setPixels(data.data(), static_cast<uint32_t>(data.size())));
    return picture;
}

}

// A record of a few bytes may make an object of a kilobyte, or a thousand times its bytes: what
// the objects of an image hold is bounded as each is made, so that an image small on the wire
// is refused before it takes the viewer's memory. It used to be read whole (a peer's 990,000
// registers in 26 MB took more than a gigabyte).
TEST_F(stationImageTest, WhatTheImagesObjectsHoldIsBoundedAsTheyAreMade)
{
    const int64_t megabyte = int64_t{1} << 20;
    std::string screenText = "SCREEN Vue\nBOUNDS 0,0,200,100\n";
    for (int i = 0; i < 4000; ++i)
        screenText += "RECTANGLE\nBOUNDS 10,10,60,20\nLINE_STYLE SOLID, 1, 00-00-00\nFILL_STYLE EMPTY\nEND\n";
    screenText += "END\n";
    const struct {
        const char* name;
        std::function<void(gbyteStream&)> write; // the image after its library
        int64_t bound;
        std::function<int64_t(gremoteStation&)> made; // what the station holds once refused
        int64_t mostMade;
    } rows[] = {
        {"registers of a few bytes each",
         [](gbyteStream& out) {
             out.writeByte(stationImage::startByte);
             for (int i = 0; i < 20000; ++i)
                 writeRegisterRecord(out, "R" + std::to_string(i), gregisterKind::bistate);
             out.writeByte(stationImage::endByte);
         },
         4 * megabyte, [](gremoteStation& s) { return int64_t{stationTables(s).registers.countEntries()}; },
         4 * megabyte / static_cast<int64_t>(sizeof(gregister))},
        {"analog registers of many elements",
         [](gbyteStream& out) {
             out.writeByte(stationImage::startByte);
             for (int i = 0; i < 40; ++i) {
                 writeRegisterRecord(out, "A" + std::to_string(i), gregisterKind::analog);
                 out.writeInt32(gregisterAnalogSupplement::maxElements);
             }
             out.writeByte(stationImage::endByte);
         },
         8 * megabyte, [](gremoteStation& s) { return int64_t{stationTables(s).registers.countEntries()}; },
         8 * megabyte / (gregisterAnalogSupplement::maxElements * 16)},
        {"one screen of many items",
         [&](gbyteStream& out) {
             open(screenText);
             transmitStationRecords(out, screenTable, gregisterTable);
         },
         int64_t{256} << 10,
         [](gremoteStation& s) {
             gscreen* vue = s.findScreen(gstr("Vue"));
             return vue ? static_cast<int64_t>(vue->indicators.size()) : 0;
         },
         3999},
    };
    testJournal journal;
    const gstationImageLimits saved = stationImageLimits();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gmemoryStream out;
        row.write(out);
        out.flush();
        const bytes image(out.bytes(), out.bytes() + out.size());
        stationImageLimits().memory = row.bound;
        const size_t linesBefore = journal.lines().size();
        EXPECT_EQ(static_cast<int>(fsocketError::badData), read(image, 0));
        EXPECT_LE(row.made(remote), row.mostMade) << "refused as its objects came";
        const std::vector<std::string> lines = journal.lines();
        ASSERT_EQ(linesBefore + 1, lines.size());
        EXPECT_NE(std::string::npos, lines.back().find("dépasse " + cp1252ToUtf8(formatByteAmount(row.bound)) +
                                                       " de mémoire\u00a0; elle est refusée."))
            << lines.back();
        remote.dropLinkedObjects();
        stationImageLimits() = saved;
        EXPECT_EQ(0, read(image, 0)) << "within the default bound";
        remote.dropLinkedObjects();
        emptyStationTables();
    }
    // A picture's pixels, decoded as it comes with the library.
    {
        gmemoryStream out;
        out.writeByte(stationImage::libraryByte);
        for (int i = 0; i < 8; ++i) {
            gbitmapEntry picture = largePicture(1024);
            picture.name = gstr(("Grande " + std::to_string(i)).c_str());
            picture.transmitState(out);
        }
        out.writeByte(40);
        out.writeByte(stationImage::startByte);
        out.writeByte(stationImage::endByte);
        out.flush();
        const bytes image(out.bytes(), out.bytes() + out.size());
        stationImageLimits().memory = 8 * megabyte;
        EXPECT_EQ(static_cast<int>(fsocketError::badData), read(image, 1));
        EXPECT_NE(std::string::npos, journal.lines().back().find("dépasse 8\u00a0Mo de mémoire"));
        stationImageLimits() = saved;
        remote.dropLinkedObjects();
        EXPECT_EQ(0, read(image, 1)) << "within the default bound";
    }
    stationImageLimits() = saved;
}

// Every viewer's opening asks for the image's digest, and writing a large image costs as much as
// sending it: the digest is kept while the station stays, and made again as soon as the station
// or its pictures change, or once its life passed for what changed in place.
TEST_F(stationImageTest, TheImagesDigestIsKeptWhileTheStationStays)
{
    gmanualClock clock;
    gclock* previous = gclock::install(&clock);
    auto digest = [] {
        bytes d(gfile::stampSize);
        digestStationImage(gbyteStream::ownVersion, d.data());
        return d;
    };
    auto sha1OfImage = [] {
        const bytes image = [] {
            gmemoryStream out;
            transmitStationData(out, true);
            out.flush();
            return bytes(out.bytes(), out.bytes() + out.size());
        }();
        bytes d(gsha1Digest::size);
        gsha1Digest().digest(d.data(), image.data(), static_cast<uint32_t>(image.size()));
        return d;
    };
    open(stationText);
    const bytes first = digest();
    EXPECT_EQ(sha1OfImage(), first) << "the digest of what a viewer receives";

    gregister* pump = gregisterTable.findElement(gstr("Pompe"));
    ASSERT_NE(nullptr, pump);
    {
        gmutexLock hold(pump->dataMutex);
        pump->title = gstr("Pompe de secours");
    }
    EXPECT_EQ(first, digest()) << "kept while its life lasts";
    clock.advance(stationImage::digestLifeMs);
    const bytes renamed = digest();
    EXPECT_NE(first, renamed);
    EXPECT_EQ(sha1OfImage(), renamed);

    emptyStationTables();
    open("BISTATE_REG Pompe\nEND\n");
    EXPECT_EQ(sha1OfImage(), digest()) << "another station at once";
    gclock::install(previous);
}

#if defined(MORVIK_LOCK_RANKS)
// A session's thread asks for the digest holding none of the link's locks: the digest's lock
// comes before all of them, so that writing the image may take any of them.
TEST(stationImageDeathTest, TheDigestsLockIsTheFirstOfTheOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            static gmutex connection{glockRank::connection};
            connection.lock();
            uint8_t digest[gfile::stampSize];
            digestStationImage(gbyteStream::ownVersion, digest);
        },
        "taking stationImageDigest \\(5\\) while holding connection \\(70\\)");
}
#endif

// The default bound on memory refused stations that a console holds easily (300,000 bistate
// registers): it has room for as many registers as the reader takes items, at what a bistate
// register with its title is counted.
TEST_F(stationImageTest, TheDefaultMemoryBoundHoldsAsManyRegistersAsTheReaderTakesItems)
{
    const int registers = 2000;
    std::string text;
    for (int i = 0; i < registers; ++i)
        text += "BISTATE_REG Registre" + std::to_string(i) + "\nTITLE \"Registre numéro " + std::to_string(i) + "\"\nEND\n";
    open(text);
    const bytes image = imageOf(1);
    // The least bound that takes the image, to a kilobyte.
    const gstationImageLimits saved = stationImageLimits();
    int64_t refused = 0, taken = saved.memory;
    while (taken - refused > 1024) {
        const int64_t bound = (refused + taken) / 2;
        stationImageLimits().memory = bound;
        (read(image, 1) == 0 ? taken : refused) = bound;
        remote.dropLinkedObjects();
    }
    stationImageLimits() = saved;
    const gstationImageLimits defaults;
    EXPECT_GE(defaults.memory, defaults.items * taken / registers) << taken / registers << " bytes a register";
}

TEST_F(stationImageTest, TheMemoryBoundIsReadWithItsRange)
{
    testJournal journal;
    const int64_t megabyte = int64_t{1} << 20;
    const int64_t byDefault = gstationImageLimits{}.memory;
    const struct {
        const char* name;
        std::function<void(gregistryKey&)> store;
        int64_t bound;
        bool refused;
    } rows[] = {
        {"missing", [](gregistryKey&) {}, byDefault, false},
        {"the least", [](gregistryKey& k) { k.writeInt(gstr("RemoteStationMemory"), 16); }, 16 * megabyte, false},
        {"the most", [](gregistryKey& k) { k.writeInt(gstr("RemoteStationMemory"), 65536); }, 65536 * megabyte, false},
        {"too little", [](gregistryKey& k) { k.writeInt(gstr("RemoteStationMemory"), 15); }, byDefault, true},
        {"too much", [](gregistryKey& k) { k.writeInt(gstr("RemoteStationMemory"), 65537); }, byDefault, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gregistryKey settings(gstr("Settings"));
        settings.deleteValue(gstr("RemoteStationMemory"));
        row.store(settings);
        const size_t before = journal.lines().size();
        loadStationImageSettings();
        EXPECT_EQ(row.bound, stationImageLimits().memory);
        ASSERT_EQ(before + (row.refused ? 1 : 0), journal.lines().size());
        if (row.refused) {
            EXPECT_NE(std::string::npos, journal.lines().back().find("RemoteStationMemory"));
        }
    }
    stationImageLimits() = gstationImageLimits{};
}
