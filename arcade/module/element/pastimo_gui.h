// The module's GUI element: draws nothing and offers "Take a little break" in
// the host's context menu, which opens the element's game window (0 memory,
// 1 lander). The game window object lives from the first choice of the item
// until the element is destroyed.
#pragma once

#include "game_window.h"

#include "gmpi/gui_base.h"

#include <memory>

namespace pastimo {
constexpr std::int32_t breakMenuItemId = 7421;
constexpr const char* breakMenuItemText = "Take a little break";
} // namespace pastimo

template <std::int32_t N>
class PastimoGui final : public gmpi_gui::MpGuiGfxBase {
public:
    static gmpi::IMpUnknown* create()
    {
        return static_cast<gmpi::IMpUserInterface2B*>(new PastimoGui<N>());
    }

    // A right-button press is a hit, so that the host shows its menu.
    std::int32_t MP_STDCALL onPointerDown(std::int32_t flags, GmpiDrawing_API::MP1_POINT) override
    {
        return (flags & gmpi_gui_api::GG_POINTER_FLAG_SECONDBUTTON) != 0 ? gmpi::MP_OK : gmpi::MP_UNHANDLED;
    }

    std::int32_t MP_STDCALL populateContextMenu(float, float, gmpi::IMpUnknown* sink) override
    {
        gmpi::IMpContextItemSink* items = nullptr;
        if (sink == nullptr ||
            sink->queryInterface(gmpi::iid::contextItemSink, reinterpret_cast<void**>(&items)) != gmpi::MP_OK ||
            items == nullptr) {
            if (items != nullptr)
                items->release();
            return gmpi::MP_FAIL;
        }
        items->AddItem(pastimo::breakMenuItemText, pastimo::breakMenuItemId, 0);
        items->release();
        return gmpi::MP_OK;
    }

    std::int32_t MP_STDCALL onContextMenu(std::int32_t selection) override
    {
        if (selection != pastimo::breakMenuItemId)
            return gmpi::MP_FAIL;
        try {
            if (!gameWindow)
                gameWindow = std::make_unique<GameWindow>(N, bwk::arcade::TransportHook{});
            if (!gameWindow->open())
                MessageBoxW(nullptr, L"The game window could not be opened.", L"Nuvoma \u2014 Take a little break",
                            MB_ICONINFORMATION);
            return gmpi::MP_OK;
        } catch (...) {
            return gmpi::MP_FAIL;
        }
    }

    ~PastimoGui() override
    {
        gameWindow.reset(); // closes the window
    }

private:
    PastimoGui() = default;

    std::unique_ptr<GameWindow> gameWindow;
};
