#pragma once
// The image library: named pictures that screens draw, plus one default picture that stands in
// for every name that is unknown or whose pixels cannot be had. imageLibrary serves the open
// station; a linked computer's station carries its own, filled from the link.
//
// Sources of imageLibrary: the library file whose path the operator chose (read lazily: opening
// reads the headers, a picture is decoded when first asked for while the file is open), or the
// station file's IMAGE blocks, which enter decoded pictures while the station is read; the
// library then holds those and the built-in default, and the file is not consulted.
//
// Library file (big-endian, no signature): the default picture's 12-byte header and coded data,
// then for each named picture its name, a 0 byte, its header and its data, up to the end of the
// file. Header: hotX, hotY, width, height (signed 16-bit), data length (unsigned 32-bit). Names
// are compared without regard to case; an empty or repeated name, a short header or data that
// run past the end make the whole file invalid, and the library holds the built-in default.
//
// Stream form (link and station cache): byte 38, the default picture then every named picture
// as items, byte 40. Item: byte 39, the name (null for the default), the bounds, the data length
// and the coded data. Only decoded pictures are sent. A receiver throws fsocketError::badData for
// an unknown item byte, a second default, a repeated name or data that do not decode.
//
// Threads: the contents change under stationLock (reload, the station's close) or on the thread
// that reads the station, and are read by the user-interface thread that draws.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/gfileName.h"
#include "base/grectangle.h"
#include "base/gstr.h"
#include "screens/gpixelCoding.h"

class gbyteStream;
class gfile;
class gremoteStation;

// Why a library file is not valid, as the journal line and the box of an invalid file say it.
enum class gimageLibraryFault {
    none,
    emptyFile,
    shortHeader,        // a header cut by the file's end
    sizeBeyondBound,    // sides or data length past the bounds of pictures (gpixelCoding.h)
    dataPastEnd,        // data that run past the file's end
    defaultUndecodable, // the default picture's data do not make its picture
    nameWithoutEnd,     // a name cut by the file's end before its 0 byte
    emptyName,
    repeatedName, // without regard to case
};

class gbitmapEntry {
public:
    // dataOffset: the pixels' state, or above builtIn the file offset of the coded data.
    static constexpr int32_t noPixels = -1;
    static constexpr int32_t decoded = 0;
    static constexpr int32_t builtIn = 1;
    static constexpr uint8_t itemByte = 39;

    explicit gbitmapEntry(gstr name = gstr()) : name(std::move(name)) {}

    gstr name; // null for a default picture
    gimageBitmaps bitmaps;
    // Relative to the hot spot: (-hotX, -hotY, width - hotX, height - hotY); null until set.
    grectangle bounds;
    int32_t dataOffset = noPixels;
    uint32_t dataLength = 0;

    int32_t width() const;
    int32_t height() const;
    bool isDecoded() const { return dataOffset == decoded; }

    // The built-in 24 by 25 picture.
    static std::unique_ptr<gbitmapEntry> makeBuiltIn();

    // The 12-byte header at the file's position; the data are skipped. Pixels none and the
    // fault when the header is short, its sizes are out of bounds or the data run past the
    // file's end (fileLength).
    gimageLibraryFault readHeader(gfile& file, uint32_t fileLength);
    // Decodes the data at dataOffset; nothing for pixels decoded, built in or none.
    void loadPixels(gfile& file);
    // Decodes given data for these bounds; 1 when they make the picture.
    int setPixels(const uint8_t* data, uint32_t length);
    // The memory the entry holds with its decoded pixels.
    size_t footprint() const;

    void transmitState(gbyteStream& stream) const;
    // After the item byte.
    void receiveState(gbyteStream& stream);
};

class gbitmapHashtable {
public:
    static constexpr int32_t bucketCount = 20;
    static constexpr uint8_t startByte = 38;
    static constexpr uint8_t endByte = 40;

    gbitmapHashtable();
    ~gbitmapHashtable();
    gbitmapHashtable(const gbitmapHashtable&) = delete;
    gbitmapHashtable& operator=(const gbitmapHashtable&) = delete;

