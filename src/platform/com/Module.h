#pragma once

#include "ComObject.h"

#include <QList>
#include <QString>

// One control library: its type library and classes, the live-object and
// lock counts behind DllCanUnloadNow, and the four entry points.
namespace com {

struct ModuleInfo
{
    const TypeLibrary *library = nullptr;
    QList<ClassInfo> classes;
};

namespace Module {

void objectCreated();
void objectDestroyed();
void lock(bool lock);
int liveObjects();

// S_OK when no object and no lock is alive, else S_FALSE.
HRESULT canUnloadNow();
HRESULT getClassObject(const ModuleInfo &module, const Guid &clsid, const Guid &iid, void **object);
// The library's entries into the registry file: its type library, every
// class, and their ProgIDs; one change that lands whole or not at all
// (SELFREG_E_TYPELIB when the file cannot be written).
HRESULT registerServer(const ModuleInfo &module, const QString &libraryPath);
// Removes exactly the keys registerServer writes.
HRESULT unregisterServer(const ModuleInfo &module);

// True when the registry file holds the library's type library entry.
bool isTypeLibraryRegistered(const TypeLibrary &library);

// The registry keys of a library's type library (TypeLib\{…}\<version>).
QString typeLibraryKey(const TypeLibrary &library);

// The path of the shared object (or program) that holds address.
QString pathOfAddress(const void *address);

} // namespace Module
} // namespace com

// Defines the four exported entry points of a control library from a
// function that returns its ModuleInfo (a reference to a static).
#define ZK_COM_EXPORT_MODULE(moduleInfoFunction)                                                                       \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllGetClassObject(                                  \
        const com::Guid *clsid, const com::Guid *iid, void **object)                                                   \
    {                                                                                                                  \
        if (!clsid || !iid)                                                                                            \
            return com::E_POINTER;                                                                                     \
        return com::Module::getClassObject(moduleInfoFunction(), *clsid, *iid, object);                                \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllCanUnloadNow()                                   \
    {                                                                                                                  \
        return com::Module::canUnloadNow();                                                                            \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllRegisterServer()                                 \
    {                                                                                                                  \
        return com::Module::registerServer(moduleInfoFunction(),                                                       \
                                           com::Module::pathOfAddress(reinterpret_cast<const void *>(&DllRegisterServer))); \
    }                                                                                                                  \
    extern "C" __attribute__((visibility("default"))) com::HRESULT DllUnregisterServer()                               \
    {                                                                                                                  \
        return com::Module::unregisterServer(moduleInfoFunction());                                                    \
    }
