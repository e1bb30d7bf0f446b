// The dispatch-only test control: persisted properties, two properties on
// one storage, and a Start that reports from a worker thread.

#include "TestControls.h"

#include "ComObject.h"
#include "Module.h"
#include "WidgetObject.h"

#include <QPainter>

#include <atomic>
#include <thread>

using namespace com;

namespace {

class DispWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.drawText(10, 20, QStringLiteral("Test dispatch control"));
        // Gives "Version 4.42", the same numbers that library() sets as major and minor.
        p.drawText(10, 40, QStringLiteral("Version %1.%2").arg(4).arg(42));
    }
};

// Implements the rows of DTESTDISP_MEMBERS: a get or put row has its impl_get_ or impl_put_ method
// here, and the method row Start has impl_Start. The setters mark the object as modified even when
// the value stays the same.
class DispControl final : public WidgetObject<DTestDispBoundary<DispControl>>
{
public:
    explicit DispControl(const ClassInfo &info) : WidgetObject(info)
    {
        auto *w = new DispWidget;
        w->resize(200, 60);
        setWidget(w);
    }
    ~DispControl() override
    {
        // Waits for a worker that is still counting. Its lambda uses this object, and destroying a
        // std::thread that is still joinable would end the process.
        if (m_worker.joinable())
            m_worker.join();
    }

    HRESULT impl_get_Mode(std::int16_t *v)
    {
        *v = m_mode;
        return S_OK;
    }
    HRESULT impl_put_Mode(std::int16_t v)
    {
        m_mode = v;
        setModified();
        return S_OK;
    }
    HRESULT impl_get_Rate(std::int32_t *v)
    {
        *v = m_rate;
        return S_OK;
    }
    HRESULT impl_put_Rate(std::int32_t v)
    {
        m_rate = v;
        setModified();
        return S_OK;
    }
    HRESULT impl_get_Address(std::uint32_t *v)
    {
        *v = m_address;
        return S_OK;
    }
    HRESULT impl_put_Address(std::uint32_t v)
    {
        m_address = v;
        setModified();
        return S_OK;
    }
    // Shows the storage of Address as a signed number: after Address is set to 4294967295 this
    // reads -1.
    HRESULT impl_get_AddressAlt(std::int32_t *v)
    {
        *v = static_cast<std::int32_t>(m_address);
        return S_OK;
    }
    HRESULT impl_put_AddressAlt(std::int32_t v)
    {
        // The bits are kept, so -1 written here is read as 4294967295 through Address.
        m_address = static_cast<std::uint32_t>(v);
        setModified();
        return S_OK;
    }
    // Starts a worker that posts count Progress events and returns at once with 0 in result. A
    // count of zero or less starts a worker that posts nothing.
    HRESULT impl_Start(std::int16_t count, std::int16_t *result)
    {
        // A second Start during a run is turned down through result; the HRESULT stays S_OK, so
        // callers have to look at both.
        if (m_running) {
            *result = -1;
            return S_OK;
        }
        // A worker that has finished stays joinable until it is joined, and assigning a new thread
        // over a joinable one would end the process.
        if (m_worker.joinable())
            m_worker.join();
        // Set before the thread exists. Set afterwards, it could overwrite the false of a worker
        // that was already done, and every later Start would be refused.
        m_running = true;
        // The poster is fetched on the calling thread and captured by value, as is count; with a
        // count of 3 the first event carries 1 and "step 1 of 3".
        m_worker = std::thread([this, count, poster = poster()] {
            for (int i = 1; i <= count; ++i)
                poster->post(testcontrols::Progress, {QVariant::fromValue(static_cast<short>(i)),
                                                      QStringLiteral("step %1 of %2").arg(i).arg(count)});
            // Cleared after the last post, so a new Start is accepted only once all events of this
            // run have been posted.
            m_running = false;
        });
        *result = 0;
        return S_OK;
    }

private:
    // This value and the one of m_rate repeat the defaults given in DTESTDISP_MEMBERS; change them
    // together.
    std::int16_t m_mode = 10;
    std::int32_t m_rate = 19200;
    std::uint32_t m_address = 0;
    // Atomic because Start reads it on the caller's thread while the worker clears it.
    std::atomic<bool> m_running{false};
    std::thread m_worker;
};

class PropertyPage final : public ComObject<DTestPageBoundary<PropertyPage>>
{
public:
    using ComObject::ComObject;
};

const TypeLibrary &library()
{
    static TypeLibrary lib;
    // The empty type list marks the first call; later calls return the same object, whose address
    // module() keeps.
    if (lib.types.isEmpty()) {
        lib.name = QStringLiteral("TestDispLib");
        lib.guid = Guid::literal(testcontrols::dispLibraryIdText);
        lib.major = 4;
        lib.minor = 42;
        lib.help = QStringLiteral("Test dispatch control module");
        lib.helpFile = QStringLiteral("TestDisp.hlp");
        lib.describeNeedsRegistration = true;
        lib.add(DTestDisp::typeDesc());
        TypeDesc events;
        events.kind = TypeDesc::Kind::DispInterface;
        events.name = QStringLiteral("DTestDispEvents");
        events.guid = Guid::literal(testcontrols::dispEventsText);
        MemberDesc progress;
        progress.name = QStringLiteral("Progress");
        progress.id = testcontrols::Progress;
        // Must match what impl_Start posts: a short for I2, then a QString for Bstr.
        progress.params = {ParamDesc{{VarType::I2, {}}, false}, ParamDesc{{VarType::Bstr, {}}, false}};
        events.members = {progress};
        lib.add(events);
        TypeDesc coclass;
        coclass.kind = TypeDesc::Kind::CoClass;
        coclass.name = QStringLiteral("DispControl");
        coclass.guid = Guid::literal(testcontrols::dispClassText);
        coclass.flags = TypeCreatable | TypeControl;
        // The coclass refers to its interfaces by name, so these texts have to equal the names of
        // the types added above.
        coclass.defaultInterface = QStringLiteral("DTestDisp");
        coclass.defaultSource = QStringLiteral("DTestDispEvents");
        lib.add(coclass);
    }
    return lib;
}

const ModuleInfo &module()
{
    static const ModuleInfo info = [] {
        ModuleInfo m;
        m.library = &library();
        ClassInfo c;
        c.clsid = Guid::literal(testcontrols::dispClassText);
        c.name = QStringLiteral("DispControl");
        c.progId = QString::fromLatin1(testcontrols::dispProgId);
        c.userTypeName = QStringLiteral("DispControl Control");
        c.library = m.library;
        // The same id as events.guid in library(), which ties the class to its event description.
        c.eventInterface = Guid::literal(testcontrols::dispEventsText);
        c.insertable = true;
        c.miscStatus = 0x20191;
        c.toolboxBitmap = 1;
        c.create = &createObject<DispControl>;
        ClassInfo page;
        page.clsid = Guid::literal(testcontrols::pageClassText);
        page.name = QStringLiteral("DispPropPage");
        page.progId = QString::fromLatin1(testcontrols::pageProgId);
        page.userTypeName = QStringLiteral("DispControl Property Page");
        page.library = m.library;
        // The page is created like any other class of the module but is not listed as a control.
        page.control = false;
        page.create = &createObject<PropertyPage>;
        m.classes = {c, page};
        return m;
    }();
    return info;
}

} // namespace

ZK_COM_EXPORT_MODULE(module)
