#pragma once

#include "ComPtr.h"
#include "RegistryFile.h"

#include <QString>

// Creating objects of registered classes: class id or ProgID, the registry
// file, the library (loaded once, by absolute path only, and kept until the
// process ends), its DllGetClassObject, the factory.
namespace com::ComLoader {

// The entry points a control library exports.
using GetClassObjectFn = HRESULT (*)(const Guid *clsid, const Guid *iid, void **object);
using SimpleEntryFn = HRESULT (*)();

struct Library
{
    QString path;
    GetClassObjectFn getClassObject = nullptr;
    SimpleEntryFn canUnloadNow = nullptr;
    SimpleEntryFn registerServer = nullptr;
    SimpleEntryFn unregisterServer = nullptr;
};

// Loads the library at an absolute path (once per path) and finds its four
// entry points. CO_E_DLLNOTFOUND for a relative or missing path,
// CO_E_ERRORINDLL for a file that is no control library; error information
// says why.
HRESULT loadLibrary(const QString &path, Library *library);

// A text that is a class id ("{…}") or a registered ProgID, to its class
// id. REGDB_E_CLASSNOTREG when no such class is registered.
HRESULT classIdOf(const RegistryData &registry, const QString &classText, Guid *clsid);

// Creates an object and asks it for iid. registryPath empty: the default
// registry file.
HRESULT createInstance(const QString &classText, const Guid &iid, void **object, const QString &registryPath = {});

template <class T>
ComPtr<T> create(const QString &classText, HRESULT *result = nullptr, const QString &registryPath = {})
{
    ComPtr<T> p;
    const HRESULT h = createInstance(classText, T::iid(), p.putVoid(), registryPath);
    if (result)
        *result = h;
    return p;
}

} // namespace com::ComLoader
