#pragma once

#include "ComTypes.h"
#include "FormMembers.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

// The form every control of a control library stands on: a widget with the
// properties a host may read and write on any control (caption, colour,
// font, key preview and the rest) and the ten form events. Properties that
// only mean something for a top-level window are stored and read back.
class ActiveForm : public QWidget
{
public:
    // The form's events, as the control binds them after the form's own
    // creation step.
    enum class Event { Activate, Click, Create, DblClick, Deactivate, Destroy, KeyPress, MouseEnter, MouseLeave, Paint };
    // key is in and out: the handler may change it, 0 suppresses the key
    using EventHandler = std::function<void(Event event, std::int16_t *key)>;

    explicit ActiveForm(QWidget *parent = nullptr);
    ~ActiveForm() override;

    void setEventHandler(EventHandler handler) { m_handler = std::move(handler); }

    // the stored common properties
    bool autoScroll = false;
    bool autoSize = false;
    TxActiveFormBorderStyle axBorderStyle = TxActiveFormBorderStyle::afbNone;
    bool keyPreview = false;
    std::int32_t pixelsPerInch = 96;
    TxPrintScale printScale = TxPrintScale::poProportional;
    bool scaled = true;
    bool dropTarget = false;
    QString helpFile;
    TxPopupMode popupMode = TxPopupMode::pmNone;
    bool screenSnap = false;
    std::int32_t snapBuffer = 10;
    bool dockSite = false;
    bool doubleBuffered = false;
    bool parentDoubleBuffered = false;
    bool useDockManager = false;
    bool alignWithMargins = false;
    bool parentCustomHint = true;

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    com::OleColor color() const { return m_color; }
    void setColor(com::OleColor color);
    bool mouseInClient() const { return m_mouseInClient; }
    // the text the form received through key presses (what a sink let through)
    const QString &typedText() const { return m_typed; }

    // QColor of an OLE colour; system colours map to the palette's roles
    static QColor toQColor(com::OleColor color, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // draws the control's own content; the form has filled its colour
    virtual void paintContent(QPainter &painter) { Q_UNUSED(painter); }

private:
    void raise(Event event, std::int16_t *key = nullptr);

    EventHandler m_handler;
    QString m_caption;
    com::OleColor m_color = static_cast<com::OleColor>(0x8000000F); // button face
    bool m_mouseInClient = false;
    QString m_typed;
};
