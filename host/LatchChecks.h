#pragma once

/** Exercises a private LatchState: pass-through, hold and release, switching
    off, PANIC and the resend in latch order. True when every check holds. */
bool runLatchChecks();
