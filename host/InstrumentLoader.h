#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Where the loading stages are reported while a load runs; empty unless the
    self-test sets it. */
extern juce::File progressFile;

/** Replaces the progress file's content by the marker and a line end, when the
    progress file is set. Write failures are ignored. */
void writeProgressMarker (const juce::String& marker);

/** Finds the installed instrument bundle: the program's folder, then the
    installer's recorded location, then the common VST3 folder (returned
    without a test). */
juce::File findInstrumentBundle();

/** Loads the instrument from a bundle folder or its module file. Returns null
    with a message in errorText on failure. */
std::unique_ptr<juce::AudioPluginInstance> loadInstrument (juce::AudioPluginFormatManager& formatManager,
                                                           const juce::File& path,
                                                           juce::String& errorText);

/** The loader's error text when no instrument could be found. */
extern const char* const instrumentNotFoundText;
