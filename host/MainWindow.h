#pragma once

#include "WineRepaints.h"

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/** The program's main window: a native, resizable window whose content is the
    main component. Closing it ends the run. */
class Window final : public juce::DocumentWindow
{
public:
    explicit Window (juce::AudioPluginFormatManager& formatManager);
    ~Window() override;

    void closeButtonPressed() override;

private:
    WineRepaints wineRepaints;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
