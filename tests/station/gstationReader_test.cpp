/*
 * Feeds small station texts to the station file reader and checks what it answers and what it
 * builds. Most tests write a text into a temporary folder, read it into the program's global
 * tables, compare the result with the line, word and bound of the last recorded fault, and then
 * destroy the model. The tables, the last fault, the loaded settings and the published progress
 * object outlive a test, so tests put back what they change. A block kind of the tests' own,
 * entered beside the real ones, lets a text provoke answers and exceptions on purpose.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/gexception.h"
#include "base/gfile.h"
#include "base/gregistryKey.h"
#include "base/grequest.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gkeywordTokens.h"
#include "definition/gstationLock.h"
#include "platform/textcodec.h"
#include "registers/gregister.h"
#include "registers/gregisterAnalogSupplement.h"
#include "registers/gregisterDigitalSupplement.h"
#include "registers/gregisterStringSupplement.h"
#include "registers/gregisterTable.h"
#include "registers/gstationParameterTable.h"
#include "screens/gbitmapHashtable.h"
#include "screens/gindAnalogValue.h"
#include "screens/gindDigitalValue.h"
#include "screens/gindMultistateObject.h"
#include "screens/gindStringValue.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"
#include "station/gstationReader.h"
#include "station/gstationSequence.h"
#include "support/testRequests.h"
#include "support/recordingJournal.h"
#include "support/tempdir.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A block kind of the tests, entered as the block word PROBE while a test runs. It takes:
// FACTOR (a finite number, required), SECTION (opens a nested PROBE that takes the same lines),
// REGISTER name (refers to an analog register), PARAMETER name (refers to a station parameter),
// DELAY (queues a request noted in notes), CODE (answers a setter code that no object may
// answer) and THRESHOLD (throws).
class probeObject : public gdefinitionObject {
public:
    // Set by the fixture's SetUp and cleared by its TearDown, because the type it points to is a
    // member of the fixture and dies with it.
    static inline gdatabaseTableType* type = nullptr;
    // A DELAY line dereferences this without a check, so a test that reads one must point it at a
    // living vector first and clear it before that vector goes.
    static inline std::vector<std::string>* notes = nullptr;

    gdatabaseTableType* getClass() const override { return type; }

    // Answers a setter code for one line of the block; the reader turns a refusal into the fault
    // of that line. Keywords not handled here go to the base class, which is how an unsuitable
    // keyword such as TITLE gets its ordinary answer.
    int setAttribute(int32_t token, const gstr& value) override
    {
        switch (token) {
        case kwFACTOR: {
            // Infinity stands for "no FACTOR yet". Because infinite values are refused below, a
            // finite factor proves that an earlier line was accepted, and no separate flag is
            // needed. A refused value leaves the factor infinite.
            if (!std::isinf(factor))
                return setter::givenTwice;
            double d = 0;
            // 1e999 lies beyond the range of a double, so it must end here as badValue whether the
            // parse fails or yields infinity.
            if (parseDouble(value.c_str(), d) != 1 || !std::isfinite(d))
                return setter::badValue;
            factor = d;
            return setter::accepted;
        }
        case kwSECTION:
            // SECTION is a bare word that opens a block; text after it is refused rather than
            // ignored.
            if (!value.isEmpty())
                return setter::badValue;
            // The parent owns its sections, while openChild is a plain pointer to the newest one.
            // Holding them by unique_ptr keeps that address valid when the vector grows.
            sections.push_back(std::make_unique<probeObject>());
            openChild = sections.back().get();
            return setter::accepted;
        case kwREGISTER: {
            // The reference may come before the register's own block. Setting the class here fixes
            // the register as analog, so a later "BISTATE_REG R" is refused as otherClass at its
            // head line.
            gregister* r = gregisterTable.crossReferenceElement(value, undefinedReferenceCount);
            r->setClass(&analogRegisterType);
            return setter::accepted;
        }
        case kwPARAMETER: parameterTable.crossReference(value, undefinedReferenceCount); return setter::accepted;
        // Queues a request in the middle of a read without waiting for it, so that a test can see
        // what becomes of it when the model is destroyed.
        case kwDELAY: (new noteRequest(*notes, "read"))->queue(grequestWait::senderGoesOn); return setter::accepted;
        // Stands for a faulty object: the reader must report unknownKeyword and journal the code,
        // not take the line as accepted.
        case kwCODE: return 42;
        // Stands for a setter that fails by exception. The reader must catch it, answer
        // unknownKeyword with the line and journal this message.
        case kwTHRESHOLD: throw gtextException("threshold table damaged");
        default: return gdefinitionObject::setAttribute(token, value);
        }
    }
    // Asked at END: a block without an accepted FACTOR is incomplete, which is also what refuses
    // "PROBE P" followed directly by END.
    int isComplete() override { return !std::isinf(factor); }

    double factor = HUGE_VAL;
    std::vector<std::unique_ptr<probeObject>> sections;
};

// Gives each test its own folder, journal and PROBE table. The table is declared before the type
// built on it, since members are constructed in order of declaration and destroyed in reverse.
class stationReader : public ::testing::Test {
protected:
    void SetUp() override { probeObject::type = &probeType; }
    // Runs even after a failed ASSERT. The model is destroyed here, while the PROBE type and its
    // table still exist; the members go only after TearDown returns.
    void TearDown() override
    {
        EXPECT_TRUE(destroyStationModel());
        probeObject::type = nullptr;
    }

    // Writes to the same file name at each call, so a text replaces the one read before it.
    int read(const std::string& text) { return readStationFile(gstr(dir.write("station.stn", text).c_str())); }

    // From another thread: the lock is recursive for its owner.
    static bool stationLockIsFree()
    {
        // A timeout of 0 tries the lock without waiting, and the thread that took it also gives it
        // back. The join orders the write to this plain variable before the read of it below.
        bool taken = false;
        std::thread other([&] {
            taken = stationLock.lock(gtimeout(0));
            if (taken)
                stationLock.release();
        });
        other.join();
        return taken;
    }

    // Walks the block types that are registered, PROBE included, so a new block kind is covered
    // without a change here.
    static void expectModelEmpty()
    {
        jhashIterator it(blockTypeTable());
        gdatabaseTableType* type = nullptr;
        while (it.get(type))
            EXPECT_EQ(0, type->table.countEntries()) << type->name.c_str();
    }

    tempDir dir;
    recordingJournal journal;
    jhashTypedTable<probeObject> probeTable{5};
    gdatabaseTableType probeType{"PROBE", probeTable};
};

std::string fixture(const char* name)
{
    // The source folder comes from the build, so the fixtures are found whatever the working
    // directory.
    return (std::filesystem::path(MORVIK_SOURCE_DIR) / "tests" / "definition" / "stations" / name).string();
}

// Covers the result codes with small texts, one row each, and shows that the reader stops at the
// first fault in file order.
TEST_F(stationReader, EveryResultWithItsLineAndTheFirstFaultWinning)
{
    struct row {
        const char* what;
        // A std::string, since some rows hold a NUL byte and give their length. "SCREEN a", the
        // NUL, "b", a line end and "END" with its line end make 8 + 1 + 1 + 1 + 4 = 15 bytes;
        // without the length the text would stop after "SCREEN a". Change the length whenever such
        // a row's text changes.
        std::string text;
        int result;
        int32_t line;
    } rows[] = {
        {"empty file", "", stationResult::opened, 0},
        {"only blanks and comments", "# station\n\n   \t\n#END\n", stationResult::opened, 0},
        {"comment and blank inside a block; # inside a value", "SCREEN A\n# note\n\n  TITLE \"x # y\"\n  BOUNDS 0,0,1,1\nEND\n",
         stationResult::opened, 0},
        {"block word in lower case, quoted name", "screen \"Vue 1\"\nBOUNDS 0,0,1,1\nEND\n", stationResult::opened, 0},
        {"nested blocks", "PROBE P\nFACTOR 1\nSECTION\nFACTOR 2\nSECTION\nFACTOR 3\nEND\nEND\nEND\n", stationResult::opened, 0},
        {"reference defined later", "PROBE P\nFACTOR 1\nPARAMETER Q\nEND\nPARAMETER Q\nEND\n", stationResult::opened, 0},
        {"CR LF line ends", "SCREEN A\r\n  TITLE T\r\n  BOUNDS 0,0,1,1\r\nEND\r\n\r\n", stationResult::opened, 0},

        {"keyword that is no block word", "SCREEN A\nBOUNDS 0,0,1,1\nEND\nTITLE X\n", stationResult::notABlockWord, 4},
        {"unknown head word", "STATION A\n", stationResult::notABlockWord, 1},
        {"binary junk", std::string("\x7f\xfe\x01\x00zz\n", 7), stationResult::notABlockWord, 1},
        {"unknown keyword", "SCREEN A\nSET DELAY 1\nEND\n", stationResult::unknownKeyword, 2},
        {"keyword the object does not take", "SCREEN A\nFACTOR 1\nEND\n", stationResult::unknownKeyword, 2},
        {"unexpected setter code", "PROBE P\nCODE\n", stationResult::unknownKeyword, 2},
        {"setter that throws", "PROBE P\nFACTOR 1\nSECTION\nTHRESHOLD 3\n", stationResult::unknownKeyword, 4},
        {"empty quoted name", "SCREEN \"\"\nEND\n", stationResult::badName, 1},
        {"two names", "SCREEN a, b\nEND\n", stationResult::badName, 1},
        {"NUL byte in a name", std::string("SCREEN a\0b\nEND\n", 15), stationResult::badName, 1},
        {"END with a value", "SCREEN A\nEND x\n", stationResult::badValue, 2},
        {"infinite factor in a sub-block", "PROBE P\nFACTOR 1\nSECTION\nFACTOR 1e999\nEND\nEND\n", stationResult::badValue, 4},
        {"NUL byte in a value", std::string("SCREEN A\nTITLE a\0b\nEND\n", 23), stationResult::badValue, 2},
        {"head line without a name", "SCREEN   \r\nEND\n", stationResult::noName, 1},
        {"head line at the end of the file", "SCREEN", stationResult::noName, 1},
        {"value needed, none given", "PROBE P\nFACTOR\nEND\n", stationResult::missingValue, 2},
        {"file ends inside a block", "SCREEN A\nTITLE T\n", stationResult::endInsideBlock, 1},
        {"file ends inside a nested block", "SCREEN A\nBOUNDS 0,0,1,1\nEND\nPROBE P\nFACTOR 1\nSECTION\nFACTOR 2\n",
         stationResult::endInsideBlock, 4},
        {"second block of one object", "SCREEN A\nBOUNDS 0,0,1,1\nEND\n\nscreen A\nEND\n", stationResult::alreadyDefined, 5},
        {"defined register under another class word", "ANALOG_REG R\nEND\nBISTATE_REG R\nEND\n", stationResult::alreadyDefined,
         3},
        {"keyword given twice", "SCREEN A\nTITLE T\nTITLE U\nEND\n", stationResult::givenTwice, 3},
        {"END on an incomplete object", "PROBE P\nEND\n", stationResult::incomplete, 2},
        {"register referred to as analog, defined as bistate", "PROBE P\nFACTOR 1\nREGISTER R\nEND\nBISTATE_REG R\nEND\n",
         stationResult::otherClass, 5},
        {"reference never defined", "PROBE P\nFACTOR 1\nPARAMETER Q\nEND\n", stationResult::undefinedReferences, 0},

        {"first fault wins over a later one", "SCREEN A\nTITLE T\nTITLE U\nEND\nFOO\n", stationResult::givenTwice, 3},
        {"a fault before the end wins over an undefined reference", "PROBE P\nFACTOR 1\nPARAMETER Q\nEND\nSCREEN\n",
         stationResult::noName, 5},
    };
    for (const row& r : rows) {
        // The look before the read never refuses what the read takes, and refuses only
        // what it refuses too, never at an earlier line; nothing is built by it.
        const int looked = checkStationFile(gstr(dir.write("station.stn", r.text).c_str()));
        expectModelEmpty();
        if (r.result == stationResult::opened) {
            EXPECT_EQ(stationResult::opened, looked) << r.what;
        }
        // The look may pass a file that the read refuses, so its fault is compared only when it
        // refuses something. This must come before the read, which records its own fault in the
        // same place. A later line than the row's is allowed, since the look may overlook the
        // first fault and stop at another.
        if (looked != stationResult::opened) {
            EXPECT_NE(stationResult::opened, r.result) << r.what;
            EXPECT_GE(lastStationReadFault().line, r.line) << r.what;
        }
        EXPECT_EQ(r.result, read(r.text)) << r.what;
        EXPECT_EQ(r.result, lastStationReadFault().result) << r.what;
        EXPECT_EQ(r.line, lastStationReadFault().line) << r.what;
        // The lock must be given back on the refusing paths as well, including the one where a
        // setter throws.
        EXPECT_TRUE(stationLockIsFree()) << r.what;
        // Rows reuse names such as A and P. Without this, a later row could fail as alreadyDefined
        // instead of with its own result.
        EXPECT_TRUE(destroyStationModel()) << r.what;
        expectModelEmpty();
    }
    // The two internal faults, and only they, were journaled, with their line.
    auto entries = journal.snapshot();
    // Both rows were also looked at by checkStationFile, so a count of two shows that the look
    // added no entry of its own. An ASSERT, because the entries are indexed next.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Fichier de station, ligne 2\xA0: erreur interne\xA0: keyword CODE of P answered the unknown setter code 42",
              entries[0].text);
    EXPECT_EQ("Fichier de station, ligne 4\xA0: erreur interne\xA0: threshold table damaged", entries[1].text);
}

TEST_F(stationReader, FaultsNameWhatTheyConcern)
{
    // No model is destroyed between these reads. They use different names, so whatever an earlier
    // one left behind cannot turn a later result into alreadyDefined.
    EXPECT_EQ(stationResult::givenTwice, read("SCREEN A\nTITLE T\nTITLE U\n"));
    EXPECT_STREQ("TITLE", lastStationReadFault().text.c_str());
    EXPECT_EQ(stationResult::endInsideBlock, read("SCREEN \"Vue 1\"\n"));
    // The block's name comes back without its quotes.
    EXPECT_STREQ("Vue 1", lastStationReadFault().text.c_str());
    EXPECT_EQ(stationResult::notABlockWord, read("ÉCRAN A\n"));
    // The text was UTF-8 and the fault holds it in code page 1252, where É is the single byte C9.
    // The literal is split because C is a hex digit and would otherwise be taken into the escape.
    EXPECT_STREQ("\xc9"
                 "CRAN",
                 lastStationReadFault().text.c_str());
    EXPECT_EQ(stationResult::cannotOpen, readStationFile(gstr(dir.file("missing.stn").c_str())));
}

// What a window shows is bounded: one line of a station file must not hold the window thread
// or take the machine's memory. Each row at its bound is taken, one past it refused with the
// line, the keyword (or the block) and the bound it passed.
TEST_F(stationReader, ValuesBeyondWhatAWindowShowsAreRefusedWithTheBound)
{
    const auto screenWith = [](const std::string& lines) { return "SCREEN A\nBOUNDS 0,0,9,9\n" + lines + "END\n"; };
    const auto textWith = [&](const std::string& text, int size) {
        return screenWith("TEXT\nBOUNDS 0,0,9,9\nTEXT " + text + "\nSTYLE SANS SERIF, BOLD, " + std::to_string(size) +
                          ", LEFT, 00-00-00\nEND\n");
    };
    const std::string title(stationBounds::longestScreenTitle, 'T');
    const std::string registerTitle(stationBounds::longestTitle, 'T');
    const std::string text(stationBounds::longestScreenText, 'x');
    // A bound counts the characters a window shows: quotes and escapes are not among them.
    const std::string escaped = "\\x41" + std::string(stationBounds::longestScreenText - 1, 'x'); // \x41: one A
    // BOUNDS gives two corners that both belong to the screen, in either order. 0,0,32766,0 is
    // 32767 pixels wide and passes, while 32767 makes it 32768. 4095,4095,0,0 gives 4096 x 4096 =
    // 16777216 pixels, exactly the most allowed; 0,0,4095,4096 gives 4096 x 4097 = 16781312 and is
    // refused.
    struct row {
        const char* what;
        std::string station;
        int result;
        int32_t line;
        // The keyword at fault, except for the picture: its size is judged at END, from several
        // lines together, so the fault names the block, P.
        const char* word;
        // Empty when no bound was passed. The comparison below therefore also shows that an opened
        // file leaves no bound behind from the row before.
        std::optional<gstationBound> bound;
    } rows[] = {
        {"screen title at its bound", "SCREEN A\nTITLE " + title + "\nBOUNDS 0,0,1,1\nEND\n", stationResult::opened, 0, "", {}},
        {"screen title past it", "SCREEN A\nTITLE " + title + "T\nBOUNDS 0,0,1,1\nEND\n", stationResult::badValue, 2, "TITLE",
         gstationBound::screenTitle},
        {"quoted screen title at its bound",
         "SCREEN A\nTITLE \"" + title + "\"\nBOUNDS 0,0,1,1\nEND\n",
         stationResult::opened,
         0,
         "",
         {}},
        {"quoted screen title past it", "SCREEN A\nTITLE \"" + title + "T\"\nBOUNDS 0,0,1,1\nEND\n", stationResult::badValue, 2,
         "TITLE", gstationBound::screenTitle},
        {"register title at its bound", "ANALOG_REG R\nTITLE \"" + registerTitle + "\"\nEND\n", stationResult::opened, 0, "", {}},
        {"register title past it", "ANALOG_REG R\nTITLE \"" + registerTitle + "T\"\nEND\n", stationResult::badValue, 2, "TITLE",
         gstationBound::title},
        {"screen text at its bound", textWith(text, 10), stationResult::opened, 0, "", {}},
        {"screen text past it", textWith(text + "x", 10), stationResult::badValue, 5, "TEXT", gstationBound::screenText},
        {"quoted screen text at its bound", textWith("\"" + text + "\"", 10), stationResult::opened, 0, "", {}},
        {"quoted screen text past it", textWith("\"" + text + "x\"", 10), stationResult::badValue, 5, "TEXT",
         gstationBound::screenText},
        {"screen text with an escape at its bound", textWith("\"" + escaped + "\"", 10), stationResult::opened, 0, "", {}},
        {"screen text with an escape past it", textWith("\"" + escaped + "x\"", 10), stationResult::badValue, 5, "TEXT",
         gstationBound::screenText},
        {"suffix past it", screenWith("LABEL\nBOUNDS 0,0,9,9\nSUFFIX " + text + "x\n"), stationResult::badValue, 5, "SUFFIX",
         gstationBound::screenText},
        {"font at its bound", textWith("x", stationBounds::largestFontSize), stationResult::opened, 0, "", {}},
        {"font past it", textWith("x", stationBounds::largestFontSize + 1), stationResult::badValue, 6, "STYLE",
         gstationBound::fontSize},
        {"screen as wide as may be", "SCREEN A\nBOUNDS 0,0,32766,0\nEND\n", stationResult::opened, 0, "", {}},
        {"screen one pixel wider", "SCREEN A\nBOUNDS 0,0,32767,0\nEND\n", stationResult::badValue, 2, "BOUNDS",
         gstationBound::screenSize},
        {"screen of the most pixels", "SCREEN A\nBOUNDS 4095,4095,0,0\nEND\n", stationResult::opened, 0, "", {}},
        {"screen of one row more", "SCREEN A\nBOUNDS 0,0,4095,4096\nEND\n", stationResult::badValue, 2, "BOUNDS",
         gstationBound::screenSize},
        {"screen of 14.4 GB", "SCREEN A\nBOUNDS 0,0,60000,60000\nEND\n", stationResult::badValue, 2, "BOUNDS",
         gstationBound::screenSize},
        {"picture wider than any", "IMAGE P\nBOUNDS 0,0,40000,0\nSIZE 2\nBITMAP AAA=\nEND\n", stationResult::incomplete, 5, "P",
         gstationBound::pictureSize},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.result, read(r.station)) << r.what;
        const gstationReadFault& fault = lastStationReadFault();
        EXPECT_EQ(r.line, fault.line) << r.what;
        EXPECT_STREQ(r.word, fault.text.c_str()) << r.what;
        EXPECT_EQ(r.bound, fault.bound) << r.what;
        EXPECT_TRUE(destroyStationModel()) << r.what;
    }

    // The journal line says what the bound allows.
    read("SCREEN A\nBOUNDS 0,0,60000,60000\nEND\n");
    // The numbers in the message come from the bound that was passed. The text is in code page
    // 1252, and the literal is split so that the c of "cran" is not read as part of the escape.
    EXPECT_STREQ("\xe9"
                 "cran trop grand (au plus 32767 pixels de c\xf4t\xe9 et 16777216 pixels en tout)",
                 stationFaultMeaning(lastStationReadFault()).c_str());
    // The next text defines A again; with the first A still there, its head line could be refused
    // before the repeated TITLE is reached.
    EXPECT_TRUE(destroyStationModel());
    read("SCREEN A\nTITLE T\nTITLE U\n");
    // A fault that passed no bound keeps its plain meaning, without numbers.
    EXPECT_STREQ("mot-cl\xe9 donn\xe9 deux fois dans le m\xeame objet", stationFaultMeaning(lastStationReadFault()).c_str());
}

TEST_F(stationReader, TheLargestScreenIsASetting)
{
    // A written value takes effect through loadScreenSizeSetting, so each change is followed by a
    // load. With 100 pixels, BOUNDS 0,0,9,9 is 10 x 10 = 100 and passes; 0,0,10,9 is 11 x 10 = 110
    // and does not.
    gregistryKey(gstr("Settings")).writeInt(gstr("MaxScreenPixels"), 100);
    loadScreenSizeSetting();
    EXPECT_EQ(stationResult::opened, read("SCREEN A\nBOUNDS 0,0,9,9\nEND\n"));
    EXPECT_TRUE(destroyStationModel());
    EXPECT_EQ(stationResult::badValue, read("SCREEN A\nBOUNDS 0,0,10,9\nEND\n"));
    EXPECT_TRUE(destroyStationModel());
    // Puts the default back for the tests that follow in this process. The checks above are
    // EXPECTs, so a failed one does not skip this.
    gregistryKey(gstr("Settings")).deleteValue(gstr("MaxScreenPixels"));
    loadScreenSizeSetting();
    EXPECT_EQ(stationBounds::defaultScreenPixels, largestScreenPixels());
}

// The file's size is bounded before a byte of it is read: a sparse file one byte past the
// default costs nothing, and a lowered bound refuses a file that the default takes.
TEST_F(stationReader, AFilePastTheSizeBoundIsRefusedFromItsSize)
{
    const std::string sparse = dir.write("sparse.stn", "");
    // Extends the empty file to 67108865 bytes without writing them; a file system with sparse
    // files allocates nothing for the hole.
    std::filesystem::resize_file(sparse, stationBounds::defaultFileBytes + 1);
    std::string comments;
    // 3 << 19 is 1572864 bytes, between the 1 MB bound of 1048576 and the default of 67108864, so
    // the same file is taken under one and refused under the other.
    while (comments.size() < (3u << 19))
        comments += "# un commentaire de la station\n";
    // The block stands after the comments, so an opened result means that the reader got through
    // the whole file and found a valid end.
    const std::string commented = dir.write("commented.stn", comments + "BISTATE_REG Pompe\nEND\n");
    // The order of the rows matters. The row with 1025 follows one that set 1 MB, and its 1.5 MB
    // file is opened, so a setting out of range falls back to the default and not to the value in
    // force before.
    const struct {
        const char* what;
        int32_t megabytes; // "Settings\StationFileSize", 0 for none
        std::string path;
        int result;
        const char* meaning;
    } rows[] = {
        {"one byte past the default", 0, sparse, stationResult::badValue, "fichier trop grand (au plus 67108864 octets)"},
        {"1.5 MB under the default", 0, commented, stationResult::opened, ""},
        {"1.5 MB past a bound of 1 MB", 1, commented, stationResult::badValue, "fichier trop grand (au plus 1048576 octets)"},
        {"a setting past its range keeps the default", 1025, commented, stationResult::opened, ""},
        {"a setting below it too", -1, sparse, stationResult::badValue, "fichier trop grand (au plus 67108864 octets)"},
    };
    gregistryKey settings(gstr("Settings"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.megabytes)
            settings.writeInt(gstr("StationFileSize"), r.megabytes);
        else
            settings.deleteValue(gstr("StationFileSize"));
        // The bound in force changes at this load, not when the setting is written or deleted.
        loadStationFileSizeSetting();
        EXPECT_EQ(r.result, checkStationFile(gstr(r.path.c_str())));
        expectModelEmpty();
        EXPECT_EQ(r.result, readStationFile(gstr(r.path.c_str())));
        const gstationReadFault& fault = lastStationReadFault();
        if (r.result != stationResult::opened) {
            // The refusal rests on the size alone, before a line was read, so there is neither a
            // line nor a word to name.
            EXPECT_EQ(0, fault.line);
            EXPECT_STREQ("", fault.text.c_str());
            EXPECT_EQ(gstationBound::fileSize, fault.bound);
            EXPECT_STREQ(r.meaning, stationFaultMeaning(fault).c_str());
        }
        EXPECT_TRUE(destroyStationModel());
    }
    settings.deleteValue(gstr("StationFileSize"));
    loadStationFileSizeSetting();
    EXPECT_EQ(stationBounds::defaultFileBytes, largestStationFile());
}

// A file that grows while it is read is read no further than one byte past the bound, however
// long its line: its size was within the bound when the read began, and the line it grows is
// refused as past the bound, not read whole.
TEST_F(stationReader, AFileThatGrowsWhileItIsReadIsReadNoFurtherThanTheBound)
{
    // Grows the file by a line of three megabytes without an end once its read has begun.
    class growing : public gstationLoadProgress {
    public:
        explicit growing(std::string path) : path(std::move(path)) {}
        // The reader announces the length once it has taken the file's size and before it reads
        // the lines, which makes this the moment to grow the file behind its back.
        void setLoadingProgressRange(uint32_t) override
        {
            // The temporary stream is closed at the end of the statement, so its 3145728 bytes are
            // in the file before the reader goes on.
            std::ofstream(path, std::ios::app) << std::string(size_t(3) << 20, 'x');
        }
        void setLoadingProgressPos(uint32_t) override {}
        std::string path;
    };
    gregistryKey settings(gstr("Settings"));
    // Lowers the bound to 1 MB, 1048576 bytes, so that a line of 3 MB is enough to pass it.
    settings.writeInt(gstr("StationFileSize"), 1);
    loadStationFileSizeSetting();
    const std::string path = dir.write("grows.stn", "# a station that grows\n");
    growing progress(path);
    // The reader calls this object through the published pointer, so it must outlive the read and
    // be withdrawn before it goes out of scope.
    publishStationLoadProgress(&progress);
    EXPECT_EQ(stationResult::badValue, readStationFile(gstr(path.c_str())));
    publishStationLoadProgress(nullptr);
    const gstationReadFault& fault = lastStationReadFault();
    EXPECT_EQ(gstationBound::fileSize, fault.bound);
    EXPECT_EQ(2, fault.line) << "the line that passed the bound";
    EXPECT_STREQ("fichier trop grand (au plus 1048576 octets)", stationFaultMeaning(fault).c_str());
    settings.deleteValue(gstr("StationFileSize"));
    loadStationFileSizeSetting();
}

// A path that names no file is refused for what it is, before a byte of it is read: a device
// may never end, and a named pipe waits for a writer or ends at once. A file whose read fails
// is refused for that, whatever was read of it. Each read runs in a child
// process whose processor time is bounded, so that a read that never ends fails its row rather
// than holding the tests.
TEST_F(stationReader, APathThatNamesNoFileIsRefusedForWhatItIs)
{
    const std::string pipe = dir.file("tube.stn");
    // Makes the pipe without opening either end, so the reader meets a pipe that has no writer.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    const struct {
        const char* what;
        std::string path;
        const char* meaning; // UTF-8
    } rows[] = {
        {"a folder", dir.path(), "c'est un dossier, pas un fichier"},
        {"a device that never ends", "/dev/zero", "c'est un périphérique, pas un fichier"},
        {"a device that ends at once", "/dev/null", "c'est un périphérique, pas un fichier"},
        {"a named pipe", pipe, "c'est un tube nommé, pas un fichier"},
        // Listed as a file of no length, it fails at its first read: no empty station.
        {"a file that cannot be read", "/proc/self/mem", "la lecture du fichier a échoué\u00a0: erreur d'entrée-sortie"},
    };
    // checkStationFile also takes an optional block count. The lambdas give both functions the
    // same form, so one loop can run them.
    const std::function<int(const gstr&)> readers[] = {[](const gstr& path) { return checkStationFile(path); },
                                                       [](const gstr& path) { return readStationFile(path); }};
    for (const auto& r : rows) {
        for (const auto& reader : readers) {
            SCOPED_TRACE(r.what);
            int out[2];
            ASSERT_EQ(0, ::pipe(out));
            // The child works on a copy of the process: its result and last fault do not reach the
            // parent's memory and have to come back through the pipe.
            const pid_t child = fork();
            ASSERT_NE(-1, child);
            if (child == 0) {
                ::close(out[0]);
                // Ten seconds of processor time, after which the system ends the child by a
                // signal. WIFEXITED is then false in the parent and the row fails.
                const rlimit cpu{10, 10};
                setrlimit(RLIMIT_CPU, &cpu);
                const int result = reader(gstr(r.path.c_str()));
                const gstationReadFault& fault = lastStationReadFault();
                // Joins result, line and meaning with blanks, the form the parent compares with.
                // The meaning is turned from code page 1252 into UTF-8, the encoding of the rows.
                const std::string said = std::to_string(result) + " " + std::to_string(fault.line) + " " +
                                         cp1252ToUtf8(stationFaultMeaning(fault).c_str());
                // The result of the write is not examined here; a short or failed write shows in
                // the parent as a text that differs.
                [[maybe_unused]] ssize_t written = ::write(out[1], said.data(), said.size());
                // Leaves without running exit handlers or flushing stdio buffers copied from the
                // parent, which would repeat the parent's output and run its clean-up in the
                // child.
                _exit(0);
            }
            ::close(out[1]);
            std::string said;
            char buffer[256];
            // Reads until the end of the pipe, which comes only when no write end is open any
            // more. That is why the parent closes its own copy first; otherwise this loop would
            // wait forever.
            for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
                said.append(buffer, static_cast<size_t>(n));
            ::close(out[0]);
            int status = 0;
            // Collects the child after the pipe is drained, so that no ended process is left
            // behind and its way of ending is known.
            ASSERT_EQ(child, waitpid(child, &status, 0));
            EXPECT_TRUE(WIFEXITED(status)) << "the read did not end";
            EXPECT_EQ(std::to_string(stationResult::badValue) + " 0 " + r.meaning, said);
        }
    }
}

TEST_F(stationReader, ObjectsBuiltAndNestedBlocksRouted)
{
    // Each END closes the innermost open block. The first two sections nest, with factors 2 and 3;
    // after their two ENDs the next SECTION belongs to P again and becomes its second, with factor
    // 4.
    ASSERT_EQ(stationResult::opened,
              read("PROBE P\nFACTOR 1.5\nSECTION\nFACTOR 2\nSECTION\nFACTOR 3\nEND\nEND\nSECTION\nFACTOR 4\nEND\nEND\n"));
    probeObject* p = probeTable.findElement(gstr("P"));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1, p->defined);
    EXPECT_EQ(1.5, p->factor);
    ASSERT_EQ(2u, p->sections.size());
    EXPECT_EQ(2.0, p->sections[0]->factor);
    ASSERT_EQ(1u, p->sections[0]->sections.size());
    EXPECT_EQ(3.0, p->sections[0]->sections[0]->factor);
    EXPECT_EQ(4.0, p->sections[1]->factor);
    // END must clear the pointer, or later lines would still go to a section that is closed.
    EXPECT_EQ(nullptr, p->openChild);
}

TEST_F(stationReader, FixtureStationsReadWholeWithEitherLineEnd)
{
    for (const char* name : {"small.stn", "small-crlf.stn", "kinds.stn", "serialBus.stn"})
        EXPECT_EQ(stationResult::opened, checkStationFile(gstr(fixture(name).c_str()))) << name;
    const std::string example = (std::filesystem::path(MORVIK_SOURCE_DIR) / "examples" / "pompe.stn").string();
    EXPECT_EQ(stationResult::opened, checkStationFile(gstr(example.c_str())));
    // The same station with LF and with CR LF must give the same model, so both go through the
    // same checks.
    for (const char* name : {"small.stn", "small-crlf.stn"}) {
        ASSERT_EQ(stationResult::opened, readStationFile(gstr(fixture(name).c_str()))) << name;
        gscreen* screen = screenTable.findElement(gstr("Main"));
        ASSERT_NE(nullptr, screen) << name;
        EXPECT_STREQ("Vue g\xe9n\xe9rale", screen->title.c_str()) << name;
        ASSERT_NE(nullptr, gregisterTable.findElement(gstr("Niveau cuve"))) << name;
        EXPECT_EQ(&analogRegisterType, gregisterTable.findElement(gstr("Niveau cuve"))->getClass()) << name;
        jhashIterator it(blockTypeTable());
        gdatabaseTableType* type = nullptr;
        while (it.get(type)) {
            // The IMAGE definitions are gone once the file is read: their pictures are the library's.
            if (type == &imageType) {
                EXPECT_NE(nullptr, imageLibrary.find(gstr("Logo"))) << name;
            } else if (type != &probeType) {
                // Asks for at least one object of each registered block kind other than IMAGE and
                // PROBE. A new block kind must therefore be added to both small fixtures, or this
                // fails.
                EXPECT_LT(0, type->table.countEntries()) << name << " " << type->name.c_str();
            }
        }
        EXPECT_TRUE(destroyStationModel());
        expectModelEmpty();
        // Destroying the model must empty the picture library too, although it is not one of the
        // block type tables checked above.
        EXPECT_EQ(0, imageLibrary.count()) << name;
    }
}

TEST_F(stationReader, RegisterKindsAndTheirIndicatorsReadWhole)
{
    ASSERT_EQ(stationResult::opened, readStationFile(gstr(fixture("kinds.stn").c_str())));
    gregisterDigitalSupplement* etat = gregisterTable.findElement(gstr("Etat"))->getDigitalSupplement();
    ASSERT_NE(nullptr, etat);
    EXPECT_EQ(2, etat->alarmValues.count);
    EXPECT_EQ(gdigitalValueLogDefinition::include, etat->valueLog.mode);
    gregisterAnalogSupplement* niveau = gregisterTable.findElement(gstr("Niveau"))->getAnalogSupplement();
    ASSERT_NE(nullptr, niveau);
    EXPECT_EQ(2u, niveau->calibrated.size());
    EXPECT_EQ(2, niveau->active.pointCount());
    gregisterStringSupplement* message = gregisterTable.findElement(gstr("Message"))->getStringSupplement();
    ASSERT_NE(nullptr, message);
    EXPECT_EQ(2u, message->alarmPatterns.size());

    gscreen* vue = screenTable.findElement(gstr("Vue"));
    ASSERT_NE(nullptr, vue);
    // The ASSERT guards the four indexes below, which also pin the order of the indicators on the
    // screen.
    ASSERT_EQ(4u, vue->indicators.size());
    EXPECT_NE(nullptr, dynamic_cast<gindMultistateObject*>(vue->indicators[0].get()));
    EXPECT_NE(nullptr, dynamic_cast<gindDigitalValue*>(vue->indicators[1].get()));
    EXPECT_NE(nullptr, dynamic_cast<gindAnalogValue*>(vue->indicators[2].get()));
    EXPECT_NE(nullptr, dynamic_cast<gindStringValue*>(vue->indicators[3].get()));
    // Each indicator must also be known to the register it shows. The sum of the three lists has
    // to equal the four indicators of the screen.
    EXPECT_EQ(4u, gregisterTable.findElement(gstr("Etat"))->indicators.size() +
                      gregisterTable.findElement(gstr("Niveau"))->indicators.size() +
                      gregisterTable.findElement(gstr("Message"))->indicators.size());
}

TEST_F(stationReader, TextsOfAUtf8FileArriveInTheSystemsCodePage)
{
    ASSERT_EQ(stationResult::opened, read("SCREEN \"Écran 1\"\nTITLE Vue générale\nBOUNDS 0,0,1,1\nEND\n"));
    gscreen* screen = screenTable.findElement(gstr("\xc9"
                                                   "cran 1"));
    ASSERT_NE(nullptr, screen);
    EXPECT_STREQ("Vue g\xe9n\xe9rale", screen->title.c_str());
    ASSERT_TRUE(destroyStationModel());

    // Not UTF-8: the bytes stay, escapes included.
    ASSERT_EQ(stationResult::opened, read("SCREEN \xc9"
                                          "cran\nTITLE \"\\xc3\\xa9\"\nBOUNDS 0,0,1,1\nEND\n"));
    // C9 opens a two-byte sequence in UTF-8, but the c after it cannot continue one. The file is
    // therefore not UTF-8, and the name is kept byte for byte.
    screen = screenTable.findElement(gstr("\xc9"
                                          "cran"));
    ASSERT_NE(nullptr, screen);
    // The two escapes give the bytes C3 and A9. Together they would be é in UTF-8, but they must
    // stay two bytes and not be converted.
    EXPECT_STREQ("\xc3\xa9", screen->title.c_str());
}

// The byte order mark that some editors write first is no part of the first block word, in a
// file of ASCII as in one of UTF-8; the lines keep their numbers.
TEST_F(stationReader, AByteOrderMarkIsSkipped)
{
    const std::string mark = "\xEF\xBB\xBF";
    ASSERT_EQ(stationResult::opened, read(mark + "SCREEN Vue\nBOUNDS 0,0,1,1\nEND\n"));
    EXPECT_NE(nullptr, screenTable.findElement(gstr("Vue")));
    ASSERT_TRUE(destroyStationModel());
    ASSERT_EQ(stationResult::opened, read(mark + "SCREEN \"Écran 1\"\nBOUNDS 0,0,1,1\nEND\n"));
    EXPECT_NE(nullptr, screenTable.findElement(gstr("\xc9"
                                                    "cran 1")));
    ASSERT_TRUE(destroyStationModel());
    // The look reports how many blocks it met: one here, so the mark neither hides the first block
    // nor counts as another.
    int32_t blocks = 0;
    EXPECT_EQ(stationResult::opened,
              checkStationFile(gstr(dir.write("station.stn", mark + "PROGRAM P\nEND\n").c_str()), &blocks));
    EXPECT_EQ(1, blocks);
    EXPECT_EQ(stationResult::unknownKeyword, read(mark + "SCREEN Vue\nFACTOR 1\nEND\n"));
    EXPECT_EQ(2, lastStationReadFault().line);
}

TEST_F(stationReader, ProgressFollowsThePositionBeforeEachLine)
{
    class recordingProgress : public gstationLoadProgress {
    public:
        void setLoadingProgressRange(uint32_t length) override { ranges.push_back(length); }
        void setLoadingProgressPos(uint32_t position) override { positions.push_back(position); }
        std::vector<uint32_t> ranges, positions;
    } progress;
    publishStationLoadProgress(&progress);
    EXPECT_EQ(stationResult::opened, read("SCREEN A\n\nBOUNDS 0,0,1,1\nEND\n"));
    publishStationLoadProgress(nullptr);
    // The range is the file's length in bytes: 9 for the head line, 1 for the empty one, 15 for
    // BOUNDS and 4 for END, 29 in all.
    EXPECT_EQ(std::vector<uint32_t>{29}, progress.ranges);
    // One position before each line, the empty one included: 0, 9, 10 and 25, and then 29 when the
    // end is reached.
    EXPECT_EQ((std::vector<uint32_t>{0, 9, 10, 25, 29}), progress.positions);
}

}

TEST_F(stationReader, AModelDestroyedUnstartedTakesTheRequestsItQueuedAlong)
{
    std::vector<std::string> notes;
    // The requests write into this local vector, both the one queued here directly and the one
    // that the DELAY line queues during the read.
    probeObject::notes = &notes;
    (new noteRequest(notes, "before"))->queue(grequestWait::senderGoesOn);
    EXPECT_EQ(stationResult::notABlockWord, read("PROBE P\nFACTOR 1\nDELAY\nEND\nFOO\n"));
    EXPECT_TRUE(destroyStationModel());
    // Only the request queued by the read is cancelled. The one queued before it is neither run
    // nor cancelled yet, as the queue has not been started.
    EXPECT_EQ(std::vector<std::string>{"cancel read"}, notes);

    // What was queued before the read waits for the next station.
    ASSERT_TRUE(startRequestQueue());
    // A request that does nothing but mark a place in the queue. It stands behind "before", so
    // once the wait for it ends, "before" has run and its note can be compared.
    struct nothing : grequest {
        void execute() override {}
    };
    EXPECT_EQ(grequestResult::ran, (new nothing)->queue(grequestWait::senderWaits));
    stopRequestQueue();
    flushRequestQueue();
    EXPECT_EQ((std::vector<std::string>{"cancel read", "run before"}), notes);
    // TearDown does not clear this pointer, and the vector it points to ends with this test.
    probeObject::notes = nullptr;
}
