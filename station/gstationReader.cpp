#include "station/gstationReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/gfile.h"
#include "base/gjournalSink.h"
#include "base/glockOrder.h"
#include "base/gstationPath.h"
#include "definition/gdatabaseTableType.h"
#include "definition/gdefinitionObject.h"
#include "definition/gkeywordTokens.h"
#include "definition/glexicon.h"
#include "definition/gparseObject.h"
#include "definition/gstationLock.h"
#include "platform/errortext.h"
#include "platform/textcodec.h"
#include "station/gstationSequence.h"

gmutex stationLock{glockRank::stationLock};

namespace {
enum : int {
    textFolder = 60220,
    textDevice = 60221,
    textPipe = 60222,
    textNotARegularFile = 60223,
    textInternalFault = 60707,
    textReadFailed = 60708,
};

gstationReadFault lastFault;
gstationLoadProgress* loadProgress = nullptr;

bool holdsNul(const gstr& s) { return s.length > 0 && std::memchr(s.data, 0, static_cast<size_t>(s.length)) != nullptr; }

// The characters of a text value as its object takes it: without its quotes, each escape one
// character. A value that is no one text (a list) counts as it stands.
int32_t textLength(const gstr& value)
{
    gstr text;
    return text.interpret(value.c_str()) ? text.length : value.length;
}

// The bound that a line passes before any object sees it: a title, or a text of a screen. The
// value's own length is never less than its text's, so only a longer one is read as a text.
std::optional<gstationBound> boundPassedBy(int32_t token, const gstr& value, bool inScreen)
{
    const auto passes = [&value](int32_t longest) { return value.length > longest && textLength(value) > longest; };
    if (token == kwTITLE && inScreen && passes(stationBounds::longestScreenTitle))
        return gstationBound::screenTitle;
    if (token == kwTITLE && passes(stationBounds::longestTitle))
        return gstationBound::title;
    if (!inScreen || !passes(stationBounds::longestScreenText))
        return std::nullopt;
    switch (token) {
    case kwTEXT:
    case kwTEXT2:
    case kwCAPTION:
    case kwPREFIX:
    case kwPREFIX2:
    case kwSUFFIX:
    case kwSUFFIX2:
    case kwERROR_STATE:
    case kwMASKED_STATE: return gstationBound::screenText;
    default: return std::nullopt;
    }
}

class stationFileReader {
public:
    explicit stationFileReader(gfile& file) : file(file) {}

    // The blocks and the checks after them; stationLock is held until the checks are done.
    int read()
    {
        if (int result = checkSize(); result != stationResult::opened)
            return result;
        if (loadProgress)
            loadProgress->setLoadingProgressRange(file.getLength());
        undefinedReferenceCount = 0;
        noteModelReadStart();
        utf8 = isUtf8File();
        {
            gmutexLock lock(stationLock);
            int result = guarded([this] { return readBlocks(); });
            if (file.getReadError() != 0)
                return refuseUnread();
            if (result)
                return result;
            line = 0;
            result = guarded([] { return runStationReadChecks(); });
            if (result)
                return fail(result, gstr());
        }
        if (undefinedReferenceCount != 0) {
            line = 0;
            return fail(stationResult::undefinedReferences, gstr());
        }
        return stationResult::opened;
    }

