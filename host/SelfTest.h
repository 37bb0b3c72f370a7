#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The "--self-test" report mode; returns the process exit code. */
int runSelfTest (juce::AudioPluginFormatManager& formatManager, const juce::StringArray& arguments);
