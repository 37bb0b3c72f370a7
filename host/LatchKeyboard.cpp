/*
 * Shows latched notes as pressed by changing only the isDown flag before the base class draws each
 * key.
 */
#include "LatchKeyboard.h"

LatchKeyboard::LatchKeyboard (juce::MidiKeyboardState& state, LatchState* latchToShow)
    : MidiKeyboardComponent (state, horizontalKeyboard),
      latch (latchToShow)
{
}

bool LatchKeyboard::isDrawnDown (int midiNoteNumber, bool isDown) const
{
    // A key already down is settled without asking the latch. Otherwise isLatched takes the
    // latch's spin lock, which is not re-entrant, so painting must not run on a thread that
    // already holds it.
    return isDown || latch->isLatched (midiNoteNumber);
}

void LatchKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                   bool isDown, bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    MidiKeyboardComponent::drawWhiteNote (midiNoteNumber, g, area, isDrawnDown (midiNoteNumber, isDown),
                                          isOver, lineColour, textColour);
}

void LatchKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                   bool isDown, bool isOver, juce::Colour noteFillColour)
{
    MidiKeyboardComponent::drawBlackNote (midiNoteNumber, g, area, isDrawnDown (midiNoteNumber, isDown),
                                          isOver, noteFillColour);
}
