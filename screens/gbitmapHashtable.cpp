/*
 * Keeps named pictures in a hash table that ignores case, fed either from an image library file or
 * from a peer's stream. Opening the file decodes the default picture and notes where the others'
 * data lies; getBitmap decodes each on demand while the file is open and answers the default
 * picture when it can't. Refilling the table destroys its entries, so holders of picture pointers
 * must ask again, as reload makes the screens do. The library's path is kept apart under its own
 * mutex and is loaded from and saved to the registry.
 */
#include "screens/gbitmapHashtable.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "base/gexception.h"
#include "base/gfile.h"
#include "base/glockOrder.h"
#include "base/gregistryKey.h"
#include "base/gsyncObjects.h"
#include "base/jhash.h"
#include "base/plog.h"
#include "definition/gstationLock.h"
#include "network/gremoteStation.h"
#include "platform/messagebox.h"
#include "platform/textcodec.h"
#include "resources/bitmaps.h"
#include "screens/gscreen.h"
#include "screens/gscreenTable.h"

gbitmapHashtable imageLibrary;

namespace {
// Guards the stored path below, not the pictures.
gmutex imageLibraryMutex{glockRank::imageLibrary};
gfileName imageLibraryPath;

constexpr int builtInColourBitmap = 278;
constexpr int builtInMaskBitmap = 279;
// Four 16-bit numbers (hot spot x and y, width, height) and the 32-bit data length.
constexpr int32_t headerSize = 12;
constexpr int imageFileType = 2;
const char settingsKey[] = "Settings";
const char pathValue[] = "ImageLib";

// The cast brings the sign back: bytes FF F6 give 65526, which becomes -10.
int16_t bigEndian16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
// Each byte is widened before its shift, so a high first byte cannot run into the sign bit of an
// int.
uint32_t bigEndian32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// A name up to its 0 byte (consumed; ended says whether it came). Null when nothing at all
// could be read; what was read before the end of the file when the 0 byte never came.
gstr readName(gfile& file, bool& ended)
{
    std::string name;
    char c = 0;
    // Tells the end of the file from a lone 0 byte. The first gives a null name, which readHeaders
    // takes as the regular end; the second gives an empty name, which it reports as a fault.
    bool any = false;
    ended = false;
    while (file.read(&c, 1) == 1) {
        any = true;
        if (c == 0) {
            ended = true;
            break;
        }
        name.push_back(c);
    }
    if (!any)
        return gstr();
    return gstr(name.data(), static_cast<int32_t>(name.size()));
}

// The journal's texts are in the system's code page.
std::string systemText(const std::string& utf8) { return utf8ToCp1252(utf8); }

std::string faultText(gimageLibraryFault fault)
{
    switch (fault) {
    case gimageLibraryFault::none: break;
    case gimageLibraryFault::emptyFile: return systemText("fichier vide");
    case gimageLibraryFault::shortHeader: return systemText("en-tête coupé par la fin du fichier");
    case gimageLibraryFault::sizeBeyondBound:
        return systemText("taille ou longueur de données au-delà des limites (au plus " + std::to_string(maxPictureSide) +
                          " pixels de côté et " + std::to_string(maxPicturePixels) +
                          " pixels en tout, deux octets de données par pixel)");
    case gimageLibraryFault::dataPastEnd: return systemText("données au-delà de la fin du fichier");
    case gimageLibraryFault::defaultUndecodable: return systemText("données illisibles");
    case gimageLibraryFault::nameWithoutEnd: return systemText("nom coupé par la fin du fichier");
    case gimageLibraryFault::emptyName: return systemText("nom vide");
    case gimageLibraryFault::repeatedName: return systemText("nom déjà donné (sans égard aux majuscules)");
    }
    return std::string();
}

// Expects text already in the system's code page, which is why callers write the no-break space as
// \xa0 and not in UTF-8.
void journalFault(const std::string& text)
{
    plog::write(gstr(text.c_str()), plogKind::fault, plogWindow::hidden, plogReach::local);
}
}

