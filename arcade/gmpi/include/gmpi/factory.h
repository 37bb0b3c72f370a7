// The module's plug-in factory: a registry of creators keyed by subtype and
// identifier, filled by static initialisers through RegisterPlugin and handed
// to the host by MP_GetFactory.
#pragma once

#include "gmpi/interfaces.h"

#include <map>
#include <string>
#include <utility>

namespace gmpi {
using MP_CreateFunc2 = IMpUnknown* (*)();
} // namespace gmpi

class MpFactory final : public gmpi::IMpFactory2 {
public:
    // The one factory of the module; lives until the module is unloaded.
    static MpFactory& instance();

    // Adds a creator; a second registration of the same subtype and
    // identifier is ignored. Returns MP_OK.
    std::int32_t registerPlugin(std::int32_t subType, const wchar_t* uniqueId, gmpi::MP_CreateFunc2 create);

    // IMpUnknown: answers IMpFactory2, IMpFactory and IMpUnknown. The
    // factory is not reference counted: addRef and release return 1.
    std::int32_t MP_STDCALL queryInterface(const gmpi::MpGuid& iid, void** returnInterface) override;
    std::int32_t MP_STDCALL addRef() override;
    std::int32_t MP_STDCALL release() override;

    // IMpFactory
    std::int32_t MP_STDCALL createInstance(const wchar_t* uniqueId, std::int32_t subType, gmpi::IMpUnknown* host,
                                           void** returnInterface) override;
    std::int32_t MP_STDCALL getSdkInformation(std::int32_t& returnSdkVersion, std::int32_t maxChars,
                                              wchar_t* returnCompilerInformation) override;

    // IMpFactory2
    std::int32_t MP_STDCALL createInstance2(const wchar_t* uniqueId, std::int32_t subType,
                                            void** returnInterface) override;

private:
    MpFactory() = default;

    std::map<std::pair<std::int32_t, std::wstring>, gmpi::MP_CreateFunc2> creators;
};

// Registers a creator with the module's factory; returns MP_OK, so that it
// can initialise a static.
std::int32_t RegisterPlugin(std::int32_t subType, const wchar_t* uniqueId, gmpi::MP_CreateFunc2 create);

// The module's entry point, exported undecorated.
extern "C" std::int32_t MP_STDCALL MP_GetFactory(void** returnInterface);
