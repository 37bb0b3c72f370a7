#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The program's main window. */
class Window final : public juce::DocumentWindow
{
public:
    explicit Window (juce::AudioPluginFormatManager& formatManager);
    ~Window() override;

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
