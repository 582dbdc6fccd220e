// The clock that movie playback reads: the monotonic system clock, or one a test sets and moves.
#pragma once

class OSIMovieClock {
public:
    virtual ~OSIMovieClock() = default;
    // Seconds since an arbitrary start; never goes back.
    virtual double Now() = 0;
};

// The clock new players take: the system clock unless a test installed another (null restores
// the system clock). The installed clock must outlive the players made while it is installed.
OSIMovieClock& OSIGetMovieClock();
void OSISetMovieClock(OSIMovieClock* clock);
