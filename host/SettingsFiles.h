#pragma once

#include "Player.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The per-user folder of the interactive run's settings: the roaming
    application-data folder plus "Brasswick/Nuvoma2/Standalone". Obtained
    afresh on every call; nothing is created. */
juce::File getSettingsFolder();

/** The largest instrument state that is read or written, in bytes (16 MiB). */
constexpr juce::int64 maximumStateSize = 0x1000000;

//==============================================================================
/** Feeds "instrument-state.bin" to the instrument when it holds between 1 byte
    and maximumStateSize bytes and can be read; otherwise does nothing. */
void restoreInstrumentState (juce::AudioProcessor& instrument);

/** The root element of "audio-device.xml", or null when the file is missing,
    unreadable or not well-formed XML. */
std::unique_ptr<juce::XmlElement> readDeviceSetup();

/** Applies "tempo.txt" to the clock when its leading number lies in 30..300. */
void restoreTempo (HostClock& clock);

//==============================================================================
/** Writes the tempo, the device setup (when the device manager has one) and,
    when an instrument is given, its state, in that order. Does nothing when
    the settings folder cannot be created; failed writes are ignored.

    An empty state deletes "instrument-state.bin"; one larger than
    maximumStateSize leaves the file as it was.
*/
void saveSettings (const HostClock& clock,
                   juce::AudioDeviceManager& deviceManager,
                   juce::AudioProcessor* instrument);
