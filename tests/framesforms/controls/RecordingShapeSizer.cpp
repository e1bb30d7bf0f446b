// A stand-in for the shape sizer under the sizer's class id: it records
// every property the host writes or reads, one line each, in the file named
// by ZK_TEST_SIZER_LOG, and answers the out properties with values made
// from the in ones. ZK_TEST_SIZER_NEW_SHAPE, when set, is the changed shape
// it gives back, and ZK_TEST_SIZER_MODE the sizing mode it reports (2 when
// unset).

#include "ActiveFormControl.h"
#include "Module.h"
#include "TQVCalcAndTraceInterfaces.h"
#include "TQVCalcAndTraceLibrary.h"

#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

using namespace com;

namespace {

// Opens and closes the log for one line at a time in append mode, so the lines stand in call order
// and each is written out before the property call returns. If the file cannot be opened, the line
// is dropped and the call still answers S_OK.
void record(const QString &line)
{
    QFile file(qEnvironmentVariable("ZK_TEST_SIZER_LOG"));
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8() + '\n');
}

// Fixed notation with two decimals keeps the log text the same in any locale: 58.5 is logged as
// 58.50.
QString number(double value)
{
    return QString::number(value, 'f', 2);
}

class RecordingForm : public ActiveForm
{
public:
    RecordingForm()
    {
        // Passing this installs the layout on the form, which then owns the label too, so neither
        // needs a delete.
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Recording shape sizer")));
    }
};

// Puts are stored in the members and gets are computed from them, so the host has to write the
// inputs before it reads the results. Read without any put, BoxingANew gives 1 and BoxingBNew
// gives 2, since both start from 0.
class RecordingShapeSizer final
    : public ActiveFormControl<RecordingForm, ITQVShapeSizerBoundary<RecordingShapeSizer>>
{
public:
    using ActiveFormControl::ActiveFormControl;

    HRESULT impl_put_TracerBinary(const QString &v)
    {
        record(QStringLiteral("put TracerBinary ") + v);
        m_shape = v;
        return S_OK;
    }
    HRESULT impl_put_BoxingA(double v)
    {
        record(QStringLiteral("put BoxingA ") + number(v));
        m_a = v;
        return S_OK;
    }
    HRESULT impl_put_BoxingB(double v)
    {
        record(QStringLiteral("put BoxingB ") + number(v));
        m_b = v;
        return S_OK;
    }
    HRESULT impl_get_TracerBinaryNew(QString *v)
    {
        record(QStringLiteral("get TracerBinaryNew"));
        // A variable that is set but empty counts as unset, and the last shape written then comes
        // back with CHANGED in front of it.
        const QString given = qEnvironmentVariable("ZK_TEST_SIZER_NEW_SHAPE");
        *v = given.isEmpty() ? QStringLiteral("CHANGED") + m_shape : given;
        return S_OK;
    }
    HRESULT impl_get_BoxingANew(double *v)
    {
        // One is added here and two in impl_get_BoxingBNew, so a host that swaps the two sides
        // shows up: 50 and 40 come back as 51 and 42.
        record(QStringLiteral("get BoxingANew"));
        *v = m_a + 1;
        return S_OK;
    }
    HRESULT impl_get_BoxingBNew(double *v)
    {
        record(QStringLiteral("get BoxingBNew"));
        *v = m_b + 2;
        return S_OK;
    }
    HRESULT impl_get_FlipSides(std::int32_t *v)
    {
        record(QStringLiteral("get FlipSides"));
        *v = m_flip;
        return S_OK;
    }
    HRESULT impl_put_FlipSides(std::int32_t v)
    {
        record(QStringLiteral("put FlipSides ") + QString::number(v));
        m_flip = v;
        return S_OK;
    }
    HRESULT impl_get_SizingMode(std::int32_t *v)
    {
        record(QStringLiteral("get SizingMode"));
        // ok stays false for a variable that is unset or no whole number, which lets a mode of 0
        // be told apart from no answer.
        bool ok = false;
        const int mode = qEnvironmentVariableIntValue("ZK_TEST_SIZER_MODE", &ok);
        *v = ok ? mode : 2;
        return S_OK;
    }
    // These four answers are constants and do not depend on what was put; upper and lower give
    // 0.5, nasal and temporal 1.
    HRESULT impl_get_NewSizeUpper(double *v) { return out("NewSizeUpper", 0.5, v); }
    HRESULT impl_get_NewSizeLower(double *v) { return out("NewSizeLower", 0.5, v); }
    HRESULT impl_get_NewSizeNasahl(double *v) { return out("NewSizeNasahl", 1, v); }
    HRESULT impl_get_NewSizeTemporal(double *v) { return out("NewSizeTemporal", 1, v); }
    HRESULT impl_get_LanguageId(QString *v)
    {
        record(QStringLiteral("get LanguageId"));
        *v = m_language;
        return S_OK;
    }
    HRESULT impl_put_LanguageId(const QString &v)
    {
        record(QStringLiteral("put LanguageId ") + v);
        m_language = v;
        return S_OK;
    }

private:
    HRESULT out(const char *name, double value, double *v)
    {
        record(QStringLiteral("get ") + QString::fromLatin1(name));
        *v = value;
        return S_OK;
    }

    QString m_shape, m_language;
    double m_a = 0, m_b = 0;
    std::int32_t m_flip = 0;
};

const ModuleInfo &module()
{
    // Filled on the first call and kept in a static, so the returned reference stays valid and
    // later calls get the same class list.
    static const ModuleInfo info = [] {
        ModuleInfo m;
        m.library = &calcandtrace::typeLibrary();
        ClassInfo c;
        c.clsid = Guid::literal(calcandtrace::TQVShapeSizerClassId);
        c.name = QStringLiteral("TQVShapeSizer");
        c.progId = QString::fromLatin1(calcandtrace::TQVShapeSizerProgId);
        c.userTypeName = QStringLiteral("Recording shape sizer");
        // The class points at the same type library as the module; m.library must be set before
        // this line.
        c.library = m.library;
        c.eventInterface = Guid::literal(calcandtrace::ITQVShapeSizerEventsId);
        c.miscStatus = calcandtrace::MiscStatus;
        c.create = &createObject<RecordingShapeSizer>;
        m.classes = {c};
        return m;
    }();
    return info;
}

} // namespace

ZK_COM_EXPORT_MODULE(module)
