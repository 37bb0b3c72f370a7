#include "TestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The toolkit's message thread is the test thread, as in the program. The
// process's scratch folder is kept only when a test failed.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    if (result == 0)
        test::removeTree (test::processScratchDir());

    return result;
}
