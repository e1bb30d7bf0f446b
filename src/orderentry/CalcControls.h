#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

// The three calculation controls of the calculation page (TQVCalc1 to
// TQVCalc3, here 0 to 2). The control library's host wrappers implement it;
// every failure of a control raises com::ComError.
class CalcControls
{
public:
    virtual ~CalcControls() = default;
    static constexpr int Count = 3;

    virtual void ClearCalculation(int control) = 0;
    // Setting the result XML makes the control hold it as if it had just
    // calculated it.
    virtual void setCalcXML(int control, const QString &xml) = 0;
    virtual QString CalcXML(int control) const = 0;
    virtual int Elliptical(int control) const = 0;
    virtual void setElliptical(int control, int value) = 0;
    virtual void DrawCalc(int control) = 0;
    virtual void setLanguageId(int control, const QString &languageId) = 0;

    // Any property by its dispatch id; the value's type is the property's
    // (QString for text, int for I4, double for R8).
    virtual void setProperty(int control, int dispid, const QVariant &value) = 0;
    virtual QVariant property(int control, int dispid) const = 0;
    // One drill hole of a side ("R" or "L", hole 1 to 5).
    virtual void SetDrillhole(int control, const QString &side, int nr, double posX, double posY, double dia,
                              double toPosX, double toPosY) = 0;
    // Calculates with the service at the control's CalcURL and keeps the result.
    virtual void Calculate(int control) = 0;
    // Why the controls are missing, empty while they are there.
    virtual QString unavailableReason() const { return {}; }
};

// Holds the values and records the calls, for tests that run without the
// control library; they read the record.
class CalcControlsStandIn final : public CalcControls
{
public:
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

    void ClearCalculation(int control) override;
    void setCalcXML(int control, const QString &xml) override;
    QString CalcXML(int control) const override;
    int Elliptical(int control) const override;
    void setElliptical(int control, int value) override;
    void DrawCalc(int control) override;
    void setLanguageId(int control, const QString &languageId) override;
    // Recorded as "put(control,dispid,value)".
    void setProperty(int control, int dispid, const QVariant &value) override;
    // What was written last; results a test put in with setResult.
    QVariant property(int control, int dispid) const override;
    // Recorded as "SetDrillhole(control,side,nr,x,y,dia,x1,y1)".
    void SetDrillhole(int control, const QString &side, int nr, double posX, double posY, double dia,
                      double toPosX, double toPosY) override;
    void Calculate(int control) override;
    // A value the control reports without its being written (results).
    void setResult(int control, int dispid, const QVariant &value);
    // What Calculate does after recording the call (a test's service:
    // setting a result, or throwing as a failing control does).
    std::function<void(int control)> onCalculate;

private:
    struct Control
    {
        QString xml;
        int elliptical = 0;
        QString languageId;
        QHash<int, QVariant> properties;
    };
    Control &at(int control);
    const Control &at(int control) const;

    std::array<Control, Count> m_controls;
    QStringList m_calls;
};
