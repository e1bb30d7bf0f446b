#pragma once

#include <QComboBox>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <QtMath>

// A list of the order-entry form sized as Qt sizes a combo box whose policy
// is AdjustToMinimumContentsLengthWithIcon: as wide as its least contents
// length and an icon, whatever its items, so that they never widen the
// page. Qt's setter of that policy (and of the length under it) makes the
// list's drop-down at once, its popup frame and item view, although most
// lists of the form are never dropped down; this one keeps Qt's default
// policy, which makes nothing, and answers the size hints itself. The
// drop-down is then made when it first drops down.
template <class Base>
class ContentsLengthComboBox : public Base
{
public:
    using Base::Base;

    QSize sizeHint() const override { return contentsLengthSize(); }
    QSize minimumSizeHint() const override { return contentsLengthSize(); }

private:
    // Qt's size for that policy: the least length of 'X's and an icon's
    // room (none without a length), at least a placeholder's width; the
    // font's height, at least the icon's; then the style's frame and arrow.
    QSize contentsLengthSize() const
    {
        const QFontMetrics metrics = this->fontMetrics();
        const QSize icon = this->iconSize();
        const int length = this->minimumContentsLength();
        QSize size(length > 0 ? length * metrics.horizontalAdvance(u'X') + icon.width() + 4 : -1, 0);
        if (!this->placeholderText().isEmpty())
            size.setWidth(qMax(size.width(), metrics.boundingRect(this->placeholderText()).width()));
        size.setHeight(qMax(qMax(qCeil(QFontMetricsF(metrics).height()), 14) + 2, icon.height() + 2));
        QStyleOptionComboBox option;
        this->initStyleOption(&option);
        return this->style()->sizeFromContents(QStyle::CT_ComboBox, &option, size, this);
    }
};
