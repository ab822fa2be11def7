// The user store from outside: any bytes as the file and as the older settings value, checked
// with a binding taken from the input. Nothing may crash; an accepted store holds one built-in
// user and what it holds is written back to a store that is accepted again.
#include <cstdlib>
#include <string>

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
    return 0;
}
