#pragma once

#include <atomic>
#include <future>

#include <pthread.h>
#include <sched.h>

// What every start reads before the main window can show its first text,
// read on a thread of its own: fontconfig's configuration at once (it needs
// no application object), Qt's font database and its image format plugins
// once the application object is there, then what the process keeps for
// later (the application font's fallback families, the database schema).
class StartUpReading
{
public:
    StartUpReading();
    // Waits for the thread; without an application object it reads no further.
    ~StartUpReading();
    StartUpReading(const StartUpReading &) = delete;
    StartUpReading &operator=(const StartUpReading &) = delete;

    // The application object is made: the thread goes on to Qt's part.
    void applicationMade();
    void waitForFontConfiguration() const;

private:
    static void *run(void *self);
    void read();

    std::promise<bool> m_application;
    std::future<bool> m_applicationFuture;
    std::promise<void> m_configuration;
    std::shared_future<void> m_configurationRead;
    bool m_applicationMade = false;
    // set when the program ends: what is read for later is left out
    std::atomic<bool> m_ending{false};
    // the processors the thread may run on once it has begun
    cpu_set_t m_processors;
    bool m_restoreProcessors = false;
    pthread_t m_thread{};
    bool m_started = false;
};