    // The file's lines as any station file has them, with nothing built: comments, block words
    // with their names and keyword lines, the first meaningful one a block word.
    int checkShape(int32_t& blocks)
    {
        if (int result = checkSize(); result != stationResult::opened)
            return result;
        utf8 = isUtf8File();
        const int result = checkLines(blocks);
        return file.getReadError() != 0 ? refuseUnread() : result;
    }

private:
    int checkLines(int32_t& blocks)
    {
        blocks = 0;
        bool inBlock = false;
        bool ended = true; // the last meaningful line is an END
        int32_t lastLine = 0;
        for (;;) {
            gstr word = nextMeaningfulWord();
            if (pastBound)
                return refuseSize();
            if (word.isNull()) {
                if (ended)
                    return stationResult::opened;
                // Every block ends with END: a file whose last line is another (a copy cut
                // short) ends inside a block, which the read refuses at its head line or before.
                line = lastLine;
                return fail(stationResult::endInsideBlock, gstr());
            }
            lastLine = line;
            // A word of both kinds is taken as the keyword: it may stand alone in a block.
            if (inBlock && findDefinitionKeyword(word) >= 0) {
                ended = findDefinitionKeyword(word) == kwEND;
                file.readLine();
                if (readPastBound())
                    return refuseSize();
                continue;
            }
            if (!findBlockType(word))
                return fail(inBlock ? stationResult::unknownKeyword : stationResult::notABlockWord, systemText(word));
            gstr name;
            if (int result = readBlockName(word, name); result != stationResult::opened)
                return result;
            ++blocks;
            inBlock = true;
            ended = false;
        }
    }

    // A file past the bound is refused from its size, before a byte of it is read; one that grows
    // meanwhile is refused at the line where its read passes the bound, and no read goes further
    // than one byte past it, however long the line.
    int checkSize()
    {
        file.setReadLimit(static_cast<uint64_t>(largestStationFile()) + 1);
        uint64_t length = 0;
        if (file.platform().getLength(length) && length > static_cast<uint64_t>(largestStationFile()))
            return refuseSize();
        return stationResult::opened;
    }

    int refuseSize() { return fail(stationResult::badValue, gstr(), gstationBound::fileSize); }

    // A read that failed ends the text as the file's end would (a file of the system's that
    // lists no length and fails at its first read would be an empty station): whatever was
    // read of it, the file is refused for the failure.
    int refuseUnread()
    {
        line = 0;
        fail(stationResult::badValue, gstr());
        lastFault.reason = gstr("");
        lastFault.reason.appendFormat(gstr::loaded(textReadFailed), gstr(systemErrorTextCp1252(file.getReadError()).c_str()));
        return stationResult::badValue;
    }

    int fail(int result, const gstr& text, std::optional<gstationBound> bound = std::nullopt)
    {
        lastFault.result = result;
        lastFault.line = line;
        lastFault.text = text;
        lastFault.bound = bound;
        return result;
    }

    // A fault of the program, not of the file: journaled, and the read ends as on a keyword
    // that nothing takes.
    int internalFault(const gstr& what)
    {
        gstr number;
        number.appendInteger(line);
        gstr text("");
        text.appendFormat(gstr::loaded(textInternalFault), number, what);
        writeJournalEntry(text, journalFaultKind);
        return fail(stationResult::unknownKeyword, what);
    }

    template <typename part>
    int guarded(part p)
    {
        try {
            return p();
        } catch (...) {
            return internalFault(describeCurrentException());
        }
    }

    // A file written in UTF-8 by a Linux editor is taken in the system's code page; any other
    // file keeps its bytes. The byte order mark that some editors write first is no part of the
    // first line: the read starts after it.
    bool isUtf8File()
    {
        const auto length = static_cast<uint32_t>(std::min<int64_t>(file.getLength(), largestStationFile()));
        std::string bytes(length, '\0');
        const uint32_t got = file.read(bytes.data(), length);
        bytes.resize(got);
        std::string_view text(bytes);
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        const bool marked = text.substr(0, byteOrderMark.size()) == byteOrderMark;
        if (marked)
            text.remove_prefix(byteOrderMark.size());
        file.seek(marked ? static_cast<uint32_t>(byteOrderMark.size()) : 0);
        return isNonAsciiUtf8(text);
    }

    gstr systemText(const gstr& text) const
    {
        if (!utf8 || text.length == 0)
            return text;
        std::string converted = utf8ToCp1252(std::string_view(text.data, static_cast<size_t>(text.length)));
        return gstr(converted.data(), static_cast<int32_t>(converted.size()));
    }

