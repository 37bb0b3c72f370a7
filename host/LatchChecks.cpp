/*
 * Runs the shared latch checks on LatchState and LatchResync.
 */
#include "LatchChecks.h"

bool runLatchChecks()
{
    return runLatchChecksOn<LatchState, LatchResync>();
}
