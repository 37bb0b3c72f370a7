// The module's single export. Kept out of the layer's static library so that
// only the module itself defines and exports it.
#include "gmpi/factory.h"

extern "C" __declspec(dllexport) std::int32_t MP_STDCALL MP_GetFactory(void** returnInterface)
{
    if (returnInterface == nullptr)
        return gmpi::MP_FAIL;
    return MpFactory::instance().queryInterface(gmpi::iid::unknown, returnInterface);
}