    // Reads the library from the file at the stored path; returns 1, or 0 when a path is set
    // and the file does not open, or when the operator cancels the message of an invalid file
    // (shown with showErrors only). Throws gtextException when a file is open.
    int openFile(int showErrors);
    // Whether the file is an image library that openFile would read whole (headers and the
    // default picture), without touching any library in use: 1, or 0 when it does not open or
    // is not valid (told in a box with showErrors).
    static int checkLibraryFile(const gfileName& path, int showErrors);
    // Entries still undecoded stay, and are drawn as the default from then on.
    void closeFile();
    bool isFileOpen() const { return file != nullptr; }
    // The entry to draw for a name: never null. Reads the library first when it has no default.
    gbitmapEntry* getBitmap(const gstr& name);
    // imageLibrary read again from its file (an open file closed first) and every screen of the
    // open station taking up its pictures; nothing while the station's own pictures are in use.
    // Takes stationLock. Nothing it meets escapes: a failure is journaled.
    void reload();
    // After the station's IMAGE blocks: when they entered pictures, those are the library.
    void adoptStationImages();
    // 1 plus the named pictures decoded: what the library adds to a station transfer.
    int32_t countLoadedImages() const;
    // Every picture and the default deleted, the file closed; the station's pictures no longer.
    void empty();

    // Enters a named picture; false (the entry not taken) when the name is there already.
    bool enter(std::unique_ptr<gbitmapEntry> entry);
    gbitmapEntry* find(const gstr& name) const;
    int32_t count() const;
    // The names of the pictures, in the order of the stream form.
    std::vector<gstr> names() const;
    const gbitmapEntry* defaultPicture() const { return defaultImage.get(); }
    bool holdsStationImages() const { return stationImages != 0; }

    void transmitState(gbyteStream& stream) const;
    // Changes with whatever transmitState would write differently (a picture entered, decoded
    // or forgotten, the default replaced): a copy of the stream form made at one count holds
    // while the count stays.
    uint64_t changeCount() const { return changes.load(std::memory_order_relaxed); }
    // From the start byte on. Replaces everything the library held; counts each picture on
    // the station when given, which refuses a library past its bound.
    void receiveState(gbyteStream& stream, gremoteStation* station = nullptr);
    // The same after a start byte that the caller read itself.
    void receiveItems(gbyteStream& stream, gremoteStation* station = nullptr);

    // The bucket of a name (case-insensitive).
    static uint32_t bucketOf(const gstr& name);

private:
    // Where and why the open file is not a valid library: the byte where the record at fault
    // starts and its picture's name (null for the default).
    struct invalidity {
        gimageLibraryFault fault = gimageLibraryFault::none;
        uint32_t offset = 0;
        gstr name;
    };

    void forgetPictures();
    int invalidFile(const gstr& path, const invalidity& why, int showErrors);
    static std::unique_ptr<gfile> openLibrary(const gfileName& path, int showErrors);
    // The open file's default picture and the headers of its named pictures: fault none when
    // the file is a valid library.
    invalidity readHeaders();
    void changed() { changes.fetch_add(1, std::memory_order_relaxed); }

    std::array<std::vector<std::unique_ptr<gbitmapEntry>>, bucketCount> buckets;
    std::unique_ptr<gbitmapEntry> defaultImage;
    std::unique_ptr<gfile> file;
    int32_t stationImages = 0;
    std::atomic<uint64_t> changes{0};
};

extern gbitmapHashtable imageLibrary;

// The stored path of the library file ("ImageLib"), guarded by its own mutex.
void setImageLibraryPath(const gfileName& file);
void clearImageLibraryPath();
// 1 with the path when one is set.
int getImageLibraryPath(gfileName& out);
// The file dialog for an image collection, starting at the stored path; 1 when one was chosen
// (in file). The choice is not stored.
int chooseImageLibraryFile(gfileName& file);

// Start-up: the "ImageLib" setting becomes the stored path (the library is read on first use).
void loadImageLibrarySetting();
// Shut-down: the stored path is written to "ImageLib", or the value deleted when none is set;
// nothing when the setting was never read (a start-up cut short).
void saveImageLibrarySetting();
