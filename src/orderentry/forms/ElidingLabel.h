#pragma once

#include <QLabel>

// A caption that never widens its column beyond a width of its own: a text
// longer than the room it is given is shown cut with "…" and whole as its
// tool tip (a translation longer than the form's design).
class ElidingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidingLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // Whether the text is shown cut at the label's present width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int widest() const;
};
