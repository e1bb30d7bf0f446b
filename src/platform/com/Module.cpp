/*
 * Tells when the library may be unloaded, hands out class factories by class id, and writes or
 * removes its entries in a registry file. The object and lock counts feed canUnloadNow, while
 * getClassObject finds a ClassInfo and wraps it in a factory that creates instances from it.
 * Registering first runs the same removal as unregistering, so both work from a ModuleInfo and
 * must agree on the keys they touch.
 */
#include "Module.h"

#include "RegistryFile.h"
#include "SingleInterfaceObject.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <atomic>

namespace com {

using namespace Qt::StringLiterals;

namespace {

std::atomic<int> liveCount{0};
std::atomic<int> lockCount{0};

class ClassFactory final : public SingleInterfaceObject<IClassFactory>
{
public:
    explicit ClassFactory(const ClassInfo &info) : m_info(info) {}

    HRESULT CreateInstance(IUnknown *outer, const Guid &iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        IUnknown *created = nullptr;
        // Standard exceptions become an error code here, because a COM caller cannot be expected
        // to handle C++ exceptions.
        try {
            created = m_info.create ? m_info.create(m_info) : nullptr;
        } catch (const std::exception &e) {
            return fail(E_FAIL, m_info.progId, u"creating %1 failed: %2"_s.arg(m_info.name, QString::fromLocal8Bit(e.what())));
        }
        if (!created)
            return fail(E_OUTOFMEMORY, m_info.progId, u"%1 could not be created"_s.arg(m_info.name));
        // created carries one reference owned by this function. On success the caller's reference
        // from QueryInterface keeps the object alive after Release; on failure Release gives up
        // the one taken here.
        const HRESULT h = created->QueryInterface(iid, object);
        created->Release();
        if (FAILED(h))
            return fail(h, m_info.progId, u"%1 does not offer the interface %2"_s.arg(m_info.name, iid.toString()));
        return h;
    }