    // False once the read has passed the bound on the file's size.
    bool nextLine()
    {
        const uint32_t position = file.getPosition();
        if (loadProgress)
            loadProgress->setLoadingProgressPos(position);
        ++line;
        return !readPastBound();
    }

    // Whether what was read so far passed the bound on the file's size: the read limit ends a
    // line there, which is then no line of the file.
    bool readPastBound()
    {
        pastBound = pastBound || file.getPosition() > largestStationFile();
        return pastBound;
    }

    // The first word of the next line that is neither blank nor a comment (those lines are
    // skipped and counted), or null at the file's end or past the bound on its size.
    gstr nextMeaningfulWord()
    {
        for (;;) {
            if (!nextLine())
                return gstr();
            gstr word = file.readWord();
            if (readPastBound())
                return gstr();
            if (word.isNull() || !(word.isEmpty() || word.data[0] == '#'))
                return word;
            file.skipUntil('\n', nullptr, true);
        }
    }

    // The name that follows a block word on its line: opened, or the fault's result.
    int readBlockName(const gstr& word, gstr& name)
    {
        gstr rest = systemText(file.readLine());
        if (readPastBound())
            return refuseSize();
        if (rest.isEmpty())
            return fail(stationResult::noName, word);
        // A NUL byte would end the name early and leave the rest of the line unseen.
        if (holdsNul(rest) || !name.interpret(rest.c_str()) || name.isEmpty())
            return fail(stationResult::badName, rest);
        return stationResult::opened;
    }

    int readBlocks()
    {
        for (;;) {
            gstr word = nextMeaningfulWord();
            if (pastBound)
                return refuseSize();
            if (word.isNull())
                return stationResult::opened;
            gdatabaseTableType* type = findBlockType(word);
            if (!type)
                return fail(stationResult::notABlockWord, systemText(word));
            gstr name;
            if (int result = readBlockName(word, name); result != stationResult::opened)
                return result;
            gdefinitionObject* object = type->createObject(name);
            if (!object)
                return fail(stationResult::alreadyDefined, name);
            if (object->getClass() != type)
                return fail(stationResult::otherClass, name);
            int result = readBlock(*object);
            if (result)
                return result;
        }
    }

    int readBlock(gdefinitionObject& object)
    {
        const int32_t headLine = line;
        const bool inScreen = object.getClass() == &screenType;
        for (;;) {
            if (!nextLine())
                return refuseSize();
            int32_t token = -1;
            gstr value;
            const int read = readDefinitionKeyword(file, token, value);
            if (readPastBound())
                return refuseSize();
            switch (read) {
            case 0: value = systemText(value); break;
            case 1: line = headLine; return fail(stationResult::endInsideBlock, object.name);
            case 2: continue;
            default: return fail(stationResult::unknownKeyword, object.name);
            }
            // Setters read values as C texts: a NUL byte would hide the rest of the value.
            if (holdsNul(value))
                return fail(stationResult::badValue, gstr(definitionKeywordText(token)));
            if (std::optional<gstationBound> passed = boundPassedBy(token, value, inScreen))
                return fail(stationResult::badValue, gstr(definitionKeywordText(token)), passed);
            takeBoundRefusal();
            const int code = object.parseAttribute(token, value);
            // A bound noted by a setter that went on to take the value is no fault.
            const std::optional<gstationBound> bound = takeBoundRefusal();
            switch (code) {
            case setter::accepted: continue;
            case setter::complete: return stationResult::opened;
            case setter::unknown: return fail(stationResult::unknownKeyword, gstr(definitionKeywordText(token)));
            case setter::badValue:
                return fail(value.isEmpty() ? stationResult::missingValue : stationResult::badValue,
                            gstr(definitionKeywordText(token)), bound);
            case setter::givenTwice: return fail(stationResult::givenTwice, gstr(definitionKeywordText(token)));
            case setter::incomplete: return fail(stationResult::incomplete, object.name, bound);
            default: {
                gstr what("keyword ");
                what.append(definitionKeywordText(token));
                what.append(" of ");
                what.append(object.name);
                what.append(" answered the unknown setter code ");
                what.appendInteger(code);
                return internalFault(what);
            }
            }
        }
    }