// ---- gbitmapEntry ----

int32_t gbitmapEntry::width() const
{
    // Subtracted in 64 bits because a peer's bounds may lie anywhere: from -2000000000 to
    // 2000000000 is 4000000000, capped at INT32_MAX. Reversed edges count by their distance.
    return bounds.isNull() ? 0 : static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{bounds.x2} - bounds.x1), INT32_MAX));
}

int32_t gbitmapEntry::height() const
{
    return bounds.isNull() ? 0 : static_cast<int32_t>(std::min<int64_t>(std::abs(int64_t{bounds.y2} - bounds.y1), INT32_MAX));
}

// The picture of last resort, made from the program's own resources. A missing resource gives
// empty bounds or no mask rather than a failure, and the name stays null as for any default
// picture.
std::unique_ptr<gbitmapEntry> gbitmapEntry::makeBuiltIn()
{
    auto entry = std::make_unique<gbitmapEntry>();
    const gbitmapObject* colour = findBitmap(builtInColourBitmap);
    const gbitmapObject* mask = findBitmap(builtInMaskBitmap);
    entry->bounds = grectangle(0, 0, colour ? colour->width : 0, colour ? colour->height : 0);
    entry->dataOffset = builtIn;
    if (colour) {
        entry->bitmaps.width = colour->width;
        entry->bitmaps.height = colour->height;
        entry->bitmaps.colour = *colour;
    }
    if (mask)
        entry->bitmaps.mask = std::make_unique<gbitmapObject>(*mask);
    return entry;
}

// Checks one header and steps over its data without reading it, so that opening a large library
// stays cheap. On success the file stands at the next name; dataOffset and dataLength tell
// loadPixels where to come back.
gimageLibraryFault gbitmapEntry::readHeader(gfile& file, uint32_t fileLength)
{
    // Until all checks pass the entry counts as having no pixels, so an early return leaves no
    // false position behind.
    dataOffset = noPixels;
    uint8_t header[headerSize];
    if (file.read(header, headerSize) != headerSize)
        return fileLength == 0 ? gimageLibraryFault::emptyFile : gimageLibraryFault::shortHeader;
    const int32_t hotX = bigEndian16(header), hotY = bigEndian16(header + 2);
    const int32_t w = bigEndian16(header + 4), h = bigEndian16(header + 6);
    const uint32_t length = bigEndian32(header + 8);
    // Width and height are signed in the file; their magnitudes are what is bounded.
    if (!isPictureSizeAcceptable(std::abs(w), std::abs(h), length))
        return gimageLibraryFault::sizeBeyondBound;
    const uint32_t position = file.getPosition();
    // Added in 64 bits, as a length near the 32-bit limit would otherwise wrap round to a small
    // sum and pass.
    if (static_cast<uint64_t>(position) + length > fileLength || !file.skip(length))
        return gimageLibraryFault::dataPastEnd;
    // Placed relative to the hot spot, so that drawing at a point puts the hot spot there: a 16 x
    // 16 picture with hot spot (5, 5) gets (-5, -5, 11, 11).
    bounds = grectangle(-hotX, -hotY, w - hotX, h - hotY);
    dataLength = length;
    dataOffset = static_cast<int32_t>(position);
    return gimageLibraryFault::none;
}

void gbitmapEntry::loadPixels(gfile& file)
{
    // dataOffset is a file position only above builtIn; otherwise it is a state and there is
    // nothing to read.
    if (dataOffset <= builtIn)
        return;
    std::vector<uint8_t> data(dataLength);
    if (!file.seek(static_cast<uint32_t>(dataOffset)) || file.read(data.data(), dataLength) != dataLength) {
        // A failed read is remembered, so that getBitmap answers the default picture instead of
        // trying the file again.
        dataOffset = noPixels;
        return;
    }
    dataOffset = setPixels(data.data(), dataLength) ? decoded : noPixels;
}

// The size comes from bounds, which must therefore be set before the data is decoded.
int gbitmapEntry::setPixels(const uint8_t* data, uint32_t length)
{
    return buildBitmapFromData(bitmaps, width(), height(), data, length);
}

