#pragma once

#include "ComInterfaces.h"

#include <utility>

namespace com {

// Holds one reference to an interface.
template <class T>
class ComPtr
{
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a new reference of its own.
    explicit ComPtr(T *p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr &o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr &operator=(const ComPtr &o)
    {
        ComPtr(o).swap(*this);
        return *this;
    }
    ComPtr &operator=(ComPtr &&o) noexcept
    {
        ComPtr(std::move(o)).swap(*this);
        return *this;
    }

    // Adopts a reference the caller already owns (the result of a
    // QueryInterface or a factory).
    static ComPtr adopt(T *p)
    {
        ComPtr c;
        c.m_p = p;
        return c;
    }

    void reset()
    {
        if (T *p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void swap(ComPtr &o) noexcept { std::swap(m_p, o.m_p); }
    // Gives up the reference to the caller.
    T *detach() { return std::exchange(m_p, nullptr); }
    // For an out parameter: releases what is held first.
    T **put()
    {
        reset();
        return &m_p;
    }
    void **putVoid() { return reinterpret_cast<void **>(put()); }

    T *get() const { return m_p; }
    T *operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    template <class U>
    ComPtr<U> as(HRESULT *result = nullptr) const
    {
        ComPtr<U> out;
        HRESULT h = m_p ? m_p->QueryInterface(U::iid(), out.putVoid()) : E_POINTER;
        if (result)
            *result = h;
        return out;
    }

private:
    T *m_p = nullptr;
};

} // namespace com
