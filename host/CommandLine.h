#pragma once

#include <juce_core/juce_core.h>

/** An option of the report modes and the argument after its first occurrence. */
struct OptionValue
{
    bool present = false;   // the option occurs
    bool hasValue = false;  // an argument follows it
    juce::String value;     // that argument, or empty
};

/** Options are compared exactly, case-sensitively, with the whole argument. */
inline OptionValue findOption (const juce::StringArray& arguments, const juce::String& option)
{
    auto index = arguments.indexOf (option);

    if (index < 0)
        return {};

    auto hasValue = index + 1 < arguments.size();
    return { true, hasValue, hasValue ? arguments[index + 1] : juce::String() };
}