size_t gbitmapEntry::footprint() const
{
    // Capacities rather than sizes, since they are what the vectors really hold in memory.
    size_t bytes = sizeof *this + bitmaps.bits.capacity() + bitmaps.colour.pixels.capacity() * sizeof(gcolour);
    if (bitmaps.mask)
        bytes += sizeof *bitmaps.mask + bitmaps.mask->pixels.capacity() * sizeof(gcolour);
    return bytes;
}

void gbitmapEntry::transmitState(gbyteStream& stream) const
{
    // Encoded afresh from the decoded picture, so sending does not need the library file to be
    // open.
    const std::string data = encodeBitmapData(bitmaps);
    stream.writeByte(itemByte);
    name.writeTo(stream);
    bounds.writeTo(stream);
    stream.writeUInt32(static_cast<uint32_t>(data.size()));
    stream.writeBytes(data.data(), static_cast<int32_t>(data.size()));
}

void gbitmapEntry::receiveState(gbyteStream& stream)
{
    name.readFrom(stream, gbadData::throws);
    bounds.readFrom(stream);
    dataLength = stream.readUInt32();
    // Checked before the buffer is made: a peer's length must fit the picture it describes.
    if (bounds.isNull() || !isPictureSizeAcceptable(width(), height(), dataLength))
        throw fsocketError::badData;
    // Grown as the bytes arrive: a length that the peer does not back with data costs no more
    // than the data that came.
    constexpr uint32_t chunk = 64 * 1024;
    std::vector<uint8_t> data;
    while (data.size() < dataLength) {
        // A length of 150000 is read as 65536, 65536 and 18928 bytes.
        const size_t at = data.size();
        data.resize(at + std::min<size_t>(chunk, dataLength - at));
        stream.readRaw(data.data() + at, static_cast<int32_t>(data.size() - at));
    }
    if (!setPixels(data.data(), dataLength))
        throw fsocketError::badData;
    dataOffset = decoded;
}

// ---- gbitmapHashtable ----

gbitmapHashtable::gbitmapHashtable() = default;

gbitmapHashtable::~gbitmapHashtable() = default;

// Rotates the hash left by 5 bits for each character and mixes the character in.
uint32_t gbitmapHashtable::bucketOf(const gstr& name)
{
    uint32_t h = 0xAAAAAAAAu;
    for (int32_t i = 0; i < name.length; ++i) {
        const uint32_t b = static_cast<uint8_t>(name.data[i]);
        // The mask drops the bit that separates upper from lower case: 'a' (61 hex) and 'A' (41)
        // both count as 41. find looks in one chain only, so names that it treats as equal must
        // hash alike.
        h = (b & 0x5F) ^ ((h << 5) | (h >> 27));
    }
    return h % bucketCount;
}

gbitmapEntry* gbitmapHashtable::find(const gstr& name) const
{
    if (name.isNull())
        return nullptr;
    for (const auto& entry : buckets[bucketOf(name)])
        if (entry->name.compareNoCase(name) == 0)
            return entry.get();
    return nullptr;
}

// Takes ownership in any case: a refused entry, with a null name or one already present, is
// destroyed on return.
bool gbitmapHashtable::enter(std::unique_ptr<gbitmapEntry> entry)
{
    if (!entry || entry->name.isNull() || find(entry->name))
        return false;
    auto& chain = buckets[bucketOf(entry->name)];
    // The newest at the head of its chain, as the stream form lists them.
    chain.insert(chain.begin(), std::move(entry));
    changed();
    return true;
}

int32_t gbitmapHashtable::count() const
{
    int32_t n = 0;
    for (const auto& chain : buckets)
        n += static_cast<int32_t>(chain.size());
    return n;
}

std::vector<gstr> gbitmapHashtable::names() const
{
    std::vector<gstr> out;
    for (const auto& chain : buckets)
        for (const auto& entry : chain)
            out.push_back(entry->name);
    return out;
}

