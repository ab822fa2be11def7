// A run-time dialog as another computer sends it, read from any bytes for a peer before 600,
// at 600 or later (the first byte chooses), followed by the line changes of its lists and
// menus. A read either throws one of the stream's errors (bad data, or a short stream), or
// gives a dialog that writes itself back in a form that reads back whole; it never
// holds more items or buttons than ids exist for.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "fuzzInput.h"
#include "script/gruntimeDialog.h"

namespace {

class fuzzDialog : public gruntimeDialog {
public:
    int onInit() override { return 1; }
    int32_t onButton(int32_t) override { return 0; }
};

std::vector<unsigned char> written(const gruntimeDialog& dialog, int32_t version)
{
    gmemoryStream out;
    out.version = version;
    dialog.writeTo(out);
    out.flush();
    return {out.bytes(), out.bytes() + out.size()};
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    uint8_t choice = in.byte();
    int32_t version = choice % 3 == 0 ? 599 : choice % 3 == 1 ? 600 : 601;
    std::string peer = in.rest();

    gmemoryStream stream;
    stream.version = version;
    stream.setBytes(peer.data(), peer.size());
    fuzzDialog dialog;
    try {
        dialog.readFrom(stream);
        for (int32_t i = 0; i < dialog.itemCount() && stream.readPosition() < peer.size(); ++i)
            dialog.findItem(i)->readLineChanges(stream);
    } catch (fsocketError e) {
        FUZZ_CHECK(e == fsocketError::badData || e == fsocketError::endOfFile);
        return 0;
    }
    FUZZ_CHECK(dialog.itemCount() <= gruntimeDialog::maximumItems);
    FUZZ_CHECK(dialog.buttonList().size() <= static_cast<size_t>(gruntimeDialog::maximumButtons + 1));

    // What it writes reads back whole, to a dialog of the same shape. (Doubles are written with
    // 16 digits, which not every double survives, so the bytes may differ there.)
    std::vector<unsigned char> first = written(dialog, version);
    gmemoryStream again;
    again.version = version;
    again.setBytes(first.data(), first.size());
    fuzzDialog copy;
    try {
        copy.readFrom(again);
    } catch (fsocketError) {
        FUZZ_CHECK(!"a dialog's own form did not read back");
    }
    FUZZ_CHECK(again.readPosition() == first.size());
    FUZZ_CHECK(copy.itemCount() == dialog.itemCount());
    FUZZ_CHECK(copy.buttonList().size() == dialog.buttonList().size());
    FUZZ_CHECK(written(copy, version).size() == first.size());
    return 0;
}
