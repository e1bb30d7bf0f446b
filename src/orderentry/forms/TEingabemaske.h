#pragma once

#include "OrderEntry.h"

#include <QDialog>

#include <memory>

class ControlBinder;
class SiteCalcControls;
class QCompleter;
class QWidget;
namespace Ui {
class TEingabemaske;
}

// The order-entry window: one widget per named control of the form's state,
// each named as the control; the static frame comes from the .ui file, the
// pages' controls and the 52 individual-parameter sheets are built from the
// form's inventory. The widgets only mirror the state (ControlBinder); every
// rule lives in OrderEntry's concerns.
class TEingabemaske : public QDialog
{
    Q_OBJECT

public:
    explicit TEingabemaske(OrderEntryContext context, QWidget *parent = nullptr);
    ~TEingabemaske() override;

    OrderEntry &entry() { return *m_entry; }
    ControlBinder &binder() { return *m_binder; }
    // The widget of a named control.
    QWidget *control(const QString &name) const;

    // The tool bar's new order: prepares the form and shows it modally;
    // returns when it is closed.
    void NeuEingabemaske(bool KBModus, bool StockModus);
    // The list's edit action: loads the stored order of the form's row
    // source and shows the form modally; returns when it is closed. A
    // loading that fails shows why, and the form is not shown (false).
    bool StartEdit();

    // The scale buttons: the whole form by 90/100 and 110/100, each press again.
    void Button1Click();
    void Button2Click();
    double scale() const { return m_scale; }

public slots:
    // Escape and the window's close ask as the cancel button does.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    QWidget *makeWidget(const struct ControlSpec &spec);
    void place(const struct ControlSpec &spec, QWidget *widget);
    QWidget *areaOf(const QString &parent, const QString &area);
    void rescale(double factor);
    // The calculation page's side columns in the order the texts place them.
    void placeSides();

    std::unique_ptr<Ui::TEingabemaske> ui;
    // the calculation page's controls, unless the context brought its own
    std::unique_ptr<SiteCalcControls> m_calcControls;
    std::unique_ptr<OrderEntry> m_entry;
    std::unique_ptr<ControlBinder> m_binder;
    QHash<QString, QWidget *> m_areas;
    // the completer without a model that the editable lists hold until first used
    QCompleter *m_completerStandIn = nullptr;
    double m_scale = 1.0;
    bool m_closing = false;
};
