#pragma once

#include <atomic>

// Process-wide timing of the tracer ports and drivers, and the stop-wanted
// flag that the control sets.
namespace TracerTiming {

// One factor for every wait of the ports and drivers (read and write
// time-outs, pauses, the server's passes). 1 in the product; tests shorten
// the waits with it so that a silent tracer costs a second.
void setScale(double scale);
double scale();
// ms times the scale, rounded; never below 1 for a wait above 0.
int scaled(int ms);
// Sleeps scaled(ms).
void sleepMs(int ms);

// The TCP server's wait for a tracer: passes of at most passWaitMs each.
inline constexpr int DefaultServerPasses = 100;
inline constexpr int DefaultServerPassWaitMs = 1000;
inline constexpr int ServerPassPauseMs = 50;
void setServerPasses(int passes, int passWaitMs);
int serverPasses();
int serverPassWaitMs();

} // namespace TracerTiming

// Set by the control's Stop and cleared by Start; read by the TCP server
// while it waits for a tracer to connect. Shared by every control of the
// process.
std::atomic<bool> &TracerStopWanted();