    gfile& file;
    int32_t line = 0;
    bool utf8 = false;
    bool pastBound = false;
};

int readOpenFile(gfile& file)
{
    lastFault = gstationReadFault();
    return stationFileReader(file).read();
}

int refuseKind(fileKind kind)
{
    lastFault = gstationReadFault();
    lastFault.result = stationResult::badValue;
    lastFault.kind = kind;
    return stationResult::badValue;
}

// Opens a station file to read it: a path that names no regular file is refused for what it
// is without being opened, and again when the open finds something else in its place.
int openToRead(gfile& file, const gstr& path, unreadableFile unreadable)
{
    // A name with a NUL byte is the open's to refuse: the look would see a shorter one.
    const fileKind named = holdsNul(path) ? fileKind::missing : platformFile::kindOf(path.c_str());
    if (named != fileKind::regular && named != fileKind::missing)
        return refuseKind(named);
    if (!file.open(gfileName(path), gfile::modeRead, 0, unreadable == unreadableFile::askTheUser ? 1 : 0)) {
        lastFault = gstationReadFault();
        lastFault.result = stationResult::cannotOpen;
        const std::string why =
            openFailureReason(std::string(path.c_str(), static_cast<size_t>(path.length)), file.platform().systemError());
        lastFault.reason = why.empty() ? stationResultMeaning(stationResult::cannotOpen) : gstr(utf8ToCp1252(why).c_str());
        return stationResult::cannotOpen;
    }
    if (const fileKind opened = file.platform().kind(); opened != fileKind::regular) {
        file.close();
        return refuseKind(opened);
    }
    return stationResult::opened;
}

gstr kindText(fileKind kind)
{
    switch (kind) {
    case fileKind::folder: return gstr::loaded(textFolder);
    case fileKind::device: return gstr::loaded(textDevice);
    case fileKind::pipe: return gstr::loaded(textPipe);
    default: return gstr::loaded(textNotARegularFile);
    }
}
}

const gstationReadFault& lastStationReadFault() { return lastFault; }

void publishStationLoadProgress(gstationLoadProgress* progress) { loadProgress = progress; }

int openStationFile(const gstr& path, unreadableFile unreadable)
{
    gfile file;
    if (int result = openToRead(file, path, unreadable); result != stationResult::opened)
        return result;
    // Objects read their stored settings under the file's name while they are defined.
    gstationPath::set(path);
    int result = readOpenFile(file);
    if (result == stationResult::opened)
        startStation(file, path);
    file.close();
    return result;
}

int readStationFile(const gstr& path)
{
    gfile file;
    if (int result = openToRead(file, path, unreadableFile::report); result != stationResult::opened)
        return result;
    int result = readOpenFile(file);
    file.close();
    return result;
}

int checkStationFile(const gstr& path, int32_t* blocks, unreadableFile unreadable)
{
    int32_t seen = 0;
    if (blocks)
        *blocks = 0;
    gfile file;
    if (int result = openToRead(file, path, unreadable); result != stationResult::opened)
        return result;
    lastFault = gstationReadFault();
    int result = stationFileReader(file).checkShape(seen);
    if (blocks)
        *blocks = seen;
    file.close();
    return result;
}

gstr stationFaultMeaning(const gstationReadFault& fault)
{
    if (!fault.reason.isEmpty())
        return fault.reason;
    if (fault.kind != fileKind::regular)
        return kindText(fault.kind);
    return fault.bound ? stationBoundReason(*fault.bound) : stationResultMeaning(fault.result);
}

gstr stationResultMeaning(int result)
{
    // The texts follow the results' order from this number on.
    constexpr int firstMeaningText = 59340;
    if (result < stationResult::cannotOpen || result > stationResult::incompletePorts)
        return gstr("");
    return gstr::loaded(firstMeaningText + result);
}