    HRESULT LockServer(bool lock) override
    {
        Module::lock(lock);
        return S_OK;
    }

private:
    // Not a copy: the ModuleInfo passed to getClassObject must outlive each factory made from it.
    const ClassInfo &m_info;
};

// Hexadecimal without a prefix or padding, so 1033 becomes 409 in the key.
QString lcidText(std::uint32_t lcid)
{
    return QString::number(lcid, 16);
}

QString versionOf(const TypeLibrary *lib)
{
    return lib ? lib->version() : u"1.0"_s;
}

} // namespace

namespace Module {

void objectCreated()
{
    ++liveCount;
}

void objectDestroyed()
{
    --liveCount;
}

void lock(bool on)
{
    // An unlock at zero is ignored. If the count went to -1, the next lock would bring it to 0 and
    // canUnloadNow could answer S_OK while a lock is held.
    if (on)
        ++lockCount;
    else if (lockCount > 0)
        --lockCount;
}

int liveObjects()
{
    return liveCount;
}

HRESULT canUnloadNow()
{
    // S_FALSE is a success code too, so a caller has to compare with S_OK instead of using
    // SUCCEEDED.
    return liveCount == 0 && lockCount == 0 ? S_OK : S_FALSE;
}

HRESULT getClassObject(const ModuleInfo &module, const Guid &clsid, const Guid &iid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    for (const ClassInfo &info : module.classes) {
        if (info.clsid != clsid)
            continue;
        auto *factory = new ClassFactory(info);
        const HRESULT h = factory->QueryInterface(iid, object);
        // Drops the reference from construction; the caller's one remains, or the factory goes
        // away if the query failed.
        factory->Release();
        return h;
    }
    return fail(CLASS_E_CLASSNOTAVAILABLE, module.library ? module.library->name : QString(),
                u"the library offers no class %1"_s.arg(clsid.toString()));
}

QString typeLibraryKey(const TypeLibrary &library)
{
    return u"TypeLib\\"_s + library.guid.toString() + u'\\' + library.version();
}

bool isTypeLibraryRegistered(const TypeLibrary &library)
{
    RegistryData data;
    QString error;
    // An unreadable registry file counts as not registered.
    if (FAILED(RegistryFile().read(&data, &error)))
        return false;
    return data.hasKey(typeLibraryKey(library));
}

namespace {

void removeEntries(RegistryData &data, const ModuleInfo &module)
{
    for (const ClassInfo &c : module.classes) {
        data.removeTree(u"CLSID\\"_s + c.clsid.toString());
        if (!c.progId.isEmpty())
            data.removeTree(c.progId);
    }
    if (const TypeLibrary *lib = module.library) {
        for (const TypeDesc &t : lib->types) {
            if (t.kind == TypeDesc::Kind::Interface || t.kind == TypeDesc::Kind::DispInterface)
                data.removeTree(u"Interface\\"_s + t.guid.toString());
        }
        const QString libKey = u"TypeLib\\"_s + lib->guid.toString();
        data.removeTree(typeLibraryKey(*lib));
        // Other versions of the library share this key: with 1.0 and 1.1 registered, removing 1.0
        // leaves it in place for 1.1.
        if (data.subKeys(libKey).isEmpty())
            data.removeTree(libKey);
    }
}

} // namespace

HRESULT registerServer(const ModuleInfo &module, const QString &libraryPath)
{
    const QString path = QFileInfo(libraryPath).absoluteFilePath();
    QString error;
    const HRESULT h = RegistryFile().update(
        [&](RegistryData &data) {
            // Clears earlier entries first, so a key that no longer applies, such as Control on a
            // class that stopped being a control, does not stay behind.
            removeEntries(data, module);
            if (const TypeLibrary *lib = module.library) {
                const QString key = typeLibraryKey(*lib);
                data.setDefault(key, lib->help.isEmpty() ? lib->name : lib->help);
                // For version 1.0 and lcid 1033 the key ends in \1.0\409\linux.
                data.setDefault(key + u'\\' + lcidText(lib->lcid) + u"\\linux"_s, path);
                data.setDefault(key + u"\\FLAGS"_s, u"0"_s);
                data.setDefault(key + u"\\HELPDIR"_s, QFileInfo(path).absolutePath());
                for (const TypeDesc &t : lib->types) {
                    // Must select the same kinds as removeEntries, or unregistering would leave
                    // Interface keys behind.
                    if (t.kind != TypeDesc::Kind::Interface && t.kind != TypeDesc::Kind::DispInterface)
                        continue;
                    const QString ikey = u"Interface\\"_s + t.guid.toString();
                    data.setDefault(ikey, t.name);
                    data.setDefault(ikey + u"\\TypeLib"_s, lib->guid.toString());
                    data.setValue(ikey + u"\\TypeLib"_s, u"Version"_s, lib->version());
                }
            }
            for (const ClassInfo &c : module.classes) {
                const QString key = u"CLSID\\"_s + c.clsid.toString();
                data.setDefault(key, c.userTypeName);
                data.setDefault(key + u"\\InprocServer32"_s, path);
                data.setValue(key + u"\\InprocServer32"_s, u"ThreadingModel"_s, c.threadingModel);
                if (c.control)
                    data.ensureKey(key + u"\\Control"_s);
                if (c.insertable)
                    data.ensureKey(key + u"\\Insertable"_s);
                // A control gets MiscStatus even when its flags are 0; another class gets it only
                // with flags set.
                if (c.control || c.miscStatus) {
                    data.setDefault(key + u"\\MiscStatus"_s, u"0"_s);
                    data.setDefault(key + u"\\MiscStatus\\1"_s, QString::number(c.miscStatus));
                }
                if (c.toolboxBitmap > 0)
                    data.setDefault(key + u"\\ToolboxBitmap32"_s, path + u", "_s + QString::number(c.toolboxBitmap));
                if (module.library) {
                    data.setDefault(key + u"\\TypeLib"_s, module.library->guid.toString());
                    data.setDefault(key + u"\\Version"_s, versionOf(module.library));
                }
                if (!c.progId.isEmpty()) {
                    // Links both ways: the class names its progId, and the progId leads back to
                    // the class id.
                    data.setDefault(key + u"\\ProgID"_s, c.progId);
                    data.setDefault(c.progId, c.userTypeName);
                    data.setDefault(c.progId + u"\\CLSID"_s, c.clsid.toString());
                }
            }
        },
        &error);
    if (FAILED(h))
        return fail(SELFREG_E_TYPELIB, module.library ? module.library->name : QString(), error);
    return S_OK;
}

HRESULT unregisterServer(const ModuleInfo &module)
{
    QString error;
    const HRESULT h = RegistryFile().update([&](RegistryData &data) { removeEntries(data, module); }, &error);
    if (FAILED(h))
        return fail(SELFREG_E_TYPELIB, module.library ? module.library->name : QString(), error);
    return S_OK;
}

QString pathOfAddress(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return {};
    const QString path = QFile::decodeName(info.dli_fname);
    // Resolves symbolic links. canonicalFilePath is empty when no file exists at that path, so the
    // absolute form is used then.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace Module
} // namespace com
