#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class DbConnection;
class QLabel;
class QPlainTextEdit;
class QSlider;
class StoredOrderRow;
class TraceDisplay;

namespace calcandtrace {
class TQVTraceSite;
}

// The order quick view: the order's text lines above, its frame shape on
// the trace-display control below, and the zoom slider. Read-only; each
// showing rebuilds the text and the drawing from the row.
class TOrderInfo : public QDialog
{
    Q_OBJECT

public:
    // The control is made by its class id from the registry file (empty:
    // the default one) when first needed: the window's first showing, the
    // first drawing, or a question whether it is there. Without a
    // registered control the band says so.
    TOrderInfo(DbConnection &lensCatalogue, const QString &registryPath = {}, QWidget *parent = nullptr);
    ~TOrderInfo() override;

    // FormShow's work for the row, then the window shown modally.
    void showOrder(const StoredOrderRow &row);
    // FormShow's work without showing the window.
    void fill(const StoredOrderRow &row);

    // What draws the shape: the control, or one a test sets (nullptr: the
    // control again).
    void setDisplay(TraceDisplay *display);
    TraceDisplay *display() const;
    bool hasControl() const;

    void setVisible(bool visible) override;

    QPlainTextEdit *Memo1;
    calcandtrace::TQVTraceSite *TQVTrace1;
    QLabel *NoControl;
    QSlider *TrackBar1;

private:
    void TrackBar1Change(int position);
    // Makes the control once; the band shows it or why it is missing.
    void makeControl();

    DbConnection &m_lensCatalogue;
    QString m_registryPath;
    bool m_controlTried = false;
    QSize m_sizeGiven;
    std::unique_ptr<TraceDisplay> m_controlDisplay;
    // a test's display, nullptr for the control's
    TraceDisplay *m_display = nullptr;
};
