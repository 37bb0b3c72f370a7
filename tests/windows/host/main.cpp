#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The toolkit's message thread is the test thread, as in the program.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
