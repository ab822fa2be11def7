// The user store and the sign-on record from outside: any bytes as the file, as the older
// settings value and as a record in both link forms, checked with a binding taken from the input. Nothing may crash; an accepted store holds one built-in
// user and what it holds is written back to a store that is accepted again.
#include <cstdlib>
#include <string>

#include "base/fsocketError.h"
#include "base/gbyteStream.h"
#include "definition/gsignOnState.h"
#include "fuzzInput.h"
#include "network/guser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzInput in(data, size);
    gmachineBinding binding;
    for (uint8_t& b : binding.value)
        b = in.byte();
    if (in.byte() & 1)
        binding.alternates = {1, 2, 3};
    uint32_t salt = static_cast<uint32_t>(in.byte()) << 8 | in.byte();
    std::string bytes(reinterpret_cast<const char*>(data), size);

    guserTable current;
    if (parseUserData(current, bytes, binding)) {
        guserTable again;
        if (!parseUserData(again, encodeUsers(current, binding), binding) || again.countEntries() != current.countEntries())
            std::abort();
    }
    guserTable legacy;
    if (parseLegacyUserData(legacy, bytes, binding, salt)) {
        int builtIn = 0;
        for (guser* u : legacy.all())
            builtIn += u->builtIn;
        if (builtIn != 1)
            std::abort();
    }
    for (int32_t version : {516, 601}) {
        gmemoryStream link;
        link.version = version;
        link.setBytes(data, size);
        gsignOnState record(0);
        try {
            record.readFrom(link);
            // What was taken writes back and reads again the same.
            gmemoryStream again;
            again.version = version;
            record.writeTo(again);
            again.flush();
            gsignOnState copy(0);
            copy.readFrom(again);
            if (copy.signedOnLevel != record.signedOnLevel || !(copy.signOffTime == record.signOffTime))
                std::abort();
        } catch (fsocketError) {
        }
        gmemoryStream shortForm;
        shortForm.version = version;
        shortForm.setBytes(data, size);
        try {
            record.readNameOnly(shortForm);
        } catch (fsocketError) {
        }
    }
    return 0;
}
