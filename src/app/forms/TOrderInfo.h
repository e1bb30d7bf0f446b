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
    // the default one); without a registered control the band says so.
    TOrderInfo(DbConnection &lensCatalogue, const QString &registryPath = {}, QWidget *parent = nullptr);
    ~TOrderInfo() override;

    // FormShow's work for the row, then the window shown modally.
    void showOrder(const StoredOrderRow &row);
    // FormShow's work without showing the window.
    void fill(const StoredOrderRow &row);

    // What draws the shape: the control, or one a test sets (nullptr: the
    // control again).
    void setDisplay(TraceDisplay *display);
    TraceDisplay *display() const { return m_display; }
    bool hasControl() const;

    QPlainTextEdit *Memo1;
    calcandtrace::TQVTraceSite *TQVTrace1;
    QLabel *NoControl;
    QSlider *TrackBar1;

private:
    void TrackBar1Change(int position);

    DbConnection &m_lensCatalogue;
    std::unique_ptr<TraceDisplay> m_controlDisplay;
    TraceDisplay *m_display = nullptr;
};
