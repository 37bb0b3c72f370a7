#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

//==============================================================================
/**
    Opens the audio/MIDI settings dialog: the toolkit's device selector on the
    device manager, above a "Tempo:" row. Device and MIDI-input choices act on
    the device manager at once, and every change of the tempo is passed to
    onTempoChange at once; there is nothing to confirm.

    The dialog is modal; this returns it at once, and it deletes itself when
    it is closed. The device manager must outlive it.
*/
juce::DialogWindow* launchAudioSettingsDialog (juce::AudioDeviceManager& deviceManager,
                                               double tempo,
                                               std::function<void (double)> onTempoChange,
                                               juce::Component* componentToCentreAround);
