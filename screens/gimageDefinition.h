#pragma once
// One IMAGE block: a picture of the station file. BOUNDS gives its rectangle around its hot
// spot (the corners in either order), SIZE the length of its coded data, and the BITMAP lines
// the data as Base64 text (any number of lines; other characters are skipped). At END the first
// SIZE decoded bytes are decoded into the picture, which then enters imageLibrary; a block whose
// picture did not enter is incomplete. Once the whole file is read, releaseImageDefinitions
// hands the pictures to the library and empties the table.
#include <cstdint>
#include <memory>

#include "base/gbyteQueue.h"
#include "definition/gdefinitionObject.h"

class gbitmapEntry;

class gimageDefinition : public gdefinitionObject {
public:
    gimageDefinition();
    ~gimageDefinition() override;

    // Made at the first BOUNDS or SIZE; handed to imageLibrary when it enters (null then).
    std::unique_ptr<gbitmapEntry> picture;
    // 1 once the picture is in imageLibrary (the library owns it then).
    int32_t entered = 0;
    int32_t sizeGiven = 0;
    // Collects the decoded bytes of the BITMAP lines.
    gbase64Decoder decoder;

    gdatabaseTableType* getClass() const override;

    // BITMAP (always accepted), BOUNDS and SIZE (once each); TITLE goes to the base.
    int setAttribute(int32_t token, const gstr& value) override;
    void setDefaults() override;
    int isComplete() override;

private:
    gbitmapEntry& pictureToFill();
};

// After the whole station file was read, under stationLock: the library adopts the entered
// pictures, the definitions go, and every screen takes up its pictures.
void releaseImageDefinitions();
