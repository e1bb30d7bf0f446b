#pragma once

#include "ComObject.h"
#include "IControlWidget.h"

#include <QPointer>
#include <QWidget>

namespace com {

// An object with a widget: hands the widget out through IControlWidget,
// deletes it with the object, and answers E_UNEXPECTED to every member
// once the widget has been destroyed by someone else.
template <class Primary, class... Extra>
class WidgetObject : public ComObject<Primary, IControlWidget, Extra...>
{
public:
    using ComObject<Primary, IControlWidget, Extra...>::ComObject;

    ~WidgetObject() override { delete m_widget.data(); }

    HRESULT GetWidget(QWidget **widget) override
    {
        if (!widget)
            return E_POINTER;
        *widget = nullptr;
        return this->guarded("GetWidget", [&] {
            *widget = m_widget.data();
            return *widget ? S_OK : E_FAIL;
        });
    }

protected:
    // Takes ownership of the widget.
    void setWidget(QWidget *widget)
    {
        m_widget = widget;
        m_hadWidget = widget != nullptr;
    }
    QWidget *widget() const { return m_widget.data(); }

    HRESULT checkState() override
    {
        if (m_hadWidget && !m_widget)
            return fail(E_UNEXPECTED, this->classInfo().name, QStringLiteral("the control's window no longer exists"));
        return S_OK;
    }

private:
    QPointer<QWidget> m_widget;
    bool m_hadWidget = false;
};

} // namespace com
