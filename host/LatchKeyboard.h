#pragma once

#include "LatchState.h"

#include <juce_audio_utils/juce_audio_utils.h>

//==============================================================================
/**
    The on-screen keyboard: a horizontal keyboard that also draws the notes
    held by a latch as pressed, on whichever channel they are held.
*/
class LatchKeyboard final : public juce::MidiKeyboardComponent
{
public:
    /** The latch is not owned and must outlive the keyboard. */
    LatchKeyboard (juce::MidiKeyboardState& state, LatchState* latchToShow);

private:
    //==============================================================================
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area,
                        bool isDown, bool isOver, juce::Colour noteFillColour) override;

    bool isDrawnDown (int midiNoteNumber, bool isDown) const;

    //==============================================================================
    LatchState* latch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatchKeyboard)
};
