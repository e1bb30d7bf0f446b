#pragma once

#include "ComInterfaces.h"

#include <atomic>
#include <cstdint>

namespace com {

// A helper object of the component layer that offers IUnknown and one
// interface I (a class factory, an event sink): it counts its references,
// starting at one, and deletes itself at the last Release.
template <class I>
class SingleInterfaceObject : public I
{
public:
    HRESULT QueryInterface(const Guid &iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IUnknown::iid() && iid != I::iid())
            return E_NOINTERFACE;
        *object = static_cast<I *>(this);
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return ++m_refs; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~SingleInterfaceObject() = default;

private:
    std::atomic<std::uint32_t> m_refs{1};
};

} // namespace com
