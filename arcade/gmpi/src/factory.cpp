/*
 * Keeps the module's creators in one map and builds plug-in objects from it on request.
 * Registration has to come before a lookup can succeed; RegisterPlugin and the lookups share the
 * single instance. createInstance2 does the lookup and construction, and createInstance adds the
 * optional host binding on top. Exceptions during lookup or construction become return codes, so
 * they do not cross the binary interface.
 */
#include "gmpi/factory.h"

#include <cstring>
#include <cwchar>

namespace gmpi {
bool operator==(const MpGuid& a, const MpGuid& b)
{
    return std::memcmp(&a, &b, sizeof(MpGuid)) == 0;
}
} // namespace gmpi

using namespace gmpi;

MpFactory& MpFactory::instance()
{
    // Built on first use, so a static initialiser in another source file can register before this
    // file's own statics are set up.
    static MpFactory factory;
    return factory;
}

std::int32_t MpFactory::registerPlugin(std::int32_t subType, const wchar_t* uniqueId, MP_CreateFunc2 create)
{
    // emplace leaves an existing entry alone, so the first creator for a key wins. A null
    // identifier is skipped because std::wstring cannot be built from it.
    if (uniqueId != nullptr)
        creators.emplace(std::make_pair(subType, std::wstring(uniqueId)), create);
    return MP_OK;
}

std::int32_t MpFactory::queryInterface(const MpGuid& iid, void** returnInterface)
{
    if (returnInterface == nullptr)
        return MP_FAIL;
    // The three interfaces form one inheritance chain, so the same pointer serves them all.
    if (iid == iid::factory2 || iid == iid::factory || iid == iid::unknown) {
        *returnInterface = static_cast<IMpFactory2*>(this);
        addRef();
        return MP_OK;
    }
    *returnInterface = nullptr;
    return MP_NOSUPPORT;
}

std::int32_t MpFactory::addRef()
{
    return 1;
}

std::int32_t MpFactory::release()
{
    return 1;
}

std::int32_t MpFactory::createInstance2(const wchar_t* uniqueId, std::int32_t subType, void** returnInterface)
{
    if (returnInterface == nullptr)
        return MP_FAIL;
    *returnInterface = nullptr;
    if (uniqueId == nullptr)
        return MP_NOSUPPORT;

    MP_CreateFunc2 create = nullptr;
    // Building the wstring key allocates memory and may throw.
    try {
        const auto found = creators.find(std::make_pair(subType, std::wstring(uniqueId)));
        if (found != creators.end())
            create = found->second;
    } catch (...) {
        return MP_FAIL;
    }
    // Covers both a key that is not registered and one registered with a null creator.
    if (create == nullptr)
        return MP_NOSUPPORT;

    // The new object's first reference goes to the caller as it is.
    IMpUnknown* object = nullptr;
    try {
        object = create();
    } catch (...) {
        return MP_FAIL;
    }
    if (object == nullptr)
        return MP_FAIL;
    *returnInterface = object;
    return MP_OK;
}

std::int32_t MpFactory::createInstance(const wchar_t* uniqueId, std::int32_t subType, IMpUnknown* host,
                                       void** returnInterface)
{
    // Also clears the output on failure, so returnInterface needs no second check here.
    const std::int32_t result = createInstance2(uniqueId, subType, returnInterface);
    if (result != MP_OK)
        return result;

    auto* object = static_cast<IMpUnknown*>(*returnInterface);
    IMpLegacyInitialization* legacy = nullptr;
    if (object->queryInterface(iid::legacyInitialization, reinterpret_cast<void**>(&legacy)) == MP_OK &&
        legacy != nullptr) {
        // The result is ignored: an object that refuses the host is still returned. The release
        // below gives back only the reference from the query, and the caller keeps the one from
        // creation.
        legacy->setHost(host);
        legacy->release();
    }
    return MP_OK;
}

std::int32_t MpFactory::getSdkInformation(std::int32_t& returnSdkVersion, std::int32_t maxChars,
                                          wchar_t* returnCompilerInformation)
{
    returnSdkVersion = 3; // interface generation of this factory
    // Requiring maxChars above 0 keeps maxChars - 1 from turning into a huge unsigned length.
    if (returnCompilerInformation != nullptr && maxChars > 0) {
        const wchar_t* compiler = L"MinGW-w64 GCC";
        std::size_t length = std::wcslen(compiler);
        // The text has 13 characters. With maxChars 6 the length is cut to 5, giving "MinGW" and
        // the zero; with 1 only the zero is written.
        if (length > static_cast<std::size_t>(maxChars - 1))
            length = static_cast<std::size_t>(maxChars - 1);
        std::wmemcpy(returnCompilerInformation, compiler, length);
        returnCompilerInformation[length] = L'\0';
    }
    return MP_OK;
}

std::int32_t RegisterPlugin(std::int32_t subType, const wchar_t* uniqueId, gmpi::MP_CreateFunc2 create)
{
    return MpFactory::instance().registerPlugin(subType, uniqueId, create);
}
