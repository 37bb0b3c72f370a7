// GMPI plug-in interfaces as a module sees them: identifiers, return codes,
// the factory, the GUI element and the host objects it talks to.
//
// Binary rules: each interface is an abstract class with single inheritance
// and no virtual destructor, so its vtable is its declaration order and a
// derived interface appends to it. Slot numbers are given in the comments.
#pragma once

#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows the callee clears the stack under this convention, so both sides must agree or
// the stack is corrupted. 64-bit Windows has a single standard convention and needs no keyword.
#define MP_STDCALL __stdcall
#else
#define MP_STDCALL
#endif

namespace gmpi {

// 16 bytes; data1..data3 little-endian in memory.
struct MpGuid {
    // The widths 4 + 2 + 2 + 8 add up to 16 without padding. On a little-endian machine a data1 of
    // 0x9A7904B7 is stored as B7 04 79 9A.
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
// operator== compares raw bytes, so padding here could make equal identifiers look different.
static_assert(sizeof(MpGuid) == 16, "MpGuid is 16 bytes");

// Defined in factory.cpp, so code that compares identifiers has to link with that file.
bool operator==(const MpGuid& a, const MpGuid& b);
inline bool operator!=(const MpGuid& a, const MpGuid& b) { return !(a == b); }

// Return codes.
constexpr std::int32_t MP_OK = 0;         // success; for pointer events: hit
// A success that is not 0: a test against MP_OK alone would take it for a failure.
constexpr std::int32_t MP_HANDLED = 1;    // success, the host stops processing
constexpr std::int32_t MP_FAIL = -1;
// Has the same value as MP_FAIL, so a caller cannot tell a miss from an error by the number.
constexpr std::int32_t MP_UNHANDLED = -1; // miss, not handled
// The queryInterface implementations of this module return this after setting the output to null;
// a null output pointer gives MP_FAIL instead.
constexpr std::int32_t MP_NOSUPPORT = -2; // unknown interface or identifier
constexpr std::int32_t MP_CANCEL = -3;

// Plug-in subtypes of the factory.
constexpr std::int32_t MP_SUB_TYPE_AUDIO = 0;
// The subtype is half of the factory's lookup key. One identifier can be registered once under
// each subtype, and a request with another subtype does not find it.
constexpr std::int32_t MP_SUB_TYPE_GUI = 1;
constexpr std::int32_t MP_SUB_TYPE_GUI2 = 2;
constexpr std::int32_t MP_SUB_TYPE_CONTROLLER = 4;

// Flags of IMpContextItemSink::AddItem (platform menu bits).
constexpr std::int32_t MP_MENU_GRAYED = 1;
// The flags are single bits that add up: a grayed and ticked item is 1 + 4 = 5.
constexpr std::int32_t MP_MENU_BREAK = 2;
constexpr std::int32_t MP_MENU_TICKED = 4;
constexpr std::int32_t MP_MENU_SEPARATOR = 8;
constexpr std::int32_t MP_MENU_SUB_MENU_BEGIN = 16;
constexpr std::int32_t MP_MENU_SUB_MENU_END = 32;

namespace iid {
// {00000000-0000-C000-0000-000000000046}
inline constexpr MpGuid unknown{0x00000000, 0x0000, 0xC000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {9A7904B7-7F7F-4D61-B558-C1A6695BB638}
inline constexpr MpGuid factory{0x9A7904B7, 0x7F7F, 0x4D61, {0xB5, 0x58, 0xC1, 0xA6, 0x69, 0x5B, 0xB6, 0x38}};
// {91C3D2EE-C701-4F35-91A6-094DC7E05976}
inline constexpr MpGuid factory2{0x91C3D2EE, 0xC701, 0x4F35, {0x91, 0xA6, 0x09, 0x4D, 0xC7, 0xE0, 0x59, 0x76}};
// {0B471002-5627-4D46-984E-C0DC79D0AD35}
inline constexpr MpGuid legacyInitialization{0x0B471002, 0x5627, 0x4D46, {0x98, 0x4E, 0xC0, 0xDC, 0x79, 0xD0, 0xAD, 0x35}};
// {9CD06775-F5C2-4321-812D-0958153294B8}
inline constexpr MpGuid userInterface2{0x9CD06775, 0xF5C2, 0x4321, {0x81, 0x2D, 0x09, 0x58, 0x15, 0x32, 0x94, 0xB8}};
// {21B0EC11-6B66-4B72-928E-77E93A31A628}
inline constexpr MpGuid userInterface2B{0x21B0EC11, 0x6B66, 0x4B72, {0x92, 0x8E, 0x77, 0xE9, 0x3A, 0x31, 0xA6, 0x28}};
// {BC152E7E-7FB8-4921-84EE-BED7CFD9A897}
inline constexpr MpGuid contextItemSink{0xBC152E7E, 0x7FB8, 0x4921, {0x84, 0xEE, 0xBE, 0xD7, 0xCF, 0xD9, 0xA8, 0x97}};
// {AB8FFB21-44FF-42B7-8885-29431399E7E4}
inline constexpr MpGuid string{0xAB8FFB21, 0x44FF, 0x42B7, {0x88, 0x85, 0x29, 0x43, 0x13, 0x99, 0xE7, 0xE4}};
// {DE009D92-E281-4F92-9996-200F49690028}
inline constexpr MpGuid userInterfaceHost2{0xDE009D92, 0xE281, 0x4F92, {0x99, 0x96, 0x20, 0x0F, 0x49, 0x69, 0x00, 0x28}};
} // namespace iid

// Without a virtual destructor, an object must not be deleted through an interface pointer;
// release ends its use. Adding one would also take up vtable space and shift the slots of the
// derived interfaces.
class IMpUnknown {
public:
    // On success the caller owns one more reference and has to release it. The pointer written
    // must already be cast to the requested interface, since a void pointer carries no type that
    // could adjust it later.
    virtual std::int32_t MP_STDCALL queryInterface(const MpGuid& iid, void** returnInterface) = 0; // 0
    // The returned count is no basis for decisions: MpFactory answers 1 at every call.
    virtual std::int32_t MP_STDCALL addRef() = 0;                                                // 1
    virtual std::int32_t MP_STDCALL release() = 0;                                               // 2
};

class IMpFactory : public IMpUnknown {
public:
    // MpFactory passes host on only to objects that answer IMpLegacyInitialization.
    virtual std::int32_t MP_STDCALL createInstance(const wchar_t* uniqueId, std::int32_t subType, IMpUnknown* host,
                                                   void** returnInterface) = 0;                           // 3
    // maxChars counts the terminating zero too, so MpFactory writes at most maxChars - 1
    // characters of text.
    virtual std::int32_t MP_STDCALL getSdkInformation(std::int32_t& returnSdkVersion, std::int32_t maxChars,
                                                      wchar_t* returnCompilerInformation) = 0;            // 4
};

class IMpFactory2 : public IMpFactory {
public:
    // Takes no host, so the caller has to bind one to the new object itself.
    virtual std::int32_t MP_STDCALL createInstance2(const wchar_t* uniqueId, std::int32_t subType,
                                                    void** returnInterface) = 0; // 5
};

// Offered by objects that want the host given to createInstance.
class IMpLegacyInitialization : public IMpUnknown {
public:
    // Sits in slot 3 like IMpUserInterface2::setHost but belongs to another identifier. MpGuiBase2
    // does not answer that identifier, so createInstance leaves its host unbound.
    virtual std::int32_t MP_STDCALL setHost(IMpUnknown* host) = 0; // 3
};

class IMpUserInterface2 : public IMpUnknown {
public:
    // MpGuiBase2 returns MP_NOSUPPORT when the object given does not offer IMpUserInterfaceHost2.
    virtual std::int32_t MP_STDCALL setHost(IMpUnknown* host) = 0;                                            // 3
    virtual std::int32_t MP_STDCALL initialize() = 0;                                                         // 4
    // data has no type of its own, so size is what tells an implementation how much it may read.
    virtual std::int32_t MP_STDCALL setPin(std::int32_t pinId, std::int32_t voice, std::int32_t size,
                                           const void* data) = 0;                                             // 5
    virtual std::int32_t MP_STDCALL receiveMessageFromAudio(std::int32_t id, std::int32_t size,
                                                            const void* messageData) = 0;                     // 6
    // The sink arrives as a plain IMpUnknown; an implementation has to query it for
    // IMpContextItemSink before it can add items.
    virtual std::int32_t MP_STDCALL populateContextMenu(float x, float y, IMpUnknown* contextMenuItemsSink) = 0; // 7
    virtual std::int32_t MP_STDCALL onContextMenu(std::int32_t selection) = 0;                                // 8
    virtual std::int32_t MP_STDCALL getToolTip(float x, float y, IMpUnknown* returnToolTipString) = 0;        // 9
};

// Appends slot 10 and leaves 0 to 9 alone, which lets MpGuiBase2 answer both user-interface
// identifiers with one pointer.
class IMpUserInterface2B : public IMpUserInterface2 {
public:
    virtual std::int32_t MP_STDCALL notifyPin(std::int32_t pinId, std::int32_t voice) = 0; // 10
};

// The host's context-menu collector; text is UTF-8.
class IMpContextItemSink : public IMpUnknown {
public:
    virtual std::int32_t MP_STDCALL AddItem(const char* text, std::int32_t id, std::int32_t flags) = 0; // 3
};

// A UTF-8 byte string handed across; getData is not necessarily terminated.
class IString : public IMpUnknown {
public:
    // The length is passed separately, so data needs no terminating zero.
    virtual std::int32_t MP_STDCALL setData(const char* data, std::int32_t size) = 0; // 3
    virtual std::int32_t MP_STDCALL getSize() = 0;                                    // 4
    // Read no more than getSize bytes; a search for a terminating zero could run past the end.
    virtual const char* MP_STDCALL getData() = 0;                                     // 5
};

// The host implements this table and the module only calls it, so the order must match the host's,
// even for methods that the module does not use.
class IMpUserInterfaceHost2 : public IMpUnknown {
public:
    // The argument order differs from setPin: voice comes last here but second there.
    virtual std::int32_t MP_STDCALL pinTransmit(std::int32_t pinId, std::int32_t size, const void* data,
                                                std::int32_t voice) = 0;                                   // 3
    virtual std::int32_t MP_STDCALL createPinIterator(IMpUnknown** returnIterator) = 0;                    // 4
    virtual std::int32_t MP_STDCALL getHandle(std::int32_t& returnValue) = 0;                              // 5
    virtual std::int32_t MP_STDCALL sendMessageToAudio(std::int32_t id, std::int32_t size,
                                                       const void* messageData) = 0;                       // 6
    virtual std::int32_t MP_STDCALL ClearResourceUris() = 0;                                               // 7
    virtual std::int32_t MP_STDCALL RegisterResourceUri(const char* resourceName, const char* resourceType,
                                                        IString* returnString) = 0;                        // 8
    virtual std::int32_t MP_STDCALL OpenUri(const char* fullUri, IMpUnknown** returnStream) = 0;           // 9
    virtual std::int32_t MP_STDCALL FindResourceU(const char* resourceName, const char* resourceType,
                                                  IString* returnString) = 0;                              // 10
    virtual std::int32_t MP_STDCALL LoadPresetFile_DEPRECATED(const char* presetFilePath) = 0;             // 11
};

} // namespace gmpi