// Pointers handed out by getBitmap dangle from here on. The file is left open on purpose, as
// openFile calls this after opening it.
void gbitmapHashtable::forgetPictures()
{
    defaultImage.reset();
    for (auto& chain : buckets)
        chain.clear();
    stationImages = 0;
    changed();
}

void gbitmapHashtable::empty()
{
    forgetPictures();
    closeFile();
}

void gbitmapHashtable::closeFile()
{
    if (file)
        file->close();
    // With no file, pictures not yet decoded are answered by the default picture.
    file.reset();
}

namespace {
std::string invalidLibraryText(const gstr& path)
{
    return std::string("Le fichier ") + path.c_str() + " n'est pas une collection d'images M.O.R.V.I.K. valide.";
}

// What was wrong and where: "image « A », octet 12 : nom vide".
std::string invalidityText(gimageLibraryFault fault, uint32_t offset, const gstr& name)
{
    // A null name stands for the default picture, which has none; an empty one was read as such
    // and has nothing to quote.
    std::string text = name.isNull()    ? systemText("image par défaut")
                       : name.isEmpty() ? std::string("image")
                                        : systemText("image «\u00a0") + name.c_str() + systemText("\u00a0»");
    return text + ", octet " + std::to_string(offset) + systemText("\u00a0: ") + faultText(fault);
}
}

// Drops whatever was read before the fault, so that no half-read library is used, and leaves the
// built-in picture as default. Without showErrors the answer is 1; otherwise it is 1 if the user
// chose OK to go on and 0 if not.
int gbitmapHashtable::invalidFile(const gstr& path, const invalidity& why, int showErrors)
{
    closeFile();
    forgetPictures();
    defaultImage = gbitmapEntry::makeBuiltIn();
    const std::string reason = invalidityText(why.fault, why.offset, why.name);
    journalFault(std::string("Collection d'images invalide\xa0: ") + path.c_str() + " (" + reason + ")");
    if (!showErrors)
        return 1;
    return showMessage((invalidLibraryText(path) + "\n\n" + reason).c_str(),
                       messageStyle::okCancel | messageStyle::iconExclamation) == messageAnswer::ok;
}

// Through the read-ahead buffer: names and headers come a few bytes at a time.
std::unique_ptr<gfile> gbitmapHashtable::openLibrary(const gfileName& path, int showErrors)
{
    auto opened = std::make_unique<gfile>();
    if (!opened->open(path, gfile::modeRead, 0, showErrors))
        return nullptr;
    return opened;
}

// Needs an open file and an empty defaultImage entry to fill. Reads the unnamed default picture
// first, then name, header and data by turns until no name is left. Returns the first fault with
// its place and picture, or a blank result.
gbitmapHashtable::invalidity gbitmapHashtable::readHeaders()
{
    const uint32_t fileLength = file->getLength();
    invalidity why;
    why.fault = defaultImage->readHeader(*file, fileLength);
    if (why.fault != gimageLibraryFault::none)
        return why;
    defaultImage->loadPixels(*file);
    if (!defaultImage->isDecoded()) {
        why.fault = gimageLibraryFault::defaultUndecodable;
        return why;
    }
    for (;;) {
        // Noted before the name is read, so that a fault is reported at the start of the picture's
        // record.
        why.offset = file->getPosition();
        bool ended = false;
        why.name = readName(*file, ended);
        if (why.name.isNull())
            return invalidity();
        if (!ended)
            why.fault = gimageLibraryFault::nameWithoutEnd;
        else if (why.name.length == 0)
            why.fault = gimageLibraryFault::emptyName;
        else if (find(why.name))
            why.fault = gimageLibraryFault::repeatedName;
        if (why.fault != gimageLibraryFault::none)
            return why;
        auto entry = std::make_unique<gbitmapEntry>(why.name);
        // Moving the entry into the table does not move the object, so this pointer stays good. A
        // bad header leaves the entry in the table; the callers then discard the whole table.
        gbitmapEntry* made = entry.get();
        enter(std::move(entry));
        why.fault = made->readHeader(*file, fileLength);
        if (why.fault != gimageLibraryFault::none)
            return why;
    }
}

