/*
 * Turns a class text into an object in steps: the registry data gives the class id, the class id
 * gives the library path, and the library's factory makes the object. createInstance drives these
 * steps and may run them twice, first on shared registry content and then on content read anew.
 * Loaded libraries are kept in one table for the whole process, guarded by a mutex. A failing step
 * ends the attempt with its own HRESULT.
 */
#include "ComLoader.h"

#include "ErrorInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

#include <mutex>

namespace com::ComLoader {

using namespace Qt::StringLiterals;

namespace {

// Guards loaded and stays held across dlopen and the symbol lookups, so two threads asking for the
// same file cannot both load it.
std::mutex loadedMutex;
QHash<QString, Library> loaded;

const QString source = u"ComLoader"_s;

} // namespace

HRESULT loadLibrary(const QString &path, Library *library)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return fail(CO_E_DLLNOTFOUND, source, u"the library path \"%1\" is not absolute"_s.arg(path));
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(CO_E_DLLNOTFOUND, source, u"the library %1 does not exist"_s.arg(path));
    // The table is keyed by the canonical path. Symbolic links and ".." are resolved, so two
    // spellings of one file share an entry.
    const QString canonical = info.canonicalFilePath();

    std::lock_guard<std::mutex> guard(loadedMutex);
    if (auto it = loaded.constFind(canonical); it != loaded.constEnd()) {
        *library = it.value();
        return S_OK;
    }
    // RTLD_NOW makes an unresolved symbol fail here, where dlerror can explain it, and not in a
    // later call. RTLD_LOCAL keeps the entry points, named alike in each control library, out of
    // the symbol lookup of other libraries.
    void *handle = dlopen(QFile::encodeName(canonical).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail(CO_E_ERRORINDLL, source,
                    u"the library %1 cannot be loaded: %2"_s.arg(canonical, QString::fromLocal8Bit(dlerror())));
    Library lib;
    lib.path = canonical;
    lib.getClassObject = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<SimpleEntryFn>(dlsym(handle, "DllCanUnloadNow"));
    lib.registerServer = reinterpret_cast<SimpleEntryFn>(dlsym(handle, "DllRegisterServer"));
    lib.unregisterServer = reinterpret_cast<SimpleEntryFn>(dlsym(handle, "DllUnregisterServer"));
    if (!lib.getClassObject || !lib.canUnloadNow || !lib.registerServer || !lib.unregisterServer) {
        // not one of ours; it stays loaded, as every library does
        return fail(CO_E_ERRORINDLL, source, u"%1 is no control library (entry points missing)"_s.arg(canonical));
    }
    // Entered only after the check above, so an entry found in the table has all four pointers
    // set.
    loaded.insert(canonical, lib);
    *library = lib;
    return S_OK;
}

HRESULT classIdOf(const RegistryData &registry, const QString &classText, Guid *clsid)
{
    const QString text = classText.trimmed();
    bool isGuid = false;
    Guid g = Guid::fromString(text, &isGuid);
    if (!isGuid) {
        bool found = false;
        // For "Lib.Ctl" this reads the default value "@" of the key "Lib.Ctl\CLSID". A text with a
        // backslash would reach into some other key, so it is not looked up and ends as not
        // registered.
        const QString id = text.contains(u'\\') ? QString() : registry.value(text + u"\\CLSID"_s, u"@"_s, &found);
        g = Guid::fromString(id, &isGuid);
        if (!found || !isGuid)
            return fail(REGDB_E_CLASSNOTREG, source, u"no class is registered under the name \"%1\""_s.arg(text));
    }
    // A text that is itself a class id skips the lookup above but must pass this check too. *clsid
    // is written only on success.
    if (!registry.hasKey(u"CLSID\\"_s + g.toString() + u"\\InprocServer32"_s))
        return fail(REGDB_E_CLASSNOTREG, source, u"the class %1 is not registered"_s.arg(g.toString()));
    *clsid = g;
    return S_OK;
}

namespace {

HRESULT createFrom(const RegistryData &registry, const QString &classText, const Guid &iid, void **object)
{
    Guid clsid;
    if (HRESULT h = classIdOf(registry, classText, &clsid); FAILED(h))
        return h;
    const QString path = registry.value(u"CLSID\\"_s + clsid.toString() + u"\\InprocServer32"_s);
    Library lib;
    if (HRESULT h = loadLibrary(path, &lib); FAILED(h))
        return h;
    ComPtr<IClassFactory> factory;
    // Drops any older text, so what takeErrorInfo returns below comes from this getClassObject
    // call.
    clearErrorInfo();
    const Guid factoryIid = IClassFactory::iid();
    if (HRESULT h = lib.getClassObject(&clsid, &factoryIid, factory.putVoid()); FAILED(h)) {
        QString text = takeErrorInfo();
        if (text.isEmpty())
            text = u"the library %1 has no class %2"_s.arg(lib.path, clsid.toString());
        return fail(h, source, text);
    }
    return factory->CreateInstance(nullptr, iid, object);
}

} // namespace

HRESULT createInstance(const QString &classText, const Guid &iid, void **object, const QString &registryPath)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    const RegistryFile file(registryPath.isEmpty() ? RegistryFile::defaultPath() : registryPath);
    // the content read at an earlier creation serves while the file is
    // unchanged; a creation that fails on it tries once more on the file
    // read anew, in case a change slipped past the file's stamp
    for (bool fresh : {false, true}) {
        std::shared_ptr<const RegistryData> registry;
        QString error;
        bool reused = false;
        if (HRESULT h = file.readShared(&registry, &error, fresh, &reused); FAILED(h))
            return fail(h, source, error);
        const HRESULT h = createFrom(*registry, classText, iid, object);
        if (SUCCEEDED(h) || !reused)
            return h;
        // The first attempt's error text must not outlive it, since the second may succeed.
        clearErrorInfo();
    }
    return E_UNEXPECTED; // not reached: the second pass reads anew
}

} // namespace com::ComLoader
