// The module's two GUI plug-ins, registered with the factory at load, the
// memory element first.
#include "pastimo_gui.h"

#include "gmpi/factory.h"

namespace {
[[maybe_unused]] const std::int32_t registerMemoryGui =
    RegisterPlugin(gmpi::MP_SUB_TYPE_GUI2, L"BWK Nuvoma Memory", &PastimoGui<0>::create);
[[maybe_unused]] const std::int32_t registerLanderGui =
    RegisterPlugin(gmpi::MP_SUB_TYPE_GUI2, L"BWK Nuvoma2 Lander", &PastimoGui<1>::create);
} // namespace
