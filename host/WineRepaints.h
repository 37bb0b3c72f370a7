#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

//==============================================================================
/**
    Keeps the program's windows repainting under Wine.

    The toolkit pushes repaints from a vertical-blank thread that never wakes
    under Wine, so after the first paint a window would stay as it was. While
    it exists, this object flushes the pending repaints of every window 60
    times a second, but only when the process runs under Wine.
*/
class WineRepaints final : private juce::Timer
{
public:
    WineRepaints();
    ~WineRepaints() override;

    /** True when ntdll exports wine_get_version. */
    static bool isRunningUnderWine();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WineRepaints)
};
