#pragma once

#include "ControlWrapper.h"
#include "TQVCalcAndTraceInterfaces.h"

// The program's wrappers of the four controls: each creates its control by
// class id and offers the control's own members typed (properties by
// dispatch id, methods through the interface's slots). The common form
// members are reached with ControlSite's get and set.
namespace calcandtrace {

class TQVCalcSite : public com::ControlSite
{
public:
    using Interface = ITQVCalc;
    explicit TQVCalcSite(QWidget *parent = nullptr) : ControlSite(parent) {}
    void createControl(const QString &registryPath = {}) { create(QString::fromLatin1(TQVCalcClassId), registryPath); }
    ITQVCALC_OWN_MEMBERS(ZK_COM_WRAPPER_ENTRY)
};

class TQVTraceSite : public com::ControlSite
{
public:
    using Interface = ITQVTrace;
    explicit TQVTraceSite(QWidget *parent = nullptr) : ControlSite(parent) {}
    void createControl(const QString &registryPath = {}) { create(QString::fromLatin1(TQVTraceClassId), registryPath); }
    ITQVTRACE_OWN_MEMBERS(ZK_COM_WRAPPER_ENTRY)
};

class TQVScreenShapeSite : public com::ControlSite
{
public:
    using Interface = ITQVScreenShape;
    explicit TQVScreenShapeSite(QWidget *parent = nullptr) : ControlSite(parent) {}
    void createControl(const QString &registryPath = {})
    {
        create(QString::fromLatin1(TQVScreenShapeClassId), registryPath);
    }
    ITQVSCREENSHAPE_OWN_MEMBERS(ZK_COM_WRAPPER_ENTRY)
};

class TQVShapeSizerSite : public com::ControlSite
{
public:
    using Interface = ITQVShapeSizer;
    explicit TQVShapeSizerSite(QWidget *parent = nullptr) : ControlSite(parent) {}
    void createControl(const QString &registryPath = {})
    {
        create(QString::fromLatin1(TQVShapeSizerClassId), registryPath);
    }
    ITQVSHAPESIZER_OWN_MEMBERS(ZK_COM_WRAPPER_ENTRY)
};

} // namespace calcandtrace
