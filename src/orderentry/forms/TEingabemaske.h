#pragma once

#include "OrderEntry.h"

#include <QDialog>

#include <memory>

class ControlBinder;
class SiteCalcControls;
class SiteTracerControl;
class QCompleter;
class QWidget;
namespace Ui {
class TEingabemaske;
}

// The order-entry window: one widget per named control of the form's state,
// each named as the control; the static frame comes from the .ui file, the
// pages' controls and the 52 individual-parameter sheets are built from the
// form's inventory. The widgets only mirror the state (ControlBinder); every
// rule lives in OrderEntry's concerns, so the controls of a page (of the
// page control or of a sheet) are made when the page is first shown, or
// when one of them is asked for, and show what the state holds by then.
class TEingabemaske : public QDialog
{
    Q_OBJECT

public:
    explicit TEingabemaske(OrderEntryContext context, QWidget *parent = nullptr);
    ~TEingabemaske() override;

    OrderEntry &entry() { return *m_entry; }
    ControlBinder &binder() { return *m_binder; }
    // The widget of a named control; a control of a page not made yet is
    // made with its page.
    QWidget *control(const QString &name);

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    // Makes the controls of a page not made yet, binds and lays them out.
    void makePage(const QString &page);
    // A page whose controls are still to be made is watched for its first show.
    void watchPage(const QString &name, QWidget *widget);
    // Ends the grids made within a widget, and shows what their layouts hold.
    void finishLayouts(QWidget *within);
    bool inWaitingPage(QWidget *widget) const;
    // A widget made, also one of the page being made and not bound yet.
    QWidget *widgetOf(const QString &name) const;
    QWidget *makeWidget(const struct ControlSpec &spec);
    void place(const struct ControlSpec &spec, QWidget *widget);
    QWidget *areaOf(const QString &parent, const QString &area);
    void rescale(double factor);
    // The calculation page's side columns in the order the texts place them.
    void placeSides();

    std::unique_ptr<Ui::TEingabemaske> ui;
    // the calculation page's controls, unless the context brought its own
    std::unique_ptr<SiteCalcControls> m_calcControls;
    // the frame page's tracer control, unless the context brought its own
    std::unique_ptr<SiteTracerControl> m_tracer;
    std::unique_ptr<OrderEntry> m_entry;
    std::unique_ptr<ControlBinder> m_binder;
    QHash<QString, QWidget *> m_areas;
    // the controls of each page not made yet, in the inventory's order
    QHash<QString, QList<const struct ControlSpec *>> m_pending;
    QHash<QObject *, QString> m_waitingPages;
    QHash<QString, QWidget *> m_unbound;
    // the completer without a model that the editable lists hold until first
    // used, made with the first of them
    QCompleter *m_completerStandIn = nullptr;
    double m_scale = 1.0;
    bool m_closing = false;
};