// Returns 1 when no path is set, 0 when the set file can't be opened, and invalidFile's answer for
// a faulty one. On each of these ways a defaultImage is left in place, which is what stops
// getBitmap from opening the file again at each request.
int gbitmapHashtable::openFile(int showErrors)
{
    if (file)
        throw gtextException("file already open in gbitmapHashtable::openFile()");
    gfileName path;
    const bool pathSet = getImageLibraryPath(path) != 0;
    if (pathSet)
        file = openLibrary(path, showErrors);
    forgetPictures();
    defaultImage = std::make_unique<gbitmapEntry>();
    if (!file) {
        defaultImage = gbitmapEntry::makeBuiltIn();
        return pathSet ? 0 : 1;
    }
    const invalidity why = readHeaders();
    const int result = why.fault == gimageLibraryFault::none ? 1 : invalidFile(path.path, why, showErrors);
    changed();
    return result;
}

int gbitmapHashtable::checkLibraryFile(const gfileName& path, int showErrors)
{
    // A table of its own, so that the pictures and the file in use are not touched while another
    // file is tried.
    gbitmapHashtable probe;
    probe.file = openLibrary(path, showErrors);
    if (!probe.file)
        return 0;
    probe.defaultImage = std::make_unique<gbitmapEntry>();
    const invalidity why = probe.readHeaders();
    const bool valid = why.fault == gimageLibraryFault::none;
    probe.closeFile();
    if (!valid && showErrors)
        showMessage((invalidLibraryText(path.path) + "\n\n" + invalidityText(why.fault, why.offset, why.name)).c_str(),
                    messageStyle::ok | messageStyle::iconExclamation);
    return valid ? 1 : 0;
}

// The pointer belongs to the library and holds until the pictures are forgotten. An unknown name,
// a picture that can't be decoded and one still undecoded after the file was closed all give the
// default picture.
gbitmapEntry* gbitmapHashtable::getBitmap(const gstr& name)
{
    if (!defaultImage)
        openFile(1);
    gbitmapEntry* entry = find(name);
    if (!entry)
        return defaultImage.get();
    if (entry->isDecoded() || file) {
        if (file && !entry->isDecoded()) {
            entry->loadPixels(*file);
            // Reported here because countLoadedImages and transmitState now include one more
            // picture.
            if (entry->isDecoded())
                changed();
        }
        return entry->dataOffset == gbitmapEntry::noPixels ? defaultImage.get() : entry;
    }
    return defaultImage.get();
}

void gbitmapHashtable::reload()
{
    try {
        gmutexLock hold(stationLock);
        // Pictures adopted from a station did not come from the local file, so reading that file
        // must not replace them.
        if (stationImages)
            return;
        // The file may still be open when the first picture was asked for after the station
        // opened: read it afresh.
        closeFile();
        // Destroys the old entries. The station lock is held until the screens below have looked
        // their pictures up again.
        openFile(1);
        jhashIterator it(screenTable);
        jhashKeyedObject* element = nullptr;
        while (it.get(element))
            jhashTypedTable<gscreen>::elementOf(element)->reloadImages();
        // The pictures that the screens asked for are decoded by now; the rest can no longer be
        // read.
        closeFile();
    } catch (const std::exception& e) {
        // No exception of this kind leaves reload; the file is closed so that a later openFile
        // does not throw.
        closeFile();
        journalFault(std::string("Relecture de la collection d'images impossible\xa0: ") + e.what());
    }
}

void gbitmapHashtable::adoptStationImages()
{
    if (count() == 0)
        return;
    // Replaces the default received with the pictures; the mark set next makes reload keep the
    // table as it is.
    defaultImage = gbitmapEntry::makeBuiltIn();
    stationImages = 1;
    changed();
}

