#include "StartUpReading.h"

#include "FormInventory.h"
#include "Schema.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <fontconfig/fontconfig.h>

// Qt reads the font database (fontconfig's settings and every installed
// font) when the first widget measures its text, and loads its image format
// plugins when it first reads a picture (the style's frame of a group box),
// which makes the main window wait for both. Most of the font database is
// fontconfig parsing its configuration files, which it does once per
// process; begun before the application object, it runs while Qt loads its
// platform plugin and the program reads its settings. Qt's part, every
// installed font registered, follows once the application object is there;
// a text measured before it is done waits for it under the font database's
// own lock. The thread then does what the window would otherwise do first
// itself and what is kept for the whole process: the application font's
// fallback families, the image plugins, the database schema, the order-entry
// form's list of controls.
StartUpReading::StartUpReading()
    : m_configurationRead(m_configuration.get_future())
{
    m_applicationFuture = m_application.get_future();
    // Linux may queue a new thread on the processor of the thread that
    // makes it, where it waits until that thread's time slice ends (up to
    // 4 ms here, most of the reading's head start). Begun on another
    // processor, it runs at once; it may then go anywhere again.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    cpu_set_t everywhere;
    CPU_ZERO(&everywhere);
    if (sched_getaffinity(0, sizeof everywhere, &everywhere) == 0) {
        m_processors = everywhere;
        cpu_set_t elsewhere = everywhere;
        const int here = sched_getcpu();
        if (here >= 0)
            CPU_CLR(here, &elsewhere);
        if (CPU_COUNT(&elsewhere) > 0) {
            pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere);
            m_restoreProcessors = true;
        }
    }
    m_started = pthread_create(&m_thread, &attributes, &StartUpReading::run, this) == 0;
    pthread_attr_destroy(&attributes);
    if (!m_started)
        m_configuration.set_value();
}

void *StartUpReading::run(void *self)
{
    static_cast<StartUpReading *>(self)->read();
    return nullptr;
}

void StartUpReading::read()
{
    if (m_restoreProcessors)
        pthread_setaffinity_np(pthread_self(), sizeof m_processors, &m_processors);
    FcInit();
    m_configuration.set_value();
    // the schema the structure check compares the databases with and the
    // order-entry form's list of controls, each made once per process, while
    // the application object is still being made (not for a program that
    // ends at once, a refused second start)
    if (!m_ending) {
        Schema::Tables(SchemaDatabase::Orders);
        FormInventory::Controls();
    }
    // false: the reading ended before an application object was made
    if (!m_applicationFuture.get())
        return;
    QFontDatabase::families();
    if (m_ending)
        return;
    // the first text in the application's font looks up the families that
    // stand in for characters the font lacks; Qt keeps that list for every
    // thread, so the window's first text finds it
    QFontMetrics(QGuiApplication::font()).height();
    QBuffer picture;
    picture.open(QIODevice::ReadWrite);
    QImage(1, 1, QImage::Format_ARGB32).save(&picture, "PNG");
    picture.seek(0);
    QImageReader(&picture, "png").read();
}

StartUpReading::~StartUpReading()
{
    m_ending = true;
    if (!m_applicationMade)
        m_application.set_value(false);
    if (m_started)
        pthread_join(m_thread, nullptr);
}

void StartUpReading::waitForFontConfiguration() const
{
    m_configurationRead.wait();
}

void StartUpReading::applicationMade()
{
    m_applicationMade = true;
    m_application.set_value(true);
}
