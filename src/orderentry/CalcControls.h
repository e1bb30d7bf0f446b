#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The three calculation controls of the calculation page (TQVCalc1 to
// TQVCalc3, here 0 to 2). The control library's host wrappers implement it.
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
};

// Holds the values and records the calls, until the control library's
// wrappers are installed.
class CalcControlsStandIn final : public CalcControls
{
public:
    const QStringList &calls() const { return m_calls; }

    void ClearCalculation(int control) override;
    void setCalcXML(int control, const QString &xml) override;
    QString CalcXML(int control) const override;
    int Elliptical(int control) const override;
    void setElliptical(int control, int value) override;
    void DrawCalc(int control) override;
    void setLanguageId(int control, const QString &languageId) override;

private:
    struct Control
    {
        QString xml;
        int elliptical = 0;
        QString languageId;
    };
    Control &at(int control);
    const Control &at(int control) const;

    std::array<Control, Count> m_controls;
    QStringList m_calls;
};