int32_t gbitmapHashtable::countLoadedImages() const
{
    // Starts at 1 for the default picture, which is not in the chains.
    int32_t n = 1;
    for (const auto& chain : buckets)
        n += static_cast<int32_t>(std::count_if(chain.begin(), chain.end(), [](const auto& e) { return e->isDecoded(); }));
    return n;
}

void gbitmapHashtable::transmitState(gbyteStream& stream) const
{
    stream.writeByte(startByte);
    // Sent under its null name, by which receiveItems recognises it. Pictures never decoded are
    // skipped below, so the peer shows the default in their place.
    if (defaultImage && defaultImage->isDecoded())
        defaultImage->transmitState(stream);
    for (const auto& chain : buckets)
        for (const auto& entry : chain)
            if (entry->isDecoded())
                entry->transmitState(stream);
    stream.writeByte(endByte);
}

void gbitmapHashtable::receiveState(gbyteStream& stream, gremoteStation* station)
{
    forgetPictures();
    if (stream.readByte() != startByte)
        throw fsocketError::badData;
    receiveItems(stream, station);
}

void gbitmapHashtable::receiveItems(gbyteStream& stream, gremoteStation* station)
{
    // Repeated here for callers that have read the start byte themselves and come in directly.
    forgetPictures();
    for (;;) {
        const uint8_t item = stream.readByte();
        if (item == endByte)
            break;
        if (item != gbitmapEntry::itemByte)
            throw fsocketError::badData;
        auto entry = std::make_unique<gbitmapEntry>();
        entry->receiveState(stream);
        if (station) {
            // Charged to the station for each picture as it arrives, before it enters the table,
            // and not once at the end of the stream.
            station->image().countReceivedItems(1);
            // Decoded, a picture may take a thousand times its coded bytes.
            station->image().countImageMemory(static_cast<int64_t>(entry->footprint()));
        }
        // A null name marks the default picture, allowed once; a second one is bad data, just like
        // a repeated name.
        if (entry->name.isNull()) {
            if (defaultImage)
                throw fsocketError::badData;
            defaultImage = std::move(entry);
        } else if (!enter(std::move(entry))) {
            throw fsocketError::badData;
        }
    }
    if (!defaultImage)
        defaultImage = gbitmapEntry::makeBuiltIn();
    changed();
}

// ---- the stored path ----

void setImageLibraryPath(const gfileName& file)
{
    gmutexLock hold(imageLibraryMutex);
    imageLibraryPath.name = file.name;
    imageLibraryPath.path = file.path;
}

void clearImageLibraryPath()
{
    gmutexLock hold(imageLibraryMutex);
    imageLibraryPath.name = gstr();
    imageLibraryPath.path = gstr();
}

int getImageLibraryPath(gfileName& out)
{
    gmutexLock hold(imageLibraryMutex);
    out.name = imageLibraryPath.name;
    out.path = imageLibraryPath.path;
    // A null path means none was set; out is overwritten either way.
    return imageLibraryPath.path.isNull() ? 0 : 1;
}

int chooseImageLibraryFile(gfileName& file)
{
    // Starts the dialog from the current path. The choice goes to the caller only and takes effect
    // through setImageLibraryPath.
    getImageLibraryPath(file);
    return file.browse(gfileName::browseOpen, imageFileType, gstr("Choisir une collection d'images"));
}

namespace {
// A start-up cut short before the setting was read must not delete it at shut-down.
std::atomic<bool> settingRead{false};
}

void loadImageLibrarySetting()
{
    // Set before the query, so that a registry without the value also counts as read and a later
    // save may write or delete it.
    settingRead = true;
    gstr path;
    if (gregistryKey(gstr(settingsKey)).queryString(gstr(pathValue), path) && !path.isEmpty())
        setImageLibraryPath(gfileName(path));
}

void saveImageLibrarySetting()
{
    if (!settingRead)
        return;
    gfileName path;
    const gregistryKey settings{gstr(settingsKey)};
    if (getImageLibraryPath(path) && !path.path.isEmpty())
        settings.writeString(gstr(pathValue), path.path);
    else
        settings.deleteValue(gstr(pathValue));
}
