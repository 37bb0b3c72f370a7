/*
 * Starts a timer on the message thread only when ntdll has the Wine export, and each tick flushes
 * the pending repaints of the open windows.
 */
#include "WineRepaints.h"

#include <windows.h>

WineRepaints::WineRepaints()
{
    if (isRunningUnderWine())
        startTimerHz (60);
}

WineRepaints::~WineRepaints()
{
    stopTimer();
}

bool WineRepaints::isRunningUnderWine()
{
    auto* ntdll = GetModuleHandleW (L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress (ntdll, "wine_get_version") != nullptr;
}

void WineRepaints::timerCallback()
{
    // Counts down from the last peer; the null test covers one that has gone in the meantime.
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            peer->performAnyPendingRepaintsNow();
}
