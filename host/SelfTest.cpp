#include "SelfTest.h"

int runSelfTest (juce::AudioPluginFormatManager&, const juce::StringArray&)
{
    return 2;
}
